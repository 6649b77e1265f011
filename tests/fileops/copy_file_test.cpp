// One file copied: what travels with it, and what every failure leaves.
#include <cstdio>

#include "fileops/copy_engine.h"

#include "fileops/copy_internal.h"
#include "fileops/fileops_fixture.h"
#include "fileops/fileops_hooks.h"
#include "fileops/screen_callbacks.h"
#include "platform/dos/dos_testing.h"

namespace {

using CopyFileTest = FileopsTest;

// Steps of 7 run through all 26 letters, and i / 251 shifts the sequence by one more letter every
// 251 bytes, so a chunk copied to the wrong offset shows up in a compare. At i = 251 the sum is
// 1757 + 1 and gives 'q', where the plain step would give 'p'. The text repeats after 251 * 26 =
// 6526 bytes.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

TEST_F(CopyFileTest, CarriesDataEasDatesAndAttributes) {
  MakeFile("src.txt", Pattern(200000));
  SetEas("D:\\src.txt", {Ea(".TYPE", "text"), Ea("COMMENT", "kept")});
  FILESTATUS3 st;
  ASSERT_EQ(DosQueryPathInfo("D:\\src.txt", FIL_STANDARD, st), NO_ERROR);
  // The fields run day, month, year since 1980, so this is 12 June 2001. The time below runs
  // two-second units, minutes, hours: 14:30:20.
  st.fdateLastWrite = FDATE{12, 6, 21};
  st.ftimeLastWrite = FTIME{10, 30, 14};
  st.fdateCreation = FDATE{1, 2, 20};
  st.attrFile = FILE_READONLY | FILE_HIDDEN | FILE_ARCHIVED;
  ASSERT_EQ(DosSetPathInfo("D:\\src.txt", FIL_STANDARD, st, 0), NO_ERROR);

  // The totals are shared by all copies in the process; without the reset the byte and file counts
  // checked below would include earlier ones.
  CopyStatsReset();
  Script script;
  CopyJob job = Job(script);
  ASSERT_TRUE(CopyFile(job, "D:\\src.txt", "D:\\dst.txt").Done()) << script.All();
  EXPECT_EQ(Read("dst.txt"), Read("src.txt"));
  FILESTATUS3 got;
  ASSERT_EQ(DosQueryPathInfo("D:\\dst.txt", FIL_STANDARD, got), NO_ERROR);
  EXPECT_EQ(got.fdateLastWrite.day, 12);
  EXPECT_EQ(got.fdateLastWrite.year, 21);
  EXPECT_EQ(got.ftimeLastWrite.minutes, 30);
  EXPECT_EQ(got.fdateCreation.month, 2);
  EXPECT_EQ(got.attrFile & (FILE_READONLY | FILE_HIDDEN), FILE_READONLY | FILE_HIDDEN);
  auto eas = GetEas("D:\\dst.txt");
  ASSERT_EQ(eas.size(), 2u);
  // Joining the two names checks both and their order in one compare.
  EXPECT_EQ(eas[0].name + eas[1].name, ".TYPECOMMENT");
  EXPECT_EQ(Stats.totalBytes, 200000u);
  EXPECT_EQ(Stats.files, 1u);
  EXPECT_EQ(ScratchFiles(""), 0);
}

// With no data to move, the target and its EAs must still come into being.
TEST_F(CopyFileTest, EmptyFileWithEasIsCreatedWithThem) {
  MakeFile("empty", "");
  SetEas("D:\\empty", {Ea("ONLY", "meta")});
  Script script;
  CopyJob job = Job(script);
  ASSERT_TRUE(CopyFile(job, "D:\\empty", "D:\\copy").Done());
  EXPECT_TRUE(Exists("copy"));
  EXPECT_EQ(Read("copy"), "");
  auto eas = GetEas("D:\\copy");
  ASSERT_EQ(eas.size(), 1u);
  EXPECT_EQ(std::string(eas[0].value.begin(), eas[0].value.end()), "meta");
}

TEST_F(CopyFileTest, OverwriteReplacesTargetCompletely) {
  MakeFile("src", "new contents");
  // The old target is longer than the 12 new bytes and has an EA the source lacks, so a leftover
  // tail or a merged EA list would both be seen.
  MakeFile("dst", "old contents that were longer");
  SetEas("D:\\dst", {Ea("OLD", "gone")});
  Script script;
  script.answers = {Answer::Yes};
  CopyJob job = Job(script, true);
  ASSERT_TRUE(CopyFile(job, "D:\\src", "D:\\dst").Done());
  EXPECT_EQ(script.Count("ask Overwrite D:\\src"), 1);
  EXPECT_EQ(Read("dst"), "new contents");
  EXPECT_TRUE(GetEas("D:\\dst").empty());
  EXPECT_EQ(ScratchFiles(""), 0);
}

// Every failure in the middle of an overwrite leaves the source and the
// old target as they were and no scratch file behind.
TEST_F(CopyFileTest, FailuresLeaveSourceAndOldTargetUntouched) {
  struct Case {
    const char* what;
    // Null marks the cancel row, which is driven by the script's stopAfter instead of a fault.
    void (*arm)();
    OpResult result;
    APIRET rc;
    const char* logged;  // the error or notice the user was shown
  };
  // The source has 300000 bytes, so the faults at 50000, 70000 and 100000 strike in the middle of
  // the data, while the rename rows strike at the replacing step. The messages for disk full,
  // write and close must name D:\dst, the target the user asked for, and not a scratch file.
  const std::vector<Case> cases = {
      {"disk full", [] { DosTestFailWritesAfter(70000); }, OpResult::Failed, 112, "error 112 DosWrite() D:\\dst"},
      {"read error", [] { DosTestAddFault({DosFaultCall::Read, ERROR_READ_FAULT, "D:\\src", 100000, false, 0, 0}); },
       OpResult::Failed, 30, "error 30 DosRead() D:\\src"},
      {"write error", [] { DosTestAddFault({DosFaultCall::Write, ERROR_WRITE_FAULT, "", 50000, false, 0, 0}); },
       OpResult::Failed, 29, "error 29 DosWrite() D:\\dst"},
      {"rename", [] { DosTestAddFault({DosFaultCall::Rename, ERROR_ACCESS_DENIED, "D:\\dst", 0, false, 0, 0}); },
       OpResult::Failed, 5, "error 5 Replacing the existing file D:\\dst"},
      {"platform rename", [] { DosTestFailMoveReplace(ERROR_WRITE_FAULT); }, OpResult::Failed, 29,
       "error 29 Replacing the existing file D:\\dst"},
      {"close", [] { DosTestAddFault({DosFaultCall::Close, ERROR_WRITE_FAULT, "D:\\", 0, false, 0, 1}); },
       OpResult::Failed, 29, "error 29 DosClose() D:\\dst"},
      {"cancel", nullptr, OpResult::Cancelled, 0, nullptr},
  };
  const std::string source = Pattern(300000), old = "the old target";
  for (const Case& c : cases) {
    // Both files are made anew for each row, so damage from one failure cannot be carried into the
    // checks of the next.
    MakeFile("src", source);
    MakeFile("dst", old);
    if (c.arm) c.arm();
    Script script;
    script.answers = {Answer::Yes};
    if (!c.arm) script.stopAfter = 2;
    CopyJob job = Job(script, true);
    OpStatus st = CopyFile(job, "D:\\src", "D:\\dst");
    // Faults go before the checks, so that neither the reads below nor the next row's setup can
    // run into them.
    DosTestClearFaults();
    EXPECT_EQ(st.result, c.result) << c.what;
    EXPECT_EQ(st.rc, c.rc) << c.what;
    if (c.logged) {
      EXPECT_EQ(script.Count(c.logged), 1) << c.what << "\n" << script.All();
    }
    EXPECT_EQ(Read("src"), source) << c.what;
    EXPECT_EQ(Read("dst"), old) << c.what;
    EXPECT_EQ(ScratchFiles(""), 0) << c.what;
  }
}

// The last step of an overwrite offers Retry like every other step.
TEST_F(CopyFileTest, RetryOfTheReplacingRenameCompletesTheOverwrite) {
  MakeFile("src", "new contents");
  MakeFile("dst", "old");
  // The fault strikes once: the first rename fails with error 32, and the one made after Retry
  // gets through. The single logged error below confirms that.
  DosTestAddFault({DosFaultCall::Rename, ERROR_SHARING_VIOLATION, "D:\\dst", 0, false, 0, 1});
  Script script;
  script.errors = {ErrorAnswer::Retry};
  CopyJob job = Job(script);
  ASSERT_TRUE(CopyFile(job, "D:\\src", "D:\\dst").Done()) << script.All();
  EXPECT_EQ(script.Count("error 32 Replacing the existing file D:\\dst"), 1) << script.All();
  EXPECT_EQ(Read("dst"), "new contents");
  EXPECT_EQ(ScratchFiles(""), 0);
}

TEST_F(CopyFileTest, RetryAfterReadErrorCompletesTheCopy) {
  MakeFile("src", Pattern(150000));
  // The fault lies 20000 bytes into a file of 150000, so the retry happens with part of the data
  // already copied. The hit count below proves that the fault really struck and the test did not
  // pass on an undisturbed copy.
  int fault = DosTestAddFault({DosFaultCall::Read, ERROR_READ_FAULT, "D:\\src", 20000, false, 0, 1});
  Script script;
  script.errors = {ErrorAnswer::Retry};
  CopyJob job = Job(script);
  EXPECT_TRUE(CopyFile(job, "D:\\src", "D:\\dst").Done());
  EXPECT_EQ(DosTestFaultHits(fault), 1u);
  EXPECT_EQ(script.Count("error 30 DosRead()"), 1);
  EXPECT_EQ(Read("dst"), Read("src"));
}

// A full disk may be retried as a whole: the file starts again from its
// first byte once there is room.
TEST_F(CopyFileTest, DiskFullIsRetriedFromTheStartOrLeavesNothing) {
  MakeFile("src", Pattern(100000));
  // Room runs out after 10000 of 100000 bytes. There was no target before, so after the failure
  // neither a partial dst nor a scratch file may exist.
  DosTestFailWritesAfter(10000);
  Script script;
  CopyJob job = Job(script);
  OpStatus st = CopyFile(job, "D:\\src", "D:\\dst");
  EXPECT_EQ(st.result, OpResult::Failed);
  EXPECT_EQ(st.rc, 112u);
  EXPECT_FALSE(Exists("dst"));
  EXPECT_EQ(ScratchFiles(""), 0);

  // Room again before the answer: Retry copies the whole file.
  DosTestFailWritesAfter(10000);
  Script again;
  again.errors = {ErrorAnswer::Retry};
  CopyJob job2 = Job(again);
  // Wraps the script's own error callback: the limit on writes is lifted first, then the script
  // logs the error and answers Retry. With the limit still in place the second attempt would fail
  // as well.
  job2.cb.error = [&again](const OpError& e) {
    DosTestClearFaults();
    return again.Callbacks().error(e);
  };
  EXPECT_TRUE(CopyFile(job2, "D:\\src", "D:\\dst").Done());
  EXPECT_EQ(again.Count("error 112 DosWrite() D:\\dst"), 1);
  EXPECT_EQ(Read("dst"), Read("src"));
}

// The same file under another name (here the same directory mapped as a
// second drive) is refused before anything is opened for writing.
TEST_F(CopyFileTest, RefusesTargetThatIsTheSourceItself) {
  MakeFile("a", "precious");
  ASSERT_EQ(link(Host("a").c_str(), Host("hard").c_str()), 0);
  // The source's own path, a spelling with a dot and another case, the second drive, and a hard
  // link seen through that drive. The last has a different name altogether, so comparing path text
  // could not find it.
  for (const char* target : {"D:\\a", "D:\\.\\A", "E:\\a", "E:\\hard"}) {
    Script script;
    CopyJob job = Job(script, true);
    OpStatus st = CopyFile(job, "D:\\a", target);
    EXPECT_EQ(st.result, OpResult::Failed) << target;
    EXPECT_EQ(st.rc, COPY_SAME_FILE) << target;
    EXPECT_EQ(script.Count("notice Source and target are the same file !"), 1) << target;
    // The job is set up to ask before overwriting, yet no question may appear: the refusal comes
    // first.
    EXPECT_EQ(script.Count("ask"), 0) << target;
    EXPECT_EQ(Read("a"), "precious");
  }
  MakeFile("b", "other");
  // The counterpart: a different file on the other drive must not be taken for the source.
  EXPECT_FALSE(SameFile("D:\\a", "E:\\b"));
}

TEST_F(CopyFileTest, ReadOnlyOrDirectoryTargetIsRefusedAndKept) {
  MakeFile("src", "new");
  MakeFile("ro", "keep me");
  FILESTATUS3 st;
  ASSERT_EQ(DosQueryPathInfo("D:\\ro", FIL_STANDARD, st), NO_ERROR);
  st.attrFile = FILE_READONLY;
  ASSERT_EQ(DosSetPathInfo("D:\\ro", FIL_STANDARD, st, 0), NO_ERROR);
  MakeDir("dir");
  for (const char* t : {"D:\\ro", "D:\\dir"}) {
    Script script;
    CopyJob job = Job(script);
    OpStatus st = CopyFile(job, "D:\\src", t);
    EXPECT_EQ(st.rc, 5u) << t;
    // Both targets fail at the open with error 5, access denied, and the user is told once for
    // each.
    EXPECT_EQ(script.Count("error 5 DosOpen()"), 1) << t;
  }
  EXPECT_EQ(Read("ro"), "keep me");
  EXPECT_EQ(ScratchFiles(""), 0);
}

TEST_F(CopyFileTest, FileAclIsCopiedOnlyAfterSuccess) {
  // The hook captures nothing, so it counts in a static. It is set to 0 here because a static
  // keeps its value when the test is repeated in one process.
  static int calls;
  calls = 0;
  FileopsNetHooks hooks;
  hooks.aclCopy = [](std::string_view, std::string_view) -> APIRET {
    ++calls;
    return 0;
  };
  SetFileopsNetHooks(hooks);
  MakeFile("src", Pattern(50000));
  Script script;
  CopyJob job = Job(script);
  job.options = COPY_FILE_ACL;
  EXPECT_TRUE(CopyFile(job, "D:\\src", "D:\\ok").Done());
  EXPECT_EQ(calls, 1);
  // 1000 bytes of room for a file of 50000: the copy fails, and the hook count must stay at 1.
  DosTestFailWritesAfter(1000);
  EXPECT_EQ(CopyFile(job, "D:\\src", "D:\\full").rc, 112u);
  EXPECT_EQ(calls, 1);
  // The hooks are global and would reach later tests. The checks above are EXPECT, which do not
  // leave the function, so this line runs even when one fails.
  SetFileopsNetHooks(FileopsNetHooks{});
}

TEST_F(CopyFileTest, LargeTotalsAndRatesStayCorrect) {
  // The low 32 bits of this start value are zero, so a sum cut to 32 bits anywhere would end as
  // 70000.
  Stats.totalBytes = (uint64_t{5} << 32);  // beyond 32 bits
  MakeFile("src", Pattern(70000));
  Script script;
  CopyJob job = Job(script);
  ASSERT_TRUE(CopyFile(job, "D:\\src", "D:\\dst").Done());
  EXPECT_EQ(Stats.totalBytes, (uint64_t{5} << 32) + 70000);
  // Ten columns, right-aligned: nine characters and one leading blank.
  EXPECT_EQ(Grouped10(1234567), " 1.234.567");
}

// The copy window with 12 GB written at 250,000 KB/s: the byte counts and
// rates stay in their columns, in the unit that fits.
TEST_F(CopyFileTest, WindowFiguresOfLargeFastCopiesFitTheirFields) {
  CopyStatsReset();
  CopyWindowOpen();
  FileProgress p;
  // 12000000000 / 1048576 is 11444 whole MB, shown as 11.444 with a dot between thousands. The
  // rates are in KB/s: 250000 / 1024 gives 244 MB/s and 120000 / 1024 gives 117.
  p.bytes = 12000000000ull;
  p.currentRate = 250000;
  Stats.totalBytes = 12000000000ull;
  Stats.averageRate = 120000;
  CopyShowFileStart("D:\\big", "F:\\big");
  CopyShowCycle(p, CycleRates{});
  // The screen is read while the window is still open; closing comes before the checks so that a
  // failed one leaves no window behind.
  std::string screen = ScreenText();
  CopyWindowClose();
  EXPECT_NE(screen.find("Bytes written: 11.444 MB  "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Total: 11.444 MB  "), std::string::npos) << screen;
  EXPECT_NE(screen.find("  244  MB/s"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  117  MB/s"), std::string::npos) << screen;
}

// Yes copies over, No keeps the target and goes on, All copies over and
// asks no more in this job, Cancel ends it.
TEST_F(CopyFileTest, OverwriteAnswersDecideEachTarget) {
  for (const char* n : {"a", "b", "c"}) {
    MakeFile(std::string("s") + n, std::string("new ") + n);
    MakeFile(std::string("t") + n, "old");
  }
  struct Case {
    std::vector<Answer> answers;
    const char* contents;  // of ta, tb, tc afterwards
    int asked;
    OpResult last;
  };
  // The contents are the three targets joined: "oldnew bold" is old, new b, old. In the second row
  // two answers serve three files, as All covers the third. In the third row Cancel comes at tb,
  // so tc is never tried.
  const Case cases[] = {
      {{Answer::No, Answer::Yes, Answer::No}, "oldnew bold", 3, OpResult::Skipped},
      {{Answer::Yes, Answer::All}, "new anew bnew c", 2, OpResult::Done},
      {{Answer::No, Answer::Cancel}, "oldoldold", 2, OpResult::Cancelled},
  };
  for (const Case& c : cases) {
    for (const char* n : {"a", "b", "c"}) MakeFile(std::string("t") + n, "old");
    Script script;
    script.answers = c.answers;
    // A new job for each row, since All holds for the rest of its job and would silence the
    // questions of the next row.
    CopyJob job = Job(script, true);
    job.multi = true;
    OpStatus st;
    for (const char* n : {"a", "b", "c"}) {
      st = CopyFile(job, std::string("D:\\s") + n, std::string("D:\\t") + n);
      if (st.result == OpResult::Cancelled) break;
    }
    EXPECT_EQ(Read("ta") + Read("tb") + Read("tc"), c.contents);
    EXPECT_EQ(script.Count("ask Overwrite"), c.asked);
    EXPECT_EQ(st.result, c.last);
  }
}

}  // namespace

// The progress after every cycle: strictly growing to the file's size, a
// file of up to one chunk in one cycle, the ramp in the chunk sizes of the
// window, and every bulk transfer (beyond the largest chunk, at most the
// bulk size) ending on a 64 KiB boundary of the file unless it ends the file.
TEST_F(CopyFileTest, CyclesEndOnTheirBoundariesAndProgressCountsEveryByte) {
  // 64512 is the largest ramp chunk accepted below and 64513 is one byte more. The last size is 3
  // MiB and 777 bytes, so its final transfer ends off a 64 KiB boundary.
  for (size_t size : {size_t{3000}, size_t{4096}, size_t{40000}, size_t{64512}, size_t{64513}, size_t{200000},
                      (size_t{3} << 20) + 777}) {
    MakeFile("src", Pattern(size));
    std::remove(Host("dst").c_str());
    CopyStatsReset();
    Script script;
    CopyJob job = Job(script);
    std::vector<uint64_t> ends;
    job.cb.cycle = [&](FileProgress& p, const CycleRates&) { ends.push_back(p.bytes); };
    ASSERT_TRUE(CopyFile(job, "D:\\src", "D:\\dst").Done()) << script.All();
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of file
    // contents.
    EXPECT_TRUE(Read("dst") == Read("src")) << size;
    EXPECT_EQ(Stats.totalBytes, size);
    // An ASSERT, because back() and front() on an empty vector are undefined.
    ASSERT_FALSE(ends.empty()) << size;
    EXPECT_EQ(ends.back(), size);
    if (size <= CHUNK_LARGEST) {
      EXPECT_EQ(ends.size(), 1u) << size;
    } else {
      EXPECT_EQ(ends.front(), CHUNK_FIRST) << size;
    }
    // Turns the running totals into the length of each cycle: ends of 4096 and 12288 mean moves of
    // 4096 and 8192 bytes.
    uint64_t pos = 0;
    bool bulk = false;
    for (uint64_t end : ends) {
      // Stops at the first total that does not grow; the unsigned subtraction below would
      // otherwise wrap to a huge length.
      ASSERT_GT(end, pos) << size;
      uint64_t moved = end - pos;
      EXPECT_LE(moved, CHUNK_BULK_LARGEST) << size;
      bool last = end == size;
      if (moved > CHUNK_LARGEST) {
        bulk = true;
        if (!last) {
          EXPECT_EQ(end % BULK_ALIGN, 0u) << size << " at " << end;
        }
      } else if (!last && size > CHUNK_LARGEST) {
        // The flag is never cleared within a file, so once a bulk transfer has been seen, only the
        // file's last cycle may be small again.
        EXPECT_FALSE(bulk) << "a ramp chunk after the bulk transfers at " << end;
        EXPECT_TRUE(moved == 4096 || moved == 8192 || moved == 32768 || moved == 64512) << moved;
      }
      pos = end;
    }
    // Keeps the alignment check from passing unused: a file over 1 MiB must have reached the bulk
    // transfers at least once.
    if (size > (size_t{1} << 20)) {
      EXPECT_TRUE(bulk) << size;
    }
  }
}
