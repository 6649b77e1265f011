// The editor command and Edit file: where the command comes from, how a
// program is found, and what the user is told when it fails.
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "system/system_fixture.h"

namespace {

// Follows an editor command from its source to the running program: DetermineEditor picks it into
// the global Editor.command, EditorWords splits it and takes out the session switch, and EditFile
// and StartProgram find a program and run it. SpecifyEditor lets the user replace the command. The
// sources are process-wide environment variables and ConfigText, so the fixture saves the
// variables, clears the editor ones and puts them back afterwards. Shell scripts stand in for
// editors and leave their marks in files the tests read back.
class EditorTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    for (const char* v : {"QEVEDIT", "VISUAL", "EDITOR", "PATH"}) {
      const char* now = std::getenv(v);
      // nullopt records a variable that was not set, which TearDown must unset again rather than
      // set to an empty string.
      saved.emplace_back(v, now != nullptr ? std::optional<std::string>(now) : std::nullopt);
      // PATH is saved too but stays set, since programs are still looked up along it.
      if (std::string(v) != "PATH") unsetenv(v);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    SystemTest::TearDown();
  }
  // An executable script in the other directory (never the browsed one).
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = other + "/" + name;
    // The temporary stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is started.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(EditorTest, TheCommandComesFromQevEditThenTheConfigurationThenVisualAndEditor) {
  struct Case {
    const char* qevedit;
    const char* section;
    const char* visual;
    const char* editor;
    const char* expected;
  };
  // Rows two to four each drop the source that won in the row above; the last shows that a QEVEDIT
  // of blanks counts as not set.
  const Case cases[] = {
      {"Q.EXE /FS", "ED.EXE", "vim", "nano", "Q.EXE /FS"},
      {nullptr, "ED.EXE /PM", "vim", "nano", "ED.EXE /PM"},
      {nullptr, nullptr, "vim -n", "nano", "vim -n"},
      {nullptr, nullptr, nullptr, "nano", "nano"},
      {"   ", nullptr, nullptr, "nano", "nano"},
  };
  for (const Case& c : cases) {
    ForgetEditor();
    c.qevedit ? setenv("QEVEDIT", c.qevedit, 1) : unsetenv("QEVEDIT");
    c.visual ? setenv("VISUAL", c.visual, 1) : unsetenv("VISUAL");
    c.editor ? setenv("EDITOR", c.editor, 1) : unsetenv("EDITOR");
    ConfigText = c.section ? std::string("[Editor]\n") + c.section + "\n" : "";
    EXPECT_EQ(DetermineEditor(), 0);
    EXPECT_EQ(Editor.command, c.expected);
  }
}

TEST_F(EditorTest, SessionWordsSelectTheTypeAndAreNotPassedOn) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
    int type;
  };
  // /fs gives type 1, /WIN 2 and /PM 3, and a command without such a word gives 0. Other words
  // stay, even those that start with a slash or a dash.
  const Case cases[] = {
      {"E.EXE /PM", {"E.EXE"}, 3},
      {"/usr/bin/vim -n /fs", {"/usr/bin/vim", "-n"}, 1},
      {"Q.EXE /WIN", {"Q.EXE"}, 2},
      {"emacs -nw", {"emacs", "-nw"}, 0},
  };
  for (const Case& c : cases) {
    int type = -1;
    EXPECT_EQ(EditorWords(c.command, type), c.words) << c.command;
    EXPECT_EQ(type, c.type) << c.command;
  }
}

TEST_F(EditorTest, AValueTooLongForTheCommandIsReportedAndIgnoredNotCut) {
  setenv("QEVEDIT", std::string(300, 'x').c_str(), 1);
  setenv("EDITOR", "nano", 1);
  Answerer answers({{"QEVEDIT", "\r"}});
  // The error is returned although the search goes on and nano is taken from EDITOR.
  EXPECT_EQ(DetermineEditor(), static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(Editor.command, "nano");
}

TEST_F(EditorTest, TheEditorEditsTheFileByItsPathAndTheScreenComesBack) {
  MakeFile("my note.txt", "first\n");
  setenv("EDITOR", Script("ed.sh", "echo added >> \"$1\"").c_str(), 1);
  WriteStrAt("PANEL TEXT", 5, 5);
  // The quotes are there because the name has a space; they must not reach the script as part of
  // $1. The 6 is the length of the text "first" and its newline.
  EXPECT_EQ(EditFile("\"my note.txt\"", 6), 0);
  EXPECT_EQ(Read("my note.txt"), "first\nadded\n");
  EXPECT_NE(ScreenText().find("PANEL TEXT"), std::string::npos);
}

TEST_F(EditorTest, AFileOverFiveHundredKilobytesAsksFirstAndNoCancels) {
  MakeFile("big.txt", std::string(600000, 'b'));
  setenv("EDITOR", Script("ed.sh", "echo added >> \"$1\"").c_str(), 1);
  Answerer no({{"Filesize greater than 500 KB", "N"}});
  EXPECT_EQ(EditFile("big.txt", 600000), CANCELLED);
  EXPECT_TRUE(no.Finish());
  EXPECT_EQ(Read("big.txt").size(), 600000u);
  Answerer yes({{"Filesize greater than 500 KB", "Y"}});
  EXPECT_EQ(EditFile("big.txt", 600000), 0);
  EXPECT_TRUE(yes.Finish());
  EXPECT_EQ(Read("big.txt").size(), 600006u);
}

TEST_F(EditorTest, AMissingEditorIsNamedAndANonZeroExitIsTold) {
  MakeFile("a.txt", "a");
  setenv("EDITOR", "no-such-editor-here", 1);
  Answerer missing({{"no-such-editor-here", "\r"}});
  EXPECT_EQ(EditFile("a.txt", 1), static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(missing.Finish());

  ForgetEditor();
  setenv("EDITOR", Script("fail.sh", "exit 3").c_str(), 1);
  Answerer failed({{"ended with exit code 3", "\r"}});
  // The editor did start, so its exit code 3 is only shown and the result stays 0.
  EXPECT_EQ(EditFile("a.txt", 1), 0);
  EXPECT_TRUE(failed.Finish());
}

// A configured tool is looked up along PATH only: a program of the same
// name in the browsed directory never runs.
TEST_F(EditorTest, AProgramPlantedInTheBrowsedDirectoryIsNotRun) {
  MakeFile("a.txt", "a");
  std::string planted = Host("planted");
  std::ofstream(planted) << "#!/bin/sh\ntouch " << Host("ran") << "\n";
  chmod(planted.c_str(), 0755);
  setenv("EDITOR", "planted", 1);
  setenv("PATH", "/usr/bin:/bin", 1);
  // Makes the browsed directory the working one too, so a lookup that tried the current directory
  // would find the script and create ran.
  ASSERT_EQ(chdir(root.c_str()), 0);
  Answerer missing({{"planted", "\r"}});
  EXPECT_EQ(EditFile("a.txt", 1), static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(missing.Finish());
  EXPECT_FALSE(Exists("ran"));
  ASSERT_EQ(chdir("/"), 0);
}

// A name without extension that exists only as a .CMD file on PATH runs
// that file, with the parameters as separate arguments.
TEST_F(EditorTest, AProgramFoundWithItsCmdExtensionRunsWithItsParameters) {
  std::string bin = other + "/bin";
  std::filesystem::create_directory(bin);
  std::string script = bin + "/tool.CMD";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " << Host("args") << "\n";
  chmod(script.c_str(), 0755);
  setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  // The two blanks separate the arguments once, and the semicolon stays inside the second one
  // instead of ending a shell command.
  EXPECT_EQ(StartProgram("tool", "one  two;rm", 2), 0);
  EXPECT_EQ(Read("args"), "[one]\n[two;rm]\n");
  EXPECT_EQ(LastSessionType, 2);
  Answerer missing({{"KELDAR/2  : nothing-like-it", "\r"}});
  EXPECT_EQ(StartProgram("nothing-like-it", "", 0), static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(missing.Finish());
}

TEST_F(EditorTest, SpecifyEditorKeepsTheCommandAsTypedAndWhole) {
  const std::string longer = "/usr/bin/vim -n -c 'set nowrap' --not-a-real-option-to-pass-thirty";
  ASSERT_GT(longer.size(), 30u);
  setenv("QEVEDIT", longer.c_str(), 1);
  Answerer keep({{"Specify Editor", "\r"}});
  EXPECT_EQ(SpecifyEditor(), 0);
  EXPECT_TRUE(keep.Finish());
  EXPECT_EQ(Editor.command, longer);
  // \x19 empties the field first; without it the new text would not replace the old command.
  Answerer typed({{"Specify Editor", "\x19" "vim -n\r"}});
  EXPECT_EQ(SpecifyEditor(), 0);
  EXPECT_TRUE(typed.Finish());
  EXPECT_EQ(Editor.command, "vim -n");
  Answerer esc({{"Specify Editor", "\x19" "other\x1b"}});
  EXPECT_EQ(SpecifyEditor(), CANCELLED);
  EXPECT_TRUE(esc.Finish());
  EXPECT_EQ(Editor.command, "vim -n");
}

}  // namespace
