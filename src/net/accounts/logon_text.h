// Small helpers of the logon, password and Net Admin dialogs.
#pragma once

#include <string>
#include <string_view>

#include "ui/screen.h"

// A label in the box colour.
inline void LogonLabel(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}
// The text of a blank-padded field without its blanks at either end.
inline std::string FieldText(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : TrimRight(text.substr(start));
}
