// File Find: each criterion over a small tree, two drives, the walk's
// limits (links, FIFOs), cancelling, and the dialog's checks.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "inspect/file_find.h"
#include "inspect_fixture.h"

namespace {

// Tests File Find from its criteria to the list of hits, and through its dialog. SetUp builds a
// tree of six files on drive D:. A test adjusts a FindCriteria, PrepareCriteria checks and
// converts it, and FindFiles walks the start directories with the result; Find bundles these steps
// and returns the names as a set, so the order of hits plays no part there. The list limit and
// sort order live in the global ListSwitch and the dialog's values in the global Criteria, so both
// are set anew for each test.
class FindTest : public InspectTest {
 protected:
  void SetUp() override {
    InspectTest::SetUp();
    ListSwitch.maxEntries = MAX_ENTRIES;
    ListSwitch.sortKey = SORT_NAME;
    ListSwitch.sortDirection = 1;
    Criteria = DefaultFindCriteria();
    // Contents are chosen for the size and text tests: 15, 6, 11, 5, 5000 and 9 bytes in this
    // order, with "Hello" capitalised here and in lower case under SUB.
    MakeFile("A.TXT.TXT", "say Hello World");
    MakeFile("BANANA", "yellow");
    MakeFile("SUB/NOTE.TXT", "hello there");
    MakeFile("SUB/X.DAT", "hello");
    MakeFile("SUB/DEEP/BIG.BIN", std::string(5000, 'b'));
    MakeFile("RO.TXT", "read only");
    chmod(Host("RO.TXT").c_str(), 0444);
  }
  std::set<std::string> Find(const FindCriteria& c, int* rc = nullptr) {
    FindPrepared p;
    // EXPECT, because ASSERT returns without a value and so cannot be used in a function that
    // returns one.
    EXPECT_TRUE(PrepareCriteria(c, p));
    FileList list;
    int r = FindFiles(list, FindStartDirs(c), p, nullptr);
    if (rc) *rc = r;
    std::set<std::string> names;
    // The list counts from 1, so its last entry is list[count].
    for (int i = 1; i <= list.count; ++i) names.insert(std::string(EntryName(list[i])));
    return names;
  }
  static FindCriteria With(const char* mask) {
    FindCriteria c = DefaultFindCriteria();
    c.mask = mask;
    return c;
  }
  void SetWritten(const std::string& path, int year) {
    FILESTATUS3 st;
    // The status is read first so that the other stamps and the attributes go back unchanged.
    // Years count from 1980: 1998 is stored as 18.
    ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, st), NO_ERROR);
    st.fdateLastWrite.year = static_cast<uint16_t>(year - 1980);
    st.fdateLastWrite.month = 6;
    st.fdateLastWrite.day = 15;
    ASSERT_EQ(DosSetPathInfo(path, FIL_STANDARD, st, 0), NO_ERROR);
  }
};

using Names = std::set<std::string>;

TEST_F(FindTest, NamesMatchWithTheFileListsMasks) {
  EXPECT_EQ(Find(With("*A")), (Names{"D:\\BANANA"}));
  // The star has to be able to take "A.TXT" as well, or the name with two extensions would be
  // missed. The mask is held against the name alone, while a hit carries its full path.
  EXPECT_EQ(Find(With("*.TXT")), (Names{"D:\\A.TXT.TXT", "D:\\RO.TXT", "D:\\SUB\\NOTE.TXT"}));
  EXPECT_EQ(Find(With("?.DAT")), (Names{"D:\\SUB\\X.DAT"}));
  // Six are the files; the directories SUB and DEEP are walked but not listed.
  EXPECT_EQ(Find(With("*")).size(), 6u);
  EXPECT_EQ(Find(With("*.XYZ")), Names{});  // nothing found
}

TEST_F(FindTest, AFindStringSearchesOnlyFilesThatMatchTheMask) {
  FindCriteria c = With("*.TXT");
  // SUB\X.DAT holds "hello" too but fails the mask. Case is ignored by default, which brings in
  // the "Hello" of A.TXT.TXT.
  c.findString = "hello";
  EXPECT_EQ(Find(c), (Names{"D:\\A.TXT.TXT", "D:\\SUB\\NOTE.TXT"}));
  c.ignoreCase = false;
  EXPECT_EQ(Find(c), (Names{"D:\\SUB\\NOTE.TXT"}));
}

TEST_F(FindTest, SizesEaSizesAndAttributes) {
  FindCriteria c = With("*");
  c.minSize = 1000;
  EXPECT_EQ(Find(c), (Names{"D:\\SUB\\DEEP\\BIG.BIN"}));
  c = With("*");
  // The bound is inclusive: BANANA has exactly 6 bytes, X.DAT 5.
  c.maxSize = 6;
  EXPECT_EQ(Find(c), (Names{"D:\\BANANA", "D:\\SUB\\X.DAT"}));

  FEA2 small{0, "NOTE", std::vector<uint8_t>(20, 'n')};
  FEA2 large{0, "ICON", std::vector<uint8_t>(300, 'i')};
  FEA2LIST smallList = Fea2ListBuild({small}), largeList = Fea2ListBuild({large});
  EAOP2 op;
  op.fpFEA2List = &smallList;
  // The first write doubles as a probe: where the file system of the temporary directory takes no
  // user attributes, the rest is skipped. The second write must then succeed.
  if (DosSetPathInfo("D:\\BANANA", FIL_QUERYEASIZE, op, 0) != NO_ERROR) GTEST_SKIP() << "no user xattrs here";
  op.fpFEA2List = &largeList;
  ASSERT_EQ(DosSetPathInfo("D:\\SUB\\X.DAT", FIL_QUERYEASIZE, op, 0), NO_ERROR);
  c = With("*");
  c.minEa = 0;
  c.maxEa = 100;
  EXPECT_EQ(Find(c), (Names{"D:\\BANANA"}));  // files without EAs never match

  c = With("*");
  c.attributes = "R";
  EXPECT_EQ(Find(c), (Names{"D:\\RO.TXT"}));
  // A file need not carry all the letters given: with these four, the read-only file and the
  // others all match.
  c.attributes = "SHRA";
  EXPECT_EQ(Find(c).size(), 6u);
}

TEST_F(FindTest, ALastWriteDateRange) {
  SetWritten("D:\\A.TXT.TXT", 1998);
  SetWritten("D:\\BANANA", 1999);
  SetWritten("D:\\RO.TXT", 2005);
  SetWritten("D:\\SUB\\NOTE.TXT", 2006);
  SetWritten("D:\\SUB\\X.DAT", 2003);
  SetWritten("D:\\SUB\\DEEP\\BIG.BIN", 2010);
  FindCriteria c = With("*");
  // Two-digit years on both sides of 2000: 99 is 1999 and 05 is 2005. The files of 1999, 2003 and
  // 2005 fall inside, those of 1998, 2006 and 2010 outside.
  c.fromDate[STAMP_LAST_WRITE] = "01.01.99";
  c.toDate[STAMP_LAST_WRITE] = "31.12.05";
  EXPECT_EQ(Find(c), (Names{"D:\\BANANA", "D:\\RO.TXT", "D:\\SUB\\X.DAT"}));
  c.toDate[STAMP_LAST_WRITE] = "  .  .  ";  // no upper bound
  EXPECT_EQ(Find(c).size(), 5u);
}

TEST_F(FindTest, OutOfRangeDatesAndTimesAreRefused) {
  // A day too high, a month too high, and a day that is no number.
  for (const char* bad : {"32.01.99", "01.13.99", "xx.01.99"}) {
    FindCriteria c = With("*");
    c.fromDate[STAMP_CREATION] = bad;
    FindPrepared p;
    EXPECT_FALSE(PrepareCriteria(c, p)) << bad;
  }
  FindCriteria c = With("*");
  c.toTime[STAMP_LAST_ACCESS] = "24.00.00";
  FindPrepared p;
  EXPECT_FALSE(PrepareCriteria(c, p));
  c.toTime[STAMP_LAST_ACCESS] = "23.59.59";
  EXPECT_TRUE(PrepareCriteria(c, p));
  // A time is kept as one number, hours * 10000 + minutes * 100 + seconds.
  EXPECT_EQ(p.timeTo[STAMP_LAST_ACCESS], 235959);
}

TEST_F(FindTest, TwoDrivesAreSortedTogether) {
  std::ofstream(other + "/AARDVARK.TXT") << "a";
  std::ofstream(other + "/MANGO.TXT") << "m";
  FindCriteria c = With("*.TXT");
  c.onlyCurrentDrive = false;
  c.drives = "D E";
  FindPrepared p;
  ASSERT_TRUE(PrepareCriteria(c, p));
  FileList list;
  ASSERT_EQ(FindFiles(list, FindStartDirs(c), p, nullptr), FIND_DONE);
  // Three .TXT files on D: and the two just made on E:.
  ASSERT_EQ(list.count, 5);
  for (int i = 1; i < list.count; ++i) EXPECT_LT(CompareEntries(list[i], list[i + 1]), 0) << i;
  Names names;
  for (int i = 1; i <= list.count; ++i) names.insert(std::string(EntryName(list[i])));
  EXPECT_TRUE(names.count("E:\\AARDVARK.TXT") && names.count("E:\\MANGO.TXT") && names.count("D:\\RO.TXT"));
}

TEST_F(FindTest, TheWalkFollowsNoLinkAndOpensNoFifo) {
  std::filesystem::create_directory(other + "/OUTSIDE");
  std::ofstream(other + "/OUTSIDE/SECRET.TXT") << "hello";
  // SECRET.TXT matches both mask and text, so it would turn up if the walk followed this link. The
  // FIFO's name matches the mask too, so the mask does not keep it from being opened.
  std::filesystem::create_directory_symlink(other + "/OUTSIDE", Host("LINKDIR"));
  ASSERT_EQ(mkfifo(Host("PIPE.TXT").c_str(), 0644), 0);
  FindCriteria c = With("*.TXT");
  c.findString = "hello";
  // A FIFO opened for its text would never answer: the search would hang.
  EXPECT_EQ(Find(c), (Names{"D:\\A.TXT.TXT", "D:\\SUB\\NOTE.TXT"}));
  EXPECT_EQ(Find(With("SECRET.TXT")), Names{});
}

// Root reads every directory: the walk runs in a child without the
// capabilities that override directory permissions.
bool DropDirectoryOverrides() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // Each element holds 32 capabilities, hence the division for the element and the remainder for
  // the bit. Clearing the effective set is enough, as permission checks use that one.
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
  return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(FindTest, AnUnreadableDirectoryIsReportedAndTheSearchGoesOn) {
  MakeFile("LOCKED/IN.TXT", "x");
  chmod(Host("LOCKED").c_str(), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  if (child == 0) {
    std::string result;
    // If the capabilities cannot be dropped, nothing is written and the parent's ASSERT_GT reports
    // it.
    if (DropDirectoryOverrides()) {
      std::vector<std::string> reported;
      FindCallbacks callbacks;
      callbacks.unreadable = [](void* c, std::string_view dir, APIRET rc) {
        static_cast<std::vector<std::string>*>(c)->push_back(std::string(dir) + " " + std::to_string(rc));
      };
      callbacks.context = &reported;
      FindPrepared p;
      PrepareCriteria(With("*.TXT"), p);
      FileList list;
      FindFiles(list, {"D:\\"}, p, &callbacks);
      for (const std::string& r : reported) result += r + ";";
      result += std::to_string(list.count);
    }
    ssize_t ignored = write(out[1], result.data(), result.size());
    (void)ignored;
    // Leaves without returning into the test framework, whose TearDown would delete the directory
    // the parent still uses.
    _exit(0);
  }
  // With its own write end open, the parent would wait in read forever if the child wrote nothing.
  close(out[1]);
  char buf[256] = {};
  ssize_t got = read(out[0], buf, sizeof buf - 1);
  close(out[0]);
  waitpid(child, nullptr, 0);
  // Comes before the assertions, so that TearDown can remove the directory even when they fail.
  chmod(Host("LOCKED").c_str(), 0755);
  ASSERT_GT(got, 0) << "the capabilities could not be dropped";
  // Error 5 for the locked directory, then the three .TXT files found outside it.
  EXPECT_EQ(std::string(buf), "D:\\LOCKED 5;3");
}

TEST_F(FindTest, AFullListEndsTheSearch) {
  ListSwitch.maxEntries = 3;
  int rc = 0;
  // Three of the six files fit; the return code tells a full list from a finished search.
  EXPECT_EQ(Find(With("*"), &rc).size(), 3u);
  EXPECT_EQ(rc, FIND_FULL);
  ListSwitch.maxEntries = MAX_ENTRIES;
}

TEST_F(FindTest, CancelStopsTheSearch) {
  FindCallbacks callbacks;
  callbacks.cancelled = [](void*) { return true; };
  FindPrepared p;
  PrepareCriteria(With("*"), p);
  FileList list;
  EXPECT_EQ(FindFiles(list, {"D:\\"}, p, &callbacks), CANCELLED);
}

TEST_F(FindTest, TheDialogSaysWhenADateIsOutOfRangeAndOpensAgain) {
  Criteria.fromDate[STAMP_LAST_WRITE] = "45.01.99";
  FileList list;
  std::string text;
  // The bad date is already in the dialog through Criteria, so Enter alone submits it. Esc in the
  // reopened dialog yields -1.
  Script s({{" File Find ", {KEY_ENTER}}, {"Invalid date or time", {KEY_ENTER}}, {" File Find ", {KEY_ESC}}});
  EXPECT_EQ(FileFindRun(list, text), -1);
  EXPECT_TRUE(s.Done());
}

TEST_F(FindTest, TheDialogRunsTheSearchAndFillsTheList) {
  FileList list;
  std::string text;
  // Three Tabs lead from the mask to the find string.
  Script s({{" File Find ", {'*', '.', 'T', 'X', 'T', KEY_TAB, KEY_TAB, KEY_TAB, 'h', 'e', 'l', 'l', 'o', KEY_ENTER}}});
  EXPECT_EQ(FileFindRun(list, text), 0);
  ASSERT_TRUE(s.Done());
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(ViewSearchText, "hello");
  ASSERT_EQ(list.count, 2);
  // The order of the two hits is left open: note is the index of NOTE.TXT, and 3 - note gives the
  // other one.
  const int note = EntryName(list[1]) == "D:\\SUB\\NOTE.TXT" ? 1 : 2;
  EXPECT_EQ(EntryName(list[note]), "D:\\SUB\\NOTE.TXT");
  EXPECT_EQ(EntryName(list[3 - note]), "D:\\A.TXT.TXT");
  EXPECT_EQ(list[note].size, 11u);
}

}  // namespace
