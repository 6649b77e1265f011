// How cells become terminal output: the glyph of each CP437 byte, the
// terminal colours of each CGA attribute, and where the screen lands on a
// terminal of a given size.  Pure functions, shared by the terminal backend
// and its tests.
#pragma once

#include <cstdint>
#include <string>

// The character shown for a CP437 byte.  unicode: the terminal takes UTF-8
// (control bytes show their pictures); otherwise a printable ASCII
// character that looks like it (line drawing as - | + =, blocks as #,
// letters without their accents, anything else as '?').  Never a control
// character.
char32_t VioGlyph(uint8_t byte, bool unicode);

// What colours the terminal has.
enum class VioColourDepth { MONO, EIGHT, SIXTEEN };

// ANSI colour number (0..15) of a CGA colour number (0..15): blue and red
// change places, the intensity bit stays.
int CgaToAnsi(int cga);

// Terminal rendition of one attribute.  fg/bg are ANSI colour numbers
// (0..15 for SIXTEEN, 0..7 otherwise; unused for MONO).
struct VioCellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false;     // intensity without bright colours
  bool reverse = false;  // monochrome: light background
  bool underline = false;
  bool operator==(const VioCellStyle&) const = default;
};
VioCellStyle VioStyleFor(uint8_t attr, VioColourDepth depth);

// True when the terminfo database describes term (terminfo_check.cpp).
bool VioTerminfoKnows(const char* term, int fd);

// The program's row count for a terminal of termRows rows at start.
int VioRowsForTerminal(int termRows);

// Placement of a screen of screenRows x 80 cells on a terminal.  The screen
// sits at the top-left; rows and cols are what is drawn of it.  A terminal
// too small for it keeps its last line for a message saying what it needs.
struct VioLayout {
  int rows = 0;
  int cols = 0;
  int messageRow = -1;  // -1: no message
  std::string message;  // ASCII, at most the terminal's width
};
VioLayout VioComputeLayout(int termRows, int termCols, int screenRows);
