// The hex editor for the bytes of the viewer's screen.  It edits a copy;
// saving writes back only the bytes that differ from what was read, after
// checking that the file still holds the old values there, and reads the
// written bytes back to prove the save.
#include <algorithm>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "inspect/viewer.h"
#include "inspect/viewer_internal.h"
#include "ui/boxes.h"
#include "ui/glyphs.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

// Holds one editing session over a byte range of a file: HexEdit fills it, the key loop changes it
// and Save writes it back. The bytes exist twice, and a position counts as changed exactly where
// the two vectors differ, so counting, colouring, checking and writing need no separate change
// list. Both vectors keep the same length, and cursor is an index into them, not a file offset;
// the file offset is first plus that index. Typed keys go through Store, which redraws only the
// byte it touched, while the status row and the hardware cursor are set anew on each pass of the
// loop.
struct HexEditor {
  HFILE file = 0;
  std::string name;
  int64_t first = 0;
  std::vector<uint8_t> old;   // the bytes as the file held them
  std::vector<uint8_t> bytes; // the copy being edited
  HexLayout layout;
  size_t cursor = 0;
  int digit = 0;              // 0 high, 1 low (hex area)
  bool charArea = false;
};

int Changes(const HexEditor& e) {
  int n = 0;
  for (size_t i = 0; i < e.bytes.size(); ++i) n += e.bytes[i] != e.old[i];
  return n;
}

// Every row holds HEX_ROW_BYTES bytes counted from e.first, so the quotient of the index gives the
// row and the remainder the column.
int RowOf(size_t i) { return ViewFirstRow() + static_cast<int>(i / HEX_ROW_BYTES); }
// A byte takes three columns, two digits and a gap: the third byte of a row starts at hexCol + 6.
int HexColOf(const HexEditor& e, size_t i) { return e.layout.hexCol + 3 * static_cast<int>(i % HEX_ROW_BYTES); }
int CharColOf(const HexEditor& e, size_t i) { return e.layout.charCol + static_cast<int>(i % HEX_ROW_BYTES); }

void DrawByte(const HexEditor& e, size_t i) {
  // The colour comes from comparing the copies, so typing the former value back returns the byte
  // to its normal colour.
  const uint8_t attr = e.bytes[i] != e.old[i] ? WarnColour : PanelColour;
  uint8_t saved = SetAttr(attr);
  WriteStrAt(HexByte(e.bytes[i]), RowOf(i), HexColOf(e, i));
  // A zero byte is drawn as a blank in the character area; its hex digits still show 00.
  WriteChar(e.bytes[i] == 0 ? ' ' : e.bytes[i], RowOf(i), CharColOf(e, i));
  SetAttr(saved);
}

void DrawEditor(const HexEditor& e) {
  // Rounds up, so that a last row with fewer bytes is drawn too.
  const int rows = static_cast<int>((e.bytes.size() + HEX_ROW_BYTES - 1) / HEX_ROW_BYTES);
  uint8_t saved = SetAttr(PanelColour);
  for (int r = 0; r < rows; ++r) {
    const int row = ViewFirstRow() + r;
    ClearRect(row, 0, row, ScreenCols - 1, PanelColour);
    WriteStrAt(FormatNumber(e.first + r * HEX_ROW_BYTES, e.layout.offsetWidth, 0), row, 0);
    WriteChar(GLYPH_DV, row, e.layout.offsetWidth + 1);
    WriteChar(GLYPH_DV, row, e.layout.charCol - 2);
  }
  SetAttr(saved);
  // The bytes come after the row loop because ClearRect blanks whole rows and would wipe them.
  for (size_t i = 0; i < e.bytes.size(); ++i) DrawByte(e, i);
}

void DrawStatus(const HexEditor& e) {
  const int row = ScreenRows - 3;
  uint8_t saved = SetAttr(PanelColour);
  ClearRect(row, 0, row, ScreenCols - 1, PanelColour);
  WriteStrAt("Offset:", row, 1);
  WriteStrAt(FormatNumber(e.first + static_cast<int64_t>(e.cursor), 10, 0), row, 9);
  WriteStrAt("Changes:", row, 22);
  WriteStrAt(FormatNumber(Changes(e), 0, FMT_TRIM), row, 31);
  WriteStrAt(e.charArea ? "Ascii" : "Hex", row, 40);
  SetAttr(saved);
  // Leaves the hardware cursor on the byte; in the hex area digit moves it onto the high or the
  // low digit.
  if (e.charArea) SetCursor(RowOf(e.cursor), CharColOf(e, e.cursor));
  else SetCursor(RowOf(e.cursor), HexColOf(e, e.cursor) + e.digit);
}

// Reads up to n bytes at offset and cuts out to what arrived: a range reaching past the end of the
// file gives a shorter vector with NO_ERROR, a failure an empty one. Callers must therefore
// compare the size before they index.
APIRET ReadAt(HFILE file, int64_t offset, std::vector<uint8_t>& out, size_t n) {
  out.assign(n, 0);
  uint64_t at = 0;
  uint32_t got = 0;
  APIRET rc = DosSetFilePtr(file, offset, FILE_BEGIN, &at);
  if (rc == NO_ERROR) rc = DosRead(file, out.data(), static_cast<uint32_t>(n), &got);
  out.resize(rc == NO_ERROR ? got : 0);
  return rc;
}

// Writes the changed runs; 0, or the error (already shown), or CANCELLED
// when the user would not overwrite bytes changed meanwhile.
int Save(HexEditor& e) {
  std::vector<uint8_t> disk;
  if (APIRET rc = ReadAt(e.file, e.first, disk, e.bytes.size())) {
    ReportError(rc, "DosRead()||" + e.name);
    return static_cast<int>(rc);
  }
  bool moved = false;
  // Only positions the user changed are compared, so a difference elsewhere in the range raises no
  // question. A changed position that the file no longer reaches counts as different.
  for (size_t i = 0; i < e.bytes.size() && !moved; ++i)
    if (e.bytes[i] != e.old[i]) moved = i >= disk.size() || disk[i] != e.old[i];
  if (moved &&
      MessageBox("The file was changed since it was shown.|| Save your changes over it  ?", 'N', WarnColour, 1) != 'Y')
    return CANCELLED;
  // Each run of neighbouring changes becomes one write: changes at 3, 4 and 9 give two bytes at
  // first + 3 and one byte at first + 9. Unchanged bytes are never written.
  for (size_t i = 0; i < e.bytes.size();) {
    if (e.bytes[i] == e.old[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < e.bytes.size() && e.bytes[j] != e.old[j]) ++j;
    uint64_t at = 0;
    uint32_t wrote = 0;
    const auto length = static_cast<uint32_t>(j - i);
    APIRET rc = DosSetFilePtr(e.file, e.first + static_cast<int64_t>(i), FILE_BEGIN, &at);
    if (rc == NO_ERROR) rc = DosWrite(e.file, e.bytes.data() + i, length, &wrote);
    // A write can report success and still take fewer bytes than asked; that is treated as a full
    // disk.
    if (rc == NO_ERROR && wrote != length) rc = ERROR_DISK_FULL;
    if (rc != NO_ERROR) {
      ReportError(rc, "DosWrite()||" + e.name);
      return static_cast<int>(rc);
    }
    i = j;
  }
  // Flushes the file's buffers before the bytes are read again.
  DosResetBuffer(e.file);
  // The bytes read back must be the bytes written.
  std::vector<uint8_t> check;
  APIRET rc = ReadAt(e.file, e.first, check, e.bytes.size());
  // A short read is an error of its own, and catching it here keeps check[i] below within its
  // bounds.
  if (rc == NO_ERROR && check.size() < e.bytes.size()) rc = ERROR_HANDLE_EOF;
  for (size_t i = 0; rc == NO_ERROR && i < e.bytes.size(); ++i)
    if (e.bytes[i] != e.old[i] && check[i] != e.bytes[i]) rc = ERROR_WRITE_FAULT;
  if (rc != NO_ERROR) {
    ReportError(rc, "DosWrite()||" + e.name);
    return static_cast<int>(rc);
  }
  // The written bytes become the new baseline only now, after the check. A save that failed
  // earlier leaves old untouched, so the bytes still count as changes and can be saved again.
  for (size_t i = 0; i < e.bytes.size(); ++i)
    if (e.bytes[i] != e.old[i]) e.old[i] = e.bytes[i];
  return NO_ERROR;
}

void Store(HexEditor& e, uint8_t value) {
  e.bytes[e.cursor] = value;
  DrawByte(e, e.cursor);
}

// Steps by digit in the hex area and by byte in the character area. Typing in the hex area uses it
// too, so two digits complete a byte and then move on; on the last byte the cursor stays on the
// low digit.
void Right(HexEditor& e) {
  if (!e.charArea && e.digit == 0) {
    e.digit = 1;
    return;
  }
  if (e.cursor + 1 < e.bytes.size()) {
    ++e.cursor;
    e.digit = 0;
  }
}

// The mirror of Right: entering the previous byte in the hex area lands on its low digit, so that
// repeated steps visit each digit.
void Left(HexEditor& e) {
  if (!e.charArea && e.digit == 1) {
    e.digit = 0;
    return;
  }
  if (e.cursor > 0) {
    --e.cursor;
    e.digit = e.charArea ? 0 : 1;
  }
}

int HexDigit(int key) {
  if (key >= '0' && key <= '9') return key - '0';
  if (key >= 'A' && key <= 'F') return key - 'A' + 10;
  if (key >= 'a' && key <= 'f') return key - 'a' + 10;
  return -1;
}

// A click on a byte of either area.
void Click(HexEditor& e, const MOUEVENTINFO& ev) {
  // Looks for the byte whose cells were hit; a click on a gap, a separator or the offset column
  // matches none and leaves the cursor alone.
  for (size_t i = 0; i < e.bytes.size(); ++i) {
    if (ev.row != RowOf(i)) continue;
    if (ev.col == HexColOf(e, i) || ev.col == HexColOf(e, i) + 1) {
      e.cursor = i;
      e.charArea = false;
      // The distance from the byte's first column is 0 or 1, just the value digit needs.
      e.digit = ev.col - HexColOf(e, i);
      return;
    }
    if (ev.col == CharColOf(e, i)) {
      e.cursor = i;
      e.charArea = true;
      e.digit = 0;
      return;
    }
  }
}

}  // namespace

APIRET HexEdit(std::string_view name, int64_t first, int64_t end) {
  HexEditor e;
  e.name = std::string(name);
  e.first = first;
  uint32_t action = 0;
  // The editor opens the file by name with write access for itself. A missing file is not created,
  // and other openers are denied writing while the handle is held.
  if (APIRET rc = DosOpen(name, &e.file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_NOINHERIT, nullptr)) {
    ReportError(rc, "DosOpen()||" + e.name);
    return rc;
  }
  // A reversed range is clamped to zero bytes and ends in the empty case below.
  if (APIRET rc = ReadAt(e.file, first, e.old, static_cast<size_t>(std::max<int64_t>(0, end - first)))) {
    ReportError(rc, "DosRead()||" + e.name);
    DosClose(e.file);
    return rc;
  }
  // The loop relies on at least one byte: size() - 1 would wrap around for an empty vector.
  if (e.old.empty()) {
    DosClose(e.file);
    return NO_ERROR;
  }
  e.bytes = e.old;
  uint64_t size = 0;
  // The whole file's size, not the edited range, goes into the choice of layout.
  DosSetFilePtr(e.file, 0, FILE_END, &size);
  e.layout = HexLayoutFor(size);

  ScreenBuffer saved;
  SaveScreen(saved);
  MenuResetState();
  DrawEditor(e);
  bool cursorShown = ShowCursor(true);
  APIRET result = NO_ERROR;
  for (bool running = true; running;) {
    DrawStatus(e);
    MOUEVENTINFO ev{};
    int key = MenuKeyReader(MENU_SET_HEX, "", &ev);
    // Key 0 stands for a mouse event, delivered in ev.
    if (key == 0) {
      Click(e, ev);
      continue;
    }
    const size_t last = e.bytes.size() - 1;
    switch (key) {
      case KEY_TAB:
      case KEY_F2: e.charArea = !e.charArea; e.digit = 0; break;
      case KEY_RIGHT: Right(e); break;
      case KEY_LEFT:
      case KEY_BACKSPACE: Left(e); break;
      // Up and Down keep the column and the digit, and do nothing where no byte lies directly
      // above or below.
      case KEY_UP: if (e.cursor >= HEX_ROW_BYTES) e.cursor -= HEX_ROW_BYTES; break;
      case KEY_DOWN: if (e.cursor + HEX_ROW_BYTES <= last) e.cursor += HEX_ROW_BYTES; break;
      case KEY_HOME: e.cursor -= e.cursor % HEX_ROW_BYTES; e.digit = 0; break;
      // Goes to the last byte of the row, or to the last byte of all when the row is short.
      case KEY_END: e.cursor = std::min(last, e.cursor - e.cursor % HEX_ROW_BYTES + HEX_ROW_BYTES - 1); e.digit = 0; break;
      case KEY_CTRL_HOME: e.cursor = 0; e.digit = 0; break;
      case KEY_CTRL_END: e.cursor = last; e.digit = 0; break;
      case KEY_ALT_A: AsciiTable(); break;
      case KEY_ALT_X: QuitCommand(0); break;
      case KEY_F4:
      case KEY_F3:
      case KEY_ESC: {
        // F4 saves and stays; F3 and Esc leave, asking first only if something differs.
        const bool leaving = key != KEY_F4;
        if (Changes(e) == 0) {
          if (leaving) running = false;
          break;
        }
        int answer = MessageBoxSized("Save Changes  ?", 'Y', BoxColour, 1, 40, 9);
        if (answer == 'Y') {
          int rc = Save(e);
          if (rc > 0) result = static_cast<APIRET>(rc);
          // A save that succeeds clears the error of an earlier attempt, so the caller learns the
          // outcome of the last one that counted.
          if (rc == NO_ERROR) result = NO_ERROR;
          // Repaints all rows, since saved bytes have to lose the warning colour.
          DrawEditor(e);
          // A failed or declined save keeps the editor open with the changes intact.
          if (leaving && rc == NO_ERROR) running = false;
        } else if (answer == 'N' && leaving) {
          running = false;
        }
        break;
      }
      default:
        if (key >= 256 || key == KEY_ESC) break;
        if (!e.charArea) {
          int d = HexDigit(key);
          if (d < 0) break;
          const uint8_t b = e.bytes[e.cursor];
          // Replaces one half of the byte and keeps the other: on 0x41, typing 5 gives 0x51, and 7
          // after it gives 0x57.
          Store(e, static_cast<uint8_t>(e.digit == 0 ? (d << 4) | (b & 0x0F) : (b & 0xF0) | d));
          Right(e);
        } else {
          // In the character area the key code itself becomes the byte, whatever it is below 256.
          Store(e, static_cast<uint8_t>(key));
          if (e.cursor < last) ++e.cursor;
        }
        break;
    }
  }
  ShowCursor(cursorShown);
  DosClose(e.file);
  RestoreScreen(saved);
  return result;
}
