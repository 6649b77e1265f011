// Boxes, buttons, the error box and windows on the memory screen.
#include "ui/boxes.h"

#include <gtest/gtest.h>

#include "core/runtime/messages.h"
#include "ui/boxes_fixture.h"
#include "ui/glyphs.h"

namespace {


using BoxesTest = BoxTest;

TEST_F(BoxesTest, InfoBoxFitsTextAndKeepsEmptyLines) {
  InfoBox("A||B", BoxColour, 0, 0);
  // width 1 + 5, height 3 lines + 3: top 25/2 - 3 + 1, left 39 - 3.
  EXPECT_EQ(ReadChar(10, 36), GLYPH_D_TOP_LEFT);
  EXPECT_EQ(ReadChar(16, 42), GLYPH_D_BOTTOM_RIGHT);
  EXPECT_EQ(ReadAttr(10, 36), BoxColour);
  EXPECT_EQ(ReadChar(12, 39), 'A');
  EXPECT_EQ(RowText(13, 37, 5), "     ");
  EXPECT_EQ(ReadChar(14, 39), 'B');
  EXPECT_EQ(ReadAttr(14, 39), BoxColour);
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(CursorCol(), 36);
}

TEST_F(BoxesTest, MessageFrameCutsLongLinesOrBreaksAtLateBlank) {
  std::string noBlank(100, 'x');
  for (int i = 0; i < 100; ++i) noBlank[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
  BoxRect r = MessageFrame(noBlank, BoxColour, 0, 0);
  EXPECT_EQ(r.right - r.left, 75);
  int row = r.top + 2;
  EXPECT_EQ(RowText(row, 5, 70), noBlank.substr(0, 70));
  EXPECT_EQ(ReadChar(row, r.right - 1), GLYPH_ARROW_RIGHT);
  EXPECT_EQ(RowText(row + 1, 5, 30), noBlank.substr(70));
  EXPECT_EQ(ReadChar(row + 1, r.left + 1), GLYPH_ARROW_RIGHT);

  ClearScreen(PanelColour);
  std::string blank = noBlank;
  blank[60] = ' ';
  r = MessageFrame(blank, BoxColour, 0, 0);
  row = r.top + 2;
  EXPECT_EQ(RowText(row, 10, 60), blank.substr(0, 60));
  EXPECT_EQ(RowText(row + 1, 10, 39), blank.substr(61));
}

TEST_F(BoxesTest, ErrorBoxShowsNothingForSuccessNegativeAndNoMoreFiles) {
  ScreenBuffer before;
  SaveScreen(before);
  for (APIRET rc : {APIRET(0), static_cast<APIRET>(-1), static_cast<APIRET>(CANCELLED), APIRET(18)}) {
    EXPECT_EQ(ErrorBox(rc, "DosFindNext()", ERR_ASK_CONTINUE, 0), 0) << rc;
    ScreenBuffer after;
    SaveScreen(after);
    EXPECT_EQ(before, after) << rc;
  }
}

TEST_F(BoxesTest, ReportErrorShowsCallTextAndCodeInBorder) {
  int row = -1, col = -1;
  bool blankBetween = false, textBelow = false, codeInBorder = false, ok = false;
  ScreenWatch watch("DosOpen()", [&] {
    FindOnScreen("DosOpen()", row, col);
    blankBetween = RowText(row + 1, col, 9) == "         ";
    textBelow = RowText(row + 2, 0, 80).find(ErrorText(2)) != std::string::npos;
    int br, bc;
    codeInBorder = FindOnScreen(" 00002", br, bc) && br > row + 2;
    ok = OnScreen("OK");
  }, {KEY_ENTER});
  EXPECT_EQ(ReportError(2, "DosOpen()"), KEY_ENTER);
  ASSERT_TRUE(watch.Seen());
  EXPECT_TRUE(blankBetween);
  EXPECT_TRUE(textBelow);
  EXPECT_TRUE(codeInBorder);
  EXPECT_TRUE(ok);
}

TEST_F(BoxesTest, ErrorBoxWithContinueAsksYesNo) {
  struct Case {
    int key;
    int expected;
  } cases[] = {{KEY_ENTER, 'Y'}, {'n', 'N'}, {'y', 'Y'}, {KEY_ESC, KEY_ESC}};
  for (const Case& c : cases) {
    bool yes = false, no = false, ok = true, question = false;
    ScreenWatch watch("Continue ?", [&] {
      yes = OnScreen("Yes");
      no = OnScreen("No");
      ok = OnScreen(" OK ");
      question = OnScreen(ErrorText(5));
    }, {c.key});
    EXPECT_EQ(ErrorBox(5, "C:\\DATA\\FILE.TXT", ERR_ASK_CONTINUE, 0), c.expected);
    ASSERT_TRUE(watch.Seen());
    EXPECT_TRUE(yes && no && question);
    EXPECT_FALSE(ok);
  }
}

TEST_F(BoxesTest, ErrorBoxShowsLocationCodeAtRightOfBorder) {
  int row = -1, col = -1;
  int codeRow = -1, codeCol = -1;
  ScreenWatch watch("Retry ?", [&] {
    FindOnScreen(" 00021", row, col);
    FindOnScreen(" #404", codeRow, codeCol);
  }, {'N'});
  EXPECT_EQ(ErrorBox(21, "A:", ERR_RETRY, 404), 'N');
  ASSERT_TRUE(watch.Seen());
  EXPECT_GE(row, 0);
  EXPECT_EQ(codeRow, row);
  EXPECT_GT(codeCol, col);
}

TEST_F(BoxesTest, MessageBoxButtonsAnswerByLetterEnterAndEsc) {
  struct Case {
    int defaultKey;
    int key;
    int expected;
  } cases[] = {
      {'N', KEY_ENTER, 'N'}, {'N', 'y', 'Y'}, {'Y', KEY_ENTER, 'Y'}, {'N', KEY_ESC, KEY_ESC},
      {27, KEY_ENTER, KEY_ESC}, {'Y', 'n', 'N'},
  };
  for (const Case& c : cases) {
    PushCode(c.key);
    EXPECT_EQ(MessageBox("Replace it ?", c.defaultKey, BoxColour, 1), c.expected)
        << c.defaultKey << " " << c.key;
  }
  // 'c' is not a button of this set: it is ignored and the Esc ends the box.
  PushCodes({'c', KEY_ESC});
  EXPECT_EQ(MessageBox("Replace it ?", 'Y', BoxColour, 1), KEY_ESC);
}

TEST_F(BoxesTest, MessageBoxRestoresTheScreen) {
  WriteStrAt("underneath", 12, 35);
  ScreenBuffer before = ScreenWithoutClock();
  PushCode('Y');
  MessageBox("Delete ?", 'N', BoxColour, 1);
  EXPECT_TRUE(before == ScreenWithoutClock());
}

TEST_F(BoxesTest, DefaultButtonHasDoubleFrame) {
  int noRow = -1, noCol = -1, yesRow = -1, yesCol = -1;
  uint8_t noCorner = 0, yesCorner = 0;
  ScreenWatch watch("Quit it", [&] {
    FindOnScreen(" No ", noRow, noCol);
    FindOnScreen(" Yes ", yesRow, yesCol);
    noCorner = ReadChar(noRow - 1, noCol - 1);
    yesCorner = ReadChar(yesRow - 1, yesCol - 1);
  }, {KEY_ENTER});
  EXPECT_EQ(MessageBox("Quit it", 'N', BoxColour, 1), 'N');
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(noCorner, GLYPH_D_TOP_LEFT);
  EXPECT_EQ(yesCorner, GLYPH_TOP_LEFT);
}

TEST_F(BoxesTest, MousePressReleasedOnButtonChoosesIt) {
  int row = -1, col = -1;
  ScreenWatch watch("Pick one", [&] {
    FindOnScreen(" No ", row, col);
    MOUEVENTINFO ev;
    ev.fs = MOUSE_BN1_DOWN;
    ev.row = static_cast<int16_t>(row);
    ev.col = static_cast<int16_t>(col + 1);
    PushMouseEvent(ev);
  }, {});
  EXPECT_EQ(MessageBox("Pick one", 'Y', BoxColour, 1), 'N');
  EXPECT_TRUE(watch.Seen());
}

TEST_F(BoxesTest, MousePressReleasedOutsideChoosesNothing) {
  int row = -1, col = -1;
  std::thread release;
  ScreenWatch watch("Pick two", [&] {
    FindOnScreen(" No ", row, col);
    // Held on "No", then dragged off it and let go there.
    PointerRow = 0;
    PointerCol = 0;
    Button1Down = 1;
    MOUEVENTINFO ev;
    ev.fs = MOUSE_BN1_DOWN;
    ev.row = static_cast<int16_t>(row);
    ev.col = static_cast<int16_t>(col + 1);
    PushMouseEvent(ev);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Button1Down = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }, {KEY_ESC});
  EXPECT_EQ(MessageBox("Pick two", 'Y', BoxColour, 1), KEY_ESC);
  EXPECT_TRUE(watch.Seen());
}

TEST_F(BoxesTest, ButtonHitTestGivesKeyOfButtonUnderPress) {
  ButtonList list = MakeButtons(BTN_SET_EXECUTE_CANCEL, BTN_EXECUTE, 4, 20, 10);
  ASSERT_TRUE(list && list->next);
  const ButtonNode* cancel = list->next.get();
  MOUEVENTINFO ev;
  ev.fs = MOUSE_BN1_DOWN;
  ev.row = static_cast<int16_t>(cancel->row);
  ev.col = static_cast<int16_t>(cancel->left + 2);
  EXPECT_EQ(ButtonHitTest(list.get(), ev), KEY_ESC);
  ev.col = static_cast<int16_t>(list->left + 1);
  EXPECT_EQ(ButtonHitTest(list.get(), ev), KEY_ENTER);
  ev.row = 2;
  EXPECT_EQ(ButtonHitTest(list.get(), ev), 0);
  ev.row = static_cast<int16_t>(cancel->row);
  ev.fs = MOUSE_MOTION;
  EXPECT_EQ(ButtonHitTest(list.get(), ev), 0);
  FreeButtons(list);
  EXPECT_FALSE(list);
}

TEST_F(BoxesTest, ButtonSetsHaveTheirLabelsInBitOrder) {
  ButtonList list = MakeButtons(BTN_SET_YES_REST_NO_CANCEL, BTN_NO, 1, 20, 0);
  std::vector<std::pair<std::string, int>> got;
  int lastCol = -1;
  for (ButtonNode* b = list.get(); b != nullptr; b = b->next.get()) {
    got.emplace_back(b->label, b->key);
    EXPECT_GT(b->left, lastCol);
    lastCol = b->right;
    EXPECT_EQ((b->flags & BUTTON_DEFAULT) != 0, b->key == 'N');
  }
  std::vector<std::pair<std::string, int>> want = {
      {" ~Yes ", 'Y'}, {" ~Rest without confirm ", 'R'}, {" ~No ", 'N'}, {" ~Cancel~ ", 27}};
  EXPECT_EQ(got, want);
  // The hot letter of " ~Yes " is drawn in the hot attribute.
  EXPECT_EQ(ReadChar(20, list->left + 2), 'Y');
  EXPECT_EQ(ReadAttr(20, list->left + 2), ButtonColours(1).hot);
  EXPECT_EQ(ReadAttr(20, list->left + 3), ButtonColours(1).text);
  FreeButtons(list);
}

TEST_F(BoxesTest, OkBoxOfShowMessage) {
  bool text = false, ok = false;
  ScreenWatch watch("No entries selected", [&] {
    text = OnScreen(" No entries selected");
    ok = OnScreen(" OK ");
  }, {KEY_ENTER});
  EXPECT_EQ(ShowMessage(2104, "", BoxColour), KEY_ENTER);
  ASSERT_TRUE(watch.Seen());
  EXPECT_TRUE(text && ok);
}

TEST_F(BoxesTest, AskContinueIsYesOnEnter) {
  PushCode(KEY_ENTER);
  EXPECT_TRUE(AskContinue());
  PushCode('n');
  EXPECT_FALSE(AskContinue());
}

TEST_F(BoxesTest, QuitQuestionDefaultsToNo) {
  bool asked = false;
  ScreenWatch watch("Quit KELDAR/2   ?", [&] { asked = true; }, {KEY_ENTER});
  QuitCommand(1);  // returns: No
  EXPECT_TRUE(watch.Seen());
  EXPECT_TRUE(asked);
  PushCode(KEY_ESC);
  QuitCommand(1);
}

TEST_F(BoxesTest, BadTextsAndSizesAreClipped) {
  std::string huge;
  for (int i = 0; i < 60; ++i) huge += "~|" + std::string(150, static_cast<char>('a' + i % 26)) + "~|";
  const std::string texts[] = {"", "|", "||||", "~", "~~", huge, std::string(400, ' ')};
  for (const std::string& t : texts) {
    InfoBox(t, BoxColour, 0, 0);
    InfoBox(t, BoxColour, 300, 200);
    PushCode(KEY_ENTER);
    OkBox(t, ErrorColour);
    PushCode('N');
    MessageBox(t, 'Y', BoxColour, 2);
  }
  EXPECT_EQ(ScreenRows, 25);
}

TEST_F(BoxesTest, WindowDrawsFramesTitleAndButtonsAndCloses) {
  WriteStrAt("below", 12, 30);
  ScreenBuffer before = ScreenWithoutClock();
  WindowPtr win = WinAlloc();
  win->width = 50;
  win->height = 8;
  win->flags = WIN_CENTRE | WIN_DOUBLE | WIN_SHADOW;
  win->attr = BusyColour;
  win->title = "Copying File(s)";
  win->buttons = CancelButton();
  WinOpen(win.get());
  EXPECT_EQ(WinTop(), win.get());
  WinDraw(win.get());
  int top = 25 / 2 - 4, left = 39 - 25;
  EXPECT_EQ(win->top, top);
  EXPECT_EQ(win->left, left);
  EXPECT_EQ(ReadChar(top, left), GLYPH_D_TOP_LEFT);
  EXPECT_EQ(ReadChar(top + 8, left + 50), GLYPH_D_BOTTOM_RIGHT);
  std::string title = " Copying File(s) ";
  EXPECT_EQ(RowText(top, left + 25 - static_cast<int>(title.size()) / 2, static_cast<int>(title.size())), title);
  int r, c;
  ASSERT_TRUE(FindOnScreen(" Cancel ", r, c));
  EXPECT_EQ(r, top + 8 - 2);

  WinWrite(win.get(), "C:\\A.TXT", 2, 3, BusyColour);
  EXPECT_EQ(RowText(top + 2, left + 3, 8), "C:\\A.TXT");
  WinWritePadded(win.get(), "xy", 3, 45, 40, BusyColour);
  EXPECT_EQ(ReadChar(top + 3, left + 50), GLYPH_DV);  // the frame stays

  MOUEVENTINFO ev;
  ev.fs = MOUSE_BN1_DOWN;
  ev.row = static_cast<int16_t>(r);
  ev.col = static_cast<int16_t>(c + 2);
  EXPECT_EQ(ButtonHitTest(win->buttons.get(), ev), KEY_ESC);

  WinClose(win.get(), WIN_RESTORE_SCREEN);
  EXPECT_EQ(WinTop(), nullptr);
  EXPECT_TRUE(before == ScreenWithoutClock());
  WinFree(win);
}

TEST_F(BoxesTest, WindowScrollFlagMovesInsideUpBeforeWrite) {
  WindowPtr win = WinAlloc();
  win->top = 5;
  win->left = 10;
  win->width = 30;
  win->height = 5;
  win->flags = WIN_SINGLE | WIN_SCROLL_UP;
  win->attr = BoxColour;
  WinOpen(win.get());
  WinDraw(win.get());
  WinWrite(win.get(), "first", 4, 1, BoxColour);
  WinWrite(win.get(), "second", 4, 1, BoxColour);
  EXPECT_EQ(RowText(8, 11, 5), "first");
  EXPECT_EQ(RowText(9, 11, 6), "second");
  EXPECT_EQ(ReadChar(5, 10), GLYPH_TOP_LEFT);  // frame untouched by the scroll
  WinClose(win.get(), WIN_RESTORE_SCREEN);
  WinFree(win);
}

TEST_F(BoxesTest, AsciiTableShowsCodesAndTogglesHex) {
  std::string dec, hex;
  ScreenWatch watchDec("Dec Mode", [&] { dec = RowText(65 % 24, (65 / 24) * 7, 4); }, {KEY_F2});
  ScreenWatch watchHex("A 41 ", [&] { hex = RowText(65 % 24, (65 / 24) * 7, 5); }, {KEY_ESC});
  AsciiTable();
  EXPECT_TRUE(watchDec.Seen());
  EXPECT_TRUE(watchHex.Seen());
  EXPECT_EQ(dec, "A 65");
  EXPECT_EQ(hex, "A 41 ");
}

using BoxesDeathTest = BoxTest;

TEST_F(BoxesDeathTest, FatalErrorBoxEndsWithNonZeroCode) {
  EXPECT_EXIT(
      {
        PushCode(KEY_ENTER);
        ErrorBox(8, "DosAllocMem()", ERR_FATAL, 1303);
      },
      ::testing::ExitedWithCode(EXIT_INTERNAL_ERROR), "");
}

TEST_F(BoxesDeathTest, QuitOnYesEndsWithCodeZero) {
  EXPECT_EXIT(
      {
        PushCode('y');
        QuitCommand(1);
        std::exit(99);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
