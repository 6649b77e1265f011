// The normalisation of the file panel's key codes before a command runs:
// the guard of the commands on marked entries, the internal codes of '+',
// '-' and 'N', the mouse speed keys, Alt-X from the menu, the aliases, the
// Net keys and Shift-Enter.
#include "core/panel/panel_commands.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"

namespace {

bool MarkMode = false;        // KEY_MARK_BY_MASK: '+' marks, '-' unmarks
bool ContinueFind = false;    // 'F' came from 'N'

struct Alias {
  int from, to;
};
// The order is the one the menus and keys rely on: each key maps once.
constexpr Alias ALIASES[] = {
    {KEY_F3, KEY_ESC},
    {KEY_INS, KEY_F8},
    {KEY_DEL, 'D'},
    {KEY_CTRL_DOWN, KEY_CTRL_UP},  // switch panel
    {KEY_TAB, KEY_CTRL_UP},
    {KEY_SHIFT_TAB, KEY_CTRL_UP},
    {KEY_CTRL_PGUP, KEY_CTRL_HOME},
    {KEY_CTRL_PGDN, KEY_CTRL_END},
    {KEY_CTRL_LEFT, KEY_LEFT},
    {KEY_CTRL_RIGHT, KEY_RIGHT},
    {'Z', KEY_ALT_Z},
};

}  // namespace

int PanelKeyAlias(int key) {
  for (const Alias& a : ALIASES)
    if (a.from == key) return a.to;
  return key;
}

bool NeedsMarkedEntries(int key) {
  switch (key) {
    case KEY_CTRL_A: case KEY_CTRL_C: case KEY_CTRL_D: case KEY_CTRL_F: case KEY_CTRL_P: case KEY_CTRL_V:
    case KEY_CTRL_F6: case KEY_CTRL_F7: case KEY_CTRL_M:
      return true;
    default:
      return false;
  }
}

std::string NetEntryPath(std::string_view name) {
  if (!name.empty() && name.front() == '\\') return std::string(name);
  std::string dir;
  if (DosQueryCurrentDir(0, dir) != NO_ERROR) dir.clear();
  if (dir.empty()) return "\\" + std::string(name);
  return dir + "\\" + std::string(name);
}

bool MarkByMaskMarks() { return MarkMode; }
bool FindContinues() { return ContinueFind; }

int NormalisePanelKey(int key, PanelState& panel, const FileEntry* current) {
  // The commands on marked entries need one (AnyMarked tells the user).
  if (NeedsMarkedEntries(key) && !AnyMarked(panel.list, panel.list.count)) return -1;
  // Marking by mask.
  if (key == '+' || key == '-') {
    MarkMode = key == '+';
    key = KEY_MARK_BY_MASK;
  }
  // The mouse speed.
  if (key == KEY_MOUSE_FASTER || key == KEY_MOUSE_SLOWER) {
    MouseSetup(key, false);
    return -1;
  }
  // 'N' is 'F' going on after the cursor.
  ContinueFind = key == 'N';
  if (key == 'N') key = 'F';
  // The menu's "Quit Program" asks nothing.
  if (key == KEY_ALT_X) QuitCommand(0);
  // Aliases.
  key = PanelKeyAlias(key);
  // The Net keys with the path of the current entry.
  if (IsNetCommand(key)) {
    RunNetCommand(key, NetEntryPath(current != nullptr ? EntryName(*current) : std::string_view()));
    return -1;
  }
  // Shift-Enter.
  if (key == KEY_ENTER && (LeftShiftDown.load() != 0 || RightShiftDown.load() != 0)) key = KEY_SHIFT_ENTER;
  return key;
}
