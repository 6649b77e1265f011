// One file copied: what travels with it, and what every failure leaves.
#include "fileops/copy_engine.h"

#include "fileops/copy_internal.h"
#include "fileops/fileops_fixture.h"
#include "fileops/fileops_hooks.h"

namespace {

using CopyFileTest = FileopsTest;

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
  st.fdateLastWrite = FDATE{12, 6, 21};
  st.ftimeLastWrite = FTIME{10, 30, 14};
  st.fdateCreation = FDATE{1, 2, 20};
  st.attrFile = FILE_READONLY | FILE_HIDDEN | FILE_ARCHIVED;
  ASSERT_EQ(DosSetPathInfo("D:\\src.txt", FIL_STANDARD, st, 0), NO_ERROR);

  CopyStatsReset();
  ASSERT_EQ(CopyFile("D:\\src.txt", "D:\\dst.txt", 0), 0);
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
  EXPECT_EQ(eas[0].name + eas[1].name, ".TYPECOMMENT");
  EXPECT_EQ(Stats.totalBytes, 200000u);
  EXPECT_EQ(Stats.files, 1u);
  EXPECT_EQ(ScratchFiles(""), 0);
}

TEST_F(CopyFileTest, EmptyFileWithEasIsCreatedWithThem) {
  MakeFile("empty", "");
  SetEas("D:\\empty", {Ea("ONLY", "meta")});
  ASSERT_EQ(CopyFile("D:\\empty", "D:\\copy", 0), 0);
  EXPECT_TRUE(Exists("copy"));
  EXPECT_EQ(Read("copy"), "");
  auto eas = GetEas("D:\\copy");
  ASSERT_EQ(eas.size(), 1u);
  EXPECT_EQ(std::string(eas[0].value.begin(), eas[0].value.end()), "meta");
}

TEST_F(CopyFileTest, OverwriteReplacesTargetCompletely) {
  MakeFile("src", "new contents");
  MakeFile("dst", "old contents that were longer");
  SetEas("D:\\dst", {Ea("OLD", "gone")});
  ASSERT_EQ(CopyFile("D:\\src", "D:\\dst", 0), 0);
  EXPECT_EQ(Read("dst"), "new contents");
  EXPECT_TRUE(GetEas("D:\\dst").empty());
  EXPECT_EQ(ScratchFiles(""), 0);
}

// Every failure in the middle of an overwrite leaves the source and the
// old target as they were and no scratch file behind.
TEST_F(CopyFileTest, FailuresLeaveSourceAndOldTargetUntouched) {
  struct Case {
    const char* what;
    void (*arm)();
    std::pair<std::string, std::string> answer;
    int expected;
  };
  const std::vector<Case> cases = {
      {"disk full", [] { DosTestFailWritesAfter(70000); }, {"Retry ?", "N"}, 112},
      {"read error", [] { CopyTestFailReadAt(100000, ERROR_READ_FAULT, true); }, {"Retry ?", "N"}, 30},
      {"write error", [] { CopyTestFailWriteAt(50000, ERROR_WRITE_FAULT, true); }, {"Retry ?", "N"}, 29},
      {"rename", [] { CopyTestFailRename(ERROR_ACCESS_DENIED); }, {"DosMove()", "\r"}, 5},
      {"platform rename", [] { DosTestFailMoveReplace(ERROR_WRITE_FAULT); }, {"DosMove()", "\r"}, 29},
      {"cancel", [] { PushCode(27); }, {"Continue ?", "N"}, CANCELLED},
  };
  const std::string source = Pattern(300000), old = "the old target";
  for (const Case& c : cases) {
    MakeFile("src", source);
    MakeFile("dst", old);
    FlushKeys();
    c.arm();
    Answerer answers({c.answer});
    CopyWindowOpen();
    int rc = CopyFile("D:\\src", "D:\\dst", 0);
    CopyWindowClose();
    EXPECT_TRUE(answers.Finish()) << c.what;
    DosTestClearFaults();
    CopyTestClearFaults();
    EXPECT_EQ(rc, c.expected) << c.what;
    EXPECT_EQ(Read("src"), source) << c.what;
    EXPECT_EQ(Read("dst"), old) << c.what;
    EXPECT_EQ(ScratchFiles(""), 0) << c.what;
  }
}

TEST_F(CopyFileTest, RetryAfterReadErrorCompletesTheCopy) {
  MakeFile("src", Pattern(150000));
  CopyTestFailReadAt(20000, ERROR_READ_FAULT, false);
  Answerer answers({{"Retry ?", "Y"}});
  EXPECT_EQ(CopyFile("D:\\src", "D:\\dst", 0), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(Read("dst"), Read("src"));
}

TEST_F(CopyFileTest, DiskFullOnNewTargetLeavesNothing) {
  MakeFile("src", Pattern(100000));
  DosTestFailWritesAfter(10000);
  Answerer answers({{"Retry ?", "N"}});
  EXPECT_EQ(CopyFile("D:\\src", "D:\\dst", 0), 112);
  EXPECT_TRUE(answers.Finish());
  EXPECT_FALSE(Exists("dst"));
  EXPECT_EQ(ScratchFiles(""), 0);
}

// The same file under another name (here the same directory mapped as a
// second drive) is refused before anything is opened for writing.
TEST_F(CopyFileTest, RefusesTargetThatIsTheSourceItself) {
  MakeFile("a", "precious");
  ASSERT_EQ(link(Host("a").c_str(), Host("hard").c_str()), 0);
  for (const char* target : {"D:\\a", "D:\\.\\A", "E:\\a", "E:\\hard"}) {
    Answerer answers({{"same file", "\r"}});
    EXPECT_EQ(CopyFile("D:\\a", target, 0), static_cast<int>(COPY_SAME_FILE)) << target;
    EXPECT_TRUE(answers.Finish()) << target;
    EXPECT_EQ(Read("a"), "precious");
  }
  MakeFile("b", "other");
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
    Answerer answers({{"Retry ?", "N"}});
    EXPECT_EQ(CopyFile("D:\\src", t, 0), 5) << t;
    EXPECT_TRUE(answers.Finish());
  }
  EXPECT_EQ(Read("ro"), "keep me");
  EXPECT_EQ(ScratchFiles(""), 0);
}

TEST_F(CopyFileTest, FileAclIsCopiedOnlyAfterSuccess) {
  static int calls;
  calls = 0;
  FileopsNetHooks hooks;
  hooks.aclCopy = [](std::string_view, std::string_view) -> APIRET {
    ++calls;
    return 0;
  };
  SetFileopsNetHooks(hooks);
  MakeFile("src", Pattern(50000));
  EXPECT_EQ(CopyFile("D:\\src", "D:\\ok", COPY_FILE_ACL), 0);
  EXPECT_EQ(calls, 1);
  DosTestFailWritesAfter(1000);
  {
    Answerer answers({{"Retry ?", "N"}});
    EXPECT_EQ(CopyFile("D:\\src", "D:\\full", COPY_FILE_ACL), 112);
  }
  EXPECT_EQ(calls, 1);
  SetFileopsNetHooks(FileopsNetHooks{});
}

TEST_F(CopyFileTest, LargeTotalsAndRatesStayCorrect) {
  Stats.totalBytes = (uint64_t{5} << 32);  // beyond 32 bits
  MakeFile("src", Pattern(70000));
  ASSERT_EQ(CopyFile("D:\\src", "D:\\dst", 0), 0);
  EXPECT_EQ(Stats.totalBytes, (uint64_t{5} << 32) + 70000);
  EXPECT_EQ(Grouped10(1234567), " 1.234.567");
}

}  // namespace
