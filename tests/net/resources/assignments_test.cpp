// Storing a user's logon assignments and the LIST.U written with them.
#include "aliases_fixture.h"
#include "net/accounts/user_apps.h"

namespace {

TEST_F(AliasScreenTest, StoredAssignmentsRewriteListUAndAFailedStoreLeavesItAlone) {
  AddUser("JOE", "PW1234");
  Add(Files("DATA", "C:\\DATA"));
  Add(Files("MORE", "C:\\DATA"));
  ALIAS_INFO_2 p;
  p.ai2_name = "LASER";
  p.ai2_type = ALIAS_TYPE_PRINTER;
  p.ai2_server = "SRV1";
  p.ai2_queue = "LQ1";
  Add(p);
  std::vector<LOGON_ASN> list = {{"LASER", ALIAS_TYPE_PRINTER, "LPT2"},
                                 {"DATA", ALIAS_TYPE_FILE, "F"},
                                 {"MORE", ALIAS_TYPE_FILE, "*"}};
  ASSERT_EQ(StoreUserAliasAssignments("", "JOE", 1, list), 0u);
  const std::string listU = "\r\nLASER\r\n\r\n\x02\r\nDATA\r\nF\r\nMORE\r\n*\r\n\x02\r\n\r\n";
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.U"), listU);
  std::vector<LOGON_ASN> back;
  uint32_t avail = 0;
  ASSERT_EQ(NetUserGetLogonAsn("", "JOE", 1, ALIAS_TYPE_ALL, 16384, back, avail), 0u);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].la_device, "LPT2");
  // A device text longer than the list's field is refused: LIST.U keeps
  // what it held.
  list.push_back({"DATA", ALIAS_TYPE_FILE, "G,H,I,J,K"});
  EXPECT_NE(StoreUserAliasAssignments("", "JOE", 1, list), 0u);
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.U"), listU);
}

}  // namespace
