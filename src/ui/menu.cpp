// Pull-down menus, the menu bar, the menu key reader, the entry context
// menu and the sort-mode popup.
#include "ui/menu.h"

#include <algorithm>
#include <array>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "core/runtime/exit.h"
#include "core/runtime/exit.h"
#include "platform/dos/dos.h"
#include "ui/glyphs.h"
#include "ui/key_bar.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace {

constexpr uint16_t PRESS_BITS =
    MOUSE_MOTION_WITH_BN1_DOWN | MOUSE_BN1_DOWN | MOUSE_MOTION_WITH_BN2_DOWN | MOUSE_BN2_DOWN;

int LastSet = -1;  // the set whose bars are on the screen (-1: draw again)

// Ties a toggle item's key to a function that reports its current state.
struct ToggleBinding {
  int key;
  MenuToggleSource source;
};
std::vector<ToggleBinding> Toggles;

uint8_t BodyColour(bool sub) { return sub ? (ColourMode ? 0x20 : 0x70) : MenuColour; }
uint8_t BodyHotColour(bool sub) {
  if (!ColourMode) return 0x7F;
  return sub ? 0x2F : 0x3F;
}
uint8_t SelectedColour() { return ColourMode ? 0x1F : 0x07; }

// The label without its tildes. Its length is what counts for widths, padding and mouse hits.
std::string VisibleText(const std::string& label) {
  std::string s;
  for (char c : label)
    if (c != '~') s += c;
  return s;
}

// Nothing is stripped before the first tilde, so its index in the label is also that of the
// highlighted letter in the visible text: "E~xt" gives 1, the x.
int HotPosition(const std::string& label) {
  size_t p = label.find('~');
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

bool IsSubItem(const PullDownMenu* n) { return (n->flags & MENU_SUBITEM) != 0; }
bool IsHeader(const PullDownMenu* n) { return (n->flags & MENU_SUBMENU) != 0; }

// The items of a bar menu (without submenu items) or of a submenu header.
std::vector<PullDownMenu*> MenuItems(PullDownMenu* menu) {
  std::vector<PullDownMenu*> items;
  if (menu == nullptr) return items;
  if (menu->flags & MENU_BAR) {
    // The nodes form one flat list, and a bar menu owns what follows it up to the next bar node.
    for (PullDownMenu* n = menu->next; n != nullptr && !(n->flags & MENU_BAR); n = n->next)
      if (!IsSubItem(n)) items.push_back(n);
  } else if (IsHeader(menu)) {
    // Submenu items must stand in one unbroken run; the first other node ends it.
    for (PullDownMenu* n = menu->firstChild; n != nullptr && IsSubItem(n); n = n->next) items.push_back(n);
  }
  return items;
}

std::vector<PullDownMenu*> BarMenus(int menuSet) {
  std::vector<PullDownMenu*> bars;
  MenuTree* tree = MenuSetTree(menuSet);
  if (tree == nullptr) return bars;
  for (PullDownMenu* n = tree->first; n != nullptr; n = n->next)
    if (n->flags & MENU_BAR) bars.push_back(n);
  return bars;
}

// Places the items of an open menu: rows below the bar (or the submenu's
// header), columns inside the box.
struct MenuBox {
  // The edges include the frame, while width is that of the item text alone.
  int top = 0, left = 0, bottom = 0, right = 0, width = 0;
  bool sub = false;
};

// Also writes row, column and width into the items. Drawing and mouse hits use them, and a submenu
// is placed from its header's position, so the parent menu has to be placed first.
MenuBox PlaceMenu(PullDownMenu* menu, const std::vector<PullDownMenu*>& items) {
  MenuBox box;
  box.sub = IsHeader(menu);
  int depth = 0;
  int left = 0;
  if (box.sub) {
    depth = menu->row;
    // The submenu starts near the middle of its header: column 10 and a visible length of 12 give
    // 15.
    left = menu->col - 1 + menu->visibleLength / 2;
  } else {
    left = menu->col;
  }
  for (auto* it : items) box.width = std::max(box.width, it->visibleLength);
  // Keep the box and its shadow on the screen.
  left = std::max(0, std::min(left, ScreenCols - box.width - 4));
  box.top = depth + 1;
  // Three items under the bar give top 1, item rows 2 to 4 and bottom 5.
  box.bottom = depth + static_cast<int>(items.size()) + 2;
  box.left = left;
  // On 80 columns a box of width 20 starts at column 56 at most and ends at 77, which leaves two
  // columns for the shadow.
  box.right = left + box.width + 1;
  int row = box.top + 1;
  for (auto* it : items) {
    it->row = row++;
    it->col = left + 1;
    it->width = box.width;
  }
  return box;
}

void FlipToggle(PullDownMenu* n) {
  if (n->flags & MENU_TOGGLE) n->checked = !n->checked;
}

// Submenu headers are passed over and key 0 matches nothing, so only items with a key of their own
// can be found. The first match in the list wins.
PullDownMenu* FindItemByKey(MenuTree* tree, int key) {
  if (key == 0) return nullptr;
  for (PullDownMenu* n = tree->first; n != nullptr; n = n->next)
    if ((n->flags & MENU_ITEM) && !IsHeader(n) && n->key == key) return n;
  return nullptr;
}

// Takes the check mark from the bound function. Toggles without one keep the state that FlipToggle
// gave them.
void SyncToggles(MenuTree* tree) {
  for (const auto& t : Toggles) {
    for (PullDownMenu* n = tree->first; n != nullptr; n = n->next)
      if ((n->flags & MENU_TOGGLE) && n->key == t.key && t.source != nullptr) n->checked = t.source();
  }
}

void WaitButtonsUp() {
  // Polls every 20 ms and gives up after about 30 seconds, so a button that is never reported as
  // released cannot hold the menu for good.
  for (int waited = 0; (Button1Down.load() || Button2Down.load()) && waited < 30000; waited += 20) DosSleep(20);
}

bool OnBarEntry(const PullDownMenu* bar, const MOUEVENTINFO& ev) {
  return ev.row == 0 && ev.col >= bar->col && ev.col < bar->col + bar->visibleLength;
}

}  // namespace

// Links a new node in behind previous; a null previous makes it the first node of the tree. The
// tree owns the node and the returned pointer is only borrowed. Bar and header are taken over from
// previous, so the order of the calls decides which menu an item belongs to.
PullDownMenu* AddMenuNode(MenuTree& tree, PullDownMenu* previous, std::string_view label, int key, int hotKey,
                          int flags) {
  auto node = std::make_unique<PullDownMenu>();
  PullDownMenu* n = node.get();
  // The limit of 52 characters counts the tildes as well; visibleLength does not.
  n->label = std::string(label.substr(0, 52));
  n->visibleLength = static_cast<int>(VisibleText(n->label).size());
  n->key = key;
  n->hotKey = hotKey;
  n->flags = flags;
  n->previous = previous;
  if (previous != nullptr) {
    n->next = previous->next;
    previous->next = n;
    n->barMenu = (previous->flags & MENU_BAR) ? previous : previous->barMenu;
    if (flags & MENU_SUBITEM) {
      n->header = IsHeader(previous) ? previous : previous->header;
      // Only the first submenu item is recorded; MenuItems reaches the others through next.
      if (n->header != nullptr && n->header->firstChild == nullptr) n->header->firstChild = n;
    }
  } else {
    tree.first = n;
  }
  // A bar node has taken over the bar of the node before it and must not belong to that one.
  if (flags & MENU_BAR) n->barMenu = nullptr;
  // The move hands over ownership without moving the node itself, so n stays valid.
  tree.nodes.push_back(std::move(node));
  return n;
}

// Gives the bar entries their positions while drawing. OnBarEntry and PlaceMenu read them, so the
// bar has to be drawn before a press is tested or a menu opened.
void DrawMenuBar(int menuSet) {
  ClearRect(0, 0, 0, ScreenCols - 1, MenuColour);
  int col = 1;
  for (PullDownMenu* bar : BarMenus(menuSet)) {
    bar->row = 0;
    bar->col = col;
    bar->width = bar->visibleLength;
    DrawMenuEntry(bar, false);
    col += bar->visibleLength;
  }
}

void DrawMenuEntry(PullDownMenu* node, bool selected) {
  bool sub = IsSubItem(node);
  std::string text = VisibleText(node->label);
  // Padding to the box width lets the selection colour cover the whole row and puts a header's
  // triangle in the last column.
  if (!(node->flags & MENU_BAR) && static_cast<int>(text.size()) < node->width) text.resize(node->width, ' ');
  // The mark replaces the first character of the text and the triangle the last one, so the length
  // stays the same.
  if (node->checked && !text.empty()) text[0] = static_cast<char>(MarkChar);
  if (IsHeader(node) && !text.empty()) text.back() = static_cast<char>(GLYPH_TRIANGLE_RIGHT);
  uint8_t colour = selected ? SelectedColour() : BodyColour(sub);
  uint8_t hot = selected ? ListTitleColour : BodyHotColour(sub);
  uint8_t old = SetAttr(colour);
  WriteStrAt(text, node->row, node->col);
  SetAttr(old);
  int hp = HotPosition(node->label);
  // Recolours one cell that is already written, so it has to come after the text.
  if (hp >= 0 && hp < static_cast<int>(text.size())) FillAttr(node->row, node->col + hp, node->row, node->col + hp, hot);
}

// Places the items and draws the box around them. Without items nothing is drawn and no position
// changes.
void DrawPullDown(PullDownMenu* menu) {
  std::vector<PullDownMenu*> items = MenuItems(menu);
  if (items.empty()) return;
  MenuBox box = PlaceMenu(menu, items);
  uint8_t body = BodyColour(box.sub);
  ClearRect(box.top, box.left, box.bottom, box.right, body);
  DrawFrame(box.top, box.left, box.bottom, box.right, body);
  DrawShadow(box.top, box.left, box.bottom, box.right);
  for (auto* it : items) DrawMenuEntry(it, false);
}

// Runs the open menus until something is chosen or cancelled and returns the item's key, or 0. The
// screen and the cursor are put back before it returns.
int RunMenu(int menuSet, PullDownMenu* menu) {
  std::vector<PullDownMenu*> bars = BarMenus(menuSet);
  if (bars.empty() || menu == nullptr) return 0;
  bool cursorShown = ShowCursor(false);
  int cursorRow = CursorRow(), cursorCol = CursorCol();
  KeyBarClear();
  // Holds the screen without any open menu. Restoring it closes menu and submenu in one step, both
  // when changing bars and at the end.
  ScreenBuffer base = ScreenSnapshot();
  ScreenBuffer underSub;

  PullDownMenu* bar = menu;
  PullDownMenu* sub = nullptr;  // the open submenu's header
  std::vector<PullDownMenu*> items;
  // drawnCur is the item now shown as selected; -1 means none, so there is no old selection to
  // repaint.
  int cur = 0, drawnCur = -1;
  bool openBar = true;
  int result = 0;
  bool done = false;

  // The snapshot includes the open parent menu, so closeSub can bring that back without drawing it
  // again. One snapshot is enough, since choose opens a submenu only while none is open.
  auto openSub = [&](PullDownMenu* header) {
    underSub = ScreenSnapshot();
    sub = header;
    DrawPullDown(sub);
    items = MenuItems(sub);
    cur = 0;
    drawnCur = -1;
  };
  // Leaves cur alone; the caller has to set it to fit the parent's items.
  auto closeSub = [&]() {
    RestoreScreenRaw(underSub);
    sub = nullptr;
    items = MenuItems(bar);
    drawnCur = -1;
  };
  // Chooses an item as Enter does; true when the menus end.
  auto choose = [&](int index) -> bool {
    PullDownMenu* it = items[index];
    if (IsHeader(it) && sub == nullptr) {
      cur = index;
      DrawMenuEntry(it, true);
      openSub(it);
      return false;
    }
    FlipToggle(it);
    // An item with key 0 ends the menus too, but the caller cannot tell it from a cancel.
    result = it->key;
    return true;
  };

  while (!done) {
    // Changing the bar only sets this flag, and the switch itself happens here on the next pass,
    // always starting from the clean screen.
    if (openBar) {
      RestoreScreenRaw(base);
      sub = nullptr;
      DrawPullDown(bar);
      DrawMenuEntry(bar, true);
      items = MenuItems(bar);
      cur = 0;
      drawnCur = -1;
      openBar = false;
      // items[cur] is read below, so a bar without items ends the menus with result 0.
      if (items.empty()) break;
    }
    if (drawnCur != cur) {
      if (drawnCur >= 0 && drawnCur < static_cast<int>(items.size())) DrawMenuEntry(items[drawnCur], false);
      DrawMenuEntry(items[cur], true);
      drawnCur = cur;
    }
    MOUEVENTINFO ev{};
    int key = GetKey("@!", &ev, 0);
    if (key == 0 && (ev.fs & PRESS_BITS) == 0) continue;
    if (key == KEY_ALT_X) ExitProgram();
    int n = static_cast<int>(items.size());
    if (key != 0) {
      switch (key) {
        case KEY_ENTER:
          // In this switch continue goes on with the while loop, which tests done and skips the
          // hot-key search below.
          done = choose(cur);
          continue;
        case KEY_ESC:
        case KEY_F10:
          result = 0;
          done = true;
          continue;
        case KEY_HOME:
          cur = 0;
          continue;
        case KEY_END:
          cur = n - 1;
          continue;
        case KEY_UP:
          cur = cur > 0 ? cur - 1 : n - 1;
          continue;
        case KEY_DOWN:
          cur = cur + 1 < n ? cur + 1 : 0;
          continue;
        case KEY_LEFT:
          if (sub != nullptr) {
            // Left closes the submenu; its header stays current.
            PullDownMenu* header = sub;
            closeSub();
            cur = static_cast<int>(std::find(items.begin(), items.end(), header) - items.begin());
            if (cur >= static_cast<int>(items.size())) cur = 0;
          } else {
            auto it = std::find(bars.begin(), bars.end(), bar);
            if (it != bars.begin()) {
              bar = *(it - 1);
              openBar = true;
            }
          }
          continue;
        case KEY_RIGHT:
          if (sub == nullptr) {
            auto it = std::find(bars.begin(), bars.end(), bar);
            // Left and Right stop at the first and last bar instead of wrapping, and Right does
            // nothing inside a submenu.
            if (it + 1 != bars.end()) {
              bar = *(it + 1);
              openBar = true;
            }
          }
          continue;
        default:
          break;
      }
      bool chosen = false;
      for (int i = 0; i < n; ++i) {
        // The open menu's items are tried before the bars, so a key used by both chooses the item.
        if (items[i]->hotKey == key || (items[i]->key != 0 && items[i]->key == key)) {
          cur = i;
          done = choose(i);
          chosen = true;
          break;
        }
      }
      if (chosen) continue;
      for (PullDownMenu* b : bars) {
        if (b->key == key) {
          bar = b;
          openBar = true;
          break;
        }
      }
      continue;
    }
    // A mouse press.
    bool handled = false;
    for (int i = 0; i < n; ++i) {
      PullDownMenu* it = items[i];
      if (ev.row == it->row && ev.col >= it->col && ev.col < it->col + it->width) {
        // Keeps the background half of the colour and sets the text to 0x0F while the button is
        // held; the choice follows on release.
        FillAttr(it->row, it->col, it->row, it->col + it->width - 1,
                 static_cast<uint8_t>((BodyColour(IsSubItem(it)) & 0xF0) | 0x0F));
        WaitButtonsUp();
        cur = i;
        drawnCur = -1;
        done = choose(i);
        handled = true;
        break;
      }
    }
    if (handled) continue;
    for (PullDownMenu* b : bars) {
      if (OnBarEntry(b, ev)) {
        bar = b;
        openBar = true;
        handled = true;
        break;
      }
    }
    // A press that hits neither an item nor a bar entry cancels, and that includes the frame of
    // the open menu.
    if (!handled) {
      result = 0;
      done = true;
    }
  }
  RestoreScreenRaw(base);
  SetCursor(cursorRow, cursorCol);
  ShowCursor(cursorShown);
  LastSet = -1;  // the key bar was cleared under the menus
  return result == KEY_ESC ? 0 : result;
}

// Until the next MenuKeyReader call both bars stay hidden; LastSet at -1 makes that call draw them
// again.
void HideBars() {
  FillAttr(0, 0, 0, ScreenCols - 1, MenuColour);
  KeyBarClear();
  LastSet = -1;
}

// For code that has drawn over the bars; StartRun calls it before each run of a list window.
void MenuResetState() { LastSet = -1; }

// Keeps one binding for each key: binding a key again replaces its function.
void MenuBindToggle(int key, MenuToggleSource source) {
  for (auto& t : Toggles) {
    if (t.key == key) {
      t.source = source;
      return;
    }
  }
  Toggles.push_back({key, source});
}

// Reports the stored state without asking the bound function, so it is as fresh as the last
// SyncToggles or flip. An unknown set or key gives false.
bool MenuToggleChecked(int menuSet, int key) {
  MenuTree* tree = MenuSetTree(menuSet);
  if (tree == nullptr) return false;
  PullDownMenu* n = FindItemByKey(tree, key);
  return n != nullptr && n->checked;
}

// Reads like GetKey but handles the menus itself. It returns a pressed key, a shortcut or the key
// of a chosen item; 0 comes with a mouse press in the event, or with an empty event when the time
// limit has passed. A set without a tree is a plain GetKey.
int MenuKeyReader(int menuSet, std::string_view spec, MOUEVENTINFO* event, uint32_t timeoutMs) {
  MOUEVENTINFO scratch{};
  if (event == nullptr) event = &scratch;
  MenuTree* tree = MenuSetTree(menuSet);
  if (tree == nullptr) return GetKey(spec, event, timeoutMs);
  for (;;) {
    // Draws the bars only for another set or after LastSet was reset, and puts the cursor back
    // where the caller had it.
    if (menuSet != LastSet) {
      int row = CursorRow(), col = CursorCol();
      KeyBarClear();
      KeyBarDraw(tree->keyBar, tree->keyBarMargin);
      DrawMenuBar(menuSet);
      SetCursor(row, col);
      LastSet = menuSet;
    }
    // Has to come before a shortcut or menu choice, so that FlipToggle starts from the current
    // state.
    SyncToggles(tree);
    MOUEVENTINFO ev{};
    int key = 0;
    for (;;) {
      ev = MOUEVENTINFO{};
      // Pointer motion without a button is swallowed here, and each further read gets the full
      // time limit again.
      key = GetKey(spec, &ev, timeoutMs);
      if (key != 0 || (ev.fs & PRESS_BITS) != 0) break;
      if (ev.fs == 0 && ev.time == 0) {
        *event = MOUEVENTINFO{};
        return 0;  // the time limit passed
      }
    }
    // A press on the key bar becomes a key; clearing the event keeps the caller from handling the
    // same press twice.
    if (key == 0 && KeyBarHit(tree->keyBar, &key, ev)) ev = MOUEVENTINFO{};
    PullDownMenu* open = nullptr;
    if (key != 0) {
      if (PullDownMenu* item = FindItemByKey(tree, key)) {
        // A shortcut works without opening the menu.
        FlipToggle(item);
        *event = ev;
        return key;
      }
      std::vector<PullDownMenu*> bars = BarMenus(menuSet);
      // F10 opens the first menu unless a bar has F10 as its own key, because the loop below then
      // overrides it.
      if (key == KEY_F10 && !bars.empty()) open = bars.front();
      for (PullDownMenu* b : bars)
        if (b->key == key) open = b;
    } else {
      for (PullDownMenu* b : BarMenus(menuSet))
        if (OnBarEntry(b, ev)) open = b;
    }
    if (open == nullptr) {
      *event = ev;
      return key;
    }
    int chosen = RunMenu(menuSet, open);
    // After a cancelled menu the loop starts again, draws the bars anew and waits for the next key
    // instead of returning 0.
    if (chosen != 0) {
      *event = MOUEVENTINFO{};
      return chosen;
    }
  }
}

// ---- Context menu of an entry ---------------------------------------------------

int EntryContextMenu(std::string_view entryName, bool anyMarked, int pointerRow, int pointerCol) {
  struct Label {
    const char* text;
    int key;
  };
  static const std::array<Label, 8> current = {{{" ~View      ", 86},
                                                {" ~Edit      ", 69},
                                                {" ~Copy      ", 67},
                                                {" ~Move      ", 77},
                                                {" ~Attribute ", 65},
                                                {" ~Delete    ", 68},
                                                {" ~Rename    ", 82},
                                                {" E~xt. Att. ", 88}}};
  // Runs parallel to the table above, row by row; a null text leaves the right half of that row
  // empty.
  static const std::array<Label, 8> marked = {{{"  ~Ctrl-V~  ", 22},
                                               {nullptr, 0},
                                               {"  ~Ctrl-C~  ", 3},
                                               {"  ~Ctrl-M~  ", 511},
                                               {"  ~Ctrl-A~  ", 1},
                                               {"  ~Ctrl-D~  ", 4},
                                               {nullptr, 0},
                                               {nullptr, 0}}};
  // Distances between the edges, so the box covers 24 columns and 10 rows, with 8 rows inside for
  // the labels.
  constexpr int WIDTH = 23, HEIGHT = 9;
  // Flips to the other side of the pointer when there is no room: column 60 would end at 83, so
  // the box starts at 37 and ends at the pointer. Rows work the same way.
  int left = pointerCol + WIDTH > 79 ? pointerCol - WIDTH : pointerCol;
  int top = pointerRow + HEIGHT > 22 ? pointerRow - HEIGHT : pointerRow;
  left = std::max(0, left);
  // Row 0, the menu bar's row, stays uncovered.
  top = std::max(1, top);
  int right = left + WIDTH, bottom = top + HEIGHT;
  // Leaves 11 cells to the left of the divider and 10 to the right, just the visible widths of the
  // labels.
  int middle = left + 12;
  uint8_t colour = BusyColour;
  uint8_t hot = ColourMode ? 0x3F : 0x7F;

  ScreenBuffer saved = ScreenSnapshot();
  ClearRect(top, left, bottom, right, colour);
  DrawFrame(top, left, bottom, right, colour);
  DrawShadow(top, left, bottom, right);
  uint8_t old = SetAttr(colour);
  WriteStrAt(" Current ", top, left + 2);
  WriteStrAt(" Marked ", top, middle + 2);
  SetAttr(old);
  for (int r = top + 1; r < bottom; ++r) WriteChar(GLYPH_V, r, middle);
  // The tees replace the frame characters where the divider meets them.
  WriteChar(GLYPH_TEE_DOWN, top, middle);
  WriteChar(GLYPH_TEE_UP, bottom, middle);
  FillAttr(top, middle, bottom, middle, colour);
  struct Hit {
    int row, col, width, key;
  };
  // Filled while drawing, so a press is tested against exactly the labels that are shown; without
  // marked entries the right column has none.
  std::vector<Hit> hits;
  for (int i = 0; i < 8; ++i) {
    WriteLabel(current[i].text, top + 1 + i, left + 1, colour, hot);
    hits.push_back({top + 1 + i, left + 1, LabelLength(current[i].text), current[i].key});
    if (anyMarked && marked[i].text != nullptr) {
      WriteLabel(marked[i].text, top + 1 + i, middle + 1, colour, hot);
      hits.push_back({top + 1 + i, middle + 1, LabelLength(marked[i].text), marked[i].key});
    }
  }
  old = SetAttr(WarnColour);
  WriteStrAt("Current Entry: ", bottom, left + 1);
  SetAttr(colour);
  // Comes to 7 cells, from behind the 15-character caption up to the frame.
  int nameWidth = right - (left + 16);
  if (nameWidth > 0) WriteStrAt(PadRight(FitPath(entryName, nameWidth), nameWidth), bottom, left + 16);
  SetAttr(old);

  int result = 0;
  for (;;) {
    MOUEVENTINFO ev{};
    int key = GetKey("@!", &ev, 0);
    if (key != 0) break;  // only the mouse chooses
    if ((ev.fs & PRESS_BITS) == 0) continue;
    // A press outside the box closes it with result 0; inside, but on no label, the box stays
    // open.
    if (ev.row < top || ev.row > bottom || ev.col < left || ev.col > right) break;
    bool chosen = false;
    for (const Hit& h : hits) {
      if (ev.row == h.row && ev.col >= h.col && ev.col < h.col + h.width) {
        WaitButtonsUp();
        result = h.key;
        chosen = true;
        break;
      }
    }
    if (chosen) break;
  }
  RestoreScreen(saved);
  return result;
}

// ---- Sort mode --------------------------------------------------------------------

bool SortModePopup(int* sortKey, int* direction) {
  ChoicePopupSpec spec;
  spec.title = " Sort Mode ";
  // Items, keys and ticks share one order: 0 to 4 are the sort keys, 5 and 6 the directions.
  spec.items = {"~Name", "~Attribute", "~Date", "~Extension", "~Size", "~+ Ascending", "~- Descending"};
  spec.keys = {'N', 'A', 'D', 'E', 'S', '+', '-'};
  spec.ticks.assign(7, 0);
  // A sort key out of range gets no tick, but the cursor below is still clamped to 0 to 4.
  if (*sortKey >= 0 && *sortKey <= 4) spec.ticks[*sortKey] = 1;
  // A direction of 0 counts as ascending.
  spec.ticks[*direction < 0 ? 6 : 5] = 1;
  spec.options = LW_SINGLE_BOX | LW_SHADOW | LW_TICK_COLUMN;
  spec.cursor = static_cast<int16_t>(std::max(0, std::min(*sortKey, 4)));
  int key = ChoicePopup(spec);
  // One call changes either the sort key or the direction. Any other result leaves both as they
  // were and returns false.
  switch (key) {
    case 'N': *sortKey = 0; return true;
    case 'A': *sortKey = 1; return true;
    case 'D': *sortKey = 2; return true;
    case 'E': *sortKey = 3; return true;
    case 'S': *sortKey = 4; return true;
    case '+': *direction = 1; return true;
    case '-': *direction = -1; return true;
    default: return false;
  }
}
