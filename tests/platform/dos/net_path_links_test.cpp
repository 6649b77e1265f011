// Symbolic links met on the way through a network path: a path without
// links is inside its share by construction; every link, at any depth, is
// resolved and must stay inside.  Directory handles through a share ask
// for the right to list, as DosFindFirst does.
#include <string>
#include <vector>

#include "dos_fixture.h"

namespace {

std::string linkShare;
APIRET LinkShares(std::string_view server, std::string_view share, std::string& hostRoot) {
  if (server != "SRV" || share != "DATA") return ERROR_BAD_NET_NAME;
  hostRoot = linkShare;
  return NO_ERROR;
}

APIRET OpenRead(const std::string& path) {
  HFILE h = 0;
  uint32_t action = 0;
  APIRET rc = DosOpen(path, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
                      nullptr);
  if (rc == 0) DosClose(h);
  return rc;
}

APIRET Create(const std::string& path) {
  HFILE h = 0;
  uint32_t action = 0;
  APIRET rc = DosOpen(path, &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
  if (rc == 0) DosClose(h);
  return rc;
}

class NetPathLinks : public DosDrive {
 protected:
  void SetUp() override {
    DosDrive::SetUp();
    MakeDir("share");
    MakeDir("share/sub");
    MakeDir("share/sub/deep");
    MakeFile("share/sub/deep/in.txt", "in");
    MakeDir("outside");
    MakeFile("outside/secret.txt", "s");
    // Links out of the share at two depths, and one that stays inside.
    symlink(Host("outside").c_str(), Host("share/out").c_str());
    symlink(Host("outside").c_str(), Host("share/sub/out").c_str());
    symlink(Host("share/sub/deep").c_str(), Host("share/near").c_str());
    linkShare = Host("share");
    DosSetUncResolver(LinkShares);
  }
  void TearDown() override {
    DosSetUncResolver(nullptr);
    DosDrive::TearDown();
  }
};

TEST_F(NetPathLinks, LinksAtAnyDepthAreFollowedOnlyWhileTheyStayInsideTheShare) {
  struct Case {
    const char* path;
    APIRET open;
  } cases[] = {
      {"\\\\SRV\\DATA\\sub\\deep\\in.txt", 0},
      {"\\\\SRV\\DATA\\SUB\\DEEP\\IN.TXT", 0},               // found by case, then checked
      {"\\\\SRV\\DATA\\near\\in.txt", 0},                     // a link that stays inside
      {"\\\\SRV\\DATA\\out\\secret.txt", ERROR_ACCESS_DENIED},
      {"\\\\SRV\\DATA\\sub\\out\\secret.txt", ERROR_ACCESS_DENIED},
      {"\\\\SRV\\DATA\\SUB\\OUT\\SECRET.TXT", ERROR_ACCESS_DENIED},
      {"\\\\SRV\\DATA\\sub\\out\\..\\deep\\in.txt", 0},      // ".." goes by name, never through the link
  };
  for (const Case& c : cases) EXPECT_EQ(OpenRead(c.path), c.open) << c.path;
}

TEST_F(NetPathLinks, NothingIsCreatedThroughALinkThatLeadsOut) {
  EXPECT_EQ(Create("\\\\SRV\\DATA\\out\\new.txt"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Create("\\\\SRV\\DATA\\sub\\out\\new.txt"), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(HostExists("outside/new.txt"));
  EXPECT_EQ(Create("\\\\SRV\\DATA\\near\\new.txt"), 0u);
  EXPECT_TRUE(HostExists("share/sub/deep/new.txt"));
  EXPECT_EQ(Create("\\\\SRV\\DATA\\sub\\new.txt"), 0u);
  EXPECT_TRUE(HostExists("share/sub/new.txt"));
}

}  // namespace

namespace {

// The right to list a directory through a share holds for the directory
// handles of the walks as for DosFindFirst.
std::vector<std::string> listChecks;
APIRET NoListOfDeep(std::string_view path, uint32_t op) {
  if (op != NET_FILE_LIST) return NO_ERROR;
  listChecks.push_back(std::string(path));
  return path == "\\\\SRV\\DATA\\sub\\deep" ? ERROR_ACCESS_DENIED : NO_ERROR;
}

TEST_F(NetPathLinks, DirectoryHandlesAskForTheRightToList) {
  listChecks.clear();
  DosSetNetFileChecks(NoListOfDeep, nullptr);
  HDIRH share = 0, sub = 0, deep = 0;
  uint32_t walk = WALK_ENTER;
  ASSERT_EQ(DosOpenDir("\\\\SRV\\DATA", &share, &walk), NO_ERROR);
  ASSERT_EQ(DosOpenDirAt(share, "sub", &sub, &walk), NO_ERROR);
  EXPECT_EQ(DosOpenDirAt(sub, "deep", &deep, &walk), ERROR_ACCESS_DENIED);
  EXPECT_EQ(deep, 0u);
  EXPECT_EQ(DosOpenDir("\\\\SRV\\DATA\\sub\\deep", &deep, &walk), ERROR_ACCESS_DENIED);
  HDIR find = HDIR_CREATE;
  FILEFINDBUF3 buf;
  uint32_t count = 1;
  EXPECT_EQ(DosFindFirst("\\\\SRV\\DATA\\sub\\deep\\*", &find, 0, buf, &count), ERROR_ACCESS_DENIED);
  EXPECT_EQ(listChecks, (std::vector<std::string>{"\\\\SRV\\DATA\\", "\\\\SRV\\DATA\\sub", "\\\\SRV\\DATA\\sub\\deep",
                                                  "\\\\SRV\\DATA\\sub\\deep", "\\\\SRV\\DATA\\sub\\deep"}));
  DosCloseDir(sub);
  DosCloseDir(share);
  DosSetNetFileChecks(nullptr, nullptr);
}

}  // namespace
