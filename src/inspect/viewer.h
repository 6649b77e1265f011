// The file viewer: formatted text, raw text and hex dump of an open file of
// any size, with horizontal scrolling, go-to offset, ten markers, a text or
// hex search with every occurrence on the screen highlighted, and the hex
// editor for the bytes shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// Flags of ViewFile.
constexpr int VIEW_HIGHLIGHT = 1;   // highlight the search text, start at the offset's line
constexpr int VIEW_NEXT_ON_MISS = 2; // N that finds nothing leaves with VIEW_RESULT_NEXT

// Results of ViewFile.
constexpr int VIEW_RESULT_DONE = 0;
constexpr int VIEW_RESULT_NEXT = 9;   // Tab, View Next File, a missed N with VIEW_NEXT_ON_MISS
constexpr int VIEW_RESULT_ESC = 27;   // Esc or F3

// Shows an open file (the caller opened it read-only and closes it).  name
// is shown on the status row; a relative name gets the current drive and
// directory in front.  offset (in/out): where to start; on return the
// offset of the top row.
int ViewFile(HFILE file, std::string_view name, int64_t& offset, int flags);

// The search texts of the Find dialog, kept for the program's run: the text
// (at most 40 characters) and the hex field (at most 80).
extern std::string ViewSearchText;
extern std::string ViewSearchHex;
// The hex presentation stays switched from one view to the next.
extern bool ViewHexMode;
// Formatted text that is valid UTF-8 is shown as its characters (the
// Options menu switches it); raw and hex always show the bytes.
extern bool ViewUtf8Text;

// The read buffer's size: [FileView] BufferSize of QEV.INI when it is a
// number from 2,048 to 32,000, else 32,000.
constexpr uint32_t VIEW_BUFFER_DEFAULT = 32000;
constexpr uint32_t VIEW_BUFFER_MIN = 2048;
uint32_t ViewBufferSize();

// The "Text Search" progress window of the search (74 by 8, with Cancel):
// opened unless it is the top window already, and closed.
struct Window;
Window* SearchWindowOpen();
void SearchWindowClose();
// Searches an open file for the current search text (the viewer's text, or
// bytes with SEARCH_HEX) from position (in/out: after the match).
// SEARCH_TAKE_SIZE reads the size first for the progress figure;
// SEARCH_QUIET shows no progress.  The outcome tells found, not found,
// cancelled or failed; a failed read is reported with the file's name.
constexpr int SEARCH_TAKE_SIZE = 1;
constexpr int SEARCH_QUIET = 2;
constexpr int SEARCH_HEX = 4;
struct SearchOutcome;
SearchOutcome SearchFileText(HFILE file, std::string_view name, std::string_view text, int64_t& position, int flags);

// The hex editor for the bytes [first, end) of the named file: 0, or the
// error code of the open or the write (already shown).
APIRET HexEdit(std::string_view name, int64_t first, int64_t end);

// Sets the panel's hooks of the viewer, its search and File Find.
void RegisterInspectCommands();
