// Jump to directory: the directory dialog, then the change of the current
// directory (and drive).
#pragma once

#include <cstdint>
#include <string_view>

// Changes to the directory entered (proposal prefilled).  0 once the
// directory is current (drive: the current drive, 1 = A:), CANCELLED
// after Esc or a blank path.  A path that cannot be made current is shown
// with its error and the dialog opens again.
int JumpToDirectory(uint32_t& drive, std::string_view proposal);
// The panel's form: the drive is left current.
int JumpCommand(std::string_view proposal);
