// Share paths follow the file layer's name rule: the exact host name
// first, else the one name that differs only in case; two such names are
// ambiguous (123), both for the share's own path and below it.  Each
// resolution is made by a fresh workstation: a workstation keeps the
// directories it has resolved while the domain is unchanged.
#include "platform/embedded/domain_fixture.h"

namespace {

TEST_F(DomainTest, ShareDirectoryIsFoundByTheFileLayersNameRule) {
  AddShare("DOCS", "C:\\DATA\\SUB", ACCESS_READ);   // host: data/sub, one case-folded match each
  const std::string c = std::filesystem::canonical(dir + "/c").string();
  auto resolve = [&](const char* workstation, std::string& host) {
    auto ws = OpenAs(workstation);
    return ws ? ws->ResolveUnc("SRV1", "DOCS", host) : NERR_InternalError;
  };
  std::string host;
  ASSERT_EQ(resolve("WS1", host), 0u);
  EXPECT_EQ(host, c + "/data/sub");

  // A second directory that differs only in case makes the path ambiguous.
  std::filesystem::create_directories(dir + "/c/Data/sub");
  EXPECT_EQ(resolve("WS2", host), ERROR_INVALID_NAME);
  SHARE_INFO_2 s;
  s.shi2_netname = "MORE";
  s.shi2_path = "C:\\DATA";
  EXPECT_EQ(a->NetShareAdd("", s, 4096), ERROR_INVALID_NAME);

  // The exact name answers before any case-folded one.
  std::filesystem::create_directories(dir + "/c/DATA/SUB");
  ASSERT_EQ(resolve("WS3", host), 0u);
  EXPECT_EQ(host, c + "/DATA/SUB");
}

TEST_F(DomainTest, AmbiguousNamesThroughTheShareGive123) {
  AddShare("PUB", "C:\\DATA", ACCESS_READ);       // host: data
  AddShare("EXACT", "C:\\data", ACCESS_READ);
  std::ofstream(dir + "/c/data/f.txt") << "a";
  std::ofstream(dir + "/c/data/F.TXT") << "bb";
  uint32_t id = 0;
  struct Case {
    const char* path;
    APIRET rc;
  } cases[] = {
      {"F.txt", ERROR_INVALID_NAME},   // two case-folded matches, no exact one
      {"f.txt", NO_ERROR},             // exact
      {"F.TXT", NO_ERROR},             // exact
      {"g.txt", ERROR_FILE_NOT_FOUND},
      {"none\\f.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(a->OpenFileAdd("SRV1", "PUB", k.path, PERM_FILE_READ, id), k.rc) << k.path;
    if (k.rc == NO_ERROR) {
      EXPECT_EQ(a->OpenFileRemove("SRV1", id), 0u);
    }
  }

  // Through the file service's network paths: once the share's own
  // directory is ambiguous, nothing of it is found; a share whose path
  // names the directory exactly still serves.
  std::filesystem::create_directories(dir + "/c/DaTa");
  LanConfig cfg;
  cfg.database = db;
  cfg.computerName = "WS9";
  std::string msg;
  ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
  FILESTATUS3 st;
  EXPECT_EQ(DosQueryPathInfo("\\\\SRV1\\PUB\\f.txt", 1, st), ERROR_INVALID_NAME);
  EXPECT_EQ(DosQueryPathInfo("\\\\SRV1\\EXACT\\F.TXT", 1, st), NO_ERROR);
  EXPECT_EQ(st.cbFile, 2u);
  EXPECT_EQ(DosQueryPathInfo("\\\\SRV1\\EXACT\\F.txt", 1, st), ERROR_INVALID_NAME);
  LanShutdown();
}

}  // namespace
