// Video services of the platform.
//
// The screen is a cell buffer of 80 columns by the mode's row count.  Each
// cell is a character byte of code page 437 followed by a CGA attribute byte
// (low nibble foreground, high nibble background, 0x08 intensity, 0x80 bright
// background).  Reading cells back reads this buffer, never the terminal.
// Every call below and every flush takes one lock, so the main thread, the
// clock thread and the exit path may write at the same time.
//
// Writes that run past the end of a row continue on the next row and stop at
// the end of the screen.  A position outside the screen gives ERROR_VIO_ROW
// or ERROR_VIO_COL and changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

using HVIO = uint16_t;

constexpr APIRET ERROR_VIO_INVALID_MODE = 355;
constexpr APIRET ERROR_VIO_ROW = 358;
constexpr APIRET ERROR_VIO_COL = 359;
constexpr APIRET ERROR_VIO_INVALID_PARMS = 421;
constexpr APIRET ERROR_VIO_INVALID_LENGTH = 438;

// Mode record (34 bytes in the old layout).  fbType is non-zero for a colour
// display.
constexpr uint8_t VGMT_OTHER = 0x01;  // colour text mode
struct VIOMODEINFO {
  uint16_t cb = 34;
  uint8_t fbType = 0;
  uint8_t color = 0;  // bits of colour: 4 = 16 colours, 0 = none
  uint16_t col = 0;
  uint16_t row = 0;
  uint16_t hres = 0;
  uint16_t vres = 0;
};

// Cursor shape: start and end scan line of a cell of 16 lines, attr 0 shown,
// 0xFFFF hidden.  A shape taller than half the cell is the insert shape.
struct VIOCURSORINFO {
  uint16_t yStart = 14;
  uint16_t cEnd = 15;
  uint16_t cx = 1;
  uint16_t attr = 0;
};
constexpr uint16_t VIO_CURSOR_HIDDEN = 0xFFFF;
constexpr int VIO_CELL_LINES = 16;

constexpr int VIO_COLUMNS = 80;
constexpr int VIO_MIN_ROWS = 25;
constexpr int VIO_MAX_ROWS = 100;
// A terminal of 24 rows (the common window size) is used as it is: the
// screen then has one list row fewer.  Modes set by the program start at
// 25 rows; only the terminal's own size can give 24.
constexpr int VIO_TERMINAL_MIN_ROWS = 24;

// ---- Backends ------------------------------------------------------------
// Memory screen for tests: cells in, nothing drawn.  Rows are clamped to
// 24..100.  Until a backend is opened the video calls work on a memory
// screen of 25 rows.
void VioOpenMemory(int rows);
// Terminal screen on the controlling terminal.  Returns 0, or a non-zero
// code when there is no usable terminal (the memory screen stays then).
APIRET VioOpenTerminal();
// Why the last VioOpenTerminal failed, in a sentence for standard error
// (TERM unset, unknown to terminfo, or a terminal that cannot show a full
// screen; no terminal at all).
std::string VioTerminalProblem();
// Takes a pending change of the window's size now (the screen follows the
// window's rows, 24..100, and is drawn again); true once after each change
// of the row count, whoever took it, so that the program re-makes its
// layout.
bool VioFollowResize();
// True while the terminal backend is open.
bool VioIsTerminal();

// ---- Mode and code page ----------------------------------------------------
APIRET VioGetMode(VIOMODEINFO* mode, HVIO hvio = 0);
// Sets the row count (25..100; the columns must be 80).  On a terminal the
// rows are asked of the terminal and the mode becomes what it then has;
// VioGetMode reads the result back.  The cells that fit are kept.
APIRET VioSetMode(const VIOMODEINFO* mode, HVIO hvio = 0);
APIRET VioGetCp(uint16_t reserved, uint16_t* codePage, HVIO hvio = 0);

// ---- Cells -------------------------------------------------------------------
APIRET VioWrtCharStr(const char* text, uint16_t length, uint16_t row, uint16_t col, HVIO hvio = 0);
APIRET VioWrtCharStrAtt(const char* text, uint16_t length, uint16_t row, uint16_t col,
                        const uint8_t* attr, HVIO hvio = 0);
// cells: length bytes, character then attribute.
APIRET VioWrtCellStr(const char* cells, uint16_t length, uint16_t row, uint16_t col,
                     HVIO hvio = 0);
APIRET VioWrtNAttr(const uint8_t* attr, uint16_t times, uint16_t row, uint16_t col,
                   HVIO hvio = 0);
APIRET VioWrtNChar(const char* ch, uint16_t times, uint16_t row, uint16_t col, HVIO hvio = 0);
// cell: 2 bytes, character then attribute.
APIRET VioWrtNCell(const uint8_t* cell, uint16_t times, uint16_t row, uint16_t col,
                   HVIO hvio = 0);
// length: in the size of cells (bytes), out the bytes read (to the end of
// the screen at most).
APIRET VioReadCellStr(char* cells, uint16_t* length, uint16_t row, uint16_t col, HVIO hvio = 0);
APIRET VioReadCharStr(char* text, uint16_t* length, uint16_t row, uint16_t col, HVIO hvio = 0);
// Scrolls the rectangle up (or down) by lines; lines at least the height
// (0xFFFF by custom) blanks it.  The freed lines are filled with cell.
// Corners beyond the screen are clamped to it.
APIRET VioScrollUp(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t lines,
                   const uint8_t* cell, HVIO hvio = 0);
APIRET VioScrollDn(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t lines,
                   const uint8_t* cell, HVIO hvio = 0);

// ---- Cursor ------------------------------------------------------------------
APIRET VioSetCurPos(uint16_t row, uint16_t col, HVIO hvio = 0);
APIRET VioGetCurPos(uint16_t* row, uint16_t* col, HVIO hvio = 0);
APIRET VioSetCurType(const VIOCURSORINFO* info, HVIO hvio = 0);
APIRET VioGetCurType(VIOCURSORINFO* info, HVIO hvio = 0);

// ---- Terminal extensions -------------------------------------------------------
// Sends what changed since the last flush.  Cheap when nothing changed.  The
// input wait calls it, and so must every sleep and beep; while the program
// is busy the terminal backend also flushes by itself every 20 ms.
void VioFlush();
// Shows the user's own screen (child programs, F12).  keepRawInput keeps the
// terminal's input modes as the program uses them (waiting for one key);
// otherwise the modes found at start are restored for a child program.
void VioLeaveScreen(bool keepRawInput);
// Takes the screen back after VioLeaveScreen and repaints every cell.
void VioEnterScreen();
// Leaves the terminal as it was found: modes, main screen, cursor shown.
// Idempotent; runs at process exit by itself.  No video call draws after it.
void VioRestoreTerminal();
// The same from a signal handler: the input modes found at start, the undo
// bytes of the keyboard and mouse modes, the main screen and a visible
// cursor, with async-signal-safe calls only.  Does nothing when the terminal
// is not open or was already restored.  The backend's own handlers use it
// for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, and for SIGINT, SIGTERM,
// SIGHUP and SIGQUIT while nobody else handles them; a handler installed
// by the program replaces the latter and should end in ExitProgram.
void VioEmergencyRestore();
// Raw bytes (escape sequences) to the terminal, in order with the screen
// output.  Nothing is sent on the memory screen.
void VioTerminalSend(std::string_view bytes);
// Sounds the terminal bell (after flushing).
void VioBell();
