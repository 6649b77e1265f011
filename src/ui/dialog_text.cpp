// The one-field dialogs: a text or a number in a box with Execute and
// Cancel.
#include <algorithm>

#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/dialog_internal.h"
#include "ui/screen.h"

namespace {

constexpr int BOX_MIN_WIDTH = 30;
constexpr int BOX_MAX_WIDTH = 78;

// A field specification with its display width set to `shown` (before any '$'
// list, which runs to the end).
std::string WithWidth(std::string_view spec, int shown) {
  std::string out;
  size_t list = spec.find('$');
  std::string_view head = spec.substr(0, list);
  // An "@S" already there is dropped in favour of the fitted width.
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '@' && i + 1 < head.size() && head[i + 1] == 'S') {
      i += 1;
      while (i + 1 < head.size() && head[i + 1] >= '0' && head[i + 1] <= '9') ++i;
      continue;
    }
    out += head[i];
  }
  out += "@S" + std::to_string(shown);
  if (list != std::string_view::npos) out += spec.substr(list);
  return out;
}

// The box around one field: its width fits label, field and title, at
// least 30 and at most the screen; the field shrinks when needed.
struct OneFieldBox {
  int shown = 0;
  int width = 0;
};
OneFieldBox FitBox(int shown, std::string_view label, std::string_view title) {
  OneFieldBox b;
  int labelLen = static_cast<int>(label.size());
  int titleLen = std::min(static_cast<int>(title.size()), BOX_LINE_MAX);
  int text = std::max(shown + labelLen + 1, titleLen);
  b.width = std::max(BOX_MIN_WIDTH, text + 4);
  if (b.width > BOX_MAX_WIDTH) {
    shown = std::max(1, shown - (b.width - BOX_MAX_WIDTH));
    b.width = BOX_MAX_WIDTH;
  }
  b.shown = shown;
  return b;
}

int FieldColumn(int shown, std::string_view label) {
  return std::max(1, 39 - (shown + static_cast<int>(label.size())) / 2);
}

void WriteLabelText(std::string_view label, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(label, row, col);
  SetAttr(old);
}

// Cuts trailing blanks in place, so that no copy of the text is left
// behind in freed memory.
void CutTrailingBlanks(std::string& text) {
  size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
}

}  // namespace

int TextDialog(std::string& buffer, size_t width, std::string_view spec, std::string_view label,
               std::string_view title) {
  ScreenBuffer saved;
  SaveScreen(saved);
  if (width == 0) width = buffer.size();
  if (buffer.size() < width) buffer.resize(width, ' ');
  FieldSpec parsed = ParseFieldSpec(spec);
  int shown = static_cast<int>(std::min<size_t>(width, 999));
  if (parsed.width > 0) shown = std::min(shown, parsed.width);
  shown = std::max(shown, 1);
  OneFieldBox box = FitBox(shown, label, title);
  bool hasTitle = !title.empty();

  BoxRect r = MessageFrame(title, BoxColour, box.width, hasTitle ? 11 : 8);
  ButtonList buttons = AskExecuteCancel(r.bottom - 3, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  int row = r.top + (hasTitle ? 4 : 2);
  int col = FieldColumn(box.shown, label);
  WriteLabelText(label, row, col);
  DialogField(buffer, row, col + static_cast<int>(label.size()) + 1, WithWidth(spec, box.shown));
  int key = DialogRun(1);
  FreeButtons(buttons);
  CutTrailingBlanks(buffer);
  RestoreScreen(saved);
  if (key == KEY_ENTER) return buffer.empty() ? -1 : 0;
  return key;
}

int NumberDialog(uint32_t* value, int width, std::string_view label, std::string_view title) {
  if (value == nullptr) return KEY_ESC;
  ScreenBuffer saved;
  SaveScreen(saved);
  uint32_t old = *value;
  width = std::clamp(width, 1, 10);
  OneFieldBox box = FitBox(width, label, title);
  bool hasTitle = !title.empty();

  BoxRect r = MessageFrame(title, BoxColour, box.width, hasTitle ? 10 : 7);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  int row = r.top + (hasTitle ? 4 : 2);
  int col = FieldColumn(width, label);
  WriteLabelText(label, row, col);
  DialogNumField(value, row, col + static_cast<int>(label.size()) + 1, width);
  int key = DialogRun(1);
  FreeButtons(buttons);
  if (key != KEY_ENTER) *value = old;
  RestoreScreen(saved);
  return key;
}
