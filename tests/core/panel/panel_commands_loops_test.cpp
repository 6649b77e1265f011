// The loops over marked files (viewer in turn, text search) and File Find
// mode, with the viewer, the search routine and File Find replaced by
// recorders.
#include "core/runtime/keys.h"
#include "panel_commands_fixture.h"

namespace {

// One call of the viewer as FakeViewer saw it. The offset is the value on entry, and firstBytes
// shows that the open handle really belongs to the named file.
struct Viewed {
  std::string name;
  int64_t offset;
  int flags;
  std::string firstBytes;
};
std::vector<Viewed> Views;
std::vector<int> ViewerAnswers;  // what the viewer returns, in turn (then Esc)
bool IgnoreCase = false;
std::vector<std::string> Hits;  // what the fake File Find puts in the list

// Reads up to eight bytes at the given offset, records the call and returns the next scripted key.
// Once the script is used up it returns KEY_ESC, so a viewing loop always comes to an end.
int FakeViewer(HFILE file, std::string_view name, int64_t& offset, int flags) {
  char buf[8] = {};
  uint32_t got = 0;
  uint64_t pos = 0;
  DosSetFilePtr(file, offset, FILE_BEGIN, &pos);
  DosRead(file, buf, sizeof buf, &got);
  // The string is cut to the bytes really read: a file holding "A.TXT" gives five characters, not
  // eight with padding.
  Views.push_back({std::string(name), offset, flags, std::string(buf, got)});
  if (ViewerAnswers.empty()) return KEY_ESC;
  int key = ViewerAnswers.front();
  ViewerAnswers.erase(ViewerAnswers.begin());
  return key;
}

// Reads the whole file and looks for the text without regard to case.
int FakeSearch(HFILE file, std::string_view, std::string_view text, int64_t& position, int, int64_t& hit) {
  std::string data(4096, '\0');
  uint32_t got = 0;
  DosRead(file, data.data(), static_cast<uint32_t>(data.size()), &got);
  // Cut to the bytes read, so the zero filling is never searched.
  data.resize(got);
  // Only the file's data is folded to upper case, so the caller has to pass the text in upper case
  // already. The cast matters because toupper is undefined for negative char values.
  for (char& c : data) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t at = data.find(std::string(text));
  if (at == std::string::npos) return -1;
  hit = static_cast<int64_t>(at);
  position = hit;
  return 0;
}

void FakeIgnoreCase(bool on) { IgnoreCase = on; }

int FakeFind(FileList& list, std::string& findText) {
  findText = "found text";
  // The old entries are cleared while count still gives their range; after it is set to 0 this
  // loop would reach none of them.
  for (int i = 1; i <= list.count; ++i) list[i] = FileEntry{};
  list.count = 0;
  for (const std::string& h : Hits) {
    // The list counts from 1, so the raised count is also the index of the new entry.
    ++list.count;
    StoreFileName(list, h, list.count);
  }
  // Success is returned even when Hits is empty, so the panel has to recognise an empty result by
  // the list's count.
  return 0;
}

class PanelLoopsTest : public PanelCommandsTest {
 protected:
  // The recorders go in after the base SetUp, which replaces the whole set of hooks with empty
  // ones.
  void SetUp() override {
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
  // Three Tabs and then the default Esc make four views: A, C, A, C. SUB is marked as well and
  // must be passed over.
  ViewerAnswers = {KEY_TAB, KEY_TAB, KEY_TAB};
  Keys({KEY_CTRL_V});
  EXPECT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT", "C.TXT", "A.TXT", "C.TXT"}));
  EXPECT_EQ(Views[0].firstBytes, "A.TXT");
  EXPECT_EQ(Views[0].flags, 0);
  // The next Ctrl-V goes on after the file shown last.
  Views.clear();
  Keys({KEY_CTRL_V});
  // C.TXT was shown last, so the turn comes round to A.TXT. No answers are left, so Esc ends the
  // loop after this one view.
  EXPECT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT"}));
  // Only a directory marked: nothing to view.
  Views.clear();
  Active().list[IndexOf("A.TXT")].mark = 0;
  Active().list[IndexOf("C.TXT")].mark = 0;
  // With no answers given, Dialogue requires the pass to end without waiting for a key.
  Dialogue(KEY_CTRL_V, {});
  EXPECT_TRUE(Views.empty());
}

TEST_F(PanelLoopsTest, CtrlVReportsAFileThatCannotBeOpenedAndEnds) {
  MakeFile("A.TXT");
  MakeFile("B.TXT");
  Start();
  MarkNames({"A.TXT"});
  // Removed only after Start has read the directory, so the entry is still listed and marked but
  // opening it fails.
  std::filesystem::remove(Host("A.TXT"));
  Dialogue(KEY_CTRL_V, {{"A.TXT", {KEY_ENTER}}});
  EXPECT_TRUE(Views.empty());
}

TEST_F(PanelLoopsTest, TextSearchShowsEachHitInTheViewer) {
  MakeFile("A.TXT", "xx needle");
  MakeFile("B.TXT", "nothing");
  MakeFile("C.TXT", "NeEdLe first");
  Start();
  MarkNames({"A.TXT", "B.TXT", "C.TXT"});
  // The Tab leaves A.TXT, B.TXT has no hit and is not shown, and the default Esc ends the search
  // at C.TXT.
  ViewerAnswers = {KEY_TAB};
  Dialogue(KEY_CTRL_F, {{"Text Search", Typed("needle")}});
  EXPECT_TRUE(IgnoreCase);
  EXPECT_EQ(PanelText.findText, "NEEDLE");
  ASSERT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT", "C.TXT"}));
  // In "xx needle" the text begins at index 3, in "NeEdLe first" at 0. Flags are 3 here, while a
  // plain Ctrl-V view passes 0.
  EXPECT_EQ(Views[0].offset, 3);
  EXPECT_EQ(Views[0].flags, 3);
  EXPECT_EQ(Views[1].offset, 0);
  // Esc in the viewer ends the search; the text is offered again.
  Views.clear();
  Dialogue(KEY_CTRL_F, {{"NEEDLE", {KEY_ENTER}}});
  EXPECT_EQ(ViewedNames(), (std::vector<std::string>{"A.TXT"}));
  // Esc in the dialog: no search.
  Views.clear();
  Dialogue(KEY_CTRL_F, {{"Text Search", {KEY_ESC}}});
  EXPECT_TRUE(Views.empty());
}

TEST_F(PanelLoopsTest, FileFindWithoutHitsSays2107AndReadsTheDirectory) {
  MakeFile("A.TXT");
  Start();
  Dialogue(KEY_CTRL_S, {{"No file matches condition(s)", {KEY_ENTER}}});
  EXPECT_FALSE(Active().findMode);
  // FakeFind has emptied the list, so A.TXT can only be back because the directory was read again.
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT"}));
  EXPECT_EQ(PanelText.findText, "found text");
}

TEST_F(PanelLoopsTest, FileFindHitsStayUntilEscIsAnsweredYes) {
  MakeDir("SUB");
  MakeFile("SUB/X.TXT");
  MakeFile("A.TXT");
  Hits = {"D:\\SUB\\X.TXT", "D:\\A.TXT"};
  Start();
  Keys({KEY_CTRL_S});
  ASSERT_TRUE(Active().findMode);
  EXPECT_EQ(Names(), Hits);
  EXPECT_EQ(Active().cursorIndex, 1);
  // 'N' and Esc must both keep the hits; only 'Y' leaves the mode and brings the directory listing
  // back.
  Dialogue(KEY_ESC, {{"Exit File Find ?", {'N'}}});
  EXPECT_TRUE(Active().findMode);
  Dialogue(KEY_ESC, {{"Exit File Find ?", {KEY_ESC}}});
  EXPECT_TRUE(Active().findMode);
  Dialogue(KEY_ESC, {{"Exit File Find ?", {'Y'}}});
  EXPECT_FALSE(Active().findMode);
  EXPECT_EQ(Names(), (std::vector<std::string>{"SUB", "A.TXT"}));
}

TEST_F(PanelLoopsTest, CtrlTabOpensTheHitsDirectoryInTheOtherPanel) {
  MakeDir("SUB");
  MakeFile("SUB/W.TXT");
  MakeFile("SUB/X.TXT");
  // The second hit has no drive letter, yet the other panel must still open D:\SUB.
  Hits = {"D:\\A.TXT", "\\SUB\\X.TXT"};
  Start();
  Keys({KEY_CTRL_RETURN, KEY_CTRL_S, KEY_DOWN});
  ASSERT_TRUE(Active().findMode);
  Keys({KEY_CTRL_TAB});
  EXPECT_EQ(ActivePanel, 2);
  EXPECT_EQ(Active().path, "D:\\SUB");
  // The cursor has to be on the hit itself; W.TXT is there so that simply taking the first file
  // would fail.
  EXPECT_EQ(CurrentName(), "X.TXT");
  // Panels counts from 0 while ActivePanel counts from 1, so this is the panel that was left,
  // still holding its hits.
  EXPECT_TRUE(Panels[0].findMode);
}

}  // namespace
