// The screen layer: one current attribute, writers for text, numbers and
// lines, rectangle fills and scrolls, frames, shadows, scroll bars, screen
// copies, cursor control, the clock, the colour palette and the character
// and number formatters every screen shares.
//
// Rows and columns are 0-based screen coordinates.  The screen itself is the
// store: reading a cell reads the platform's cell buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mou/mou_event.h"

// ---- Geometry ----------------------------------------------------------------
extern int ScreenRows;    // 25..100
extern int ScreenCols;    // 80
extern int ScreenBytes;   // rows x cols x 2
// Reads the geometry from the video mode (start-up, after the screen lines
// are set; tests after opening the memory screen).
void ReadScreenGeometry();

// ---- Palette -------------------------------------------------------------------
// Set once by SetupPalette(); colour or monochrome values of the roles.
extern uint8_t PanelColour, BoxColour, BusyColour, ErrorColour, WarnColour, ListColour,
    MarkColour, ThumbColour, ArrowColour, OffColour, ListTitleColour, ListHotColour, MenuColour,
    PointerColour;
// Base colours (foreground values and background values) after set-up.
extern uint8_t Blue, Green, Cyan, Red, Magenta, Brown, White, Yellow;
extern uint8_t BlueBack, GreenBack, CyanBack, RedBack, MagentaBack, BrownBack, GreyBack, BlinkBack;
extern bool ColourMode;
// The mark character of lists: 0xFB with code page 437, '*' otherwise.
extern uint8_t MarkChar;
// mono: the configuration forces the monochrome palette.  The video mode's
// colour flag decides otherwise.
void SetupPalette(bool mono);

// ---- Writers -----------------------------------------------------------------
uint8_t SetAttr(uint8_t attr);  // returns the previous attribute
uint8_t GetAttr();
void WriteStr(std::string_view text, int row, int col);      // cursor behind the text
void WriteStrAt(std::string_view text, int row, int col);    // cursor unchanged
void WriteStrPadded(std::string_view text, int row, int col, int width);
void WritePathFitted(std::string_view path, int row, int col, int width);
int WriteCentred(std::string_view text, int row);
void WriteChar(uint8_t ch, int row, int col);
// Number writers (see FormatNumber for the flags).
void WriteNumber(int64_t value, int row, int col, int width);          // right-aligned
void WriteNumberLeft(int64_t value, int row, int col, int width);      // trimmed, padded
void WriteNumberZero(int64_t value, int row, int col, int width);      // zero-padded
void WriteNumberGrouped(int64_t value, int row, int col, int width);   // '.' groups, right-aligned
void WriteNumberGroupedLeft(int64_t value, int row, int col, int width);
void HLine(int row);
void HLineSpan(int row, int col1, int col2);
void VLine(int col, int row1, int row2);
void FillAttr(int row1, int col1, int row2, int col2, uint8_t attr);
void ClearRect(int row1, int col1, int row2, int col2, uint8_t attr);
void ClearScreen(uint8_t attr);
// n > 0 scrolls down n lines, n < 0 scrolls up -n lines.
void ScrollRect(int row1, int col1, int row2, int col2, int n);
uint8_t ReadAttr(int row, int col);
uint8_t ReadChar(int row, int col);

// ---- Copies ----------------------------------------------------------------
// A screen copy: ScreenBytes bytes, cells in row order, character then attribute.
using ScreenBuffer = std::vector<uint8_t>;
void SaveScreen(ScreenBuffer& buf);
void RestoreScreenRaw(const ScreenBuffer& buf);
void RestoreScreen(const ScreenBuffer& buf);  // and ShowClock
void SaveRect(ScreenBuffer& buf, int row1, int col1, int row2, int col2);
void RestoreRect(const ScreenBuffer& buf, int row1, int col1, int row2, int col2);
ScreenBuffer GetScrMem();       // ScreenBytes bytes
ScreenBuffer ScreenSnapshot();  // at least 512 bytes, holding SaveScreen

// ---- Frames and bars ----------------------------------------------------------
void DrawFrame(int top, int left, int bottom, int right, uint8_t attr);
void DrawDoubleFrame(int top, int left, int bottom, int right, uint8_t attr);
void DrawShadow(int top, int left, int bottom, int right);
int DrawVScrollBar(int id, int col, int top, int bottom, int64_t pos, int64_t min, int64_t max);
int DrawHScrollBar(int id, int row, int left, int right, int64_t pos, int64_t min, int64_t max);
// Turn a press on a bar into a key (0 when the pointer left the bar).
int VScrollBarClick(int top, int bottom, int col, int thumbRow, MOUEVENTINFO& event);
int HScrollBarClick(int left, int right, int row, int thumbCol, MOUEVENTINFO& event);

// ---- Cursor -------------------------------------------------------------------
bool ShowCursor(bool on);  // returns whether it was visible
void SetCursor(int row, int col);
int CursorRow();
int CursorCol();
void SetCursorShape(bool normal);
// The cursor shape found at start: SaveCursorShape keeps it (start-up, before
// the first SetCursorShape), RestoreCursorShape puts it back (exit).
void SaveCursorShape();
void RestoreCursorShape();

// ---- Clock, formatting, characters ---------------------------------------------
void ShowClock();
// "DD.MM.YY HH:MM:SS" of the local time now (day blank-padded), 17 characters.
std::string ClockText();
std::string FitPath(std::string_view path, int width);
constexpr int FMT_GROUP = 1;
constexpr int FMT_ZERO = 2;
constexpr int FMT_TRIM = 8;
std::string FormatNumber(int64_t value, int width, int flags);
std::string FormatDate(uint16_t fdate, bool todayWord);
std::string FormatTime(uint16_t ftime);
std::string FormatDateTime(int64_t seconds);
int64_t ParseDateTime(std::string_view text);
std::string FormatDuration(int64_t seconds);
// The year of a typed two-digit year: 81..99 are 1981..1999, 00..80 are
// 2000..2080.
int FullYear(int twoDigitYear);
std::string PadRight(std::string_view text, int width);
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string FillChars(char ch, int n);
bool IsLetter(uint8_t ch);
bool IsDigit(uint8_t ch);
uint8_t UpperChar(uint8_t ch);
uint8_t LowerChar(uint8_t ch);
std::string UpperStr(std::string_view text);
std::string LowerStr(std::string_view text);
std::string HexByte(uint8_t b);
std::string HexBytes(const uint8_t* data, size_t n);
