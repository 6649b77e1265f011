// The loops over marked files (viewer in turn, text search) and File Find
// mode, with the viewer, the search routine and File Find replaced by
// recorders.
#include "panel_commands_fixture.h"

namespace {

// The Ctrl-letter codes are the letter's place in the alphabet: F is 6, S is 19, V is 22. CTRL_TAB
// does not fit in a byte, so keys have to be handled as int.
constexpr int ENTER = 13, ESC = 27, CTRL_V = 22, CTRL_F = 6, CTRL_S = 19, CTRL_TAB = 404, CTRL_RETURN = 10;

// What the viewer was given in one call, kept so that a test can check the order of files, the
// start offset and the flags after the pass has ended.
struct Viewed {
  std::string name;
  int64_t offset;
  int flags;
  std::string firstBytes;
};
std::vector<Viewed> Views;
std::vector<int> ViewerAnswers;  // what the viewer returns, in turn (then Esc)
// Starts false for each test, so finding it true proves that the search command went through the
// setIgnoreCase hook.
bool IgnoreCase = false;
std::vector<std::string> Hits;  // what the fake File Find puts in the list

// Stands in for the viewer: it reads from the handle at the offset, notes the call and answers
// with the next key of ViewerAnswers. An empty script means ESC, which stops the loop over the
// files.
int FakeViewer(HFILE file, std::string_view name, int64_t& offset, int flags) {
  char buf[8] = {};
  uint32_t got = 0;
  uint64_t pos = 0;
  DosSetFilePtr(file, offset, FILE_BEGIN, &pos);
  DosRead(file, buf, sizeof buf, &got);
  // Built with the count from DosRead, since buf need not be full and has no terminator when it
  // is.
  Views.push_back({std::string(name), offset, flags, std::string(buf, got)});
  if (ViewerAnswers.empty()) return ESC;
  int key = ViewerAnswers.front();
  ViewerAnswers.erase(ViewerAnswers.begin());
  return key;
}

// Reads the whole file and looks for the text without regard to case.
int FakeSearch(HFILE file, std::string_view, std::string_view text, int64_t& position, int, int64_t& hit) {
  // One read of at most 4096 bytes is enough for the short files made here; text beyond that would
  // not be found.
  std::string data(4096, '\0');
  uint32_t got = 0;
  DosRead(file, data.data(), static_cast<uint32_t>(data.size()), &got);
  data.resize(got);
  for (char& c : data) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The data is in upper case by now but the text is taken as given, so a hit depends on the
  // command handing over "NEEDLE" for a typed "needle".
  size_t at = data.find(std::string(text));
  if (at == std::string::npos) return -1;
  // The hit is a zero-based offset from the start of the data read, and position is moved to the
  // same place. When nothing is found, both are left untouched and -1 is returned.
  hit = static_cast<int64_t>(at);
  position = hit;
  return 0;
}

void FakeIgnoreCase(bool on) { IgnoreCase = on; }

int FakeFind(FileList& list, std::string& findText) {
  findText = "found text";
  // Entries are reset one by one so that no mark or other field of the directory listing survives
  // in a hit stored at the same index. This has to come before count becomes 0.
  for (int i = 1; i <= list.count; ++i) list[i] = FileEntry{};
  list.count = 0;
  for (const std::string& h : Hits) {
    ++list.count;
    StoreFileName(list, h, list.count);
  }
  return 0;
}

class PanelLoopsTest : public PanelCommandsTest {
 protected:
  void SetUp() override {
    // Must run before the hooks are set, because the base SetUp empties them all.
    PanelCommandsTest::SetUp();
    Views.clear();
    ViewerAnswers.clear();
    Hits.clear();
    IgnoreCase = false;
    PanelHooks().viewFile = FakeViewer;
    PanelHooks().searchFile = FakeSearch;
    PanelHooks().setIgnoreCase = FakeIgnoreCase;
    PanelHooks().fileFind = FakeFind;
  }
  std::vector<std::string> ViewedNames() {
    std::vector<std::string> names;
    for (const Viewed& v : Views) names.push_back(v.name);
    return names;
  }
};

TEST_F(PanelLoopsTest, CtrlVCyclesTheMarkedFilesUntilEsc) {
  MakeDir("SUB");
  for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) MakeFile(n, n);
  Start();
  MarkNames({"SUB", "A.TXT", "C.TXT"});
  // 9 is Tab, which moves on to the next marked file. After the third one the script is empty and
  // ESC ends the fourth view.
  ViewerAnswers = {9, 9, 9};
  Keys({CTRL_V});
  EXPECT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT", "C.TXT", "A.TXT", "C.TXT"}));
  EXPECT_EQ(Views[0].firstBytes, "A.TXT");
  EXPECT_EQ(Views[0].flags, 0);
  // The next Ctrl-V goes on after the file shown last.
  Views.clear();
  Keys({CTRL_V});
  // The turn is remembered between two commands: C.TXT was last, so A.TXT is next.
  EXPECT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT"}));
  // Only a directory marked: nothing to view.
  Views.clear();
  // Only SUB keeps its mark, and a directory cannot be viewed. The command must end without
  // calling the viewer and without leaving a box open.
  Active().list[IndexOf("A.TXT")].mark = 0;
  Active().list[IndexOf("C.TXT")].mark = 0;
  Dialogue(CTRL_V, {});
  EXPECT_TRUE(Views.empty());
}

TEST_F(PanelLoopsTest, CtrlVReportsAFileThatCannotBeOpenedAndEnds) {
  MakeFile("A.TXT");
  MakeFile("B.TXT");
  Start();
  MarkNames({"A.TXT"});
  // The list was read while the file existed, so the panel still offers it and the failure comes
  // only on opening.
  std::filesystem::remove(Host("A.TXT"));
  Dialogue(CTRL_V, {{"A.TXT", {ENTER}}});
  EXPECT_TRUE(Views.empty());
}

TEST_F(PanelLoopsTest, TextSearchShowsEachHitInTheViewer) {
  MakeFile("A.TXT", "xx needle");
  MakeFile("B.TXT", "nothing");
  MakeFile("C.TXT", "NeEdLe first");
  Start();
  MarkNames({"A.TXT", "B.TXT", "C.TXT"});
  // One Tab carries the search past A.TXT. B.TXT holds no match and never reaches the viewer, and
  // C.TXT gets the default ESC.
  ViewerAnswers = {9};
  Dialogue(CTRL_F, {{"Text Search", Typed("needle")}});
  EXPECT_TRUE(IgnoreCase);
  // The field hands the text over in upper case although it was typed in lower case.
  EXPECT_EQ(FindText, "NEEDLE");
  ASSERT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT", "C.TXT"}));
  EXPECT_EQ(Views[0].offset, 3);
  EXPECT_EQ(Views[0].flags, 3);
  EXPECT_EQ(Views[1].offset, 0);
  // Esc in the viewer ends the search; the text is offered again.
  Views.clear();
  Dialogue(CTRL_F, {{"NEEDLE", {ENTER}}});
  // No scripted key is left, so ESC comes back for A.TXT and C.TXT is not searched for display.
  EXPECT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT"}));
  // Esc in the dialog: no search.
  Views.clear();
  Dialogue(CTRL_F, {{"Text Search", {ESC}}});
  EXPECT_TRUE(Views.empty());
}

TEST_F(PanelLoopsTest, FileFindWithoutHitsSays2107AndReadsTheDirectory) {
  MakeFile("A.TXT");
  Start();
  Dialogue(CTRL_S, {{"No file matches condition(s)", {ENTER}}});
  EXPECT_FALSE(Active().findMode);
  // The search left an empty list, so this name shows that the directory was read again after the
  // message.
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT"}));
  // The text set by the search routine is kept even though there were no hits.
  EXPECT_EQ(FindText, "found text");
}

TEST_F(PanelLoopsTest, FileFindHitsStayUntilEscIsAnsweredYes) {
  MakeDir("SUB");
  MakeFile("SUB/X.TXT");
  MakeFile("A.TXT");
  Hits = {"D:\\SUB\\X.TXT", "D:\\A.TXT"};
  Start();
  Keys({CTRL_S});
  ASSERT_TRUE(Active().findMode);
  // In this mode the entries carry full paths, since the hits come from different directories.
  EXPECT_EQ(Names(), Hits);
  EXPECT_EQ(Active().cursorIndex, 1);
  Dialogue(ESC, {{"Exit File Find ?", {'N'}}});
  EXPECT_TRUE(Active().findMode);
  Dialogue(ESC, {{"Exit File Find ?", {ESC}}});
  EXPECT_TRUE(Active().findMode);
  // Only this answer ends the mode; the listing read afterwards is that of the root, with the
  // directory ahead of the file.
  Dialogue(ESC, {{"Exit File Find ?", {'Y'}}});
  EXPECT_FALSE(Active().findMode);
  EXPECT_EQ(Names(), (std::vector<std::string>{"SUB", "A.TXT"}));
}

TEST_F(PanelLoopsTest, CtrlTabOpensTheHitsDirectoryInTheOtherPanel) {
  MakeDir("SUB");
  MakeFile("SUB/W.TXT");
  MakeFile("SUB/X.TXT");
  Hits = {"D:\\A.TXT", "\\SUB\\X.TXT"};
  Start();
  // 336 is the Down key, which moves from the first hit to the one in SUB.
  Keys({CTRL_RETURN, CTRL_S, 336});
  ASSERT_TRUE(Active().findMode);
  Keys({CTRL_TAB});
  EXPECT_EQ(ActivePanel, 2);
  EXPECT_EQ(Active().path, "D:\\SUB");
  // SUB also holds W.TXT, so the cursor must have been placed by the hit's name.
  EXPECT_EQ(CurrentName(), "X.TXT");
  // Index 0 is panel 1, where the search was made; opening the other panel must not end its find
  // mode.
  EXPECT_TRUE(Panels[0].findMode);
}

}  // namespace
