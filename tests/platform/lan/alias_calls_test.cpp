// Aliases, logon assignments and sharing an alias on a fresh domain.
#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_alias.h"

namespace {

// Runs the alias and assignment calls against the fresh domain of DomainTest. Most tests call the
// backend directly through oem. Those that use the free functions, such as NetAliasEnum or
// NetAliasShare, first register the workstation with LanSetBackends and clear the list again
// afterwards, because that registration is global and outlives the test.
class AliasTest : public DomainTest {
 protected:
  // The base SetUp must come first, as the workstation a is used right after it. A failed ASSERT
  // in SetUp makes gtest skip the test body, so no test runs with a null oem.
  void SetUp() override {
    DomainTest::SetUp();
    oem = a->Oem();
    ASSERT_NE(oem, nullptr);
  }
  // A valid files alias that tests alter one field at a time. The server is given with its leading
  // backslashes, which the add call has to strip, and the share name is left unset so that the
  // backend must fill it. ALIAS_SHARED_ADMIN keeps it from being shared when the server starts.
  static ALIAS_INFO_2 Files(const std::string& name, const std::string& path) {
    ALIAS_INFO_2 r;
    r.ai2_name = name;
    r.ai2_remark = "Files of " + name;
    r.ai2_type = ALIAS_TYPE_FILE;
    r.ai2_server = "\\\\SRV1";
    r.ai2_path = path;
    r.ai2_when_shared = ALIAS_SHARED_ADMIN;
    return r;
  }
  // The printer counterpart, with a bare server name and a queue in place of a path. Remark and
  // sharing mode keep the record's defaults.
  static ALIAS_INFO_2 Printer(const std::string& name, const std::string& queue) {
    ALIAS_INFO_2 r;
    r.ai2_name = name;
    r.ai2_type = ALIAS_TYPE_PRINTER;
    r.ai2_server = "SRV1";
    r.ai2_queue = queue;
    return r;
  }
  // Reads a file below the host directory that stands for drive C. Binary mode keeps CR LF and
  // control bytes for exact comparison. A missing file gives an empty string, so compare with
  // known content rather than with another read that may also be empty.
  std::string ReadHost(const std::string& rel) {
    std::ifstream in(dir + "/c/" + rel, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Borrowed from a, so it is not deleted here and must not be used once a is gone.
  NetOemBackend* oem = nullptr;
};

TEST_F(AliasTest, AddReadChangeDeleteAndShareNameFilled) {
  // Added in lower case on purpose: the name and path come back in upper case, and adding "DATA"
  // afterwards counts as a duplicate.
  ASSERT_EQ(oem->NetAliasAdd("", Files("data", "c:\\DATA"), ALIAS_INFO_2_SIZE), 0u);
  ASSERT_EQ(oem->NetAliasAdd("", Printer("LASER", "LQ1"), ALIAS_INFO_2_SIZE), 0u);
  EXPECT_EQ(oem->NetAliasAdd("", Files("DATA", "C:\\DATA"), 76), NERR_AliasExists);

  ALIAS_INFO_2 r;
  uint32_t avail = 0;
  ASSERT_EQ(oem->NetAliasGetInfo("", "data", 332, r, avail), 0u);
  EXPECT_EQ(r.ai2_name, "DATA");
  EXPECT_EQ(r.ai2_server, "SRV1");           // stored bare
  EXPECT_EQ(r.ai2_path, "C:\\DATA");
  EXPECT_EQ(r.ai2_share_name, "DATA");       // files: the alias name
  // The size needed is the fixed record plus its strings with their terminators: "Files of DATA"
  // takes 14 bytes, "C:\\DATA" takes 8, and one byte more makes ALIAS_INFO_2_SIZE + 23.
  EXPECT_EQ(avail, ALIAS_INFO_2_SIZE + r.ai2_remark.size() + 1 + r.ai2_path.size() + 1 + 1);
  ASSERT_EQ(oem->NetAliasGetInfo("", "LASER", 332, r, avail), 0u);
  EXPECT_EQ(r.ai2_share_name, "LQ1");        // printer: the queue
  EXPECT_EQ(oem->NetAliasGetInfo("", "LASER", 78, r, avail), NERR_BufTooSmall);

  // r still holds the LASER record just read, so the change writes back a complete record with two
  // fields altered.
  r.ai2_remark = "Laser printer";
  r.ai2_max_users = 0xFFFF;
  ASSERT_EQ(oem->NetAliasSetInfo("", "LASER", r, 76, 0), 0u);
  ALIAS_INFO_2 back;
  ASSERT_EQ(oem->NetAliasGetInfo("", "LASER", 8192, back, avail), 0u);
  EXPECT_EQ(back.ai2_remark, "Laser printer");
  EXPECT_EQ(oem->NetAliasSetInfo("", "NOPE", r, 76, 0), ERROR_INVALID_PARAMETER);   // the record names another alias
  r.ai2_name = "NOPE";
  // With the names now in agreement the lookup is reached and fails. The call before stopped at
  // the mismatch, so the parameter check comes ahead of the search.
  EXPECT_EQ(oem->NetAliasSetInfo("", "NOPE", r, 76, 0), NERR_AliasNotFound);

  ASSERT_EQ(oem->NetAliasDel("", "DATA"), 0u);
  EXPECT_EQ(oem->NetAliasDel("", "DATA"), NERR_AliasNotFound);
  EXPECT_EQ(oem->NetAliasGetInfo("", "DATA", 8192, r, avail), NERR_AliasNotFound);
}

TEST_F(AliasTest, RecordsAreCheckedNeverCut) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(ALIAS_INFO_2&);
    APIRET rc;
  } cases[] = {
      {"name too long", [](ALIAS_INFO_2& r) { r.ai2_name = "NINECHARS"; }, ERROR_INVALID_PARAMETER},
      {"remark with CR LF", [](ALIAS_INFO_2& r) { r.ai2_remark = "one\r\nGEVIL"; }, ERROR_INVALID_PARAMETER},
      {"remark of 41", [](ALIAS_INFO_2& r) { r.ai2_remark = std::string(41, 'x'); }, ERROR_INVALID_PARAMETER},
      {"\\\\ and 15 characters", [](ALIAS_INFO_2& r) { r.ai2_server = "\\\\ABCDEFGHIJKLMNO"; }, ERROR_INVALID_PARAMETER},
      {"unknown server", [](ALIAS_INFO_2& r) { r.ai2_server = "NOSUCH"; }, ERROR_BAD_NETPATH},
      {"type 3", [](ALIAS_INFO_2& r) { r.ai2_type = 3; }, ERROR_INVALID_PARAMETER},
      {"path with ..", [](ALIAS_INFO_2& r) { r.ai2_path = "C:\\DATA\\..\\ETC"; }, ERROR_BAD_PATHNAME},
      {"path with /", [](ALIAS_INFO_2& r) { r.ai2_path = "C:/etc"; }, ERROR_BAD_PATHNAME},
      {"files without path", [](ALIAS_INFO_2& r) { r.ai2_path = ""; }, ERROR_BAD_PATHNAME},
      {"too big for 332 bytes", [](ALIAS_INFO_2& r) { r.ai2_path = "C:\\" + std::string(250, 'A'); }, ERROR_INVALID_PARAMETER},
      {"serial priority 0", [](ALIAS_INFO_2& r) { r.ai2_type = ALIAS_TYPE_SERIAL; r.ai2_priority = 0; }, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Each row starts from a new valid record, so the expected code comes from that row's change
    // alone and not from an earlier one.
    ALIAS_INFO_2 r = Files("X", "C:\\DATA");
    c.change(r);
    EXPECT_EQ(oem->NetAliasAdd("", r, 76), c.rc) << c.what;
  }
  std::vector<ALIAS_INFO_2> all;
  uint32_t read = 0, total = 0;
  // After all the refusals the list must be empty: a bad record is neither stored in part nor cut
  // to fit.
  ASSERT_EQ(oem->NetAliasEnum("", ALIAS_TYPE_ALL, 65000, all, read, total), 0u);
  EXPECT_EQ(total, 0u);
  // The server without "\\" fits the field: the dialog's second try.
  ALIAS_INFO_2 r = Files("X", "C:\\DATA");
  r.ai2_server = "SRV1";
  // The name X was refused in every row above and is still free, so the add succeeds.
  EXPECT_EQ(oem->NetAliasAdd("", r, 76), 0u);
}

TEST_F(AliasTest, EnumerationLevelsMasksAndMoreData) {
  ASSERT_EQ(oem->NetAliasAdd("", Files("DATA", "C:\\DATA"), 76), 0u);
  ASSERT_EQ(oem->NetAliasAdd("", Printer("LASER", "LQ1"), 76), 0u);
  ALIAS_INFO_2 com;
  com.ai2_name = "MODEM";
  com.ai2_type = ALIAS_TYPE_SERIAL;
  com.ai2_server = "SRV1";
  com.ai2_device_pool = "COM1";
  ASSERT_EQ(oem->NetAliasAdd("", com, 76), 0u);
  // The free functions reach the domain through the registered backends; the adds above went
  // straight to oem and needed none.
  LanSetBackends({a});
  std::vector<ALIAS_INFO_0> l0;
  std::vector<ALIAS_INFO_1> l1;
  std::vector<ALIAS_INFO_2> l2;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(NetAliasEnum("\\\\SRV1", ALIAS_TYPE_ALL, 65000, l0, read, total), 0u);
  ASSERT_EQ(l0.size(), 3u);
  EXPECT_EQ(l0[0].ai0_name, "DATA");   // in the order they were added
  EXPECT_EQ(l0[2].ai0_name, "MODEM");
  // Type values combine as bits, so this mask picks the printer and serial aliases and leaves out
  // the files alias.
  ASSERT_EQ(NetAliasEnum("", ALIAS_TYPE_PRINTER | ALIAS_TYPE_SERIAL, 65000, l1, read, total), 0u);
  ASSERT_EQ(l1.size(), 2u);
  EXPECT_EQ(l1[0].ai1_type, ALIAS_TYPE_PRINTER);
  ASSERT_EQ(NetAliasEnum("", ALIAS_TYPE_FILE, 65000, l2, read, total), 0u);
  ASSERT_EQ(l2.size(), 1u);
  // Two level-0 names fit 18 bytes, not three.
  EXPECT_EQ(NetAliasEnum("", ALIAS_TYPE_ALL, 18, l0, read, total), ERROR_MORE_DATA);
  // read counts the entries returned and total those that match, so a caller can tell that one is
  // missing. Two entries in 18 bytes means at most 9 bytes each.
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(total, 3u);
  ALIAS_INFO_1 one;
  uint32_t avail = 0;
  ASSERT_EQ(NetAliasGetInfo("", "MODEM", 1, 8192, one, avail), 0u);
  EXPECT_EQ(one.ai1_type, ALIAS_TYPE_SERIAL);
  LanSetBackends({});
}

// The user and the alias are made first, while the fixture's administrator is still logged on; the
// same calls from JOE are refused below.
TEST_F(AliasTest, RightsAsThePrivilegeTableSays) {
  AddUser("JOE", "JOEPW1");
  ASSERT_EQ(oem->NetAliasAdd("", Files("DATA", "C:\\DATA"), 76), 0u);
  ASSERT_EQ(Logon(*a, "JOE", "JOEPW1"), 0u);
  std::vector<ALIAS_INFO_2> all;
  uint32_t read = 0, total = 0, avail = 0;
  EXPECT_EQ(oem->NetAliasEnum("", ALIAS_TYPE_ALL, 65000, all, read, total), 0u);   // reading is for everybody
  EXPECT_EQ(oem->NetAliasAdd("", Files("MINE", "C:\\DATA"), 76), ERROR_ACCESS_DENIED);
  EXPECT_EQ(oem->NetAliasDel("", "DATA"), ERROR_ACCESS_DENIED);
  std::vector<LOGON_ASN> asn;
  EXPECT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_ALL, 16384, asn, avail), 0u);   // one's own
  EXPECT_EQ(oem->NetUserGetLogonAsn("", "ADMIN", ALIAS_TYPE_ALL, 16384, asn, avail), ERROR_ACCESS_DENIED);
  // The size is right for one entry (6 + 21 = 27) and the list is valid, so the refusal can only
  // be about rights, even for JOE's own assignments.
  EXPECT_EQ(oem->NetUserSetLogonAsn("", "JOE", {{"DATA", ALIAS_TYPE_FILE, "F"}}, 27, 1), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Logoff(*a), 0u);   // a guest
  // The same query succeeded a moment ago: the right to read them belongs to the logged-on user
  // and ends with the logoff.
  EXPECT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_ALL, 16384, asn, avail), ERROR_ACCESS_DENIED);
}

TEST_F(AliasTest, AssignmentsRoundTripAndWriteListU) {
  AddUser("JOE", "JOEPW1");
  ASSERT_EQ(oem->NetAliasAdd("", Files("DATA", "C:\\DATA"), 76), 0u);
  ASSERT_EQ(oem->NetAliasAdd("", Printer("LASER", "LQ1"), 76), 0u);
  std::vector<LOGON_ASN> list = {
      {"DATA", ALIAS_TYPE_FILE, "F"}, {"LASER", ALIAS_TYPE_PRINTER, "LPT2"}, {"DATA", ALIAS_TYPE_FILE, "G"}};
  // The buffer needs 6 bytes of header and 21 for each assignment, so three take 6 + 63 = 69. This
  // call offers 68, and the last one in this group offers exactly 69 and passes.
  EXPECT_EQ(oem->NetUserSetLogonAsn("", "JOE", list, 6 + 21 * 3 - 1, 3), ERROR_INVALID_PARAMETER);   // buffer too small
  EXPECT_EQ(oem->NetUserSetLogonAsn("", "JOE", list, 65000, 4), ERROR_INVALID_PARAMETER);           // count beyond the list
  EXPECT_EQ(oem->NetUserSetLogonAsn("", "NOBODY", list, 65000, 3), NERR_UserNotFound);
  // A files alias needs a drive letter as its device; a printer port is refused.
  EXPECT_EQ(oem->NetUserSetLogonAsn("", "JOE", {{"DATA", ALIAS_TYPE_FILE, "LPT1"}}, 27, 1), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(oem->NetUserSetLogonAsn("", "JOE", list, 6 + 21 * 3, 3), 0u);

  std::vector<LOGON_ASN> back;
  uint32_t avail = 0;
  EXPECT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_ALL, 50, back, avail), NERR_BufTooSmall);
  // On a buffer that is too small the call still reports the full size, so the caller can retry
  // with 69 bytes.
  EXPECT_EQ(avail, 69u);
  ASSERT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_ALL, 16384, back, avail), 0u);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].la_device, "LPT2");
  ASSERT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_PRINTER, 16384, back, avail), 0u);
  EXPECT_EQ(back.size(), 1u);

  // LPT2 only: an empty line, the alias, an empty line, code 2, the files pairs, code 2, an empty line.
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.U"),
            "\r\nLASER\r\n\r\n\x02\r\nDATA\r\nF\r\nDATA\r\nG\r\n\x02\r\n\r\n");
  // A deleted alias leaves the assignments in place; deleting the user removes them.
  ASSERT_EQ(oem->NetAliasDel("", "LASER"), 0u);
  ASSERT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_ALL, 16384, back, avail), 0u);
  // Still three, including the assignment to the deleted LASER: readers of this list must expect
  // names that no longer have an alias.
  EXPECT_EQ(back.size(), 3u);
  ASSERT_EQ(a->NetUserDel("", "JOE"), 0u);
  // Making JOE again under the same name shows that the assignments were really removed and not
  // just hidden while the user was missing.
  AddUser("JOE", "JOEPW2");
  ASSERT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_ALL, 16384, back, avail), 0u);
  EXPECT_TRUE(back.empty());
}

TEST_F(AliasTest, ListUThatCannotBeWrittenChangesNothing) {
  AddUser("JOE", "JOEPW1");
  ASSERT_EQ(oem->NetAliasAdd("", Files("DATA", "C:\\DATA"), 76), 0u);
  // A first successful write leaves both a file and stored assignments, so the failing call has
  // something it could damage.
  ASSERT_EQ(oem->NetUserSetLogonAsn("", "JOE", {{"DATA", ALIAS_TYPE_FILE, "F"}}, 27, 1), 0u);
  std::string before = ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.U");
  // The limit applies to the whole process, so it is lifted again right after the one call that
  // should fail. The new list cannot fit: its alias and device lines alone take 9 bytes, and the
  // separator lines carry it past 10.
  DcdbSetWriteLimit(10);   // the disk fills after 10 bytes
  EXPECT_EQ(oem->NetUserSetLogonAsn("", "JOE", {{"DATA", ALIAS_TYPE_FILE, "G"}}, 27, 1), ERROR_DISK_FULL);
  DcdbSetWriteLimit(-1);
  EXPECT_EQ(ReadHost("IBMLAN/DCDB/USERS/JOE/LIST.U"), before);
  std::vector<LOGON_ASN> back;
  uint32_t avail = 0;
  // The stored assignments must match the file: since LIST.U could not be written, the device is
  // still F and not G.
  ASSERT_EQ(oem->NetUserGetLogonAsn("", "JOE", ALIAS_TYPE_ALL, 16384, back, avail), 0u);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].la_device, "F");
  for (const auto& e : std::filesystem::directory_iterator(dir + "/c/IBMLAN/DCDB/USERS/JOE"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();   // no half-written file left
}

TEST_F(AliasTest, SharingAnAliasAndStartUpShares) {
  ASSERT_EQ(oem->NetAliasAdd("", Files("DATA", "C:\\DATA"), 76), 0u);
  ALIAS_INFO_2 boot = Files("SUB", "C:\\DATA\\SUB");
  // The two aliases differ in when they are shared: DATA waits for an explicit NetAliasShare, SUB
  // for the start of the server.
  boot.ai2_when_shared = ALIAS_SHARED_STARTUP;
  boot.ai2_max_users = 40000;   // beyond a share's count: no limit
  ASSERT_EQ(oem->NetAliasAdd("", boot, 76), 0u);
  LanSetBackends({a});
  ASSERT_EQ(NetAliasShare("", "DATA"), 0u);
  SHARE_INFO_2 s;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetShareGetInfo("", "DATA", 8192, s, avail), 0u);
  EXPECT_EQ(s.shi2_path, "C:\\DATA");
  EXPECT_EQ(s.shi2_remark, "Files of DATA");
  // Sharing again updates the share with the alias's values.
  ALIAS_INFO_2 r;
  // The whole record is read, changed and written back, because the set call takes a complete
  // record and the other fields have to keep their values.
  ASSERT_EQ(oem->NetAliasGetInfo("", "DATA", 8192, r, avail), 0u);
  r.ai2_remark = "Changed";
  ASSERT_EQ(oem->NetAliasSetInfo("", "DATA", r, 76, 0), 0u);
  // Sharing an alias that is already shared succeeds and does not report a duplicate; the new
  // remark reaches the share only through this second call.
  ASSERT_EQ(NetAliasShare("", "DATA"), 0u);
  ASSERT_EQ(a->NetShareGetInfo("", "DATA", 8192, s, avail), 0u);
  EXPECT_EQ(s.shi2_remark, "Changed");
  LanSetBackends({});
  // Adding a start-up alias does not share it by itself.
  EXPECT_EQ(a->NetShareGetInfo("", "SUB", 8192, s, avail), NERR_NetNameNotFound);
  // The server starting again shares the start-up alias.
  auto again = OpenAs("SRV1");
  ASSERT_TRUE(again);
  ASSERT_EQ(a->NetShareGetInfo("", "SUB", 8192, s, avail), 0u);
  EXPECT_EQ(s.shi2_path, "C:\\DATA\\SUB");
  EXPECT_EQ(s.shi2_max_uses, -1);
  ASSERT_EQ(a->NetShareGetInfo("", "IBMLAN$", 8192, s, avail), 0u);
  EXPECT_EQ(s.shi2_path, "C:\\IBMLAN");
}

TEST_F(AliasTest, SerialAliasWithSeveralDevicesIsShared) {
  ALIAS_INFO_2 com;
  com.ai2_name = "MODEMS";
  com.ai2_type = ALIAS_TYPE_SERIAL;
  com.ai2_server = "SRV1";
  com.ai2_priority = 5;
  com.ai2_when_shared = ALIAS_SHARED_ADMIN;
  // Devices may be separated by spaces or commas and may carry a colon. The share must keep the
  // text exactly as typed, not a normalised list.
  com.ai2_device_pool = "COM1 COM2,COM3: LPT2";
  ASSERT_EQ(oem->NetAliasAdd("", com, 76), 0u);
  LanSetBackends({a});
  ASSERT_EQ(NetAliasShare("", "MODEMS"), 0u);
  LanSetBackends({});
  SHARE_INFO_2 s;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetShareGetInfo("", "MODEMS", 8192, s, avail), 0u);
  EXPECT_EQ(s.shi2_type, STYPE_DEVICE);
  EXPECT_EQ(s.shi2_path, "COM1 COM2,COM3: LPT2");

  // Pools that hold control characters or walk a path are refused by the
  // alias and by the share alike.
  for (const char* pool : {"COM1\tCOM2", "COM1 ../ETC", "COM1 \\DEV\\COM2", "/dev/ttyS0", "C:COM1", "COM1 .."}) {
    com.ai2_name = "BAD";
    com.ai2_device_pool = pool;
    EXPECT_EQ(oem->NetAliasAdd("", com, 76), ERROR_INVALID_PARAMETER) << pool;
    SHARE_INFO_2 dev;
    dev.shi2_netname = "BADDEV";
    dev.shi2_type = STYPE_DEVICE;
    dev.shi2_path = pool;
    // The share call is checked on its own, since a caller can reach it without going through an
    // alias.
    EXPECT_EQ(a->NetShareAdd("", dev, 4096), ERROR_INVALID_PARAMETER) << pool;
  }
  SHARE_INFO_2 many;
  many.shi2_netname = "LONGPOOL";
  many.shi2_type = STYPE_DEVICE;
  // The loop adds 5 characters while the result stays within 260: 4 + 51 * 5 = 259, which is
  // accepted. Adding " COM12" makes 265, which is refused.
  many.shi2_path = "COM1";
  while (many.shi2_path.size() + 5 <= 260) many.shi2_path += " COM1";
  EXPECT_EQ(a->NetShareAdd("", many, 4096), 0u);
  many.shi2_netname = "TOOLONG";
  many.shi2_path += " COM12";
  EXPECT_EQ(a->NetShareAdd("", many, 4096), ERROR_INVALID_PARAMETER);
}

}  // namespace
