// Helpers list screens share: the head of a Net list screen, sorting the
// entry table, and the usual find/print key handling.
#pragma once

#include <string_view>

#include "ui/list_window.h"

// Row 0 in the title-line colour with the server ("This Machine" when
// empty) and the title ending at column 60; rows 2 to rows - 2 cleared;
// rules across rows 1 and rows - 2.
void ListScreenFrame(std::string_view server, std::string_view title, int gap);

// Sorts the pushed entries with the screen's compare (true when a < b).
using ListEntryLess = bool (*)(ListEntry a, ListEntry b);
void ListWindowSortEntries(ListWindow* w, ListEntryLess less);

// "F", "N" and "P" as nearly every list screen binds them; true when the
// key was one of them.
bool ListWindowCommonKeys(ListWindow* w, int key);
