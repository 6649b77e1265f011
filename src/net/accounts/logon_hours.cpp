// The logon hours of one account: a week of 168 hour cells edited with the
// keyboard or the mouse, or copied from another account, stored as the
// 21-byte bitmap of the level-2 record.
#include <array>

#include "core/runtime/config.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_details.h"
#include "net/net_context.h"
#include "net/net_query.h"
#include "net/server_chooser.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_util.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

namespace {

// The size limit handed to NetUserGetInfo for a level-2 record, both for the edited account and
// for the one copied from.
constexpr uint32_t USER_2_BUFFER = 8192;
constexpr uint32_t CLICK_SETTLE_MS = 150;
const char* const DAYS[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Cursor positions: x 0 the day's "+", 1 its "-", 2..25 the hours; y 0..6
// the days, 7 the "-" row and 8 the "+" row under the hours.
constexpr int X_PLUS = 0, X_MINUS = 1, X_HOUR0 = 2, X_LAST = 25;
// Rows 7 and 8 lie directly below the seven days, so a day index and a row position share one y,
// and y < 7 is the test for "on a day".
constexpr int Y_MINUS_ROW = 7, Y_PLUS_ROW = 8;

// The editing state that keyboard and mouse share. bits is the working copy of the bitmap and
// reaches the account only when LogonHoursEditor stores it; row0 and label are set by RunGrid and
// must be valid before Col, At or Draw is used.
struct Grid {
  std::string bits;
  int row0 = 0, label = 0;   // screen row of Sunday, column of the day names
  int x = X_MINUS, y = 0;
  // Positions are two columns apart, after 11 columns for the day name. With label 10 the "+" is
  // at column 21, the "-" at 23 and hour 0 (x = 2) at 25; At does the reverse calculation.
  int Col(int x) const { return label + 11 + 2 * x; }
};

bool IsPressEvent(const MOUEVENTINFO& ev) { return (ev.fs & MOUSE_BN1_DOWN) != 0; }

void Label(std::string_view text, int row, int col, uint8_t attr = BoxColour) {
  uint8_t old = SetAttr(attr);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

// Repaints the 168 cells from bits, so no edit has to update the screen itself. The cursor is
// placed last, on the current position.
void Draw(const Grid& g) {
  for (int d = 0; d < 7; ++d)
    for (int h = 0; h < 24; ++h) {
      bool on = HourAllowed(g.bits, d, h);
      Label(on ? std::string(1, static_cast<char>(GLYPH_SQUARE)) : std::string("-"), g.row0 + d, g.Col(X_HOUR0 + h),
            on ? WarnColour : BoxColour);
    }
  SetCursor(g.row0 + g.y, g.Col(g.x));
}

// Space or a click at (x, y).
void Act(Grid& g, int x, int y) {
  // Three areas: a cell is toggled, the "+" or "-" of a day sets or clears its 24 hours, and the
  // two bottom rows do the same for one hour on the seven days. In the corner (y 7 or 8 with x 0
  // or 1) nothing happens.
  if (y < 7 && x >= X_HOUR0) {
    SetHour(g.bits, y, x - X_HOUR0, !HourAllowed(g.bits, y, x - X_HOUR0));
  } else if (y < 7) {
    for (int h = 0; h < 24; ++h) SetHour(g.bits, y, h, x == X_PLUS);
  } else if (x >= X_HOUR0) {
    for (int d = 0; d < 7; ++d) SetHour(g.bits, d, x - X_HOUR0, y == Y_PLUS_ROW);
  }
}

// The grid position under a screen cell: false outside the grid.
bool At(const Grid& g, int row, int col, int& x, int& y) {
  y = row - g.row0;
  if (y < 0 || y > Y_PLUS_ROW) return false;
  int off = col - g.Col(0);
  // An odd offset is the gap between two positions and counts as a miss. An offset of 10 gives x =
  // 5, which is hour 3. x and y may already be written when the result is false, so use them only
  // after true.
  if (off < 0 || off % 2 != 0) return false;
  x = off / 2;
  return x <= X_LAST;
}

// Moves stop at the edges and do not wrap. Home returns to the starting position, the "-" of
// Sunday; End goes to hour 23 in the "-" row, one above the bottom. Other keys leave the cursor
// alone.
void Move(Grid& g, int key) {
  switch (key) {
    case KEY_LEFT: if (g.x > X_PLUS) --g.x; break;
    case KEY_RIGHT: if (g.x < X_LAST) ++g.x; break;
    case KEY_UP: if (g.y > 0) --g.y; break;
    case KEY_DOWN: if (g.y < Y_PLUS_ROW) ++g.y; break;
    case KEY_HOME: g.x = X_MINUS; g.y = 0; break;
    case KEY_END: g.x = X_LAST; g.y = Y_MINUS_ROW; break;
    default: break;
  }
}

// "L": the hours of another account replace the cells; a failed read
// leaves them as they are.
void LikeUser(Grid& g, std::string_view server) {
  // A copy, so choosing another server for the sample account does not change the server of the
  // account being edited.
  std::string sampleServer(server), sampleUser;
  if (SampleUserDialog(sampleServer, sampleUser, "Sample UserId") != 0 || sampleUser.empty()) return;
  USER_INFO_2 u;
  uint32_t avail = 0;
  if (APIRET rc = NetUserGetInfo(sampleServer, sampleUser, USER_2_BUFFER, u, avail)) {
    ReportError(rc, sampleUser);
    return;
  }
  // Only the working copy changes here; the account itself keeps its hours until Enter.
  g.bits = LogonHoursOf(u.usri2_logon_hours);
}

// The key given to each button is a code that RunGrid tests for, so a button and its key lead to
// the same action. The caller keeps the returned list for hit tests and releases it with
// FreeButtons.
ButtonList HourButtons(int row, int margin) {
  ButtonList list;
  AddButton(list, " ~Execute~ ", KEY_ENTER, row, 0, BUTTON_DEFAULT);
  AddButton(list, " ~Like UserID ", 'L', row, 0, 0);
  AddButton(list, " ~+ Set All ", '+', row, 0, 0);
  AddButton(list, " ~- Clear ", '-', row, 0, 0);
  AddButton(list, " ~Cancel~ ", KEY_ESC, row, 0, 0);
  for (ButtonNode* b = list.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  DrawButtons(list.get(), margin, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  return list;
}

// The editor until Enter (true) or Esc (false).
bool RunGrid(Grid& g, const USER_INFO_2& u, std::string_view server) {
  BoxRect r = MessageFrame("", BoxColour, 72, 20);
  const std::string title = " Logon Hours for: " + u.usri2_name + " ";
  // Centres the title on the frame's top line: half of the width left over goes in front of it.
  Label(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  g.label = r.left + 2;
  Label("Comment  : " + u.usri2_usr_comment.substr(0, 55), r.top + 2, g.label);
  Label("00:00      5:00     10:00     15:00     20:00", r.top + 4, g.label + 13);
  // The scale starts two columns before hour 0, so its first bar stands at label + 15, the column
  // of Col(X_HOUR0), and the next bar ten columns on at hour 5.
  Label("  \xB3 1 2 3 4 \xB3 6 7 8 9 \xB3 1 2 3 4 \xB3 6 7 8 9 \xB3 1 2 3", r.top + 5, g.label + 13);
  g.row0 = r.top + 6;
  // Names are padded to 11 characters to put the "+" and "-" at Col(0) and Col(1); "Sunday" gets
  // five blanks. A change of this width must be matched in Col.
  for (int d = 0; d < 7; ++d) Label(std::string(DAYS[d]) + std::string(11 - std::string(DAYS[d]).size(), ' ') + "+ -",
                                    g.row0 + d, g.label);
  for (int h = 0; h < 24; ++h) {
    Label("-", g.row0 + Y_MINUS_ROW, g.Col(X_HOUR0 + h));
    Label("+", g.row0 + Y_PLUS_ROW, g.Col(X_HOUR0 + h));
  }
  ButtonList buttons = HourButtons(r.bottom - 2, r.left + 1);
  bool stored = false;
  for (;;) {
    Draw(g);
    MOUEVENTINFO ev;
    int key = GetKey("@!", &ev, 0);
    // Key 0 means a mouse event. The grid is tried first, then the buttons; an event that hits
    // neither starts the loop again, and a button hit goes on to the key handling below.
    if (key == 0) {
      int x = 0, y = 0;
      if (IsPressEvent(ev) && At(g, ev.row, ev.col, x, y)) {
        g.x = x;
        g.y = y;
        Act(g, x, y);
        // The pause and the flush drop events still queued from the same press, which could
        // otherwise toggle the cell straight back.
        DosSleep(CLICK_SETTLE_MS);
        FlushMouse();
        continue;
      }
      if (!ButtonHit(buttons.get(), key, ev)) continue;
    }
    if (key == KEY_ENTER) { stored = true; break; }
    if (key == KEY_ESC) break;
    switch (key) {
      case ' ': Act(g, g.x, g.y); break;
      // Set All and Clear replace the whole string, so bits has the full bitmap length afterwards
      // whatever it held before.
      case '+': g.bits.assign(LOGON_HOURS_BYTES, '\xFF'); break;
      case '-': g.bits.assign(LOGON_HOURS_BYTES, '\0'); break;
      case 'L': LikeUser(g, server); break;
      default: Move(g, key); break;
    }
  }
  FreeButtons(buttons);
  return stored;
}

constexpr int FIELD_SERVER = 1;

// F2 opens the chooser that fits the field; another key passes through unchanged. After F2 the
// result is 0 even when nothing was picked, so the dialog does not see the key again.
int SampleHook(int key, std::string& text, int field) {
  if (key != KEY_F2) return key;
  std::string chosen = TrimRight(text);
  bool picked = false;
  if (field == FIELD_SERVER) {
    picked = ServerChooser(chosen, 0) == 0;
  } else {
    std::string server;
    // The server is read from the dialog as it stands now, so the user list comes from the server
    // just typed and not from the one shown at the start.
    DialogFieldText(FIELD_SERVER, server);
    server = TrimRight(server);
    NicknameFor(server, static_cast<int>(CNLEN));
    picked = GroupUserChooser(TargetName(server), chosen, GUC_USERS) == KEY_ENTER;
  }
  if (picked) {
    // The field is blanked and overlaid rather than assigned, which keeps its length; a longer
    // choice is cut to fit.
    std::fill(text.begin(), text.end(), ' ');
    OverlayText(text, TrimRight(chosen).substr(0, text.size()), 0);
  }
  return 0;
}

}  // namespace

// Both results are written only on Enter; after a cancel the caller's strings are as before. The
// user field starts blank whatever user holds, and an empty user can come back with 0, which
// LikeUser checks for.
int SampleUserDialog(std::string& server, std::string& user, std::string_view title) {
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string serverField = PadRight(NetBareServer(server), static_cast<int>(CNLEN));
  std::string userField(UNLEN, ' ');
  BoxRect r = MessageFrame(title, BoxColour, 52, 13);
  ButtonList buttons = ButtonsList(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), SampleHook);
  Label("Server :", r.top + 4, r.left + 3);
  DialogField(serverField, r.top + 4, r.left + 12, "@!@C@B");
  Label("UserId :", r.top + 6, r.left + 3);
  DialogField(userField, r.top + 6, r.left + 12, "@!@C@B");
  int key = DialogRun(FIELD_SERVER);
  FreeButtons(buttons);
  RestoreScreen(saved);
  if (key != KEY_ENTER) return CANCELLED;
  std::string bare = TrimRight(serverField);
  NicknameFor(bare, static_cast<int>(CNLEN));
  server = TargetName(bare);
  user = TrimRight(userField);
  return 0;
}

// Reads the whole level-2 record, lets RunGrid edit a copy of its hours and writes the whole
// record back, so the other fields return as they were read. The result is 0 when stored,
// CANCELLED after Esc, or the code of the failed call, already reported.
int LogonHoursEditor(std::string_view server, std::string_view user) {
  USER_INFO_2 u;
  uint32_t avail = 0;
  if (APIRET rc = NetUserGetInfo(server, user, USER_2_BUFFER, u, avail)) {
    ReportError(rc, user);
    return static_cast<int>(rc);
  }
  Grid g;
  g.bits = LogonHoursOf(u.usri2_logon_hours);
  ScreenBuffer saved;
  SaveScreen(saved);
  bool store = RunGrid(g, u, server);
  RestoreScreen(saved);
  if (!store) return CANCELLED;
  u.usri2_logon_hours = g.bits;
  if (APIRET rc = NetUserSetInfo(server, user, u, USER_INFO_2_SIZE, PARMNUM_ALL)) {
    ReportError(rc, user);
    return static_cast<int>(rc);
  }
  return 0;
}
