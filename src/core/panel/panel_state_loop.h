// What the file panel loop carries from one pass to the next: the requests
// of the keys handled in a pass, what is on the screen, and the quick-search
// text.  Shared by the loop's files only.
#pragma once

#include <string>

#include "core/filelist/file_list.h"
#include "core/panel/panel_state.h"
#include "platform/mou/mou_event.h"
#include "platform/vio/vio.h"

struct PanelLoop {
  // Requests for the next pass.
  bool fullRead = false;
  bool reread = false;        // re-read keeping marks
  bool redraw = false;        // redraw the whole list
  bool cursorRedraw = false;  // redraw the cursor line
  bool reselect = false;      // put the cursor on the drive's saved entry
  bool resort = false;
  bool contextMenu = false;   // open the entry's context menu instead of reading a key

  // What the screen shows.
  bool labelsDrawn = false;   // the status panel's labels and rules
  uint32_t lastDrive = 0;
  int lastActive = 0;
  int lastCount = -1;
  int headerKey = -1;         // the column shift, the date mode and the EA column the header shows
  int lastCursorIndex = -1;   // of the vertical bar and the position text
  int lastBarCount = -1;
  int barRow = -1;            // the screen row that carries the cursor bar
  int linesDrawn = 0;         // entry lines on the active panel's page
  int thumbRow = 0;           // vertical bar's thumb
  int thumbCol = 0;           // horizontal bar's thumb
  int lastMarked = -1;
  uint64_t markedBytes = 0;
  FileTotals totals;
  bool diskQuery = true;
  uint64_t diskSizeKb = 0, diskFreeKb = 0;
  std::string title;          // the title line's text
  int entryMap[VIO_MAX_ROWS] = {};

  // Mouse repeats: the last key given by a scroll bar click.
  int lastKey = 0;
  bool lastKeyFromMouse = false;
  bool repeating = false;

  // Quick search.
  std::string searchText;
  int searchSkip = 0;
  bool searchShown = false;  // the title line shows the latched search
};

extern PanelLoop Loop;

// Drawing (file_panel_draw.cpp).
void DrawStatusLabels();
void DrawStatusValues(const PanelState& p);
void DrawColumnHeader();
void DrawTitleLine(const PanelState& p);
void DrawQuickSearchLine(const PanelState& p);
void DrawPositionText(int cursorIndex, int count);
// One screen row of a panel: the entry shown there with or without the
// cursor bar, or a blank row.  inactive draws in the panel colour.
void DrawPanelRow(const PanelState& p, int screenRow, bool bar, bool inactive);
// Every row of the panel (bar on the cursor row unless inactive).
void DrawPanelPage(const PanelState& p, bool inactive);
void DrawSplitRule();

// Mouse and quick search (file_panel_mouse.cpp, file_panel_search.cpp).
// A mouse event turned into a key (0: handled or ignored).
int PanelMouse(const MOUEVENTINFO& ev);
// True when the quick search took the key; key may be changed (Shift-Enter).
bool QuickSearch(int& key);

// Cursor movement of the active panel; true when key was a movement key.
bool MoveCursor(int key);
// Puts the cursor on entry index of the active panel (the page that holds it).
void CursorToEntry(int index);
// Stores the current entry's name and index in the drive's record.
void SaveCursor();
