// Delete, attributes and dates, rename, make directory and change case.
#include "fileops/file_commands.h"

#include "fileops/fileops_fixture.h"

namespace {

using EntryOpsTest = FileopsTest;

// Reads the current info first and adds one flag, so the dates and the other attributes are
// written back as they were. A failing ASSERT leaves this helper, not the calling test.
void MakeReadOnly(const std::string& path) {
  FILESTATUS3 st;
  ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, st), NO_ERROR);
  st.attrFile |= FILE_READONLY;
  ASSERT_EQ(DosSetPathInfo(path, FIL_STANDARD, st, 0), NO_ERROR);
}

// One Yes is for the tree and two are for the read-only files. Script answers No once its answers
// run out, so a fourth question, such as one for t/plain, would keep the tree and fail the last
// check.
TEST_F(EntryOpsTest, TreeWithReadOnlyFilesAsksForEachAndRemovesAll) {
  MakeDir("t/a/b");
  MakeFile("t/a/r1", "1");
  MakeFile("t/a/b/r2", "2");
  MakeFile("t/plain", "p");
  MakeReadOnly("D:\\t\\a\\r1");
  MakeReadOnly("D:\\t\\a\\b\\r2");
  Script script;
  script.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
  DeleteJob job = Deletion(script);
  EXPECT_TRUE(DeleteEntry(job, "t", FILE_DIRECTORY, "D:\\").Done());
  // Count matches by prefix, so a question for D:\t\a or D:\t\a\b would be counted here too. A
  // count of 1 shows that subdirectories go without a question of their own.
  EXPECT_EQ(script.Count("ask DeleteDirectory D:\\t"), 1) << script.All();
  EXPECT_EQ(script.Count("ask DeleteReadOnly"), 2) << script.All();
  EXPECT_FALSE(Exists("t"));
}

TEST_F(EntryOpsTest, DirectoryQuestionIsAskedEvenWithConfirmOff) {
  MakeDir("t");
  Script script;
  DeleteJob job = Deletion(script);
  // No answers are scripted, so the one question gets No. Comparing the whole log also shows that
  // nothing else was asked or reported after it.
  job.confirm = false;
  EXPECT_EQ(DeleteEntry(job, "t", FILE_DIRECTORY, "D:\\").result, OpResult::Declined);
  EXPECT_EQ(script.All(), "ask DeleteDirectory D:\\t\n");
  EXPECT_TRUE(Exists("t"));
}

TEST_F(EntryOpsTest, DeclinedReadOnlyFileKeepsItsDirectoriesAndNeverLoops) {
  MakeDir("t/sub");
  MakeFile("t/sub/keep", "k");
  MakeFile("t/go", "g");
  MakeReadOnly("D:\\t\\sub\\keep");
  Script script;
  // Yes goes to the tree and No to the read-only file. The No does not end the walk: t/go is still
  // deleted, while keep holds t/sub and t in place and the overall result becomes Declined.
  script.answers = {Answer::Yes, Answer::No};
  DeleteJob job = Deletion(script);
  EXPECT_EQ(DeleteEntry(job, "t", FILE_DIRECTORY, "D:\\").result, OpResult::Declined);
  // The prefix "ask" counts questions of any kind. A walk that came back to the kept file would
  // ask again and push this above 2.
  EXPECT_EQ(script.Count("ask"), 2);
  EXPECT_EQ(Read("t/sub/keep"), "k");
  EXPECT_FALSE(Exists("t/go"));
}

TEST_F(EntryOpsTest, UndeletableEntryEndsTheWalkOnce) {
  MakeDir("t");
  MakeFile("t/busy", "b");
  // Nothing is checked about zz, because whether the walk reaches it before busy depends on the
  // order of the directory listing.
  MakeFile("t/zz", "z");
  // An open by another program keeps the file from being deleted.
  HFILE h = 0;
  uint32_t action = 0;
  ASSERT_EQ(DosOpen("D:\\t\\busy", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
                    nullptr),
            NO_ERROR);
  Script script;
  script.answers = {Answer::Yes};
  DeleteJob job = Deletion(script);
  OpStatus st = DeleteEntry(job, "t", FILE_DIRECTORY, "D:\\");
  // The open handle is what blocks the delete, so it may be closed only after DeleteEntry has
  // returned.
  DosClose(h);
  EXPECT_EQ(st.result, OpResult::Failed);
  EXPECT_GT(st.rc, 0u);
  // The script has no error answers, so the error callback returns Cancel. One log entry shows
  // that the failure is not reported again for the parent directory that has to stay.
  EXPECT_EQ(script.Count("error"), 1) << script.All();
  EXPECT_TRUE(Exists("t/busy"));
  EXPECT_TRUE(Exists("t"));
}

TEST_F(EntryOpsTest, TreeDeleteRemovesLinksNotWhatTheyPointTo) {
  MakeDir("t");
  std::filesystem::create_directory(other + "/outside");
  std::ofstream(other + "/outside/keep") << "k";
  // The link sits in the tree on D: but points into the directory mapped as F:. A walk that
  // followed it would delete keep, which the last check looks for.
  std::filesystem::create_directory_symlink(other + "/outside", Host("t/link"));
  Script script;
  script.answers = {Answer::Yes};
  DeleteJob job = Deletion(script);
  job.confirm = false;
  EXPECT_TRUE(DeleteEntry(job, "t", FILE_DIRECTORY, "D:\\").Done());
  EXPECT_FALSE(Exists("t"));
  EXPECT_TRUE(std::filesystem::exists(other + "/outside/keep"));
}

TEST_F(EntryOpsTest, NoToOneFileStopsTheMarkedDelete) {
  MakeFile("a", "a");
  MakeFile("b", "b");
  MakeFile("c", "c");
  FileList list;
  FillList(list, {{"a", 0}, {"b", 0}, {"c", 0}}, true);
  // DeleteMarkedCommand updates count and closes up the list as entries go. Deleting a takes count
  // from 3 to 2 and moves b from index 2 to index 1, since the list counts from 1.
  int count = 3;
  // Both questions carry the same marker, and the answerer tells them apart by the changed path on
  // the screen. There is no third step because No ends the command before c is asked about.
  Answerer answers({{"Delete File ?", "Y"}, {"Delete File ?", "N"}});
  EXPECT_EQ(DeleteMarkedCommand(list, count, "D:\\"), CANCELLED);
  EXPECT_TRUE(answers.Finish());
  // The blank after the name makes sure the path shown ends there and is not the start of a longer
  // one.
  EXPECT_NE(answers.step(0).seenScreen.find("D:\\a "), std::string::npos);
  EXPECT_FALSE(Exists("a"));
  EXPECT_TRUE(Exists("b") && Exists("c"));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(EntryName(list[1]), "b");
}

TEST_F(EntryOpsTest, RestWithoutConfirmDeletesTheRest) {
  MakeFile("a", "a");
  MakeFile("b", "b");
  MakeReadOnly("D:\\b");
  FileList list;
  FillList(list, {{"a", 0}, {"b", 0}}, true);
  int count = 2;
  // One R covers both files, including the read-only b. A further question would find no answer
  // and wait for the fixture's watchdog, whose Esc would then spoil the result.
  Answerer answers({{"Delete File ?", "R"}});
  EXPECT_EQ(DeleteMarkedCommand(list, count, "D:\\"), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(Exists("a") || Exists("b"));
}

TEST_F(EntryOpsTest, DateFieldsChangeOnlyTheEnteredParts) {
  struct Case {
    // Both fields have three two-character parts separated by dots, and a blank part keeps the
    // stored value. "31.  .  " therefore changes the day and leaves month 3 and year 41.
    const char* date;
    const char* time;
    // The year counts from 1980, so 41 is 2021. Two typed digits fall in 1981 to 2080: 81 gives 1,
    // 80 gives 100 and 00 gives 20.
    int day, month, year, hours, minutes;
  };
  // Start: 15.03.21 10.20.30 on every stamp.
  const Case cases[] = {
      {"31.  .  ", "  .  .  ", 31, 3, 41, 10, 20},
      {"  .  .81", "  .  .  ", 15, 3, 1, 10, 20},
      {"  .  .80", "  .45.  ", 15, 3, 100, 10, 45},
      {"  .  .00", "23.  .  ", 15, 3, 20, 23, 20},
  };
  MakeFile("f", "x");
  for (const Case& c : cases) {
    FILESTATUS3 st;
    ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, st), NO_ERROR);
    // Puts the start values back on every pass, so a case does not build on the edits of the one
    // before. FTIME takes two-second units first, then minutes and hours: {15, 20, 10} is
    // 10:20:30.
    st.fdateLastWrite = FDATE{15, 3, 41};
    st.ftimeLastWrite = FTIME{15, 20, 10};
    ASSERT_EQ(DosSetPathInfo("D:\\f", FIL_STANDARD, st, 0), NO_ERROR);
    StampEdits edits;
    ASSERT_TRUE(ParseStampEdit(c.date, c.time, edits.lastWrite)) << c.date;
    bool changed = false;
    // The empty attribute text asks for no attribute change, so changed can become true here
    // through the date and time edits alone.
    ASSERT_EQ(ChangeEntryAttributes("D:\\f", edits, "", changed), NO_ERROR);
    EXPECT_TRUE(changed);
    ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, st), NO_ERROR);
    EXPECT_EQ(st.fdateLastWrite.day, c.day) << c.date;
    EXPECT_EQ(st.fdateLastWrite.month, c.month) << c.date;
    EXPECT_EQ(st.fdateLastWrite.year, c.year) << c.date;
    EXPECT_EQ(st.ftimeLastWrite.hours, c.hours) << c.time;
    EXPECT_EQ(st.ftimeLastWrite.minutes, c.minutes) << c.time;
  }
  StampEdit bad;
  EXPECT_FALSE(ParseStampEdit("32.  .  ", "  .  .  ", bad));
  // Blank fields are valid input and give an edit with nothing in it. A caller has to tell this
  // from a parse error: true with Any() false means there is nothing to change.
  EXPECT_TRUE(ParseStampEdit("  .  .  ", "  .  .  ", bad));
  EXPECT_FALSE(bad.Any());
}

TEST_F(EntryOpsTest, AttributeFieldSetsResetsAndRemovesEas) {
  MakeFile("f", "x");
  MakeFile("noeas", "y");
  SetEas("D:\\f", {Ea("A", "1"), Ea("B", "2")});
  bool changed = false;
  // A plain letter sets an attribute and a minus before it resets it. X stands for the extended
  // attributes, so "HR -X" sets hidden and read-only and removes both A and B.
  ASSERT_EQ(ChangeEntryAttributes("D:\\f", StampEdits{}, "HR -X", changed), NO_ERROR);
  EXPECT_TRUE(changed);
  FILESTATUS3 st;
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, st), NO_ERROR);
  EXPECT_EQ(st.attrFile & (FILE_HIDDEN | FILE_READONLY), FILE_HIDDEN | FILE_READONLY);
  EXPECT_TRUE(GetEas("D:\\f").empty());
  // The parts need no blank between them: "-R-H" resets both attributes. It also shows that a file
  // already read-only can still be changed.
  ASSERT_EQ(ChangeEntryAttributes("D:\\f", StampEdits{}, "-R-H", changed), NO_ERROR);
  ASSERT_EQ(DosQueryPathInfo("D:\\f", FIL_STANDARD, st), NO_ERROR);
  EXPECT_EQ(st.attrFile & (FILE_HIDDEN | FILE_READONLY), 0u);

  // "-X" on a file without EAs changes nothing and says nothing.
  ASSERT_EQ(ChangeEntryAttributes("D:\\noeas", StampEdits{}, "-X", changed), NO_ERROR);
  // The test does not clear changed between the calls and last saw it true, so the false must have
  // been stored by ChangeEntryAttributes.
  EXPECT_FALSE(changed);
}

TEST_F(EntryOpsTest, RenameToOtherCaseRenames) {
  MakeFile("name.txt", "n");
  std::string newName;
  // The keys are queued before the dialog opens, and RenameCommand then reads them from the queue.
  // This needs no second thread because no message box comes in between.
  for (char c : std::string("NAME.TXT")) PushCode(static_cast<uint8_t>(c));
  PushCode(KEY_ENTER);
  ASSERT_TRUE(RenameCommand("name.txt", newName, "D:\\"));
  EXPECT_EQ(newName, "NAME.TXT");
  EXPECT_TRUE(std::filesystem::exists(Host("NAME.TXT")));
  // The host must tell upper and lower case apart for this pair of checks. Together they show a
  // rename, not a second file beside the first.
  EXPECT_FALSE(std::filesystem::exists(Host("name.txt")));
}

TEST_F(EntryOpsTest, MakeDirectoryCreatesParentsAndRefusesExisting) {
  MakeDir("there");
  std::string created;
  Answerer answers({{"Directory already exists", "\r"}});
  for (char c : std::string("there\r")) PushCode(static_cast<uint8_t>(c));
  // After the message the dialog opens again: a new name this time.
  std::thread later([] {
    // The delay gives the answerer time to close the message box. Keys pushed at once could be
    // taken by that box instead of by the dialog that opens after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (char c : std::string("x\\y\\z\r")) PushCode(static_cast<uint8_t>(c));
  });
  EXPECT_EQ(MakeDirectoryCommand(created, "D:\\"), 0);
  // A thread that is still joinable when destroyed ends the whole process. The check above is an
  // EXPECT, which does not return, so the join is always reached.
  later.join();
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(created, "x\\y\\z");
  EXPECT_TRUE(std::filesystem::is_directory(Host("x/y/z")));
}

TEST_F(EntryOpsTest, ChangeCaseOfMarkedEntriesAsksAndSkips) {
  MakeFile("Alpha", "a");
  MakeFile("Beta", "b");
  FileList list;
  FillList(list, {{"Alpha", 0}, {"Beta", 0}}, true);
  // L picks lower case for the run, then each entry has its own question. Unlike in the marked
  // delete, No skips one entry and goes on: Alpha stays and Beta becomes beta, in the list as well
  // as on disk.
  Answerer answers({{"Change case of marked entries", "L"}, {"Rename to lower case", "N"},
                    {"Rename to lower case", "Y"}});
  EXPECT_EQ(ChangeCaseCommand(list, 2, "D:\\"), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(EntryName(list[1]), "Alpha");
  EXPECT_EQ(EntryName(list[2]), "beta");
  EXPECT_TRUE(std::filesystem::exists(Host("beta")));
}

// A read-only directory (0555) inside a tree gets the read-only question
// before anything in it goes: Yes deletes it whole, No keeps it whole.
TEST_F(EntryOpsTest, ReadOnlyDirectoryIsAskedForBeforeItsFiles) {
  struct Case {
    Answer answer;
    OpResult result;
    bool keptWhole;
  };
  for (Case c : {Case{Answer::Yes, OpResult::Done, false}, Case{Answer::No, OpResult::Declined, true}}) {
    MakeDir("t/ro/sub");
    MakeFile("t/ro/f", "f");
    MakeFile("t/ro/sub/g", "g");
    MakeFile("t/plain", "p");
    // Mode 0555 has no write permission. Root may write there regardless, so the delete has to run
    // as an unprivileged user for the mode to count.
    ASSERT_EQ(chmod(Host("t/ro").c_str(), 0555), 0);
    int got = AsUnprivileged([&] {
      Script script;
      script.answers = {Answer::Yes, c.answer};   // the tree, then the read-only directory
      DeleteJob job = Deletion(script);
      job.confirm = true;
      OpStatus st = DeleteEntry(job, "t", FILE_DIRECTORY, "D:\\");
      // Packs two findings into the one int that comes back: the result in the tens and the number
      // of questions for t/ro in the units. One question after a Done gives Done * 10 + 1.
      return static_cast<int>(st.result) * 10 + script.Count("ask DeleteReadOnly D:\\t\\ro");
    });
    if (got < 0) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(got, static_cast<int>(c.result) * 10 + 1);
    EXPECT_EQ(Exists("t/ro/f"), c.keptWhole);
    EXPECT_EQ(Exists("t/ro/sub/g"), c.keptWhole);
    EXPECT_EQ(Exists("t"), c.keptWhole);
    // The plain file goes in both cases, as No protects just the read-only directory, what is in
    // it and its parent.
    EXPECT_FALSE(Exists("t/plain"));
    std::error_code ec;
    // After No, t/ro is still 0555 and its entries could not be removed by an ordinary user. After
    // Yes the path is gone, and ec takes the error instead of an exception.
    std::filesystem::permissions(Host("t/ro"), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(Host("t"), ec);
  }
}

// A read-only start of the tree is asked for too; without Confirm it goes
// unasked.
TEST_F(EntryOpsTest, ReadOnlyStartDirectoryIsDeletedAfterTheQuestion) {
  MakeDir("top/in");
  MakeFile("top/in/x", "x");
  ASSERT_EQ(chmod(Host("top").c_str(), 0555), 0);
  int got = AsUnprivileged([&] {
    Script script;
    // This Yes is for the tree question, which comes even without Confirm. A read-only question
    // would get No from the empty script and keep the tree.
    script.answers = {Answer::Yes};
    DeleteJob job = Deletion(script);
    job.confirm = false;
    return static_cast<int>(DeleteEntry(job, "top", FILE_DIRECTORY, "D:\\").result) * 10 +
           script.Count("ask DeleteReadOnly");
  });
  if (got < 0) GTEST_SKIP() << "no unprivileged user to run as";
  // The units digit must be 0, which means no read-only question was asked.
  EXPECT_EQ(got, static_cast<int>(OpResult::Done) * 10);
  EXPECT_FALSE(Exists("top"));
}

// A directory the user may not list: copy and delete say why, and the
// delete keeps it and its parents.
TEST_F(EntryOpsTest, UnreadableDirectoryIsReportedByCopyAndDelete) {
  MakeDir("t/locked");
  MakeFile("t/locked/f", "f");
  MakeFile("t/g", "g");
  // The lambda returns 0 when all is well and otherwise the number of the step that failed, 1 to
  // 5, so a failing run can still be located.
  int got = AsUnprivileged([&] {
    if (chmod(Host("t/locked").c_str(), 0) != 0) return 1;
    Script copying;
    CopyJob job = Job(copying);
    OpStatus copied = CopyTree(job, "D:\\", "t", "F:\\");
    if (copying.Count("error 5 Directory cannot be read (no permission) D:\\t\\locked") != 1) return 2;
    if (copied.result != OpResult::Failed) return 3;
    Script deleting;
    deleting.answers = {Answer::Yes, Answer::Yes};   // the tree; the directory is read-only too
    DeleteJob del = Deletion(deleting);
    OpStatus st = DeleteEntry(del, "t", FILE_DIRECTORY, "D:\\");
    if (deleting.Count("error 5 Directory cannot be read (no permission) D:\\t\\locked") != 1) return 4;
    return st.result == OpResult::Failed ? 0 : 5;
  });
  if (got < 0) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(Exists("t/locked"));
  // Gives access back so that f can be looked up and TearDown can remove the directory. TearDown
  // itself restores permissions on the two top directories only.
  chmod(Host("t/locked").c_str(), 0755);
  EXPECT_TRUE(Exists("t/locked/f"));
}

// The name shown for the one entry of D:\ that fits spec.
std::string Shown(const std::string& spec) {
  HDIR h = HDIR_CREATE;
  FILEFINDBUF3 buf;
  // One entry is enough, so the search is closed right after the first find. When nothing fits
  // there is no handle to close and the result is empty.
  uint32_t n = 1;
  if (DosFindFirst("D:\\" + spec, &h, FILE_NORMAL, buf, &n) != NO_ERROR) return "";
  DosFindClose(h);
  return std::string(buf.achName, buf.cchName);
}

// Shift-F7, Ctrl-F7 and F7 on a name shown under a stand-in change the
// case of the host name's own letters; the real name is never lost.
TEST_F(EntryOpsTest, CaseChangeOfAStandInKeepsTheRealName) {
  const std::string host = "r\xC3\xA9sum\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC.txt";
  MakeFile(host, "cv");
  FileList list;
  FillList(list, {{Shown("*.txt"), 0}}, false);
  ASSERT_NE(EntryName(list[1]).find('~'), std::string::npos);
  // The flag is true for upper case and false for lower. Upper case turns the bytes C3 A9 into C3
  // 89 and leaves the three-byte sequences alone, so the later change to lower case gives back the
  // exact start name.
  ASSERT_EQ(ChangeCaseOne(list, 1, true, "D:\\"), 0);
  EXPECT_TRUE(Exists("R\xC3\x89SUM\xC3\x89-\xE6\x97\xA5\xE6\x9C\xAC.TXT"));
  EXPECT_EQ(EntryName(list[1]), Shown("*.TXT"));
  ASSERT_EQ(ChangeCaseOne(list, 1, false, "D:\\"), 0);
  EXPECT_TRUE(Exists(host));
  EXPECT_EQ(Read(host), "cv");

  // F7 with the whole name typed in capitals.
  std::string old = Shown("*.txt"), upper = old, newName;
  // The cast is needed because toupper has undefined behaviour for negative values, which a plain
  // char above 127 can have.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (char c : upper) PushCode(static_cast<uint8_t>(c));
  PushCode(KEY_ENTER);
  ASSERT_TRUE(RenameCommand(old, newName, "D:\\"));
  EXPECT_TRUE(Exists("R\xC3\x89SUM\xC3\x89-\xE6\x97\xA5\xE6\x9C\xAC.TXT"));
  EXPECT_EQ(newName, Shown("*.TXT"));
  // Exactly one entry is left in D:\, so none of the three renames left a copy under another name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 1);
}

// A directory that cannot be listed ends the walk with its code, once
// shown, and keeps what was not reached with all its parents.
TEST_F(EntryOpsTest, TreeDeleteStopsAtADirectoryItCannotList) {
  MakeDir("t/sub");
  MakeFile("t/sub/f", "f");
  MakeFile("t/g", "g");
  // The injected fault makes reading D:\t\sub fail with access denied whoever runs the test, so no
  // unprivileged user is needed here.
  DosTestAddFault({DosFaultCall::DirRead, ERROR_ACCESS_DENIED, "D:\\t\\sub", 0, false, 0, 0});
  Script script;
  script.answers = {Answer::Yes};
  DeleteJob job = Deletion(script);
  OpStatus st = DeleteEntry(job, "t", FILE_DIRECTORY, "D:\\");
  EXPECT_EQ(st.result, OpResult::Failed);
  EXPECT_EQ(st.rc, ERROR_ACCESS_DENIED);
  EXPECT_EQ(script.Count("error 5 DosFindNext() D:\\t\\sub"), 1) << script.All();
  // That f can still be read shows that t/sub and t were kept as well.
  EXPECT_EQ(Read("t/sub/f"), "f");
}

}  // namespace
