// What a copy keeps of the host's description of a file: modes, owner,
// attribute letters, and times at full resolution, for files and trees.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "fileops/copy_engine.h"
#include "fileops/fileops_fixture.h"
#include "platform/dos/host_xattr.h"

namespace {

using CopyMetaTest = FileopsTest;

struct stat Stat(const std::string& host) {
  struct stat st {};
  EXPECT_EQ(lstat(host.c_str(), &st), 0) << host;
  return st;
}

// Times with nanoseconds that a two-second record cannot hold.
void SetTimes(const std::string& host, time_t secs, long nsec) {
  struct timespec t[2] = {{secs - 1000, nsec / 2}, {secs, nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
}

void ExpectSameTimes(const struct stat& a, const struct stat& b, const std::string& what) {
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec) << what;
  EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec) << what;
}

TEST_F(CopyMetaTest, NewCopyGetsSourceModeOwnerAndExactTimes) {
  const bool root = geteuid() == 0;
  struct Case {
    mode_t mode;
    mode_t expectRoot;   // root keeps the owner, so the set-id bits too
    mode_t expectUser;
  };
  for (Case c : {Case{0600, 0600, 0600}, Case{0755, 0755, 0755}, Case{0640, 0640, 0640}, Case{0444, 0444, 0444},
                 Case{04755, 04755, 0755}, Case{02750, 02750, 0750}}) {
    std::string name = "m" + std::to_string(c.mode);
    MakeFile(name, "data");
    // The owner first: a change of owner clears the set-id bits.
    if (root) {
      ASSERT_EQ(chown(Host(name).c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(Host(name).c_str(), c.mode), 0);
    SetTimes(Host(name), 1600000000, 123456789);
    Script script;
    CopyJob job = Job(script);
    ASSERT_TRUE(CopyFile(job, "D:\\" + name, "F:\\" + name).Done()) << script.All();
    struct stat s = Stat(Host(name)), t = Stat(other + "/" + name);
    EXPECT_EQ(t.st_mode & 07777, root ? c.expectRoot : c.expectUser) << std::oct << c.mode;
    if (root) {
      EXPECT_EQ(t.st_uid, 65534u);
      EXPECT_EQ(t.st_gid, 65534u);
    }
    ExpectSameTimes(s, t, name);
    EXPECT_EQ(t.st_atim.tv_nsec, s.st_atim.tv_nsec);
  }
}

TEST_F(CopyMetaTest, OverwriteKeepsTargetOwnerAndModeUnlessSourceIsStricter) {
  struct Case {
    mode_t source, target, expect;
  };
  for (Case c : {Case{0600, 0644, 0600}, Case{0755, 0640, 0640}, Case{0644, 0664, 0644}}) {
    MakeFile("src", "new data");
    ASSERT_EQ(chmod(Host("src").c_str(), c.source), 0);
    std::string tgt = other + "/tgt";
    std::ofstream(tgt) << "old";
    ASSERT_EQ(chmod(tgt.c_str(), c.target), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(tgt.c_str(), 65534, 65534), 0);
    }
    // A second name of the old target keeps the old data: the new file
    // takes the name's place, it is not written into the old one.
    std::string link = other + "/link";
    unlink(link.c_str());
    ASSERT_EQ(::link(tgt.c_str(), link.c_str()), 0);
    Script script;
    CopyJob job = Job(script);
    ASSERT_TRUE(CopyFile(job, "D:\\src", "F:\\tgt").Done()) << script.All();
    struct stat t = Stat(tgt);
    EXPECT_EQ(t.st_mode & 07777, c.expect) << std::oct << c.source << " over " << c.target;
    if (geteuid() == 0) {
      EXPECT_EQ(t.st_uid, 65534u);
    }
    std::ifstream in(link);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "old");
  }
}

TEST_F(CopyMetaTest, CopyHasExactlyTheSourcesAttributeLetters) {
  for (uint32_t attr : {uint32_t{0xFFFF}, uint32_t{FILE_NORMAL}, uint32_t{FILE_ARCHIVED | FILE_HIDDEN},
                        uint32_t{FILE_SYSTEM}, uint32_t{FILE_READONLY | FILE_ARCHIVED}}) {
    std::string name = "a" + std::to_string(attr);
    MakeFile(name, "x");
    // 0xFFFF: a file as it comes, without a stored record.
    if (attr != 0xFFFF) {
      FILESTATUS3 st;
      ASSERT_EQ(DosQueryPathInfo("D:\\" + name, FIL_STANDARD, st), NO_ERROR);
      st.attrFile = attr;
      ASSERT_EQ(DosSetPathInfo("D:\\" + name, FIL_STANDARD, st, 0), NO_ERROR);
    }
    FILESTATUS3 src, got;
    ASSERT_EQ(DosQueryPathInfo("D:\\" + name, FIL_STANDARD, src), NO_ERROR);
    Script script;
    CopyJob job = Job(script);
    ASSERT_TRUE(CopyFile(job, "D:\\" + name, "F:\\" + name).Done()) << script.All();
    ASSERT_EQ(DosQueryPathInfo("F:\\" + name, FIL_STANDARD, got), NO_ERROR);
    EXPECT_EQ(got.attrFile, src.attrFile) << name;
  }
}

TEST_F(CopyMetaTest, TreeCopyKeepsDirectoryDatesAndModesAfterItsContents) {
  MakeDir("t/ro/deep");
  MakeFile("t/ro/deep/f", "1");
  MakeFile("t/ro/g", "2");
  ASSERT_EQ(chmod(Host("t/ro/deep").c_str(), 0700), 0);
  ASSERT_EQ(chmod(Host("t/ro").c_str(), 0555), 0);
  SetTimes(Host("t/ro/deep"), 1500000000, 5);
  SetTimes(Host("t/ro"), 1400000000, 999999999);
  SetTimes(Host("t"), 1300000000, 42);
  Script script;
  CopyJob job = Job(script);
  ASSERT_TRUE(CopyTree(job, "D:\\", "t", "F:\\").Done()) << script.All();
  for (const char* d : {"t", "t/ro", "t/ro/deep"}) {
    struct stat s = Stat(Host(d)), t = Stat(other + "/" + d);
    ExpectSameTimes(s, t, d);
    EXPECT_EQ(t.st_mode & 07777, s.st_mode & 07777) << d;
  }
  EXPECT_EQ(Read("t/ro/deep/f"), "1");
  std::filesystem::permissions(other + "/t/ro", std::filesystem::perms::owner_all);
}

// The documentation tree of this machine (or its first part when it is
// large), made into a source in the temporary directory, copied with the
// copy command and compared entry by entry.
TEST_F(CopyMetaTest, RealTreeArrivesWithBytesLinksModesAndTimes) {
  if (!std::filesystem::is_directory("/usr/share/doc")) GTEST_SKIP() << "no /usr/share/doc on this machine";
  MakeDir("doc");
  std::string cmd = "cd /usr/share/doc && ls | head -300 | xargs cp -a -t '" + Host("doc") + "' 2>/dev/null";
  (void)std::system(cmd.c_str());
  FileList list;
  FillList(list, {{"doc", FILE_DIRECTORY}}, false);
  Answerer answers({{"At Least One Directory", "\r"}});
  ASSERT_EQ(CopyEntries(list, 1, 1, "F:\\", "D:\\", MODE_SINGLE, 0), 0);
  EXPECT_TRUE(answers.Finish());
  size_t entries = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(Host("doc")); it != std::filesystem::end(it); ++it) {
    std::string rel = it->path().lexically_relative(root).string();
    std::string copy = other + "/" + rel;
    struct stat s = Stat(it->path().string()), t = Stat(copy);
    ++entries;
    ASSERT_EQ(s.st_mode, t.st_mode) << rel;
    ExpectSameTimes(s, t, rel);
    if (S_ISLNK(s.st_mode)) {
      EXPECT_EQ(std::filesystem::read_symlink(it->path()), std::filesystem::read_symlink(copy)) << rel;
    } else if (S_ISREG(s.st_mode)) {
      std::ifstream a(it->path(), std::ios::binary), b(copy, std::ios::binary);
      std::stringstream sa, sb;
      sa << a.rdbuf();
      sb << b.rdbuf();
      ASSERT_TRUE(sa.str() == sb.str()) << rel;
    }
  }
  EXPECT_GT(entries, 10u);
}

}  // namespace

// A source whose attribute record is in the long-named form of earlier
// versions: its copy, alone or in a tree, has the same attribute letters,
// creation date and EAs, in the short record only.
TEST_F(CopyMetaTest, CopyOfAnOldFormRecordKeepsItsAttributes) {
  MakeDir("t");
  MakeFile("t/old", std::string(3000, 'd'));
  const uint64_t created = 803217600;   // mid-1995
  std::vector<uint8_t> record = {1, FILE_HIDDEN | FILE_SYSTEM};
  for (int i = 0; i < 8; ++i) record.push_back(static_cast<uint8_t>(created >> (8 * i)));
  ASSERT_EQ(setxattr(Host("t/old").c_str(), "user.keldar.attr", record.data(), record.size(), 0), 0);
  SetEas("D:\\t\\old", {Ea("NOTE", std::string(32, 'e'))});
  FILESTATUS3 src;
  ASSERT_EQ(DosQueryPathInfo("D:\\t\\old", FIL_STANDARD, src), NO_ERROR);
  ASSERT_EQ(src.attrFile, FILE_HIDDEN | FILE_SYSTEM);

  Script script;
  CopyJob job = Job(script);
  ASSERT_TRUE(CopyFile(job, "D:\\t\\old", "F:\\one").Done()) << script.All();
  ASSERT_TRUE(CopyTree(job, "D:\\", "t", "F:\\").Done()) << script.All();
  for (const char* copy : {"one", "t/old"}) {
    std::string program = std::string("F:\\") + copy;
    std::replace(program.begin(), program.end(), '/', '\\');
    FILESTATUS3 got;
    ASSERT_EQ(DosQueryPathInfo(program, FIL_STANDARD, got), NO_ERROR) << copy;
    EXPECT_EQ(got.attrFile, src.attrFile) << copy;
    EXPECT_EQ(got.fdateCreation.year, src.fdateCreation.year) << copy;
    EXPECT_EQ(got.fdateCreation.month, src.fdateCreation.month) << copy;
    EXPECT_EQ(got.fdateCreation.day, src.fdateCreation.day) << copy;
    EXPECT_EQ(got.ftimeCreation.hours, src.ftimeCreation.hours) << copy;
    auto eas = GetEas(program);
    ASSERT_EQ(eas.size(), 1u) << copy;
    EXPECT_EQ(eas[0].name, "NOTE");
    std::string host = other + "/" + copy;
    EXPECT_TRUE(HostXattr(host, "user.keldar.attr").empty()) << copy;
    EXPECT_EQ(HostXattr(host, "user.k2").size(), 6u) << copy;
  }
}
