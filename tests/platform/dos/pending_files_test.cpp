// Files that are not complete yet: a whole-file writer keeps the old
// target until it commits, and the way out removes every unfinished file,
// refuses new ones, and never removes a file that has taken the name since.
#include <filesystem>
#include <thread>

#include "platform/dos/dos_fixture.h"
#include "platform/dos/pending_files.h"

namespace {

using PendingFilesTest = DosDrive;

int ScratchCount(const std::string& dir) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".~KQ")) ++n;
  return n;
}

APIRET Write(HFILE h, const std::string& bytes) {
  uint32_t done = 0;
  return DosWrite(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &done);
}

APIRET CreateNew(PendingFile& p, const std::string& path, HFILE& h) {
  return p.Create(path, [&] {
    uint32_t action = 0;
    return DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                   OPEN_ACCESS_WRITEONLY, nullptr);
  });
}

TEST_F(PendingFilesTest, ReplacingFileKeepsTheOldTargetUntilItCommits) {
  MakeFile("print.txt", "old lines");
  {
    ReplacingFile f;
    ASSERT_EQ(f.Open("D:\\print.txt"), NO_ERROR);
    ASSERT_EQ(Write(f.handle(), "new lines"), NO_ERROR);
    EXPECT_EQ(HostRead("print.txt"), "old lines");
    EXPECT_EQ(ScratchCount(root), 1);
    ASSERT_EQ(f.Commit(), NO_ERROR);
  }
  EXPECT_EQ(HostRead("print.txt"), "new lines");
  EXPECT_EQ(ScratchCount(root), 0);

  // Abandoned, or simply dropped: the old bytes stay and nothing is left.
  {
    ReplacingFile f;
    ASSERT_EQ(f.Open("D:\\print.txt"), NO_ERROR);
    ASSERT_EQ(Write(f.handle(), "lost"), NO_ERROR);
    f.Abandon();
  }
  {
    ReplacingFile f;
    ASSERT_EQ(f.Open("D:\\fresh.txt"), NO_ERROR);
    ASSERT_EQ(Write(f.handle(), "half"), NO_ERROR);
  }
  EXPECT_EQ(HostRead("print.txt"), "new lines");
  EXPECT_FALSE(HostExists("fresh.txt"));
  EXPECT_EQ(ScratchCount(root), 0);
}

TEST_F(PendingFilesTest, ReplacingFileRefusesWhatAnOpenForReplacingWould) {
  MakeFile("ro.txt", "keep");
  chmod(Host("ro.txt").c_str(), 0444);
  MakeDir("dir");
  ReplacingFile f;
  EXPECT_EQ(f.Open("D:\\ro.txt"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(f.Open("D:\\dir"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(f.Open("D:\\missing\\x.txt"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(HostRead("ro.txt"), "keep");
  EXPECT_EQ(ScratchCount(root), 0);
  // A device is written itself; no file of its name appears.
  ASSERT_EQ(f.Open("NUL"), NO_ERROR);
  EXPECT_EQ(Write(f.handle(), "gone"), NO_ERROR);
  EXPECT_EQ(f.Commit(), NO_ERROR);
  EXPECT_EQ(ScratchCount(root), 0);
}

TEST_F(PendingFilesTest, TheWayOutRemovesUnfinishedFilesAndRefusesNewOnes) {
  MakeFile("target.txt", "old target");
  ReplacingFile replacing;
  ASSERT_EQ(replacing.Open("D:\\target.txt"), NO_ERROR);
  ASSERT_EQ(Write(replacing.handle(), "half of the new"), NO_ERROR);
  PendingFile fresh;
  HFILE h = 0;
  ASSERT_EQ(CreateNew(fresh, "D:\\new.txt", h), NO_ERROR);
  ASSERT_EQ(Write(h, "half"), NO_ERROR);
  // Finished before the way out: stays.
  PendingFile done;
  HFILE hd = 0;
  ASSERT_EQ(CreateNew(done, "D:\\done.txt", hd), NO_ERROR);
  DosClose(hd);
  ASSERT_EQ(done.Finish(), NO_ERROR);

  DosRemovePendingFiles(0);
  EXPECT_TRUE(DosPendingFilesClosed());
  EXPECT_EQ(HostRead("target.txt"), "old target");
  EXPECT_FALSE(HostExists("new.txt"));
  EXPECT_TRUE(HostExists("done.txt"));
  EXPECT_EQ(ScratchCount(root), 0);

  // The writers go on as far as they get: nothing is finished or made.
  EXPECT_EQ(replacing.Commit(), ERROR_INTERRUPT);
  EXPECT_EQ(HostRead("target.txt"), "old target");
  DosClose(h);
  EXPECT_EQ(fresh.Finish(), ERROR_INTERRUPT);
  EXPECT_FALSE(HostExists("new.txt"));
  PendingFile late;
  bool ran = false;
  EXPECT_EQ(late.Create("D:\\late.txt", [&] { ran = true; return NO_ERROR; }), ERROR_INTERRUPT);
  EXPECT_FALSE(ran);
  EXPECT_EQ(ScratchCount(root), 0);
}

// The way out waits for a finishing step that runs: the target is then
// either the old file or the complete new one, never missing.
TEST_F(PendingFilesTest, TheWayOutWaitsForARenameThatRuns) {
  MakeFile("target.txt", "old");
  ReplacingFile f;
  ASSERT_EQ(f.Open("D:\\target.txt"), NO_ERROR);
  ASSERT_EQ(Write(f.handle(), "complete"), NO_ERROR);
  std::atomic<bool> inStep{false};
  PendingFile p;
  HFILE h = 0;
  ASSERT_EQ(CreateNew(p, "D:\\slow.txt", h), NO_ERROR);
  DosClose(h);
  std::thread writer([&] {
    p.Finish([&] {
      inStep = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return NO_ERROR;
    });
  });
  while (!inStep) std::this_thread::yield();
  DosRemovePendingFiles(5000);
  writer.join();
  EXPECT_TRUE(HostExists("slow.txt"));  // finished while the way out waited
  EXPECT_EQ(f.Commit(), ERROR_INTERRUPT);
  EXPECT_EQ(HostRead("target.txt"), "old");
  EXPECT_EQ(ScratchCount(root), 0);
}

// A second instance that finished its copy under the same name meanwhile
// keeps it: only the file this one made is removed.
TEST_F(PendingFilesTest, RemoveLeavesAFileThatTookTheNameSince) {
  PendingFile p;
  HFILE h = 0;
  ASSERT_EQ(CreateNew(p, "D:\\shared.txt", h), NO_ERROR);
  DosClose(h);
  MakeFile("theirs.tmp", "their complete copy");
  ASSERT_EQ(rename(Host("theirs.tmp").c_str(), Host("shared.txt").c_str()), 0);
  p.Remove();
  EXPECT_EQ(HostRead("shared.txt"), "their complete copy");
}

}  // namespace
