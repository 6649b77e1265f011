// The field editor: one field of a dialog edited in place, key by key, as
// its specification allows.
#include <algorithm>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/dialog_internal.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"

namespace {


// Keys that leave a "@C" field as it is when they come first.
bool KeepsClearField(int key) {
  // Key 0 can come from a hook that swallowed a key; mouse events, also 0, are handled before this
  // is asked.
  switch (key) {
    case KEY_HOME: case KEY_END: case KEY_UP: case KEY_DOWN: case KEY_ESC: case KEY_SHIFT_TAB:
    case KEY_CTRL_END: case KEY_CTRL_HOME: case KEY_TAB: case KEY_CTRL_RIGHT: case KEY_RIGHT:
    case KEY_INS: case KEY_ENTER: case 0:
      return true;
    default:
      return false;
  }
}

bool IsDot(const FieldSpec& s, const std::string& t, int pos) {
  // The character is tested as well as the position, so a buffer too short for a separator, or
  // without one there, has no cell to skip.
  return s.DateTime() && (pos == 2 || pos == 5) && pos < static_cast<int>(t.size()) && t[static_cast<size_t>(pos)] == '.';
}

void BlankAll(std::string& t) { std::fill(t.begin(), t.end(), ' '); }

// Date and time fields: every character but the separators.
void BlankDateTime(const FieldSpec& s, std::string& t) {
  for (int i = 0; i < static_cast<int>(t.size()); ++i)
    if (!IsDot(s, t, i)) t[static_cast<size_t>(i)] = ' ';
}

int LastNonBlank(const std::string& t) {
  // -1 for a blank text lets callers add 1 to get the first free cell: 0 when blank, 3 for "abc
  // ".
  size_t p = t.find_last_not_of(' ');
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

bool LeftIsBlank(const std::string& t, int pos) {
  for (int i = 0; i < pos; ++i)
    if (t[static_cast<size_t>(i)] != ' ') return false;
  return true;
}

// Whether digit ch may stand at pos of a date field; may blank a following
// digit that the new one makes impossible.
bool DateAccepts(std::string& t, int pos, char ch) {
  // Cells past the end read as blank, so a short buffer is never indexed out of range.
  auto at = [&](int i) { return i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : ' '; };
  switch (pos) {
    case 0:
      if (ch > '3') return false;
      // Typing '3' over the first digit of "29" blanks the 9, as there is no day 39; in "21" the 1
      // stays and gives 31.
      if (ch == '3' && at(1) >= '2' && at(1) <= '9') t[1] = ' ';
      return true;
    case 1:
      // Refuses day 00, and the next test refuses 32 to 39.
      if (at(0) == '0' && ch == '0') return false;
      if (at(0) == '3' && ch > '1') return false;
      return true;
    case 3:
      if (ch > '1') return false;
      // The month works like the day: '1' typed over the 0 of "09" blanks the 9, while "02"
      // becomes 12.
      if (ch == '1' && at(4) >= '3' && at(4) <= '9') t[4] = ' ';
      return true;
    case 4:
      if (at(3) == '0' && ch == '0') return false;
      if (at(3) == '1' && ch > '2') return false;
      return true;
    default:
      return true;
  }
}

bool TimeAccepts(int pos, char ch) {
  if (pos == 0) return ch <= '2';
  if (pos == 3) return ch <= '5';
  return true;
}

// A numeric field's text when it is left: its first number, right-aligned;
// blank gives "0".  A signed field keeps one leading '-'.
void TidyNumber(const FieldSpec& s, std::string& t) {
  size_t n = t.size();
  if (n == 0) return;
  std::string num;
  size_t i = t.find_first_not_of(' ');
  if (i != std::string::npos) {
    bool minus = s.signedNum && t[i] == '-';
    if (minus) ++i;
    size_t j = i;
    while (j < n && t[j] >= '0' && t[j] <= '9') ++j;
    // Needs at least one digit, so a lone "-" falls through to "0". Of "12 34" only the 12 is
    // kept.
    if (j > i) num = (minus ? "-" : "") + t.substr(i, j - i);
  }
  if (num.empty()) num = "0";
  // Rebuilds the text at its old length n: "7   " becomes "   7".
  t.assign(n - std::min(n, num.size()), ' ');
  t += num.substr(0, n);
}

void ShowShape(bool insert) { SetCursorShape(!insert); }

}  // namespace

// Loops over place cursor, draw, read key, hook, act. Each branch keeps the text at its n
// characters, which cursor and scroll limits depend on. Returns the key that ended the field, a
// negative key from the hook, or FIELD_SELECTED after a click on another field.
int EditField(DialogRec& d, DialogFieldRec& f) {
  const FieldSpec& s = f.parsed;
  std::string& t = *f.text;
  const int n = static_cast<int>(t.size());
  const bool dateTime = s.DateTime();
  int pos = 0;
  // A field made current by a click starts with the cursor where it was.
  if (d.clickCol >= 0 && !s.check && n > 0) pos = std::clamp(d.clickCol - f.col, 0, n - 1);
  // The click column serves one entry only; left set, it would also place the cursor when the
  // field is next reached by key.
  d.clickCol = -1;
  if (IsDot(s, t, pos)) pos = pos + 1 < n ? pos + 1 : pos - 1;
  int scroll = 0;
  bool first = true;
  int width = std::max(1, f.width);
  int result = 0;

  // Date and time fields always overwrite, so they show the overwrite shape whatever the shared
  // insert mode is.
  ShowShape(dateTime ? false : Ui.insertMode);
  for (;;) {
    if (n > 0) pos = std::clamp(pos, 0, n - 1);
    if (IsDot(s, t, pos)) pos = pos + 1 < n ? pos + 1 : pos - 1;
    if (pos < scroll) scroll = pos;
    // Scrolls just far enough to keep the cursor in view: width 10 and pos 12 give scroll 3, with
    // the cursor in the last column.
    if (pos >= scroll + width) scroll = pos - width + 1;
    DrawField(f, scroll, d.activeAttr);
    SetCursor(f.row, std::min(f.col + pos - scroll, ScreenCols - 1));
    ShowCursor(true);
    MOUEVENTINFO ev;
    int key = GetKey("", &ev, 0);
    ButtonHit(d.buttons, key, ev);
    ShowCursor(false);

    if (key == 0) {
      if (!(ev.fs & MOUSE_BN1_DOWN)) continue;
      int hit = FieldAt(d, ev.row, ev.col);
      if (hit < 0) continue;
      // Another field was hit: leaves its index and the click column in the dialog for DialogRun
      // and the next EditField, and exits through the common end so that this field is tidied
      // first.
      if (hit != d.current) {
        d.current = hit;
        d.clickCol = ev.col;
        result = FIELD_SELECTED;
        break;
      }
      // A click inside the field counts as its first action, so the next key edits the text
      // instead of clearing it.
      first = false;
      if (s.check) {
        ToggleCheck(f, d.activeAttr);
        continue;
      }
      // Turns the screen column into a text position: scroll 3, field at column 10 and a click at
      // 14 give 7.
      int target = scroll + (ev.col - f.col);
      if (n > 0) target = std::clamp(target, 0, n - 1);
      if (IsDot(s, t, target)) target = target + 1 < n ? target + 1 : target - 1;
      pos = std::max(0, target);
      continue;
    }

    if (s.noBlanks && key == ' ') continue;
    if (d.hook != nullptr) {
      // The hook may change the text in place. The copy shows whether a redraw is needed and is
      // wiped, since it can hold a password.
      std::string saved = t;
      key = d.hook(key, t, f.number);
      // Restores the fixed length, cutting or padding with blanks, because n was taken once at the
      // start.
      if (static_cast<int>(t.size()) != n) t.resize(static_cast<size_t>(n), ' ');
      bool changed = saved != t;
      WipeText(saved);
      if (changed) DrawField(f, scroll, d.activeAttr);
      if (key < 0) {
        result = key;
        break;
      }
    }

    if (first) {
      first = false;
      // The first digit or minus replaces the old number instead of being inserted into it;
      // TidyNumber right-aligns the result on leaving.
      if (s.Numeric() && ((key >= '0' && key <= '9') || key == '-')) {
        BlankAll(t);
        pos = 0;
      } else if (s.clearFirst && !KeepsClearField(key)) {
        if (dateTime) BlankDateTime(s, t); else BlankAll(t);
        pos = 0;
        if (IsDot(s, t, pos)) ++pos;
      }
    }

    // DialogRun has no case of its own for Shift-Tab; as KEY_UP it moves to the previous field.
    if (key == KEY_SHIFT_TAB) key = KEY_UP;
    bool ends = false;
    switch (key) {
      case KEY_TAB: case KEY_ENTER: case KEY_ESC: case KEY_CTRL_HOME: case KEY_CTRL_END:
        ends = true;
        break;
      case KEY_UP: case KEY_DOWN:
        // In a dialog with a single field, Up and Down have nowhere to go and do not leave it.
        ends = d.fields.size() > 1;
        break;
      case KEY_LEFT:
        if (pos > 0) --pos;
        if (IsDot(s, t, pos)) pos = pos > 0 ? pos - 1 : pos + 1;
        break;
      case KEY_RIGHT: {
        int next = pos + 1;
        if (IsDot(s, t, next)) ++next;
        if (next > n - 1) break;
        // Without blanks allowed, the cursor may go at most one cell behind the last character, so
        // typing cannot leave a gap.
        if (s.noBlanks && next > LastNonBlank(t) + 1) break;
        pos = next;
        break;
      }
      case KEY_HOME:
        pos = 0;
        scroll = 0;
        if (IsDot(s, t, pos)) ++pos;
        break;
      case KEY_END:
        // Goes to the first free cell, or stays on the last cell when the field is full.
        pos = std::min(LastNonBlank(t) + 1, std::max(0, n - 1));
        if (IsDot(s, t, pos)) pos = std::min(pos + 1, n - 1);
        break;
      // The first loop leaves the current word, the second crosses the gap, so the cursor lands on
      // the last character of the previous word: in "ab cd" from position 4 to 2, then to 1.
      case KEY_CTRL_LEFT:
        while (pos > 0 && t[static_cast<size_t>(pos)] != ' ') --pos;
        while (pos > 0 && t[static_cast<size_t>(pos)] == ' ') --pos;
        break;
      case KEY_CTRL_RIGHT: {
        int p = pos;
        while (p < n - 1 && t[static_cast<size_t>(p)] != ' ') ++p;
        if (!s.noBlanks) {
          int q = p;
          while (q < n - 1 && t[static_cast<size_t>(q)] == ' ') ++q;
          // No further word: the cursor stays behind this one.
          if (q < n && t[static_cast<size_t>(q)] != ' ') p = q;
        }
        pos = p;
        break;
      }
      case KEY_BACKSPACE:
        if (pos == 0) break;
        // In date and time fields Backspace only moves left over the separators, since shifting
        // characters would displace the dots.
        if (dateTime) {
          --pos;
          if (IsDot(s, t, pos)) pos = pos > 0 ? pos - 1 : pos + 1;
          break;
        }
        // The rest moves left and a blank fills the end, keeping the length at n.
        t.erase(static_cast<size_t>(pos - 1), 1);
        t.push_back(' ');
        --pos;
        break;
      case KEY_DEL:
        if (dateTime) {
          BlankDateTime(s, t);
          pos = IsDot(s, t, 0) ? 1 : 0;
          break;
        }
        // A one-character field with a '$' list cannot be emptied by Del, so it keeps its
        // character until another is typed.
        if (n == 0 || (n == 1 && s.hasList)) break;
        t.erase(static_cast<size_t>(pos), 1);
        t.push_back(' ');
        break;
      case KEY_CTRL_T: {
        if (dateTime) {
          BlankDateTime(s, t);
          pos = 0;
          break;
        }
        if (n == 0) break;
        // Deletes from the cursor to the start of the next word and refills the end with blanks:
        // "ab cd" at position 0 becomes "cd   ".
        int e = pos;
        while (e < n && t[static_cast<size_t>(e)] != ' ') ++e;
        while (e < n && t[static_cast<size_t>(e)] == ' ') ++e;
        t.erase(static_cast<size_t>(pos), static_cast<size_t>(e - pos));
        t.append(static_cast<size_t>(n) - t.size(), ' ');
        break;
      }
      case KEY_CTRL_Y:
        if (dateTime) {
          BlankDateTime(s, t);
          pos = 0;
          break;
        }
        for (int i = pos; i < n; ++i) t[static_cast<size_t>(i)] = ' ';
        break;
      case KEY_INS:
        if (dateTime) break;
        // The mode lives in Ui, not in the field, so it carries over to the next fields and
        // dialogs.
        Ui.insertMode = !Ui.insertMode;
        ShowShape(Ui.insertMode);
        break;
      default: {
        if (key < KEY_SPACE || key >= KEY_EXTENDED || n == 0) break;
        uint8_t ch = static_cast<uint8_t>(key);
        // Done before the check box and list tests, so a typed 'x' or 'y' ticks a box and
        // lower-case input can match an upper-case list.
        if (s.upper || s.check) ch = UpperChar(ch);
        if (s.check) {
          if (ch == ' ') t[0] = t[0] == 'X' ? ' ' : 'X';
          else if (ch == 'X' || ch == 'Y') t[0] = 'X';
          else if (ch == 'N') t[0] = ' ';
          break;
        }
        if (dateTime) {
          if (ch == ' ') {
            BlankDateTime(s, t);
            pos = 0;
            break;
          }
          if (!IsDigit(ch)) break;
          // DateAccepts may already blank the following digit, so it is asked only when the digit
          // will be stored right after.
          if (s.date ? !DateAccepts(t, pos, static_cast<char>(ch)) : !TimeAccepts(pos, static_cast<char>(ch))) break;
          t[static_cast<size_t>(pos)] = static_cast<char>(ch);
          if (pos < n - 1) ++pos;
          if (IsDot(s, t, pos)) pos = std::min(pos + 1, n - 1);
          break;
        }
        if (!FieldAccepts(s, ch, LeftIsBlank(t, pos))) break;
        if (Ui.insertMode) {
          // The last character drops off to keep the length: 'x' inserted at position 1 of "abcd"
          // gives "axbc".
          t.insert(static_cast<size_t>(pos), 1, static_cast<char>(ch));
          t.pop_back();
        } else {
          t[static_cast<size_t>(pos)] = static_cast<char>(ch);
        }
        // On the last cell the cursor stays put, so further typing goes into that cell.
        if (pos < n - 1) ++pos;
        break;
      }
    }
    if (ends) {
      result = key;
      break;
    }
  }

  // Reached by every way out, Esc and clicks included, so a number is always tidy before DialogEnd
  // reads it.
  if (s.Numeric()) TidyNumber(s, t);
  // Shows the field from its start again in the inactive colour, whatever the scroll was.
  DrawField(f, 0, d.fieldAttr);
  SetCursorShape(true);
  return result;
}
