// Execute: the [Ext] associations, the parameters a program gets (as
// arguments, never through a shell), and what the user sees when a
// program is missing or ends with a return code.
#include <sys/stat.h>

#include <cstdlib>

#include <string>

#include "core/runtime/config.h"
#include "fileops/execute.h"
#include "fileops/path_list.h"
#include "fileops_fixture.h"
#include "platform/ses/session.h"

namespace {

// Adds two things to the base fixture: an empty configuration for each test and REC.SH, which
// records its arguments so that tests can check exactly how they were split.
class ExecuteTest : public FileopsTest {
 protected:
  // The base must run first because it creates the directory that Script writes into. ConfigText
  // outlives a single test, so it is cleared here and again in TearDown.
  void SetUp() override {
    FileopsTest::SetUp();
    ConfigText.clear();
    // Writes each argument in brackets, one a line, to argv.out beside it.
    Script("REC.SH", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$(dirname \"$0\")/argv.out\"\n");
  }
  void TearDown() override {
    ConfigText.clear();
    FileopsTest::TearDown();
  }
  void Script(const std::string& name, const std::string& text) const {
    MakeFile(name, text);
    // The execute permission is what makes a file a program here; its extension is not enough, as
    // the NOTES.CMD test shows.
    chmod(Host(name).c_str(), 0755);
  }
};

TEST_F(ExecuteTest, AssociationsOfTheExtSection) {
  ConfigText =
      "[Ext]\n"
      ".TXT = D:\\EDIT.SH, -a -b , --end\n"
      ".LOG = D:\\VIEW.SH\n"
      ".DAT = D:\\DAT.SH,,-z\n"
      ".NIL = ,-a,-b\n";
  // The line is split at its commas and the blanks around each part are dropped, so " -a -b "
  // becomes "-a -b". Extensions match in any case and are taken from the last path part:
  // D:\DIR.TXT\file has none. The .inf file finds VIEW.EXE although the section has no line for
  // it.
  struct Case {
    const char* file;
    bool found;
    const char* program;
    const char* before;
    const char* after;
  } cases[] = {
      {"readme.txt", true, "D:\\EDIT.SH", "-a -b", "--end"},
      {"D:\\DIR.X\\Notes.TxT", true, "D:\\EDIT.SH", "-a -b", "--end"},
      {"a.log", true, "D:\\VIEW.SH", "", ""},  // a line without commas: the program alone
      {"b.dat", true, "D:\\DAT.SH", "", "-z"},
      {"c.nil", false, "", "", ""},            // no program: no association
      {"manual.inf", true, "VIEW.EXE", "", ""},
      {"noext", false, "", "", ""},
      {"dot.", false, "", "", ""},
      {"D:\\DIR.TXT\\file", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A fresh Association for each case, so the empty fields expected when nothing is found cannot
    // be left over from an earlier case.
    Association a;
    EXPECT_EQ(AssociationFor(c.file, a), c.found);
    EXPECT_EQ(a.program, c.program);
    EXPECT_EQ(a.before, c.before);
    EXPECT_EQ(a.after, c.after);
  }
}

TEST_F(ExecuteTest, ParametersAsArgumentsAndAsACommandLine) {
  // The flag marks a path. Text may hold several arguments and is split at blanks outside quotes,
  // while a path stays one argument whatever characters it holds.
  Params p = {{"-x \"two words\"", false}, {"a;rm -rf x.txt", true}, {"-y", false}};
  EXPECT_EQ(ParamsText(p), "-x \"two words\" \"a;rm -rf x.txt\" -y");
  auto texts = [](const std::vector<SESARG>& args) {
    std::string out;
    for (const SESARG& a : args) out += (a.path ? "path:" : "text:") + a.text + "\n";
    return out;
  };
  EXPECT_EQ(texts(ParamsArguments(p)), "text:-x\ntext:two words\npath:a;rm -rf x.txt\ntext:-y\n");
  // After /C the rest is kept as one piece, "cat -n", because the shell and not this code has to
  // split it. The path keeps its own mark so that it can be quoted separately.
  Params shell = {{" /C cat -n ", false}, {"it's $(x).txt", true}, {"| wc", false}};
  EXPECT_EQ(texts(CommandProcessorArguments(shell)), "text:/C\ntext:cat -n\npath:it's $(x).txt\ntext:| wc\n");
  Params plain = {{"it's.sh", true}};
  EXPECT_EQ(texts(CommandProcessorArguments(plain)), "path:it's.sh\n");
}

TEST_F(ExecuteTest, AltEnterStartsTheAssociationWithArgumentsBeforeAndAfter) {
  ConfigText = "[Ext]\n.DAT = D:\\REC.SH, -x, -y\n";
  // A shell would split this name at the semicolon, remove x.txt and create made. The checks on
  // those two files show that none of it was run.
  const std::string name = "a;rm -rf x.txt $(touch made).dat";
  MakeFile(name, "data");
  MakeFile("x.txt", "keep");
  Answerer answer({{"Arguments", "\r"}});
  EXPECT_EQ(ExecuteCommand(name, 1), 0);
  EXPECT_TRUE(answer.Finish());
  // The program gets the host path and not the D: form, in one bracket pair and therefore as one
  // argument.
  EXPECT_EQ(Read("argv.out"), "[-x]\n[" + Host(name) + "]\n[-y]\n");
  EXPECT_TRUE(Exists("x.txt"));
  EXPECT_FALSE(Exists("made"));
  // The program joins the program list; Alt-Enter on a file without an
  // association offers it again.
  EXPECT_EQ(ProgramListEntries().front(), "D:\\REC.SH");
  MakeFile("plain.zzz", "");
  Answerer again({{"Arguments", "\r"}});
  EXPECT_EQ(ExecuteCommand("plain.zzz", 1), 0);
  EXPECT_TRUE(again.Finish());
  // The earlier -x and -y come along with the program although .zzz has no association.
  EXPECT_EQ(Read("argv.out"), "[-x]\n[" + Host("plain.zzz") + "]\n[-y]\n");
}

TEST_F(ExecuteTest, EnterRunsTheAssociationOrTheFileItself) {
  ConfigText = "[Ext]\n.DAT = D:\\REC.SH\n";
  MakeFile("my file.dat", "");
  {
    Answerer answer({{"Parameters :", "\r"}});
    EXPECT_EQ(ExecuteCommand("my file.dat", 0), 0);
    EXPECT_TRUE(answer.Finish());
    EXPECT_EQ(Read("argv.out"), "[" + Host("my file.dat") + "]\n");
  }
  // The script itself, from the panel's directory, with typed parameters.
  MakeDir("SUB");
  Script("SUB/run me.sh", "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > ../sub.out\n");
  ASSERT_EQ(DosSetCurrentDir("D:\\SUB"), NO_ERROR);
  Answerer answer({{"Parameters :", "one \"two three\"\r"}});
  EXPECT_EQ(ExecuteCommand("run me.sh", 0), 0);
  EXPECT_TRUE(answer.Finish());
  EXPECT_EQ(Read("sub.out"), "[one]\n[two three]\n");
}

TEST_F(ExecuteTest, AProgramThatDoesNotExistIsNamed) {
  ConfigText = "[Ext]\n.DAT = D:\\NOPE.SH,,\n";
  MakeFile("f.dat", "");
  // The second step closes the error box, which names the missing program. The error code is also
  // returned to the caller.
  Answerer answer({{"Parameters :", "\r"}, {"NOPE.SH", "\r"}});
  EXPECT_EQ(ExecuteCommand("f.dat", 0), static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(answer.Finish());
  EXPECT_NE(answer.step(1).seenScreen.find("cannot find the file"), std::string::npos);
}

TEST_F(ExecuteTest, AFileThatIsNoProgramIsRefusedWhateverItsName) {
  MakeFile("NOTES.CMD", "echo hi\n");  // no execute permission
  Answerer answer({{"Parameters :", "\r"}, {"NOTES.CMD", "\r"}});
  EXPECT_EQ(ExecuteCommand("NOTES.CMD", 0), static_cast<int>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(answer.Finish());
}

TEST_F(ExecuteTest, AReturnCodeIsShownAndTheScreenRestored) {
  Script("FAIL.SH", "#!/bin/sh\nexit 7\n");
  WriteStrAt("panel text", 3, 5);
  // Row 0 holds the clock, which the boxes bring up.
  auto below = [] { std::string s = ScreenText(); return s.substr(s.find('\n')); };
  // Taken before the command runs, so the last check can show that the boxes and the program left
  // the panel text as it was.
  std::string before = below();
  Answerer answer({{"Parameters :", "\r"}, {"Return code: 7", "\r"}});
  // The result is 0 because the program did start. Its own return code 7 is shown to the user but
  // not passed on.
  EXPECT_EQ(ExecuteCommand("FAIL.SH", 0), 0);
  EXPECT_TRUE(answer.Finish());
  EXPECT_NE(answer.step(1).seenScreen.find("FAIL.SH"), std::string::npos);
  EXPECT_EQ(below(), before);
}

TEST_F(ExecuteTest, TheCommandProcessorGetsTheNameQuotedForTheShell) {
  const char* old = std::getenv("SHELL");
  // Copied because the pointer from getenv may no longer be valid after setenv.
  std::string saved = old ? old : "";
  setenv("SHELL", "/bin/sh", 1);
  // The file name goes between the text before and the text after it, so the shell sees printf,
  // the quoted name and then the redirection. The redirection has to work while $(touch made) in
  // the name must not.
  ConfigText = "[Ext]\n.SHQ = cmd.exe, /C printf '[%s]\\n', > got.txt\n";
  const std::string name = "it's $(touch made).shq";
  MakeFile(name, "");
  Answerer answer({{"Arguments", "\r"}});
  EXPECT_EQ(ExecuteCommand(name, 1), 0);
  EXPECT_TRUE(answer.Finish());
  EXPECT_EQ(Read("got.txt"), "[" + Host(name) + "]\n");
  EXPECT_FALSE(Exists("made"));
  if (old) {
    setenv("SHELL", saved.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
}

TEST_F(ExecuteTest, F4PutsAProgramOfTheListIntoTheField) {
  ProgramListAdd("D:\\REC.SH");
  // F4 opens the list with the newest program, D:\REC.SH, on top. Down moves to the next entry,
  // CMD.EXE, and Enter puts it into the field that the answerer waits for.
  for (int key : {KEY_F4, KEY_DOWN, KEY_ENTER}) PushCode(key);
  Answerer answer({{"Program : CMD.EXE ", "\x1b"}});
  EXPECT_EQ(ExecuteCommand("", 0), CANCELLED);
  EXPECT_TRUE(answer.Finish());
}

TEST_F(ExecuteTest, EscOrABlankProgramRunsNothing) {
  Answerer esc({{"Parameters :", "\x1b"}});
  EXPECT_EQ(ExecuteCommand("REC.SH", 0), CANCELLED);
  EXPECT_TRUE(esc.Finish());
  Answerer blank({{"Parameters :", "\r"}});
  // Enter with an empty program field counts as cancelled, the same result as Esc, so the caller
  // sees no error.
  EXPECT_EQ(ExecuteCommand("", 0), CANCELLED);
  EXPECT_TRUE(blank.Finish());
  EXPECT_FALSE(Exists("argv.out"));
}

}  // namespace
