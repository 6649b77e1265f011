// Buttons: lists of labelled keys drawn framed or plain on a row, chosen by
// their letter, by Enter (the default button) or by a click.
#include <algorithm>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/glyphs.h"
#include "ui/key_bar.h"
#include "ui/screen.h"

namespace {

// Builds, paints and runs rows of labelled keys. MakeButtons turns set bits into a list through
// AddButton, and DrawButtons then gives the nodes their columns and hit rectangles, so a list must
// be drawn before its rectangles match what is on the screen. RunButtons waits in GetKey and lets
// ButtonHit translate Enter or a click into a button's key. The head pointer owns the first node
// and each node owns the next; prev is a plain back pointer.
struct SetButton {
  int bit;
  const char* label;
  int key;
};
// Table order is the order on the row, whatever the bit values. OK and Execute share KEY_ENTER, so
// the key alone cannot tell them apart.
constexpr SetButton SET_BUTTONS[] = {
    {BTN_YES, " ~Yes ", 'Y'},
    {BTN_EXECUTE, " ~Execute~ ", KEY_ENTER},
    {BTN_REST, " ~Rest without confirm ", 'R'},
    {BTN_OK, " ~OK~ ", KEY_ENTER},
    {BTN_NO, " ~No ", 'N'},
    {BTN_COMPARE, " ~Compare ", 'C'},
    {BTN_CANCEL, " ~Cancel~ ", KEY_ESC},
};

constexpr uint32_t PRESS_POLL_MS = 50;
constexpr uint32_t RELEASE_PAUSE_MS = 100;
constexpr uint32_t PRESS_LIMIT_MS = 60000;  // a button held longer is let go

// Motion with button 1 held counts too, so dragging onto a button presses it.
bool IsPress(const MOUEVENTINFO& ev) { return (ev.fs & (MOUSE_BN1_DOWN | MOUSE_MOTION_WITH_BN1_DOWN)) != 0; }

bool Inside(const ButtonNode* b, int row, int col) {
  return row >= b->top && row <= b->bottom && col >= b->left && col <= b->right;
}

const ButtonNode* ButtonAt(const ButtonNode* list, int row, int col) {
  for (const ButtonNode* b = list; b != nullptr; b = b->next.get())
    if (Inside(b, row, col)) return b;
  return nullptr;
}

int ClampCol(int c) { return std::clamp(c, 0, ScreenCols - 1); }
int ClampRow(int r) { return std::clamp(r, 0, ScreenRows - 1); }

void DrawOne(const ButtonNode* b) {
  ButtonAttrs a = ButtonColours(b->colourSet);
  if (b->right < 0 || b->left >= ScreenCols || b->bottom < 0 || b->top >= ScreenRows) return;
  ClearRect(ClampRow(b->top), ClampCol(b->left), ClampRow(b->bottom), ClampCol(b->right), a.back);
  if (b->framed && b->bottom > b->top) {
    if (b->flags & BUTTON_DEFAULT)
      DrawDoubleFrame(b->top, b->left, b->bottom, b->right, a.frame);
    else
      DrawFrame(b->top, b->left, b->bottom, b->right, a.frame);
  }
  // The label starts inside the frame and padding: a framed button at column 24 with pad 0 has its
  // text from column 25.
  int textCol = b->col + b->pad + (b->framed ? 1 : 0);
  WriteLabel(b->label, b->row, textCol, a.text, a.hot);
}

// The pressed look: the rectangle in white with intensity.
void DrawPressed(const ButtonNode* b) {
  ButtonAttrs a = ButtonColours(b->colourSet);
  // The background half of the attribute stays and the foreground becomes 0x0F, so 0x30 turns into
  // 0x3F. FollowPress undoes this by calling DrawOne.
  FillAttr(ClampRow(b->top), ClampCol(b->left), ClampRow(b->bottom), ClampCol(b->right),
           static_cast<uint8_t>((a.back & 0xF0) | 0x0F));
}

// A key for a button without a key: the arrow character under the pointer.
int ArrowKey(const ButtonNode* b, int row, int col) {
  // Only left and right have Ctrl variants here. A cell without an arrow gives 0, which
  // FollowPress passes on as no choice.
  bool ctrl = b->label.find("Ctrl") != std::string::npos;
  switch (ReadChar(row, col)) {
    case GLYPH_ARROW_UP: return KEY_UP;
    case GLYPH_ARROW_DOWN: return KEY_DOWN;
    case GLYPH_ARROW_RIGHT: return ctrl ? KEY_CTRL_RIGHT : KEY_RIGHT;
    case GLYPH_ARROW_LEFT: return ctrl ? KEY_CTRL_LEFT : KEY_LEFT;
    default: return 0;
  }
}

// Follows a press on button `b` until button 1 is let go; returns the key
// when it is released inside a button, 0 otherwise.
int FollowPress(const ButtonNode* list, const MOUEVENTINFO& ev) {
  int row = ev.row, col = ev.col;
  const ButtonNode* shown = nullptr;
  uint32_t waited = 0;
  // While the pointer thread reports the button held, the pressed look
  // follows the pointer; a press already released (a replayed event)
  // ends where it happened.
  while (Button1Down.load() != 0 && waited < PRESS_LIMIT_MS) {
    row = PointerRow.load();
    col = PointerCol.load();
    const ButtonNode* over = ButtonAt(list, row, col);
    // Repaints only when the pointer enters or leaves a button; shown remembers which one has to
    // be put back to normal.
    if (over != shown) {
      if (shown != nullptr) DrawOne(shown);
      if (over != nullptr) DrawPressed(over);
      shown = over;
    }
    DosSleep(PRESS_POLL_MS);
    waited += PRESS_POLL_MS;
  }
  if (shown != nullptr) DrawOne(shown);
  // The place of release decides, not the place of the press: sliding to another button chooses
  // that one, and letting go outside them gives 0. After PRESS_LIMIT_MS, which is 1200 polls, the
  // last polled position counts as the release.
  const ButtonNode* hit = ButtonAt(list, row, col);
  if (hit == nullptr) return 0;
  int key = hit->key != 0 ? hit->key : ArrowKey(hit, row, col);
  if (key != 0) {
    DosSleep(RELEASE_PAUSE_MS);
    // Mouse events still queued from this click would otherwise reach whatever reads the mouse
    // next.
    FlushMouse();
  }
  return key;
}

}  // namespace

// Without ColourMode the hot characters of sets 2, 4 and 8 are all 0x7F. Unknown set numbers fall
// to the default case, like set 1, and take their background from BoxColour.
ButtonAttrs ButtonColours(int set) {
  ButtonAttrs a;
  switch (set) {
    case 2:
      a.text = ColourMode ? 0x40 : 0x70;
      a.hot = ColourMode ? 0x4F : 0x7F;
      break;
    case 4:
      a.text = ColourMode ? 0x30 : BusyColour;
      a.hot = ColourMode ? 0x3F : 0x7F;
      break;
    case 8:
      a.text = ColourMode ? 0x20 : 0x70;
      a.hot = ColourMode ? 0x2F : 0x7F;
      break;
    default:
      a.text = BoxColour;
      a.hot = static_cast<uint8_t>((BoxColour & 0xF0) | 0x0F);
      break;
  }
  a.back = a.text;
  a.frame = a.text;
  return a;
}

// Appends at the end, so creation order is display order. The rectangle set here is one row high
// and unframed; DrawButtons replaces it. The returned pointer stays valid until the list is freed,
// because nodes are not moved in memory.
ButtonNode* AddButton(ButtonList& list, std::string_view label, int key, int row, int col, int flags) {
  auto node = std::make_unique<ButtonNode>();
  node->label.assign(label);
  node->key = key;
  node->row = row;
  node->col = col;
  node->flags = flags;
  node->width = LabelLength(label);
  node->top = node->bottom = row;
  node->left = col;
  node->right = col + node->width - 1;
  ButtonNode* raw = node.get();
  if (!list) {
    list = std::move(node);
    return raw;
  }
  ButtonNode* last = list.get();
  while (last->next) last = last->next.get();
  raw->prev = last;
  last->next = std::move(node);
  return raw;
}

// The first pass measures the buttons and the second places and paints them. With DRAW_SPREAD the
// stored columns are overwritten, and margin is kept free on both sides; without it each button
// stays at its own col and margin has no effect.
void DrawButtons(ButtonNode* list, int margin, int lift, int pad, int flags) {
  bool framed = (flags & DRAW_FRAMED) != 0;
  int n = 0, total = 0;
  for (ButtonNode* b = list; b != nullptr; b = b->next.get()) {
    b->framed = framed;
    b->pad = pad;
    b->width = LabelLength(b->label) + 2 * pad + (framed ? 2 : 0);
    total += b->width;
    ++n;
  }
  if (n == 0) return;
  int x = margin;
  int gap = 0;
  if (flags & DRAW_SPREAD) {
    int room = ScreenCols - 2 * margin - total;
    // There are n + 1 gaps, counting both ends. For Yes, No and Cancel framed in 80 columns with
    // margin 19, the widths are 7 + 6 + 10 = 23, room is 19 and gap is 4.
    gap = room / (n + 1);
    if (gap > 5) {
      // Gaps wider than 5 are capped and the surplus is split between the sides. Framed Execute
      // and Cancel (21 columns) with margin 0 have room 59 and gap 19, so margin becomes 3 * 14 /
      // 2 = 21 and Execute starts at column 26.
      margin += (n + 1) * (gap - 5) / 2;
      gap = 5;
      x = margin;
    } else {
      // What the equal gaps leave over goes before the first button, so
      // the group stays centred.
      if (gap < 1) gap = room >= n + 1 ? 1 : std::max(0, room / std::max(1, n - 1));
      // In the Yes, No and Cancel example rest is 19 - 16 = 3, so x moves from 19 to 20 and Yes
      // starts at column 24.
      int rest = ScreenCols - 2 * margin - total - (n + 1) * gap;
      if (rest > 0) x += rest / 2;
    }
    x = std::max(0, x);
  }
  for (ButtonNode* b = list; b != nullptr; b = b->next.get()) {
    if (flags & DRAW_SPREAD) {
      x += gap;
      b->col = x;
      x += b->width;
    }
    int extra = framed ? 1 : 0;
    // A frame adds one row above and below, so a framed row with lift 0 takes three screen rows,
    // and clicks on the frame count as well.
    b->top = b->row - lift - extra;
    b->bottom = b->row + lift + extra;
    b->left = b->col;
    b->right = b->col + b->width - 1;
    DrawOne(b);
  }
}

// A set of 81 is 64 + 16 + 1 and gives Yes, No and Cancel. A defaultBit that is 0 or not in the
// set leaves the row without a default button.
ButtonList MakeButtons(int set, int defaultBit, int colourSet, int row, int margin) {
  ButtonList list;
  for (const SetButton& s : SET_BUTTONS) {
    if (!(set & s.bit)) continue;
    ButtonNode* b = AddButton(list, s.label, s.key, row, 0, s.bit == defaultBit ? BUTTON_DEFAULT : 0);
    // Must be set before DrawButtons below, which paints with it.
    b->colourSet = colourSet;
  }
  DrawButtons(list.get(), margin, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  return list;
}

ButtonNode* DefaultButton(ButtonNode* list) {
  for (ButtonNode* b = list; b != nullptr; b = b->next.get())
    if (b->flags & BUTTON_DEFAULT) return b;
  return nullptr;
}

// Lower-case letters are folded first, so 'y' finds Yes. OK and Execute are left out because of
// their shared key; KEY_ENTER therefore gives 0.
int ButtonBitOfKey(int key) {
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  for (const SetButton& s : SET_BUTTONS)
    if (s.key == key && s.bit != BTN_OK && s.bit != BTN_EXECUTE) return s.bit;
  return 0;
}

// With Yes as default, Enter becomes 'Y'; with OK or Execute it stays KEY_ENTER, yet the result is
// still true. The event is looked at only when key is 0.
bool ButtonHit(ButtonNode* list, int& key, const MOUEVENTINFO& event) {
  if (key == KEY_ENTER) {
    ButtonNode* def = DefaultButton(list);
    if (def != nullptr && def->key != 0) {
      key = def->key;
      return true;
    }
    return false;
  }
  if (key != 0 || !IsPress(event) || ButtonAt(list, event.row, event.col) == nullptr) return false;
  int got = FollowPress(list, event);
  if (got == 0) return false;
  key = got;
  return true;
}

// Does not return until the press has been followed to its end, so a long operation that polls
// this stands still while the button is held.
int ButtonHitTest(const ButtonNode* buttons, const MOUEVENTINFO& ev) {
  if (!IsPress(ev) || ButtonAt(buttons, ev.row, ev.col) == nullptr) return 0;
  return FollowPress(buttons, ev);
}

int RunButtons(ButtonNode* list) {
  bool hasDefault = DefaultButton(list) != nullptr;
  for (;;) {
    MOUEVENTINFO ev;
    int key = GetKey("@!", &ev, 0);
    // Noted before ButtonHit, which may replace Enter with the default button's key.
    bool wasEnter = key == KEY_ENTER;
    ButtonHit(list, key, ev);
    // Esc ends the wait even when no button carries it. Other keys must belong to a button in the
    // list, or the loop goes on waiting.
    if (key == KEY_ESC) return key;
    if (wasEnter && hasDefault) return key;
    if (key == 0) continue;
    for (ButtonNode* b = list; b != nullptr; b = b->next.get())
      if (b->key == key) return key;
  }
}

void FreeButtons(ButtonList& list) {
  // Unlinked one by one so that a long list never recurses deeply.
  while (list) {
    // The tail is moved out first; assigning it to list then deletes the old head, whose next is
    // already empty.
    ButtonList rest = std::move(list->next);
    list = std::move(rest);
  }
}

namespace {
// Pending clicks and keys are dropped first, so input made before the question appeared cannot
// answer it. The screen under the row is not saved or restored here.
int AskSet(int set, int row, int defaultKey, int colourSet, int margin) {
  FlushMouse();
  FlushKeys();
  ButtonList list = MakeButtons(set, ButtonBitOfKey(defaultKey), colourSet, row, margin);
  int key = RunButtons(list.get());
  FreeButtons(list);
  return key;
}
}  // namespace

int AskYesNoCancel(int row, int defaultKey, int colourSet, int margin) {
  return AskSet(BTN_SET_YES_NO_CANCEL, row, defaultKey, colourSet, margin);
}

int AskYesRestNoCancel(int row, int defaultKey, int colourSet, int margin) {
  return AskSet(BTN_SET_YES_REST_NO_CANCEL, row, defaultKey, colourSet, margin);
}

ButtonList AskExecuteCancel(int row, int margin) {
  return MakeButtons(BTN_SET_EXECUTE_CANCEL, BTN_EXECUTE, 4, row, margin);
}

namespace {
// F2 and F4 have no bit in SET_BUTTONS, so this row is put together by hand, then coloured and
// drawn as MakeButtons does.
ButtonList ListButtons(bool servers, int row, int margin) {
  ButtonList list;
  AddButton(list, " ~Execute~ ", KEY_ENTER, row, 0, BUTTON_DEFAULT);
  AddButton(list, " ~F2~ List ", KEY_F2, row, 0, 0);
  if (servers) AddButton(list, " ~F4~ Retrieve Servers ", KEY_F4, row, 0, 0);
  AddButton(list, " ~Cancel~ ", KEY_ESC, row, 0, 0);
  for (ButtonNode* b = list.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  DrawButtons(list.get(), margin, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  return list;
}
}  // namespace

ButtonList ButtonsList(int row, int margin) { return ListButtons(false, row, margin); }
ButtonList ButtonsListServers(int row, int margin) { return ListButtons(true, row, margin); }

// Until the caller places and draws it, its hit rectangle is the top-left corner of the screen,
// row 0 from column 0.
ButtonList CancelButton() {
  ButtonList list;
  AddButton(list, " ~Cancel~ ", KEY_ESC, 0, 0, 0);
  list->colourSet = 4;
  return list;
}
