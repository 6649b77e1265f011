// The boxes of the drive and system commands: centred, double-framed,
// shadowed windows in the box colour.
#pragma once

#include <string_view>

#include "ui/boxes.h"

// Opens and draws the box with its buttons (drawn on its bottom rows).
WindowPtr OpenSystemBox(std::string_view title, int width, int height, ButtonList buttons);
