// The centred boxes: information boxes, message frames with a button row,
// the OK box, the Yes/No/Cancel box and "Please Wait...".
#include <algorithm>
#include <vector>

#include "core/runtime/input.h"
#include "ui/boxes.h"
#include "ui/key_bar.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

constexpr uint8_t CUT_MARK = 26;          // the arrow at a cut line's edges
constexpr int BREAK_AT_BLANK_WITHIN = 15;  // a blank this close to the cut breaks the line there
constexpr uint32_t LIST_END_SHOW_MS = 400;
constexpr uint32_t LIST_END_MORE_MS = 300;

// One row of a box: its text and how it continues.
struct BoxLine {
  std::string text;
  int col = -1;           // -1: centred on the 80-column line
  bool cutRight = false;  // continues on the next row
  bool cutLeft = false;   // continues the row above
};

// Splits the text at '|' and cuts lines longer than 70 characters; with
// breakAtBlanks a blank in the last 15 characters before the cut breaks the
// line there instead.
std::vector<BoxLine> LayoutLines(std::string_view text, bool breakAtBlanks) {
  std::vector<BoxLine> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('|', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    bool first = true;
    int col = -1;
    bool cutBefore = false;
    do {
      BoxLine row;
      row.cutLeft = cutBefore;
      std::string_view piece = line;
      std::string_view rest;
      bool cut = false;
      if (line.size() > static_cast<size_t>(BOX_LINE_MAX)) {
        size_t at = BOX_LINE_MAX;
        size_t skip = 0;
        if (breakAtBlanks) {
          size_t blank = line.substr(0, BOX_LINE_MAX).find_last_of(' ');
          if (blank != std::string_view::npos && blank > 0 &&
              BOX_LINE_MAX - blank - 1 < static_cast<size_t>(BREAK_AT_BLANK_WITHIN)) {
            at = blank;
            skip = 1;
          }
        }
        piece = line.substr(0, at);
        rest = line.substr(at + skip);
        cut = skip == 0;
      }
      row.text.assign(piece);
      row.cutRight = cut;
      if (first) {
        if (!rest.empty()) col = (ScreenCols - static_cast<int>(row.text.size())) / 2;
      }
      row.col = col;
      lines.push_back(std::move(row));
      first = false;
      cutBefore = cut;
      line = rest;
    } while (!line.empty());
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

int LongestLine(const std::vector<BoxLine>& lines) {
  int longest = 0;
  for (const BoxLine& l : lines) longest = std::max(longest, static_cast<int>(l.text.size()));
  return longest;
}

// Clips a rectangle to the screen.
BoxRect ClipRect(int top, int left, int width, int height) {
  BoxRect r;
  r.top = std::clamp(top, 0, ScreenRows - 1);
  r.left = std::clamp(left, 0, ScreenCols - 1);
  r.bottom = std::clamp(top + height, r.top, ScreenRows - 1);
  r.right = std::clamp(left + width, r.left, ScreenCols - 1);
  return r;
}

// Clears the box, frames it, draws its shadow and writes the lines from
// top + 2 on; rows beyond the inside are left out.
void DrawBox(const std::vector<BoxLine>& lines, const BoxRect& r, uint8_t attr) {
  ClearRect(r.top, r.left, r.bottom, r.right, attr);
  DrawDoubleFrame(r.top, r.left, r.bottom, r.right, attr);
  DrawShadow(r.top, r.left, r.bottom, r.right);
  uint8_t old = SetAttr(attr);
  int row = r.top + 2;
  int innerLeft = r.left + 1, innerRight = r.right - 1;
  for (const BoxLine& l : lines) {
    if (row >= r.bottom) break;
    int len = static_cast<int>(l.text.size());
    int col = l.col >= 0 ? l.col : (ScreenCols - len) / 2;
    col = std::max(col, innerLeft);
    int room = innerRight - col + 1;
    if (room > 0) WriteStrAt(std::string_view(l.text).substr(0, static_cast<size_t>(std::min(len, room))), row, col);
    if (l.cutRight && innerRight > innerLeft) WriteChar(CUT_MARK, row, innerRight);
    if (l.cutLeft && innerRight > innerLeft) WriteChar(CUT_MARK, row, innerLeft);
    ++row;
  }
  SetAttr(old);
}

}  // namespace

void InfoBox(std::string_view text, uint8_t attr, int width, int height) {
  std::vector<BoxLine> lines = LayoutLines(text, false);
  if (width == 0 && height == 0) {
    width = LongestLine(lines) + 5;
    height = static_cast<int>(lines.size()) + 3;
  }
  width = std::min(width, ScreenCols - 2);
  height = std::min(height, ScreenRows - 1);
  int top = ScreenRows / 2 - height / 2 + 1;
  int left = 39 - width / 2;
  if (top + height > ScreenRows - 1) top = std::max(0, ScreenRows - 1 - height);
  BoxRect r = ClipRect(top, left, width, height);
  DrawBox(lines, r, attr);
  SetCursor(r.top, r.left);
}

BoxRect MessageFrame(std::string_view text, uint8_t attr, int minWidth, int minHeight) {
  std::vector<BoxLine> lines = LayoutLines(text, true);
  int width = std::max(minWidth, LongestLine(lines) + 5);
  int height = std::max(minHeight, static_cast<int>(lines.size()) + 7);
  width = std::min(width, ScreenCols - 2);
  height = std::min(height, ScreenRows - 1);
  int top = (ScreenRows - 1) / 2 - height / 2;
  // A box ending on the row above the last would touch the key bar's
  // neighbour; it moves up one row.
  if (top + height == ScreenRows - 2) --top;
  if (top + height > ScreenRows - 1) top = ScreenRows - 1 - height;
  int left = 39 - width / 2;
  BoxRect r = ClipRect(top, left, width, height);
  DrawBox(lines, r, attr);
  SetCursor(r.top, r.left);
  return r;
}

void PleaseWait(std::string_view text, uint8_t attr) {
  HideBars();
  if (text.empty()) {
    InfoBox("Please Wait...", attr, 0, 0);
    return;
  }
  std::string all(text);
  all += "||Please Wait...";
  InfoBox(all, attr, 0, 0);
}

void SortingBox() { InfoBox("Sorting Data...", BusyColour, 0, 0); }

int OkBox(std::string_view text, uint8_t attr) {
  ScreenBuffer saved;
  SaveScreen(saved);
  KeyBarClear();
  BoxRect r = MessageFrame(text, attr, 13, 0);
  ButtonList ok = MakeButtons(BTN_OK, BTN_OK, 4, r.bottom - 2, r.left + 1);
  int key = RunButtons(ok.get());
  FreeButtons(ok);
  RestoreScreen(saved);
  return key;
}

int MessageBoxSized(std::string_view text, int defaultKey, uint8_t attr, int colourSet, int minWidth,
                    int minHeight) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame(text, attr, minWidth, minHeight);
  // Type-ahead is answered here, unlike the questions of long operations.
  ButtonList row = MakeButtons(BTN_SET_YES_NO_CANCEL, ButtonBitOfKey(defaultKey), colourSet, r.bottom - 3, r.left + 1);
  int key = RunButtons(row.get());
  FreeButtons(row);
  RestoreScreen(saved);
  return key;
}

int MessageBox(std::string_view text, int defaultKey, uint8_t attr, int colourSet) {
  return MessageBoxSized(text, defaultKey, attr, colourSet, 42, 0);
}

bool AskContinue() { return MessageBoxSized("Continue ?", 'Y', BoxColour, 1, 42, 9) == 'Y'; }

void ListEndBox(bool atEnd) {
  ScreenBuffer saved;
  SaveScreen(saved);
  InfoBox(atEnd ? "End of list reached" : "Top of list reached", ErrorColour, 0, 0);
  DosSleep(LIST_END_SHOW_MS);
  // Keys that piled up meanwhile (a held Down key) would scroll on at once.
  while (KeyAvailable()) {
    FlushKeys();
    DosSleep(LIST_END_MORE_MS);
  }
  RestoreScreen(saved);
}
