// Scanning drives into DirTrees: counts, sums, partial trees, links and
// directories the walk may not enter, and the same tree from one thread
// or many.
#include <sys/wait.h>
#include <unistd.h>

#include "tree_fixture.h"

namespace {

// Builds real directories on the host, scans them into a DirTree and checks the nodes, sums and
// flags that result. Most tests scan drive D:, while the system tree test maps the host's root as
// G:, and the last two build their trees in memory without a scan. ScanThreads is shared state
// that selects the number of scanning threads, so tests that depend on it set it before the scan.
class DirScanTest : public TreeTest {};

TEST_F(DirScanTest, CountsFilesBytesAndSubtreeTotalsAsMillionsAndUnits) {
  MakeDir("BIG/SUB");
  MakeFile("BIG/A.BIN", std::string(600000, 'a'));
  MakeFile("BIG/B.BIN", std::string(400000, 'b'));
  MakeFile("BIG/SUB/C.BIN", std::string(123, 'c'));
  MakeFile("TOP.TXT", "12345");
  ASSERT_EQ(Scan(), 0);
  DirNode* big = Node("\\BIG");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->fileCount, 2u);
  EXPECT_EQ(big->bytesInDir, 1000000u);
  EXPECT_EQ(Node("\\BIG\\SUB")->subtreeBytes, 123u);
  // A subtree total is split into whole millions and a rest: 600000 + 400000 + 123 is 1000123, so
  // 1 and 123. The root adds the 5 bytes of TOP.TXT and reaches 1000128.
  EXPECT_EQ(SubtreeMillions(*big), 1u);
  EXPECT_EQ(SubtreeUnits(*big), 123u);
  EXPECT_EQ(RootD()->fileCount, 1u);
  EXPECT_EQ(RootD()->subtreeBytes, 1000128u);
  EXPECT_EQ(TreeD().dirCount, 3u);
  EXPECT_FALSE(TreeD().partial);
  EXPECT_EQ(RootD()->name, "D:\\");
}

TEST_F(DirScanTest, ExactlyOneMillionBytesIsOneMillionAndNoUnits) {
  MakeDir("M");
  MakeFile("M/F", std::string(1000000, 'x'));
  ASSERT_EQ(Scan(), 0);
  EXPECT_EQ(SubtreeMillions(*Node("\\M")), 1u);
  EXPECT_EQ(SubtreeUnits(*Node("\\M")), 0u);
}

TEST_F(DirScanTest, PartialScanThreeLevelsDeepHasOnPathAncestorsWithoutSiblings) {
  MakeDir("A/B/C/D1");
  MakeDir("A/B/C/D2");
  MakeDir("A/OTHER");
  MakeDir("SIDE");
  // Only the way down to the start is built above it: the root, A and B, with no siblings. From C
  // on the scan is complete, so the count is 6 with C, D1 and D2.
  ASSERT_EQ(Scan("\\A\\B\\C"), 0);
  EXPECT_TRUE(TreeD().partial);
  DirNode* a = RootD()->firstChild;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(RootD()->nextSibling, nullptr);
  EXPECT_EQ(a->nextSibling, nullptr);
  EXPECT_TRUE(a->onPath);
  DirNode* b = a->firstChild;
  EXPECT_EQ(b->nextSibling, nullptr);
  EXPECT_TRUE(b->onPath);
  DirNode* c = b->firstChild;
  EXPECT_FALSE(c->onPath);
  EXPECT_EQ(PathOfNode(c), "\\A\\B\\C");
  EXPECT_NE(Node("\\A\\B\\C\\D1"), nullptr);
  EXPECT_NE(Node("\\A\\B\\C\\D2"), nullptr);
  EXPECT_EQ(Node("\\A\\OTHER"), nullptr);
  EXPECT_EQ(TreeD().dirCount, 6u);
}

TEST_F(DirScanTest, NeverFollowsALinkAndGoesOnPastIt) {
  MakeDir("REAL/INSIDE");
  MakeFile("REAL/INSIDE/F", "x");
  MakeDir("AFTER");
  // The link points at a directory that has a subtree. Following it would add LINK and a second
  // INSIDE to the count of 4, which is the root, REAL, INSIDE and AFTER.
  ASSERT_EQ(symlink((root + "/REAL").c_str(), Host("LINK").c_str()), 0);
  ASSERT_EQ(Scan(), 0);
  EXPECT_EQ(Node("\\LINK"), nullptr);          // a link is no directory of the tree
  EXPECT_NE(Node("\\AFTER"), nullptr);
  EXPECT_EQ(RootD()->fileCount, 1u);           // it counts as an entry of its own size
  EXPECT_EQ(TreeD().dirCount, 4u);
}

TEST_F(DirScanTest, AnUnreadableDirectoryIsEmptyAndTheScanGoesOn) {
  MakeDir("LOCKED/HIDDEN");
  MakeDir("OPEN/SUB");
  const auto open = std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec;
  // The child runs as another user and belongs to the others here, so it needs read and execute
  // rights on the drive's directory and on OPEN to reach SUB.
  for (const std::string& dir : {root, Host("OPEN"), Host("OPEN/SUB")}) std::filesystem::permissions(dir, open);
  std::filesystem::permissions(Host("LOCKED"), std::filesystem::perms::none);
  // The superuser reads every directory: the scan then runs in a child
  // process that has given up the rights.  The child's verdict is its exit
  // code (1 the scan failed, 2 LOCKED missing or not empty, 3 OPEN\SUB missing).
  auto scanAndJudge = [this] {
    ScanThreads = 1;
    if (Scan() != 0) return 1;
    DirNode* locked = Node("\\LOCKED");
    if (locked == nullptr || locked->firstChild != nullptr) return 2;
    return Node("\\OPEN\\SUB") != nullptr ? 0 : 3;
  };
  if (geteuid() != 0) {
    EXPECT_EQ(scanAndJudge(), 0);
    return;
  }
  // The rights are given up in a child because a process that has dropped from superuser with
  // setuid cannot take them back, and the test process still has to clean up.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group must change first, since after setuid the process may no longer change it. Exit
    // code 9 keeps a failure here apart from the verdicts 1 to 3.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
    // _exit ends the child at once, without the exit handlers and buffered output it inherited
    // from the test process.
    _exit(scanAndJudge());
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DirScanTest, TheHostsSystemTreesAreNeverEntered) {
  // Drive G: is the host's root; a scan started in one of its system trees
  // gives the start as an empty directory.
  ASSERT_EQ(DosConfigureDrives({{'D', root}, {'G', "/"}}), NO_ERROR);
  for (const char* start : {"\\proc", "\\sys", "\\dev"}) {
    // Drive numbers count from A: as 1, so 7 is G:. The tree is dropped before each start so that
    // the count of 2, the root and the start itself, comes from this scan alone.
    DriveTreeOf(7) = DriveTree{};
    ASSERT_EQ(ScanDrive(7, start), 0) << start;
    DirNode* n = DriveTreeOf(7).root->firstChild;
    ASSERT_NE(n, nullptr) << start;
    EXPECT_EQ(n->firstChild, nullptr) << start;
    EXPECT_EQ(n->fileCount, 0u) << start;
    EXPECT_EQ(DriveTreeOf(7).dirCount, 2u) << start;
  }
}

TEST_F(DirScanTest, ManyThreadsBuildTheSameTreeAsOne) {
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 5; ++j) {
      std::string d = "D" + std::to_string(i) + "/E" + std::to_string(j);
      // Each file gets a different size, from 0 to 277 bytes, so a file credited to the wrong
      // directory changes the sums. The directories number 1 + 40 + 200 = 241.
      MakeDir(d);
      MakeFile(d + "/F", std::string(static_cast<size_t>(i * 7 + j), 'z'));
    }
  auto shape = [](DirNode* root) {
    std::string s;
    // The walk is in pre-order, so the text also differs when siblings come out in another order,
    // as could happen when threads finish at different times.
    for (DirNode* n = root; n != nullptr; n = NextPreOrder(root, n))
      s += PathOfNode(n) + ":" + std::to_string(n->fileCount) + ":" + std::to_string(n->subtreeBytes) + ";";
    return s;
  };
  ScanThreads = 1;
  ASSERT_EQ(Scan(), 0);
  std::string one = shape(RootD());
  // Dropping the first tree makes sure that the second shape comes from the scan with 6 threads.
  TreeD() = DriveTree{};
  ScanThreads = 6;
  ASSERT_EQ(Scan(), 0);
  EXPECT_EQ(shape(RootD()), one);
  EXPECT_EQ(TreeD().dirCount, 241u);
}

TEST_F(DirScanTest, EscDuringTheScanLeavesTheDriveWithoutATree) {
  for (int i = 0; i < 300; ++i) MakeDir("D" + std::to_string(i));
  ScanThreads = 1;
  // The Esc is already waiting when the scan starts. A cancelled scan must hand over nothing, not
  // even the part it has read.
  PushCode(27);
  EXPECT_EQ(Scan(), CANCELLED);
  EXPECT_EQ(RootD(), nullptr);
}

TEST_F(DirScanTest, ACountOverSixteenBitsDoesNotWrap) {
  DirTreePtr root(NewDirNode("D:\\"));
  DirNode* parent = nullptr;
  for (int i = 0; i < 70000; ++i) {
    // Every thousandth node becomes a parent below the root and takes the 999 after it, so 70
    // parents hold all the rest. With the root that makes 70001 records, which a 16-bit count
    // would show as 4465.
    if (i % 1000 == 0) {
      parent = NewDirNode("P" + std::to_string(i));
      AppendChild(root.get(), parent);
    } else {
      AppendChild(parent, NewDirNode("C" + std::to_string(i)));
    }
  }
  EXPECT_EQ(SumSubtreeSizes(root.get()), 70001u);
  std::string image = TreeFileImage(root.get(), "D:  test", "01/01/26");
  TreeFileContents back;
  ASSERT_EQ(ReadTreeImage(reinterpret_cast<const uint8_t*>(image.data()), image.size(), back), TREE_READ_OK);
  EXPECT_EQ(back.records, 70001u);
  EXPECT_TRUE(back.problem.empty());
}

TEST_F(DirScanTest, FindByPathMatchesWholeComponentsWithoutCase) {
  InstallD(MemoryTree({{"\\ALPHA\\BETA", 0}, {"\\ALPHABET", 0}}));
  DirNode* beta = FindByPath(RootD(), "d:\\alpha\\beta");
  EXPECT_EQ(PathOfNode(beta), "\\ALPHA\\BETA");
  // ALPH is only the beginning of two names and matches neither. A path that is not found gives
  // the root, not null and not the deepest part that did match, as GAMMA below ALPHA shows.
  EXPECT_EQ(FindByPath(RootD(), "\\ALPH"), RootD());
  EXPECT_EQ(FindByPath(RootD(), "\\ALPHA\\GAMMA"), RootD());
  EXPECT_EQ(FullPathOfNode(beta), "D:\\ALPHA\\BETA");
}

}  // namespace
