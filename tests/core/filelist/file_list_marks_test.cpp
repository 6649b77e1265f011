// Marking entries and the totals of the status panel.

#include <gtest/gtest.h>

#include <string>

#include "core/filelist/file_list.h"
#include "core/filelist/file_list_fixture.h"
#include "core/runtime/keys.h"

namespace {

// Checks marking and the totals on a list built in memory, without reading a directory. SetUp
// fills the same five entries for each test: ".." at 1, a directory at 2 and files at 3 to 5, and
// the tests address them by these numbers. The key queue starts empty, because a key left in it or
// taken from it shows whether a message box came up.
class MarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    FlushKeys();
    Add("..", true, 0, 0);
    Add("sub", true, 0, 0);
    Add("a.txt", false, 100, 10);
    Add("B.TXT", false, 5ull << 32, 0);
    Add("c.doc", false, 7, 20);
  }
  void TearDown() override { FlushKeys(); }
  // The count is raised before it serves as the index, so the first entry lands at 1 and slot 0
  // stays unused.
  void Add(const char* name, bool dir, uint64_t size, uint32_t ea) {
    const int i = ++list.count;
    StoreFileName(list, name, i);
    list[i].attributes = dir ? FILE_DIRECTORY : FILE_ARCHIVED;
    list[i].size = size;
    list[i].eaSize = ea;
  }
  FileList list;
};

TEST_F(MarksTest, SetMarkModesAndDotEntries) {
  EXPECT_EQ(SetMark(list, 3, list.count, MARK_ON), 0);
  EXPECT_EQ(list[3].mark, 1u);
  EXPECT_EQ(SetMark(list, 3, list.count, MARK_TOGGLE), 0);
  EXPECT_EQ(list[3].mark, 0u);
  // This third toggle sets the mark again, so MARK_OFF has something to clear.
  EXPECT_EQ(SetMark(list, 3, list.count, MARK_TOGGLE), 0);
  EXPECT_EQ(SetMark(list, 3, list.count, MARK_OFF), 0);
  EXPECT_EQ(list[3].mark, 0u);
  // ".." is never marked, but the caller still moves on.
  EXPECT_EQ(SetMark(list, 1, list.count, MARK_ON), 0);
  EXPECT_EQ(list[1].mark, 0u);
  EXPECT_EQ(SetMark(list, 0, 0, MARK_ON), 1);
}

TEST_F(MarksTest, MarkAllFilesLeavesDirectories) {
  MarkAllFiles(list, list.count);
  EXPECT_EQ(list[1].mark, 0u);
  EXPECT_EQ(list[2].mark, 0u);
  EXPECT_EQ(list[3].mark + list[4].mark + list[5].mark, 3u);
  UnmarkAll(list, list.count);
  for (int i = 1; i <= list.count; ++i) EXPECT_EQ(list[i].mark, 0u);
}

TEST_F(MarksTest, MarkByMaskUsesTheNamePart) {
  EXPECT_EQ(MarkByMask(list, list.count, "*.txt  ", true), 2);
  EXPECT_EQ(list[3].mark + list[4].mark, 2u);
  EXPECT_EQ(list[5].mark, 0u);
  // "." and ".." never take a mark, whatever the mask.
  EXPECT_EQ(MarkByMask(list, list.count, "*", true), 2);
  // The 2 above counts only new marks, sub and c.doc; a.txt and B.TXT had theirs already.
  EXPECT_EQ(list[1].mark, 0u);
  EXPECT_EQ(list[2].mark, 1u);
  EXPECT_EQ(MarkByMask(list, list.count, "S*", false), 1);
  EXPECT_EQ(list[2].mark, 0u);
  // Entries 3 to 5 are still marked, so 0 means a blank mask is not taken as "*" here.
  EXPECT_EQ(MarkByMask(list, list.count, "   ", false), 0);

  // File Find lists hold full paths: the mask applies to the name part.
  FileList found;
  found.count = 2;
  StoreFileName(found, "C:\\TXT\\X.DOC", 1);
  StoreFileName(found, "D:Y.TXT", 2);
  EXPECT_EQ(MarkByMask(found, found.count, "*.TXT", true), 1);
  EXPECT_EQ(found[1].mark, 0u);
  EXPECT_EQ(found[2].mark, 1u);
}

TEST_F(MarksTest, TotalsIn64Bits) {
  list[3].mark = 1;
  list[4].mark = 1;
  list[1].mark = 1;  // a stray mark on ".." is dropped by MarkedBytes
  const FileTotals t = ListTotals(list, list.count);
  EXPECT_EQ(t.marked, 3);
  // The bytes cover marked and unmarked files alike: 100 + 7 + 5 * 2^32. ListTotals must run
  // before MarkedBytes, which clears the stray mark counted in t.marked.
  EXPECT_EQ(t.bytes, 107 + (5ull << 32));
  EXPECT_EQ(t.eaBytes, 30u);
  EXPECT_EQ(t.files, 4);
  EXPECT_EQ(MarkedBytes(list, list.count), 100 + (5ull << 32));
  EXPECT_EQ(list[1].mark, 0u);
}

TEST_F(MarksTest, AnyMarkedAsksOnlyWhenNothingIs) {
  PushKey(KEY_ENTER, 28);
  EXPECT_FALSE(AnyMarked(list, list.count));
  EXPECT_FALSE(KeyAvailable());  // message 2104 took the key
  list[5].mark = 1;
  PushKey(KEY_ENTER, 28);
  EXPECT_TRUE(AnyMarked(list, list.count));
  EXPECT_TRUE(KeyAvailable());
}

}  // namespace
