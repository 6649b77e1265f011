// Key bars: a row of clickable key labels on the last screen row.  Labels
// use the '~' markup of buttons; a press on a label gives that label's key
// code, the same code the key itself gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/mou/mou_event.h"

struct KeyBarLabel {
  std::string label;  // with '~' markup
  int key = 0;
  int col = 0;        // set when drawn
  int width = 0;      // visible length
};

struct KeyBar {
  std::vector<KeyBarLabel> labels;
  int row = -1;       // -1: the last screen row
  bool drawn = false;
};

KeyBar* KeyBarCreate();
void KeyBarAdd(KeyBar* bar, std::string_view label, int key);
// Clears the row in PanelColour and spreads the labels over it, `margin`
// columns kept free at both ends.
void KeyBarDraw(KeyBar* bar, int margin);
// A press on a label replaces *key with the label's key; true then.
bool KeyBarHit(KeyBar* bar, int* key, const MOUEVENTINFO& event);
void KeyBarDestroy(KeyBar* bar);
// Clears the key bar row in PanelColour.
void KeyBarClear();

// The labels list windows append to their key bars.
void KeyBarCancel(KeyBar* bar);     // "~ESC~ancel" (Esc)
void KeyBarPrint(KeyBar* bar);      // "~Print" (P)
void KeyBarRefresh(KeyBar* bar);    // "~F5~ Refresh" (F5)
void KeyBarFind(KeyBar* bar);       // "~Find" (F)
void KeyBarNextFind(KeyBar* bar);   // "~Next Find" (N)

// The label without its '~' marks, and where the hot characters start and
// end (-1 without marks; one mark marks one character, a pair the text
// between).
std::string StripHotMarks(std::string_view label, int& hotStart, int& hotEnd);
// Visible length of a label (without its '~' marks).
int LabelLength(std::string_view label);
// Writes a label at (row, col): text in attr, the hot part in hotAttr.
void WriteLabel(std::string_view label, int row, int col, uint8_t attr, uint8_t hotAttr);
