// The block search: where matches are found, across blocks and past 4 GiB,
// case, UTF-8 forms of a typed text, cancelling, and the file pointer.
#include <fcntl.h>
#include <unistd.h>

#include "core/panel/panel_commands_hooks.h"
#include "inspect_fixture.h"

namespace {

class SearchTest : public InspectTest {
 protected:
  SearchOutcome Search(const std::string& name, const std::vector<SearchPattern>& patterns, int64_t& from,
                       const SearchCallbacks* callbacks = nullptr) {
    HFILE h = Open(name);
    return SearchOpenFile(h, patterns, from, 0, callbacks);
  }
  int64_t FindText(const std::string& data, const std::string& text, bool ignoreCase, int64_t from = 0) {
    MakeFile("F.DAT", data);
    SearchOutcome out = Search("F.DAT", {TextPattern(text, ignoreCase)}, from);
    return out.status == SearchStatus::FOUND ? out.offset : -1;
  }
};

TEST_F(SearchTest, TextMatchesAtTheirFirstOccurrence) {
  struct Case {
    const char* data;
    const char* text;
    bool ignoreCase;
    int64_t from;
    int64_t expect;
  } cases[] = {
      {"AAAB", "AAB", true, 0, 1},             // inside an earlier partial match
      {"xxhello", "HELLO", true, 0, 2},
      {"xxhello", "HELLO", false, 0, -1},      // exact when case counts
      {"xxHELLO", "HELLO", false, 0, 2},
      {"abcabc", "abc", true, 1, 3},           // from the start position on
      {"abc", "abc", true, 0, 0},
      {"ab", "abc", true, 0, -1},              // the file ends inside the pattern
      {"\x84hnlich", "\x8Ehnlich", true, 0, 0},  // code page letters fold too
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindText(c.data, c.text, c.ignoreCase, c.from), c.expect) << c.data << " / " << c.text;
}

TEST_F(SearchTest, HexBytesAcrossABlockBoundaryAndPositionAfterTheMatch) {
  for (uint32_t at : {SEARCH_BLOCK - 1, SEARCH_BLOCK, SEARCH_BLOCK * 2 - 1}) {
    std::string data(SEARCH_BLOCK * 3, 'x');
    data[at] = 0x4D;
    data[at + 1] = 0x5A;
    MakeFile("F.DAT", data);
    int64_t from = 0;
    SearchOutcome out = Search("F.DAT", {BytePattern(HexFieldBytes("4D 5A"))}, from);
    ASSERT_EQ(out.status, SearchStatus::FOUND) << at;
    EXPECT_EQ(out.offset, at);
    EXPECT_EQ(from, at + 2);
  }
}

TEST_F(SearchTest, HexFieldTakesPairsAndDropsATrailingDigit) {
  EXPECT_EQ(HexFieldBytes("4D 5A 1"), (std::vector<uint8_t>{0x4D, 0x5A}));
  EXPECT_EQ(HexFieldBytes("4 D5A"), (std::vector<uint8_t>{0x4D, 0x5A}));
  EXPECT_TRUE(HexFieldBytes("   ").empty());
}

TEST_F(SearchTest, TypedCodePageTextFindsItsUtf8Form) {
  // "café" typed: 'é' is 0x82 in the code page, C3 A9 in UTF-8.
  MakeFile("U.TXT", "une CAF\xC3\xA9 noire");
  int64_t from = 0;
  SearchOutcome out = Search("U.TXT", TextPatterns("caf\x82"), from);
  ASSERT_EQ(out.status, SearchStatus::FOUND);
  EXPECT_EQ(out.offset, 4);
  EXPECT_EQ(out.length, 5);
  // The byte of the code page itself is found as well, whichever comes first.
  MakeFile("C.TXT", "xx caf\x82 yy caf\xC3\xA9");
  from = 0;
  out = Search("C.TXT", TextPatterns("caf\x82"), from);
  ASSERT_EQ(out.status, SearchStatus::FOUND);
  EXPECT_EQ(out.offset, 3);
}

TEST_F(SearchTest, CancelStopsAfterABlockAndThePointerIsRestored) {
  MakeFile("BIG.DAT", std::string(SEARCH_BLOCK * 4, 'x'));
  HFILE h = Open("BIG.DAT");
  uint64_t at = 0;
  DosSetFilePtr(h, 17, FILE_BEGIN, &at);
  int calls = 0;
  SearchCallbacks callbacks{[](void* c, uint64_t, uint64_t) { ++*static_cast<int*>(c); },
                            [](void*) { return true; }, &calls};
  int64_t from = 0;
  SearchOutcome out = SearchOpenFile(h, {TextPattern("never", true)}, from, 0, &callbacks);
  EXPECT_EQ(out.status, SearchStatus::CANCELLED);
  EXPECT_EQ(calls, 1);
  DosSetFilePtr(h, 0, FILE_CURRENT, &at);
  EXPECT_EQ(at, 17u);
  // A search that ends in its first block reports no progress.
  calls = 0;
  callbacks.cancelled = nullptr;
  MakeFile("SMALL.DAT", "tiny");
  from = 0;
  EXPECT_EQ(SearchOpenFile(Open("SMALL.DAT"), {TextPattern("zz", true)}, from, 0, &callbacks).status,
            SearchStatus::NOT_FOUND);
  EXPECT_EQ(calls, 0);
}

TEST_F(SearchTest, PercentNeverOverflows) {
  EXPECT_EQ(PercentOf(0, 0), 0);
  EXPECT_EQ(PercentOf(50, 200), 25);
  EXPECT_EQ(PercentOf(UINT64_MAX / 4, UINT64_MAX), 24);  // 24.99...
  EXPECT_EQ(PercentOf(UINT64_MAX - 1, UINT64_MAX), 99);
  EXPECT_EQ(PercentOf(UINT64_MAX, 10), 100);
  EXPECT_EQ(PercentOf(5ull << 32, 10ull << 32), 50);
}

TEST_F(SearchTest, BytesPastFourGigabytesInASparseFile) {
  const int64_t size = 5ll << 30;
  const int64_t at = (4ll << 30) + 12345;
  int fd = ::open(Host("SPARSE.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  ASSERT_EQ(pwrite(fd, "\x4D\x5A\x90", 3, at), 3);
  ::close(fd);
  // From just below 4 GiB, so that the search itself crosses the boundary
  // (reading the 4 GiB of holes before it would only cost time).
  int64_t from = (4ll << 30) - (1 << 20);
  SearchOutcome out = Search("SPARSE.DAT", {BytePattern({0x4D, 0x5A, 0x90})}, from);
  ASSERT_EQ(out.status, SearchStatus::FOUND);
  EXPECT_EQ(out.offset, at);
  EXPECT_EQ(from, at + 3);
}

}  // namespace

namespace {

// The panel reaches the search through its hook: a status, and the hit's
// offset apart from it.
TEST_F(SearchTest, ThePanelsHookAnswersWithAStatusAndTheHitApart) {
  RegisterInspectCommands();
  MakeFile("P.TXT", "one two three");
  HFILE h = Open("P.TXT");
  int64_t position = 0, hit = -5;
  EXPECT_EQ(PanelHooks().searchFile(h, "P.TXT", "TWO", position, SEARCH_TAKE_SIZE, hit), 0);
  EXPECT_EQ(hit, 4);
  EXPECT_EQ(position, 7);
  EXPECT_EQ(PanelHooks().searchFile(h, "P.TXT", "FOUR", position, SEARCH_TAKE_SIZE, hit), -1);
  EXPECT_EQ(hit, 4);
  // A search cancelled by Esc after its first block.
  MakeFile("BIG.TXT", std::string(SEARCH_BLOCK * 3, 'x'));
  HFILE big = Open("BIG.TXT");
  position = 0;
  PushCode(KEY_ESC);
  EXPECT_EQ(PanelHooks().searchFile(big, "BIG.TXT", "NEVER", position, SEARCH_TAKE_SIZE, hit), CANCELLED);
  SearchWindowClose();
}

}  // namespace
