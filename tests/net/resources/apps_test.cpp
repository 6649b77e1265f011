// The Applications screen, its dialog, the dynamic assignments, the copy
// of a definition, the users' starter menus and selections, and the
// application chooser.
#include <atomic>
#include <filesystem>

#include "apps_fixture.h"
#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"
#include "net/resources/apps_register.h"
#include "ui/boxes.h"

namespace {

using Names = std::vector<std::string>;

// The beep hook is a plain function without a context argument, so the count lives outside the
// test, and a test sets it to 0 before use.
std::atomic<int> beeps{0};
void CountBeep(uint32_t, uint32_t) { ++beeps; }

TEST_F(AppScreenTest, EmptyPublicListTakesOnlyF5EscAndA) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(OnScreen("This Machine     Applications"));
  beeps = 0;
  DosSetBeepHook(&CountBeep);
  Answers answers({{" Create Application ", {KEY_ESC}}});
  // On the empty list E, D, M and C are refused with one beep each, which makes the 4 below. A
  // opens the create box, left with Esc, F5 reads the list again and the last Esc ends it.
  Run({'E', 'D', 'M', 'C', 'A', KEY_F5, KEY_ESC});
  // The hook comes off before the checks, so it cannot go on counting in later tests. A failed
  // ASSERT inside Run() only returns from Run(), so this line is still reached.
  DosSetBeepHook(nullptr);
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_EQ(beeps.load(), 4);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(AppScreenTest, ListShowsDosThenOs2InTheServersOrderAndDeleteAsks) {
  AddApp("EPM", APP_TYPE_OS2, "Editor");
  AddApp("WP", APP_TYPE_DOS, "Word processing");
  AddApp("CALC", APP_TYPE_DOS, "Sums");
  ASSERT_TRUE(Open());
  // EPM was added first but comes last, because DOS definitions go before OS/2 ones. WP before
  // CALC shows that the ids are not sorted within a kind.
  EXPECT_EQ(Rows(), (Names{"WP", "CALC", "EPM"}));
  // "M" without marked rows; then delete: No keeps, Yes deletes.
  Answers answers({{"No entries selected", {KEY_ENTER}}, {"Delete Application", {'N'}}, {"Delete Application", {'Y'}}});
  // M comes before End, so its message appears over the list with the cursor on row 1 of 3. End
  // then moves to EPM, and the first D, answered No, must leave the cursor there for the second.
  Run({'M', KEY_END, 'D', 'D', KEY_ESC});
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_NE(answers.ScreenAt(0).find("EPM        OS/2  Editor"), std::string::npos) << answers.ScreenAt(0);
  EXPECT_NE(answers.ScreenAt(0).find("Application:   1/3"), std::string::npos);
  EXPECT_EQ(Rows(), (Names{"WP", "CALC"}));
  GetApp("EPM", NERR_AppNotFound);
}

TEST_F(AppScreenTest, CreatedDefinitionsGetTheirDefaultDrivesAndRootPaths) {
  struct Case {
    int kind;
    const char* id;
    const char* location;
    char progDrive;   // stored
  } cases[] = {
      // The DOS drive starts as "*"; typed blank it is stored as "*" all the same.
      {'D', "WP", "TOOLS", '*'},
      // OS/2 on a drive keeps no assigned drive.
      {'O', "EPM", "C", 0},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    // The keys follow the order of the fields: id, remark, command, parameters (passed over),
    // location, path (passed over), drive. The space blanks the drive before Enter stores.
    std::vector<int> keys = Typed(c.id, {KEY_TAB});
    for (int k : Typed("Remark", {KEY_TAB})) keys.push_back(k);
    for (int k : Typed(std::string(c.id) + ".EXE", {KEY_TAB, KEY_TAB})) keys.push_back(k);
    for (int k : Typed(c.location, {KEY_TAB, KEY_TAB, ' ', KEY_ENTER})) keys.push_back(k);
    Answers answers({{" Create Application ", {c.kind}}, {"Application-ID:", keys}});
    Run({'A', KEY_ESC});
    EXPECT_EQ(answers.Seen(), 2) << c.id;
    APP_INFO_3 r = GetApp(c.id);
    EXPECT_EQ(r.app2_app_type, c.kind == 'D' ? APP_TYPE_DOS : APP_TYPE_OS2) << c.id;
    EXPECT_EQ(r.app2_prog_loc, c.location) << c.id;
    EXPECT_EQ(r.app2_prog_drive, c.progDrive) << c.id;
    // The path was passed over and the working directory never reached, so these values are
    // defaults. The OS/2 type is set to PM for the DOS definition as well.
    EXPECT_EQ(r.app2_prog_path, "\\") << c.id;
    EXPECT_EQ(r.app2_wd_path, "\\") << c.id;
    EXPECT_EQ(r.app2_wd_drive, '*') << c.id;
    EXPECT_EQ(r.app2_os2_type, APP_OS2_PM) << c.id;
  }
  EXPECT_EQ(Rows(), (Names{"WP", "EPM"}));
}

TEST_F(AppScreenTest, EditStoresEveryFieldAndShowsTheIdAsText) {
  AddApp("EPM", APP_TYPE_OS2, "Editor");
  ASSERT_TRUE(Open());
  // Remark, command, parameters, location, path, drive, prompt, type, ...
  std::vector<int> keys = {KEY_TAB, KEY_TAB};
  for (int k : Typed("/R", {KEY_TAB})) keys.push_back(k);
  for (int k : Typed("TOOLS", {KEY_TAB})) keys.push_back(k);
  for (int k : Typed("\\SUB", {KEY_TAB, 'F', KEY_TAB, 'X', KEY_TAB, 'V', KEY_TAB})) keys.push_back(k);
  for (int k : Typed("TOOLS", {KEY_TAB})) keys.push_back(k);
  for (int k : Typed("\\WORK", {KEY_ENTER})) keys.push_back(k);
  Answers answers({{" Edit OS/2 Application ", keys}});
  Run({KEY_ENTER, KEY_ESC});
  ASSERT_EQ(answers.Seen(), 1);
  EXPECT_NE(answers.ScreenAt(0).find("Application-ID: EPM"), std::string::npos) << answers.ScreenAt(0);
  EXPECT_NE(answers.ScreenAt(0).find("O=OS/2 PM  P=Protmode  V=VIO"), std::string::npos);
  APP_INFO_3 r = GetApp("EPM");
  // Tabbing through a field keeps its value: the remark is still the one AddApp() was given.
  EXPECT_EQ(r.app2_remark, "Editor");
  EXPECT_EQ(r.app2_params, "/R");
  EXPECT_EQ(r.app2_prog_loc, "TOOLS");
  EXPECT_EQ(r.app2_prog_path, "\\SUB");
  EXPECT_EQ(r.app2_prog_drive, 'F');
  EXPECT_EQ(r.app2_prompt, 1);
  EXPECT_EQ(r.app2_os2_type, APP_OS2_VIO);
  EXPECT_EQ(r.app2_wd_loc, "TOOLS");
  EXPECT_EQ(r.app2_wd_path, "\\WORK");
}

TEST_F(AppScreenTest, AProgramPathTheServerDoesNotHaveIsRefusedAndTheDialogComesBack) {
  struct Case {
    const char* location;
    const char* path;
  } cases[] = {{"NOSUCH", ""}, {"TOOLS", "\\NOSUCH"}};
  for (const Case& c : cases) {
    std::vector<int> keys = Typed("BAD", {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB});
    for (int k : Typed(c.location, {KEY_TAB})) keys.push_back(k);
    for (int k : Typed(c.path, {KEY_ENTER})) keys.push_back(k);
    // Four boxes in order: the kind, the dialog, the refusal, and the same dialog again, now under
    // its DOS title and left with Esc. A fifth box or a missing one would break the script.
    Answers answers({{" Create Application ", {'D'}}, {"Application-ID:", keys}, {"BAD PATHNAME", {KEY_ENTER}},
                     {" Create DOS Application ", {KEY_ESC}}});
    // Starts as true, so the check below proves that the dialog itself sets it to false when
    // nothing was stored.
    bool changed = true;
    EXPECT_EQ(ApplicationDialog("", "", true, changed), CANCELLED) << c.location;
    EXPECT_FALSE(changed);
    ASSERT_EQ(answers.Seen(), 4) << c.location;
    EXPECT_NE(answers.ScreenAt(2).find("161"), std::string::npos) << answers.ScreenAt(2);
    // The values as entered are offered again.
    EXPECT_NE(answers.ScreenAt(3).find(std::string("Alias: ") + c.location), std::string::npos) << answers.ScreenAt(3);
    GetApp("BAD", NERR_AppNotFound);
  }
}

// Adds one alias of each further kind, and two printers so that both can ask for the same port.
// With TOOLS from the base class the assignment box has five rows. The base SetUp() must run
// first, since it opens the domain that the aliases are added to.
class DynamicTest : public AppScreenTest {
 protected:
  void SetUp() override {
    AppScreenTest::SetUp();
    AddAlias("DATA", ALIAS_TYPE_FILE);
    AddAlias("LASER", ALIAS_TYPE_PRINTER);
    AddAlias("LASER2", ALIAS_TYPE_PRINTER);
    AddAlias("MODEM", ALIAS_TYPE_SERIAL);
    AddApp("WP", APP_TYPE_DOS, "Word processing");
  }
};

TEST_F(DynamicTest, KeysAssignDrivesAndPortsAndASecondLpt1IsConfirmed) {
  // Only the id is set. WP is already defined on the server, and that is why the assignments are
  // stored at once and not kept for a later store.
  ApplicationDraft draft;
  draft.id = "WP";
  // Rows by name: DATA, LASER, LASER2, MODEM, TOOLS.  "F" is a drive here,
  // "1" a port; the second LPT1 takes it from LASER after a Yes; "7" on
  // the serial alias answered No is COM7.
  ResourceAnswers answers({{"Press 1..9 for LPT/COM", {'F', KEY_DOWN, '1', KEY_DOWN, '1'}},
                           {"Device already assigned", {'Y'}},
                           {"Press 1..9 for LPT/COM", {KEY_DOWN, '7'}},
                           {"Assign serial resource to parallel port", {'N'}},
                           {"Press 1..9 for LPT/COM", {KEY_ENTER}}});
  EXPECT_EQ(DynamicAssignments(draft), 0);
  EXPECT_TRUE(answers.Missed().empty());
  // Three and not four: LASER lost LPT1 to LASER2 and has no device left.
  ASSERT_EQ(draft.dynamic.size(), 3u);
  EXPECT_EQ(draft.dynamic[0].ad_alias, "DATA");
  EXPECT_EQ(draft.dynamic[0].ad_device, "F");
  EXPECT_EQ(draft.dynamic[1].ad_alias, "LASER2");
  EXPECT_EQ(draft.dynamic[1].ad_device, "LPT1");
  EXPECT_EQ(draft.dynamic[2].ad_alias, "MODEM");
  EXPECT_EQ(draft.dynamic[2].ad_device, "COM7");
  // A stored definition gets them at once.
  EXPECT_TRUE(draft.storedAtOnce);
  EXPECT_EQ(GetApp("WP").app3_dynamic.size(), 3u);

  // Next time the assigned rows come first, ports before drives, then by
  // device; Space
  // clears one, and Esc keeps the list as it was.
  std::vector<std::string> rows;
  ResourceAnswers again({{"Press 1..9 for LPT/COM",
                          {KEY_SPACE, KEY_ESC},
                          [&] {
                            // Runs while the box is on the screen and reads its first four rows:
                            // the three assigned ones and the first without a device, LASER, whose
                            // trailing blanks are trimmed.
                            for (int r = 6; r < 10; ++r) rows.push_back(TrimRight(ScreenText(r, 3, 14)));
                          }}});
  EXPECT_EQ(DynamicAssignments(draft), 0);
  EXPECT_EQ(rows, (Names{"MODEM     COM7", "LASER2    LPT1", "DATA      F", "LASER"}));
  // Space cleared MODEM, the top row, in the box only. Esc returns 0 just as Enter does, so the
  // return value does not tell the two apart; the draft does.
  EXPECT_EQ(draft.dynamic.size(), 3u);
}

TEST_F(DynamicTest, AssignmentsOfAStoredDefinitionStayWhenTheDialogIsCancelled) {
  // F2 opens the assignments from the dialog. G goes to DATA, the first row, and Enter writes it
  // to the server before the dialog returns with its note about Cancel.
  ResourceAnswers answers({{" Edit DOS Application ", {KEY_F2}},
                           {"RETURN stores the assignments in the definition at once", {'G', KEY_ENTER}},
                           {"Cancel does not undo them", {KEY_ESC}}});
  bool changed = false;
  EXPECT_EQ(ApplicationDialog("", "WP", false, changed), CANCELLED);
  EXPECT_TRUE(answers.Missed().empty());
  // True in spite of CANCELLED: the definition has already changed on the server, so a caller that
  // must reread its list has to go by this flag and not by the return value.
  EXPECT_TRUE(changed);
  APP_INFO_3 r = GetApp("WP");
  ASSERT_EQ(r.app3_dynamic.size(), 1u);
  EXPECT_EQ(r.app3_dynamic[0].ad_alias, "DATA");
  EXPECT_EQ(r.app3_dynamic[0].ad_device, "G");
}

TEST_F(DynamicTest, ANewDefinitionGetsItsAssignmentsWithItsStore) {
  // Four tabs lead from the id to the location. F2 is pressed before NEW exists on the server, so
  // the assignment of LPT2 to LASER waits in the draft until the dialog's Enter stores both
  // together.
  std::vector<int> keys = Typed("NEW", {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB});
  for (int k : Typed("TOOLS", {KEY_F2})) keys.push_back(k);
  ResourceAnswers answers({{" Create Application ", {'D'}},
                           {"Application-ID:", keys},
                           {"Press 1..9 for LPT/COM", {KEY_DOWN, '2', KEY_ENTER}},
                           {"*** dynamic resource assignments specified ***", {KEY_ENTER}}});
  bool changed = false;
  EXPECT_EQ(ApplicationDialog("", "", true, changed), 0);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_TRUE(changed);
  APP_INFO_3 r = GetApp("NEW");
  ASSERT_EQ(r.app3_dynamic.size(), 1u);
  EXPECT_EQ(r.app3_dynamic[0].ad_alias, "LASER");
  EXPECT_EQ(r.app3_dynamic[0].ad_device, "LPT2");
}

TEST_F(DynamicTest, CopyGoesToTheNamedServerOrToThisWorkstation) {
  APP_INFO_3 wp = GetApp("WP");
  // WP gets an assignment before the copy, to show that the copy carries the dynamic list and not
  // only the basic fields.
  wp.app3_dynamic = {{"LASER", "LPT1"}};
  ASSERT_EQ(NetAppSetInfo("", "", "WP", 3, wp, 8192, 0), 0u);
  // A second domain, in a database of its own, with its controller SRV9.
  const std::string first = db;
  // The fixture's database name is changed just for this one open. It is put back before the check
  // of b, which may leave the test, so teardown finds the first name again.
  db = dir + "/other.db";
  auto b = OpenAs("SRV9");
  db = first;
  ASSERT_TRUE(b);
  ASSERT_EQ(b->NetUserPasswordSet("", "ADMIN", "", ADMIN_PW), 0u);
  ASSERT_EQ(Logon(*b, "ADMIN", ADMIN_PW), 0u);
  // Both domains are registered at once, so that a call naming \\SRV9 reaches the second while the
  // empty server name still means the first.
  LanSetBackends({a, b});

  Answers named({{"Copy Application Definition: WP to", Typed("SRV9", {KEY_ENTER})}});
  EXPECT_EQ(CopyApplication("", "WP"), 0);
  EXPECT_EQ(named.Seen(), 1);
  APP_INFO_3 copied;
  uint32_t avail = 0;
  ASSERT_EQ(NetAppGetInfo("\\\\SRV9", "", "WP", 3, 8192, copied, avail), 0u);
  EXPECT_EQ(copied.app2_remark, "Word processing");
  ASSERT_EQ(copied.app3_dynamic.size(), 1u);
  EXPECT_EQ(copied.app3_dynamic[0].ad_device, "LPT1");

  // An empty answer is this workstation: SRV1, which has WP already.
  CurrentServer.clear();
  Answers empty({{"Copy Application Definition: WP to", {KEY_ENTER}}, {"NetAppAdd(WP)", {KEY_ENTER}}});
  // Source and target are the same machine here, so the add is refused as a duplicate, and the
  // code is returned after it was shown.
  EXPECT_EQ(CopyApplication("", "WP"), static_cast<int>(NERR_AppExists));
  ASSERT_EQ(empty.Seen(), 2);
  EXPECT_NE(empty.ScreenAt(1).find("\\\\SRV1"), std::string::npos) << empty.ScreenAt(1);
  // Takes SRV9 out again before b goes out of scope and the fixture is torn down.
  LanSetBackends({a});
}

TEST_F(AppScreenTest, StarterMenusAddAndRemoveTheMarkedApplicationsForTheMarkedUsers) {
  AddUser("ANN", "PW1234");
  AddApp("WP", APP_TYPE_DOS, "Word processing");
  AddApp("EPM", APP_TYPE_OS2, "Editor");
  AddApp("CALC", APP_TYPE_DOS, "Sums");
  ASSERT_TRUE(Open());
  // Rows WP, CALC, EPM: WP and EPM marked.  Users ADMIN, ANN, JOE: ANN
  // and JOE marked.
  {
    Answers answers({{" Users Starter Menu ", {'A'}},
                     {"Mark Users to Assign Public Applications", {KEY_DOWN, KEY_SPACE, KEY_SPACE, KEY_ENTER}}});
    // Space marks a row and moves down one: Space on WP goes to CALC, Down to EPM, Space marks it.
    // In the same way Down, Space, Space marks ANN and JOE in the users' box.
    Run({KEY_SPACE, KEY_DOWN, KEY_SPACE, 'M', KEY_ESC});
    EXPECT_EQ(answers.Seen(), 2);
  }
  // The marks outlast the run, which is why the second M below needs no new ones.
  EXPECT_EQ(Rows(true), (Names{"WP", "EPM"}));
  EXPECT_EQ(UserApps("JOE"), (Names{"WP", "EPM"}));
  EXPECT_EQ(UserApps("ANN"), (Names{"WP", "EPM"}));
  EXPECT_TRUE(UserApps("ADMIN").empty());
  // Only WP is in LIST.S, although JOE has both: the OS/2 definition EPM is left out.
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.S"), "GWP\r\nWord processing\r\n");
  {
    Answers answers({{" Users Starter Menu ", {'R'}},
                     {"Mark Users to Remove Public Applications", {KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_ENTER}}});
    Run({'M', KEY_ESC});
    EXPECT_EQ(answers.Seen(), 2);
  }
  EXPECT_TRUE(UserApps("JOE").empty());
  EXPECT_EQ(UserApps("ANN"), (Names{"WP", "EPM"}));
}

TEST_F(AppScreenTest, UserSelectionDropsUndefinedApplicationsAndWarnsOfALeadingDigit) {
  AddApp("WP", APP_TYPE_DOS, "Word processing");
  AddApp("1CALC", APP_TYPE_DOS, "Sums");
  AddApp("EPM", APP_TYPE_OS2, "Editor");
  AddApp("GONE", APP_TYPE_DOS, "Deleted later");
  // GONE is stored while it still exists and deleted afterwards, which leaves the user's list with
  // an id that has no definition.
  ASSERT_EQ(StoreUserApps("", "JOE", USER_APPS_LEVEL, {{"GONE", APP_TYPE_DOS}, {"1CALC", APP_TYPE_DOS}, {"WP", APP_TYPE_DOS}}),
            0u);
  ASSERT_EQ(NetAppDel("", "", "GONE"), 0u);
  ASSERT_TRUE(Open("JOE"));
  // Marks follow the rows, not the stored order: 1CALC was stored before WP but comes after it
  // here, and the store below takes over this order.
  EXPECT_EQ(Rows(true), (Names{"WP", "1CALC"}));
  Run({KEY_ENTER});
  EXPECT_TRUE(OnScreen(" Select Applications for UserId: JOE "));
  EXPECT_TRUE(OnScreen("Marked:    2"));
  Answers answers({{"Digits (0-9) are not allowed", {KEY_ENTER}}});
  // Storing happens here, after the run has ended with Enter. The leading digit only brings a
  // warning; 1CALC is stored all the same.
  EXPECT_EQ(ApplicationScreenFinish(apps), 0);
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_NE(answers.ScreenAt(0).find("1CALC"), std::string::npos);
  EXPECT_EQ(UserApps("JOE"), (Names{"WP", "1CALC"}));
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.S"), "GWP\r\nWord processing\r\nG1CALC\r\nSums\r\n");
}

TEST_F(AppScreenTest, UserSelectionLeftWithEscStoresNothing) {
  AddApp("WP", APP_TYPE_DOS, "Word processing");
  ASSERT_TRUE(Open("JOE"));
  Run({KEY_SPACE, KEY_ESC});
  // Finish goes by the key that ended the run: after Esc the mark on WP is dropped and nothing is
  // written.
  EXPECT_EQ(ApplicationScreenFinish(apps), CANCELLED);
  EXPECT_TRUE(UserApps("JOE").empty());
}

// The user's DCDB share answers busy once.
std::atomic<int> busyLeft{0};
// Only requests for IBMLAN$ count down, since the share is compared first. fetch_sub gives the
// value before the subtraction: with busyLeft at 1 the first request sees 1 and is refused, the
// next sees 0 and passes to the backend, as do those after it.
APIRET BusyOnce(std::string_view server, std::string_view share, std::string& host) {
  if (share == "IBMLAN$" && busyLeft.fetch_sub(1) > 0) return ERROR_NETWORK_BUSY;
  auto b = LanBackendFor(server);
  return b ? b->ResolveUnc(server, share, host) : ERROR_BAD_NETPATH;
}

TEST_F(AppScreenTest, AUserListThatCannotBeReadIsNeverStoredOver) {
  AddApp("WP", APP_TYPE_DOS, "Word processing");
  AddApp("CALC", APP_TYPE_DOS, "Sums");
  ASSERT_EQ(StoreUserApps("", "JOE", USER_APPS_LEVEL, {{"WP", APP_TYPE_DOS}}), 0u);
  const std::string userS = HostFile("IBMLAN/DCDB/USERS/JOE/USER.S");
  // Set only after the list was stored and its bytes were kept, so the one busy answer falls on
  // the screen's own read.
  busyLeft = 1;
  DosSetUncResolver(&BusyOnce);
  // The read fails: the error is shown and the screen ends before an Enter
  // could store an empty selection.
  Answers answers({{"The network is busy.", {KEY_ENTER}}});
  EXPECT_EQ(ApplicationList("", "JOE"), static_cast<int>(ERROR_NETWORK_BUSY));
  EXPECT_EQ(answers.Seen(), 1);
  FlushKeys();
  // Compared byte for byte, so even a rewrite with the same ids in another form would show.
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/USER.S"), userS);
  EXPECT_EQ(UserApps("JOE"), (Names{"WP"}));
}

TEST_F(AppScreenTest, AUserSWithACutLastRecordIsReadToItsWholeRecordsWithAMessage) {
  AddApp("WP", APP_TYPE_DOS, "Word processing");
  AddApp("CALC", APP_TYPE_DOS, "Sums");
  ASSERT_EQ(StoreUserApps("", "JOE", USER_APPS_LEVEL, {{"WP", APP_TYPE_DOS}, {"CALC", APP_TYPE_DOS}}), 0u);
  std::string bytes = HostFile("IBMLAN/DCDB/USERS/JOE/USER.S");
  // The length is given because the text contains zero bytes; without it the string would end
  // after CALC.
  bytes += std::string("CALC\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);   // a record cut after 20 bytes
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the screen opens it.
  std::ofstream(dir + "/c/IBMLAN/DCDB/USERS/JOE/USER.S", std::ios::binary | std::ios::trunc) << bytes;
  NetOemSetSelectorUnavailable(true);
  Answers answers({{"damaged", {KEY_ENTER}}});
  // The damage is reported, but the screen still opens, with the two whole records marked.
  ASSERT_TRUE(Open("JOE"));
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_NE(answers.ScreenAt(0).find("USER.S"), std::string::npos) << answers.ScreenAt(0);
  EXPECT_EQ(Rows(true), (Names{"WP", "CALC"}));
}

TEST_F(AppScreenTest, ChooserGivesTheIdAndRegistrationFillsTheHooks) {
  AddApp("WP", APP_TYPE_DOS, "Word processing");
  AddApp("EPM", APP_TYPE_OS2, "Editor");
  // Registrations and chooser hooks are global, so they are emptied first to prove that
  // RegisterApplicationScreens() fills them, and again at the end for the tests that follow.
  NetResetRegistrations();
  AccountChooserHooks() = AccountChoosers{};
  RegisterApplicationScreens();
  ASSERT_NE(NetManageScreenFor(KEY_ALT_F6), nullptr);
  ASSERT_NE(AccountEditorHooks().apps, nullptr);
  ASSERT_NE(AccountChooserHooks().application, nullptr);
  // Sorted: EPM, then WP.
  Answers answers({{"Editor", {KEY_DOWN, KEY_ENTER}}});
  std::string id;
  EXPECT_EQ(AccountChooserHooks().application("", id), KEY_ENTER);
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_EQ(id, "WP");
  const std::string& box = answers.ScreenAt(0);
  ASSERT_NE(box.find("Word processing"), std::string::npos) << box;
  // The screen text runs from top to bottom, so the smaller offset is the higher row.
  EXPECT_LT(box.find("EPM"), box.find("WP"));
  AccountChooserHooks() = AccountChoosers{};
  AccountEditorHooks() = AccountEditors{};
  NetResetRegistrations();
}

}  // namespace
