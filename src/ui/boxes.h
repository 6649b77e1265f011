// Boxes over the screen: information and message boxes with button rows,
// the error box with its return-code text, and the "Please Wait..." box.
// Texts use '|' as a line end and '~' to mark hot characters.
//
// Also the buttons these boxes (and dialogs, key bars and progress
// windows) are built from, and the small window object of progress and
// search windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/mou/mou_event.h"
#include "ui/screen.h"

constexpr int CANCELLED = -27;

// ---- Boxes ----------------------------------------------------------------
// The box rectangle is inclusive: a box of width w and height h covers
// w + 1 columns and h + 1 rows.  A line holds at most 70 characters.
constexpr int BOX_LINE_MAX = 70;

// Draws a centred box and returns at once (width/height 0: fitted to text).
void InfoBox(std::string_view text, uint8_t attr, int width, int height);
// The rectangle of a drawn box.
struct BoxRect {
  int top = 0, left = 0, bottom = 0, right = 0;
};
// Like InfoBox with room for a button row; returns the rectangle.
BoxRect MessageFrame(std::string_view text, uint8_t attr, int minWidth, int minHeight);
// Shows the text with an OK button and waits; returns the key.
int OkBox(std::string_view text, uint8_t attr);
// Yes/No/Cancel; returns 'Y', 'N' or KEY_ESC.  defaultKey: 'Y', 'N' or KEY_ESC.
int MessageBox(std::string_view text, int defaultKey, uint8_t attr, int colourSet);
// MessageBox with a minimum size (the quit question and "Continue ?").
int MessageBoxSized(std::string_view text, int defaultKey, uint8_t attr, int colourSet, int minWidth,
                    int minHeight);
bool AskContinue();
void PleaseWait(std::string_view text, uint8_t attr);
void SortingBox();
// "End of list reached" (atEnd) or "Top of list reached" for a moment.
void ListEndBox(bool atEnd);

// Error box flags.
constexpr int ERR_ASK_CONTINUE = 1;  // Yes/No: "Continue ?"
constexpr int ERR_RETRY = 2;         // Yes/No: "Retry ?"
constexpr int ERR_FATAL = 4;         // internal error: the program ends after OK
// Shows rc with its text and the context text; nothing for rc <= 0 or 18
// (the result is then 0).  code: the location code shown as "#code".
int ErrorBox(APIRET rc, std::string_view text, int flags, int code);
int ReportError(APIRET rc, std::string_view text, int flags = 0);

// The quit question; ask 0 ends the program at once.
void QuitCommand(int ask);

// ---- Buttons ----------------------------------------------------------------
// Button set bits, shown in this order.
constexpr int BTN_YES = 1;
constexpr int BTN_EXECUTE = 2;
constexpr int BTN_REST = 4;
constexpr int BTN_OK = 8;
constexpr int BTN_NO = 16;
constexpr int BTN_COMPARE = 32;
constexpr int BTN_CANCEL = 64;
constexpr int BTN_SET_YES_NO_CANCEL = 81;
constexpr int BTN_SET_YES_REST_NO_CANCEL = 85;
constexpr int BTN_SET_EXECUTE_CANCEL = 66;
constexpr int BTN_SET_YES_NO = 17;

// Button flags.
constexpr int BUTTON_DEFAULT = 2;  // Enter chooses it

// DrawButtons flags.
constexpr int DRAW_FRAMED = 1;
constexpr int DRAW_SPREAD = 4;

// One button of a list, in creation order.  The list owns its nodes
// through `next`.
struct ButtonNode {
  std::string label;  // with '~' markup
  int key = 0;        // 0: a scroll arrow area (the cell under the pointer decides)
  int row = 0, col = 0;
  int width = 0;      // visible width including padding (and frame)
  int top = 0, left = 0, bottom = 0, right = 0;  // hit rectangle, inclusive
  int flags = 0;
  int colourSet = 1;  // the colour set it was drawn with
  bool framed = false;
  int pad = 0;
  ButtonNode* prev = nullptr;
  std::unique_ptr<ButtonNode> next;
};
using ButtonList = std::unique_ptr<ButtonNode>;

ButtonNode* AddButton(ButtonList& list, std::string_view label, int key, int row, int col, int flags);
// One button per set bit (default: the bit that gets the default flag),
// drawn framed and spread over the row.
ButtonList MakeButtons(int set, int defaultBit, int colourSet, int row, int margin);
void DrawButtons(ButtonNode* list, int margin, int lift, int pad, int flags);
// The attributes of a colour set (1, 2, 4, 8), selected for the next draw.
struct ButtonAttrs {
  uint8_t back = 0, text = 0, hot = 0, frame = 0;
};
ButtonAttrs ButtonColours(int set);
// Waits for a key or a click that chooses a button; returns the key.
int RunButtons(ButtonNode* list);
// Enter becomes the default button's key; a press on a button is followed
// until release and gives that button's key.  True when key was changed.
bool ButtonHit(ButtonNode* list, int& key, const MOUEVENTINFO& event);
// One mouse event against the buttons: the chosen key, or 0.
int ButtonHitTest(const ButtonNode* buttons, const MOUEVENTINFO& ev);
void FreeButtons(ButtonList& list);
// The default button of a list, nullptr when none.
ButtonNode* DefaultButton(ButtonNode* list);
// The bit of a button set that answers key ('Y' -> 1, 'N' -> 16, ...); 0 none.
int ButtonBitOfKey(int key);

// Button rows placed on `row` of a box whose inside starts at margin.
int AskYesNoCancel(int row, int defaultKey, int colourSet, int margin = 0);
int AskYesRestNoCancel(int row, int defaultKey, int colourSet, int margin = 0);
// Execute (preselected) and Cancel in colour set 4, drawn, not run.
ButtonList AskExecuteCancel(int row, int margin);
// The button rows of dialogs whose first field names a server: Execute
// (Enter, preselected), " ~F2~ List " (F2), with the servers version also
// " ~F4~ Retrieve Servers " (F4), and Cancel, framed and spread in colour
// set 4, drawn, not run.  The F2 and F4 buttons give their keys to the
// dialog's key hook like the keys themselves.
ButtonList ButtonsList(int row, int margin);
ButtonList ButtonsListServers(int row, int margin);
// " ~Cancel~ " alone (KEY_ESC), not placed.
ButtonList CancelButton();

// ---- Windows ----------------------------------------------------------------
constexpr int WIN_SHADOW = 1;
constexpr int WIN_DOUBLE = 2;
constexpr int WIN_SINGLE = 4;
constexpr int WIN_NO_DRAW = 8;
constexpr int WIN_CENTRE = 16;
constexpr int WIN_SCROLL_UP = 32;
constexpr int WIN_SCROLL_DOWN = 64;

struct Window {
  Window* prev = nullptr;
  Window* next = nullptr;
  ScreenBuffer screen;  // the whole screen as it was before WinDraw
  ScreenBuffer rect;    // the rectangle, as WinSave took it
  std::string title;    // up to 80 characters
  int top = 0, left = 0, width = 0, height = 0;
  int flags = 0;
  uint8_t attr = 0;
  ButtonList buttons;
  int buttonColourSet = 4;
  bool open = false;
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();  // leaves the list of open windows when still in it
};
using WindowPtr = std::unique_ptr<Window>;

WindowPtr WinAlloc();
void WinOpen(Window* win);
void WinDraw(Window* win);
void WinDrawButtons(Window* win);
void WinSave(Window* win);
constexpr int WIN_RESTORE_SCREEN = 1;
constexpr int WIN_RESTORE_RECT = 2;
void WinRestore(Window* win, int how);
void WinClose(Window* win, int how);
void WinFree(WindowPtr& win);
Window* WinTop();
// Writers relative to the window's top-left corner.
void WinWrite(Window* win, std::string_view text, int row, int col, uint8_t attr);
void WinWritePadded(Window* win, std::string_view text, int row, int col, int width, uint8_t attr);
void WinWriteNumber(Window* win, int64_t value, int row, int col, int width, uint8_t attr);
void WinWriteCentred(Window* win, std::string_view text, int row, uint8_t attr);
void WinClear(Window* win, int row1, int col1, int row2, int col2, uint8_t attr);
// Adds an input field of the top dialog at (row, col) of the window.
int WinField(Window* win, std::string& buffer, int row, int col, std::string_view spec);
// The cursor position relative to the window.
int WinCursorRow(Window* win);
int WinCursorCol(Window* win);

// ---- ASCII table (Alt-A) ------------------------------------------------------
void AsciiTable();
