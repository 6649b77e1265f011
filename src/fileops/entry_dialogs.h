// Small pieces the file command dialogs share.
#pragma once

#include <string>
#include <string_view>

// A question box with the buttons of set (BTN_* bits) and a default
// button; the text uses '|' line ends.  Type-ahead answers it, so that a
// queued answer is taken.  Returns the key of the button chosen.
int AskQuestion(std::string_view text, int set, int defaultKey, int minWidth, int minHeight);
// Every code from 1 to 253 except '"', '*', '/', ':', '<', '>', '?', '\'
// and '|': the characters of a file name.
std::string AllowedNameChars();
