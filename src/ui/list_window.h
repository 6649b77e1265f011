// The list window engine: one descriptor drives nearly every screen that
// shows rows of data.  A screen creates the descriptor, sets positions,
// colours, options, key bar and callbacks, adds its columns, allocates,
// pushes one entry per row and runs it.  The engine lays out, draws,
// scrolls, marks, searches and prints; the screen's post-key callback does
// the screen's own commands.
//
// An entry is an array of value references, one per column in column order
// (hidden and key columns included).  The engine never copies values; it
// formats them each time a row is drawn or printed.  Values by column type:
//   character      const char*      one byte
//   text, hot-key  const char*      zero-terminated text
//   number         const int32_t*
//   short number   const uint16_t*  0xFFFF shows as -1
//   flag           const uint32_t*  nonzero shows the flag character
//   key            const uint16_t*  key code (popup select mode)
//   date and time  const int32_t*   seconds since 1970; 0 or less as dashes
//   duration       const uint32_t*  seconds
//   days           const int32_t*   seconds, shown as whole days
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/pending_files.h"
#include "platform/mou/mou_event.h"

struct KeyBar;

#include "core/runtime/keys.h"
// ---- Column types and modifiers ------------------------------------------------
constexpr uint16_t LC_CHAR = 0x0001;
constexpr uint16_t LC_TEXT = 0x0002;
constexpr uint16_t LC_NUMBER = 0x0004;
constexpr uint16_t LC_SHORT = 0x0008;
constexpr uint16_t LC_FLAG = 0x0010;
constexpr uint16_t LC_HOTTEXT = 0x0020;
constexpr uint16_t LC_KEY = 0x0040;
constexpr uint16_t LC_HIDDEN = 0x0080;
constexpr uint16_t LC_DATETIME = 0x0100;
constexpr uint16_t LC_GROUPS = 0x0200;    // thousands groups for numbers
constexpr uint16_t LC_DURATION = 0x0400;
constexpr uint16_t LC_DAYS = 0x0800;
constexpr uint16_t LC_AUTOWIDTH = 0x1000;
constexpr uint16_t LC_FIXED_END = 0x2000;  // last column of the non-scrolling part

// ---- Options -----------------------------------------------------------------------
constexpr uint32_t LW_SINGLE_BOX = 0x0001;
constexpr uint32_t LW_DOUBLE_BOX = 0x0002;
constexpr uint32_t LW_POPUP_SELECT = 0x0004;
constexpr uint32_t LW_TICK_COLUMN = 0x0008;  // choice popups only
constexpr uint32_t LW_SHADOW = 0x0020;
constexpr uint32_t LW_HBAR = 0x0040;
constexpr uint32_t LW_VBAR = 0x0080;
constexpr uint32_t LW_MARKABLE = 0x0100;
constexpr uint32_t LW_CLICK_MARKS = 0x0200;
constexpr uint32_t LW_ENTER_SELECTS = 0x0400;  // text boxes
constexpr uint32_t LW_FIND_KEYS = 0x0800;      // text boxes
constexpr uint32_t LW_SORTED = 0x1000;         // text boxes
constexpr uint32_t LW_SCROLL_MODE = 0x2000;
constexpr uint32_t LW_KEEP_MARKS = 0x4000;
constexpr uint32_t LW_STEP_TEN = 0x8000;
constexpr uint32_t LW_EXPLICIT_AREA = 0x10000;  // text boxes

// ---- Redraw requests and run states ------------------------------------------------
constexpr uint16_t LW_DRAW_FRAME = 1;
constexpr uint16_t LW_DRAW_LIST = 2;
constexpr uint16_t LW_SCROLL_UP = 4;
constexpr uint16_t LW_SCROLL_DOWN = 8;
constexpr uint16_t LW_DRAW_CURSOR = 16;

constexpr uint16_t LW_RUNNING = 4;
constexpr uint16_t LW_ENDED = 0;
constexpr uint16_t LW_REFILL = 2;

constexpr size_t LW_ARENA_RESERVE = 4194304;
constexpr size_t LW_ARENA_STEP = 8192;
constexpr uint16_t LW_DEFAULT_CAPACITY = 16000;
constexpr uint16_t LW_DEFAULT_HEADER_SIZE = 1024;
constexpr int LW_MAX_COLUMNS = 1024;
constexpr int LW_SCREEN_LINE = 4096;
constexpr int LW_PRINT_LINE = 1024;
constexpr uint8_t LW_MARK_SYMBOL = 4;

// An entry record: the column value references.
using ListEntry = const void* const*;

struct ListColumn {
  uint16_t type = 0;
  uint16_t width = 0;
  uint16_t digits = 0;
  uint16_t gap = 0;
  uint16_t position = 0;  // computed: the column's start in the row
  std::string title;      // up to 81 characters
};

// Memory for records: reserved once, committed in steps, released in one
// piece.  Records are never freed one by one.
struct EntryArena {
  size_t reserved = 0;   // address space granted (0 = none)
  size_t committed = 0;  // bytes committed so far
  size_t used = 0;       // bytes handed out
  std::vector<std::unique_ptr<std::byte[]>> blocks;
  size_t blockSize = 0;  // size of the last block
  size_t blockUsed = 0;  // bytes handed out of the last block
};
// Reserves the arena; false (with the internal-error box naming
// "DosAllocMem()") when it cannot.
bool ArenaReserve(EntryArena& arena, size_t bytes);
// A zero-filled record of size bytes, or nullptr after an error box naming
// `who` (arena exhausted: return code 234).
void* ArenaTake(EntryArena& arena, size_t size, std::string_view who);
void ArenaRelease(EntryArena& arena);

struct ListWindow;
using ListCallback = void (*)(ListWindow* w, int* key, MOUEVENTINFO* event);

struct ListWindow {
  EntryArena arena;
  void* screenData = nullptr;      // the screen's context, not owned
  std::string printHeading;        // written first into a print file
  uint16_t menuSet = 0;
  uint16_t hBarRow = 0, hBarLeft = 0, hBarRight = 0;
  uint16_t vBarCol = 0, vBarTop = 0, vBarBottom = 0;
  uint16_t hThumbCol = 0, vThumbRow = 0;
  KeyBar* keyBar = nullptr;        // owned
  std::string title;               // up to 80 characters
  std::string status;              // up to 80 characters
  std::string findText;            // up to 40 characters
  std::string header;
  uint16_t headerSize = 0;
  std::vector<void*> entries;      // capacity slots
  std::vector<std::unique_ptr<ListColumn>> columns;
  std::vector<uint8_t> marks;      // markable lists only
  int16_t columnCount = 0;
  uint16_t capacity = 0;
  uint16_t fillIndex = 0;
  int16_t entryCount = 0;
  uint16_t lineWidth = 0;
  uint16_t hOffset = 0;
  uint8_t normalColour = 0, lineColour = 0, cursorColour = 0, markColour = 0, headerColour = 0;
  uint8_t flagChar = '*';
  int16_t headerRow = 0;
  int16_t separator1 = 0, separator2 = 0;
  uint16_t frameTop = 0, frameLeft = 0, frameBottom = 0, frameRight = 0;
  uint16_t listTop = 999, listLeft = 999, listBottom = 999, listRight = 999;
  uint16_t fixedWidth = 0;
  int16_t lastColumn = -1;
  uint32_t options = 0;
  int16_t screenWord = 0;
  int16_t topIndex = 0, bottomIndex = 0, cursor = 0, prevCursor = 0;
  uint16_t redraw = 0;
  ListCallback postKey = nullptr;
  ListCallback preKey = nullptr;
  uint32_t refreshInterval = 0;    // ms; 0 or all bits = no limit
  uint16_t runState = LW_ENDED;

  // Engine state beyond the descriptor proper.
  int16_t pageSize = 0;
  bool truncated = false;          // an entry was refused at capacity
  bool allocated = false;
  MOUEVENTINFO event{};            // event of this pass
  MOUEVENTINFO prevEvent{};        // event of the previous pass
};

// ---- Print files ---------------------------------------------------------------
// Plain text with CR LF line ends.  Every write is checked: a short write is
// a full disk (112) and ends the file.  The lines go into a scratch file
// that takes the print file's name when it is closed, so the program's end
// in the middle of printing leaves the old file as it was and nothing
// half-written.
struct PrintFile {
  std::unique_ptr<ReplacingFile> file;
  bool open = false;
  std::string name;
  APIRET rc = 0;          // first failure
  uint64_t written = 0;   // bytes written
};
// Asks for the print-file name ("Print file:"); 0 accepted (the shared
// print-file name set), CANCELLED after Esc or an empty field.
APIRET PrintFileAsk();
// Creates or replaces the file.  An existing file other than the last one
// written is replaced only after a Yes; a No gives CANCELLED.  Errors are
// returned, not shown.
APIRET PrintFileOpen(PrintFile& pf, std::string_view name);
APIRET PrintFileWrite(PrintFile& pf, std::string_view bytes);
APIRET PrintFileLine(PrintFile& pf, std::string_view line);  // and CR LF
APIRET PrintFileClose(PrintFile& pf);
// Shows a failure of a print file: the code, the name and that the file
// holds only part of the list.
void PrintFileReport(const PrintFile& pf);

// ---- Descriptor life -------------------------------------------------------------
ListWindow* ListWindowCreate();
// Sets capacity and header size where 0 and allocates the tables.
void ListWindowAllocate(ListWindow* w);
ListColumn* ListWindowAddColumn(ListWindow* w);
// A record from the arena; nullptr (after an error box) when it is exhausted.
void* GetBoxEntryMem(ListWindow* w, size_t size);
// The record already at the fill index (a refill), else a new one.
void* ListWindowNewEntry(ListWindow* w, size_t size);
// Stores the entry at the fill index.  A full list refuses the entry and
// notes "list truncated" in its status line.  Returns the entry count.
int ListWindowPushEntry(ListWindow* w, void* entry);
// Runs the modal loop; the last key is left in *key.
void ListWindowRun(ListWindow* w, int* key);
void ListWindowDestroy(ListWindow* w);

// ---- Marks --------------------------------------------------------------------------
bool ListWindowAnyMarked(const ListWindow* w);
int ListWindowCountMarked(const ListWindow* w);
void ListWindowSetAllMarks(ListWindow* w, uint8_t value);
bool ListWindowNextMarked(ListWindow* w, int from, int direction);
bool ListWindowIsMarked(const ListWindow* w, int index);
int ListWindowKeyOf(const ListWindow* w, int index);

// ---- Commands ------------------------------------------------------------------------
void ListWindowFind(ListWindow* w, bool newSearch);
// Searches from entry `start` on; true when found (cursor moved).
bool ListWindowSearch(ListWindow* w, int start);
// 0 done, CANCELLED, or the failing return code (already reported).
APIRET ListWindowPrint(ListWindow* w, bool markedOnly);

// ---- Engine pieces (also used by popups, text boxes and tests) --------------------
void ListWindowLayout(ListWindow* w);
void ListWindowBuildHeader(ListWindow* w);
// Formats entry `index` into a line of `size` positions (trailing blanks kept).
std::string ListWindowFormatRow(const ListWindow* w, int index, int size);
// The text one column shows for a value (without gap or padding to width
// for text columns of width 0).
std::string ListColumnText(const ListColumn& c, const void* value, uint8_t flagChar);
// Width of a column in the header (0 for key and hidden columns).
int ListColumnHeaderWidth(const ListColumn& c, int previous);
void ListWindowDraw(ListWindow* w);
void ListWindowDrawRow(ListWindow* w, int index, int row, bool isCursor);
void ListWindowDrawBars(ListWindow* w);
// Applies the key table to *key (movement, scrolling, marking).
void ListWindowHandleKey(ListWindow* w, int key);
// Turns a click on a scroll bar into a key (0 = none).
int ListWindowBarKey(ListWindow* w, const MOUEVENTINFO& ev);
void ListWindowHandleClick(ListWindow* w, const MOUEVENTINFO& ev);
