// The row layout of the three presentations.  Formatted rows end after a
// line feed; a line longer than the maximal line length goes on in rows of
// 79 characters (80 when the 80th is its line feed).  Raw rows are 79
// bytes, hex rows 16 bytes.
#include <algorithm>

#include "inspect/viewer.h"
#include "inspect/viewer_internal.h"
#include "platform/dos/cp437.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

// Works out where rows begin in the file and turns the bytes of a row into screen cells. Raw and
// hex rows are stepped by arithmetic alone, while formatted rows depend on line feeds, so stepping
// through them reads the file. Bytes are first made available with ViewLoad and then taken with
// ViewByte. Drawing walks down from v.top with NextRow and gets the cells from RowCells or
// HexRowCells.
int ViewRows() { return std::max(1, ScreenRows - 7); }
int ViewFirstRow() { return 2; }

bool ViewIsHex(const Viewer&) { return ViewHexMode; }

namespace {

int StepOf(const Viewer& v) { return ViewIsHex(v) ? HEX_ROW_BYTES : VIEW_COLS; }

}  // namespace

int64_t NextRow(Viewer& v, int64_t p) {
  const auto size = static_cast<int64_t>(v.size);
  // The size caps the step, and the inner maximum keeps a p already beyond the size where it is:
  // with 100 bytes in hex mode, 96 gives 100 and 120 stays 120.
  if (ViewIsHex(v) || v.textMode == TEXT_RAW) return std::min<int64_t>(p + StepOf(v), std::max<int64_t>(size, p));
  size_t have = ViewLoad(v, p, MAX_ROW_BYTES);
  for (size_t k = 0; k < have; ++k)
    if (ViewByte(v, p + static_cast<int64_t>(k)) == '\n') return p + static_cast<int64_t>(k) + 1;
  if (static_cast<int64_t>(have) < MAX_ROW_BYTES) return p + static_cast<int64_t>(have);  // the file's last line
  // No line feed within the maximal line length.
  return p + (ViewByte(v, p + VIEW_COLS) == '\n' ? VIEW_COLS + 1 : VIEW_COLS);
}

int64_t PrevRow(Viewer& v, int64_t p) {
  if (p <= 0) return 0;
  if (ViewIsHex(v) || v.textMode == TEXT_RAW) return std::max<int64_t>(0, p - StepOf(v));
  // A full row is 513 bytes, so one byte more is loaded to reach the line feed in front of it: for
  // p = 1000 the load starts at 486, and a line feed there makes the row 487 to 999.
  const int64_t from = std::max<int64_t>(0, p - 1 - MAX_ROW_BYTES);
  ViewLoad(v, from, static_cast<size_t>(p - from));
  if (v.buf.start > from || v.buf.end < p) return std::max<int64_t>(0, p - VIEW_COLS);  // unreadable
  // The row ends at p; its start follows the line feed before p - 1.
  for (int64_t q = p - 2; q >= from; --q)
    if (ViewByte(v, q) == '\n') return q + 1;
  if (from == 0) return 0;
  return std::max<int64_t>(0, p - (ViewByte(v, p - 1) == '\n' ? VIEW_COLS + 1 : VIEW_COLS));
}

int64_t LineStartOf(Viewer& v, int64_t p) {
  if (p <= 0) return 0;
  const int64_t from = std::max<int64_t>(0, p - MAX_LINE_FORMATTED);
  ViewLoad(v, from, static_cast<size_t>(p - from));
  if (v.buf.start > from || v.buf.end < p) return p;
  for (int64_t q = p - 1; q >= from; --q)
    if (ViewByte(v, q) == '\n') return q + 1;
  // Without a line feed in the 512 bytes before p, p itself serves as the start, unless the scan
  // reached the beginning of the file.
  return from == 0 ? 0 : p;
}

int64_t LastScreenTop(Viewer& v) {
  const auto size = static_cast<int64_t>(v.size);
  if (size == 0) return 0;
  const int rows = ViewRows();
  if (ViewIsHex(v) || v.textMode == TEXT_RAW) {
    const int64_t step = StepOf(v);
    // Taking size - 1 keeps an exact multiple from adding an empty row: in hex mode 32 bytes give
    // 16, and 33 give 32.
    const int64_t last = (size - 1) / step * step;
    return std::max<int64_t>(0, last - (rows - 1) * step);
  }
  int64_t t = size;
  for (int i = 0; i < rows && t > 0; ++i) t = PrevRow(v, t);
  return t;
}

int64_t RowAfterScreen(Viewer& v) {
  int64_t t = v.top;
  const auto size = static_cast<int64_t>(v.size);
  for (int i = 0; i < ViewRows() && t < size; ++i) t = NextRow(v, t);
  return t;
}

void PlaceAt(Viewer& v, int64_t offset, int colIn) {
  v.col = 0;
  if (ViewIsHex(v)) {
    v.top = offset;
    return;
  }
  if (v.textMode == TEXT_RAW) {
    v.top = offset - offset % VIEW_COLS;
    return;
  }
  v.top = LineStartOf(v, offset);
  const int64_t into = offset - v.top;
  // A match 300 bytes into its line with colIn 20 sets col to 280 and so appears at column 20; one
  // 50 bytes in leaves col at 0.
  if (into >= VIEW_COLS) v.col = static_cast<int>(std::clamp<int64_t>(into - colIn, 0, MAX_LINE_FORMATTED));
}

std::string RowCells(Viewer& v, int64_t p) {
  std::string cells;
  const auto size = static_cast<int64_t>(v.size);
  if (p >= size) return cells;
  const int64_t next = NextRow(v, p);
  // NextRow loads nothing for raw rows, so the bytes must be loaded here before ViewByte can take
  // them.
  size_t have = ViewLoad(v, p, static_cast<size_t>(next - p));
  int64_t end = p + static_cast<int64_t>(have);
  if (v.textMode == TEXT_RAW || ViewIsHex(v)) {
    for (int64_t i = p; i < end; ++i) {
      uint8_t b = ViewByte(v, i);
      cells += static_cast<char>(b == 0 ? ' ' : b);
    }
    return cells;
  }
  if (end > p && ViewByte(v, end - 1) == '\n') --end;
  if (v.utf8 && ViewUtf8Text) {
    std::string_view bytes(reinterpret_cast<const char*>(&v.buf.data[static_cast<size_t>(p - v.buf.start)]),
                           static_cast<size_t>(end - p));
    for (size_t pos = 0; pos < bytes.size();) {
      auto b = static_cast<uint8_t>(bytes[pos]);
      if (b >= 0x80) {
        // Decoding has to move pos on itself, since the loop continues past the ++pos below; a
        // byte that does not decode is shown as it is.
        if (auto ch = DecodeUtf8(bytes, pos)) {
          auto mapped = UnicodeToCp437(*ch);
          cells += static_cast<char>(mapped ? *mapped : GLYPH_SQUARE);
          continue;
        }
      }
      cells += static_cast<char>(b == 0 || b == '\t' ? ' ' : b);
      ++pos;
    }
  } else {
    for (int64_t i = p; i < end; ++i) {
      uint8_t b = ViewByte(v, i);
      // A tab takes one cell and is not expanded, so cells and bytes count alike here, as PlaceAt
      // assumes when it turns an offset into a column.
      cells += static_cast<char>(b == 0 || b == '\t' ? ' ' : b);
    }
  }
  if (!cells.empty() && cells.back() == '\r') cells.back() = ' ';
  return cells;
}

HexLayout HexLayoutFor(uint64_t size) {
  HexLayout l;
  int digits = 1;
  for (uint64_t n = size; n >= 10; n /= 10) ++digits;
  l.offsetWidth = std::clamp(digits, 8, 11);
  l.hexCol = l.offsetWidth + 3;
  // With 11 offset digits the characters start at 64, and 16 of them fill the row exactly up to
  // its last cell, 79.
  l.charCol = l.hexCol + 3 * HEX_ROW_BYTES + 2;
  return l;
}

std::string HexRowCells(Viewer& v, int64_t p) {
  const HexLayout l = HexLayoutFor(v.size);
  std::string cells(80, ' ');
  if (p >= static_cast<int64_t>(v.size)) return cells;
  size_t have = ViewLoad(v, p, HEX_ROW_BYTES);
  std::string offset = FormatNumber(p, l.offsetWidth, 0);
  cells.replace(0, offset.size(), offset);
  cells[static_cast<size_t>(l.offsetWidth + 1)] = static_cast<char>(GLYPH_DV);
  cells[static_cast<size_t>(l.charCol - 2)] = static_cast<char>(GLYPH_DV);
  for (size_t i = 0; i < have; ++i) {
    uint8_t b = ViewByte(v, p + static_cast<int64_t>(i));
    std::string hex = HexByte(b);
    cells[static_cast<size_t>(l.hexCol) + 3 * i] = hex[0];
    cells[static_cast<size_t>(l.hexCol) + 3 * i + 1] = hex[1];
    cells[static_cast<size_t>(l.charCol) + i] = static_cast<char>(b == 0 ? ' ' : b);
  }
  return cells;
}
