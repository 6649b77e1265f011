// The viewer on the memory screen, driven by scripted keys: searching and
// its highlight, markers, go-to offset, the presentations, huge and empty
// files, and errors.
#include <fcntl.h>
#include <unistd.h>

#include "inspect/viewer_internal.h"
#include "inspect_fixture.h"

namespace {

// Runs the whole viewer on files made for each test and checks its screens, results and remembered
// state. A Script pairs a text expected on the screen with the keys to send then, and sometimes an
// action; shot(n) is the screen as step n found it. Done() tells whether the script was played to
// its end, so it is checked before the shots are used. Search text and hex mode are globals that
// outlast one view, which is why some tests set them first or put them back.
class ViewerTest : public InspectTest {};

// Waiting for the exact offset keeps a script from taking an earlier hit's message for the next
// one.
std::string FoundText(int64_t offset) { return "Found at: " + FormatNumber(offset, 8, 0); }

TEST_F(ViewerTest, FindPlacesTheMatchAndHighlightsEveryOccurrence) {
  MakeFile("A.TXT", "AAAB and aab\nline two AAB\n");
  Script s({{"Mode: Formatted", {'F'}},
            {"Ascii:", {'a', 'a', 'b', KEY_ENTER}},
            {"Found at:", {KEY_ESC}}});
  EXPECT_EQ(View("A.TXT", s), VIEW_RESULT_ESC);
  ASSERT_TRUE(s.Done());
  const Shot& shot = s.shot(2);
  // The match starts at 1, not 0: the attempt at 0 fails on its third letter, and the search must
  // resume one byte further on, not after the letters already compared.
  EXPECT_NE(shot.rows[ScreenRows - 3].find(FoundText(1)), std::string::npos) << shot.All();
  // Row 2 holds the first line: "AAB" from column 1 and "aab" from column 9.
  for (int c : {1, 2, 3, 9, 10, 11}) EXPECT_EQ(shot.attrs[2][c], MarkColour) << c;
  EXPECT_NE(shot.attrs[2][0], MarkColour);
  EXPECT_NE(shot.attrs[2][5], MarkColour);
  EXPECT_EQ(shot.attrs[3][9], MarkColour);
  // The text was typed in lower case but is kept in upper case.
  EXPECT_EQ(ViewSearchText, "AAB");
}

TEST_F(ViewerTest, NextFindGoesOnAndAMissSaysSoOrLeavesForTheNextFile) {
  std::string data;
  for (int i = 0; i < 60; ++i) data += i == 5 || i == 40 ? "needle here\n" : "hay\n";
  MakeFile("N.TXT", data);
  // Five "hay" lines of 4 bytes put the first needle at 20. The second is at 20 + 12 + 34 * 4 =
  // 168.
  const int64_t second = static_cast<int64_t>(data.find("needle", data.find("needle") + 1));
  Script s({{"Mode: Formatted", {'F'}},
            {"Ascii:", {'n', 'e', 'e', 'd', 'l', 'e', KEY_ENTER}},
            {FoundText(20), {'N'}},
            {FoundText(second), {'N'}},
            {"String not found", {KEY_ENTER}},
            {"Mode: Formatted", {KEY_ESC}}});
  View("N.TXT", s);
  EXPECT_TRUE(s.Done());
  // With the flags of the text search over files, a miss goes on to the next file.
  ViewSearchText = "needle";
  // The view starts on the first match, so N has to search beyond it and reach 168.
  int64_t offset = 20;
  HFILE h = Open("N.TXT");
  Script next({{"Mode: Formatted", {'N'}}, {FoundText(second), {'N'}}, {"String not found", {KEY_ENTER}}});
  EXPECT_EQ(ViewFile(h, "N.TXT", offset, VIEW_HIGHLIGHT | VIEW_NEXT_ON_MISS), VIEW_RESULT_NEXT);
  EXPECT_TRUE(next.Done());
}

TEST_F(ViewerTest, MarkersAndGoToOffset) {
  std::string data;
  for (int i = 0; i < 100; ++i) data += "line " + std::to_string(i) + "\n";
  MakeFile("M.TXT", data);
  Script s({{"Mode: Formatted", {'S', '3', KEY_ENTER}},
            {"Pos : 0 ", {'G', '4', KEY_ENTER}},
            {"Marker not set", {KEY_ENTER}},
            {"Mode: Formatted", {'O', '5', '0', '0', KEY_ENTER}},
            {"Pos : 500", {'G', '3', KEY_ENTER}},
            {"Pos : 0 ", {'O', '9', '9', '9', '9', '9', KEY_ENTER}},
            {"Pos : 0 ", {KEY_ESC}}});
  View("M.TXT", s);
  EXPECT_TRUE(s.Done());
  EXPECT_EQ(lastOffset, 0);  // an offset beyond the file's end is not taken
}

TEST_F(ViewerTest, CarriageReturnLineFeedShowsOneBlankRowAndTheEdges) {
  MakeFile("CRLF.TXT", "\r\n");
  // The file is a single row, so neither key can move and both answer with a message.
  Script s({{"Mode: Formatted", {KEY_DOWN}}, {"End of file reached", {KEY_UP}}, {"Top of file reached", {KEY_ESC}}});
  View("CRLF.TXT", s);
  ASSERT_TRUE(s.Done());
  EXPECT_EQ(s.shot(0).rows[2], std::string(80, ' '));
}

TEST_F(ViewerTest, EmptyOneByteAndBinaryFiles) {
  MakeFile("EMPTY", "");
  Script empty({{"Zero Length File", {KEY_ENTER}}});
  // An empty file gets a message and its own result, not a view to leave with ESC.
  EXPECT_EQ(View("EMPTY", empty), VIEW_RESULT_DONE);
  EXPECT_TRUE(empty.Done());

  MakeFile("ONE", "x");
  Script one({{"Mode: Formatted", {KEY_END}}, {"Pos : 0 ", {KEY_F2}}, {"Mode: Hex", {KEY_ESC}}});
  View("ONE", one);
  ASSERT_TRUE(one.Done());
  EXPECT_EQ(one.shot(0).rows[2].substr(0, 2), "x ");
  EXPECT_EQ(one.shot(2).rows[2].substr(11, 4), "78  ");
  // F2 left the global on hex. Without this reset the next file would not open as "Mode: Raw".
  ViewHexMode = false;

  MakeFile("BIN", std::string(4000, '\0') + "MZ");
  // The file has 4002 bytes. Raw rows of 79 put the last one at 50 * 79 = 3950, and the top lies
  // ViewRows() - 1 rows above it.
  Script bin({{"Mode: Raw", {KEY_END}}, {"Pos : " + std::to_string(3950 - (ViewRows() - 1) * 79) + " ", {KEY_ESC}}});
  View("BIN", bin);
  ASSERT_TRUE(bin.Done());
  EXPECT_EQ(bin.shot(0).rows[2], std::string(80, ' '));
}

TEST_F(ViewerTest, AFiveGigabyteSparseFileOpensJumpsToItsEndAndShowsItsOffsets) {
  const int64_t size = 5ll << 30;
  int fd = ::open(Host("HUGE.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Setting the length without writing leaves a hole, so the file takes hardly any disk space
  // while its offsets need more than 32 bits.
  ASSERT_EQ(ftruncate(fd, size), 0);
  ASSERT_EQ(pwrite(fd, "THE END", 7, size - 7), 7);
  ::close(fd);
  ViewHexMode = true;
  // The top is the size less 18 rows of 16 bytes: 5368709120 - 288 = 5368708832. This literal
  // depends on the number of text rows.
  Script s({{"Mode: Hex", {KEY_END}}, {"Pos : 5368708832", {KEY_ESC}}});
  View("HUGE.DAT", s);
  ASSERT_TRUE(s.Done());
  const Shot& shot = s.shot(1);
  EXPECT_TRUE(shot.Has("Size: 5.368.709.120")) << shot.All();
  // The last row: offset in 10 digits, the bytes of "THE END" at its end.
  const std::string& last = shot.rows[2 + ViewRows() - 1];
  EXPECT_EQ(last.substr(0, 10), "5368709104") << last;
  EXPECT_NE(last.find("THE END"), std::string::npos) << last;
}

TEST_F(ViewerTest, AFileThatCannotBeReadIsNamedInTheError) {
  int64_t offset = 0;
  Script s({{"D:\\GONE.TXT", {KEY_ENTER}}});
  // The handle was never opened. The message shows the name completed with drive and directory,
  // although the bare name was passed.
  EXPECT_EQ(ViewFile(0xDEAD, "GONE.TXT", offset, 0), VIEW_RESULT_ESC);
  EXPECT_TRUE(s.Done());
}

TEST_F(ViewerTest, AFileThatShrinksWhileShownSaysSo) {
  MakeFile("S.TXT", std::string(5000, 'q') + "\n");
  // The file is cut while the viewer has it open, so the size taken at the start no longer holds.
  Script s({{"Mode: Formatted", {KEY_END}, [this] { std::filesystem::resize_file(Host("S.TXT"), 100); }},
            {"file shrank", {KEY_ESC}}});
  View("S.TXT", s);
  ASSERT_TRUE(s.Done());
  EXPECT_TRUE(s.shot(1).Has("Size: 100 "));
}

TEST_F(ViewerTest, HorizontalScrollingInFormattedModeOnly) {
  MakeFile("W.TXT", std::string(100, 'a') + "Z\n");
  Script s({{"Mode: Formatted", {KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_RIGHT, KEY_RIGHT}},
            {"Col: 22", {KEY_CTRL_F2}},
            {"Mode: Raw", {KEY_RIGHT, KEY_CTRL_HOME}},
            {"Col: 0", {KEY_ESC}}});
  View("W.TXT", s);
  ASSERT_TRUE(s.Done());
  // Two steps of 10 and two of 1 make column 22, so the Z at position 100 appears in column 100 -
  // 22 = 78.
  EXPECT_EQ(s.shot(1).rows[2][78], 'Z');
}

}  // namespace

namespace {

// A press in the text area: the lower half scrolls down, the right edge
// scrolls right, column 0 back to the line's start.
TEST_F(ViewerTest, ClicksInTheTextAreaMoveLikeTheirKeys) {
  std::string data;
  for (int i = 0; i < 100; ++i) data += std::string(200, static_cast<char>('a' + i % 26)) + "\n";
  MakeFile("C.TXT", data);
  // A click is a press followed by a release at the same cell.
  auto click = [](int row, int col) {
    MOUEVENTINFO ev;
    ev.fs = MOUSE_BN1_DOWN;
    ev.row = static_cast<int16_t>(row);
    ev.col = static_cast<int16_t>(col);
    PushMouseEvent(ev);
    ev.fs = 0;
    PushMouseEvent(ev);
  };
  // Each line is 200 letters and a line feed, short enough for one row, so one row down is offset
  // 201. The blank after the number keeps a longer number from matching.
  Script s({{"Mode: Formatted", {}, [&] { click(15, 40); }},
            {"Pos : 201 ", {}, [&] { click(10, 75); }},
            {"Col: 1 ", {}, [&] { click(10, 0); }},
            {"Col: 0 ", {KEY_ESC}}});
  View("C.TXT", s);
  EXPECT_TRUE(s.Done());
}

}  // namespace
