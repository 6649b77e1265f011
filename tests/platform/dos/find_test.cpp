/*
 * Runs directory searches over small host trees and checks which entries come back, in what order,
 * with which attributes and sizes, and how a search ends. Most tests go through FindAll, which
 * takes one record at a time until the search fails and returns the names twice: a vector in the
 * order found and a map that sorts them and holds the details. Tests about order read the vector,
 * and those about a set of names read the map. The test that removes a directory in mid-search has
 * to act between calls, so it drives the handle itself.
 */
#include <map>

#include "dos_fixture.h"

namespace {

struct Entry {
  uint32_t attr;
  uint32_t cbList;
  uint64_t size;
};

// name -> entry, in the order found (order kept in `order`).
struct Found {
  std::vector<std::string> order;
  std::map<std::string, Entry> entries;
  APIRET first = NO_ERROR;
};

Found FindAll(const std::string& spec, uint32_t attr) {
  Found f;
  HDIR h = HDIR_CREATE;
  FILEFINDBUF4 buf;
  uint32_t n = 1;
  f.first = DosFindFirst(spec, &h, attr, buf, &n);
  APIRET rc = f.first;
  while (rc == NO_ERROR) {
    std::string name(buf.achName, buf.cchName);
    f.order.push_back(name);
    f.entries[name] = {buf.attrFile, buf.cbList, buf.cbFile};
    rc = DosFindNext(h, buf, &n);
  }
  // After a failed first call there is no search to close; first tells the test why, and the lists
  // stay empty.
  if (f.first == NO_ERROR) {
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(h), NO_ERROR);
  }
  return f;
}

constexpr uint32_t ALL = FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY;

using Find = DosDrive;

TEST_F(Find, DotEntriesComeFirstInASubdirectoryAndNeverAtADriveRoot) {
  MakeDir("sub");
  MakeFile("sub/f.txt");
  MakeFile("top.txt");
  Found atRoot = FindAll("D:\\*", ALL);
  EXPECT_EQ(atRoot.entries.count("."), 0u);
  EXPECT_EQ(atRoot.entries.count(".."), 0u);
  EXPECT_EQ(atRoot.order.size(), 2u);
  Found inSub = FindAll("D:\\sub\\*", ALL);
  ASSERT_EQ(inSub.order.size(), 3u);
  EXPECT_EQ(inSub.order[0], ".");
  EXPECT_EQ(inSub.order[1], "..");
  EXPECT_EQ(inSub.entries["."].attr & FILE_DIRECTORY, FILE_DIRECTORY);
  EXPECT_EQ(inSub.entries[".."].attr & FILE_HIDDEN, 0u);
  // Without directories asked for, the dot entries are not returned either.
  Found files = FindAll("D:\\sub\\*", 0);
  EXPECT_EQ(files.order, std::vector<std::string>{"f.txt"});
  // A pattern that does not fit them leaves them out.
  EXPECT_EQ(FindAll("D:\\sub\\*.TXT", ALL).order, std::vector<std::string>{"f.txt"});
}

TEST_F(Find, HiddenSystemAndDirectoryEntriesOnlyWhenAskedFor) {
  MakeDir("dir");
  MakeFile(".dotfile");
  MakeFile("normal");
  MakeFile("sys");
  FILESTATUS3 fs;
  ASSERT_EQ(DosQueryPathInfo("D:\\sys", FIL_STANDARD, fs), NO_ERROR);
  fs.attrFile = FILE_SYSTEM | FILE_ARCHIVED;
  ASSERT_EQ(DosSetPathInfo("D:\\sys", FIL_STANDARD, fs, 0), NO_ERROR);
  struct Case { uint32_t attr; std::vector<std::string> want; } cases[] = {
      {0, {"normal"}},
      {FILE_READONLY, {"normal"}},
      {FILE_HIDDEN, {".dotfile", "normal"}},
      {FILE_SYSTEM, {"normal", "sys"}},
      {FILE_DIRECTORY, {"dir", "normal"}},
      {ALL, {".dotfile", "dir", "normal", "sys"}},
      {FILE_DIRECTORY | MUST_HAVE_DIRECTORY, {"dir"}},
  };
  for (const Case& c : cases) {
    Found f = FindAll("D:\\*", c.attr);
    std::vector<std::string> got;
    // The map gives names sorted, so the want lists are in alphabetical order whatever order the
    // host has; the dot sorts before letters.
    for (auto& [name, e] : f.entries) got.push_back(name);
    EXPECT_EQ(got, c.want) << "attr " << c.attr;
  }
  EXPECT_EQ(FindAll("D:\\*", ALL).entries["sys"].attr, FILE_SYSTEM | FILE_ARCHIVED);
  EXPECT_EQ(FindAll("D:\\*", ALL).entries[".dotfile"].attr, FILE_HIDDEN | FILE_ARCHIVED);
}

TEST_F(Find, LinkToADirectoryIsListedAsADirectory) {
  MakeDir("real");
  symlink(Host("real").c_str(), Host("link").c_str());
  symlink(Host("nowhere").c_str(), Host("dangling").c_str());
  Found f = FindAll("D:\\*", ALL);
  EXPECT_EQ(f.entries["link"].attr & FILE_DIRECTORY, FILE_DIRECTORY);
  // Checked before the lookup, because operator[] adds a zeroed entry for a missing name and the
  // attribute test would then pass on nothing.
  EXPECT_EQ(f.entries.count("dangling"), 1u);
  EXPECT_EQ(f.entries["dangling"].attr & FILE_DIRECTORY, 0u);
  EXPECT_EQ(FindAll("D:\\link\\*", ALL).order.size(), 2u);   // "." and ".."
  // A dangling link is a file of size 0, not the length of its text.
  EXPECT_EQ(f.entries["dangling"].size, 0u);
  FILESTATUS3 st;
  ASSERT_EQ(DosQueryPathInfo("D:\\dangling", FIL_STANDARD, st), NO_ERROR);
  EXPECT_EQ(st.cbFile, 0u);
  EXPECT_EQ(st.cbFileAlloc, 0u);
}

TEST_F(Find, NothingFoundAndMissingDirectoriesAreReported) {
  MakeFile("a.txt");
  EXPECT_EQ(FindAll("D:\\*.doc", ALL).first, ERROR_NO_MORE_FILES);
  EXPECT_EQ(FindAll("D:\\nodir\\*", ALL).first, ERROR_PATH_NOT_FOUND);
  // The pattern matches in either case, but the record keeps the host's own spelling.
  EXPECT_EQ(FindAll("D:\\A.TXT", ALL).order, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(FindAll("D:\\?.txt", ALL).order, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(DosFindNext(12345, *std::make_unique<FILEFINDBUF3>(), nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(Find, ADirectoryThatVanishesWhileReadEndsTheSearch) {
  MakeDir("gone");
  for (int i = 0; i < 300; ++i) MakeFile("gone/f" + std::to_string(i));
  HDIR h = HDIR_CREATE;
  FILEFINDBUF4 buf;
  uint32_t n = 1;
  ASSERT_EQ(DosFindFirst("D:\\gone\\*", &h, ALL, buf, &n), NO_ERROR);
  std::filesystem::remove_all(Host("gone"));
  APIRET rc;
  int more = 0;
  while ((rc = DosFindNext(h, buf, &n)) == NO_ERROR) ++more;
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
  // Left alone, the search would give 301 more after ".": ".." and the 300 files. Records read
  // ahead may still come, but not the whole list.
  EXPECT_LT(more, 300);
  EXPECT_EQ(DosFindClose(h), NO_ERROR);
}

TEST_F(Find, LevelTwoCarriesTheEaListSize) {
  MakeFile("plain");
  MakeFile("withea");
  FEA2 ea{0, "COMMENT", {0xFD, 0xFF, 3, 0, 'a', 'b', 'c'}};
  FEA2LIST list = Fea2ListBuild({ea});
  EAOP2 op{nullptr, &list, 0};
  ASSERT_EQ(DosSetPathInfo("D:\\withea", FIL_QUERYEASIZE, op, DSPI_WRTTHRU), NO_ERROR);
  Found f = FindAll("D:\\*", ALL);
  EXPECT_EQ(f.entries["plain"].cbList, 4u);
  // 4 is what the list without entries counts for plain; the entry adds 5, the 7 letters of
  // COMMENT and 7 value bytes, 23 in all.
  EXPECT_EQ(f.entries["withea"].cbList, 4u + 5 + 7 + 7);
}

}  // namespace
