// The dialog stack: fields of a dialog, running it field by field, and
// storing numeric fields back into their values when it ends.
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/runtime/input.h"
#include "core/runtime/messages.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "ui/boxes.h"
#include "ui/dialog_internal.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"


namespace {


// Records are held by unique_ptr, so the pointer TopDialog() hands out stays valid while further
// dialogs are pushed, until DialogEnd pops that one.
std::vector<std::unique_ptr<DialogRec>>& Stack() {
  static std::vector<std::unique_ptr<DialogRec>> stack;
  return stack;
}

// Right-aligns with leading blanks: 7 in width 4 becomes "   7". A number longer than width is
// returned whole, never cut.
std::string FormatUnsigned(uint32_t v, int width) {
  std::string digits = std::to_string(v);
  return digits.size() >= static_cast<size_t>(width) ? digits : std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

std::string FormatSigned(int32_t v, int width) {
  std::string digits = std::to_string(v);
  return digits.size() >= static_cast<size_t>(width) ? digits : std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// The value of a numeric field's text: its first number, clamped to the
// 32-bit range of the field.
int32_t NumberOf(const std::string& text, bool isSigned) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (isSigned && text[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Once past the limit, v is put back to 0x100000000 after each further digit, so a digit
    // string of any length cannot overflow the 64-bit sum.
    if (v > 0xFFFFFFFFLL) v = 0x100000000LL;  // stays above every limit
  }
  // The cast keeps the bit pattern: 4294967295 is returned as -1 and reads as 4294967295 again
  // through the caller's uint32_t.
  if (!isSigned) return static_cast<int32_t>(static_cast<uint32_t>(std::min<int64_t>(v, 0xFFFFFFFFLL)));
  // The sign is applied before the clamp, so -2147483648 can be reached although its positive
  // counterpart does not fit in 32 bits.
  if (negative) v = -v;
  v = std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(v);
}

}  // namespace

uint8_t DialogFieldColour() { return ColourMode ? 0x70 : 0x07; }
uint8_t DialogActiveColour() { return ColourMode ? 0x30 : 0x70; }

DialogRec* TopDialog() { return Stack().empty() ? nullptr : Stack().back().get(); }

FieldSpec ParseFieldSpec(std::string_view spec) {
  FieldSpec s;
  for (size_t i = 0; i < spec.size(); ++i) {
    char c = spec[i];
    // The list runs to the end of the specification, so '$' has to come last; an '@' behind it is
    // an accepted character, not a new option.
    if (c == '$') {
      s.hasList = true;
      s.accepted.assign(spec.substr(i + 1));
      break;
    }
    // Characters outside an '@' pair are skipped, and so is a lone '@' at the end.
    if (c != '@' || i + 1 >= spec.size()) continue;
    char letter = spec[++i];
    switch (letter) {
      case '!': s.upper = true; break;
      case 'L': s.check = true; s.upper = true; break;
      case 'H': s.hidden = true; break;
      case 'C': s.clearFirst = true; break;
      case 'B': s.noBlanks = true; break;
      case '9': s.digits = true; break;
      case 'X': s.letters = true; break;
      case 'N': s.number = true; break;
      case 'U': s.unsignedNum = true; break;
      case 'I': s.signedNum = true; break;
      case 'D': s.date = true; break;
      case 'T': s.time = true; break;
      case 'S': {
        int w = 0, n = 0;
        // Reads at most three digits and leaves i on the last one, so the outer loop goes on right
        // behind them: "@S16@B" gives width 16 and then sees '@'.
        while (n < 3 && i + 1 < spec.size() && spec[i + 1] >= '0' && spec[i + 1] <= '9') {
          w = w * 10 + (spec[++i] - '0');
          ++n;
        }
        s.width = w;
        break;
      }
      default: break;
    }
  }
  return s;
}

bool FieldAccepts(const FieldSpec& s, uint8_t ch, bool leftIsBlank) {
  if (ch < 32) return false;
  // Numeric fields are decided here alone; letters and a '$' list have no effect on them. A minus
  // needs a signed field and nothing but blanks to its left.
  if (s.Numeric()) {
    if (IsDigit(ch)) return true;
    return s.signedNum && ch == '-' && leftIsBlank;
  }
  // The restrictions add up, and one match is enough: "@9$-" takes digits and '-'. Without any of
  // them, every character from 32 up is accepted.
  bool restricted = s.digits || s.letters || !s.accepted.empty();
  if (!restricted) return true;
  if (s.digits && IsDigit(ch)) return true;
  if (s.letters && IsLetter(ch)) return true;
  if (ch == '/' && s.PathField()) return true;
  return s.accepted.find(static_cast<char>(ch)) != std::string::npos;
}

void DrawField(const DialogFieldRec& f, int scroll, uint8_t attr) {
  if (f.row < 0 || f.row >= ScreenRows || f.col < 0 || f.col >= ScreenCols) return;
  // A field reaching past the right edge is cut there, so the text written never exceeds the
  // screen row.
  int width = std::min(f.width, ScreenCols - f.col);
  if (width <= 0) return;
  std::string shown;
  if (f.parsed.hidden) {
    shown.assign(static_cast<size_t>(width), ' ');
  } else {
    const std::string& t = *f.text;
    // Limiting the start to the text's size keeps substr from throwing when scroll lies beyond the
    // end; PadRight then fills the field with blanks.
    size_t from = std::min(static_cast<size_t>(std::max(scroll, 0)), t.size());
    shown = PadRight(std::string_view(t).substr(from, static_cast<size_t>(width)), width);
  }
  uint8_t old = SetAttr(attr);
  WriteStrAt(shown, f.row, f.col);
  SetAttr(old);
}

int FieldAt(const DialogRec& d, int row, int col) {
  for (size_t i = 0; i < d.fields.size(); ++i) {
    const DialogFieldRec& f = *d.fields[i];
    // A one-column check box at column 10 is hit from column 9 to 11. Where fields overlap, the
    // one added first wins.
    int extra = f.parsed.check ? 1 : 0;
    if (row == f.row && col >= f.col - extra && col <= f.col + f.width - 1 + extra) return static_cast<int>(i);
  }
  return -1;
}

void ToggleCheck(DialogFieldRec& f, uint8_t attr) {
  std::string& t = *f.text;
  if (t.empty()) return;
  t[0] = t[0] == 'X' ? ' ' : 'X';
  DrawField(f, 0, attr);
}

int DialogBegin(uint8_t fieldAttr, uint8_t activeAttr, ButtonNode* buttons, DialogKeyHook hook) {
  // The check runs before the push, so it fires when DIALOG_MAX_LEVELS dialogs are already open.
  // The level returned is the stack size after the push.
  if (Stack().size() >= static_cast<size_t>(DIALOG_MAX_LEVELS)) InternalError("DialogBegin()");
  auto d = std::make_unique<DialogRec>();
  d->fieldAttr = fieldAttr;
  d->activeAttr = activeAttr;
  d->buttons = buttons;
  d->hook = hook;
  Stack().push_back(std::move(d));
  return static_cast<int>(Stack().size());
}

namespace {
// Appends a field to the top dialog, or returns nullptr when none is open. Each field is allocated
// on its own, so its address holds when the vector grows; DialogNumField relies on that, as its
// text pointer leads into the record itself.
DialogFieldRec* NewField(int row, int col, std::string_view spec) {
  DialogRec* d = TopDialog();
  if (d == nullptr) return nullptr;
  auto f = std::make_unique<DialogFieldRec>();
  f->row = row;
  f->col = col;
  f->spec.assign(spec);
  f->parsed = ParseFieldSpec(spec);
  f->number = static_cast<int>(d->fields.size()) + 1;
  d->fields.push_back(std::move(f));
  return d->fields.back().get();
}
}  // namespace

int DialogField(std::string& buffer, int row, int col, std::string_view spec) {
  DialogFieldRec* f = NewField(row, col, spec);
  if (f == nullptr) return 0;
  // Only the address is kept: the caller's string must outlive the dialog, because drawing,
  // editing and DialogEnd all work on it directly.
  f->text = &buffer;
  // A password is never offered again: the field starts empty.
  if (f->parsed.hidden) std::fill(buffer.begin(), buffer.end(), ' ');
  // Puts the separators in place whatever the buffer held, since the editor recognises them by
  // position and by the '.' itself: "31-12-99" becomes "31.12.99".
  if (f->parsed.DateTime()) {
    if (buffer.size() > 2) buffer[2] = '.';
    if (buffer.size() > 5) buffer[5] = '.';
  }
  // Without "@S" the field shows its whole buffer; with a smaller width the text scrolls inside
  // it.
  f->width = f->parsed.width > 0 ? f->parsed.width : static_cast<int>(buffer.size());
  DrawField(*f, 0, TopDialog()->fieldAttr);
  return f->number;
}

int DialogNumField(int32_t* value, int row, int col, int width) {
  bool isSigned = width < 0;
  // Width -6 gives a signed field of 6 columns; width 0 gives an unsigned one of 1 column, so
  // there is always a cell to edit.
  int shown = std::max(1, isSigned ? -width : width);
  DialogFieldRec* f = NewField(row, col, isSigned ? "@I" : "@U");
  if (f == nullptr) return 0;
  f->value = value;
  int32_t v = value != nullptr ? *value : 0;
  // A value wider than the field keeps all its digits (the field scrolls),
  // so leaving the field untouched never changes the value.
  f->numText = isSigned ? FormatSigned(v, shown) : FormatUnsigned(static_cast<uint32_t>(v), shown);
  // The field edits the record's own text; the bound value changes only when DialogEnd converts
  // that text back. With a null value, 0 is shown and nothing is stored.
  f->text = &f->numText;
  f->width = shown;
  DrawField(*f, 0, TopDialog()->fieldAttr);
  return f->number;
}

int DialogNumField(uint32_t* value, int row, int col, int width) {
  // int32_t and uint32_t may alias each other.
  return DialogNumField(reinterpret_cast<int32_t*>(value), row, col, width);
}

int DialogRun(int firstField) {
  DialogRec* d = TopDialog();
  if (d == nullptr) return KEY_ESC;
  HideBars();
  int count = static_cast<int>(d->fields.size());
  int result = KEY_ESC;
  if (count == 0) {
    result = d->buttons != nullptr ? RunButtons(d->buttons) : GetKeySimple("");
  } else {
    // firstField counts from 1, the index from 0. With 3 fields, 3 starts at index 2, while 0 or 4
    // starts at the first field.
    int cur = (firstField < 2 || firstField > count) ? 0 : firstField - 1;
    for (;;) {
      d->current = cur;
      int key = EditField(*d, *d->fields[static_cast<size_t>(cur)]);
      // EditField has already put the clicked field into d->current. A check box is toggled by the
      // same click that selects it, so one click is enough.
      if (key == FIELD_SELECTED) {
        cur = d->current;
        DialogFieldRec& f = *d->fields[static_cast<size_t>(cur)];
        if (f.parsed.check) ToggleCheck(f, d->fieldAttr);
        continue;
      }
      // A negative key comes from the dialog's hook and ends the dialog at once; the caller gets
      // its absolute value.
      if (key < 0) {
        result = -key;
        break;
      }
      if (key == KEY_ESC || key == KEY_ENTER) {
        result = key;
        break;
      }
      switch (key) {
        case KEY_TAB:
        case KEY_DOWN: cur = cur + 1 < count ? cur + 1 : 0; break;
        case KEY_UP: cur = cur > 0 ? cur - 1 : count - 1; break;
        case KEY_CTRL_HOME: cur = 0; break;
        case KEY_CTRL_END: cur = count - 1; break;
        default: break;
      }
    }
  }
  // Must be set before DialogEnd, which reads it to decide about hidden and path fields and then
  // frees the record; d may not be used after that call.
  d->accepted = result == KEY_ENTER;
  DialogEnd();
  return result;
}

// A path field's text typed the Linux way, in the drive form where it fits
// the field (the text the caller reads and what the field shows next time).
static void ToDriveForm(std::string& buffer) {
  size_t start = buffer.find_first_not_of(' ');
  if (start == std::string::npos || buffer[start] != '/') return;
  size_t end = buffer.find_last_not_of(' ') + 1;
  std::string form = DosPathFromLinuxForm(std::string_view(buffer).substr(start, end - start));
  // A drive form longer than the buffer is dropped and the typed path stays, because the buffer's
  // length must not change.
  if (form.size() > buffer.size()) return;
  // Blanking first removes the rest of a typed path that is longer than its drive form.
  buffer.assign(buffer.size(), ' ');
  OverlayText(buffer, form, 0);
}

void DialogEnd() {
  DialogRec* d = TopDialog();
  if (d == nullptr) return;
  for (auto& f : d->fields) {
    // Values are stored after Esc too, so a caller that wants the old value back must keep a copy.
    // "@N" text fields have no bound value and are passed over.
    if (f->value != nullptr && (f->parsed.unsignedNum || f->parsed.signedNum))
      *f->value = NumberOf(f->numText, f->parsed.signedNum);
    if (f->parsed.hidden && f->text != nullptr && !d->accepted) WipeText(*f->text);
    if (d->accepted && f->parsed.PathField() && f->text != nullptr) ToDriveForm(*f->text);
    WipeText(f->numText);
  }
  // Destroys the record and its fields; the dialog below, if any, becomes the top one again.
  Stack().pop_back();
}

void DialogFieldText(int number, std::string& out) {
  out.clear();
  DialogRec* d = TopDialog();
  if (d == nullptr || number < 1 || number > static_cast<int>(d->fields.size())) return;
  out = *d->fields[static_cast<size_t>(number - 1)]->text;
}

void OverlayText(std::string& buffer, std::string_view text, size_t position) {
  for (size_t i = 0; i < text.size() && position + i < buffer.size(); ++i) {
    // Stops at a NUL as well as at either end; buffer characters behind the copied text stay as
    // they were.
    if (text[i] == '\0') break;
    buffer[position + i] = text[i];
  }
}

bool IsChecked(std::string_view text) { return !text.empty() && text[0] == 'X'; }

void SetCheckText(std::string& buffer, bool on) {
  if (buffer.empty()) buffer.resize(1);
  buffer[0] = on ? 'X' : ' ';
}

void WipeText(std::string& text) {
  // The whole capacity: characters cut from the end earlier still lie
  // there.  volatile keeps the stores from being dropped as dead.
  size_t length = text.size();
  // Growing to the present capacity does not reallocate, so the loop overwrites the very storage
  // that held the text; the old length is put back afterwards.
  text.resize(text.capacity());
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = ' ';
  text.resize(length);
}
