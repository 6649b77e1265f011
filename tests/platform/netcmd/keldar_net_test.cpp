// keldar-net as an administrator's scripts run it: what each run may
// change, its exit code and its two output streams.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/netcmd/keldar_net_run.h"

#ifdef KELDAR_NET_BINARY
namespace {

// Runs the program as a separate process on the database file that the fixture's own session, a,
// has open too, and checks exit codes, output streams and what is left in the domain. Net puts the
// database and computer name before the arguments, and DriveHost and the calls on a look at the
// result from the test process. Logging a on or off at SRV1 decides whom the runs at SRV1 act for.
// Arguments pass through a shell, so backslashes and quotes in them are escaped once for C++ and
// again for the shell.
class KeldarNetTest : public DomainTest {
 protected:
  NetRun Net(const std::string& computer, const std::string& args, const std::string& input = "") {
    return RunKeldarNet(dir, "--database " + db + " --computer " + computer + " " + args, input);
  }
  // A failed lookup comes back as text with its code, so it shows up in the comparison instead of
  // passing as an empty path.
  std::string DriveHost(const std::string& share) {
    std::string host;
    APIRET rc = a->ResolveUnc("SRV1", share, host);
    return rc ? "error " + std::to_string(rc) : host;
  }
};

TEST_F(KeldarNetTest, OnlyAnAdministratorChangesTheServersDrives) {
  std::filesystem::create_directories(dir + "/d");
  std::filesystem::create_directories(dir + "/e");
  std::string drives = "--drive C=" + dir + "/c --drive D=" + dir + "/d ";
  NetRun r = Net("SRV1", drives + "CONFIG");
  ASSERT_EQ(r.code, 0) << r.err;
  // The share resolves to the canonical path, so a test directory reached through a symbolic link
  // has to be resolved here as well before the two are compared.
  const std::string d = std::filesystem::canonical(dir + "/d").string();
  EXPECT_EQ(DriveHost("D$"), d);
  // Runs without --drive, read-only or not, leave the drives alone.
  for (const char* args : {"USER", "CONFIG", "GROUP STAFF /ADD"}) {
    r = Net("SRV1", args);
    EXPECT_EQ(r.code, 0) << args << r.err;
    EXPECT_EQ(DriveHost("D$"), d) << args;
  }
  // A guest at the server's own workstation may not move them; the same
  // drives again are no change.
  ASSERT_EQ(Logoff(*a), 0u);
  // D: now names /e instead of /d, which is a real change and so needs the administrator.
  r = Net("SRV1", "--drive C=" + dir + "/c --drive D=" + dir + "/e CONFIG");
  EXPECT_EQ(r.code, 2);
  // Error 5 is ERROR_ACCESS_DENIED. It belongs on standard error, and standard output stays empty
  // for the script that reads it.
  EXPECT_NE(r.err.find("error 5"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  EXPECT_EQ(DriveHost("D$"), d);
  ASSERT_EQ(Logoff(*a), 0u);
  r = Net("SRV1", drives + "CONFIG");
  EXPECT_EQ(r.code, 0) << r.err;
  // --drive on a workstation that is no server.
  r = Net("WS9", drives + "CONFIG");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("2114"), std::string::npos) << r.err;
}

TEST_F(KeldarNetTest, PrintFilePrintsRegularFilesOnly) {
  ASSERT_EQ(Net("SRV1", "PRINT LASER /ADD /HOLD").code, 0);
  std::filesystem::create_directories(dir + "/adir");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here; /dev/zero
  // in the table below has no end. Both would hang a program that simply read the file it was
  // given.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  { std::ofstream(dir + "/doc.txt") << "hello printer\n"; }
  struct Case {
    std::string path;
    int code;
    const char* says;
  } cases[] = {
      {dir + "/adir", 2, "no regular file"},
      {"/dev/zero", 2, "no regular file"},
      {dir + "/fifo", 2, "no regular file"},
      {dir + "/missing", 2, "cannot be opened"},
      {dir + "/doc.txt", 0, "was queued"},
  };
  for (const Case& c : cases) {
    // The timeout goes where environment settings would, in front of the program's name. It ends a
    // hanging run after 20 seconds with code 124, which matches no case. Net has no parameter for
    // this, hence the direct call.
    NetRun r = RunKeldarNet(dir, "--database " + db + " --computer SRV1 PRINT LASER /FILE:" + c.path, "", "timeout 20");
    EXPECT_EQ(r.code, c.code) << c.path << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.path << r.out << r.err;
  }
  NetRun r = Net("SRV1", "PRINT LASER");
  // "hello printer" has 13 characters and its newline makes 14, so the file was queued whole. The
  // held queue keeps the job in the listing.
  EXPECT_NE(r.out.find("14 bytes"), std::string::npos) << r.out;
}

TEST_F(KeldarNetTest, ControlCharactersNeverReachTheTerminal) {
  // Refused on the command line (exit 1), before the domain sees them.
  for (const char* word : {"JOE\xE2\x80\xAE", "\"/COMMENT:a\xC2\x85" "b\"", "\"/COMMENT:\x9B" "2J\""}) {
    // The words carry U+202E (right-to-left override), U+0085 encoded as UTF-8, and a bare 0x9B
    // byte that is not valid UTF-8. Two of the literals are split because a hex escape takes all
    // hex digits that follow: \x85b would be read as one escape.
    NetRun r = Net("SRV1", std::string("USER ") + word + " /ADD");
    EXPECT_EQ(r.code, 1) << word;
    EXPECT_NE(r.err.find("control characters"), std::string::npos) << r.err;
    // The message about the refused word must not itself repeat the character to the terminal.
    EXPECT_EQ(r.err.find("\xE2\x80\xAE"), std::string::npos);
  }
  // Texts already in the domain (CP437 from the screens, or controls a
  // file of an older version holds) are shown, their controls as U+FFFD.
  USER_INFO_2 u;
  u.usri2_name = "JOE";
  u.usri2_full_name = "Caf\x82 Owner";   // CP437 e acute
  u.usri2_priv = USER_PRIV_USER;
  ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u);
  {
    // Writes the comment with SQLite itself, past the domain's calls. char() takes code points, so
    // 27 is ESC, 155 is U+009B and 8238 is U+202E.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "UPDATE account SET comment = 'A' || char(27) || '[2J' || char(155) || char(8238) || 'Z' "
                              "WHERE name = 'JOE'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
  }
  NetRun r = Net("SRV1", "USER JOE");
  ASSERT_EQ(r.code, 0) << r.err;
  // The byte 0x82 comes out as U+00E9 in UTF-8, so stored text is converted for display and not
  // just filtered.
  EXPECT_NE(r.out.find("Caf\u00e9 Owner"), std::string::npos) << r.out;
  // The three controls become one U+FFFD apiece, while the printable "[2J" after the ESC stays as
  // plain text.
  EXPECT_NE(r.out.find("A\uFFFD[2J\uFFFD\uFFFDZ"), std::string::npos) << r.out;
  for (char bad : {'\x1B', '\x9B'}) EXPECT_EQ(r.out.find(bad), std::string::npos);
  EXPECT_EQ(r.out.find("\xE2\x80\xAE"), std::string::npos);
}

TEST_F(KeldarNetTest, TheFirstLogonAsksForTheNewPasswordTwiceAndEachFailureSaysWhy) {
  const std::string fresh = dir + "/fresh.db";
  {
    // Makes a new domain whose first account, BOSS, has no password yet; the cases below start
    // from that state.
    DomainOpenConfig cfg;
    cfg.database = fresh;
    cfg.computerName = "SRV9";
    cfg.loginUser = "boss";
    APIRET rc = 0;
    std::string msg;
    ASSERT_TRUE(EmbeddedDomain::Open(cfg, rc, msg)) << msg;
  }
  auto logon = [&](const std::string& args, const std::string& input) {
    return RunKeldarNet(dir, "--database " + fresh + " --computer WS1 LOGON " + args, input);
  };
  // The rows run in order on one database. The first three (two different entries, one entry,
  // none) must leave BOSS without a password, so the fourth can still set N3WPW. From then on the
  // same command checks a password instead of setting one: WRONG gives error 86, and empty input
  // is no longer a guess.
  struct Case {
    const char* args;
    const char* input;
    int code;
    const char* says;      // on stdout or stderr
    const char* never;     // on neither (prompts go to a terminal only)
  } cases[] = {
      {"BOSS", "N3WPW\nOTHER\n", 2, "do not match", "86"},
      {"BOSS '*'", "N3WPW\n", 2, "input ended", "86"},
      {"BOSS", "", 2, "input ended", "86"},
      {"BOSS", "N3WPW\nN3WPW\n", 0, "BOSS was logged on", "Error"},
      {"BOSS", "WRONG\n", 2, "Error 86", "no password yet"},
      {"BOSS", "", 2, "input ended", "Error 86"},
      {"BOSS '*'", "N3WPW\n", 0, "BOSS was logged on", "Error"},
      {"BOSS N3WPW", "", 0, "BOSS was logged on", "Error"},
  };
  for (const Case& c : cases) {
    NetRun r = logon(c.args, c.input);
    std::string all = r.out + r.err;
    EXPECT_EQ(r.code, c.code) << c.args << " <" << c.input << ">\n" << all;
    EXPECT_NE(all.find(c.says), std::string::npos) << c.args << " <" << c.input << ">\n" << all;
    EXPECT_EQ(all.find(c.never), std::string::npos) << c.args << " <" << c.input << ">\n" << all;
  }
  // One wrong password counts once: the empty try before it is no guess.
  EXPECT_EQ(logon("BOSS", "WRONG\n").code, 2);
  NetRun r = RunKeldarNet(dir, "--database " + fresh + " --computer WS1 USER BOSS");
  size_t at = r.out.find("Bad password count");
  ASSERT_NE(at, std::string::npos) << r.out;
  // The label is 18 characters long, so at + 18 is just behind it, and the blanks are skipped from
  // there. Taking the newline along with the digit tells 1 from 10 or 11.
  EXPECT_EQ(r.out.substr(r.out.find_first_not_of(' ', at + 18), 2), "1\n") << r.out;
}

TEST_F(KeldarNetTest, ReadingCommandsWriteNothing) {
  ASSERT_EQ(Net("SRV1", "PRINT LASER /ADD").code, 0);
  // Every row of every table (a run that is the last on the file may fold
  // the journal into it, which changes no row).
  auto bytes = [&] {
    // Turns the database into one text: the table's name in brackets, then a line per row with a
    // bar after each value. Two such texts are equal when the rows are, however the file is laid
    // out.
    std::string all;
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> tables;
    sqlite3_exec(h, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                 [](void* t, int, char** v, char**) {
                   static_cast<std::vector<std::string>*>(t)->push_back(v[0]);
                   // A result other than 0 would make SQLite stop the query after this row.
                   return 0;
                 },
                 &tables, nullptr);
    for (const std::string& t : tables) {
      all += "[" + t + "]";
      sqlite3_exec(h, ("SELECT * FROM \"" + t + "\"").c_str(),
                   [](void* out, int n, char** v, char**) {
                     // SQLite hands over a null pointer for a NULL column, and a std::string must
                     // not be built from that.
                     for (int i = 0; i < n; ++i) *static_cast<std::string*>(out) += std::string(v[i] ? v[i] : "NULL") + "|";
                     *static_cast<std::string*>(out) += "\n";
                     return 0;
                   },
                   &all, nullptr);
    }
    sqlite3_close(h);
    return all;
  };
  // The last entry reads like a deletion, but --help turns it into a request for the syntax, so it
  // must succeed and change nothing.
  const char* reads[] = {"USER", "USER ADMIN", "GROUP", "GROUP ADMINS", "SHARE", "SHARE C$", "USE", "SESSION", "FILE",
                         "CONFIG", "WHO", "ACCOUNTS", "ALIAS", "APP", "ACCESS", "DASD", "PRINT", "PRINT LASER", "HELP",
                         "HELP USER", "USER /HELP", "GROUP JOE /DELETE --help"};
  std::string before = bytes();
  for (const char* args : reads) {
    NetRun r = Net("SRV1", args);
    EXPECT_EQ(r.code, 0) << args << r.err;
    // Compared inside EXPECT_TRUE so that a failure does not print two copies of the database.
    EXPECT_TRUE(bytes() == before) << args;
  }
  // A workstation the domain never saw reads without being registered.
  NetRun r = Net("NEWCOMER", "CONFIG");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\\\\NEWCOMER"), std::string::npos) << r.out;
  EXPECT_TRUE(bytes() == before);
  // With nobody else on the file, a reading run leaves no journal files.
  a.reset();
  ASSERT_FALSE(std::filesystem::exists(db + "-wal"));
  before = ReadWhole(db);   // nobody else: the file itself stays as it is
  for (const char* args : {"USER", "SHARE"}) {
    r = Net("SRV1", args);
    EXPECT_EQ(r.code, 0) << args << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(db + "-shm"));
  EXPECT_TRUE(ReadWhole(db) == before);
  // Changes still open the file for writing.
  r = Net("SRV1", "GROUP STAFF /ADD");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(Net("SRV1", "GROUP").out.find("STAFF"), std::string::npos);
  a = OpenAs("SRV1");   // for the fixture's tear-down
}

TEST_F(KeldarNetTest, TheProgramsConfigurationNamesTheDomain) {
  std::filesystem::create_directories(dir + "/conf");
  std::filesystem::create_directories(dir + "/home");
  std::filesystem::create_directories(dir + "/work");
  { std::ofstream(dir + "/conf/QEV.INI") << "[Net]\nDatabase = " << db << "   \nComputerName = SRV1\n"; }
  { std::ofstream(dir + "/other.ini") << "[Net]\nDatabase = " << db << "\nComputerName = WS7\n"; }
  // Starts the run in an empty directory with its own home and a short PATH, so no settings of the
  // account running the tests get in. Text appended to this adds further variables for the
  // program, and ../other.ini is looked up from the work directory.
  const std::string env = "cd " + dir + "/work && HOME=" + dir + "/home XDG_DATA_HOME=" + dir + "/home PATH=/usr/bin:/bin";
  struct Case {
    std::string env, args;
    int code;
    const char* says;
  } cases[] = {
      // Found along DPATH as the program finds it: the domain of the
      // fixture, as SRV1 (its administrator logged on).
      {env + " DPATH=" + dir + "/conf", "USER ADMIN", 0, "Administrator of the domain"},
      {env, "--config " + dir + "/other.ini CONFIG", 0, "\\\\WS7"},
      {env, "--config=../other.ini CONFIG", 0, "\\\\WS7"},
      // Options override it.
      {env + " DPATH=" + dir + "/conf", "--computer WS8 CONFIG", 0, "\\\\WS8"},
      {env, "--config " + dir + "/missing.ini CONFIG", 1, "cannot be read"},
  };
  for (const Case& c : cases) {
    // Not through Net, which would pass --database and --computer and so override the very
    // settings under test. In the WS8 case just the computer name is overridden; the database
    // still comes from QEV.INI, whose path is followed by blanks that must be dropped.
    NetRun r = RunKeldarNet(dir, c.args, "", c.env);
    EXPECT_EQ(r.code, c.code) << c.args << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.args << r.out << r.err;
  }
  // No second domain was made in the default place.
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/home"));
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/work"));
}

TEST_F(KeldarNetTest, ADatabaseOpenToOthersIsReportedOnEveryRun) {
  struct Case {
    // At most one of the two modes is wider than 0600 or 0700 in a case, so a warning has a single
    // cause. Group access alone is enough, as 0660 and 0710 show.
    mode_t file, directory;
    const char* warns;   // nullptr: no warning
  } cases[] = {
      {0600, 0700, nullptr},
      {0644, 0700, "(mode 0644): chmod 600"},
      {0660, 0700, "(mode 0660): chmod 600"},
      {0600, 0755, "(mode 0755): chmod 700"},
      {0600, 0710, "(mode 0710): chmod 700"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(db.c_str(), c.file), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.directory), 0);
    for (const char* args : {"USER", "GROUP STAFF /ADD"}) {
      NetRun r = Net("SRV1", args);
      EXPECT_NE(r.code, 3) << r.err;
      if (c.warns) EXPECT_NE(r.err.find(c.warns), std::string::npos) << args << r.err;
      else EXPECT_EQ(r.err.find("warning"), std::string::npos) << args << r.err;
      // Takes the group away so that the next case can add it again. After the USER run there may
      // be none to delete, so the result is ignored.
      Net("SRV1", "GROUP STAFF /DELETE");
    }
    // The program is told at start-up.
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    if (c.warns) EXPECT_NE(msg.find(c.warns), std::string::npos) << msg;
    else EXPECT_EQ(msg, "");
    LanShutdown();
  }
  // The last case leaves the directory at 0710; this makes it private again.
  chmod(dir.c_str(), 0700);
}

TEST_F(KeldarNetTest, ExitCodesTellWordsNotUnderstoodFromValuesRefused) {
  ASSERT_EQ(Net("SRV1", "GROUP DEVS /ADD").code, 0);
  struct Case {
    // WORKSTATION-SALES-1 has 19 characters, so its run fails on the name although CONFIG is a
    // valid command. The path of the share BAD reaches the program as C:\data\.. once C++ and the
    // shell have each halved the backslashes.
    std::string computer, args;
    int code;
    const char* out;   // on standard output ("" = nothing there)
    const char* err;   // on standard error ("" = nothing there)
  } cases[] = {
      {"SRV1", "GROUP DEVS", 0, "DEVS", ""},
      {"SRV1", "USER /BOGUS", 1, "", "syntax"},
      {"SRV1", "FROB", 1, "", "unknown"},
      {"SRV1", "GROUP DEVS /DELET", 1, "", "/DELET is unknown"},
      {"SRV1", "", 1, "", "usage"},
      {"SRV1", "--bogus CONFIG", 1, "", "unknown option"},
      // Values the domain refuses: 2, with the code and its text.
      {"SRV1", "SHARE BAD=C:\\\\data\\\\..", 2, "", "Error 87"},
      {"SRV1", "USER ADMIN /ACTIVE:NO", 2, "", "2452"},
      {"WS5", "USER NEWONE PW /ADD", 2, "", "Error 5"},
      {"WORKSTATION-SALES-1", "CONFIG", 2, "", "1 to 15 characters"},
      // The syntax asked for: 0 on standard output.
      {"SRV1", "USER /HELP", 0, "NET USER", ""},
      {"SRV1", "GROUP /?", 0, "NET GROUP", ""},
      {"SRV1", "SHARE --help", 0, "NET SHARE", ""},
      {"SRV1", "HELP ACCESS", 0, "NET ACCESS", ""},
      {"SRV1", "NET HELP", 0, "ACCOUNTS", ""},
      {"SRV1", "HELP FROB", 1, "", "no command NET FROB"},
      {"SRV1", "--help", 0, "Exit codes", ""},
      {"SRV1", "--version", 0, "keldar-net ", ""},
  };
  for (const Case& c : cases) {
    NetRun r = Net(c.computer, c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out << r.err;
    // Searching for an empty text succeeds in any output, so an expected "" needs a comparison of
    // its own to prove that the stream was silent.
    if (*c.out) EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
    else EXPECT_EQ(r.out, "") << c.args;
    if (*c.err) EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    else EXPECT_EQ(r.err, "") << c.args;
  }
  // The misspelt switch ran nothing: the group is there.
  EXPECT_NE(Net("SRV1", "GROUP").out.find("DEVS"), std::string::npos);
}

TEST_F(KeldarNetTest, EveryCommandRefusesSwitchesItDoesNotKnowAndGivesItsSyntax) {
  const char* verbs[] = {"ACCESS", "ACCOUNTS", "ADMIN", "ALIAS", "APP", "CONFIG", "DASD", "FILE", "GROUP", "LOGOFF",
                         "LOGON", "OPEN", "PASSWORD", "PRINT", "SESSION", "SHARE", "USE", "USER", "WHO"};
  for (const char* v : verbs) {
    // The switch has to be refused before the verb acts, or LOGOFF and others in this list would
    // change the state that later rounds run in.
    NetRun r = Net("SRV1", std::string(v) + " X /NOSUCHSWITCH");
    EXPECT_EQ(r.code, 1) << v << r.out << r.err;
    EXPECT_NE(r.err.find("/NOSUCHSWITCH is unknown for NET " + std::string(v)), std::string::npos) << v << r.err;
    r = Net("SRV1", std::string("HELP ") + v);
    EXPECT_EQ(r.code, 0) << v;
    // OPEN is the one verb here whose syntax has no NET in front. Making a std::string of the name
    // compares the text and not two pointers.
    EXPECT_NE(r.out.find(std::string("syntax of this command is:\n\n") + (v == std::string("OPEN") ? "" : "NET ") + v),
              std::string::npos)
        << v << r.out;
    // Both ways of asking for the syntax must give the same text, character for character.
    EXPECT_EQ(Net("SRV1", std::string(v) + " --help").out, r.out) << v;
  }
  // Still logged on: LOGOFF /NOSUCHSWITCH logged nobody off.
  EXPECT_NE(Net("SRV1", "WHO").out.find("ADMIN"), std::string::npos);
}

TEST_F(KeldarNetTest, AliasShareWorksFromTheCommandLine) {
  // Eight backslashes here are four in the shell's line and two for the program, giving \\SRV1;
  // the path arrives as C:\DATA. This defines the alias, and the next run shares it.
  ASSERT_EQ(Net("SRV1", "ALIAS SCRATCH \\\\\\\\SRV1 C:\\\\DATA /ADD /REMARK:Scratch").code, 0);
  NetRun r = Net("SRV1", "ALIAS SCRATCH /SHARE");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  SHARE_INFO_2 s;
  uint32_t avail = 0;
  // The separate process made the share, and the fixture's session finds it under the alias's
  // name.
  ASSERT_EQ(a->NetShareGetInfo("", "SCRATCH", 4096, s, avail), 0u);
  EXPECT_EQ(s.shi2_path, "C:\\DATA");
  EXPECT_EQ(Net("SRV1", "ALIAS NOSUCH /SHARE").code, 2);
}

TEST_F(KeldarNetTest, GroupMembersAreAddedAllOrNoneAndTheCulpritIsNamed) {
  AddUser("ANN", "ANNPW1");
  AddUser("BOB", "BOBPW1");
  AddUser("CID", "CIDPW1");
  ASSERT_EQ(Net("SRV1", "GROUP DEVS /ADD").code, 0);
  ASSERT_EQ(Net("SRV1", "GROUP DEVS BOB /ADD").code, 0);
  auto members = [&] {
    // Returns the names in the order the domain gives them, with a blank after each, so three
    // members read "ANN BOB CID ".
    std::vector<USER_INFO_0> users;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(a->NetGroupGetUsers("", "DEVS", 4096, users, read, total), 0u);
    std::string names;
    for (auto& u : users) names += u.usri0_name + " ";
    return names;
  };
  // The rows build on one another, starting with BOB as the sole member. A refused row must leave
  // the list as it was, even though ANN, named first, could have been added. In the fourth row ANN
  // and ann are one user and are added once.
  struct Case {
    const char* args;
    int code;
    const char* says;
    const char* members;
  } cases[] = {
      {"GROUP DEVS ANN NOBODY CID /ADD", 2, "The user NOBODY cannot be added to DEVS; no user was.", "BOB "},
      {"GROUP DEVS ANN BOB CID /ADD", 2, "The user BOB cannot be added to DEVS; no user was.", "BOB "},
      {"GROUP NOGROUP ANN /ADD", 2, "2220", "BOB "},
      {"GROUP DEVS ANN CID ann /ADD", 0, "successfully", "ANN BOB CID "},
      {"GROUP DEVS ANN GHOST /DELETE", 2, "The user GHOST cannot be removed from DEVS", "ANN BOB CID "},
      {"GROUP DEVS ANN CID /DELETE", 0, "successfully", "BOB "},
  };
  for (const Case& c : cases) {
    NetRun r = Net("SRV1", c.args);
    EXPECT_EQ(r.code, c.code) << c.args << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(members(), c.members) << c.args;
  }
}

TEST_F(KeldarNetTest, QuietChangesAndPasswordsFromStandardInput) {
  // The order matters: the second row lists the STAFF group made by the first, and the last logs
  // on with the password that the fourth gave ANNA. Quiet drops the confirmation of a change, but
  // a listing that was asked for still appears.
  struct Case {
    const char* args;
    const char* input;
    int code;
    const char* out;   // "" = nothing on standard output
  } cases[] = {
      {"-q GROUP STAFF /ADD", "", 0, ""},
      {"-q GROUP", "", 0, "STAFF"},
      {"--quiet GROUP NOSUCH /DELETE", "", 2, ""},
      {"--password-stdin -q USER ANNA /ADD", "ANNAPW1\n", 0, ""},
      {"--password-stdin USER BEN /ADD", "", 2, ""},
      {"--password-stdin LOGON ANNA", "ANNAPW1\n", 0, "ANNA was logged on"},
  };
  for (const Case& c : cases) {
    // The logon at a workstation of its own, the rest as the administrator.
    bool logon = std::string(c.args).find("LOGON") != std::string::npos;
    NetRun r = Net(logon ? "WS4" : "SRV1", c.args, c.input);
    EXPECT_EQ(r.code, c.code) << c.args << r.out << r.err;
    if (*c.out) EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << r.out;
    else EXPECT_EQ(r.out, "") << c.args;
  }
  // Both failing commands run again to check that the reason reaches standard error, with --quiet
  // too. They can be repeated because the first attempts changed nothing.
  EXPECT_NE(Net("SRV1", "--password-stdin USER BEN /ADD").err.find("input ended"), std::string::npos);
  EXPECT_NE(Net("SRV1", "--quiet GROUP NOSUCH /DELETE").err.find("2220"), std::string::npos);
}

TEST_F(KeldarNetTest, ListingsForScriptsAreSortedWithStableColumns) {
  // ZED is added before ANN, so a listing in order of creation would fail the comparison.
  AddUser("ZED", "ZEDPW1");
  AddUser("ANN", "ANNPW1");
  // The shell receives \" inside a quoted word, so the stored name is Ann "Q" Smith. TSV shows
  // these quotes as they are, while JSON puts a backslash before them.
  ASSERT_EQ(Net("SRV1", "USER ANN \"/FULLNAME:Ann \\\"Q\\\" Smith\"").code, 0);
  AddShare("DATA", "C:\\DATA");
  struct Case {
    const char* args;
    std::string out;   // the whole of standard output
  } cases[] = {
      {"--format=tsv USER",
       "name\tfull_name\tcomment\tuser_comment\n"
       "ADMIN\t\tAdministrator of the domain\t\n"
       "ANN\tAnn \"Q\" Smith\t\t\n"
       "ZED\t\t\t\n"},
      {"--format json USER",
       "[\n"
       " {\"name\": \"ADMIN\", \"full_name\": \"\", \"comment\": \"Administrator of the domain\", \"user_comment\": \"\"},\n"
       " {\"name\": \"ANN\", \"full_name\": \"Ann \\\"Q\\\" Smith\", \"comment\": \"\", \"user_comment\": \"\"},\n"
       " {\"name\": \"ZED\", \"full_name\": \"\", \"comment\": \"\", \"user_comment\": \"\"}\n"
       "]\n"},
      {"--format=tsv GROUP ADMINS", "member\nADMIN\n"},
      {"--format=json USE", "[]\n"},
      {"--format=tsv PRINT", "name\tstatus\tjobs\tremark\n"},
  };
  for (const Case& c : cases) {
    NetRun r = Net("SRV1", c.args);
    EXPECT_EQ(r.code, 0) << c.args << r.err;
    // The whole output is compared, so an extra line or a moved column fails. An empty list is
    // still well formed: [] in JSON, the heading line in TSV.
    EXPECT_EQ(r.out, c.out) << c.args;
  }
  // Backslashes of paths are escaped in both forms.
  NetRun r = Net("SRV1", "--format=json SHARE");
  EXPECT_NE(r.out.find("{\"name\": \"DATA\", \"path\": \"C:\\\\DATA\""), std::string::npos) << r.out;
  r = Net("SRV1", "--format=tsv SHARE");
  // The leading newline ties DATA to the start of a row, and the path's single backslash is
  // expected doubled.
  EXPECT_NE(r.out.find("\nDATA\tC:\\\\DATA\t"), std::string::npos) << r.out;
  EXPECT_EQ(Net("SRV1", "--format=xml USER").code, 1);
}

TEST_F(KeldarNetTest, BulkImportAddsAllOrNoneAndNamesTheLine) {
  ASSERT_EQ(Net("SRV1", "GROUP DEVS /ADD").code, 0);
  // The temporary stream is closed at the end of the statement, so the file is complete before a
  // run reads it.
  auto write = [&](const std::string& text) { std::ofstream(dir + "/users.tsv", std::ios::binary) << text; };
  auto count = [&] {
    std::vector<USER_INFO_0> users;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(a->NetUserEnum("", 65000, users, read, total), 0u);
    return total;
  };
  struct Case {
    const char* text;
    const char* says;   // on standard error
  } bad[] = {
      {"ANN\tANNPW1\tSales\tDEVS\nBOB\tBOBPW1\t\tNOGROUP\n", "line 2 (BOB)"},
      {"ANN\tANNPW1\nANN\tOTHER\n", "line 2 (ANN)"},
      {"# accounts\n\nANN\tANNPW1\nADMIN\tX\n", "line 4 (ADMIN)"},
      {"ANN\tANNPW1\tx\ty\tz\n", "line 1: not name"},
      {"BAD NAME\tPW\n", "line 1 (BAD NAME)"},
  };
  for (const Case& c : bad) {
    write(c.text);
    NetRun r = Net("SRV1", "USER /IMPORT:" + dir + "/users.tsv");
    EXPECT_EQ(r.code, 2) << c.text << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.text << r.err;
    // The one account is ADMIN, so nothing was kept from the good lines either.
    EXPECT_EQ(count(), 1u) << c.text;
  }
  // Mixes the accepted forms: a CR LF line end, * in place of a password, an empty comment, two
  // groups with a comma, and a line that stops after the password.
  write("ANN\tANNPW1\tSales\tDEVS\r\nBOB\t*\t\tDEVS,USERS\nCID\tCIDPW1\n");
  NetRun r = Net("SRV1", "USER /IMPORT:" + dir + "/users.tsv");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("3 accounts were added"), std::string::npos) << r.out;
  EXPECT_EQ(count(), 4u);
  auto ws = OpenAs("WS3");
  EXPECT_EQ(Logon(*ws, "ANN", "ANNPW1"), 0u);
  EXPECT_EQ(Logon(*ws, "BOB", ""), NERR_PasswordExpired);   // no password: set at the first logon
  std::vector<USER_INFO_0> devs;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetGroupGetUsers("", "DEVS", 4096, devs, read, total), 0u);
  // ANN and BOB. The CR that ends ANN's line must not become part of the group name.
  EXPECT_EQ(total, 2u);
  // Only hashes are stored.
  EXPECT_EQ(FileBytes().find("ANNPW1"), std::string::npos);
  // A guest imports nothing.
  ASSERT_EQ(Logoff(*a), 0u);
  write("DAN\tDANPW1\n");
  EXPECT_EQ(Net("SRV1", "USER /IMPORT:" + dir + "/users.tsv").code, 2);
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  // Still ADMIN, ANN, BOB and CID: the guest's run did not add DAN.
  EXPECT_EQ(count(), 4u);
}

}  // namespace
#endif
