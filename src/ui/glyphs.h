// Every box, block, arrow and mark character the screens draw, defined once
// as its code page 437 byte.  The terminal backend maps each byte to its
// glyph (or to an ASCII stand-in without a UTF-8 locale).
#pragma once

#include <cstdint>

// Single lines.
constexpr uint8_t GLYPH_H = 0xC4, GLYPH_V = 0xB3;
constexpr uint8_t GLYPH_TOP_LEFT = 0xDA, GLYPH_TOP_RIGHT = 0xBF, GLYPH_BOTTOM_LEFT = 0xC0,
                  GLYPH_BOTTOM_RIGHT = 0xD9;
constexpr uint8_t GLYPH_TEE_RIGHT = 0xC3, GLYPH_TEE_LEFT = 0xB4, GLYPH_TEE_DOWN = 0xC2,
                  GLYPH_TEE_UP = 0xC1, GLYPH_CROSS = 0xC5;

// Double lines.
constexpr uint8_t GLYPH_DH = 0xCD, GLYPH_DV = 0xBA;
constexpr uint8_t GLYPH_D_TOP_LEFT = 0xC9, GLYPH_D_TOP_RIGHT = 0xBB, GLYPH_D_BOTTOM_LEFT = 0xC8,
                  GLYPH_D_BOTTOM_RIGHT = 0xBC;
constexpr uint8_t GLYPH_D_TEE_RIGHT = 0xCC, GLYPH_D_TEE_LEFT = 0xB9, GLYPH_D_TEE_DOWN = 0xCB,
                  GLYPH_D_TEE_UP = 0xCA, GLYPH_D_CROSS = 0xCE;
// A single line meeting a double frame.
constexpr uint8_t GLYPH_DV_TEE_RIGHT = 0xC7, GLYPH_DV_TEE_LEFT = 0xB6, GLYPH_DH_TEE_DOWN = 0xD1,
                  GLYPH_DH_TEE_UP = 0xCF;

// Blocks and shades (scroll bars, thumbs, shadows, bars of the monitors).
constexpr uint8_t GLYPH_LIGHT_SHADE = 0xB0, GLYPH_MEDIUM_SHADE = 0xB1, GLYPH_DARK_SHADE = 0xB2,
                  GLYPH_FULL_BLOCK = 0xDB, GLYPH_LOWER_HALF = 0xDC, GLYPH_UPPER_HALF = 0xDF;

// Arrows and triangles.
constexpr uint8_t GLYPH_ARROW_UP = 0x18, GLYPH_ARROW_DOWN = 0x19, GLYPH_ARROW_RIGHT = 0x1A,
                  GLYPH_ARROW_LEFT = 0x1B;
constexpr uint8_t GLYPH_TRIANGLE_RIGHT = 0x10, GLYPH_TRIANGLE_LEFT = 0x11,
                  GLYPH_TRIANGLE_UP = 0x1E, GLYPH_TRIANGLE_DOWN = 0x1F;

// Marks.
constexpr uint8_t GLYPH_CHECK = 0xFB;        // the list mark with code page 437
constexpr uint8_t GLYPH_MIDDLE_DOT = 0xFA, GLYPH_BULLET = 0xF9;
// The stand-in for a character the code page does not have.
constexpr uint8_t GLYPH_SQUARE = 0xFE;
constexpr uint8_t GLYPH_EA_MARK = 0x07;     // a round dot: a directory with EAs in the tree
