// The directory dialog of Compare and Jump to directory: a box 65 wide
// with one 60-column path field and the buttons Execute, F4 Path List and
// Cancel.  F4 fills the field from the path list, Alt-T from the tree
// navigator, and the box opens again.
#pragma once

#include <string>
#include <string_view>

constexpr size_t PATH_FIELD_MAX = 260;

// True with the path entered (trailing blanks cut, never empty); false
// after Esc, Cancel or a blank field.  upper: the field upper-cases what
// is typed.
bool RunPathDialog(std::string_view title, std::string_view proposal, std::string& path, bool upper = false);
