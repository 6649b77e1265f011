// V and X in the file panel once the EA viewer and the archive listing are
// registered: an archive is listed instead of viewed, a damaged one is
// reported and then viewed, X shows the EAs of the current entry.
#include "core/panel/panel_commands_fixture.h"
#include "inspect/archive_builders.h"
#include "inspect/archive_ea_commands.h"

namespace {

std::vector<std::string> Viewed;

int RecordView(HFILE file, std::string_view name, int64_t&, int) {
  char head[2] = {};
  uint32_t got = 0;
  DosRead(file, head, 2, &got);
  Viewed.push_back(std::string(name) + ":" + std::string(head, got));
  return KEY_ESC;
}

class ArchivePanelTest : public PanelCommandsTest {
 protected:
  void SetUp() override {
    PanelCommandsTest::SetUp();
    Viewed.clear();
    RegisterEaArchiveCommands();
    PanelHooks().viewFile = RecordView;
  }
  void MakeArchive(const std::string& name, const Bytes& b) { MakeFile(name, std::string(b.begin(), b.end())); }
};

}  // namespace

TEST_F(ArchivePanelTest, ArchiveIsListedInsteadOfViewed) {
  MakeArchive("GOOD.ARJ", BuildArj(SampleMembers()));
  Start();
  Dialogue('V', {{"Type      : ARJ", {KEY_ESC}}});
  EXPECT_TRUE(Viewed.empty());
}

TEST_F(ArchivePanelTest, DamagedArchiveIsReportedThenViewedFromItsStart) {
  MakeArchive("BAD.ZIP", BuildZip({{std::string(301, 'n'), 1, 1, 0, 0}}));
  Start();
  Dialogue('V', {{"Can't read archive structure", {KEY_ENTER}}});
  ASSERT_EQ(Viewed.size(), 1u);
  EXPECT_EQ(Viewed[0], "BAD.ZIP:PK");
}

TEST_F(ArchivePanelTest, PlainFileIsViewed) {
  MakeFile("NOTES.TXT", "plain text that is long enough for the test");
  Start();
  Dialogue('V', {});
  EXPECT_EQ(Viewed, (std::vector<std::string>{"NOTES.TXT:pl"}));
}

TEST_F(ArchivePanelTest, XShowsTheEasOfTheCurrentEntry) {
  MakeFile("A.TXT", "data");
  FEA2 ea;
  ea.name = ".COMMENTS";
  ea.value = {0xDE, 0xFF, 0, 0};
  FEA2LIST list = Fea2ListBuild({ea});
  EAOP2 op;
  op.fpFEA2List = &list;
  ASSERT_EQ(DosSetPathInfo("D:\\A.TXT", FIL_QUERYEASIZE, op, 0), NO_ERROR);
  Start();
  Dialogue('X', {{"Multi-value single-type", {KEY_ESC}}});
}
