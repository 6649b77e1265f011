// The normalisation of the file panel's key codes before a command runs:
// the guard of the commands on marked entries, the internal codes of '+',
// '-' and 'N', the mouse speed keys, Alt-X from the menu, the aliases, the
// Net keys and Shift-Enter.
#include "core/runtime/input.h"
#include "core/panel/panel_commands.h"
#include "core/panel/panel_commands_hooks.h"
#include "ui/boxes.h"

namespace {

bool MarkMode = false;        // 1002: '+' marks, '-' unmarks
bool ContinueFind = false;    // 'F' came from 'N'

struct Alias {
  int from, to;
};
// The order is the one the menus and keys rely on: each key maps once.
constexpr Alias ALIASES[] = {
    {317, 27},    // F3 -> Esc
    {338, 322},   // Ins -> F8
    {339, 'D'},   // Del -> delete
    {401, 397},   // Ctrl-Down -> Ctrl-Up (switch panel)
    {9, 397},     // Tab
    {271, 397},   // Shift-Tab
    {388, 375},   // Ctrl-PgUp -> Ctrl-Home
    {374, 373},   // Ctrl-PgDn -> Ctrl-End
    {371, 331},   // Ctrl-Left -> Left
    {372, 333},   // Ctrl-Right -> Right
    {'Z', 300},   // Z -> Alt-Z
};

}  // namespace

int PanelKeyAlias(int key) {
  for (const Alias& a : ALIASES)
    if (a.from == key) return a.to;
  return key;
}

bool NeedsMarkedEntries(int key) {
  switch (key) {
    case 1: case 3: case 4: case 6: case 16: case 22: case 355: case 356: case 511:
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
  // 1: the commands on marked entries need one (AnyMarked tells the user).
  if (NeedsMarkedEntries(key) && !AnyMarked(panel.list, panel.list.count)) return -1;
  // 2: marking by mask.
  if (key == '+' || key == '-') {
    MarkMode = key == '+';
    key = KEY_MARK_BY_MASK;
  }
  // 3: the mouse speed.
  if (key == KEY_MOUSE_FASTER || key == KEY_MOUSE_SLOWER) {
    MouseSetup(key, false);
    return -1;
  }
  // 4: 'N' is 'F' going on after the cursor.
  ContinueFind = key == 'N';
  if (key == 'N') key = 'F';
  // 5: the menu's "Quit Program" asks nothing.
  if (key == KEY_ALT_X) QuitCommand(0);
  // 6: aliases.
  key = PanelKeyAlias(key);
  // 7: the Net keys with the path of the current entry.
  if (IsNetCommand(key)) {
    NetDispatch(key, NetEntryPath(current != nullptr ? EntryName(*current) : std::string_view()));
    return -1;
  }
  // 8: Shift-Enter.
  if (key == KEY_ENTER && (LeftShiftDown.load() != 0 || RightShiftDown.load() != 0)) key = KEY_EXECUTE_ANY;
  return key;
}
