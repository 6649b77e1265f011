/*
 * Runs the drive, volume, system-value, name-editing, path-search and tree-walk calls against real
 * host files. The DosDrive fixture, used under three alias names, maps D: onto a host directory
 * that the tests fill through Host, MakeDir and MakeFile; the two plain tests need no drive. The
 * floppy test writes a disk image byte by byte, binds it to A: and puts the same volume queries to
 * it.
 */
#include <cstring>

#include "dos_fixture.h"

namespace {

using SystemServices = DosDrive;

TEST_F(SystemServices, FileSystemQueriesAnswerAndAnUnresponsiveMountTimesOut) {
  FSALLOCATE a;
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, a), NO_ERROR);
  EXPECT_GT(a.cUnit, 0u);
  EXPECT_LE(a.cUnitAvail, a.cUnit);
  EXPECT_EQ(a.cbSector, 512u);
  FSQBUFFER2 q;
  ASSERT_EQ(DosQueryFSAttach("D:", 0, FSAIL_QUERYNAME, q), NO_ERROR);
  EXPECT_EQ(q.szName, "D:");
  EXPECT_EQ(q.iType, FSAT_LOCALDRV);
  EXPECT_FALSE(q.szFSDName.empty());
  for (char c : q.szFSDName) EXPECT_FALSE(c >= 'a' && c <= 'z');
  EXPECT_EQ(DosQueryFSAttach("Q:", 0, FSAIL_QUERYNAME, q), ERROR_INVALID_DRIVE);

  DosTestSetFsQueryDelay(2000, 100);
  EXPECT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, a), ERROR_NOT_READY);
  // While the first query still hangs, the next one fails at once.
  FSINFO label;
  EXPECT_EQ(DosQueryFSInfo(4, FSIL_VOLSER, label), ERROR_NOT_READY);
  // The checks after the delay was set are EXPECTs, so control gets here even when one fails, and
  // the delay does not leak into later tests.
  DosTestClearFaults();
}

TEST_F(SystemServices, VolumeLabelsAreStoredAndChecked) {
  FSINFO in;
  in.szVolLabel = "MYDATA";
  ASSERT_EQ(DosSetFSInfo(4, FSIL_VOLSER, in), NO_ERROR);
  FSINFO out;
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_VOLSER, out), NO_ERROR);
  EXPECT_EQ(out.szVolLabel, "MYDATA");
  in.szVolLabel = "TWELVECHARSX";
  EXPECT_EQ(DosSetFSInfo(4, FSIL_VOLSER, in), ERROR_LABEL_TOO_LONG);
  in.szVolLabel = "A*B";
  EXPECT_EQ(DosSetFSInfo(4, FSIL_VOLSER, in), ERROR_INVALID_NAME);
}

// A 1.44 MB floppy as quick format leaves it: boot sector, two FATs, root.
void MakeFloppy(const std::string& path) {
  std::vector<uint8_t> img(1474560, 0);
  auto put16 = [&](size_t at, uint16_t v) { img[at] = v & 0xFF; img[at + 1] = v >> 8; };
  // Two-byte fields go in low byte first. The total of 2880 sectors of 512 bytes matches the
  // 1474560 bytes of the image.
  put16(11, 512); img[13] = 1; put16(14, 1); img[16] = 2; put16(17, 224); put16(19, 2880);
  img[21] = 0xF0; put16(22, 9); img[38] = 0x29;
  img[39] = 0x78; img[40] = 0x56; img[41] = 0x34; img[42] = 0x12;
  std::memcpy(&img[43], "NO NAME    ", 11);
  img[510] = 0x55; img[511] = 0xAA;
  for (size_t fat : {512u, 512u + 9 * 512u}) { img[fat] = 0xF0; img[fat + 1] = 0xFF; img[fat + 2] = 0xFF; }
  // FAT entries here are twelve bits wide: entries 0 and 1 fill bytes 0 to 2, and these three
  // bytes hold two end marks of 0xFFF.
  img[512 + 3] = 0xFF; img[512 + 4] = 0xFF; img[512 + 5] = 0xFF;   // clusters 2 and 3 in use
  // The temporary stream closes at the end of the statement, so the image is whole on disk before
  // a drive is bound to it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(img.data()), static_cast<std::streamsize>(img.size()));
}

TEST_F(SystemServices, FloppyImageDrivesAnswerFromTheImage) {
  std::string image = Host("a.img");
  MakeFloppy(image);
  ASSERT_EQ(DosConfigureDrives({{'A', image}, {'D', root}}), NO_ERROR);
  FSALLOCATE a;
  ASSERT_EQ(DosQueryFSInfo(1, FSIL_ALLOC, a), NO_ERROR);
  EXPECT_EQ(a.cbSector, 512u);
  // One boot sector, 2 * 9 FAT sectors and 224 * 32 / 512 = 14 root sectors make 33; 2880 - 33
  // leaves 2847 one-sector clusters. Two are marked in use, hence 2845 free.
  EXPECT_EQ(a.cUnit, 2847u);
  EXPECT_EQ(a.cUnitAvail, 2845u);
  FSINFO label;
  label.szVolLabel = "FLOPPY";
  ASSERT_EQ(DosSetFSInfo(1, FSIL_VOLSER, label), NO_ERROR);
  FSINFO back;
  ASSERT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, back), NO_ERROR);
  EXPECT_EQ(back.szVolLabel, "FLOPPY");
  EXPECT_EQ(back.ulVSN, 0x12345678u);
  FSQBUFFER2 q;
  ASSERT_EQ(DosQueryFSAttach("A:", 0, FSAIL_QUERYNAME, q), NO_ERROR);
  EXPECT_EQ(q.szFSDName, "FAT");
  HFILE h;
  uint32_t action;
  ASSERT_EQ(DosOpen("A:", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_FLAGS_DASD | OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, nullptr), NO_ERROR);
  uint8_t sector[512];
  uint32_t n;
  ASSERT_EQ(DosRead(h, sector, 512, &n), NO_ERROR);
  EXPECT_EQ(n, 512u);
  EXPECT_EQ(sector[510], 0x55);
  DosClose(h);
  EXPECT_EQ(DosOpen("D:", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_FLAGS_DASD | OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
            ERROR_ACCESS_DENIED);
}

TEST(SystemInfo, CountersBootDriveAndMemory) {
  uint64_t v[QSV_MAX];
  ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, v, QSV_MAX), NO_ERROR);
  // The query starts at value 1, so value n lies at v[n - 1]. Drive 3 is C:.
  EXPECT_EQ(v[QSV_BOOT_DRIVE - 1], 3u);
  EXPECT_EQ(v[QSV_MAX_PATH_LENGTH - 1], 260u);
  EXPECT_GT(v[QSV_TOTPHYSMEM - 1], 0u);
  uint64_t t1 = v[QSV_MS_COUNT - 1];
  DosSleep(20);
  uint64_t t2;
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &t2, 1), NO_ERROR);
  EXPECT_GE(t2 - t1, 20u);
  EXPECT_EQ(DosQuerySysInfo(0, 1, v, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(1, 5, v, 2), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosBeep(10, 1), ERROR_INVALID_FREQUENCY);
}

TEST(EditName, WildcardsApplyToTheSourceName) {
  // A star before a dot copies up to the last dot of the source, so my.file.txt keeps "my.file". A
  // question mark copies one character and a letter replaces one: abc with ?x? gives axc. A dot
  // left at the end is dropped, and a source without a dot still gets the new extension.
  struct Case { const char* source; const char* edit; const char* want; } cases[] = {
      {"report.txt", "*.bak", "report.bak"},
      {"report.txt", "*", "report.txt"},
      {"report.txt", "*.*", "report.txt"},
      {"report.txt", "new.*", "new.txt"},
      {"my.file.txt", "*.old", "my.file.old"},
      {"abc.txt", "?x?.*", "axc.txt"},
      {"abc", "*.", "abc"},
      {"readme", "*.txt", "readme.txt"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(DosEditName(1, c.source, c.edit, out), NO_ERROR);
    EXPECT_EQ(out, c.want) << c.source << " " << c.edit;
  }
}

using SearchPath = DosDrive;

TEST_F(SearchPath, FindsFilesAlongProgramAndHostStyleLists) {
  MakeDir("one");
  MakeDir("two");
  MakeFile("two/KELDAR.HLP");
  setenv("KELDAR_TEST_DPATH", "D:\\one;D:\\two", 1);
  std::string found;
  ASSERT_EQ(DosSearchPath(SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS, "KELDAR_TEST_DPATH", "keldar.hlp", found), NO_ERROR);
  EXPECT_EQ(found, "D:\\two\\KELDAR.HLP");
  // The same list in host form: absolute host paths with colons between them. The answer must
  // still come back as a D: path, in the stored capitals.
  setenv("KELDAR_TEST_DPATH", (Host("one") + ":" + Host("two")).c_str(), 1);
  ASSERT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "KELDAR_TEST_DPATH", "KELDAR.HLP", found), NO_ERROR);
  EXPECT_EQ(found, "D:\\two\\KELDAR.HLP");
  EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "KELDAR_TEST_DPATH", "NONE.HLP", found), ERROR_FILE_NOT_FOUND);
  unsetenv("KELDAR_TEST_DPATH");
  std::string value;
  EXPECT_EQ(DosScanEnv("KELDAR_TEST_DPATH", value), ERROR_ENVVAR_NOT_FOUND);
}

using Walks = DosDrive;

TEST_F(Walks, WalksStayOnTheirFileSystemAndOutOfSystemTrees) {
  MakeDir("sub");
  symlink(Host("sub").c_str(), Host("link").c_str());
  MakeFile("file");
  EXPECT_EQ(DosWalkCheck("D:\\", "D:\\sub"), WALK_ENTER);
  EXPECT_TRUE(DosWalkMayEnter("D:\\", "D:\\sub"));
  EXPECT_EQ(DosWalkCheck("D:\\", "D:\\link"), WALK_IS_LINK);
  EXPECT_EQ(DosWalkCheck("D:\\", "D:\\file"), WALK_NOT_DIRECTORY);
  // These trees are normally mounts of their own on Linux, yet the answer expected is the system
  // tree, not the other file system.
  EXPECT_EQ(DosWalkCheck("C:\\", "C:\\proc"), WALK_SYSTEM_TREE);
  EXPECT_EQ(DosWalkCheck("C:\\", "C:\\sys"), WALK_SYSTEM_TREE);
  EXPECT_EQ(DosWalkCheck("C:\\", "C:\\dev"), WALK_SYSTEM_TREE);
  // Any mount point of another file system below the root.
  std::ifstream mounts("/proc/self/mounts");
  std::string dev, mp, rest;
  struct stat rootSt;
  stat("/", &rootSt);
  while (mounts >> dev >> mp && std::getline(mounts, rest)) {
    struct stat st;
    if (mp == "/" || mp.starts_with("/proc") || mp.starts_with("/sys") || mp.starts_with("/dev")) continue;
    // The mounts table writes a blank as \040, so a backslash marks an escaped name, and one in
    // the path would also read as a separator.
    if (mp.find('\\') != std::string::npos || mp.find(' ') != std::string::npos) continue;
    // A mount point can be a single file, or a bind mount from the root's own device; neither
    // would give the expected answer.
    if (lstat(mp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev == rootSt.st_dev) continue;
    std::string prog = "C:" + mp;
    for (char& c : prog) if (c == '/') c = '\\';
    EXPECT_EQ(DosWalkCheck("C:\\", prog), WALK_OTHER_FILE_SYSTEM) << mp;
    // One such mount is enough; on a host without any, the loop ends with nothing checked.
    break;
  }
}

}  // namespace
