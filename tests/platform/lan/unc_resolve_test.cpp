// Network paths resolved again and again: what another instance (another
// connection to the database) or the server changes in between is seen
// by the next resolution.
#include "platform/embedded/domain_fixture.h"

namespace {

TEST_F(DomainTest, ResolutionsFollowChangesOfOtherInstances) {
  AddShare("S1", "C:\\data", ACCESS_READ);
  auto ws = OpenAs("WS1");   // a guest at another workstation
  ASSERT_TRUE(ws);
  std::string host;
  const std::string data = std::filesystem::canonical(dir + "/c/data").string();
  ASSERT_EQ(ws->ResolveUnc("SRV1", "S1", host), 0u);
  EXPECT_EQ(host, data);
  ASSERT_EQ(ws->ResolveUnc("SRV1", "S1", host), 0u);   // the connection made first serves

  std::vector<SESSION_INFO_2> sessions;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetSessionEnum("", 65000, sessions, read, total), 0u);
  ASSERT_EQ(total, 1u);
  EXPECT_EQ(sessions[0].sesi2_num_conns, 1u);

  // The server takes the right to read away: the guest's connection no
  // longer serves.
  SHARE_INFO_2 s;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetShareGetInfo("", "S1", 8192, s, avail), 0u);
  s.shi2_permissions = 0;
  ASSERT_EQ(a->NetShareSetInfo("", "S1", s, 4096, 0), 0u);
  EXPECT_EQ(ws->ResolveUnc("SRV1", "S1", host), ERROR_ACCESS_DENIED);
  s.shi2_permissions = ACCESS_READ;
  ASSERT_EQ(a->NetShareSetInfo("", "S1", s, 4096, 0), 0u);
  ASSERT_EQ(ws->ResolveUnc("SRV1", "S1", host), 0u);

  // The server ends the session: the next path makes a new one.
  ASSERT_EQ(a->NetSessionDel("", "\\\\WS1", 0), 0u);
  ASSERT_EQ(ws->ResolveUnc("SRV1", "S1", host), 0u);
  ASSERT_EQ(a->NetSessionEnum("", 65000, sessions, read, total), 0u);
  ASSERT_EQ(total, 1u);
  EXPECT_EQ(sessions[0].sesi2_num_conns, 1u);

  // An open file noted through the share keeps the resolution valid; a
  // share pointed elsewhere, or deleted, is seen at once.
  std::ofstream(dir + "/c/data/f.txt") << "x";
  uint32_t id = 0;
  ASSERT_EQ(ws->OpenFileAdd("SRV1", "S1", "f.txt", 1, id), 0u);
  ASSERT_EQ(ws->ResolveUnc("SRV1", "S1", host), 0u);
  ASSERT_EQ(ws->OpenFileRemove("SRV1", id), 0u);
  s.shi2_path = "C:\\data\\sub";
  ASSERT_EQ(a->NetShareSetInfo("", "S1", s, 4096, 0), 0u);
  ASSERT_EQ(ws->ResolveUnc("SRV1", "S1", host), 0u);
  EXPECT_EQ(host, data + "/sub");
  ASSERT_EQ(a->NetShareDel("", "S1", 0), 0u);
  EXPECT_EQ(ws->ResolveUnc("SRV1", "S1", host), ERROR_BAD_NET_NAME);

  // A logon at the workstation changes who connects.
  AddShare("S2", "C:\\data");
  AddUser("JOE", "JOEPW1");
  EXPECT_EQ(ws->ResolveUnc("SRV1", "S2", host), ERROR_ACCESS_DENIED);   // no R for a guest
  ASSERT_EQ(Logon(*ws, "JOE", "JOEPW1"), 0u);
  ASSERT_EQ(ws->ResolveUnc("SRV1", "S2", host), 0u);
  ASSERT_EQ(Logoff(*ws), 0u);
  EXPECT_EQ(ws->ResolveUnc("SRV1", "S2", host), ERROR_ACCESS_DENIED);
}

}  // namespace
