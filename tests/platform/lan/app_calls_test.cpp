// Applications and users' application selectors on a fresh domain.
#include <filesystem>
#include <fstream>
#include <cstring>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_alias.h"

namespace {

// Exercises application definitions and users' application selectors through the OEM backend of
// the fixture's domain handle, and compares the files the selectors produce on the host disk byte
// for byte. SetUp creates the alias TOOLS first, because the definitions built by App name it as
// their program location and an unknown location is refused. Some steps call the backend directly;
// others use the free Net functions, and for those a test registers the handle with LanSetBackends
// and clears the list afterwards.
class AppTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    oem = a->Oem();
    ASSERT_NE(oem, nullptr);
    ALIAS_INFO_2 tools;
    tools.ai2_name = "TOOLS";
    tools.ai2_server = "\\\\SRV1";
    tools.ai2_path = "C:\\DATA";
    tools.ai2_when_shared = ALIAS_SHARED_ADMIN;
    ASSERT_EQ(oem->NetAliasAdd("", tools, ALIAS_INFO_2_SIZE), 0u);
  }
  // Builds a definition that the backend accepts, so that a test need only change the field it is
  // about. Program path and working directory stay empty, which is allowed and reads back as the
  // root.
  static APP_INFO_3 App(const std::string& id, uint8_t type, const std::string& remark) {
    APP_INFO_3 r;
    r.app2_id = id;
    r.app2_app_type = type;
    r.app2_remark = remark;
    r.app2_command = type == APP_TYPE_DOS ? "WP.EXE" : "EPM.EXE";
    r.app2_prog_loc = "TOOLS";
    // DOS applications carry '*' instead of a drive letter, OS/2 ones carry zero. A digit such as
    // '1' is refused.
    r.app2_prog_drive = type == APP_TYPE_DOS ? '*' : 0;
    return r;
  }
  // Reads in binary mode so that CR LF pairs and zero bytes arrive unchanged. A file that cannot
  // be opened gives an empty string, just as an empty file does.
  std::string ReadHost(const std::string& rel) {
    std::ifstream in(dir + "/c/" + rel, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  NetOemBackend* oem = nullptr;
};

TEST_F(AppTest, AddReadChangeEnumerateDelete) {
  APP_INFO_3 wp = App("wp", APP_TYPE_DOS, "Word processing");
  // Lower case goes in on purpose: the ID, the alias and the device all read back in upper case
  // below.
  wp.app3_dynamic = {{"laser", "lpt1"}, {"data", "F"}};
  ASSERT_EQ(oem->NetAppAdd("", wp, 8192), 0u);
  ASSERT_EQ(oem->NetAppAdd("", App("EPM", APP_TYPE_OS2, "Editor"), 8192), 0u);
  ASSERT_EQ(oem->NetAppAdd("", App("1CALC", APP_TYPE_DOS, "Digits first are stored"), 8192), 0u);
  // Collides with the "wp" added above, since IDs are stored in upper case.
  EXPECT_EQ(oem->NetAppAdd("", App("WP", APP_TYPE_DOS, ""), 8192), NERR_AppExists);

  APP_INFO_3 r;
  uint32_t avail = 0;
  ASSERT_EQ(oem->NetAppGetInfo("", "WP", 8192, r, avail), 0u);
  EXPECT_EQ(r.app2_prog_path, "\\");   // an empty remaining path is the root
  EXPECT_EQ(r.app2_wd_path, "\\");
  EXPECT_EQ(r.app2_prog_drive, '*');
  ASSERT_EQ(r.app3_dynamic.size(), 2u);
  EXPECT_EQ(r.app3_dynamic[0].ad_alias, "LASER");
  EXPECT_EQ(r.app3_dynamic[0].ad_device, "LPT1");
  EXPECT_EQ(avail, NetRecordSize(r));
  // The size reported on success is also the smallest buffer that serves; one byte less is
  // refused.
  EXPECT_EQ(oem->NetAppGetInfo("", "WP", avail - 1, r, avail), NERR_BufTooSmall);

  // Level 2 through the call: no dynamic list, 55 bytes and the texts.
  LanSetBackends({a});
  APP_INFO_3 two;
  ASSERT_EQ(NetAppGetInfo("", "", "WP", 2, 8192, two, avail), 0u);
  EXPECT_TRUE(two.app3_dynamic.empty());
  // The cast picks the size of the level 2 part, which is what the call reports at level 2
  // although the variable is a level 3 record.
  EXPECT_EQ(avail, NetRecordSize(static_cast<const APP_INFO_2&>(two)));
  two.app2_remark = "Writer";
  ASSERT_EQ(NetAppSetInfo("", "", "WP", 2, two, 8192, 0), 0u);   // level 2 keeps the dynamic list
  ASSERT_EQ(NetAppGetInfo("", "", "WP", 3, 8192, r, avail), 0u);
  EXPECT_EQ(r.app2_remark, "Writer");
  EXPECT_EQ(r.app3_dynamic.size(), 2u);

  std::vector<APP_INFO_3> list;
  uint32_t read = 0, total = 0;
  // The type filters the list: WP and 1CALC are DOS applications, EPM is the OS/2 one. WP is
  // expected before 1CALC, which is the order of adding and not that of the character codes.
  ASSERT_EQ(NetAppEnum("", "", 2, APP_TYPE_DOS, 32000, list, read, total), 0u);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].app2_id, "WP");
  EXPECT_EQ(list[1].app2_id, "1CALC");
  ASSERT_EQ(NetAppEnum("", "", 2, APP_TYPE_OS2, 32000, list, read, total), 0u);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(NetAppEnum("", "", 3, APP_TYPE_BOTH, 65000, list, read, total), 0u);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].app3_dynamic.size(), 2u);
  // The buffer holds exactly the first record, WP at level 2, so one entry is read while the total
  // still counts all three. The size is worked out from the list before the call refills it.
  EXPECT_EQ(NetAppEnum("", "", 2, APP_TYPE_BOTH, NetRecordSize(static_cast<const APP_INFO_2&>(list[0])), list, read, total),
            ERROR_MORE_DATA);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(total, 3u);
  LanSetBackends({});

  ASSERT_EQ(oem->NetAppDel("", "EPM"), 0u);
  EXPECT_EQ(oem->NetAppDel("", "EPM"), NERR_AppNotFound);
  EXPECT_EQ(oem->NetAppGetInfo("", "EPM", 8192, r, avail), NERR_AppNotFound);
}

TEST_F(AppTest, BadDefinitionsAreRefused) {
  // Each row breaks one field of a valid definition, so the code returned belongs to that field.
  // The line feed row matters for LIST.S, where a line starting with G names an application: such
  // a remark could add an entry of its own.
  struct Case {
    const char* what;
    void (*change)(APP_INFO_3&);
    APIRET rc;
  } cases[] = {
      {"path with ..", [](APP_INFO_3& r) { r.app2_prog_path = "\\BIN\\..\\.."; }, ERROR_BAD_PATHNAME},
      {"path without backslash", [](APP_INFO_3& r) { r.app2_wd_path = "BIN"; }, ERROR_BAD_PATHNAME},
      {"drive 1", [](APP_INFO_3& r) { r.app2_prog_drive = '1'; }, ERROR_BAD_PATHNAME},
      {"location with backslash", [](APP_INFO_3& r) { r.app2_prog_loc = "A\\B"; }, ERROR_BAD_PATHNAME},
      {"location no alias names", [](APP_INFO_3& r) { r.app2_prog_loc = "NOSUCH"; }, ERROR_BAD_PATHNAME},
      {"program directory missing", [](APP_INFO_3& r) { r.app2_prog_path = "\\NOSUCH"; }, ERROR_BAD_PATHNAME},
      {"remark with a line feed", [](APP_INFO_3& r) { r.app2_remark = "x\nGEVIL"; }, ERROR_INVALID_PARAMETER},
      {"command of 120", [](APP_INFO_3& r) { r.app2_command = std::string(120, 'C'); }, ERROR_INVALID_PARAMETER},
      {"type 3", [](APP_INFO_3& r) { r.app2_app_type = 3; }, ERROR_INVALID_PARAMETER},
      {"dynamic device LPT0", [](APP_INFO_3& r) { r.app3_dynamic = {{"LASER", "LPT0"}}; }, ERROR_INVALID_PARAMETER},
      {"ID of nine", [](APP_INFO_3& r) { r.app2_id = "NINECHARS"; }, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Starts from a new valid record for each row, so that one row's change cannot cause the next
    // row's refusal.
    APP_INFO_3 r = App("X", APP_TYPE_DOS, "");
    c.change(r);
    EXPECT_EQ(oem->NetAppAdd("", r, 8192), c.rc) << c.what;
  }
  // Done while the administrator is still logged on, because JOE is denied before a definition of
  // his is stored.
  EXPECT_EQ(oem->NetAppAdd("", App("X", APP_TYPE_DOS, ""), 20), NERR_BufTooSmall);
  AddUser("JOE", "JOEPW1");
  ASSERT_EQ(Logon(*a, "JOE", "JOEPW1"), 0u);
  EXPECT_EQ(oem->NetAppAdd("", App("X", APP_TYPE_DOS, ""), 8192), ERROR_ACCESS_DENIED);
  std::vector<APP_INFO_3> list;
  uint32_t read = 0, total = 0;
  // JOE may list applications though he may not add them. The total of zero also shows that none
  // of the refused definitions was stored.
  EXPECT_EQ(oem->NetAppEnum("", APP_TYPE_BOTH, 65000, list, read, total), 0u);
  EXPECT_EQ(total, 0u);
}

TEST_F(AppTest, SelectorStoresUserSAndListS) {
  AddUser("JOE", "JOEPW1");
  ASSERT_EQ(oem->NetAppAdd("", App("WP", APP_TYPE_DOS, "Word processing"), 8192), 0u);
  ASSERT_EQ(oem->NetAppAdd("", App("EPM", APP_TYPE_OS2, "Editor"), 8192), 0u);
  ASSERT_EQ(oem->NetAppAdd("", App("CALC", APP_TYPE_DOS, "Spreadsheet"), 8192), 0u);
  std::vector<USER_APP> sel = {{"WP", APP_TYPE_DOS}, {"EPM", APP_TYPE_OS2}, {"CALC", APP_TYPE_DOS}};
  // A selector needs 6 bytes of header and 14 for each application: 6 + 14 * 3 = 48 here, so 47 is
  // too short. In the next call the buffer is ample, but the count of 4 does not match the three
  // entries.
  EXPECT_EQ(oem->NetUserSetAppSel("", "JOE", sel, 6 + 14 * 3 - 1, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(oem->NetUserSetAppSel("", "JOE", sel, 65000, 4), ERROR_INVALID_PARAMETER);
  std::vector<USER_APP> gone = {{"WP", APP_TYPE_DOS}, {"NOPE", APP_TYPE_DOS}};
  EXPECT_EQ(oem->NetUserSetAppSel("", "JOE", gone, 6 + 28, 2), NERR_AppNotFound);   // the program retries without it
  ASSERT_EQ(oem->NetUserSetAppSel("", "JOE", sel, 6 + 14 * 3, 3), 0u);

  std::vector<USER_APP> back;
  uint32_t avail = 0;
  ASSERT_EQ(oem->NetUserGetAppSel("", "JOE", APP_TYPE_BOTH, 65000, back, avail), 0u);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(avail, 6u + 14 * 3);
  ASSERT_EQ(oem->NetUserGetAppSel("", "JOE", APP_TYPE_DOS, 65000, back, avail), 0u);
  EXPECT_EQ(back.size(), 2u);
  // One byte below the 48 that three applications need.
  EXPECT_EQ(oem->NetUserGetAppSel("", "JOE", APP_TYPE_BOTH, 47, back, avail), NERR_BufTooSmall);

  // USER.S byte for byte: 16-byte header, then one 54-byte record per application.
  std::string userS = ReadHost("IBMLAN/DCDB/USERS/JOE/USER.S");
  // 16 + 54 * 3 = 178 bytes, all zero to begin with, so only the bytes that differ from zero are
  // set below.
  std::string want(16 + 54 * 3, '\0');
  // Byte 0 carries the number of records and byte 2 the size of one record.
  want[0] = 3;
  want[2] = 54;
  const char* ids[] = {"WP", "EPM", "CALC"};
  uint8_t types[] = {1, 2, 1};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(&want[16 + 54 * i], ids[i], std::strlen(ids[i]));
    // The ID starts the record and the type follows at offset 10. For EPM, the second record, that
    // is 16 + 54 = 70 for the ID and 80 for the type.
    want[16 + 54 * i + 10] = static_cast<char>(types[i]);
  }
  EXPECT_EQ(userS, want);
  // LIST.S has two lines for each DOS application, G with the ID and then the remark. EPM is an
  // OS/2 application and so appears in USER.S only.
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.S"), "GWP\r\nWord processing\r\nGCALC\r\nSpreadsheet\r\n");

  // A changed remark reaches the menu; a deleted application leaves it.
  APP_INFO_3 calc;
  // Reads the whole record first, so that setting it back changes nothing but the remark.
  ASSERT_EQ(oem->NetAppGetInfo("", "CALC", 8192, calc, avail), 0u);
  calc.app2_remark = "Numbers";
  ASSERT_EQ(oem->NetAppSetInfo("", "CALC", calc, 8192, 0), 0u);
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.S"), "GWP\r\nWord processing\r\nGCALC\r\nNumbers\r\n");
  // An empty selector is valid and needs just the 6 bytes of header.
  ASSERT_EQ(oem->NetUserSetAppSel("", "JOE", {}, 6, 0), 0u);
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.S"), "");   // no DOS application: an empty text
  // The header remains with a count of zero and the record size 0x36, which is 54. The explicit
  // length is needed because the literal contains zero bytes.
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/USER.S"), std::string("\0\0\x36\0", 4) + std::string(12, '\0'));
}

TEST_F(AppTest, UnavailableSelectorFallsBackToTheSameUserS) {
  AddUser("JOE", "JOEPW1");
  ASSERT_EQ(oem->NetAppAdd("", App("WP", APP_TYPE_DOS, "Word processing"), 8192), 0u);
  ASSERT_EQ(oem->NetAppAdd("", App("EPM", APP_TYPE_OS2, "Editor"), 8192), 0u);
  ASSERT_EQ(oem->NetUserSetAppSel("", "JOE", {{"WP", 1}, {"EPM", 2}}, 34, 2), 0u);
  // Deleting the definition does not take EPM out of USER.S: two names are still parsed from it
  // below.
  ASSERT_EQ(oem->NetAppDel("", "EPM"), 0u);
  NetOemSetSelectorUnavailable(true);
  std::vector<USER_APP> back;
  uint32_t avail = 0;
  EXPECT_EQ(oem->NetUserGetAppSel("", "JOE", APP_TYPE_BOTH, 65000, back, avail), NERR_AppSelNotAvail);
  // The fallback reads USER.S through the server's IBMLAN$ share, as the program does.
  LanSetBackends({a});
  // Maps the server name of a UNC path to a registered backend, so it depends on the
  // LanSetBackends call just above. A server without a backend gives ERROR_BAD_NETPATH.
  DosSetUncResolver([](std::string_view server, std::string_view share, std::string& host) -> APIRET {
    auto b = LanBackendFor(server);
    return b ? b->ResolveUnc(server, share, host) : ERROR_BAD_NETPATH;
  });
  HFILE h = 0;
  uint32_t action = 0;
  ASSERT_EQ(DosOpen("\\\\SRV1\\IBMLAN$\\DCDB\\USERS\\JOE\\USER.S", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
            0u);
  char buf[70000];
  uint32_t got = 0;
  ASSERT_EQ(DosRead(h, buf, sizeof buf, &got), 0u);
  DosClose(h);
  DosSetUncResolver(nullptr);
  std::vector<std::string> names;
  ASSERT_EQ(DcdbUserSParse(std::string_view(buf, got), names), 0u);
  ASSERT_EQ(names.size(), 2u);
  std::vector<USER_APP> fallback;
  // The parser returns names only, so the type comes from each definition. EPM has none any more,
  // its lookup fails and it is left out. The backends must stay registered until this loop is
  // done.
  for (const std::string& n : names) {
    APP_INFO_3 r;
    if (NetAppGetInfo("", "", n, 2, 8192, r, avail) == NO_ERROR) fallback.push_back({n, r.app2_app_type});
  }
  LanSetBackends({});
  ASSERT_EQ(fallback.size(), 1u);   // the deleted application is dropped
  EXPECT_EQ(fallback[0].ua_id, "WP");
}

TEST_F(AppTest, SelectorThatCannotBeWrittenChangesNothing) {
  AddUser("JOE", "JOEPW1");
  ASSERT_EQ(oem->NetAppAdd("", App("WP", APP_TYPE_DOS, "Word processing"), 8192), 0u);
  // 6 + 14 = 20 bytes, the exact size for one application.
  ASSERT_EQ(oem->NetUserSetAppSel("", "JOE", {{"WP", 1}}, 20, 1), 0u);
  std::string userS = ReadHost("IBMLAN/DCDB/USERS/JOE/USER.S");
  std::string listS = ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.S");
  // Added after both files were saved for comparison. CALC must exist, or the call below would
  // fail with NERR_AppNotFound before it wrote anything.
  ASSERT_EQ(oem->NetAppAdd("", App("CALC", APP_TYPE_DOS, "Spreadsheet"), 8192), 0u);
  // USER.S fits, LIST.S does not: the selector, USER.S and LIST.S stay as they were.
  DcdbSetWriteLimit(16 + 54 * 2 + 4);
  // USER.S for two applications takes 16 + 54 * 2 = 124 bytes and leaves 4 of the limit of 128,
  // while LIST.S would need 42. The failure therefore comes after the first file has been dealt
  // with, and that one has to be undone as well.
  EXPECT_EQ(oem->NetUserSetAppSel("", "JOE", {{"WP", 1}, {"CALC", 1}}, 34, 2), ERROR_DISK_FULL);
  // Lifts the limit again. The check before it is an EXPECT, so this line runs even when that
  // check fails.
  DcdbSetWriteLimit(-1);
  std::vector<USER_APP> back;
  uint32_t avail = 0;
  ASSERT_EQ(oem->NetUserGetAppSel("", "JOE", APP_TYPE_BOTH, 65000, back, avail), 0u);
  EXPECT_EQ(back.size(), 1u);
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/USER.S"), userS);
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.S"), listS);
}

}  // namespace
