// Helpers list screens share: the head of a Net list screen, sorting the
// entry table, and the usual find/print key handling.
#pragma once

#include <string_view>

#include "ui/list_window.h"

// Row 0 in the title-line colour with the server ("This Machine" when
// empty) and the title ending at column 60; rows 2 to rows - 2 cleared;
// rules across rows 1 and rows - 2.
void ListScreenFrame(std::string_view server, std::string_view title, int gap);

// The list area of a screen framed by ListScreenFrame: header on row 2,
// rows 4 to rows - 5 over columns 0 to 78, the vertical bar in column 79
// and the horizontal bar on row rows - 4.
void ListWindowScreenLayout(ListWindow* w);

// Sorts the pushed entries with the screen's compare (true when a < b).
using ListEntryLess = bool (*)(ListEntry a, ListEntry b);
void ListWindowSortEntries(ListWindow* w, ListEntryLess less);

// "F", "N" and "P" as nearly every list screen binds them; true when the
// key was one of them.
bool ListWindowCommonKeys(ListWindow* w, int key);
