// Compare: two files byte by byte, the marked entries against a directory
// (the result lines users read), and the results box past its capacity.
#include <string>

#include "fileops/compare.h"
#include "fileops_fixture.h"

namespace {

// Checks the comparison at three levels: CompareTwoFiles for the offset of the first difference,
// CompareEntriesWith for the result line of each marked entry, and CompareCommand for the boxes
// around them. The tests build real files under the fixture's drives and describe them in a
// FileList, whose entries count from 1. Result lines hold the outcome in the first 40 columns and
// the name after them. The command tests answer the boxes through an Answerer.
class CompareTest : public FileopsTest {
 protected:
  // list[1..n] of the files (marked), each with its size on disk.
  void ListOf(FileList& list, const std::vector<std::string>& names, uint32_t attr = FILE_NORMAL) {
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (const std::string& n : names) entries.emplace_back(n, attr);
    FillList(list, entries, true);
    for (int i = 1; i <= list.count; ++i) {
      std::error_code ec;
      // List entries count from 1 and names from 0, hence i - 1. A file whose size cannot be read
      // is entered with size 0.
      uintmax_t size = std::filesystem::file_size(Host(names[i - 1]), ec);
      list[i].size = ec ? 0 : size;
    }
  }
  static std::string Result(const std::string& line) { return TrimRight(line.substr(0, 40)); }
};

TEST_F(CompareTest, TwoFilesGiveTheirFirstDifference) {
  std::string base(10000, 'a');
  for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>('a' + i % 26);
  std::string last = base, first = base, block = base, shorter = base.substr(0, 9000);
  last.back() = '#';
  first[0] = '#';
  block[4096] = '#';  // the first byte of the second block
  MakeFile("base", base);
  MakeFile("same", base);
  MakeFile("last", last);
  MakeFile("first", first);
  MakeFile("block", block);
  MakeFile("shorter", shorter);
  MakeFile("empty1", "");
  MakeFile("empty2", "");
  struct Case {
    const char* a;
    const char* b;
    // Where the comparison begins. From 1, the difference at byte 0 is passed over and base and
    // first count as equal.
    int64_t start;
    // Counted from the start of the file, not from start: beginning at 5000, the changed last byte
    // is still found at 9999. -1 means no difference, and for shorter it is 9000, the first byte
    // it lacks.
    int64_t offset;
  } cases[] = {
      {"D:\\base", "D:\\same", 0, -1},     {"D:\\base", "D:\\last", 0, 9999},
      {"D:\\base", "D:\\first", 0, 0},     {"D:\\base", "D:\\block", 0, 4096},
      {"D:\\base", "D:\\shorter", 0, 9000}, {"D:\\empty1", "D:\\empty2", 0, -1},
      {"D:\\base", "D:\\first", 1, -1},    {"D:\\base", "D:\\last", 5000, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.b) + " from " + std::to_string(c.start));
    // No case expects 7, so a call that leaves the offset unset fails the test.
    int64_t offset = 7;
    EXPECT_EQ(CompareTwoFiles(c.a, c.b, c.start, offset, {}), 0);
    EXPECT_EQ(offset, c.offset);
  }
  int64_t offset = 0;
  EXPECT_EQ(CompareTwoFiles("D:\\base", "D:\\nothere", 0, offset, {}), static_cast<int>(ERROR_FILE_NOT_FOUND));
}

TEST_F(CompareTest, MarkedEntriesAgainstADirectory) {
  std::string data(5000, 'x');
  std::string lastDiff = data;
  // The changed byte is the last of 5000, so the line must name offset 4999.
  lastDiff.back() = 'y';
  MakeFile("equal.txt", data);
  MakeFile("lastbyte.bin", data);
  MakeFile("sizes.dat", data);
  MakeFile("isdir", data);
  MakeFile("missing.txt", data);
  MakeFile("unread.txt", data);
  MakeFile("unmarked.txt", data);
  MakeDir("T/isdir");
  MakeFile("T/equal.txt", data);
  MakeFile("T/lastbyte.bin", lastDiff);
  MakeFile("T/sizes.dat", data + "12345");
  MakeFile("T/unread.txt", data);
  MakeFile("T/unmarked.txt", "other");
  FileList list;
  ListOf(list, {"equal.txt", "lastbyte.bin", "sizes.dat", "isdir", "missing.txt", "unread.txt", "unmarked.txt"});
  // Unmarks unmarked.txt, whose partner differs; the seven entries must then give six lines.
  list[7].mark = 0;
  // Both copies of unread.txt hold the same data, so its line can differ from "Ok" only through
  // this fault on the target side.
  DosTestAddFault({DosFaultCall::Read, ERROR_READ_FAULT, "D:\\T\\unread.txt", 0, false, 0, 0});
  CompareOutcome out;
  CompareEntriesWith(list, list.count, "D:\\T", {}, out);
  ASSERT_EQ(out.lines.size(), 6u);
  EXPECT_EQ(out.lines[0], PadRight("Ok", 40) + "equal.txt");
  EXPECT_EQ(out.lines[1], PadRight("Byte mismatch at offset:       4999", 40) + "lastbyte.bin");
  // A result that fills its 40 columns keeps a blank before the name.
  EXPECT_EQ(out.lines[2], "Diff. sizes      5.000(S)       5.005(T) sizes.dat");
  EXPECT_EQ(Result(out.lines[3]), "Not found");  // a directory of the same name is no partner
  EXPECT_EQ(Result(out.lines[4]), "Not found");
  EXPECT_EQ(Result(out.lines[5]), "A open/read error occured");
  EXPECT_FALSE(out.cancelled);
}

TEST_F(CompareTest, FindHitsCompareByTheirNamePart) {
  MakeDir("S");
  MakeDir("T");
  MakeFile("S/a.txt", "abc");
  MakeFile("T/a.txt", "abc");
  FileList list;
  // The list holds a full path here, as a search would give it; the partner is sought under T by
  // a.txt alone, and the line shows that short name too.
  FillList(list, {{"D:\\S\\a.txt", FILE_NORMAL}}, true);
  list[1].size = 3;
  CompareOutcome out;
  CompareEntriesWith(list, 1, "D:\\T\\", {}, out);
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0], PadRight("Ok", 40) + "a.txt");
}

TEST_F(CompareTest, StopEndsTheRunCancelled) {
  MakeFile("a", "1");
  MakeFile("b", "2");
  FileList list;
  ListOf(list, {"a", "b"});
  int polls = 0;
  CompareCallbacks cb;
  cb.context = &polls;
  // The first poll answers false and the second true, so the run is stopped while it is still busy
  // with its first entry.
  cb.stop = [](void* ctx) { return ++*static_cast<int*>(ctx) > 1; };
  CompareOutcome out;
  CompareEntriesWith(list, list.count, "D:\\", cb, out);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.lines.size(), 0u);  // the first entry was cut off in its comparison
}

TEST_F(CompareTest, ResultsBeyondTheBoxShowTheNote) {
  // More marked names than the box holds; none has a partner, so the run
  // is quick and every line reads "Not found".
  constexpr int N = static_cast<int>(COMPARE_LIST_LINES) + 50;
  FileList list;
  std::vector<std::pair<std::string, uint32_t>> entries;
  for (int i = 0; i < N; ++i) entries.emplace_back("f" + std::to_string(i), FILE_NORMAL);
  FillList(list, entries, true);
  MakeDir("EMPTY");
  // Enter accepts the directory offered; the second step waits for the truncation note and closes
  // the results with Esc.
  Answerer answer({{"Compare to files in directory:", "\r"}, {"list truncated", "\x1b"}});
  EXPECT_EQ(CompareCommand(list, list.count, "D:\\EMPTY"), 0);
  EXPECT_TRUE(answer.Finish());
  // Step 1 is the second answer, so its saved screen shows the results box before the Esc closed
  // it.
  EXPECT_NE(answer.step(1).seenScreen.find("Compare Results"), std::string::npos);
  EXPECT_NE(answer.step(1).seenScreen.find("Files searched in path: D:\\EMPTY"), std::string::npos);
}

TEST_F(CompareTest, ABlankDirectoryOrEscCancels) {
  FileList list;
  {
    Answerer answer({{"Compare to files in directory:", "\x1b"}});
    EXPECT_EQ(CompareCommand(list, 0, "D:\\"), CANCELLED);
    EXPECT_TRUE(answer.Finish());
  }
  {
    // Enter accepts D:\NOPE as offered, and the second Enter answers the box that names the
    // missing directory.
    Answerer answer({{"Compare to files in directory:", "\r"}, {"D:\\NOPE", "\r"}});
    EXPECT_EQ(CompareCommand(list, 0, "D:\\NOPE"), static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(answer.Finish());
  }
}

}  // namespace
