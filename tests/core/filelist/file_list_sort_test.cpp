// The sort order of the file list: each key in both directions, and an order
// that std::sort can rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/filelist/file_list.h"

namespace {

// Builds lists from short records and checks the order SortEntries gives them, and that
// CompareEntries is a strict order. Fill copies the records into a FileList from entry 1 on, and
// Sorted sets the key and direction in ListSwitch, sorts and returns the names. The other
// switches, hidePath and dateMode, are set by the tests themselves and stay in force until
// TearDown resets them. The last test sorts large generated lists and holds the result against
// std::sort with the comparator alone. A record keeps only a pointer to its name, so the string
// must outlive it.
struct Spec {
  const char* name;
  bool dir = false;
  uint64_t size = 0;
  uint16_t writeDate = 0;
  uint16_t writeTime = 0;
  uint32_t attributes = 0;
  uint32_t eaSize = 0;
  uint16_t creationDate = 0;
};

// Packs a date with the year since 1980 on top, then month and day, so a later date is also a
// larger number. 29 February 2024 gives 44 * 512 + 2 * 32 + 29 = 22621.
uint16_t Date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are kept in steps of two, so 58 is stored as 29 and an odd second is rounded down.
uint16_t Time(int h, int m, int s) { return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2)); }

void Fill(FileList& list, const std::vector<Spec>& specs) {
  int i = 0;
  for (const Spec& s : specs) {
    // The loop below grows the list before i passes capacity - 1: with a capacity of 2000, entry
    // 2000 is the first to need more room.
    ++i;
    while (i > list.capacity - 1) list.Grow();
    FileEntry& e = list[i];
    StoreFileName(list, s.name, i);
    e.nameLength = static_cast<uint8_t>(std::string(s.name).size());
    e.attributes = s.attributes | (s.dir ? FILE_DIRECTORY : 0);
    e.size = s.size;
    e.writeDate = s.writeDate;
    e.writeTime = s.writeTime;
    e.creationDate = s.creationDate;
    e.eaSize = s.eaSize;
  }
  list.count = i;
}

// The names are copied into strings because the list they come from ends with this function.
std::vector<std::string> Sorted(const std::vector<Spec>& specs, int key, int direction) {
  FileList list;
  Fill(list, specs);
  ListSwitch.sortKey = key;
  ListSwitch.sortDirection = direction;
  SortEntries(list, list.count);
  std::vector<std::string> names;
  for (int i = 1; i <= list.count; ++i) names.emplace_back(EntryName(list[i]));
  return names;
}

class SortTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetListSwitches(); }
};

using Names = std::vector<std::string>;

TEST_F(SortTest, NameDirectoriesFirstThenAToZ) {
  const std::vector<Spec> s = {{"b.txt"}, {"Zdir", true}, {"A.TXT"}, {"adir", true}, {"ab"}};
  EXPECT_EQ(Sorted(s, SORT_NAME, -1), (Names{"adir", "Zdir", "A.TXT", "ab", "b.txt"}));
  // Here +1 reverses everything, the groups as well as the names, so the directories come last and
  // in falling order.
  EXPECT_EQ(Sorted(s, SORT_NAME, +1), (Names{"b.txt", "ab", "A.TXT", "Zdir", "adir"}));
}

TEST_F(SortTest, DotDotStaysFirst) {
  const std::vector<Spec> s = {{"..", true}, {"z"}, {"a", true}, {"m"}};
  EXPECT_EQ(Sorted(s, SORT_NAME, -1), (Names{"..", "a", "m", "z"}));
  EXPECT_EQ(Sorted(s, SORT_NAME, +1), (Names{"..", "z", "m", "a"}));
  // By size files go before directories, yet ".." is still first although it is a directory.
  EXPECT_EQ(Sorted(s, SORT_SIZE, -1)[0], "..");
}

TEST_F(SortTest, SizeFilesBeforeDirectoriesInBothDirections) {
  const std::vector<Spec> s = {{"small", false, 10}, {"d1", true, 5},     {"big", false, 1000},
                               {"d2", true, 7},      {"same2", false, 10}, {"SAME1", false, 10}};
  // Equal sizes fall back to the names, A to Z in both directions.
  EXPECT_EQ(Sorted(s, SORT_SIZE, -1), (Names{"big", "SAME1", "same2", "small", "d2", "d1"}));
  EXPECT_EQ(Sorted(s, SORT_SIZE, +1), (Names{"SAME1", "same2", "small", "big", "d1", "d2"}));
}

TEST_F(SortTest, SizesOver4GiB) {
  // The low 32 bits of these sizes are 0, 1 and 1. A comparison cut to 32 bits would see b and c
  // as equal and give b, c, a.
  const std::vector<Spec> s = {{"a", false, 5ull << 32}, {"b", false, (5ull << 32) + 1}, {"c", false, 1}};
  EXPECT_EQ(Sorted(s, SORT_SIZE, -1), (Names{"b", "a", "c"}));
}

TEST_F(SortTest, DateNewestFirstWithTheDateMode) {
  // The creation dates run against the write dates: "old" was written first but created last.
  // Changing the date mode therefore turns the expected order round.
  const std::vector<Spec> s = {
      {"old", false, 0, Date(1999, 12, 31), Time(23, 59, 58), 0, 0, Date(2020, 1, 1)},
      {"new", false, 0, Date(2024, 2, 29), Time(0, 0, 0), 0, 0, Date(1990, 1, 1)},
      {"mid", true, 0, Date(2024, 2, 28), Time(12, 0, 2), 0, 0, Date(2000, 1, 1)},
      {"mid2", false, 0, Date(2024, 2, 28), Time(12, 0, 2), 0, 0, Date(2000, 1, 1)},
  };
  // Directories are not grouped; equal dates go by name.
  EXPECT_EQ(Sorted(s, SORT_DATE, -1), (Names{"new", "mid", "mid2", "old"}));
  EXPECT_EQ(Sorted(s, SORT_DATE, +1), (Names{"old", "mid", "mid2", "new"}));
  // Sorted sets only the key and the direction, so this mode holds for the call below.
  ListSwitch.dateMode = DATE_CREATION;
  EXPECT_EQ(Sorted(s, SORT_DATE, -1), (Names{"old", "mid", "mid2", "new"}));
}

TEST_F(SortTest, ExtensionNamesWithoutOneFirst) {
  const std::vector<Spec> s = {{"b.zip"}, {"README"}, {"a.TXT"}, {"c.txt"}, {"Makefile"}, {"x.c"}};
  EXPECT_EQ(Sorted(s, SORT_EXTENSION, -1), (Names{"Makefile", "README", "x.c", "a.TXT", "c.txt", "b.zip"}));
  // The names turn round within an equal extension too, c.txt before a.TXT, while ties by size or
  // date stay A to Z in both directions.
  EXPECT_EQ(Sorted(s, SORT_EXTENSION, +1), (Names{"b.zip", "c.txt", "a.TXT", "x.c", "README", "Makefile"}));
}

TEST_F(SortTest, AttributeHighestFirstCountingEas) {
  const std::vector<Spec> s = {{"plain", false, 0, 0, 0, FILE_ARCHIVED},
                               {"ro", false, 0, 0, 0, FILE_ARCHIVED | FILE_READONLY},
                               {"eas", false, 0, 0, 0, FILE_ARCHIVED, 50},
                               {"hidden", false, 0, 0, 0, FILE_ARCHIVED | FILE_HIDDEN},
                               {"none"}};
  // Archived + EAs (0x21) equals archived + read-only (0x21): by name.
  EXPECT_EQ(Sorted(s, SORT_ATTRIBUTE, -1), (Names{"hidden", "eas", "ro", "plain", "none"}));
  EXPECT_EQ(Sorted(s, SORT_ATTRIBUTE, +1), (Names{"none", "plain", "eas", "ro", "hidden"}));
}

TEST_F(SortTest, FullPathsByFileNameWhilePathsAreHidden) {
  const std::vector<Spec> s = {{"C:\\ZZZ\\ALPHA.TXT"}, {"C:\\AAA\\GAMMA.TXT"}, {"C:\\MMM\\BETA.TXT"},
                               {"D:\\ALPHA.TXT"}};
  EXPECT_EQ(Sorted(s, SORT_NAME, -1),
            (Names{"C:\\AAA\\GAMMA.TXT", "C:\\MMM\\BETA.TXT", "C:\\ZZZ\\ALPHA.TXT", "D:\\ALPHA.TXT"}));
  // With paths hidden the directory counts only between equal file names, so ALPHA from C:\ZZZ now
  // comes before GAMMA from C:\AAA.
  ListSwitch.hidePath = true;
  // The same file name in two directories goes by the full path.
  EXPECT_EQ(Sorted(s, SORT_NAME, -1),
            (Names{"C:\\ZZZ\\ALPHA.TXT", "D:\\ALPHA.TXT", "C:\\MMM\\BETA.TXT", "C:\\AAA\\GAMMA.TXT"}));
  EXPECT_EQ(Sorted(s, SORT_NAME, +1),
            (Names{"C:\\AAA\\GAMMA.TXT", "C:\\MMM\\BETA.TXT", "D:\\ALPHA.TXT", "C:\\ZZZ\\ALPHA.TXT"}));
}

// Entries made to tie under every key: the same sizes, dates, attributes
// and extensions, names that differ only in case or in length.
std::vector<Spec> TieSet() {
  // The last two records are alike in every field, path included, so the comparator needs more
  // than the values given here to tell them apart.
  return {{"AB", false, 5, 1, 1},     {"ab", false, 5, 1, 1},     {"ABC", false, 5, 1, 1},  {"A", false, 5, 1, 1},
          {"dir", true, 0, 1, 1},     {"DIR", true, 0, 1, 1},     {"d2", true, 0, 1, 1},    {"x.AB", false, 5, 1, 1},
          {"X.ab", false, 5, 1, 1},   {"x.abc", false, 5, 1, 1},  {"C:\\P\\AB", false, 5, 1, 1},
          {"C:\\Q\\AB", false, 5, 1, 1}, {"C:\\Q\\AB", false, 5, 1, 1}};
}

TEST_F(SortTest, EveryKeyIsAStrictOrder) {
  FileList list;
  Fill(list, TieSet());
  const int n = list.count;
  for (bool hide : {false, true}) {
    ListSwitch.hidePath = hide;
    // This covers the keys numbered from SORT_NAME to SORT_SIZE; a key added outside that range
    // would not be tried.
    for (int key = SORT_NAME; key <= SORT_SIZE; ++key) {
      for (int direction : {-1, +1}) {
        ListSwitch.sortKey = key;
        ListSwitch.sortDirection = direction;
        for (int i = 1; i <= n; ++i) {
          EXPECT_EQ(CompareEntries(list[i], list[i]), 0);
          for (int j = 1; j <= n; ++j) {
            if (i == j) continue;
            const int ij = CompareEntries(list[i], list[j]);
            const int ji = CompareEntries(list[j], list[i]);
            // Two entries are never equal, even with the same path.
            EXPECT_NE(ij, 0) << key << " " << EntryName(list[i]) << " " << EntryName(list[j]);
            // Swapping the two entries must swap the sign, otherwise the result of a sort would
            // depend on which one it happens to pass first.
            EXPECT_EQ(ij < 0, ji > 0) << key << " " << EntryName(list[i]) << " " << EntryName(list[j]);
            for (int k = 1; k <= n; ++k) {
              if (ij < 0 && CompareEntries(list[j], list[k]) < 0) {
                EXPECT_LT(CompareEntries(list[i], list[k]), 0) << key << " transitivity";
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(SortTest, ManyTiesSortSafely) {
  // Thousands of equal keys: an order that is not strict would let the
  // sort run off the records.
  std::vector<std::string> names;
  std::vector<Spec> s;
  // As i and i % 50 are odd or even together, this makes 50 different names, F0, f1, F2 and so on,
  // each 60 times.
  for (int i = 0; i < 3000; ++i) names.push_back((i % 2 ? "f" : "F") + std::to_string(i % 50));
  // The records point into the strings, so all names must be in place first; a vector that grows
  // moves its strings and would leave the pointers behind.
  for (const std::string& n : names) s.push_back({n.c_str(), false, 100, 1, 1});
  for (int key = SORT_NAME; key <= SORT_SIZE; ++key) {
    const Names out = Sorted(s, key, -1);
    ASSERT_EQ(out.size(), s.size());
  }
}

// Names where a sort on prefixes could go wrong: long shared beginnings,
// case alone, the code page's own letters, extensions of every length
// around what a key can hold, dots first, paths, the same name twice.
std::vector<Spec> TrickySet(size_t n, std::vector<std::string>& store) {
  // The literals after \x81 and \x9A are split because "be" would otherwise be read as more hex
  // digits of the escape.
  const char* stems[] = {"a", "A", "ab", "file_0123456789_0123456789_", "FILE_0123456789_0123456789_",
                         "\x81" "ber", "\x9A" "ber", "x", ".profile", "C:\\DIR\\sub\\", "C:\\dir\\", "Data-", "data-"};
  const char* exts[] = {"", ".", ".c", ".C", ".txt", ".TXT", ".tx", ".abcdefghijklm", ".abcdefghijklmn",
                        ".abcdefghijklmnopqrstuvwxyz0", ".abcdefghijklmnopqrstuvwxyz1", ".\x81", ".tar.gz"};
  // The fixed seed gives the same names and values in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  store.clear();
  store.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string name = stems[rng() % std::size(stems)];
    // Three names in four get a number from 0 to 39. That allows at most 13 * 41 * 13 = 6929
    // names, so a list of 20000 is bound to repeat some.
    if (rng() % 4) name += std::to_string(rng() % 40);
    name += exts[rng() % std::size(exts)];
    store.push_back(name);
  }
  // The records are made only after store is full. The caller owns store and must leave it
  // unchanged while it uses them.
  std::vector<Spec> specs;
  for (const std::string& name : store) {
    Spec sp{name.c_str()};
    sp.dir = rng() % 5 == 0;
    // About a third of the sizes are 2^40 plus 0 to 2 and the others just 0 to 2, which gives many
    // ties and also pairs that differ only above 32 bits.
    sp.size = rng() % 3 == 0 ? (uint64_t{1} << 40) + rng() % 3 : rng() % 3;
    sp.writeDate = static_cast<uint16_t>(rng() % 3);
    sp.creationDate = static_cast<uint16_t>(rng() % 3);
    sp.attributes = rng() % 2 ? FILE_ARCHIVED : FILE_READONLY;
    sp.eaSize = rng() % 4 == 0 ? 10 : 0;
    specs.push_back(sp);
  }
  return specs;
}

TEST_F(SortTest, SameOrderAsTheComparatorAloneForEveryKey) {
  // A short list is sorted on one thread, a long one in parts.
  for (size_t n : {size_t{300}, size_t{20000}}) {
    std::vector<std::string> store;
    const std::vector<Spec> specs = TrickySet(n, store);
    for (bool hide : {false, true}) {
      for (int key = SORT_NAME; key <= SORT_SIZE; ++key) {
        for (int direction : {-1, +1}) {
          ListSwitch.hidePath = hide;
          ListSwitch.sortKey = key;
          ListSwitch.sortDirection = direction;
          // The mode is tied to the direction, so last write is tried only with -1 and creation
          // only with +1.
          ListSwitch.dateMode = direction < 0 ? DATE_LAST_WRITE : DATE_CREATION;
          FileList list;
          Fill(list, specs);
          // The copy must be taken before SortEntries changes the list; it leaves out slot 0,
          // which holds no entry.
          std::vector<FileEntry> want(list.begin() + 1, list.begin() + list.count + 1);
          // std::sort does not keep the order of equal elements, but no two entries compare equal,
          // so just one result is right.
          std::sort(want.begin(), want.end(),
                    [](const FileEntry& a, const FileEntry& b) { return CompareEntries(a, b) < 0; });
          SortEntries(list, list.count);
          // Entry i is held against want[i - 1] byte for byte, so two entries of the same name
          // with different data count as wrong if they change places. Counting them gives one
          // message for each setting instead of thousands.
          int wrong = 0;
          for (int i = 1; i <= list.count; ++i)
            if (std::memcmp(&list[i], &want[static_cast<size_t>(i - 1)], sizeof(FileEntry)) != 0) ++wrong;
          EXPECT_EQ(wrong, 0) << "n " << n << " key " << key << " direction " << direction << " hide " << hide;
        }
      }
    }
  }
}

}  // namespace
