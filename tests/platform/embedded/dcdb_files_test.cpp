// The DCDB files and list formats, a user's DCDB entry, and NET ALIAS /
// NET APP on a fresh domain.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_alias.h"
#include "platform/netcmd/net_command.h"

namespace {

TEST(DcdbFormats, ListsRoundTripAndCountsAreNotBelieved) {
  std::vector<LOGON_ASN> asn = {{"DATA", 1, "F"}, {"LASER", 2, "LPT1"}};
  std::string b = NetAsnListBytes(asn);
  ASSERT_EQ(b.size(), 6u + 21 * 2);
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(b.substr(6 + 21, 6), std::string("LASER\0", 6));
  EXPECT_EQ(b[6 + 21 + 10], 2);
  EXPECT_EQ(b.substr(6 + 21 + 12, 5), std::string("LPT1\0", 5));
  std::vector<LOGON_ASN> back;
  ASSERT_EQ(NetAsnListParse(b, back), 0u);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].la_device, "LPT1");
  // A count larger than the bytes: what is there, and a clear code.
  b[4] = static_cast<char>(0xFF);
  b[5] = static_cast<char>(0xFF);
  EXPECT_EQ(NetAsnListParse(b, back), NERR_DcdbDamaged);
  EXPECT_EQ(back.size(), 2u);
  EXPECT_EQ(NetAsnListParse(std::string(5, '\0'), back), NERR_DcdbDamaged);

  std::string apps = NetAppListBytes({{"WP", 1}, {"EPM", 2}});
  ASSERT_EQ(apps.size(), 6u + 14 * 2);
  EXPECT_EQ(apps[6 + 14 + 10], 2);
  apps.resize(apps.size() - 1);   // the last entry cut short
  std::vector<USER_APP> ua;
  EXPECT_EQ(NetAppListParse(apps, ua), NERR_DcdbDamaged);
  EXPECT_EQ(ua.size(), 1u);
}

// A field holds at most eight characters and its zero.  A field without
// the zero is damaged: the entries are still given, each text cut where
// the writer would cut it, so that writing them back reads the same.
TEST(DcdbFormats, FieldsWithoutTheirZeroAreDamaged) {
  std::string asn = NetAsnListBytes({{"DATA", 1, "F"}, {"LASER", 2, "LPT1"}});
  std::memset(&asn[6 + 21 + 12], 'D', 9);   // the second device fills its field
  std::string apps = NetAppListBytes({{"WP", 1}, {"EPM", 2}});
  std::memset(&apps[6], 'W', 10);           // the first ID fills its field and the byte after it
  std::vector<LOGON_ASN> back, again;
  EXPECT_EQ(NetAsnListParse(asn, back), NERR_DcdbDamaged);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].la_alias, "DATA");
  EXPECT_EQ(back[1].la_device, "DDDDDDDD");
  ASSERT_EQ(NetAsnListParse(NetAsnListBytes(back), again), 0u);
  EXPECT_EQ(again[1].la_device, "DDDDDDDD");
  std::vector<USER_APP> ua, uaAgain;
  EXPECT_EQ(NetAppListParse(apps, ua), NERR_DcdbDamaged);
  ASSERT_EQ(ua.size(), 2u);
  EXPECT_EQ(ua[0].ua_id, "WWWWWWWW");
  EXPECT_EQ(ua[1].ua_id, "EPM");
  ASSERT_EQ(NetAppListParse(NetAppListBytes(ua), uaAgain), 0u);
  EXPECT_EQ(uaAgain[0].ua_id, "WWWWWWWW");
}

TEST(DcdbFormats, DamagedUserSGivesClearCodes) {
  std::vector<std::string> names;
  std::string good = DcdbUserSBytes({{"WP", 1}, {"EPM", 2}});
  ASSERT_EQ(DcdbUserSParse(good, names), 0u);
  EXPECT_EQ(names, (std::vector<std::string>{"WP", "EPM"}));
  // The header's count says 1000: only the records present are read.
  std::string lying = good;
  lying[0] = static_cast<char>(0xE8);
  lying[1] = 0x03;
  ASSERT_EQ(DcdbUserSParse(lying, names), 0u);
  EXPECT_EQ(names.size(), 2u);
  // A record cut short, a name of nine and an unterminated name are passed over.
  std::string odd = good.substr(0, 16 + 54) + std::string(54, 'X') + std::string("NINECHARS\0", 10) + std::string(44, '\0') +
                    std::string(20, 'Y');
  ASSERT_EQ(DcdbUserSParse(odd, names), 0u);
  EXPECT_EQ(names, (std::vector<std::string>{"WP"}));
  EXPECT_EQ(DcdbUserSParse(std::string(15, '\0'), names), NERR_DcdbDamaged);
  EXPECT_EQ(DcdbUserSParse(std::string(65536, '\0'), names), NERR_DcdbDamaged);
  // Every byte value in a record: no crash.
  std::string noise(16 + 54 * 5, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 37);
  EXPECT_EQ(DcdbUserSParse(noise, names), 0u);
}

TEST(DcdbFormats, ListTexts) {
  EXPECT_EQ(DcdbListSText({}), "");
  EXPECT_EQ(DcdbListSText({{"WP", "Word"}}), "GWP\r\nWord\r\n");
  // The last alias naming LPT1 wins; files assignments in order.
  EXPECT_EQ(DcdbListUText({{"P1", 2, "LPT1"}, {"D", 1, "F"}, {"P2", 2, "LPT1"}, {"P3", 4, "LPT3"}}),
            "P2\r\n\r\nP3\r\n\x02\r\nD\r\nF\r\n\x02\r\n\r\n");
  EXPECT_EQ(DcdbListUText({}), "\r\n\r\n\r\n\x02\r\n\x02\r\n\r\n");
}

class DcdbTest : public DomainTest {
 protected:
  void TearDown() override {
    DosSetUncResolver(nullptr);
    LanSetBackends({});
    DomainTest::TearDown();
  }
  void UseUnc() {
    LanSetBackends({a});
    DosSetUncResolver([](std::string_view server, std::string_view share, std::string& host) -> APIRET {
      auto b = LanBackendFor(server);
      return b ? b->ResolveUnc(server, share, host) : ERROR_BAD_NETPATH;
    });
  }
  APIRET Net(const std::string& line, std::string& out) {
    std::vector<std::string> words;
    EXPECT_TRUE(NetCommandSplit(line, words));
    NetCommandIo io;
    out.clear();
    return NetCommandRun(*a, words, io, out);
  }
};

TEST_F(DcdbTest, UserEntryIsMadeAndReachableThroughIbmlan) {
  AddUser("JOE", "JOEPW1");
  UseUnc();
  const std::string userS = "\\\\SRV1\\IBMLAN$\\DCDB\\USERS\\JOE\\USER.S";
  FILESTATUS3 st;
  EXPECT_EQ(DosQueryPathInfo(userS, 1, st), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(NetUserDCDBInit("", "NOBODY", 0), NERR_UserNotFound);
  EXPECT_EQ(NetUserDCDBInit("", "..", 0), NERR_UserNotFound);
  ASSERT_EQ(NetUserDCDBInit("\\\\SRV1", "JOE", 0), 0u);
  ASSERT_EQ(DosQueryPathInfo(userS, 1, st), 0u);
  EXPECT_EQ(st.cbFile, 16u);   // an empty selector
  for (const char* d : {"FILES", "PRINTERS", "DEVICES"})
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/c/IBMLAN/DCDB/" + d)) << d;
  // The program's own writers go through the same path, whole or not at all.
  const std::string listU = "\\\\SRV1\\IBMLAN$\\DCDB\\USERS\\JOE\\LIST.U";
  ASSERT_EQ(DcdbWriteFile(listU, "\r\n\r\n\r\n\x02\r\n\x02\r\n\r\n"), 0u);
  ASSERT_EQ(DosQueryPathInfo(listU, 1, st), 0u);
  EXPECT_EQ(st.cbFile, 14u);
  ASSERT_EQ(DcdbWriteFile(listU, "X\r\n"), 0u);   // replaces
  ASSERT_EQ(DosQueryPathInfo(listU, 1, st), 0u);
  EXPECT_EQ(st.cbFile, 3u);
  // Only administrators reach IBMLAN$.
  ASSERT_EQ(Logon(*a, "JOE", "JOEPW1"), 0u);
  EXPECT_NE(DosQueryPathInfo("\\\\SRV1\\IBMLAN$\\DCDB\\USERS\\JOE\\LIST.U", 1, st), 0u);
  EXPECT_EQ(NetUserDCDBInit("", "JOE", 0), ERROR_ACCESS_DENIED);
}

TEST_F(DcdbTest, ADeletedAccountsEntryIsMovedAsideAndNotInherited) {
  AddUser("JOE", "JOEPW1");
  UseUnc();
  ASSERT_EQ(NetUserDCDBInit("", "JOE", 0), 0u);
  const std::string dcdb = dir + "/c/IBMLAN/DCDB";
  ASSERT_EQ(DcdbWriteFile("\\\\SRV1\\IBMLAN$\\DCDB\\USERS\\JOE\\LIST.U", "JOE'S\r\n"), 0u);
  ASSERT_EQ(a->NetUserDel("", "JOE"), 0u);
  EXPECT_FALSE(std::filesystem::exists(dcdb + "/USERS/JOE"));
  // Kept aside, whole, to be moved back by hand.
  std::vector<std::filesystem::path> aside;
  for (auto& e : std::filesystem::directory_iterator(dcdb + "/USERS.DELETED")) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].filename().string().rfind("JOE.", 0), 0u) << aside[0];
  std::ifstream in(aside[0] / "LIST.U", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "JOE'S\r\n");
  // A new JOE starts with nothing, even where an entry was left behind
  // before (a directory made by hand stands for that).
  std::filesystem::create_directories(dcdb + "/USERS/ANN");
  AddUser("JOE", "OTHERPW");
  AddUser("ANN", "ANNPW1");
  EXPECT_FALSE(std::filesystem::exists(dcdb + "/USERS/JOE"));
  EXPECT_FALSE(std::filesystem::exists(dcdb + "/USERS/ANN"));
  // An account without an entry is deleted as before.
  ASSERT_EQ(a->NetUserDel("", "ANN"), 0u);
}

TEST_F(DcdbTest, NetAliasAndNetAppCommands) {
  AddUser("JOE", "JOEPW1");
  std::string out;
  EXPECT_EQ(Net("NET ALIAS DATA \\\\SRV1 C:\\DATA /ADD /REMARK:\"Shared data\" /WHEN:STARTUP", out), 0u) << out;
  EXPECT_EQ(Net("ALIAS LASER \\\\SRV1 LQ1 /ADD /PRINTER /USERS:5", out), 0u) << out;
  EXPECT_EQ(Net("ALIAS", out), 0u);
  EXPECT_NE(out.find("DATA      Files    SRV1             C:\\DATA"), std::string::npos) << out;
  EXPECT_EQ(Net("ALIAS LASER", out), 0u);
  EXPECT_NE(out.find("LQ1"), std::string::npos);
  EXPECT_EQ(Net("ALIAS LASER /REMARK:Laser", out), 0u);
  EXPECT_EQ(Net("ALIAS DATA /SHARE", out), 0u) << out;   // on the backend the command runs on, registered or not
  EXPECT_EQ(Net("SHARE DATA", out), 0u) << out;
  EXPECT_EQ(Net("ALIAS /ASSIGN:JOE DATA=F,G LASER=LPT1", out), 0u) << out;
  EXPECT_EQ(Net("ALIAS /ASSIGNMENTS:JOE", out), 0u);
  EXPECT_NE(out.find("DATA      Files    G"), std::string::npos) << out;
  EXPECT_EQ(Net("ALIAS /ASSIGN:JOE DATA=LPT1", out), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Net("ALIAS NOPE /DELETE", out), NERR_AliasNotFound);
  EXPECT_EQ(Net("ALIAS X \\\\SRV1 C:\\DATA /ADD /WHEN:SOMETIME", out), ERROR_INVALID_PARAMETER);

  EXPECT_EQ(Net("APP WP /ADD /DOS /COMMAND:WP.EXE /LOCATION:DATA /REMARK:\"Word processing\" /DYNAMIC:LASER=LPT1", out), 0u)
      << out;
  EXPECT_EQ(Net("APP EPM /ADD /OS2 /COMMAND:EPM.EXE /TYPE:PM", out), 0u) << out;
  EXPECT_EQ(Net("APP BAD /ADD /COMMAND:X.EXE /PATH:\\..", out), ERROR_BAD_PATHNAME);
  EXPECT_EQ(Net("APP", out), 0u);
  EXPECT_NE(out.find("WP        DOS   Word processing"), std::string::npos) << out;
  EXPECT_EQ(Net("APP WP", out), 0u);
  EXPECT_NE(out.find("LASER -> LPT1"), std::string::npos) << out;
  EXPECT_EQ(Net("APP /USER:JOE WP EPM", out), 0u) << out;
  EXPECT_EQ(Net("APP /USER:JOE", out), 0u);
  EXPECT_NE(out.find("EPM       OS/2"), std::string::npos);
  std::ifstream listS(dir + "/c/IBMLAN/DCDB/USERS/JOE/LIST.S", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(listS)), std::istreambuf_iterator<char>()),
            "GWP\r\nWord processing\r\n");
  EXPECT_EQ(Net("APP EPM /DELETE", out), 0u);
  EXPECT_EQ(Net("APP EPM /DELETE", out), NERR_AppNotFound);
  ASSERT_EQ(Logoff(*a), 0u);
  EXPECT_EQ(Net("ALIAS GONE \\\\SRV1 C:\\DATA /ADD", out), ERROR_ACCESS_DENIED);
}

}  // namespace
