// Program execution: argument vectors reach the program unchanged, no
// shell reads them, and the outcomes (exit codes, signals, failures to
// start) come back as codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/ses/run_program.h"
#include "platform/ses/session.h"

namespace {

// Gives each test a fresh temporary directory as drive D:, so that D:\X and root + "/X" are the
// same file. A test writes small shell scripts there, starts them through the Dos calls, and reads
// the files they leave behind to learn what really reached the child.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be an array that can be changed.
    char tmpl[] = "/tmp/keldar-ses-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_EQ(DosConfigureDrives({{'D', root}}), NO_ERROR);
    // Drives are numbered from 1 for A:, which makes D: number 4.
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
    // Writes each argument in brackets, one a line, to argv.out beside it.
    Script("REC.SH", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$(dirname \"$0\")/argv.out\"\n");
  }
  void TearDown() override {
    DosConfigureDrives({});
    std::error_code ec;
    // The form with an error code does not throw, so a failed cleanup cannot break off the
    // teardown.
    std::filesystem::remove_all(root, ec);
  }
  void Script(const std::string& name, const std::string& text, mode_t mode = 0755) const {
    // The unnamed stream is closed at the end of this statement. That matters because a system may
    // refuse to execute a file that is still open for writing.
    std::ofstream(root + "/" + name, std::ios::binary) << text;
    chmod((root + "/" + name).c_str(), mode);
  }
  // A missing file reads as an empty string, so a script that never ran shows up as a mismatch in
  // the comparison.
  std::string Read(const std::string& name) const {
    std::ifstream in(root + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Builds the text REC.SH writes for these arguments: {"a", ""} gives "[a]" and "[]" on two
  // lines. The brackets make empty arguments and stray blanks visible.
  static std::string Bracketed(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& a : args) out += "[" + a + "]\n";
    return out;
  }
  std::string root;
};

TEST_F(SessionTest, ArgumentsReachTheProgramAsGivenWithoutAShell) {
  // Bait for the first argument: a shell reading it would delete this file. The others would
  // create "made" or "out", split "two  words" in two, expand "*" or lose the empty argument.
  std::ofstream(root + "/x.txt") << "keep";
  const std::vector<std::string> args = {"a;rm -rf x.txt", "$(touch made).txt", "`touch made`", "two  words",
                                         "it's", "*", "", "a\"b", "|&>out"};
  std::vector<SESARG> given;
  // False marks plain text that is passed on as it is; true marks a file name to be turned into
  // its host name.
  for (const std::string& a : args) given.push_back({a, false});
  RESULTCODES result;
  // The return value only says whether the program could be started. How it ended is in result.
  ASSERT_EQ(DosExecPgm("D:\\REC.SH", given, result), NO_ERROR);
  EXPECT_EQ(result.codeTerminate, TC_EXIT);
  EXPECT_EQ(result.codeResult, 0u);
  EXPECT_EQ(Read("argv.out"), Bracketed(args));
  EXPECT_TRUE(std::filesystem::exists(root + "/x.txt"));
  EXPECT_FALSE(std::filesystem::exists(root + "/made"));
  EXPECT_FALSE(std::filesystem::exists(root + "/out"));
}

TEST_F(SessionTest, ExitCodesAndSignalsComeBack) {
  Script("THREE.SH", "#!/bin/sh\nexit 3\n");
  // $$ is the script's own process number, so it ends itself with the signal.
  Script("KILLED.SH", "#!/bin/sh\nkill -TERM $$\n");
  RESULTCODES result;
  ASSERT_EQ(DosExecPgm("D:\\THREE.SH", {}, result), NO_ERROR);
  EXPECT_EQ(result.codeTerminate, TC_EXIT);
  EXPECT_EQ(result.codeResult, 3u);
  ASSERT_EQ(DosExecPgm("D:\\KILLED.SH", {}, result), NO_ERROR);
  EXPECT_EQ(result.codeTerminate, TC_KILLPROCESS);
  // After a signal codeResult holds the signal number, and SIGTERM is 15.
  EXPECT_EQ(result.codeResult, 15u);
}

TEST_F(SessionTest, ProgramsAreClassifiedByTheirFileNotTheirName) {
  Script("PLAIN.CMD", "echo not a program\n", 0644);          // no execute permission, whatever the name
  Script("NOSHEBANG", "printf '%s' \"$1\" > sh.out\n", 0755);  // a shell script the shell runs itself
  // The length is given because the text starts with a zero byte and would otherwise end there: 4
  // control bytes and 6 letters make 10.
  Script("GARBAGE.EXE", std::string("\0\1\2\3binary", 10), 0755);
  std::filesystem::create_directory(root + "/DIR.EXE");
  struct Case {
    const char* program;
    APIRET rc;
    uint32_t flags;
  } cases[] = {
      {"D:\\REC.SH", NO_ERROR, FAPPTYP_WINDOWCOMPAT},
      {"D:\\NOSHEBANG", NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_SHELLSCRIPT},
      {"D:\\PLAIN.CMD", ERROR_ACCESS_DENIED, 0},
      {"D:\\GARBAGE.EXE", ERROR_BAD_EXE_FORMAT, 0},
      {"D:\\DIR.EXE", ERROR_ACCESS_DENIED, 0},
      {"D:\\MISSING.EXE", ERROR_FILE_NOT_FOUND, 0},
      {"D:\\NODIR\\X.EXE", ERROR_PATH_NOT_FOUND, 0},
      {"cmd.exe", NO_ERROR, FAPPTYP_WINDOWCOMPAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // A value no row expects, so a successful call that leaves flags untouched is noticed.
    uint32_t flags = 99;
    EXPECT_EQ(DosQueryAppType(c.program, &flags), c.rc);
    if (c.rc == NO_ERROR) {
      EXPECT_EQ(flags, c.flags);
    }
    // This name stands for the command processor and is not a file in the test directory. It is
    // only classified here; running it is tested further down, with a known shell.
    if (std::string(c.program) == "cmd.exe") continue;
    RESULTCODES result;
    EXPECT_EQ(DosExecPgm(c.program, {{"arg"}}, result), c.rc);
  }
  // NOSHEBANG is the one script that writes this file, so its argument got through even though it
  // has no "#!" line.
  EXPECT_EQ(Read("sh.out"), "arg");
}

TEST_F(SessionTest, TheChildRunsInTheCurrentDirectoryOfTheDefaultDrive) {
  std::filesystem::create_directory(root + "/SUB");
  // The result goes beside the script, because the current directory is the thing under test. "pwd
  // -P" prints the path without symbolic links, to match canonical below.
  Script("PWD.SH", "#!/bin/sh\npwd -P > \"$(dirname \"$0\")/pwd.out\"\n");
  ASSERT_EQ(DosSetCurrentDir("D:\\SUB"), NO_ERROR);
  RESULTCODES result;
  ASSERT_EQ(DosExecPgm("D:\\PWD.SH", {}, result), NO_ERROR);
  EXPECT_EQ(Read("pwd.out"), std::filesystem::canonical(root + "/SUB").string() + "\n");
}

TEST_F(SessionTest, FileArgumentsArriveAsTheHostNamesOfTheFiles) {
  // A name that starts like an option arrives as an absolute name.
  for (const char* name : {"-rf", "a;b c.txt", "$(x)"}) std::ofstream(root + "/" + name) << "x";
  RESULTCODES result;
  // Only the entries marked true are translated, so "-v" stays an option while the file "-rf" gets
  // its full path and cannot be taken for one. "$(X)" finds "$(x)" regardless of case and arrives
  // in the spelling on disk.
  ASSERT_EQ(DosExecPgm("D:\\REC.SH", {{"-v"}, {"D:\\-rf", true}, {"a;b c.txt", true}, {"D:\\$(X)", true}}, result),
            NO_ERROR);
  EXPECT_EQ(Read("argv.out"), Bracketed({"-v", root + "/-rf", root + "/a;b c.txt", root + "/$(x)"}));
  // A marked file has to exist, otherwise the call itself returns the error.
  EXPECT_EQ(DosExecPgm("D:\\REC.SH", {{"D:\\GONE.TXT", true}}, result), ERROR_FILE_NOT_FOUND);
}

TEST_F(SessionTest, TheCommandProcessorRunsACommandLineWithQuotedNames) {
  const char* old = std::getenv("SHELL");
  // Copied because setenv may invalidate the pointer from getenv. Later old only tells whether the
  // variable was set at all.
  std::string saved = old ? old : "";
  setenv("SHELL", "/bin/sh", 1);
  const std::vector<std::string> names = {"a;rm -rf x.txt", "$(touch made).txt", "it's", "`id`"};
  // Unmarked entries are shell text here, so the quotes in the format work as quotes. printf
  // repeats its format for each name, which gives one line per file.
  std::vector<SESARG> args = {{"/C"}, {"printf '[%s]\\n'"}};
  std::vector<std::string> expected;
  for (const std::string& n : names) {
    std::ofstream(root + "/" + n) << "x";
    args.push_back({"D:\\" + n, true});
    expected.push_back(root + "/" + n);
  }
  // The redirection must be read by the shell, so this entry is unmarked and the path inside it
  // has to be quoted by hand.
  args.push_back({"> " + QuoteForShell(root + "/argv.out")});
  RESULTCODES result;
  ASSERT_EQ(DosExecPgm("CMD.EXE", args, result), NO_ERROR);
  EXPECT_EQ(result.codeResult, 0u);
  EXPECT_EQ(Read("argv.out"), Bracketed(expected));
  EXPECT_FALSE(std::filesystem::exists(root + "/made"));
  if (old) {
    setenv("SHELL", saved.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
}

}  // namespace

// The program's own terminal runs (editor, shell) share the start path:
// arguments, environment changes, outcomes and start failures.
TEST(RunProgramTest, ArgumentsEnvironmentAndOutcomesComeBack) {
  char tmpl[] = "/tmp/keldar-run-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  const std::string rec = root + "/rec.sh", garbage = root + "/garbage";
  // Writes both arguments and the variable, separated by bars, then kills itself if the first
  // argument is "die" and otherwise exits with 4.
  std::ofstream(rec) << "#!/bin/sh\nprintf '%s|%s|%s' \"$1\" \"$2\" \"$KELDAR_PROBE\" > \"$(dirname \"$0\")/out\"\n"
                        "[ \"$1\" = die ] && kill -TERM $$\nexit 4\n";
  chmod(rec.c_str(), 0755);
  std::ofstream(garbage, std::ios::binary) << std::string("\0\1\2\3binary", 10);
  chmod(garbage.c_str(), 0755);

  RESULTCODES result;
  // Takes a host path, not a drive name. The variable is set for the child, which reports it in
  // the third field.
  ASSERT_EQ(DosRunProgram(rec, {"a b", "$(x)"}, 0, {"KELDAR_PROBE=seen"}, result), NO_ERROR);
  EXPECT_EQ(result.codeTerminate, TC_EXIT);
  EXPECT_EQ(result.codeResult, 4u);
  std::ifstream in(root + "/out");
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(out, "a b|$(x)|seen");

  ASSERT_EQ(DosRunProgram(rec, {"die"}, 0, {}, result), NO_ERROR);
  EXPECT_EQ(result.codeTerminate, TC_KILLPROCESS);
  EXPECT_EQ(result.codeResult, 15u);

  // Failures to start come back as the return value, with a code of their own for each cause.
  EXPECT_EQ(DosRunProgram(garbage, {}, 0, {}, result), ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(DosRunProgram(root + "/missing", {}, 0, {}, result), ERROR_FILE_NOT_FOUND);
  std::filesystem::remove_all(root);
}
