// Pull-down menus, the menu bar and the reader that serves the main
// screens: a chosen item, a key-bar click and the key itself all give the
// same key code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mou/mou_event.h"

struct KeyBar;

// Node flags.
constexpr int MENU_BAR = 1;
constexpr int MENU_ITEM = 2;
constexpr int MENU_TOGGLE = 4;
constexpr int MENU_SUBITEM = 8;
constexpr int MENU_SUBMENU = 16;
constexpr int MENU_NO_HOT = -1;

struct PullDownMenu {
  PullDownMenu* previous = nullptr;
  PullDownMenu* next = nullptr;
  PullDownMenu* firstChild = nullptr;  // submenu headers only
  bool checked = false;
  int flags = 0;
  int key = 0;        // returned when chosen
  int hotKey = -1;    // the letter choosing it inside an open menu
  int row = 0, col = 0, width = 0;
  std::string label;  // up to 52 characters with '~' markup
  int visibleLength = 0;
  PullDownMenu* barMenu = nullptr;     // the bar menu it belongs to
  PullDownMenu* header = nullptr;      // submenu items: their header
};

// One menu set: its nodes in creation order and its key bar.
struct MenuTree {
  std::vector<std::unique_ptr<PullDownMenu>> nodes;
  PullDownMenu* first = nullptr;
  KeyBar* keyBar = nullptr;
  int keyBarMargin = 0;
};

constexpr int MENU_SET_PANEL = 1;
constexpr int MENU_SET_TREE = 2;
constexpr int MENU_SET_VIEWER = 3;
constexpr int MENU_SET_HEX = 6;
constexpr int MENU_SET_LIST = 9;

PullDownMenu* AddMenuNode(MenuTree& tree, PullDownMenu* previous, std::string_view label, int key, int hotKey,
                          int flags);
// The tree of a set, built on first use; nullptr for a set without menus.
MenuTree* MenuSetTree(int menuSet);
void DrawMenuBar(int menuSet);
void DrawMenuEntry(PullDownMenu* node, bool selected);
void DrawPullDown(PullDownMenu* menu);
// Runs the menus from `menu` (a bar menu); the chosen key, 0 for none.
int RunMenu(int menuSet, PullDownMenu* menu);
// Reads the next key of a screen with a menu set (0: plain GetKey).  A
// time-out (ms, 0 none) that passes gives 0 with an empty event.
int MenuKeyReader(int menuSet, std::string_view spec, MOUEVENTINFO* event, uint32_t timeoutMs = 0);
// Paints row 0 in MenuColour, clears the last row and makes the next read
// draw the bars again.
void HideBars();
// Makes the next read draw the bars again, painting nothing.
void MenuResetState();

// Toggle items show switches owned by their screens: the reader asks the
// source before every read.  key: the item's key code (10 split screen,
// 302 confirm, 8 directory sizes, 24 EAs).
using MenuToggleSource = bool (*)();
void MenuBindToggle(int key, MenuToggleSource source);
// The check of the toggle item with this key in a set (false if none).
bool MenuToggleChecked(int menuSet, int key);

// The context menu of an entry, opened by a right click at (row, col):
// returns the key of the chosen command, 0 when closed.  anyMarked shows
// the commands for marked entries.
int EntryContextMenu(std::string_view entryName, bool anyMarked, int row, int col);
// The sort key (0 name .. 4 size) and direction (1 / -1) popup; true when
// something was chosen.
bool SortModePopup(int* sortKey, int* direction);
