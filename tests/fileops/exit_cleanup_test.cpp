// The program ending in the middle of an operation (Alt-X or a signal on
// another thread): the engine stops after the current step's clean-up,
// asks and shows nothing more, an old target keeps its bytes, and no
// scratch file or half-written file is left.
#include "fileops/copy_engine.h"
#include "fileops_fixture.h"
#include "platform/dos/pending_files.h"

namespace {

using ExitCleanupTest = FileopsTest;

// What the exit path does first, from inside a step of the run.
void EndProgram() {
  ProgramRunning = 0;
  DosRemovePendingFiles(0);
}

struct Restart {
  ~Restart() { ProgramRunning = 1; }
};

std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 31 % 251);
  return s;
}

TEST_F(ExitCleanupTest, CopyEndsCleanlyWhenTheProgramEndsMidFile) {
  const std::string source = Bytes(1 << 20, 'a');
  const std::string old = Bytes(5000, 'z');
  struct Case {
    const char* name;
    bool existingTarget;
  };
  const Case cases[] = {
      {"onto an existing target", true},
      {"to a new target", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart restart;
    DosTestClearFaults();
    MakeFile("src.bin", source);
    std::filesystem::remove(Host("dst.bin"));
    if (c.existingTarget) MakeFile("dst.bin", old);
    Script script;
    script.answers = {Answer::Yes, Answer::Yes};
    CopyJob job = Job(script, true);
    int cycles = 0;
    job.cb.cycle = [&](FileProgress&, const CycleRates&) {
      if (++cycles == 3) EndProgram();
    };
    OpStatus st = CopyFile(job, "D:\\src.bin", "D:\\dst.bin");
    EXPECT_EQ(st.result, OpResult::Cancelled);
    EXPECT_EQ(cycles, 3) << "the copy went on after the end";
    if (c.existingTarget)
      EXPECT_EQ(Read("dst.bin"), old);
    else
      EXPECT_FALSE(Exists("dst.bin"));
    EXPECT_EQ(ScratchFiles(""), 0);
    EXPECT_EQ(Read("src.bin"), source);
    // Only the overwrite question of the start; no error box on the way out.
    EXPECT_EQ(script.Count("error"), 0) << script.All();
  }
}

// The end comes while the copy's rename is about to run (the way out has
// swept): the rename is not made, the old target stays.
TEST_F(ExitCleanupTest, CopyDoesNotFinishAfterTheWayOutSwept) {
  Restart restart;
  MakeFile("src.bin", "new bytes");
  MakeFile("dst.bin", "old bytes");
  Script script;
  CopyJob job = Job(script);
  job.cb.cycle = [&](FileProgress&, const CycleRates&) { DosRemovePendingFiles(0); };
  EXPECT_EQ(CopyFile(job, "D:\\src.bin", "D:\\dst.bin").result, OpResult::Cancelled);
  EXPECT_EQ(Read("dst.bin"), "old bytes");
  EXPECT_EQ(ScratchFiles(""), 0);
  EXPECT_EQ(script.Count("error"), 0) << script.All();
}

TEST_F(ExitCleanupTest, TreeCopyAndDeleteStopAtTheNextEntry) {
  Restart restart;
  MakeDir("tree");
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) MakeFile(std::string("tree/") + n, Bytes(200000, n[0]));
  {
    Script script;
    script.keepGoing = true;
    CopyJob job = Job(script);
    int files = 0;
    job.cb.fileStart = [&](std::string_view, std::string_view) { ++files; };
    job.cb.cycle = [&](FileProgress&, const CycleRates&) {
      if (files == 2) EndProgram();
    };
    EXPECT_EQ(CopyTree(job, "D:\\", "tree", "D:\\copy").result, OpResult::Cancelled);
    EXPECT_EQ(files, 2);
    EXPECT_EQ(ScratchFiles("copy/tree"), 0);
    // The first file is complete, the second one is gone, the third was never begun.
    int present = 0;
    for (auto& e : std::filesystem::directory_iterator(Host("copy/tree"))) {
      ++present;
      EXPECT_EQ(Read("copy/tree/" + e.path().filename().string()), Read("tree/" + e.path().filename().string()));
    }
    EXPECT_EQ(present, 1);
    EXPECT_EQ(script.Count("error"), 0) << script.All();
  }
  ProgramRunning = 1;
  DosTestClearFaults();
  {
    Script script;
    script.answers = {Answer::Yes};
    DeleteJob job = Deletion(script);
    job.confirm = false;
    int deleting = 0;
    job.cb.deleting = [&](std::string_view) {
      if (++deleting == 2) ProgramRunning = 0;
    };
    EXPECT_EQ(DeleteEntry(job, "tree", FILE_DIRECTORY, "D:\\").result, OpResult::Cancelled);
    int left = 0;
    for (auto& e : std::filesystem::directory_iterator(Host("tree"))) left += e.is_regular_file();
    EXPECT_EQ(left, 2);
    EXPECT_EQ(script.Count("error"), 0) << script.All();
  }
}

}  // namespace
