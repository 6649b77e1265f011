#include "dos_fixture.h"

namespace {

std::string ReadName(const std::string& path) {
  FILESTATUS3 fs;
  APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, fs);
  return rc ? "rc" + std::to_string(rc) : "ok";
}

// The first bytes of a file opened by its program path, or "rc" and the code.
std::string OpenAndRead(const std::string& path) {
  HFILE h;
  uint32_t action;
  APIRET rc = DosOpen(path, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
  if (rc) return "rc" + std::to_string(rc);
  char buf[16];
  uint32_t got = 0;
  rc = DosRead(h, buf, sizeof buf, &got);
  DosClose(h);
  return rc ? "rc" + std::to_string(rc) : std::string(buf, got);
}

using PathResolve = DosDrive;

TEST_F(PathResolve, ComponentsMatchExactlyFirstThenTheOneCaseInsensitiveName) {
  MakeDir("Docs");
  MakeFile("Docs/Report.TXT", "report");
  MakeFile("Docs/a.txt", "lower");
  MakeFile("Docs/A.txt", "upper");
  struct Case { const char* path; const char* want; } cases[] = {
      {"D:\\Docs\\Report.TXT", "ok"},
      {"D:\\DOCS\\report.txt", "ok"},       // one name fits without case
      {"d:/docs/REPORT.txt", "ok"},         // both separators, small drive letter
      {"D:\\Docs\\a.txt", "ok"},            // exact wins over the other case
      {"D:\\Docs\\A.txt", "ok"},
      {"D:\\Docs\\A.TXT", "rc123"},         // two names fit: never a guess
      {"D:\\Docs\\Missing.txt", "rc2"},
      {"D:\\Nodir\\Report.TXT", "rc3"},
      {"Q:\\x", "rc15"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadName(c.path), c.want) << c.path;

  EXPECT_EQ(OpenAndRead("D:\\docs\\a.TXT"), "rc123");
  EXPECT_EQ(OpenAndRead("D:\\docs\\report.txt"), "report");
}

TEST_F(PathResolve, ShortNamesInAnotherCaseAreFoundWithoutAGuess) {
  // Mixed spellings on the host, so that every spelling of a name counts.
  MakeDir("cfg");
  MakeFile("cfg/qEv.iNi", "mixed");
  MakeFile("cfg/A1b2.C");
  MakeFile("cfg/Twin.a");
  MakeFile("cfg/TWIN.A");
  MakeFile("cfg/\xC3\xA4.ini");   // a-umlaut: folds in the code page only
  MakeFile("cfg/x~1.txt");
  struct Case { const char* path; const char* want; } cases[] = {
      {"D:\\CFG\\QEV.INI", "ok"},
      {"d:\\cfg\\qev.ini", "ok"},
      {"D:\\Cfg\\a1B2.c", "ok"},
      {"D:\\CFG\\twin.A", "rc123"},
      {"D:\\CFG\\Twin.a", "ok"},
      {"D:\\CFG\\\x8E.INI", "ok"},
      {"D:\\CFG\\X~1.TXT", "ok"},
      {"D:\\CFG\\QEV.IN", "rc2"},
      {"D:\\CFGX\\QEV.INI", "rc3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadName(c.path), c.want) << c.path;

  EXPECT_EQ(OpenAndRead("D:\\CFG\\Qev.Ini"), "mixed");
}

TEST_F(PathResolve, CreatedNamesAreTakenLiterally) {
  MakeDir("Sub");
  ASSERT_EQ(DosCreateDir("D:\\sub", nullptr), NO_ERROR);   // "Sub" exists, "sub" is new
  EXPECT_TRUE(HostExists("sub"));
  EXPECT_TRUE(HostExists("Sub"));
  EXPECT_EQ(DosCreateDir("D:\\Sub", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCreateDir("D:\\bad*name", nullptr), ERROR_INVALID_NAME);
}

TEST_F(PathResolve, DotDotNeverClimbsAboveTheDriveRoot) {
  MakeDir("a");
  MakeFile("top.txt");
  EXPECT_EQ(ReadName("D:\\..\\..\\top.txt"), "ok");
  EXPECT_EQ(ReadName("D:\\a\\..\\..\\..\\top.txt"), "ok");
  EXPECT_EQ(ReadName("D:\\a\\.\\..\\top.txt"), "ok");
  ASSERT_EQ(DosSetCurrentDir("D:\\a"), NO_ERROR);
  std::string dir;
  ASSERT_EQ(DosQueryCurrentDir(4, dir), NO_ERROR);
  EXPECT_EQ(dir, "a");
  ASSERT_EQ(DosSetCurrentDir("D:..\\..\\.."), NO_ERROR);
  ASSERT_EQ(DosQueryCurrentDir(4, dir), NO_ERROR);
  EXPECT_EQ(dir, "");
  // The parent of the drive's root on the host is never reached.
  std::string outside = root.substr(root.find_last_of('/') + 1);
  EXPECT_EQ(ReadName("D:\\..\\" + outside), "rc2");
}

TEST_F(PathResolve, EachDriveKeepsItsCurrentDirectoryAndRelativePathsUseIt) {
  MakeDir("w");
  MakeFile("w/in.txt");
  ASSERT_EQ(DosSetCurrentDir("D:\\W"), NO_ERROR);
  EXPECT_EQ(ReadName("D:in.txt"), "ok");
  uint32_t before, map;
  DosQueryCurrentDisk(&before, &map);
  EXPECT_TRUE(map & (1u << 3));
  EXPECT_FALSE(map & 1u);                        // no A: without an image
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  EXPECT_EQ(ReadName("in.txt"), "ok");
  EXPECT_EQ(ReadName("\\w\\in.txt"), "ok");
  EXPECT_EQ(DosSetDefaultDisk(1), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetCurrentDir("D:\\w\\in.txt"), ERROR_PATH_NOT_FOUND);
  DosSetDefaultDisk(before);
}

// The host's limit (4,096 bytes with the terminating zero) is the only
// one: longer program paths than the old 259 characters resolve.
TEST_F(PathResolve, PathsBeyondTheHostLimitGive206) {
  std::string name(250, 'n');
  MakeDir(name);
  std::string p300 = "D:\\" + name + "\\" + std::string(300 - 4 - name.size(), 'f');
  ASSERT_EQ(p300.size(), 300u);
  MakeFile(name + "/" + std::string(300 - 4 - name.size(), 'f'));
  EXPECT_EQ(ReadName(p300), "ok");
  std::string rel = name;
  std::string program = "D:\\" + name;
  while (root.size() + 1 + rel.size() + 251 < 4095) {
    rel += "/" + name;
    program += "\\" + name;
    MakeDir(rel);
  }
  // A relative path whose full form grows beyond the host's limit.
  ASSERT_EQ(DosSetCurrentDir(program), NO_ERROR);
  EXPECT_EQ(ReadName("D:" + std::string(250, 'g')), "rc206");
  EXPECT_EQ(ReadName(program + "\\" + std::string(250, 'g')), "rc206");
  ASSERT_EQ(DosSetCurrentDir("D:\\"), NO_ERROR);
}

TEST_F(PathResolve, DriveTableRejectsUnusableLinesAndKeepsTheRest) {
  MakeFile("notadir");
  EXPECT_EQ(DosConfigureDrives({{'E', Host("notadir")}, {'F', root}, {'A', root}}), ERROR_PATH_NOT_FOUND);
  uint32_t cur, map;
  DosQueryCurrentDisk(&cur, &map);
  EXPECT_FALSE(map & (1u << 4));
  EXPECT_TRUE(map & (1u << 5));
  EXPECT_FALSE(map & 1u);   // A: only for a floppy image
  EXPECT_TRUE(map & (1u << 2));
  // The floppy letters take image files.
  std::string image = Host("floppy.img");
  { std::ofstream(image, std::ios::binary) << std::string(1474560, '\0'); }
  EXPECT_EQ(DosConfigureDrives({{'A', image}, {'D', root}}), NO_ERROR);
  DosQueryCurrentDisk(&cur, &map);
  EXPECT_TRUE(map & 1u);
}

TEST_F(PathResolve, ProcessDirectoryBecomesCurrentDirectoryOfLongestRoot) {
  MakeDir("here");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(Host("here").c_str()), 0);
  ASSERT_EQ(DosConfigureDrives({{'D', root}}), NO_ERROR);
  ASSERT_EQ(chdir(old), 0);
  uint32_t cur, map;
  DosQueryCurrentDisk(&cur, &map);
  EXPECT_EQ(cur, 4u);
  std::string dir;
  DosQueryCurrentDir(0, dir);
  EXPECT_EQ(dir, "here");
  // The program no longer depends on the process's directory.
  MakeFile("here/f");
  EXPECT_EQ(ReadName("f"), "ok");
}

// Linux paths typed in a path field: the drive of the longest root that
// holds them, C: (the root "/") otherwise; other texts stay as they are.
TEST_F(PathResolve, LinuxFormPathsTakeTheDriveOfTheLongestRoot) {
  MakeDir("sub");
  ASSERT_EQ(DosConfigureDrives({{'D', root}, {'E', Host("sub")}}), NO_ERROR);
  std::string upper = root;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::pair<std::string, std::string> cases[] = {
      {root + "/x", "D:\\x"},
      {root, "D:\\"},
      {root + "/sub/y/z", "E:\\y\\z"},
      {root + "/sub/", "E:\\"},
      {root + "/subx/a", "D:\\subx\\a"},       // a root matches whole names only
      {root + "/sub/../x", "D:\\x"},
      {root + "//./x", "D:\\x"},
      {upper + "/X", "D:\\X"},                   // an upper-casing field
      {"/etc/passwd", "C:\\etc\\passwd"},
      {"/", "C:\\"},
      {"/..", "C:\\"},
      {"C:\\x", "C:\\x"},
      {"\\x", "\\x"},
      {"//SRV/DATA/x", "//SRV/DATA/x"},
      {"sub/x", "sub/x"},
      {"", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(DosPathFromLinuxForm(text), want) << text;
}

// ---- Network paths ---------------------------------------------------------

std::string shareDir;
APIRET TestShares(std::string_view server, std::string_view share, std::string& hostRoot) {
  if (server != "SRV") return ERROR_BAD_NETPATH;
  if (share != "DATA") return ERROR_BAD_NET_NAME;
  hostRoot = shareDir;
  return NO_ERROR;
}

TEST_F(PathResolve, NetworkPathsGoThroughTheResolverAndStayInTheirShare) {
  MakeDir("share");
  MakeFile("share/in.txt");
  MakeFile("secret.txt");
  symlink(Host("secret.txt").c_str(), Host("share/out").c_str());
  DosSetUncResolver(nullptr);
  EXPECT_EQ(ReadName("\\\\SRV\\DATA\\in.txt"), "rc53");
  shareDir = Host("share");
  DosSetUncResolver(TestShares);
  EXPECT_EQ(ReadName("\\\\SRV\\DATA\\in.txt"), "ok");
  EXPECT_EQ(ReadName("//SRV/DATA/IN.TXT"), "ok");
  EXPECT_EQ(ReadName("\\\\SRV\\DATA\\..\\..\\in.txt"), "ok");       // clamped at the share
  EXPECT_EQ(ReadName("\\\\SRV\\DATA\\..\\secret.txt"), "rc2");
  EXPECT_EQ(ReadName("\\\\SRV\\DATA\\out"), "rc5");                  // a link out of the share
  EXPECT_EQ(ReadName("\\\\SRV\\NOPE\\in.txt"), "rc67");
  HFILE h;
  uint32_t action;
  EXPECT_EQ(DosOpen("\\\\SRV\\DATA\\out", &h, &action, 0, 0, OPEN_ACTION_REPLACE_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostRead("secret.txt"), "x");
  DosSetUncResolver(nullptr);
}

}  // namespace
