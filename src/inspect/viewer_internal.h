// The viewer's state and its pieces: the read buffer, the row layout of the
// three presentations, the drawing and the dialogs.  Shared by the viewer's
// files and its tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/file_search.h"
#include "platform/dos/dos.h"

constexpr int TEXT_FORMATTED = 1;
constexpr int TEXT_RAW = 2;

constexpr int VIEW_COLS = 79;          // characters of a text row
constexpr int MAX_LINE_FORMATTED = 512;
constexpr int MAX_LINE_RAW = 78;
constexpr int HEX_ROW_BYTES = 16;
// The most bytes one formatted row can take: a full line and its line feed.
constexpr int MAX_ROW_BYTES = MAX_LINE_FORMATTED + 1;

constexpr int MARKERS = 10;

// The bytes [start, end) of the file.
struct ViewBuffer {
  std::vector<uint8_t> data;
  int64_t start = 0;
  int64_t end = 0;
};

struct Viewer {
  HFILE file = 0;
  std::string name;      // as shown
  std::string path;      // as opened by the hex editor
  uint64_t size = 0;
  int64_t top = 0;
  int col = 0;
  int textMode = TEXT_FORMATTED;
  bool utf8 = false;     // the file's text is valid UTF-8 with characters beyond ASCII
  int64_t markers[MARKERS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool highlight = false;
  bool found = false;    // "Found at:" shows foundAt
  int64_t foundAt = 0;
  bool searchActive = false;
  bool searchedHere = false;  // the view has not moved since the last search
  int64_t searchedTop = 0;
  bool shrank = false;   // a read ended before the size taken
  APIRET readError = NO_ERROR;
  uint32_t bufferSize = 32000;
  ViewBuffer buf;
};

// Rows of the text area and where they are on the screen.
int ViewRows();
int ViewFirstRow();

// ---- Buffer --------------------------------------------------------------------
// Makes the buffer hold [p, p + n) or as much of it as the file has, and
// returns the bytes available from p (0 at or past the end).  A read that
// ends before the size taken marks the file as shrunk and takes the new
// size; a failed read is kept in readError.
size_t ViewLoad(Viewer& v, int64_t p, size_t n);
// The byte at offset p (which ViewLoad made available).
inline uint8_t ViewByte(const Viewer& v, int64_t p) { return v.buf.data[static_cast<size_t>(p - v.buf.start)]; }
// Reads the size again by moving the file pointer to the end.
void ViewTakeSize(Viewer& v);
// Chooses Formatted or Raw from the first buffer, and whether it is UTF-8.
void ViewChooseMode(Viewer& v);
int MaxLineLength(const Viewer& v);

// ---- Rows ----------------------------------------------------------------------
bool ViewIsHex(const Viewer& v);
// The start of the row after the one that starts at p.
int64_t NextRow(Viewer& v, int64_t p);
// The start of the row before the one that starts at p (0 stays 0).
int64_t PrevRow(Viewer& v, int64_t p);
// The start of the formatted line holding p.
int64_t LineStartOf(Viewer& v, int64_t p);
// The top of the last screen.
int64_t LastScreenTop(Viewer& v);
// The row after the last one on the screen.
int64_t RowAfterScreen(Viewer& v);
// Places a match: top and column so that it shows (colIn columns in when it
// lies beyond the screen in formatted mode).
void PlaceAt(Viewer& v, int64_t offset, int colIn);

// ---- Cells of a row ------------------------------------------------------------
// The characters of the row starting at p as the screen shows them, from
// column 0 of the line (before horizontal scrolling), in code page 437.
std::string RowCells(Viewer& v, int64_t p);
// The columns of a hex row: the offset, the first hex digit and the first
// character.  8 offset digits put the hex digits at 11 and the characters
// at 61; a file too large for 8 digits widens the offset (up to 11).
struct HexLayout {
  int offsetWidth = 8;
  int hexCol = 11;
  int charCol = 61;
};
HexLayout HexLayoutFor(uint64_t size);
// The 80 cells of a hex row.
std::string HexRowCells(Viewer& v, int64_t p);

// ---- Drawing -------------------------------------------------------------------
void DrawViewer(Viewer& v);
void DrawViewerStatus(Viewer& v);
// The search patterns of the current search texts (hex field first).
std::vector<SearchPattern> ViewPatterns();

// ---- Search --------------------------------------------------------------------
// The search with the "Text Search" window (unless quiet): the window opens
// after the first full block, Esc or Cancel stops; a failed read is shown
// with the file's name.
SearchOutcome SearchPatternsShown(HFILE file, std::string_view name, const std::vector<SearchPattern>& patterns,
                                  int64_t& position, uint64_t size, bool quiet);

// A centred, double-framed window in the busy colour (with a Cancel button
// when asked), opened and drawn: the progress windows of the search and of
// File Find.
struct Window;
std::unique_ptr<Window> OpenBusyWindow(std::string_view title, int width, int height, bool cancel);
