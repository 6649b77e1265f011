// A user's alias assignments: the screen's keys, what Enter stores (with
// LIST.U), and what it keeps when it cannot see or read everything.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "aliases_fixture.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/switches.h"
#include "net/resources/alias_app_register.h"
#include "platform/lan/lan_access.h"
#include "system/system_register.h"
#include "system/system_tools.h"
#include "ui/boxes.h"

namespace {

using Names = std::vector<std::string>;
using Asn = std::vector<LOGON_ASN>;

class AssignmentsTest : public AliasScreenTest {
 protected:
  void SetUp() override {
    AliasScreenTest::SetUp();
    AddUser("JOE", "PW1234");
    Add(Files("DATA", "C:\\DATA"));
    Add(Files("MORE", "C:\\DATA"));
    ALIAS_INFO_2 p;
    p.ai2_name = "LASER";
    p.ai2_type = ALIAS_TYPE_PRINTER;
    p.ai2_server = "SRV1";
    p.ai2_queue = "LQ1";
    Add(p);
    ALIAS_INFO_2 m;
    m.ai2_name = "MODEM";
    m.ai2_type = ALIAS_TYPE_SERIAL;
    m.ai2_server = "SRV1";
    m.ai2_queue = "MQ1";
    m.ai2_device_pool = "COM1";
    Add(m);
  }
  void TearDown() override {
    AssignmentScreenClose(s);
    PanelHooks() = PanelCommandHooks{};
    AliasEditorHook() = nullptr;
    ForgetEditor();
    AliasScreenTest::TearDown();
  }
  void Store(const Asn& list) {
    ASSERT_EQ(NetUserSetLogonAsn("", "JOE", 1, list, 4096, static_cast<uint32_t>(list.size())), 0u);
  }
  static std::vector<std::string> Stored() {
    Asn list;
    uint32_t avail = 0;
    EXPECT_EQ(NetUserGetLogonAsn("", "JOE", 1, ALIAS_TYPE_ALL, 16384, list, avail), 0u);
    std::vector<std::string> out;
    for (const LOGON_ASN& l : list) out.push_back(l.la_alias + "=" + l.la_device);
    return out;
  }
  std::string ListU() { return HostFile("IBMLAN/DCDB/USERS/JOE/LIST.U"); }
  // Runs the open screen with scripted keys; the keys a run leaves are
  // dropped.
  int Drive(const std::vector<int>& keys) {
    for (int k : keys) SKey(k);
    ListCallback own = s.window->preKey;
    ScreenPreKey() = own;
    s.window->preKey = ScriptPreKey;
    int rc = AssignmentScreenRun(s);
    s.window->preKey = own;
    ScreenPreKey() = nullptr;
    Script().clear();
    return rc;
  }
  // Device texts by alias, in list order.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < s.window->entryCount; ++i) {
      const AssignmentEntry* e = s.columns.RowAt(s.window, i);
      out.push_back(e->name + "=" + e->device);
    }
    return out;
  }
  // Moves the cursor to the alias (keys for Drive).
  int Row(const std::string& alias) {
    for (int i = 0; i < s.window->entryCount; ++i)
      if (s.columns.RowAt(s.window, i)->name == alias) return i;
    ADD_FAILURE() << alias;
    return 0;
  }
  std::vector<int> To(const std::string& alias, std::vector<int> then) {
    std::vector<int> keys = {KEY_HOME};
    for (int i = Row(alias); i > 0; --i) keys.push_back(KEY_DOWN);
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
  }
  AssignmentScreen s;
};

// StoreUserAliasAssignments on its own, as cloning uses it.
TEST_F(AssignmentsTest, StoredAssignmentsRewriteListUAndAFailedStoreLeavesItAlone) {
  std::vector<LOGON_ASN> list = {{"LASER", ALIAS_TYPE_PRINTER, "LPT2"},
                                 {"DATA", ALIAS_TYPE_FILE, "F"},
                                 {"MORE", ALIAS_TYPE_FILE, "*"}};
  ASSERT_EQ(StoreUserAliasAssignments("", "JOE", 1, list), 0u);
  const std::string listU = "\r\nLASER\r\n\r\n\x02\r\nDATA\r\nF\r\nMORE\r\n*\r\n\x02\r\n\r\n";
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.U"), listU);
  std::vector<LOGON_ASN> back;
  uint32_t avail = 0;
  ASSERT_EQ(NetUserGetLogonAsn("", "JOE", 1, ALIAS_TYPE_ALL, 16384, back, avail), 0u);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].la_device, "LPT2");
  // A device text longer than the list's field is refused: LIST.U keeps
  // what it held.
  list.push_back({"DATA", ALIAS_TYPE_FILE, "G,H,I,J,K"});
  EXPECT_NE(StoreUserAliasAssignments("", "JOE", 1, list), 0u);
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.U"), listU);
}

TEST_F(AssignmentsTest, KeysSetDrivesAndPortsAndEnterStoresThemWithListU) {
  Store({{"DATA", ALIAS_TYPE_FILE, "G"}});
  ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
  // Assigned first, then by device and name.
  EXPECT_EQ(Rows(), (Names{"DATA=G", "LASER=", "MODEM=", "MORE="}));
  // "F" is a drive here (find is Alt-F); "7" on the serial alias asks
  // whether it is a parallel port: No gives COM7.  Esc stores nothing.
  Answers answers({{"Assign serial resource to parallel port", {'N'}}});
  EXPECT_EQ(Drive(To("MORE", {'F', KEY_UP, KEY_UP, '2', KEY_UP, '*', KEY_DOWN, KEY_DOWN, '7', KEY_F5, KEY_ESC})),
            CANCELLED);
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_NE(answers.ScreenAt(0).find(" Assign Aliases for UserId: JOE "), std::string::npos);
  EXPECT_NE(answers.ScreenAt(0).find(">>> Manage Assignments <<<"), std::string::npos);
  EXPECT_EQ(Stored(), (Names{"DATA=G"}));
  EXPECT_EQ(Rows(), (Names{"MODEM=COM7", "LASER=LPT2", "DATA=*", "MORE=F"}));
  EXPECT_EQ(s.columns.RowAt(s.window, s.window->cursor)->name, "MODEM");   // F5 keeps the cursor's alias
  EXPECT_EQ(Drive({KEY_ENTER}), 0);
  EXPECT_EQ(Stored(), (Names{"MODEM=COM7", "LASER=LPT2", "DATA=*", "MORE=F"}));
  EXPECT_EQ(ListU(), "\r\nLASER\r\n\r\n\x02\r\nDATA\r\n*\r\nMORE\r\nF\r\n\x02\r\n\r\n");
}

// A LIST.U damaged on disk is never read back: the assignments come from
// the domain, and the file is written whole from them.
TEST_F(AssignmentsTest, ListUOfAUserWithOnlyLpt2ReplacesADamagedOne) {
  Store({{"DATA", ALIAS_TYPE_FILE, "G"}});
  std::ofstream(dir + "/c/IBMLAN/DCDB/USERS/JOE/LIST.U", std::ios::binary | std::ios::trunc) << "MODEM\r\n\x02\r\nDA";
  ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
  EXPECT_EQ(Rows()[0], "DATA=G");
  EXPECT_EQ(Drive(To("DATA", {KEY_SPACE, KEY_DOWN, '2', KEY_ENTER})), 0);
  EXPECT_EQ(Stored(), (Names{"LASER=LPT2"}));
  EXPECT_EQ(ListU(), "\r\nLASER\r\n\r\n\x02\r\n\x02\r\n\r\n");
}

TEST_F(AssignmentsTest, ADriveOfAnotherAliasIsTakenOnlyAfterYes) {
  struct Case {
    int answer;
    Names rows;
  } cases[] = {{'N', {"DATA=F,G", "MORE=H", "LASER=", "MODEM="}}, {'Y', {"DATA=F", "MORE=G", "LASER=", "MODEM="}}};
  for (const Case& c : cases) {
    Store({{"DATA", ALIAS_TYPE_FILE, "F"}, {"DATA", ALIAS_TYPE_FILE, "G"}, {"MORE", ALIAS_TYPE_FILE, "H"}});
    ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
    Answers answers({{"Device G: already assigned", {c.answer}}});
    EXPECT_EQ(Drive(To("MORE", {'G', KEY_F5, KEY_ENTER})), 0);
    EXPECT_EQ(answers.Seen(), 1);
    EXPECT_NE(answers.ScreenAt(0).find("DATA  ->  F,G"), std::string::npos) << answers.ScreenAt(0);
    EXPECT_EQ(Rows(), c.rows) << static_cast<char>(c.answer);
    AssignmentScreenClose(s);
  }
  EXPECT_EQ(Stored(), (Names{"DATA=F", "MORE=G"}));
}

TEST_F(AssignmentsTest, AltMTakesTheDrivesDToZOfTheFieldAndRefusesOtherAliases) {
  Store({{"MORE", ALIAS_TYPE_FILE, "E"}, {"MORE", ALIAS_TYPE_FILE, "H"}});
  ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
  std::vector<int> multi = {KEY_CTRL_Y};
  for (char c : std::string("C, E , F, E")) multi.push_back(static_cast<uint8_t>(c));
  multi.push_back(KEY_ENTER);
  // A drive another alias has is asked about as when typed alone.
  Answers answers({{"Assign multiple Drives to: DATA", multi},
                   {"Device E: already assigned", {'Y'}},
                   {"Multiple drive assignments only valid for file aliases", {KEY_ENTER}}});
  std::vector<int> keys = To("DATA", {KEY_ALT_M});
  std::vector<int> printer = To("LASER", {KEY_ALT_M, KEY_ENTER});
  keys.insert(keys.end(), printer.begin(), printer.end());
  EXPECT_EQ(Drive(keys), 0);
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_EQ(Stored(), (Names{"MORE=H", "DATA=E", "DATA=F"}));
}

TEST_F(AssignmentsTest, APrinterOnTwoPortsIsStoredAsTwoAssignments) {
  Store({{"LASER", ALIAS_TYPE_PRINTER, "LPT1"}, {"LASER", ALIAS_TYPE_PRINTER, "LPT2"}});
  ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
  EXPECT_EQ(Rows()[0], "LASER=LPT1,LPT2");
  EXPECT_EQ(Drive({KEY_ENTER}), 0);
  EXPECT_EQ(Stored(), (Names{"LASER=LPT1", "LASER=LPT2"}));
}

// With the ACL check on, JOE sees only aliases he has a right on; aliases
// of a server that is not there are all left out.  Neither loses its
// stored assignments when JOE's list is stored.
TEST_F(AssignmentsTest, AliasesHiddenByTheAclCheckOrADownServerKeepTheirAssignments) {
  ACCESS_INFO_1 acl;
  acl.acc1_resource_name = "C:\\DATA";
  acl.acc1_list = {{"JOE", 0x0001}};
  ASSERT_EQ(NetAccessAdd("", 1, acl, 4096), 0u);
  std::filesystem::create_directories(dir + "/c/SECRET");
  Add(Files("SECRET", "C:\\SECRET"));
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "INSERT INTO machine(name, is_server) VALUES('SRV2', 1)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
  }
  Add(Files("FAR1", "C:\\X", "\\\\SRV2"));
  Add(Files("FAR2", "C:\\Y", "\\\\SRV2"));
  ALIAS_INFO_2 ext = Files("EXT", "");
  ext.ai2_server.clear();
  ext.ai2_ext_flags = ALIAS_EXT_DOS;
  Add(ext);
  Store({{"SECRET", ALIAS_TYPE_FILE, "S"}, {"FAR1", ALIAS_TYPE_FILE, "T"}, {"DATA", ALIAS_TYPE_FILE, "G"},
         {"FAR2", ALIAS_TYPE_FILE, "U"}});
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "UPDATE machine SET online = 0 WHERE name = 'SRV2'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
  }
  ProgramSwitch.aclCheck = true;
  ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
  // DATA and MORE by JOE's right, EXT as an external alias (never asked).
  EXPECT_EQ(Rows(), (Names{"DATA=G", "EXT=", "MORE="}));
  EXPECT_EQ(s.columns.RowAt(s.window, 1)->serverText, "External");
  EXPECT_EQ(Drive(To("EXT", {'K', KEY_ENTER})), 0);
  EXPECT_EQ(Stored(), (Names{"DATA=G", "EXT=K", "SECRET=S", "FAR1=T", "FAR2=U"}));
  // Without the check every alias is listed.
  AssignmentScreenClose(s);
  ProgramSwitch.aclCheck = false;
  ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
  EXPECT_EQ(s.window->entryCount, 8);
}

// A store that fails is shown and the list stays with what was typed.
TEST_F(AssignmentsTest, AFailedStoreKeepsTheListOpenWithItsChanges) {
  ASSERT_TRUE(AssignmentScreenOpen(s, "", "JOE"));
  DcdbSetWriteLimit(0);
  {
    Answers answers({{"00112", {KEY_ENTER}}});   // the disk-full code in the box
    EXPECT_EQ(Drive(To("DATA", {'E', KEY_ENTER, KEY_ESC})), CANCELLED);
    EXPECT_EQ(answers.Seen(), 1);
  }
  EXPECT_EQ(Rows()[0], "DATA=E");
  EXPECT_EQ(Stored(), Names{});
  DcdbSetWriteLimit(-1);
  EXPECT_EQ(Drive({KEY_ENTER}), 0);
  EXPECT_EQ(Stored(), (Names{"DATA=E"}));
}

// Presses Enter on every error box while it lives, one box at a time.
class ErrorBoxAnswerer {
 public:
  ErrorBoxAnswerer()
      : thread_([this] {
          while (!stop_) {
            if (OnScreen(" OK ")) {
              ++answered_;
              PushCode(KEY_ENTER);
              auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
              while (OnScreen(" OK ") && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~ErrorBoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  int Answered() const { return answered_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

// Whichever statement of the domain fails while the screen reads or
// stores, the user's stored assignments stay byte for byte as they were:
// a list that could not be read is never shown or stored as empty.
TEST_F(AssignmentsTest, AFailedReadingNeverReplacesTheStoredAssignments) {
  Store({{"LASER", ALIAS_TYPE_PRINTER, "LPT1"}, {"DATA", ALIAS_TYPE_FILE, "G"}});
  const Names before = Stored();
  const std::string listU = ListU();
  int failedOpens = 0;
  for (int skip = 0; skip < 200; ++skip) {
    DomainDbSetFault(DomainDbFault::Busy, skip, 1);
    {
      ErrorBoxAnswerer answers;
      if (AssignmentScreenOpen(s, "", "JOE")) {
        Drive({KEY_ENTER, KEY_ESC});
      } else {
        ++failedOpens;
        EXPECT_GT(answers.Answered(), 0) << "statement " << skip;
      }
    }
    const int hits = EmbeddedTestSwitches().dbFaultHits;
    DomainDbSetFault(DomainDbFault::None, 0, 0);
    AssignmentScreenClose(s);
    EXPECT_EQ(Stored(), before) << "statement " << skip;
    EXPECT_EQ(ListU(), listU) << "statement " << skip;
    if (hits == 0) break;
  }
  EXPECT_GT(failedOpens, 0);
}

TEST_F(AssignmentsTest, TheEditModeMenuOpensTheUsersAssignments) {
  RegisterAliasAppScreens();
  Answers answers({{" Edit Mode ", {'A'}}, {" Assign Aliases for UserId: JOE ", {'E', KEY_ENTER}}});
  EXPECT_EQ(EditModeMenu("", "JOE", EDIT_MENU), 0);
  EXPECT_EQ(answers.Seen(), 2);
  EXPECT_EQ(Stored(), (Names{"DATA=E"}));
}

// An environment variable put back as it was.
struct EnvSaved {
  explicit EnvSaved(const char* n) : name(n), had(std::getenv(n) != nullptr), value(had ? std::getenv(n) : "") {}
  ~EnvSaved() { had ? setenv(name, value.c_str(), 1) : unsetenv(name); }
  const char* name;
  bool had;
  std::string value;
};

// External alias definitions open in the editor the system tools run for
// the panel's Edit file.
TEST_F(AssignmentsTest, AnExternalAliasFileOpensInTheSystemToolsEditor) {
  EnvSaved editor("EDITOR"), qevedit("QEVEDIT");
  unsetenv("QEVEDIT");
  const std::string script = dir + "/ed.sh";
  std::ofstream(script) << "#!/bin/sh\necho \"edited $(basename \"$1\")\" >> \"$1\"\n";
  chmod(script.c_str(), 0755);
  setenv("EDITOR", script.c_str(), 1);
  ForgetEditor();
  RegisterSystemCommands();
  RegisterAliasAppScreens();
  ALIAS_INFO_2 ext = Files("EXT", "");
  ext.ai2_server.clear();
  ext.ai2_ext_flags = ALIAS_EXT_OS2;
  Add(ext);
  std::filesystem::create_directories(dir + "/c/IBMLAN/DCDB/FILES");
  std::ofstream(dir + "/c/IBMLAN/DCDB/FILES/EXT.CMD") << "@echo off\n";
  ASSERT_TRUE(Open());
  Answers answers({{" Edit ? ", {'C'}}});
  Run({KEY_HOME, KEY_DOWN, 'E', KEY_ESC});   // DATA, EXT, ...
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_EQ(HostFile("IBMLAN/DCDB/FILES/EXT.CMD"), "@echo off\nedited EXT.CMD\n");
}

}  // namespace
