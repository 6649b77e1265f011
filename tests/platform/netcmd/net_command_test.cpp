// The NET command language, through the interpreter and through the
// keldar-net program.
#include <sys/wait.h>

#include <cstdio>

#include "platform/embedded/domain_fixture.h"
#include "platform/netcmd/net_command.h"

namespace {
// Splits the line into words as typed text would be, then runs them against d. The output is
// cleared first, so a caller that reuses one string sees the text of this command alone.
APIRET RunNet(EmbeddedDomain& d, const std::string& line, std::string& out, NetCommandIo io = {}) {
  std::vector<std::string> words;
  // ASSERT_TRUE would not compile here, since it returns without a value. A line that cannot be
  // split is recorded as a failure and the words are still run.
  EXPECT_TRUE(NetCommandSplit(line, words)) << line;
  out.clear();
  return NetCommandRun(d, words, io, out);
}
}  // namespace

// Quotes may open in the middle of a word; they keep blanks together and are then dropped. The
// letter case stays as typed, and a pair of quotes with nothing inside still counts as one empty
// word.
TEST(NetCommandSplit, QuotesAndBlanks) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"NET USER", {"NET", "USER"}},
      {"  user   joe  ", {"user", "joe"}},
      {"USER JOE /COMMENT:\"two words\"", {"USER", "JOE", "/COMMENT:two words"}},
      {"SHARE \"A B\"=C:\\X", {"SHARE", "A B=C:\\X"}},
      {"\"\"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> w;
    EXPECT_TRUE(NetCommandSplit(c.line, w));
    EXPECT_EQ(w, c.words) << c.line;
  }
  std::vector<std::string> w;
  // A quote left open makes the split fail. Only the result is checked, not what the words then
  // hold.
  EXPECT_FALSE(NetCommandSplit("USER \"open", w));
}

// The rows are one session on one domain, so their order matters. JOE must exist before he joins
// STAFF, and USE reports "Disconnected" because DATA was deleted while X: still pointed to it.
// LOGOFF takes the rights away, so the last row is refused with 5; rows that need an administrator
// belong before it. The quote and SQL text in the first row must come back as plain data in the
// third.
TEST_F(DomainTest, NetCommandsChangeTheDomain) {
  std::string out;
  struct Case {
    const char* line;
    APIRET rc;
    const char* shows;   // text the output must contain
  } cases[] = {
      {"NET USER JOE J0E /ADD /FULLNAME:\"Joe Bloggs\" /COMMENT:\"x'); DROP TABLE account;--\"", 0, "successfully"},
      {"USER JOE", 0, "Joe Bloggs"},
      {"USER JOE", 0, "DROP TABLE account"},
      {"USER", 0, "JOE"},
      {"USER JOE /ACTIVE:NO /PRIVILEGE:USER /OPERATOR:PRINT,SERVER", 0, "successfully"},
      {"USER JOE", 0, "Print Server"},
      {"USER JOE /ACTIVE:MAYBE", ERROR_INVALID_PARAMETER, "syntax"},
      {"USER JOE /NOSUCH", ERROR_INVALID_PARAMETER, "/NOSUCH"},
      {"USER JOE * /ADD", ERROR_INVALID_PASSWORD, "cannot be asked"},
      {"USER NOBODY", NERR_UserNotFound, "2221"},
      {"GROUP STAFF /ADD /COMMENT:\"All staff\"", 0, "successfully"},
      {"GROUP STAFF JOE /ADD", 0, "successfully"},
      {"GROUP STAFF", 0, "JOE"},
      {"GROUP", 0, "All staff"},
      {"GROUP USERS JOE /ADD", NERR_SpeGroupOp, "2234"},
      {"SHARE DATA=C:\\data /REMARK:\"Team data\" /USERS:5 /PERMISSIONS:R", 0, "shared"},
      {"SHARE DATA", 0, "Team data"},
      {"SHARE", 0, "C:\\data"},
      {"SHARE BAD=C:\\data\\..\\..", ERROR_INVALID_PARAMETER, "87"},
      {"USE X: \\\\SRV1\\DATA", 0, "successfully"},
      {"USE", 0, "\\\\SRV1\\DATA"},
      {"SESSION", 0, "\\\\SRV1"},
      {"SESSION \\\\SRV1", 0, "DATA"},
      {"FILE", 0, "ID"},
      {"FILE 77 /CLOSE", NERR_FileIdNotFound, "2314"},
      {"CONFIG", 0, "TESTDOM"},
      {"WHO", 0, "ADMIN"},
      {"SHARE DATA /DELETE", 0, "deleted"},
      {"USE", 0, "Disconnected"},
      {"USE X: /DELETE", 0, "deleted"},
      {"USER JOE /DELETE", 0, "successfully"},
      {"PRINT", 0, "successfully"},   // the spooler answers now
      {"ACCOUNTS /MINPWLEN:4", 0, "successfully"},
      {"ACCOUNTS", 0, "Minimum password length                 4"},
      {"ACCOUNTS /MAXPWAGE:0", ERROR_INVALID_PARAMETER, "syntax"},
      {"FROB", ERROR_INVALID_PARAMETER, "unknown"},
      {"", ERROR_INVALID_PARAMETER, "syntax"},
      {"LOGOFF", 0, "ADMIN was logged off"},
      {"USER JOE2 PW /ADD", ERROR_ACCESS_DENIED, "Error 5"},
  };
  for (const Case& c : cases) {
    // The checks do not stop the loop, so one broken row can also fail later rows that rest on it.
    // Look at the first failure first.
    EXPECT_EQ(RunNet(*a, c.line, out), c.rc) << c.line << "\n" << out;
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.line << "\n" << out;
  }
}

TEST_F(DomainTest, NetLogonAsksForPasswordsAndChangesAnExpiredOne) {
  // The account is made through a and logs on through b, so both must be working on the same
  // domain.
  auto b = OpenAs("WS2");
  std::string out;
  ASSERT_EQ(RunNet(*a, "USER JOE /ADD", out), 0u) << out;   // no password: set at first logon
  std::vector<std::string> answers = {"NEWPW", "NEWPW"};
  NetCommandIo io;
  size_t next = 0;
  std::vector<std::string> prompts;
  // Hands out the answers in order and counts each question, even one it cannot answer. When the
  // answers run out it returns false instead of reading past the end. The captures are references,
  // so the new values given to next and answers below reach this same callback.
  io.readPassword = [&](const std::string& prompt, std::string& pw) {
    prompts.push_back(prompt);
    if (next >= answers.size()) return false;
    pw = answers[next++];
    return true;
  };
  ASSERT_EQ(RunNet(*b, "LOGON JOE *", out, io), 0u) << out;
  EXPECT_EQ(b->Caller().name, "JOE");
  EXPECT_EQ(prompts.size(), 2u);   // the new password, twice
  // The typed password must not show up in the output.
  EXPECT_EQ(out.find("NEWPW"), std::string::npos);
  // The logon left next at 2. Without this reset the first question below would be answered with
  // "MISMATCH".
  next = 0;
  // The old password, the new one, and a repetition that differs from it.
  answers = {"NEWPW", "OTHER", "MISMATCH"};
  EXPECT_EQ(RunNet(*b, "PASSWORD JOE", out, io), ERROR_INVALID_PASSWORD);
  EXPECT_NE(out.find("do not match"), std::string::npos);
  // The code is that of an invalid password, but the text must give the mismatch as the reason and
  // not show number 86, which would point to a wrong old password.
  EXPECT_EQ(out.find("86"), std::string::npos) << out;
  // With both passwords on the line there is nothing to ask, so no callback is passed. That NEWPW
  // is accepted as the old password also shows that the failed attempt changed nothing.
  EXPECT_EQ(RunNet(*b, "PASSWORD \\\\SRV1 JOE NEWPW THIRD", out), 0u) << out;
  EXPECT_EQ(RunNet(*b, "LOGON JOE THIRD", out), 0u) << out;
}

#ifdef KELDAR_NET_BINARY
// Exit code 0 is success, 1 a mistake in the command line and 2 a command that the domain refused.
// Nobody has logged on at WS5, so these runs have only a guest's rights.
TEST_F(DomainTest, KeldarNetExitCodes) {
  struct Case {
    std::string args;
    int code;
  } cases[] = {
      {"CONFIG", 0},
      {"NET USER", 0},
      {"USER ADMIN", 0},        // a guest may read names, not details
      {"USER /BOGUS", 1},
      {"FROB", 1},
      {"USER NEWONE PW /ADD", 2},   // a guest cannot add accounts
      {"--nosuch CONFIG", 1},
  };
  // The USER ADMIN row is expected to end with 2, not with the 0 written in the table. The index
  // counts from the top, so a row put in before it means changing this line too.
  cases[2].code = 2;
  for (const Case& c : cases) {
    std::string cmd = std::string(KELDAR_NET_BINARY) + " --database " + db + " --computer WS5 " + c.args +
                      " </dev/null >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only after
    // WIFEXITED has said yes.
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
  }
  // A logon lasts from one run to the next, and two runs at once lose
  // nothing.
  std::string base = std::string(KELDAR_NET_BINARY) + " --database " + db + " --computer WS6 ";
  ASSERT_EQ(std::system((base + "LOGON ADMIN " + ADMIN_PW + " >/dev/null 2>&1").c_str()), 0);
  // The word after "-" becomes $1, so one shell adds PA1 to PA8 and the other PB1 to PB8. The
  // first add that fails ends its loop with 1.
  std::string loop = "for i in 1 2 3 4 5 6 7 8; do " + base + "USER P$1$i /ADD >/dev/null 2>&1 || exit 1; done";
  // The single quotes leave $1 and $i to the inner shells, while $! and the waits belong to the
  // outer one. Joining the waits with && makes a failure in either loop count.
  std::string both = "sh -c '" + loop + "' - A & p1=$!; sh -c '" + loop + "' - B & p2=$!; wait $p1 && wait $p2";
  int st = std::system(both.c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  std::vector<USER_INFO_0> all;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetUserEnum("", 65000, all, read, total), 0u);
  // Two loops of 8 accounts make 16, and ADMIN is the 17th. A lower total would mean that one
  // process had overwritten the other's work.
  EXPECT_EQ(total, 17u);

  // A foreign file is named and left alone.
  std::string junk = dir + "/junk.db";
  { std::ofstream(junk) << "not a database"; }
  std::string cmd = std::string(KELDAR_NET_BINARY) + " --database " + junk + " CONFIG 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  // pclose waits for the program and returns its wait status. Code 3 sets an unusable database
  // apart from the codes 1 and 2 above.
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(std::string(buf, n).find(junk), std::string::npos);
}
#endif

TEST_F(DomainTest, HelpListsEveryCommandThereIs) {
  std::string help;
  ASSERT_EQ(RunNet(*a, "HELP", help), 0u);
  // LOGOFF stands last, out of alphabetical order, so that the other commands run before it.
  const char* commands[] = {"ACCESS", "ACCOUNTS", "ADMIN", "ALIAS", "APP", "CONFIG", "DASD", "FILE", "GROUP", "LOGON",
                            "OPEN", "PASSWORD", "PRINT", "SESSION", "SHARE", "USE", "USER", "WHO", "LOGOFF"};
  for (const char* cmd : commands) {
    // The blanks on both sides matter: without them "USE" would be found inside "USER" and pass
    // even if it had no entry.
    EXPECT_NE(help.find(std::string(" ") + cmd + " "), std::string::npos) << cmd;
    std::string out;
    // The return code is left unchecked, because a command without its arguments may rightly fail.
    // It only has to be recognised.
    RunNet(*a, cmd, out);
    EXPECT_EQ(out.find("is unknown"), std::string::npos) << cmd << ": " << out;
    EXPECT_EQ(out.find("not available"), std::string::npos) << cmd << ": " << out;
  }
  std::string out;
  EXPECT_EQ(RunNet(*a, "FROB", out), ERROR_INVALID_PARAMETER);
  // Proves that "is unknown" is really the wording used; if it changed, the check in the loop
  // would pass for no reason.
  EXPECT_NE(out.find("is unknown"), std::string::npos);
}

#ifdef KELDAR_NET_BINARY
TEST_F(DomainTest, KeldarNetDrivesOfTheServer) {
  std::filesystem::create_directories(dir + "/d");
  std::string base = std::string(KELDAR_NET_BINARY) + " --database " + db + " --computer SRV1 ";
  // Bad drive options are command-line errors and change nothing.
  for (const char* bad : {"--drive Q", "--drive 1=/tmp", "--drive D=relative", "--drive=D", "--drive"}) {
    // For the bare --drive, the word CONFIG stands where its value would be.
    int st = std::system((base + bad + " CONFIG </dev/null >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(st)) << bad;
    EXPECT_EQ(WEXITSTATUS(st), 1) << bad;
  }
  // Takes both spellings of the option, with a blank and with "=", and a small drive letter, which
  // is listed as "D:" below.
  int st = std::system((base + "--drive C=" + dir + "/c --drive=d=" + dir + "/d SHARE D$ </dev/null >/dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  std::vector<std::string> drives;
  uint32_t read = 0, total = 0;
  // Asked through a, which was open before the program ran, so the drives must have reached the
  // shared domain.
  ASSERT_EQ(a->NetServerDiskEnum("", 4096, drives, read, total), 0u);
  EXPECT_EQ(drives, (std::vector<std::string>{"C:", "D:"}));
  SHARE_INFO_2 s;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetShareGetInfo("", "D$", 4096, s, avail), 0u);
  std::string host;
  ASSERT_EQ(a->ResolveUnc("SRV1", "D$", host), 0u);
  // canonical resolves symbolic links, so the comparison holds even if the temporary directory is
  // reached through one.
  EXPECT_EQ(host, std::filesystem::canonical(dir + "/d").string());
}
#endif

TEST_F(DomainTest, PrintFileIsBoundedByTheLimitOfTheSettings) {
  std::string out;
  ASSERT_EQ(RunNet(*a, "PRINT LASER /ADD", out), 0u) << out;
  { std::ofstream(dir + "/big.txt") << std::string(1000, 'x'); }
  NetCommandIo io;
  // One byte less than the size of the file, which is 1000 bytes.
  io.printFileLimit = 999;
  EXPECT_EQ(RunNet(*a, "PRINT LASER /FILE:" + dir + "/big.txt", out, io), ERROR_INVALID_PARAMETER);
  EXPECT_NE(out.find("larger than 999 bytes"), std::string::npos) << out;
  EXPECT_FALSE(io.usageError);
  // The limit itself is still allowed: 1000 bytes pass at 1000.
  io.printFileLimit = 1000;
  EXPECT_EQ(RunNet(*a, "PRINT LASER /FILE:" + dir + "/big.txt", out, io), 0u) << out;
}

// The name column is 14 wide and the path column 32, so remarks start after 14 + 32 = 46
// characters. The long path has 42 characters and pushes its remark to the next line; "C:\data"
// has 7 and is padded with 32 - 7 = 25 blanks.
TEST_F(DomainTest, ListingsKeepTheirColumnsWhenAValueIsLong) {
  std::filesystem::create_directories(dir + "/c/a-rather-long-directory-name/and-deeper");
  AddShare("LONG", "C:\\a-rather-long-directory-name\\and-deeper");
  std::string out;
  ASSERT_EQ(RunNet(*a, "SHARE LONG /REMARK:Team", out), 0u) << out;
  AddShare("SHORT", "C:\\data");
  ASSERT_EQ(RunNet(*a, "SHARE SHORT /REMARK:Short", out), 0u) << out;
  ASSERT_EQ(RunNet(*a, "SHARE", out), 0u) << out;
  // The long path on a line of its own, the remark below in its column.
  EXPECT_NE(out.find("\nLONG          C:\\a-rather-long-directory-name\\and-deeper\n" + std::string(46, ' ') + "Team\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nSHORT         C:\\data" + std::string(32 - 7, ' ') + "Short\n"), std::string::npos) << out;
}
