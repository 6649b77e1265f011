// Shares, uses, sessions, connections and open files of the embedded domain.
#include <unistd.h>

#include "platform/embedded/domain_fixture.h"

TEST_F(DomainTest, SharePathsStayInsideTheirDrive) {
  std::filesystem::create_directories(dir + "/outside");
  // The target exists beside the directory behind C:, so the "escape" row below is refused for
  // where the link ends and not because something is missing.
  ASSERT_EQ(symlink((dir + "/outside").c_str(), (dir + "/c/data/escape").c_str()), 0);
  struct Case {
    const char* path;
    APIRET rc;
  } cases[] = {
      {"C:\\DATA", 0},                       // found whatever its case
      {"C:\\data\\sub", 0},
      {"C:\\", 0},
      {"C:\\data\\..\\..", ERROR_INVALID_PARAMETER},
      {"C:\\data\\.", ERROR_INVALID_PARAMETER},
      {"C:\\data/sub", ERROR_INVALID_PARAMETER},
      {"C:\\data\\escape", ERROR_ACCESS_DENIED},   // a link out of the drive
      {"C:\\missing", NERR_UnknownDevDir},
      {"Q:\\data", ERROR_INVALID_DRIVE},
      {"data", ERROR_INVALID_PARAMETER},
  };
  // Shares are named by row number, so S0 is C:\DATA and S1 is C:\data\sub. The checks after the
  // loop rely on both, so a new row belongs after these two.
  int n = 0;
  for (const Case& c : cases) {
    SHARE_INFO_2 s;
    s.shi2_netname = "S" + std::to_string(n++);
    s.shi2_path = c.path;
    EXPECT_EQ(a->NetShareAdd("", s, 4096), c.rc) << c.path;
  }
  std::string host;
  ASSERT_EQ(a->ResolveUnc("SRV1", "S1", host), 0u);
  // The answer is a host path with links resolved, hence the comparison with canonical() and not
  // with the plain joined path.
  EXPECT_EQ(host, std::filesystem::canonical(dir + "/c/data/sub").string());
  // A share whose directory is later swapped for a link out is not served.
  std::filesystem::remove_all(dir + "/c/data/sub");
  // The share record is unchanged here; only the disk differs. The refusal below therefore needs
  // the link check to run at each resolution, not just once in NetShareAdd.
  ASSERT_EQ(symlink((dir + "/outside").c_str(), (dir + "/c/data/sub").c_str()), 0);
  EXPECT_EQ(a->ResolveUnc("SRV1", "S1", host), ERROR_ACCESS_DENIED);
  EXPECT_EQ(a->ResolveUnc("SRV1", "NOSUCH", host), ERROR_BAD_NET_NAME);
  EXPECT_EQ(a->ResolveUnc("NOSERVER", "S0", host), ERROR_BAD_NETPATH);
  SHARE_INFO_2 dup;
  // The path is a good one, so the lower-case name alone causes the refusal: share names collide
  // whatever their case.
  dup.shi2_netname = "s0";
  dup.shi2_path = "C:\\data";
  EXPECT_EQ(a->NetShareAdd("", dup, 4096), NERR_DuplicateShare);
  SHARE_INFO_0 z;
  uint32_t avail = 0;
  // The exact edge of the buffer check: 13 bytes are enough for this record and 12 are not,
  // although the name has only two characters.
  EXPECT_EQ(a->NetShareGetInfo("", "S0", 13, z, avail), 0u);
  EXPECT_EQ(a->NetShareGetInfo("", "S0", 12, z, avail), NERR_BufTooSmall);
  EXPECT_EQ(a->NetShareGetInfo("", "GONE", 13, z, avail), NERR_NetNameNotFound);
}

TEST_F(DomainTest, UseMakesSessionAndConnectionOnTheServer) {
  AddUser("JOE", "PW");
  AddShare("DATA", "C:\\data");
  auto b = OpenAs("WS2");
  ASSERT_EQ(Logon(*b, "JOE", "PW"), 0u);
  USE_INFO_1 u;
  u.ui1_local = "x:";
  u.ui1_remote = "\\\\SRV1\\DATA";
  ASSERT_EQ(b->NetUseAdd("", u, 4096), 0u);
  EXPECT_EQ(b->NetUseAdd("", u, 4096), ERROR_ALREADY_ASSIGNED);
  // An empty local name takes no device, so the same share can be used again where repeating "x:"
  // was refused. It counts as a second connection in the totals below.
  u.ui1_local = "";
  ASSERT_EQ(b->NetUseAdd("", u, 4096), 0u);   // deviceless
  u.ui1_remote = "\\\\SRV1\\NOSHARE";
  // A free letter, so that the two failures that follow come from the remote name and not from a
  // device already taken.
  u.ui1_local = "Y:";
  EXPECT_EQ(b->NetUseAdd("", u, 4096), ERROR_BAD_NET_NAME);
  u.ui1_remote = "\\\\NOWHERE\\DATA";
  EXPECT_EQ(b->NetUseAdd("", u, 4096), ERROR_BAD_NETPATH);

  std::vector<USE_INFO_1> uses;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(b->NetUseEnum("", 65000, uses, read, total), 0u);
  // Five adds were tried and two succeeded; the refused ones must leave no entry behind.
  ASSERT_EQ(uses.size(), 2u);
  // The device was given as "x:" and is reported in upper case.
  EXPECT_EQ(uses[0].ui1_local, "X:");
  EXPECT_EQ(uses[0].ui1_status, USE_OK);
  EXPECT_EQ(uses[0].ui1_password, "");
  USE_INFO_0 u0;
  uint32_t avail = 0;
  ASSERT_EQ(b->NetUseGetInfo("", "X:", 8196, u0, avail), 0u);
  EXPECT_EQ(u0.ui0_remote, "\\\\SRV1\\DATA");
  // Uses belong to their workstation.
  EXPECT_EQ(a->NetUseGetInfo("", "X:", 8196, u0, avail), NERR_UseNotFound);

  std::vector<SESSION_INFO_2> ss;
  ASSERT_EQ(a->NetSessionEnum("", 65000, ss, read, total), 0u);
  ASSERT_EQ(ss.size(), 1u);
  EXPECT_EQ(ss[0].sesi2_cname, "WS2");
  EXPECT_EQ(ss[0].sesi2_username, "JOE");
  // Both uses share one session: a second use from the same workstation adds a connection, not
  // another session.
  EXPECT_EQ(ss[0].sesi2_num_conns, 2u);
  EXPECT_EQ(ss[0].sesi2_user_flags, 0u);
  std::vector<CONNECTION_INFO_1> cs;
  // The qualifier decides what is listed. With leading backslashes it names a client and
  // coni1_netname holds the share; a bare name is a share and the same field holds the client.
  ASSERT_EQ(a->NetConnectionEnum("", "\\\\WS2", 65000, cs, read, total), 0u);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].coni1_netname, "DATA");
  ASSERT_EQ(a->NetConnectionEnum("", "DATA", 65000, cs, read, total), 0u);
  EXPECT_EQ(cs[0].coni1_netname, "WS2");
  EXPECT_EQ(a->NetConnectionEnum("", "\\\\WS9", 65000, cs, read, total), NERR_ClientNameNotFound);
  SHARE_INFO_2 si;
  ASSERT_EQ(a->NetShareGetInfo("", "DATA", 512, si, avail), 0u);
  EXPECT_EQ(si.shi2_current_uses, 2u);

  // Removing the uses ends the connections and then the session.
  ASSERT_EQ(b->NetUseDel("", "X:", USE_LOTS_OF_FORCE), 0u);
  // A deviceless use has no letter to name it by, so it is deleted by its remote name, which
  // matches in any case.
  ASSERT_EQ(b->NetUseDel("", "\\\\srv1\\data", USE_LOTS_OF_FORCE), 0u);
  EXPECT_EQ(b->NetUseDel("", "X:", USE_LOTS_OF_FORCE), NERR_UseNotFound);
  ASSERT_EQ(a->NetSessionEnum("", 65000, ss, read, total), 0u);
  EXPECT_EQ(total, 0u);
}

TEST_F(DomainTest, OpenFilesAreListedAndClosedByTheServer) {
  AddUser("JOE", "PW");
  AddShare("DATA", "C:\\data");
  auto b = OpenAs("WS2");
  ASSERT_EQ(Logon(*b, "JOE", "PW"), 0u);
  USE_INFO_1 u;
  u.ui1_local = "X:";
  u.ui1_remote = "\\\\SRV1\\DATA";
  ASSERT_EQ(b->NetUseAdd("", u, 4096), 0u);
  // The files must be on disk before OpenFileAdd, which answers ERROR_FILE_NOT_FOUND for a missing
  // one. They are made in lower case and opened in upper case, so the lookup has to ignore case.
  std::ofstream(dir + "/c/data/sub/a.txt") << "a";
  std::ofstream(dir + "/c/data/b.txt") << "b";
  std::filesystem::create_directories(dir + "/outside");
  ASSERT_EQ(symlink((dir + "/outside").c_str(), (dir + "/c/data/out").c_str()), 0);
  // With a real file behind the link, OUT\X.TXT can fail only for leaving the share's drive, not
  // for being absent.
  std::ofstream(dir + "/outside/x.txt") << "x";
  uint32_t f1 = 0, f2 = 0;
  ASSERT_EQ(b->OpenFileAdd("SRV1", "DATA", "SUB\\A.TXT", PERM_FILE_READ | PERM_FILE_WRITE, f1), 0u);
  ASSERT_EQ(b->OpenFileAdd("SRV1", "DATA", "B.TXT", PERM_FILE_READ, f2), 0u);
  uint32_t bad = 0;
  EXPECT_EQ(b->OpenFileAdd("SRV1", "DATA", "..\\ETC", PERM_FILE_READ, bad), ERROR_INVALID_NAME);
  EXPECT_EQ(b->OpenFileAdd("SRV1", "DATA", "NONE.TXT", PERM_FILE_READ, bad), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(b->OpenFileAdd("SRV1", "DATA", "OUT\\X.TXT", PERM_FILE_READ, bad), ERROR_ACCESS_DENIED);

  std::vector<FILE_INFO_2> ids;
  uint32_t read = 0, total = 0;
  FRK key;
  ASSERT_EQ(a->NetFileEnum2("", "", "", 65000, ids, read, total, key), 0u);
  ASSERT_EQ(ids.size(), 2u);
  FRK k2;
  // The base path narrows the list to files below it: SUB\A.TXT stays and B.TXT drops out. Its
  // case differs from that of the share's path.
  ASSERT_EQ(a->NetFileEnum2("", "C:\\DATA\\SUB", "", 65000, ids, read, total, k2), 0u);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].fi2_id, f1);
  FRK k3;
  // Four bytes hold one of the two records, so one is returned, while total still counts both.
  EXPECT_EQ(a->NetFileEnum2("", "", "", 4, ids, read, total, k3), ERROR_MORE_DATA);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(total, 2u);
  FILE_INFO_3 fi;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetFileGetInfo2("", f1, 512, fi, avail), 0u);
  // The name is the share's path as it was added, followed by the name as the client opened it,
  // which explains the mixed case.
  EXPECT_EQ(fi.fi3_pathname, "C:\\data\\SUB\\A.TXT");
  EXPECT_EQ(fi.fi3_username, "JOE");
  EXPECT_EQ(fi.fi3_permissions, PERM_FILE_READ | PERM_FILE_WRITE);
  std::vector<USE_INFO_1> uses;
  ASSERT_EQ(b->NetUseEnum("", 65000, uses, read, total), 0u);
  // The count is of open files: f1 and f2 are in it, the three refused opens are not.
  EXPECT_EQ(uses[0].ui1_refcount, 2u);
  // A use with open files is kept unless forced.
  EXPECT_EQ(b->NetUseDel("", "X:", USE_NOFORCE), NERR_DevInUse);

  // The close is made on the server's side, and the client learns of it by asking
  // OpenFileStillOpen.
  ASSERT_EQ(a->NetFileClose2("", f1), 0u);
  EXPECT_FALSE(b->OpenFileStillOpen("SRV1", f1));
  EXPECT_EQ(a->NetFileGetInfo2("", f1, 512, fi, avail), NERR_FileIdNotFound);
  EXPECT_EQ(a->NetFileClose2("", f1), NERR_FileIdNotFound);
  std::vector<SESSION_INFO_2> ss;
  ASSERT_EQ(a->NetSessionEnum("", 65000, ss, read, total), 0u);
  EXPECT_EQ(ss[0].sesi2_num_opens, 1u);

  // Deleting the share ends its connection and open file; the use shows
  // as disconnected.
  ASSERT_EQ(a->NetShareDel("", "DATA", 0), 0u);
  EXPECT_FALSE(b->OpenFileStillOpen("SRV1", f2));
  ASSERT_EQ(b->NetUseEnum("", 65000, uses, read, total), 0u);
  // The use is not removed with the share; it stays in the client's list with a changed status.
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].ui1_status, USE_SESSLOST);
  EXPECT_EQ(a->NetShareDel("", "DATA", 0), NERR_NetNameNotFound);
}

TEST_F(DomainTest, SessionDeleteEndsTheClientsUses) {
  AddShare("PUB", "C:\\data", ACCESS_READ);
  AddShare("PRIV", "C:\\data");
  // No logon follows, so this workstation comes in as a guest: PRIV refuses it and PUB, added with
  // ACCESS_READ, lets it in.
  auto guest = OpenAs("WS3");
  USE_INFO_1 u;
  u.ui1_local = "P:";
  u.ui1_remote = "\\\\SRV1\\PRIV";
  EXPECT_EQ(guest->NetUseAdd("", u, 4096), ERROR_ACCESS_DENIED);
  u.ui1_remote = "\\\\SRV1\\PUB";
  ASSERT_EQ(guest->NetUseAdd("", u, 4096), 0u);
  std::vector<SESSION_INFO_2> ss;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetSessionEnum("", 65000, ss, read, total), 0u);
  ASSERT_EQ(ss.size(), 1u);
  EXPECT_EQ(ss[0].sesi2_user_flags, SESS_GUEST);
  // Naming an unknown client is an error and must leave the session of WS3 in place for the next
  // call.
  EXPECT_EQ(a->NetSessionDel("", "\\\\WS9", 0), NERR_ClientNameNotFound);
  ASSERT_EQ(a->NetSessionDel("", "\\\\WS3", 0), 0u);
  std::vector<USE_INFO_1> uses;
  ASSERT_EQ(guest->NetUseEnum("", 65000, uses, read, total), 0u);
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].ui1_status, USE_SESSLOST);
  ASSERT_EQ(a->NetSessionEnum("", 65000, ss, read, total), 0u);
  EXPECT_EQ(total, 0u);
}

TEST_F(DomainTest, SessionEnumerationHonoursTheBuffer) {
  AddShare("PUB", "C:\\data", ACCESS_READ);
  for (int i = 0; i < 5; ++i) {
    // ws goes out of scope at the end of each pass without deleting its use, and its session is
    // still expected in the count of five below.
    auto ws = OpenAs("WS" + std::to_string(i));
    USE_INFO_1 u;
    u.ui1_local = "P:";
    u.ui1_remote = "\\\\SRV1\\PUB";
    ASSERT_EQ(ws->NetUseAdd("", u, 4096), 0u);
  }
  std::vector<SESSION_INFO_2> ss;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetSessionEnum("", 65000, ss, read, total), 0u);
  ASSERT_EQ(ss.size(), 5u);
  uint32_t one = NetRecordSize(ss[0]);
  // One byte more than two records: the third does not fit and no part of it is counted as read,
  // so read is 2 and total stays 5.
  EXPECT_EQ(a->NetSessionEnum("", 2 * one + 1, ss, read, total), ERROR_MORE_DATA);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(total, 5u);
}

// The program's way in: LanInitialise makes the NET calls answer and the
// file service reach shares through network paths.
TEST_F(DomainTest, LanInitialiseServesTheCallsAndNetworkPaths) {
  AddShare("PUB", "C:\\data", ACCESS_READ);
  AddShare("HIDDEN", "C:\\data");
  std::ofstream(dir + "/c/data/sub/hello.txt") << "hi";
  LanConfig cfg;
  // The same database as the fixture's, so the shares added above are visible to the calls and the
  // resulting session can be checked from the fixture's side.
  cfg.database = db;
  cfg.computerName = "WS9";
  std::string msg;
  ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  EXPECT_EQ(NetUserEnum("\\\\SRV1", 65000, users, read, total), 0u);
  EXPECT_EQ(total, 1u);
  WKSTA_INFO_10 w;
  uint32_t avail = 0;
  EXPECT_EQ(NetWkstaGetInfo("", 10, 4000, w, avail), 0u);
  EXPECT_EQ(w.wki10_computername, "WS9");
  // The buffer is as large as before; only the level differs, and it does not match the level 10
  // record passed in.
  EXPECT_EQ(NetWkstaGetInfo("", 1, 4000, w, avail), ERROR_INVALID_LEVEL);
  EXPECT_EQ(NetUserEnum("\\\\NOWHERE", 65000, users, read, total), ERROR_BAD_NETPATH);

  FILESTATUS3 st;
  EXPECT_EQ(DosQueryPathInfo("\\\\SRV1\\PUB\\SUB\\HELLO.TXT", 1, st), 0u);
  EXPECT_EQ(st.cbFile, 2u);
  EXPECT_NE(DosQueryPathInfo("\\\\SRV1\\HIDDEN\\SUB\\HELLO.TXT", 1, st), 0u);   // a guest may not
  std::vector<SESSION_INFO_2> ss;
  ASSERT_EQ(a->NetSessionEnum("", 65000, ss, read, total), 0u);
  // No NetUseAdd was made: reaching a file by its network path is enough to be listed as a
  // session, and the refused HIDDEN query adds no second one.
  ASSERT_EQ(ss.size(), 1u);
  EXPECT_EQ(ss[0].sesi2_cname, "WS9");
  EXPECT_EQ(ss[0].sesi2_username, "GUEST");
  LanShutdown();
  // After the shutdown even the empty server name, which NetWkstaGetInfo accepted above, finds
  // nothing to answer it, and network paths fail with the same code.
  EXPECT_EQ(NetUserEnum("", 65000, users, read, total), ERROR_BAD_NETPATH);
  EXPECT_EQ(DosQueryPathInfo("\\\\SRV1\\PUB\\SUB\\HELLO.TXT", 1, st), ERROR_BAD_NETPATH);
}
