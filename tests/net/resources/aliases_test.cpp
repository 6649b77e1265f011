// The alias list, its dialog and sharing, and the alias chooser.
#include <filesystem>

#include "aliases_fixture.h"
#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/alias_app_register.h"

namespace {

using Names = std::vector<std::string>;

// Each nonzero return code counts as not shared, a failed call as well as a missing share, so a
// false says most beside a true for the same name.
bool Shared(const std::string& share) {
  SHARE_INFO_0 info;
  uint32_t avail = 0;
  return NetShareGetInfo("\\\\SRV1", share, 80, info, avail) == 0;
}

TEST_F(AliasScreenTest, ListShowsServerTextsAndAnExternalAliasHasNoSharingOrAccess) {
  Add(Files("DATA", "C:\\DATA"));
  ALIAS_INFO_2 ext = Files("EXT", "");
  // Files() fills in \\SRV1. An external alias has no server, and its flags give the text of the
  // server column instead.
  ext.ai2_server.clear();
  ext.ai2_ext_flags = ALIAS_EXT_BOTH;
  Add(ext);
  ALIAS_INFO_2 dos = Files("BDOS", "");
  dos.ai2_server.clear();
  dos.ai2_ext_flags = ALIAS_EXT_DOS;
  Add(dos);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Rows(&AliasEntry::name), (Names{"BDOS", "DATA", "EXT"}));
  EXPECT_EQ(Rows(&AliasEntry::serverText), (Names{"External DOS", "SRV1", "External DOS/OS2"}));
  EXPECT_TRUE(OnScreen("Aliases on domain: TESTDOM"));
  // "I" on the external alias asks nothing; Alt-F9 says access profiles
  // are not for external resources.
  Answers answers({{"Access profiles for external resources not supported", {KEY_ENTER}}});
  // The rows are sorted by name, so End lands on EXT.
  Run({KEY_END, 'I', KEY_ALT_F9, KEY_ESC});
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_FALSE(Shared("EXT"));
}

TEST_F(AliasScreenTest, AddingAFilesAliasMakesItsDirectoryAndSharesAtStartupOnly) {
  struct Case {
    const char* name;
    char when;
    bool shared;
  } cases[] = {{"NEWS", 'S', true}, {"NEWA", 'A', false}};
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    std::string dirName = std::string("DIR") + c.name;
    // Three tabs pass the remark and the server, left as the dialog offers them, and reach the
    // path. Ctrl-Y then empties the user limit before 40000 is typed, which is stored as no limit.
    std::vector<int> keys = Typed(c.name, {KEY_TAB, KEY_TAB, KEY_TAB});
    for (int k : Typed("C:\\" + dirName + "\\SUB", {KEY_TAB, KEY_CTRL_Y})) keys.push_back(k);
    for (int k : Typed("40000", {KEY_TAB, static_cast<uint8_t>(c.when), KEY_ENTER})) keys.push_back(k);
    Answers answers({{" Add Alias ", {'F'}}, {"(S)tartup, (A)dmin", keys}});
    Run({'A', KEY_ESC});
    EXPECT_EQ(answers.Seen(), 2) << c.name;
    ALIAS_INFO_2 r = Get(c.name);
    EXPECT_EQ(r.ai2_path, "C:\\" + dirName + "\\SUB");
    EXPECT_EQ(r.ai2_max_users, ALIAS_NO_LIMIT) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/c/" + dirName + "/SUB")) << c.name;
    // With S the share exists as soon as the alias is added; with A the alias is stored and its
    // directory made, but nothing is shared yet.
    EXPECT_EQ(Shared(c.name), c.shared) << c.name;
  }
  EXPECT_EQ(Rows(&AliasEntry::name), (Names{"NEWA", "NEWS"}));
  // The stored 0xFFFF shows as -1 when the alias is edited.
  Answers edit({{"(S)tartup, (A)dmin", {KEY_ESC}}});
  Run({KEY_HOME, KEY_ENTER, KEY_ESC});
  ASSERT_EQ(edit.Seen(), 1);
  EXPECT_NE(edit.ScreenAt(0).find("Max. Users:       -1"), std::string::npos) << edit.ScreenAt(0);
}

TEST_F(AliasScreenTest, AnEditedServerIsSentAndARefusedChangeIsShown) {
  Add(Files("DATA", "C:\\DATA"));
  ASSERT_TRUE(Open());
  // Remark, then the server: a server the domain does not have is sent
  // (never silently replaced by the stored one) and refused with its code.
  Answers answers({{"(S)tartup, (A)dmin", {KEY_TAB, KEY_HOME, KEY_CTRL_Y, 'N', 'O', 'P', 'E', KEY_ENTER}}, {"53", {KEY_ENTER}}});
  Run({'E', KEY_ESC});
  EXPECT_EQ(answers.Seen(), 2);
  // Read from the domain, not from the rows, to show that the refused change left the stored
  // record as it was.
  EXPECT_EQ(Get("DATA").ai2_server, "SRV1");
  EXPECT_EQ(Get("DATA").ai2_path, "C:\\DATA");
}

TEST_F(AliasScreenTest, DeleteAsksAndSharingStartsAndStops) {
  Add(Files("DATA", "C:\\DATA"));
  Add(Files("MORE", "C:\\DATA"));
  ASSERT_TRUE(Open());
  {
    // The No must leave DATA under the cursor, or the second D would ask about MORE.
    Answers answers({{"Delete Alias ?", {'N'}}, {"Delete Alias ?", {'Y'}}});
    Run({'D', 'D', KEY_ESC});
    EXPECT_EQ(answers.Seen(), 2);
  }
  EXPECT_EQ(Rows(&AliasEntry::name), (Names{"MORE"}));
  Get("DATA", NERR_AliasNotFound);
  {
    Answers answers({{"is not shared", {'Y'}}});
    Run({'I', KEY_ESC});
    EXPECT_EQ(answers.Seen(), 1);
  }
  EXPECT_TRUE(Shared("MORE"));
  {
    Answers answers({{"STOP SHARING ?", {'Y'}}});
    Run({'I', KEY_ESC});
    EXPECT_EQ(answers.Seen(), 1);
  }
  EXPECT_FALSE(Shared("MORE"));
}

TEST_F(AliasScreenTest, ListIsCompletedWhenTheAliasesDoNotFitOneReading) {
  // Long paths and remarks: 220 aliases need more than one buffer.
  std::string longPath = "C:\\DATA\\" + std::string(200, 'P');
  // Counting from 1000 keeps four digits in each name, so text order is number order, A1000 to
  // A1219. Path and remark alone take 248 characters an alias, 54,560 for the 220.
  for (int i = 0; i < 220; ++i) {
    ALIAS_INFO_2 r = Files("A" + std::to_string(1000 + i), longPath);
    r.ai2_remark = std::string(40, 'R');
    Add(r);
  }
  ASSERT_TRUE(Open());
  Names names = Rows(&AliasEntry::name);
  ASSERT_EQ(names.size(), 220u);
  EXPECT_EQ(names.front(), "A1000");
  EXPECT_EQ(names.back(), "A1219");
  // The path of the last row must be whole too: the completed list needs full records, not just
  // names.
  EXPECT_EQ(aliases.s.columns.RowAt(aliases.s.window, 219)->path, longPath);
}

TEST_F(AliasScreenTest, ChooserGivesTheNameAndServesTheRetrieveDialog) {
  Add(Files("DATA", "C:\\DATA"));
  Add(Files("MORE", "C:\\DATA"));
  std::string name;
  {
    Answers answers({{"Aliases", {KEY_DOWN, KEY_ENTER}}});
    EXPECT_EQ(AliasChooser("", name, ALIAS_TYPE_ALL), KEY_ENTER);
  }
  EXPECT_EQ(name, "MORE");
  // Registrations and hooks are emptied first, so what is found below can only come from
  // RegisterAliasAppScreens().
  NetResetRegistrations();
  AccountChooserHooks() = AccountChoosers{};
  RegisterAliasAppScreens();
  ASSERT_NE(AccountChooserHooks().alias, nullptr);
  EXPECT_NE(NetManageScreenFor(KEY_ALT_F4), nullptr);
  Answers answers({{"Aliases", {KEY_ENTER}}});
  name.clear();
  EXPECT_EQ(AccountChooserHooks().alias("", name), KEY_ENTER);
  EXPECT_EQ(name, "DATA");
}

}  // namespace
