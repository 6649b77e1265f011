// Reading directories into the file list: the root and subdirectories,
// masks, growing the list, re-reading with marks, and directories and names
// that do not behave.

#include <fcntl.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "core/filelist/file_list.h"
#include "core/filelist/file_list_fixture.h"

namespace {

// Reads real directories of the temporary drive D: into a FileList and checks which entries
// arrive, in what order and with which marks. Each test makes its files on the host, sets the
// current directory and the switches in ListSwitch, and then calls ReadDirectory or
// RereadKeepMarks. Enter is queued before reads that may show a box, so that a box cannot wait
// forever, and several tests then look whether the key is still there. Names turns entries 1 to
// count into strings for comparison.
class ReadTest : public DriveDTest {
 protected:
  // ListSwitch is shared by all tests, so a sort key or an entry limit set in one would carry over
  // to the next without this reset.
  void TearDown() override {
    ResetListSwitches();
    DriveDTest::TearDown();
  }
  std::vector<std::string> Names(const FileList& list) const {
    std::vector<std::string> names;
    for (int i = 1; i <= list.count; ++i) names.emplace_back(EntryName(list[i]));
    return names;
  }
  FileList list;
};

using NameList = std::vector<std::string>;

TEST_F(ReadTest, RootHasNoDotDot) {
  MakeFile("b.txt", "12345");
  MakeFile("A.TXT");
  MakeDir("sub");
  QueueEnter();
  EXPECT_EQ(ReadDirectory(list, "*", "*"), 3);
  EXPECT_TRUE(KeyAvailable());  // no box asked anything
  // Directories come first, then the files by name without regard to case, whatever order the host
  // returns them in.
  EXPECT_EQ(Names(list), (NameList{"sub", "A.TXT", "b.txt"}));
  EXPECT_EQ(EntryName(list[0]), "");
  EXPECT_EQ(list[3].size, 5u);
  EXPECT_EQ(list[3].nameLength, 5);
  EXPECT_EQ(list[1].size, 0u);
  EXPECT_EQ(list[3].eaSize, 0u);  // no EAs is 0, not the system's 4
  EXPECT_EQ(ListTotals(list, list.count).files, 3);
}

TEST_F(ReadTest, SubdirectoryStartsWithDotDotThatSortingNeverMoves) {
  MakeDir("sub");
  MakeDir("sub/inner");
  MakeFile("sub/a");
  MakeFile("sub/z");
  // The host directory is "sub" in lower case; the drive finds it by the upper case name too.
  ASSERT_EQ(DosSetCurrentDir("\\SUB"), NO_ERROR);
  ListSwitch.sortDirection = +1;  // directories last: ".." still stays first
  EXPECT_EQ(ReadDirectory(list, "*", "*"), 4);
  EXPECT_EQ(Names(list), (NameList{"..", "z", "a", "inner"}));
  EXPECT_EQ(list[1].nameLength, 2);
  EXPECT_TRUE(IsDirectory(list[1]));
  const FileTotals t = ListTotals(list, list.count);
  EXPECT_EQ(t.files, 3);
  // Size sort: files before directories in both directions, ".." first.
  ListSwitch.sortKey = SORT_SIZE;
  for (int d : {-1, +1}) {
    ListSwitch.sortDirection = d;
    SortEntries(list, list.count);
    EXPECT_EQ(EntryName(list[1]), "..");
    EXPECT_EQ(EntryName(list[4]), "inner");
  }
}

TEST_F(ReadTest, MasksFilterFilesAndDirectoriesApart) {
  MakeDir("sub");
  MakeDir("sub/xdir");
  MakeDir("sub/other");
  MakeFile("sub/x.txt");
  MakeFile("sub/y.doc");
  ASSERT_EQ(DosSetCurrentDir("\\SUB"), NO_ERROR);
  // The first mask is for files and the second for directories: y.doc drops out, while ".." and
  // both directories stay although they do not fit "*.TXT".
  EXPECT_EQ(ReadDirectory(list, "*.TXT", "*"), 4);
  EXPECT_EQ(Names(list), (NameList{"..", "other", "xdir", "x.txt"}));
  // A directory mask that does not fit ".." hides it as well.
  EXPECT_EQ(ReadDirectory(list, "*", "X*"), 3);
  EXPECT_EQ(Names(list), (NameList{"xdir", "x.txt", "y.doc"}));
}

TEST_F(ReadTest, EmptyDirectoryWithMasks) {
  MakeDir("empty");
  ASSERT_EQ(DosSetCurrentDir("\\EMPTY"), NO_ERROR);
  EXPECT_EQ(ReadDirectory(list, "X*", "X*"), 0);
  EXPECT_EQ(ReadDirectory(list, "X*", "*"), 1);
  EXPECT_EQ(EntryName(list[1]), "..");
  // An empty root has nothing at all, and that is no error.
  ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  std::filesystem::remove(Host("empty"));
  QueueEnter();
  EXPECT_EQ(ReadDirectory(list, "*", "*"), 0);
  EXPECT_TRUE(KeyAvailable());
}

TEST_F(ReadTest, TwentyFiveHundredFilesGrowTheListOnce) {
  // Starting at 10000 gives all numbers five digits, so the order by name is also the order by
  // number.
  for (int i = 0; i < 2500; ++i) MakeFile("f" + std::to_string(10000 + i));
  EXPECT_EQ(list.capacity, 2000);
  EXPECT_EQ(ReadDirectory(list, "*", "*"), 2500);
  EXPECT_EQ(list.capacity, 4000);
  // Entry 1 is f10000 and entry 2500 is f12499, hence 9999 + i.
  for (int i = 1; i <= 2500; ++i) ASSERT_EQ(EntryName(list[i]), "f" + std::to_string(9999 + i));
  // The list keeps its room for the next read.
  EXPECT_EQ(ReadDirectory(list, "F1000*", "*"), 10);
  EXPECT_EQ(list.capacity, 4000);
}

TEST_F(ReadTest, FullListStopsAndSaysSo) {
  for (int i = 0; i < 60; ++i) MakeFile("f" + std::to_string(i));
  // The limit lies below the 60 files, so the read has to stop early and the box takes the queued
  // key.
  ListSwitch.maxEntries = 50;
  QueueEnter();
  EXPECT_EQ(ReadDirectory(list, "*", "*"), 50);
  EXPECT_FALSE(KeyAvailable());  // message 2110 was shown
  // A set drops repeated names, so 50 names in it prove that no file was stored twice.
  std::set<std::string> unique;
  for (const std::string& n : Names(list)) unique.insert(n);
  EXPECT_EQ(unique.size(), 50u);
  // With room for one entry more than there are files, the read is complete and no box takes the
  // key.
  ListSwitch.maxEntries = 61;
  QueueEnter();
  EXPECT_EQ(ReadDirectory(list, "*", "*"), 60);
  EXPECT_TRUE(KeyAvailable());
}

TEST_F(ReadTest, MarksSurviveARereadUnlessTheNameChanged) {
  for (const char* n : {"keep1", "keep2", "rename", "plain", "Case"}) MakeFile(n);
  // Enough entries that both the old and the new list grow.
  for (int i = 0; i < 2100; ++i) MakeFile("z" + std::to_string(i));
  ReadDirectory(list, "*", "*");
  EXPECT_EQ(list.capacity, 4000);
  int marked = 0;
  for (int i = 1; i <= list.count; ++i) {
    const std::string_view n = EntryName(list[i]);
    if (n == "keep1" || n == "keep2" || n == "rename" || n == "Case") {
      SetMark(list, i, list.count, MARK_ON);
      ++marked;
    }
  }
  ASSERT_EQ(marked, 4);
  // The new name begins with the old one, so a match on the beginning alone would wrongly keep the
  // mark.
  std::filesystem::rename(Host("rename"), Host("renamed"));
  // Only the case changes here, and the mark is still lost: names are matched exactly, unlike in
  // mask matching.
  std::filesystem::rename(Host("Case"), Host("CASE"));
  MakeFile("new");
  const int count = RereadKeepMarks(list, "*", "*");
  EXPECT_EQ(count, list.count);
  std::set<std::string> stillMarked;
  for (int i = 1; i <= list.count; ++i)
    if (list[i].mark) stillMarked.insert(std::string(EntryName(list[i])));
  EXPECT_EQ(stillMarked, (std::set<std::string>{"keep1", "keep2"}));
}

TEST_F(ReadTest, CurrentDirectoryThatVanishedReadsTheRoot) {
  MakeFile("rootfile");
  MakeDir("gone");
  MakeFile("gone/x");
  ASSERT_EQ(DosSetCurrentDir("\\GONE"), NO_ERROR);
  std::filesystem::remove_all(Host("gone"));
  // Two keys are ready for the boxes this read may show; how many it takes is not checked.
  QueueEnter();
  QueueEnter();
  const int count = ReadDirectory(list, "*", "*");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(EntryName(list[1]), "rootfile");
  // The "?" makes sure that the empty string, which stands for the root, was really written by the
  // query.
  std::string dir = "?";
  DosQueryCurrentDir(0, dir);
  EXPECT_EQ(dir, "");
}

TEST_F(ReadTest, DirectoryRemovedWhileItIsRead) {
  MakeDir("busy");
  for (int i = 0; i < 3000; ++i) MakeFile("busy/file" + std::to_string(i));
  ASSERT_EQ(DosSetCurrentDir("\\BUSY"), NO_ERROR);
  for (int i = 0; i < 4; ++i) QueueEnter();
  std::atomic<bool> go{false};
  // The thread waits for go, so the removal starts at about the same time as the read. Where the
  // two meet differs from run to run, so the checks below accept any count from 0 to 3001, which
  // is the 3000 files and "..".
  std::thread remover([&] {
    while (!go) std::this_thread::yield();
    std::error_code ec;
    std::filesystem::remove_all(Host("busy"), ec);
  });
  go = true;
  const int count = ReadDirectory(list, "*", "*");
  // The thread must be joined before the test ends, and no check that can leave the test may come
  // before it, since destroying a running std::thread ends the program.
  remover.join();
  ASSERT_GE(count, 0);
  ASSERT_LE(count, 3001);
  std::set<std::string> unique;
  for (const std::string& n : Names(list)) {
    EXPECT_FALSE(n.empty());
    unique.insert(n);
  }
  EXPECT_EQ(unique.size(), static_cast<size_t>(count));
}

TEST_F(ReadTest, NamesWithEveryByteValueAreListed) {
  // Every byte but NUL and '/' (which no host name can hold), alone, inside a
  // name, and as invalid UTF-8 sequences.
  int made = 0;
  for (int b = 1; b < 256; ++b) {
    if (b == '/') continue;
    const std::string name = std::string("n") + static_cast<char>(b) + "x";
    // Calling open directly reports a name the host refuses at once; MakeFile would pass over the
    // failure and only the count would be wrong.
    int fd = ::open(Host(name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << b;
    ::close(fd);
    ++made;
  }
  for (const char* odd : {"\xC3", "\xE2\x82", "\xFF\xFE", "\xED\xA0\x80", "a\\b", "\x1B[2J", "CON", "...", " lead",
                          "trail ", "\xF0\x9F\x98\x80"}) {
    int fd = ::open(Host(odd).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << odd;
    ::close(fd);
    ++made;
  }
  const std::string longName(255, 'L');
  MakeFile(longName);
  ++made;

  QueueEnter();
  const int count = ReadDirectory(list, "*", "*");
  // The sum is 254 single bytes, 11 odd names and the long one, 266 in all.
  EXPECT_EQ(count, made);
  EXPECT_TRUE(KeyAvailable());
  std::set<std::string> unique;
  for (int i = 1; i <= count; ++i) {
    const std::string_view n = EntryName(list[i]);
    EXPECT_FALSE(n.empty());
    EXPECT_EQ(n.size(), list[i].nameLength);
    unique.insert(std::string(n));
  }
  // Every name is told apart from every other, and printable ones come back
  // as they are.
  EXPECT_EQ(unique.size(), static_cast<size_t>(count));
  for (int b = 0x20; b < 0x7F; ++b) {
    // The backslash separates directories in the drive's paths, so its name is not expected back
    // unchanged.
    if (b == '/' || b == '\\') continue;
    EXPECT_EQ(unique.count(std::string("n") + static_cast<char>(b) + "x"), 1u) << b;
  }
  EXPECT_EQ(unique.count(longName), 1u);
  // All entries take a mark, "..." among them, since only "." and ".." are refused.
  EXPECT_EQ(MarkByMask(list, count, "*", true), count);
}

TEST_F(ReadTest, DirectorySizesSwitchOffWithoutTheLimitFunctions) {
  MakeDir("d");
  ListSwitch.showDirSize = true;
  // The test means something only where these functions are missing; with them the switch could
  // rightly stay on.
  ASSERT_FALSE(DirLimitFunctionsAvailable());
  ReadDirectory(list, "*", "*");
  EXPECT_FALSE(ListSwitch.showDirSize);
  EXPECT_EQ(list[1].size, 0u);
}

}  // namespace
