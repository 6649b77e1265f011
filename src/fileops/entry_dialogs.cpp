// Question boxes and the character set of the file command dialogs.
#include "fileops/entry_dialogs.h"

#include "ui/boxes.h"
#include "ui/screen.h"

// Asks a question in a box, putting back the screen behind it before the answer is returned, and
// lists the characters a file name may hold.
int AskQuestion(std::string_view text, int set, int defaultKey, int minWidth, int minHeight) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame(text, BoxColour, minWidth, minHeight);
  ButtonList row = MakeButtons(set, ButtonBitOfKey(defaultKey), 1, r.bottom - 3, r.left + 1);
  int key = RunButtons(row.get());
  FreeButtons(row);
  RestoreScreen(saved);
  return key;
}

std::string AllowedNameChars() {
  std::string s;
  for (int c = 1; c <= 253; ++c) {
    // Both sides are plain char, so codes above 127 compare correctly even where char is signed.
    if (std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos) continue;
    s += static_cast<char>(c);
  }
  return s;
}
