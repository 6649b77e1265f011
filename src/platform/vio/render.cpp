/*
 * Turns screen bytes, attributes and terminal sizes into what a terminal can show, with no state
 * kept between calls. A cell is split in two: its character byte goes through VioGlyph and its
 * attribute through VioStyleFor, which uses CgaToAnsi for the colour depths. VioRowsForTerminal
 * picks a row count, and VioComputeLayout then decides how much of such a screen fits and whether
 * a message is needed.
 */
#include "platform/vio/render.h"

#include <algorithm>
#include <array>

#include "platform/dos/cp437.h"
#include "platform/vio/vio.h"

namespace {

// ASCII look-alikes of the bytes outside 0x20..0x7E.
constexpr std::array<char, 32> CONTROL_ASCII = {
    ' ', 'o', 'o', 'v', 'o', '+', '+', 'o', 'o', 'o', 'o', 'o', 'o', 'd', 'd', '*',
    '>', '<', '|', '!', 'P', 'S', '_', '|', '^', 'v', '>', '<', 'L', '-', '^', 'v'};

// 0x7F..0xFF.
constexpr std::array<char, 129> HIGH_ASCII = {
    '^',                                                             // 7F house
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',  // 80
    'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',  // 90
    'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o', '?', '-', '-', '?', '?', '!', '<', '>',  // A0
    '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',  // B0
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '=', '+', '+',  // C0
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',  // D0
    'a', 'B', 'G', 'p', 'S', 's', 'u', 't', 'F', 'T', 'O', 'd', '8', 'f', 'e', 'n',  // E0
    '=', '+', '>', '<', '(', ')', '/', '~', 'o', '.', '.', '*', 'n', '2', '#', ' ',  // F0
};

}  // namespace

char32_t VioGlyph(uint8_t byte, bool unicode) {
  // Printable ASCII is the same in both modes, so the tables cover just the rest.
  if (byte >= 0x20 && byte < 0x7F) return byte;
  if (unicode) return Cp437ToUnicode(byte);
  if (byte < 0x20) return static_cast<unsigned char>(CONTROL_ASCII[byte]);
  // The table starts at 0x7F: byte 0xC4 reads entry 69, a '-', and 0xFF the last one, 128.
  return static_cast<unsigned char>(HIGH_ASCII[byte - 0x7F]);
}

int CgaToAnsi(int cga) {
  // Bits 0 and 2 change places while bits 1 and 3 (0x0A) stay: 1 becomes 4, 6 becomes 3 and 9
  // becomes 12. Applying it twice gives the first number back.
  return (cga & 0x0A) | ((cga & 0x01) << 2) | ((cga & 0x04) >> 2);
}

// Attribute 0x1E has foreground 14 and background 1. With sixteen colours that gives 11 on 4; with
// eight it gives 3 on 4 and bold.
VioCellStyle VioStyleFor(uint8_t attr, VioColourDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;  // bit 7 is a bright background, never blink
  VioCellStyle style;
  switch (depth) {
    case VioColourDepth::SIXTEEN:
      style.fg = CgaToAnsi(fg);
      style.bg = CgaToAnsi(bg);
      break;
    case VioColourDepth::EIGHT:
      style.fg = CgaToAnsi(fg & 7);
      // Eight colours have no bright background, so 0x9E looks the same as 0x1E.
      style.bg = CgaToAnsi(bg & 7);
      style.bold = (fg & 8) != 0;
      break;
    case VioColourDepth::MONO:
      // The monochrome adapter's rules: a light background is reverse
      // video, foreground 1 is underlined, intensity is bold.
      style.fg = 7;
      style.bg = 0;
      // Foreground 7 on a coloured background stays plain: 0x17 is not reversed, but 0x70 is.
      style.reverse = (bg & 7) != 0 && (fg & 7) != 7;
      style.underline = (fg & 7) == 1 && !style.reverse;
      style.bold = (fg & 8) != 0;
      // Black on black has nothing to intensify, so 0x08 is not bold.
      if ((fg & 7) == 0 && (bg & 7) == 0) style.bold = false;
      break;
  }
  return style;
}

int VioRowsForTerminal(int termRows) { return std::clamp(termRows, VIO_TERMINAL_MIN_ROWS, VIO_MAX_ROWS); }

VioLayout VioComputeLayout(int termRows, int termCols, int screenRows) {
  VioLayout layout;
  termRows = std::max(termRows, 0);
  termCols = std::max(termCols, 0);
  layout.rows = std::min(termRows, screenRows);
  layout.cols = std::min(termCols, VIO_COLUMNS);
  // A full fit leaves messageRow at -1.
  if (termRows >= screenRows && termCols >= VIO_COLUMNS) return layout;
  if (termRows == 0 || termCols == 0) {
    layout.rows = 0;
    layout.cols = 0;
    return layout;
  }
  // The last line of the terminal says how large it must be.
  layout.messageRow = termRows - 1;
  // The message takes a row even when just the columns are short. 20 rows by 100 columns for a
  // 25-row screen draws 19 rows and puts the message in row 19.
  layout.rows = std::min(layout.rows, termRows - 1);
  std::string text = "Terminal too small: " + std::to_string(termCols) + "x" +
                     std::to_string(termRows) + ", needs " + std::to_string(VIO_COLUMNS) + "x" +
                     std::to_string(screenRows);
  // Tries the full sentence, then "Need 80x25", then cuts that to the width, so the message never
  // wraps.
  if (static_cast<int>(text.size()) > termCols) {
    text = "Need " + std::to_string(VIO_COLUMNS) + "x" + std::to_string(screenRows);
    if (static_cast<int>(text.size()) > termCols) text.resize(termCols);
  }
  layout.message = text;
  return layout;
}
