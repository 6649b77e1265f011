// Text boxes: a boxed list of text lines from which the user selects one,
// with optional find, sort and print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/list_window.h"

struct TextBox {
  EntryArena arena;                 // the lines' texts (GetTextBoxMem)
  ListWindow* list = nullptr;       // the descriptor being run
  KeyBar* keyBar = nullptr;         // the caller's, not owned
  uint16_t width = 60, height = 16;
  uint16_t fixedWidth = 0;
  uint32_t options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR;
  int16_t footerLines = 0, headingLines = 0;
  uint16_t listTop = 0, listLeft = 0, listBottom = 0, listRight = 0;  // explicit area
  uint8_t normalColour = 0, lineColour = 0, cursorColour = 0, markColour = 0, headerColour = 0;
  ListCallback postKey = nullptr, preKey = nullptr;
  uint32_t refreshInterval = 0;
  uint16_t columnGap = 0, columnWidth = 0;
  uint16_t longest = 0;
  std::string printHeading;
  std::string columnTitle;
  std::string status;
  std::string title;
  const char* resultText = nullptr; // the selected line
  int resultKey = 0;
  int16_t topIndex = 0, cursor = 0;
  std::vector<const char*> lines;   // in insertion order
};

TextBox* TextBoxCreate();
// Copies the line into the box; nullptr (after an error box) when the
// box's memory is exhausted.
const char* TextBoxAddLine(TextBox* box, std::string_view text);
void* GetTextBoxMem(TextBox* box, size_t size);
// Runs the box; resultKey and resultText hold the outcome.
void TextBoxRun(TextBox* box);
void TextBoxDestroy(TextBox* box);

// The default callbacks, for boxes that extend them.
void TextBoxPostKey(ListWindow* w, int* key, MOUEVENTINFO* event);
void TextBoxPreKey(ListWindow* w, int* key, MOUEVENTINFO* event);
// The label ("Entry:", or "Line :" in scroll mode, when empty), the
// cursor's position in 4 places, "/" and the count in 4 places.
void ListWindowShowPosition(ListWindow* w, int row, int col, std::string_view label = {});
