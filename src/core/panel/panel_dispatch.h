// The command dispatcher of the file panel: every key the loop does not
// handle itself (cursor movement, mouse, quick search) comes here with the
// active panel, its current entry and the other panel's path.  The result
// tells the loop what to do next.
#pragma once

#include <string_view>

#include "core/filelist/file_list.h"
#include "core/panel/panel_state.h"

// What the loop does after a command (bits of the result).
constexpr int PANEL_REDRAW_LIST = 0x01;     // redraw the whole list
constexpr int PANEL_REDRAW_CURSOR = 0x02;   // redraw the cursor line
constexpr int PANEL_REREAD_KEEP_MARKS = 0x04;
constexpr int PANEL_READ_NEW = 0x08;        // read the directory afresh
constexpr int PANEL_RESORT = 0x10;
constexpr int PANEL_SAVE_CURSOR = 0x20;     // come back to the current entry afterwards
constexpr int PANEL_SWITCH_PANEL = 0x40;
constexpr int PANEL_TOGGLE_SPLIT = 0x80;

// Runs the command of key.  current is list[cursorIndex] (nullptr when the
// list is empty).  Returns the PANEL_* bits.
int PanelDispatch(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath);

// '.' and Enter on "..": to the parent directory, with the cursor on the
// directory just left.  Returns the PANEL_* bits.
int GoToParent(PanelState& panel);
