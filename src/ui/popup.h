// Choice popups: a small boxed menu of items with hot keys and optional
// tick marks, run as a list window in popup select mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/list_window.h"

constexpr int CHOICE_MAX_ITEMS = 50;

struct ChoicePopupSpec {
  uint16_t top = 0, bottom = 0;   // both 0: centred vertically
  uint16_t left = 0, right = 0;   // both 0: centred horizontally
  uint16_t options = LW_SINGLE_BOX | LW_SHADOW;  // list options; LW_TICK_COLUMN shows ticks
  int16_t cursor = 0;
  std::string title;
  std::vector<std::string> items;  // with '~' hot-key marks
  std::vector<uint16_t> keys;
  std::vector<uint32_t> ticks;     // nonzero = ticked (may be shorter than items)
  int16_t tickIndex = -1;          // item ticked at the start
  uint8_t normalColour = 0, lineColour = 0, cursorColour = 0, markColour = 0;
};

// The key of the chosen item, or Esc.
int ChoicePopup(const ChoicePopupSpec& spec);
