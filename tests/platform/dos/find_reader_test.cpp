// Searches of directories large enough for the readers that describe
// entries ahead of the caller: the records, their order, and what is left
// behind when a search ends.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "dos_fixture.h"
#include "platform/dos/dos_internal.h"

namespace {

constexpr uint32_t ALL = FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY;

bool SameRecord(const FILEFINDBUF4& f, const FILESTATUS4& q) {
  auto bits = [](auto v) {
    uint16_t u;
    std::memcpy(&u, &v, 2);
    return u;
  };
  return bits(f.fdateCreation) == bits(q.fdateCreation) && bits(f.ftimeCreation) == bits(q.ftimeCreation) &&
         bits(f.fdateLastAccess) == bits(q.fdateLastAccess) && bits(f.ftimeLastAccess) == bits(q.ftimeLastAccess) &&
         bits(f.fdateLastWrite) == bits(q.fdateLastWrite) && bits(f.ftimeLastWrite) == bits(q.ftimeLastWrite) &&
         f.cbFile == q.cbFile && f.cbFileAlloc == q.cbFileAlloc && f.attrFile == q.attrFile && f.cbList == q.cbList;
}

// Leaves out names that begin with a dot, and gives 0 for a directory it cannot open. In
// /proc/self/fd the descriptor of this very listing is counted too; it appears in the count before
// and the count after, so it cancels out.
size_t CountEntries(const char* dir) {
  size_t n = 0;
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

class FindReaders : public DosDrive {
 protected:
  // Names of the host's directory order, as the program shows them.
  std::vector<std::string> HostOrder(const std::string& rel) const {
    std::vector<std::string> names;
    DIR* d = opendir(Host(rel).c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") names.push_back(dosimpl::HostToProgramName(n));
    }
    if (d) closedir(d);
    return names;
  }

  // A directory of `count` entries of every kind a record tells apart.
  void MakeMixedDirectory(const std::string& rel, int count) {
    MakeDir(rel);
    FEA2LIST eas = Fea2ListBuild({{0, "COMMENT", {0xFD, 0xFF, 3, 0, 'a', 'b', 'c'}}, {0, "Über", {1, 2}}});
    for (int i = 0; i < count; ++i) {
      std::string n = std::to_string(i);
      std::string name = i % 5 == 1 ? "F\xC3\xA4lle_" + n + ".txt"          // shown in the code page
                         : i % 5 == 2 ? "\xE5\x90\x8D_" + n + ".dat"        // a stand-in
                         : i % 9 == 3 ? "." + n                              // hidden by its name
                                      : "file_" + n + ".txt";
      if (i % 17 == 0) {
        MakeDir(rel + "/" + name);
      } else {
        MakeFile(rel + "/" + name, std::string(static_cast<size_t>(i % 7) * 700, 'x'));
      }
      std::string program = "D:\\" + rel + "\\" + dosimpl::HostToProgramName(name);
      if (i % 7 == 4) {
        EAOP2 op{nullptr, &eas, 0};
        ASSERT_EQ(DosSetPathInfo(program, FIL_QUERYEASIZE, op, DSPI_WRTTHRU), NO_ERROR);
      }
      // Dates across years and both sides of the changes of summer time.
      const time_t when = 1000000000 + static_cast<time_t>(i) * 7919 * 3607;
      // Set after the content is written, as writing would move the dates. The last access,
      // times[0], runs 0, 1 or 2 days ahead of the last write, so a mix-up of the two shows. One
      // step of i adds 28563833 seconds, about 330 days, and from i = 118 the dates lie past 2107,
      // the last year a packed date can hold.
      struct timespec times[2] = {{when + 86400 * (i % 3), 0}, {when, 0}};
      utimensat(AT_FDCWD, Host(rel + "/" + name).c_str(), times, 0);
      if (i % 11 == 5) {
        FILESTATUS3 fs;
        ASSERT_EQ(DosQueryPathInfo(program, FIL_STANDARD, fs), NO_ERROR);
        // For i = 5 this gives system and hidden, created on 6 June 2000 at 12:30; for i = 16
        // system alone.
        fs.attrFile = FILE_SYSTEM | (i % 2 ? FILE_HIDDEN : 0);
        fs.fdateCreation = FDATE{static_cast<uint16_t>(1 + i % 28), 6, 20};
        fs.ftimeCreation = FTIME{0, 30, 12};
        ASSERT_EQ(DosSetPathInfo(program, FIL_STANDARD, fs, 0), NO_ERROR);
      }
      // Comes last, since a file without write permission could refuse the attributes set above.
      if (i % 13 == 6) chmod(Host(rel + "/" + name).c_str(), 0444);
    }
  }

  // Every record of a search equals what a query of its path gives, and the
  // records come once each, in the host's order.
  void ExpectRecordsMatchQueries(const std::string& rel) {
    HDIR h = HDIR_CREATE;
    FILEFINDBUF4 buf;
    uint32_t n = 1;
    std::vector<std::string> found;
    APIRET rc = DosFindFirst("D:\\" + rel + "\\*", &h, ALL, buf, &n);
    ASSERT_EQ(rc, NO_ERROR);
    size_t mismatches = 0;
    while (rc == NO_ERROR) {
      std::string name(buf.achName, buf.cchName);
      if (name != "." && name != "..") {
        found.push_back(name);
        FILESTATUS4 q;
        ASSERT_EQ(DosQueryPathInfo("D:\\" + rel + "\\" + name, FIL_QUERYEASIZE, q), NO_ERROR) << name;
        if (!SameRecord(buf, q)) {
          ++mismatches;
          ADD_FAILURE() << "record of " << name << " differs from its query";
        }
      }
      rc = DosFindNext(h, buf, &n);
      if (mismatches > 5) break;
    }
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(h), NO_ERROR);
    EXPECT_EQ(found, HostOrder(rel));
  }
};

TEST_F(FindReaders, LargeDirectoryGivesEveryRecordAsItsPathQueryInHostOrder) {
  MakeMixedDirectory("big", 1500);
  ExpectRecordsMatchQueries("big");
  // Without extended attributes: no EAs, no stored bits, no set creation dates.
  DosTestDisableXattrs(true);
  // Search and query are compared with each other, not with fixed values, so this pass shows that
  // both fall back in the same way.
  ExpectRecordsMatchQueries("big");
}

TEST_F(FindReaders, LevelOneAndAttributeSelectionGiveTheSameEntries) {
  MakeMixedDirectory("big", 700);
  struct Case { uint32_t attr; } cases[] = {{0}, {FILE_HIDDEN}, {FILE_SYSTEM}, {FILE_DIRECTORY | MUST_HAVE_DIRECTORY}, {ALL}};
  for (const Case& c : cases) {
    std::vector<std::string> level1, level2;
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 b3;
    uint32_t n = 1;
    for (APIRET rc = DosFindFirst("D:\\big\\*", &h, c.attr, b3, &n); rc == NO_ERROR; rc = DosFindNext(h, b3, &n))
      level1.emplace_back(b3.achName, b3.cchName);
    DosFindClose(h);
    h = HDIR_CREATE;
    FILEFINDBUF4 b4;
    for (APIRET rc = DosFindFirst("D:\\big\\*", &h, c.attr, b4, &n); rc == NO_ERROR; rc = DosFindNext(h, b4, &n)) {
      level2.emplace_back(b4.achName, b4.cchName);
      const bool dir = b4.attrFile & FILE_DIRECTORY;
      // Hidden, system and directory bits that were not asked for must not turn up: an entry both
      // hidden and system has no place in a search with FILE_HIDDEN alone.
      EXPECT_TRUE(!(b4.attrFile & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY) & ~c.attr)) << level2.back();
      if (c.attr & MUST_HAVE_DIRECTORY) {
        EXPECT_TRUE(dir) << level2.back();
      }
    }
    DosFindClose(h);
    EXPECT_EQ(level1, level2) << "attr " << c.attr;
    // Two empty lists would be equal too, so each case must also find something.
    EXPECT_FALSE(level1.empty()) << "attr " << c.attr;
  }
  // A pattern found only late in a large directory.
  std::vector<std::string> order = HostOrder("big");
  HDIR h = HDIR_CREATE;
  FILEFINDBUF4 buf;
  uint32_t n = 1;
  // The last name in host order serves as the pattern, so the search has to pass every other entry
  // before its one match.
  ASSERT_EQ(DosFindFirst("D:\\big\\" + order.back(), &h, ALL, buf, &n), NO_ERROR);
  EXPECT_EQ(std::string(buf.achName, buf.cchName), order.back());
  EXPECT_EQ(DosFindNext(h, buf, &n), ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindClose(h), NO_ERROR);
}

TEST_F(FindReaders, EndedAbandonedAndReplacedSearchesLeaveNoThreadOrDescriptor) {
  MakeDir("big");
  for (int i = 0; i < 3000; ++i) MakeFile("big/f" + std::to_string(i));
  const size_t tasks = CountEntries("/proc/self/task");
  const size_t fds = CountEntries("/proc/self/fd");
  FILEFINDBUF4 buf;
  uint32_t n = 1;
  auto readSome = [&](HDIR h, int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(DosFindNext(h, buf, &n), NO_ERROR);
  };
  HDIR a = HDIR_CREATE, b = HDIR_CREATE, c = HDIR_CREATE;
  ASSERT_EQ(DosFindFirst("D:\\big\\*", &a, ALL, buf, &n), NO_ERROR);
  readSome(a, 10);
  ASSERT_EQ(DosFindFirst("D:\\big\\*", &b, ALL, buf, &n), NO_ERROR);
  readSome(b, 500);
  ASSERT_EQ(DosFindFirst("D:\\big\\*", &c, ALL, buf, &n), NO_ERROR);
  int rest = 0;
  while (DosFindNext(c, buf, &n) == NO_ERROR) ++rest;
  EXPECT_EQ(rest, 3001);   // after ".": "..", and every file
  EXPECT_EQ(DosFindNext(c, buf, &n), ERROR_NO_MORE_FILES);
  // The same handle again: the search under it ends and a new one starts.
  HDIR again = b;
  // A handle other than HDIR_CREATE is used again, not replaced. A single close of b then ends the
  // new search, and the first name shows that the new pattern counts.
  ASSERT_EQ(DosFindFirst("D:\\big\\f1*", &again, ALL, buf, &n), NO_ERROR);
  EXPECT_EQ(again, b);
  EXPECT_EQ(std::string(buf.achName, 2), "f1");
  EXPECT_EQ(DosFindClose(a), NO_ERROR);
  EXPECT_EQ(DosFindClose(b), NO_ERROR);
  EXPECT_EQ(DosFindClose(c), NO_ERROR);
  EXPECT_EQ(DosFindClose(a), ERROR_INVALID_HANDLE);
  // No waiting here, unlike for the threads: descriptors must be gone once DosFindClose returns.
  EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
  // A joined thread may stay listed for a moment.
  for (int i = 0; i < 100 && CountEntries("/proc/self/task") > tasks; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(CountEntries("/proc/self/task"), tasks);
}

// Sets TZ for one test and restores it.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // The old value is copied before setenv, which may make the pointer from getenv invalid.
    if (const char* old = getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    // An empty saved_ means TZ was not set at all, which differs from being set to an empty
    // string. tzset makes the C library take up the change.
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(FindDates, TheDayCacheGivesWhatTheCLibraryGives) {
  // Lord Howe changes its clocks by half an hour, Kathmandu is 5:45 ahead of UTC, the right/ zone
  // counts leap seconds, and the last is a bare rule 3:30 behind UTC: cases that break arithmetic
  // in whole hours or days of 86400 seconds.
  const char* zones[] = {"UTC0", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu",
                         "right/Europe/Berlin", "<-0330>3:30"};
  for (const char* zone : zones) {
    ZoneScope scope(zone);
    // A fresh cache for each zone, as local dates worked out under one TZ are wrong under another.
    dosimpl::LocalTimeCache cache;
    // 315532800 is the start of 1980 and 4354819200 that of 2108 in UTC, the two ends of packed
    // dates; 1483228800 is the start of 2017, just after a leap second.
    std::vector<int64_t> times = {-1, 0, 315532799, 315532800, 315550000, 4354819199, 4354819200, 4354900000,
                                  int64_t{1} << 41, -(int64_t{1} << 41), 1483228799, 1483228800};
    // Every 53 minutes across 2023 (both changes of summer time), out of order.
    for (int64_t t = 1672531200; t < 1704067200; t += 3180) times.push_back(t % 2 ? t : t + 86400 * 40);
    size_t mismatches = 0;
    for (int64_t t : times) {
      FDATE d1, d2;
      FTIME t1, t2;
      dosimpl::ToPacked(t, d1, t1);
      dosimpl::ToPacked(t, d2, t2, cache);
      if (d1.day != d2.day || d1.month != d2.month || d1.year != d2.year || t1.hours != t2.hours ||
          t1.minutes != t2.minutes || t1.twosecs != t2.twosecs) {
        if (++mismatches <= 3) ADD_FAILURE() << zone << " at " << t;
      }
    }
    EXPECT_EQ(mismatches, 0u) << zone;
  }
}

TEST(FindNames, PlainAsciiNamesStandAsTheyAreAndOthersAsBefore) {
  struct Case { std::string host; bool standIn; } cases[] = {
      {"readme.txt", false}, {"A b~c!{}.x", false}, {std::string(255, 'n'), false},
      {"back\\slash", true}, {"del\x7f", true}, {"tab\tname", true}, {"caf\xC3\xA9", false}, {"bad\xFF", true},
  };
  for (const Case& c : cases) {
    std::string shown = dosimpl::HostToProgramName(c.host);
    // Filled beforehand to show that the old text is replaced, not added to.
    std::string into = "left over from an earlier name";
    dosimpl::HostToProgramNameInto(c.host, into);
    EXPECT_EQ(into, shown) << c.host;
    EXPECT_EQ(dosimpl::NeedsStandIn(c.host), c.standIn) << c.host;
    // Neither half is enough alone: "A b~c!{}.x" has a tilde of its own yet stays unchanged, and
    // "caf\xC3\xA9" changes to its code page form without a tilde.
    EXPECT_EQ(shown.find('~') != std::string::npos && shown != c.host, c.standIn) << c.host;
    EXPECT_EQ(dosimpl::ProgramToHostName(shown), c.host);
  }
}

}  // namespace
