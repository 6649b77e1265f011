// The copy loop over entries, trees, Get File(s) and moves.  The tests of
// the commands drive the real boxes; those of the engines beneath them
// (trees, moves) answer through scripted callbacks.
#include "fileops/file_commands.h"

#include "fileops/fileops_fixture.h"
#include "fileops/fileops_hooks.h"

namespace {

using CopyCommandTest = FileopsTest;

TEST_F(CopyCommandTest, MissingTargetPathIsCreatedOnYes) {
  MakeFile("a.txt", "A");
  FileList list;
  FillList(list, {{"a.txt", 0}}, false);
  Answerer answers({{"Path Does Not Exist", "Y"}});
  EXPECT_EQ(CopyEntries(list, 1, 1, "D:\\new\\deep\\", "D:\\", MODE_SINGLE, 0), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(Read("new/deep/a.txt"), "A");
}

TEST_F(CopyCommandTest, MissingTargetPathDeclinedDoesNothing) {
  MakeFile("a.txt", "A");
  FileList list;
  FillList(list, {{"a.txt", 0}}, false);
  Answerer answers({{"Path Does Not Exist", "N"}});
  EXPECT_EQ(CopyEntries(list, 1, 1, "D:\\new\\", "D:\\", MODE_SINGLE, 0), COPY_DECLINED);
  EXPECT_TRUE(answers.Finish());
  EXPECT_FALSE(Exists("new"));
}

TEST_F(CopyCommandTest, TwoTaggedFilesToANameAskToCreateADirectory) {
  MakeFile("a", "A");
  MakeFile("b", "B");
  FileList list;
  FillList(list, {{"a", 0}, {"b", 0}}, true);
  Answerer answers({{"Multiple Files Selected", "Y"}});
  EXPECT_EQ(CopyEntries(list, 1, 2, "D:\\both", "D:\\", MODE_TAGGED, 0), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(Read("both/a") + Read("both/b"), "AB");

  // One tagged file goes to the new name itself.
  list[2].mark = 0;
  EXPECT_EQ(CopyEntries(list, 1, 2, "D:\\single", "D:\\", MODE_TAGGED, 0), 0);
  EXPECT_EQ(Read("single"), "A");
}

TEST_F(CopyCommandTest, WildcardTargetRenamesByEditNameRules) {
  MakeFile("one.txt", "1");
  MakeFile("two.txt", "2");
  MakeDir("out");
  FileList list;
  FillList(list, {{"one.txt", 0}, {"two.txt", 0}}, true);
  EXPECT_EQ(CopyEntries(list, 1, 2, "D:\\out\\*.bak", "D:\\", MODE_TAGGED, 0), 0);
  EXPECT_EQ(Read("out/one.bak") + Read("out/two.bak"), "12");
}

TEST_F(CopyCommandTest, RestWithoutConfirmOverwritesTheRestOnly) {
  MakeDir("t");
  for (const char* n : {"a", "b", "c"}) {
    MakeFile(n, std::string("new ") + n);
    MakeFile(std::string("t/") + n, "old");
  }
  FileList list;
  FillList(list, {{"a", 0}, {"b", 0}, {"c", 0}}, true);
  {
    Answerer answers({{"Overwrite ?", "R"}});
    EXPECT_EQ(CopyEntries(list, 1, 3, "D:\\t", "D:\\", MODE_TAGGED, 0), 0);
    EXPECT_TRUE(answers.Finish());
  }
  EXPECT_EQ(Read("t/a") + Read("t/b") + Read("t/c"), "new anew bnew c");
  // The next operation asks again.
  Answerer again({{"Overwrite ?", "N"}});
  EXPECT_EQ(CopyEntries(list, 1, 1, "D:\\t", "D:\\", MODE_SINGLE, 0), 0);
  EXPECT_TRUE(again.Finish());
}

TEST_F(CopyCommandTest, CompareIsOfferedOnlyForEqualSizes) {
  MakeFile("same", "12345");
  MakeFile("t1", "abcde");
  MakeFile("t2", "abc");
  {
    Answerer a({{"Overwrite ?", "N"}});
    EXPECT_EQ(AskOverwrite("D:\\same", "D:\\t1", false), 'N');
    ASSERT_TRUE(a.Finish());
    EXPECT_NE(a.step(0).seenScreen.find("Compare"), std::string::npos);
    EXPECT_EQ(a.step(0).seenScreen.find("Rest without"), std::string::npos);
  }
  {
    Answerer a({{"Overwrite ?", "N"}});
    EXPECT_EQ(AskOverwrite("D:\\same", "D:\\t2", true), 'N');
    ASSERT_TRUE(a.Finish());
    EXPECT_EQ(a.step(0).seenScreen.find("Compare"), std::string::npos);
    EXPECT_NE(a.step(0).seenScreen.find("Rest without"), std::string::npos);
  }
  Answerer c({{"Overwrite ?", "C"}, {"Byte mismatch at offset:          0", "\r"}, {"Overwrite ?", "\x1b"}});
  EXPECT_EQ(AskOverwrite("D:\\same", "D:\\t1", false), 27);
  EXPECT_TRUE(c.Finish());
  EXPECT_EQ(AskOverwrite("D:\\same", "D:\\missing", false), 0);
}

TEST_F(CopyCommandTest, PrinterTargetIsWrittenWithoutQuestion) {
  static std::vector<uint8_t> printed;
  printed.clear();
  DosSetPrintSpooler([](uint32_t, const std::vector<uint8_t>& data) -> APIRET {
    printed = data;
    return 0;
  });
  MakeFile("doc", "print me");
  FileList list;
  FillList(list, {{"doc", 0}}, false);
  EXPECT_EQ(CopyEntries(list, 1, 1, "LPT1", "D:\\", MODE_SINGLE, 0), 0);
  DosSetPrintSpooler(nullptr);
  EXPECT_EQ(std::string(printed.begin(), printed.end()), "print me");
}

TEST_F(CopyCommandTest, TreeIsCopiedWithEasAndSubdirectories) {
  MakeDir("src/sub/deeper");
  MakeFile("src/f1", "one");
  MakeFile("src/sub/deeper/f2", "two");
  SetEas("D:\\src\\sub", {Ea("DIRNOTE", "x")});
  MakeDir("dst");
  FileList list;
  FillList(list, {{"src", FILE_DIRECTORY}}, false);
  Answerer answers({{"At Least One Directory", "Y"}});
  EXPECT_EQ(CopyEntries(list, 1, 1, "D:\\dst", "D:\\", MODE_SINGLE, 0), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_NE(answers.step(0).seenScreen.find("D:\\dst\\src\\..."), std::string::npos);
  EXPECT_EQ(Read("dst/src/f1") + Read("dst/src/sub/deeper/f2"), "onetwo");
  ASSERT_EQ(GetEas("D:\\dst\\src\\sub").size(), 1u);
}

// A tree into itself or into its own subdirectory is refused by
// component; a sibling whose name merely starts the same is not.
TEST_F(CopyCommandTest, TreeIntoItselfIsRefusedWith2106) {
  MakeDir("src/sub");
  MakeFile("src/f", "f");
  MakeDir("srcother");
  for (const char* target : {"D:\\src\\sub", "D:\\"}) {
    Script script;
    CopyJob job = Job(script);
    EXPECT_EQ(CopyTree(job, "D:\\", "src", target).result, OpResult::Skipped) << target;
    EXPECT_EQ(script.All(), "notice 2106\n") << target;
  }
  EXPECT_FALSE(Exists("src/sub/src"));
  EXPECT_FALSE(PathWithin("D:\\srcother\\x", "D:\\src"));
  EXPECT_TRUE(PathWithin("d:\\SRC\\sub\\..\\sub", "D:\\src"));
  Script script;
  CopyJob job = Job(script);
  EXPECT_TRUE(CopyTree(job, "D:\\", "src", "D:\\srcother").Done());
  EXPECT_EQ(Read("srcother/src/f"), "f");
}

// Links are copied as links (never followed, so nothing outside the tree
// is read); a named pipe is skipped with a message, never opened.
TEST_F(CopyCommandTest, TreeKeepsLinksAsLinksAndSkipsPipes) {
  MakeDir("src");
  MakeFile("src/f", "f");
  std::filesystem::create_directory(other + "/outside");
  std::ofstream(other + "/outside/secret") << "s";
  std::filesystem::create_directory_symlink(other + "/outside", Host("src/link"));
  std::filesystem::create_symlink("f", Host("src/flink"));
  ASSERT_EQ(mkfifo(Host("src/pipe").c_str(), 0644), 0);
  MakeDir("dst");
  Script script;
  CopyJob job = Job(script);
  EXPECT_TRUE(CopyTree(job, "D:\\", "src", "D:\\dst").Done());
  EXPECT_EQ(script.All(), "notice Named pipe not copied D:\\src\\pipe\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Host("dst/src/link")));
  EXPECT_EQ(std::filesystem::read_symlink(Host("dst/src/link")), other + "/outside");
  EXPECT_TRUE(std::filesystem::is_symlink(Host("dst/src/flink")));
  EXPECT_EQ(std::filesystem::read_symlink(Host("dst/src/flink")), "f");
  EXPECT_EQ(Read("dst/src/f"), "f");
  EXPECT_FALSE(Exists("dst/src/pipe"));
}

// E: is the same directory as D:, so E:\src\sub lies inside D:\src even
// though the names differ.
TEST_F(CopyCommandTest, TreeIntoItselfThroughAnotherDriveIsRefused) {
  MakeDir("src/sub");
  MakeFile("src/f", "f");
  Script script;
  CopyJob job = Job(script);
  EXPECT_EQ(CopyTree(job, "D:\\", "src", "E:\\src\\sub").result, OpResult::Skipped);
  EXPECT_EQ(script.Count("notice 2106"), 1);
  EXPECT_FALSE(Exists("src/sub/src"));
  EXPECT_TRUE(TargetInsideTree("E:\\src\\sub\\src", "D:\\src"));
  EXPECT_FALSE(TargetInsideTree("F:\\src", "D:\\src"));
}

TEST_F(CopyCommandTest, GetFilesWithBarePatternTakesTheCurrentDirectory) {
  MakeDir("here");
  MakeDir("there");
  MakeFile("there/x.dat", "X");
  MakeFile("there/y.dat", "Y");
  MakeFile("there/z.txt", "Z");
  EXPECT_EQ(GetFiles("D:\\there\\*.dat", "D:\\here"), 0);
  EXPECT_EQ(Read("here/x.dat") + Read("here/y.dat"), "XY");
  EXPECT_FALSE(Exists("here/z.txt"));

  // A bare pattern names the current directory: the files are already
  // there, and nothing is copied onto itself.
  Answerer answers({{"same file", "\r"}});
  EXPECT_EQ(GetFiles("*.dat", "D:\\here"), static_cast<int>(COPY_SAME_FILE));
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(Read("here/x.dat"), "X");
}

TEST_F(CopyCommandTest, MoveRenamesAndEmptiesTheMovedNames) {
  MakeFile("a", "A");
  MakeFile("b", "B");
  MakeDir("to");
  FileList list;
  FillList(list, {{"a", 0}, {"b", 0}}, true);
  EXPECT_EQ(MoveEntries(list, 1, 2, "D:\\to", "D:\\", MODE_TAGGED), 0);
  EXPECT_EQ(Read("to/a") + Read("to/b"), "AB");
  EXPECT_FALSE(Exists("a"));
  EXPECT_EQ(RemoveEmptyEntries(list, 2), 0);
}

TEST_F(CopyCommandTest, MoveToAnotherFileSystemIsRefusedWithReason) {
  MakeFile("a", "A");
  FileList list;
  FillList(list, {{"a", 0}}, false);
  Answerer answers({{"Moving renames within one file system only", "\r"}});
  EXPECT_EQ(MoveEntries(list, 1, 1, "F:\\", "D:\\", MODE_SINGLE), static_cast<int>(ERROR_NOT_SAME_DEVICE));
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(Read("a"), "A");
  EXPECT_EQ(EntryName(list[1]), "a");
}

TEST_F(CopyCommandTest, MoveToANonDirectoryShows2116) {
  MakeFile("a", "A");
  FileList list;
  FillList(list, {{"a", 0}}, false);
  Script script;
  MoveJob job{script.Callbacks()};
  OpStatus st = MoveEntries(job, list, 1, 1, "D:\\nothere", "D:\\", MODE_SINGLE);
  EXPECT_EQ(st.rc, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(script.All(), "notice 2116\n");
  EXPECT_EQ(Read("a"), "A");
}

TEST_F(CopyCommandTest, CopyDialogPassesTargetAndOptions) {
  MakeFile("a", "A");
  MakeDir("d");
  FileList list;
  FillList(list, {{"a", 0}}, false);
  // Type the target over the prefilled one, Enter.
  for (char c : std::string("D:\\d")) PushCode(static_cast<uint8_t>(c));
  PushCode(KEY_ENTER);
  EXPECT_EQ(CopyCommand(list, 1, 1, "D:\\elsewhere", "D:\\", MODE_SINGLE), 0);
  EXPECT_EQ(Read("d/a"), "A");
  EXPECT_EQ(LastCopyTarget, "D:\\d\\");
  PushCode(KEY_ESC);
  EXPECT_EQ(CopyCommand(list, 1, 1, "D:\\d", "D:\\", MODE_SINGLE), CANCELLED);
}

// The engine's errors and questions reach the user through the command's
// boxes: the overwrite question, then the Retry box of a failing read
// naming the call and the file.
TEST_F(CopyCommandTest, EngineErrorsShowInTheCommandsBoxes) {
  MakeFile("a", std::string(50000, 'a'));
  MakeDir("t");
  MakeFile("t/a", "old");
  DosTestAddFault({DosFaultCall::Read, ERROR_READ_FAULT, "D:\\a", 0, false, 0, 0});
  FileList list;
  FillList(list, {{"a", 0}}, false);
  Answerer answers({{"Overwrite ?", "Y"}, {"Retry ?", "N"}});
  EXPECT_EQ(CopyEntries(list, 1, 1, "D:\\t", "D:\\", MODE_SINGLE, 0), static_cast<int>(ERROR_READ_FAULT));
  ASSERT_TRUE(answers.Finish());
  EXPECT_NE(answers.step(1).seenScreen.find("DosRead()"), std::string::npos);
  EXPECT_NE(answers.step(1).seenScreen.find("D:\\a"), std::string::npos);
  EXPECT_EQ(Read("t/a"), "old");
  DosTestClearFaults();

  // An Esc while the copy runs asks "Continue ?"; No cancels it and the
  // old target stays.
  PanelSwitch.confirm = false;
  PushCode(KEY_ESC);
  Answerer stop({{"Continue ?", "N"}});
  EXPECT_EQ(CopyEntries(list, 1, 1, "D:\\t", "D:\\", MODE_SINGLE, 0), CANCELLED);
  EXPECT_TRUE(stop.Finish());
  EXPECT_EQ(Read("t/a"), "old");
}

// A failed entry of a tagged move asks whether to go on; the moved
// entries leave, the failed one stays.
TEST_F(CopyCommandTest, TaggedMoveGoesOnAfterAFailureWhenAsked) {
  MakeFile("a", "A");
  MakeFile("b", "B");
  MakeFile("c", "C");
  MakeDir("to");
  MakeFile("to/b", "in the way");
  for (bool goOn : {false, true}) {
    FileList list;
    FillList(list, {{"a", 0}, {"b", 0}, {"c", 0}}, true);
    Script script;
    if (goOn) script.errors = {ErrorAnswer::Ignore};
    MoveJob job{script.Callbacks()};
    OpStatus st = MoveEntries(job, list, 1, 3, "D:\\to", "D:\\", MODE_TAGGED);
    EXPECT_EQ(script.Count("error 5 DosMove() b"), 1) << script.All();
    EXPECT_EQ(st.result, goOn ? OpResult::Done : OpResult::Failed);
    EXPECT_EQ(EntryName(list[2]), "b");
    EXPECT_EQ(Exists("c"), !goOn);
    if (goOn) {
      EXPECT_EQ(Read("to/c"), "C");
    }
    std::filesystem::remove(Host("to/a"));
    MakeFile("a", "A");
  }
}

// Alt-T and F4 fill the target from the registered pickers and the dialog
// opens again; Ctrl-Ins appends the entry's name.  Move offers the same
// dialog without Ctrl-Ins.
TEST_F(CopyCommandTest, TargetDialogTakesTreeAndPathListPicks) {
  MakeFile("a", "A");
  MakeDir("picked");
  FileList list;
  FillList(list, {{"a", 0}}, false);
  FileopsUiHooks hooks;
  hooks.treePick = [](std::string& path) {
    path = "D:\\picked";
    return true;
  };
  SetFileopsUiHooks(hooks);
  PushCode(KEY_ALT_T);
  PushCode(KEY_ENTER);
  EXPECT_EQ(CopyCommand(list, 1, 1, "D:\\elsewhere", "D:\\", MODE_SINGLE), 0);
  EXPECT_EQ(Read("picked/a"), "A");

  std::filesystem::remove(Host("picked/a"));
  std::string moveTarget = "D:\\nowhere";
  PushCode(KEY_ALT_T);
  PushCode(KEY_ENTER);
  EXPECT_EQ(MoveCommand(list, 1, 1, moveTarget, "D:\\", MODE_SINGLE), 0);
  EXPECT_EQ(moveTarget, "D:\\picked");
  EXPECT_EQ(Read("picked/a"), "A");
}

// A tree copied onto a file system without EAs: one message for all its
// files, after the copy, never one box per file.
TEST_F(CopyCommandTest, EasTheTargetCannotHoldAreToldOnceForATree) {
  MakeDir("t");
  for (int i = 0; i < 20; ++i) {
    MakeFile("t/f" + std::to_string(i), "x");
    SetEas("D:\\t\\f" + std::to_string(i), {Ea("NOTE", "kept")});
  }
  // The target's file system takes no EAs.
  DosTestAddFault({DosFaultCall::XattrSet, ERROR_EAS_NOT_SUPPORTED, "F:\\", 0, false, 0, 0});
  FileList list;
  FillList(list, {{"t", FILE_DIRECTORY}}, false);
  Answerer answers({{"At Least One Directory", "\r"}, {"EAs or attributes not copied: 20 files", "\r"}});
  EXPECT_EQ(CopyEntries(list, 1, 1, "F:\\", "D:\\", MODE_SINGLE, 0), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(ScreenText().find("EAs not copied"), std::string::npos);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(std::filesystem::exists(other + "/t/f" + std::to_string(i)));
}

}  // namespace
