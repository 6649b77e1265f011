// The list window descriptor: its life, the entry arena, columns, entries
// and marks, layout, header building, row formatting and drawing.
#include "ui/list_window.h"

#include <algorithm>
#include <cstring>

#include "ui/boxes.h"
#include "ui/glyphs.h"
#include "ui/key_bar.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"


namespace {

// Turns arrays of value pointers into rows on a text screen, with all state held in one
// ListWindow. Records are taken from an arena and pushed at fillIndex. The header pass then fixes
// column widths and titles, and drawing formats the visible rows from the raw values each time.
// Options and capacity must be set before the first allocation, which the fill and header
// functions trigger themselves. Drawing sets topIndex, bottomIndex and lineWidth, and mark
// navigation and the scroll bars rely on these, so the bars are drawn after the rows.
constexpr std::string_view NO_DATE = "--.--.-- --:--:--";

// Copies the bytes instead of dereferencing, so the value needs no particular alignment. A null
// reference yields zero.
template <typename T>
T ValueOf(const void* value) {
  T v{};
  if (value != nullptr) std::memcpy(&v, value, sizeof v);
  return v;
}

// Right-aligned in width positions, optionally with '.' between groups of
// three digits; a number that does not fit is a row of '*'.
std::string NumberField(int64_t value, int width, bool groups) {
  // The sign is set aside until the digits are grouped, so a '.' can never follow the '-'
  // directly.
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (groups) {
    std::string g;
    int n = static_cast<int>(digits.size());
    // A dot goes in wherever the number of digits still to come is a multiple of three: for
    // 1234567 that is before the 2 and the 5, giving 1.234.567.
    for (int i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) g += '.';
      g += digits[i];
    }
    digits = g;
  }
  if (value < 0) digits.insert(digits.begin(), '-');
  // Width 0 or less means free format, with no padding and no overflow stars. Otherwise the sign
  // and dots count towards the width.
  if (width <= 0) return digits;
  if (static_cast<int>(digits.size()) > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

bool Shown(const ListColumn& c) { return (c.type & (LC_KEY | LC_HIDDEN)) == 0; }

// Rows are searched for hot-key marks only when a visible column can contain them, so other lists
// show their text unchanged.
bool HasHotText(const ListWindow* w) {
  for (const auto& c : w->columns)
    if ((c->type & LC_HOTTEXT) && Shown(*c)) return true;
  return false;
}

int ListWidth(const ListWindow* w) { return w->listRight - w->listLeft + 1; }

}  // namespace

// ---- Arena ----------------------------------------------------------------------

bool ArenaReserve(EntryArena& arena, size_t bytes) {
  // The reservation is a budget; memory is committed in blocks as records
  // need it and never given back before the whole arena goes.
  ArenaRelease(arena);
  arena.reserved = bytes;
  return true;
}

// Hands out the next piece of the last block. Records stay at their address until ArenaRelease,
// because a new block is added beside the old ones and nothing is moved.
void* ArenaTake(EntryArena& arena, size_t size, std::string_view who) {
  // Sizes are rounded up to a multiple of 16, with 16 as the minimum: 20 becomes 32. This keeps
  // each record start at a multiple of 16 within its block.
  size = std::max<size_t>(16, (size + 15) & ~static_cast<size_t>(15));
  // One step of headroom is always left in the budget, so requests are refused shortly before the
  // reserved size is reached. A released arena has reserved 0 and refuses everything until it is
  // reserved again.
  if (arena.reserved == 0 || arena.used + size + LW_ARENA_STEP > arena.reserved) {
    // Large domains can reach this: an ordinary error; the caller refuses
    // the record and the program goes on.
    ErrorBox(ERROR_MORE_DATA, who, 0, 0);
    return nullptr;
  }
  // A record never spans two blocks. If the rest of the last block is too small, it is left
  // unused; it does not count in used.
  if (arena.blocks.empty() || arena.blockSize - arena.blockUsed < size) {
    // Blocks are at least 65536 bytes, and a larger record gets its size rounded up to whole
    // steps: 70000 bytes give 9 steps, 73728.
    size_t block = std::max<size_t>(LW_ARENA_STEP * 8, (size + LW_ARENA_STEP - 1) / LW_ARENA_STEP * LW_ARENA_STEP);
    arena.blocks.push_back(std::make_unique<std::byte[]>(block));  // zero-filled
    arena.blockSize = block;
    arena.blockUsed = 0;
    arena.committed += block;
  }
  std::byte* p = arena.blocks.back().get() + arena.blockUsed;
  arena.blockUsed += size;
  arena.used += size;
  return p;
}

// Every record pointer handed out becomes invalid here, including those in a window's entries.
void ArenaRelease(EntryArena& arena) {
  arena.blocks.clear();
  arena.reserved = arena.committed = arena.used = arena.blockSize = arena.blockUsed = 0;
}

// ---- Descriptor life --------------------------------------------------------------

ListWindow* ListWindowCreate() {
  // The caller owns the descriptor and ends it with ListWindowDestroy.
  auto* w = new ListWindow;
  if (!ArenaReserve(w->arena, LW_ARENA_RESERVE)) ErrorBox(ERROR_NOT_ENOUGH_MEMORY, "DosAllocMem()", ERR_FATAL, 0);
  w->flagChar = MarkChar != 0 ? MarkChar : '*';
  w->findText = Ui.lastSearchText.substr(0, 40);
  return w;
}

// Clears every entry slot and mark but leaves fillIndex and entryCount alone, so it belongs before
// the first push. Records already taken from the arena are not given back.
void ListWindowAllocate(ListWindow* w) {
  if (w->capacity == 0) w->capacity = LW_DEFAULT_CAPACITY;
  if (w->headerSize == 0) w->headerSize = LW_DEFAULT_HEADER_SIZE;
  w->entries.assign(w->capacity, nullptr);
  // Marks exist only if LW_MARKABLE is set by now. Setting the option later leaves the table
  // empty, and HasMarks then treats the list as unmarkable.
  if (w->options & LW_MARKABLE) w->marks.assign(w->capacity, 0);
  w->header.clear();
  w->allocated = true;
}

ListColumn* ListWindowAddColumn(ListWindow* w) {
  if (static_cast<int>(w->columns.size()) >= LW_MAX_COLUMNS - 1) return nullptr;
  // Each column is its own allocation, so returned pointers stay valid while further columns are
  // added.
  w->columns.push_back(std::make_unique<ListColumn>());
  w->columnCount = static_cast<int16_t>(w->columns.size());
  return w->columns.back().get();
}

void* GetBoxEntryMem(ListWindow* w, size_t size) { return ArenaTake(w->arena, size, "GetBoxEntryMem()"); }

// Supplies the record for the current fill position without advancing it; ListWindowPushEntry does
// that. Null means a full list or an exhausted arena, and only the full list sets truncated here.
void* ListWindowNewEntry(ListWindow* w, size_t size) {
  if (!w->allocated) ListWindowAllocate(w);
  // Refilling from fillIndex 0 reuses the earlier records, so the arena does not grow with each
  // refresh. A reused record still holds its old contents and its old size, so callers must ask
  // for the same size and set every value again.
  if (w->fillIndex < w->entries.size() && w->entries[w->fillIndex] != nullptr) return w->entries[w->fillIndex];
  if (w->fillIndex >= w->capacity) {
    w->truncated = true;  // a full list takes no more entries
    return nullptr;
  }
  return GetBoxEntryMem(w, size);
}

int ListWindowPushEntry(ListWindow* w, void* entry) {
  if (!w->allocated) ListWindowAllocate(w);
  // A fill index of 0 marks the start of a new fill. The count is reset even when entry is null,
  // so pushing null at that point empties the list.
  if (w->fillIndex == 0) {
    w->entryCount = 0;
    w->truncated = false;
  }
  if (entry == nullptr) return w->entryCount;
  if (w->fillIndex >= w->capacity) {
    // A full list keeps what it has and says so in its status line.
    w->truncated = true;
    return w->entryCount;
  }
  w->entries[w->fillIndex] = entry;
  ++w->fillIndex;
  // Slots beyond the count may still hold records of a longer earlier fill. They wait for reuse,
  // and readers must stop at entryCount.
  w->entryCount = static_cast<int16_t>(w->fillIndex);
  return w->entryCount;
}

// Accepts null. The key bar goes with the window, while screenData stays with the screen.
void ListWindowDestroy(ListWindow* w) {
  if (w == nullptr) return;
  ArenaRelease(w->arena);
  KeyBarDestroy(w->keyBar);
  delete w;
}

// ---- Marks --------------------------------------------------------------------------

namespace {
bool HasMarks(const ListWindow* w) { return (w->options & LW_MARKABLE) && !w->marks.empty(); }
}  // namespace

bool ListWindowIsMarked(const ListWindow* w, int index) {
  return HasMarks(w) && index >= 0 && index < static_cast<int>(w->marks.size()) && w->marks[index] != 0;
}

bool ListWindowAnyMarked(const ListWindow* w) {
  if (!HasMarks(w)) return false;
  // The table has one mark per capacity slot, so the scan stops at entryCount to ignore marks
  // beyond the current list.
  for (int i = 0; i < w->entryCount; ++i)
    if (w->marks[i]) return true;
  return false;
}

int ListWindowCountMarked(const ListWindow* w) {
  if (!HasMarks(w)) return 0;
  int n = 0;
  for (int i = 0; i < w->entryCount; ++i)
    if (w->marks[i]) ++n;
  return n;
}

// Fills the whole table, including slots past entryCount that later pushes may occupy.
void ListWindowSetAllMarks(ListWindow* w, uint8_t value) {
  if (!HasMarks(w)) return;
  std::fill(w->marks.begin(), w->marks.end(), value);
}

// Moves the cursor to the nearest marked entry beyond from, which is itself not examined, and does
// not wrap round. A from of -1 with a positive direction therefore starts at entry 0; a direction
// of 0 searches backwards.
bool ListWindowNextMarked(ListWindow* w, int from, int direction) {
  if (!HasMarks(w)) return false;
  int step = direction > 0 ? 1 : -1;
  for (int i = from + step; i >= 0 && i < w->entryCount; i += step) {
    if (!w->marks[i]) continue;
    w->cursor = static_cast<int16_t>(i);
    // The visible range comes from the last draw. An entry outside it becomes the top row, while
    // one inside leaves the list where it is.
    if (i < w->topIndex || i > w->bottomIndex) w->topIndex = static_cast<int16_t>(i);
    w->redraw |= LW_DRAW_LIST;
    return true;
  }
  return false;
}

// Takes the value of the first key column. The result 0 stands for a bad index, an empty slot, no
// key column or a null value alike.
int ListWindowKeyOf(const ListWindow* w, int index) {
  if (index < 0 || index >= w->entryCount || w->entries[index] == nullptr) return 0;
  auto values = static_cast<ListEntry>(w->entries[index]);
  for (size_t c = 0; c < w->columns.size(); ++c)
    if (w->columns[c]->type & LC_KEY) return ValueOf<uint16_t>(values[c]);
  return 0;
}

// ---- Layout -------------------------------------------------------------------------

void ListWindowLayout(ListWindow* w) {
  // A frame side of 0 counts as not given and takes the list's side. An unset list side passes its
  // 999 on, which the next step resolves.
  if (w->frameTop == 0) w->frameTop = w->listTop;
  if (w->frameBottom == 0) w->frameBottom = w->listBottom;
  if (w->frameLeft == 0) w->frameLeft = w->listLeft;
  if (w->frameRight == 0) w->frameRight = w->listRight;
  // A frame side still unset (999) is the screen's edge.
  if (w->frameBottom >= 999) w->frameBottom = static_cast<uint16_t>(ScreenRows - 1);
  if (w->frameRight >= 999) w->frameRight = static_cast<uint16_t>(ScreenCols - 1);
  if (w->frameTop >= 999) w->frameTop = 0;
  if (w->frameLeft >= 999) w->frameLeft = 0;
  // List sides beyond the frame are placed one position inside it. On a 25 by 80 screen with all
  // sides at their defaults, the frame becomes rows 0 to 24 and columns 0 to 79, and the list rows
  // 1 to 23 and columns 1 to 78.
  if (w->listTop > w->frameBottom) w->listTop = w->frameTop + 1;
  if (w->listBottom > w->frameBottom) w->listBottom = w->frameBottom - 1;
  if (w->listLeft > w->frameRight) w->listLeft = w->frameLeft + 1;
  if (w->listRight > w->frameRight) w->listRight = w->frameRight - 1;
  // Equal bar ends mean the screen gave no bar position; a position it did set is kept. The
  // computed bar runs between the separators where they exist, otherwise just inside the frame.
  if ((w->options & LW_VBAR) && w->vBarTop == w->vBarBottom) {
    w->vBarCol = w->frameRight - 1;
    w->vBarTop = w->separator1 ? w->separator1 + 1 : w->frameTop + 1;
    w->vBarBottom = w->separator2 ? w->separator2 - 1 : w->frameBottom - 1;
  }
  if ((w->options & LW_HBAR) && w->hBarLeft == w->hBarRight) {
    w->hBarRow = w->separator2 ? w->separator2 : w->frameBottom - 1;
    w->hBarLeft = w->frameLeft + 1;
    w->hBarRight = w->frameRight - 1;
  }
  // A bar lying on the list's last column or row takes that line from the list, so rows do not
  // overwrite it. This must come before pageSize, which counts the rows that remain.
  if ((w->options & LW_VBAR) && w->vBarCol == w->listRight) --w->listRight;
  if ((w->options & LW_HBAR) && w->hBarRow == w->listBottom) --w->listBottom;
  w->pageSize = static_cast<int16_t>(std::max(1, w->listBottom - w->listTop + 1));
}

// ---- Columns --------------------------------------------------------------------------

int ListColumnHeaderWidth(const ListColumn& c, int previous) {
  int w;
  uint16_t t = c.type;
  if (t & LC_KEY) w = 0;
  else if (t & LC_CHAR) w = 1;
  else if (t & LC_TEXT) w = c.width;
  else if (t & (LC_NUMBER | LC_SHORT)) w = c.digits;
  else if (t & LC_FLAG) w = 1;
  else if (t & LC_HOTTEXT) w = c.width;
  else if (t & LC_DATETIME) w = 17;
  else if (t & LC_DURATION) w = 8;
  else if (t & LC_DAYS) w = c.digits;
  else if (t & LC_HIDDEN) w = 0;
  else w = previous;  // a column without a type keeps the running width
  // Leaves room for the dots: 7 digits give 7 + 2 = 9 positions, exactly 1.234.567.
  if ((t & LC_GROUPS) && (t & (LC_NUMBER | LC_SHORT))) w += c.digits / 3;
  return w;
}

// Numbers come back padded to their column width, but text is only cut, never padded;
// ListWindowFormatRow makes up the difference. A null value gives a blank, empty text, zero or the
// dashes, depending on the type.
std::string ListColumnText(const ListColumn& c, const void* value, uint8_t flagChar) {
  uint16_t t = c.type;
  bool groups = (t & LC_GROUPS) != 0;
  if (t & LC_CHAR) {
    char ch = value ? *static_cast<const char*>(value) : ' ';
    return std::string(1, ch == 0 ? ' ' : ch);
  }
  if (t & (LC_TEXT | LC_HOTTEXT)) {
    const char* text = value ? static_cast<const char*>(value) : "";
    std::string s(text);
    if (c.width > 0 && s.size() > c.width) s.resize(c.width);
    return s;
  }
  if (t & LC_NUMBER) return NumberField(ValueOf<int32_t>(value), ListColumnHeaderWidth(c, 0), groups);
  if (t & LC_SHORT) {
    uint16_t v = ValueOf<uint16_t>(value);
    // Only 0xFFFF is turned into a negative number; 0 to 65534 show as they are.
    return NumberField(v == 0xFFFF ? -1 : v, ListColumnHeaderWidth(c, 0), groups);
  }
  if (t & LC_FLAG) return std::string(1, ValueOf<uint32_t>(value) != 0 ? static_cast<char>(flagChar) : ' ');
  if (t & LC_DATETIME) {
    int32_t v = ValueOf<int32_t>(value);
    return v <= 0 ? std::string(NO_DATE) : FormatDateTime(v);
  }
  if (t & LC_DURATION) return FormatDuration(ValueOf<uint32_t>(value));
  // Part days are dropped: 200000 seconds show as 2.
  if (t & LC_DAYS) return NumberField(ValueOf<int32_t>(value) / 86400, c.digits, false);
  return std::string();
}

// ---- Header ----------------------------------------------------------------------------

void ListWindowBuildHeader(ListWindow* w) {
  if (!w->allocated) ListWindowAllocate(w);
  int size = std::max(1, static_cast<int>(w->headerSize) - 1);
  std::string header(size, ' ');
  bool anyTitle = false;
  int pos = (w->options & LW_MARKABLE) ? 2 : 0;
  int width = 0;
  w->lastColumn = -1;
  for (size_t i = 0; i < w->columns.size(); ++i) {
    ListColumn& c = *w->columns[i];
    // Gaps count even for hidden columns, as they do in ListWindowFormatRow.
    pos += c.gap;
    // Values are read as zero-terminated text here, so this modifier suits text columns only. The
    // width only ever grows: a refill with shorter texts keeps the earlier width.
    if (c.type & LC_AUTOWIDTH) {
      size_t longest = 0;
      for (int e = 0; e < w->entryCount; ++e) {
        auto values = static_cast<ListEntry>(w->entries[e]);
        if (values == nullptr || values[i] == nullptr) continue;
        longest = std::max(longest, std::strlen(static_cast<const char*>(values[i])));
      }
      if (longest > c.width) c.width = static_cast<uint16_t>(std::min<size_t>(longest, 4000));
    }
    width = ListColumnHeaderWidth(c, width);
    if (Shown(c)) {
      if (!c.title.empty()) {
        anyTitle = true;
        c.position = static_cast<uint16_t>(pos);
        for (size_t k = 0; k < c.title.size() && pos + static_cast<int>(k) < size; ++k) header[pos + k] = c.title[k];
      }
      pos += width;
    }
    // The extra position holds the vertical line that ListWindowDrawRow puts at the end of the
    // fixed part. In a markable list whose first column is 8 wide without a gap, pos is 10,
    // fixedWidth 11 and the line stands at position 10.
    if (c.type & LC_FIXED_END) w->fixedWidth = static_cast<uint16_t>(pos + 1);
    w->lastColumn = static_cast<int16_t>(i);
  }
  // Without any title the header stays empty, and DrawHeader then leaves its row untouched.
  w->header = anyTitle ? header : std::string();
}

// ---- Rows ------------------------------------------------------------------------------

std::string ListWindowFormatRow(const ListWindow* w, int index, int size) {
  std::string line(size, ' ');
  if (index < 0 || index >= w->entryCount || w->entries[index] == nullptr) return std::string();
  auto values = static_cast<ListEntry>(w->entries[index]);
  int pos = 0;
  if (w->options & LW_MARKABLE) {
    line[0] = ListWindowIsMarked(w, index) ? static_cast<char>(LW_MARK_SYMBOL) : ' ';
    pos = 2;
  }
  for (size_t i = 0; i < w->columns.size(); ++i) {
    const ListColumn& c = *w->columns[i];
    pos += c.gap;
    if (!Shown(c)) continue;
    std::string text = ListColumnText(c, values[i], w->flagChar);
    for (size_t k = 0; k < text.size() && pos + static_cast<int>(k) < size; ++k) line[pos + k] = text[k];
    // Text with a width advances by that full width even when shorter, which keeps later columns
    // aligned. Text of width 0 advances by its own length, so whatever follows it shifts from row
    // to row.
    if (c.type & (LC_CHAR | LC_FLAG)) pos += 1;
    else if ((c.type & (LC_TEXT | LC_HOTTEXT)) && c.width > 0) pos += c.width;
    else pos += static_cast<int>(text.size());
  }
  // The result ends where the last column ends, so ListWindowDrawRow can take its length as the
  // real width of the row.
  line.resize(std::min(pos, size));
  return line;
}

void ListWindowDrawRow(ListWindow* w, int index, int row, bool isCursor) {
  // The cursor colour wins over the mark colour; a marked row under the cursor is still
  // recognizable by its mark symbol.
  uint8_t colour = isCursor ? w->cursorColour : ListWindowIsMarked(w, index) ? w->markColour : w->lineColour;
  std::string line = ListWindowFormatRow(w, index, LW_SCREEN_LINE);
  int hotStart = -1, hotEnd = -1;
  // The marks must go before the width is taken and the offset applied, because they would
  // otherwise count as positions.
  if (HasHotText(w)) line = StripHotMarks(line, hotStart, hotEnd);
  w->lineWidth = static_cast<uint16_t>(line.size());
  int off = w->hOffset;
  if (w->fixedWidth > 0) {
    // The fixed part stays in place whatever the offset.
    int fw = w->fixedWidth;
    std::string fixed = line.substr(0, std::min<size_t>(fw, line.size()));
    fixed.resize(fw, ' ');
    if (static_cast<int>(line.size()) < off + fw) line.resize(off + fw, ' ');
    // The fixed part is copied to where the visible section begins. With offset 5 and fixedWidth
    // 11, positions 0 to 10 land on 5 to 15, the line goes to 15, and scrolled text resumes at 16.
    line.replace(off, fw, fixed);
    line[off + fw - 1] = static_cast<char>(GLYPH_V);
  }
  int width = ListWidth(w);
  std::string shown = off < static_cast<int>(line.size()) ? line.substr(off, width) : std::string();
  // Blanks up to the full list width overwrite whatever the row showed before and carry the row's
  // colour to its right end.
  shown.resize(width, ' ');
  uint8_t old = SetAttr(colour);
  WriteStrAt(shown, row, w->listLeft);
  SetAttr(old);
  if (hotStart >= 0) {
    // Keeps the row's background and takes only the foreground from the mark colour: 0x1F with
    // 0x2E gives 0x1E.
    uint8_t hot = static_cast<uint8_t>((colour & 0xF0) | (w->markColour & 0x0F));
    for (int p = hotStart; p < hotEnd; ++p) {
      int col = w->listLeft + p - off;
      if (col >= w->listLeft && col <= w->listRight) FillAttr(row, col, row, col, hot);
    }
  }
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

void DrawFramePart(ListWindow* w) {
  if (w->keyBar != nullptr) KeyBarDraw(w->keyBar, 0);
  // This wipes the list area as well, which is why ListWindowDraw adds a list redraw to every
  // frame request.
  ClearRect(w->frameTop, w->frameLeft, w->frameBottom, w->frameRight, w->normalColour);
  bool single = (w->options & LW_SINGLE_BOX) != 0;
  bool dbl = (w->options & LW_DOUBLE_BOX) != 0;
  if (dbl) DrawDoubleFrame(w->frameTop, w->frameLeft, w->frameBottom, w->frameRight, w->normalColour);
  else if (single) DrawFrame(w->frameTop, w->frameLeft, w->frameBottom, w->frameRight, w->normalColour);
  uint8_t old = SetAttr(w->normalColour);
  if (!w->title.empty()) {
    // Centres the title: 10 characters in a frame from column 0 to 79 start at 39 - 5 = 34. A
    // title wider than the frame may start left of it, but not left of the screen.
    int col = w->frameLeft + (w->frameRight - w->frameLeft) / 2 - static_cast<int>(w->title.size()) / 2;
    WriteStrAt(w->title, w->frameTop, std::max(0, col));
  }
  for (int sep : {static_cast<int>(w->separator1), static_cast<int>(w->separator2)}) {
    if (sep == 0) continue;
    int width = w->frameRight - w->frameLeft + 1;
    std::string line(width, static_cast<char>(GLYPH_H));
    if (single || dbl) {
      line.front() = static_cast<char>(dbl ? 199 : 195);
      line.back() = static_cast<char>(dbl ? 182 : 180);
    }
    WriteStrAt(line, sep, w->frameLeft);
  }
  // The note is added to a copy, so repeated drawing does not pile it up in w->status.
  std::string status = w->status;
  if (w->truncated) status += status.empty() ? "list truncated" : "  (list truncated)";
  if (!status.empty()) {
    int row = (w->options & LW_HBAR) ? w->hBarRow + 1 : w->frameBottom - 1;
    int col = (single || dbl) ? w->frameLeft + 1 : w->frameLeft;
    if (static_cast<int>(status.size()) > ScreenCols - col) status.resize(ScreenCols - col);
    WriteStrAt(status, row, col);
  }
  SetAttr(old);
  if (w->options & LW_SHADOW) DrawShadow(w->frameTop, w->frameLeft, w->frameBottom, w->frameRight);
}

void DrawHeader(ListWindow* w) {
  if (w->header.empty()) return;
  int width = ListWidth(w);
  std::string shown;
  if (w->fixedWidth == 0) {
    size_t from = 0;
    // The header stops scrolling once the last column's title reaches the left edge, so that title
    // stays visible: with offset 60 and position 50 it starts at 50.
    if (w->lastColumn >= 0) from = std::min<size_t>(w->hOffset, w->columns[w->lastColumn]->position);
    shown = from < w->header.size() ? w->header.substr(from) : std::string();
  } else {
    int fw = w->fixedWidth;
    int off = w->hOffset;
    // The same stop applies behind a fixed part. With position 30, fixedWidth 11 and offset 25,
    // the offset drops to 19, and the scrolled header resumes at 19 + 11 = 30.
    if (w->lastColumn >= 0 && w->columns[w->lastColumn]->position < fw + off)
      off = std::max(0, w->columns[w->lastColumn]->position - fw);
    shown = w->header.substr(0, std::min<size_t>(fw, w->header.size()));
    if (static_cast<size_t>(off + fw) < w->header.size()) shown += w->header.substr(off + fw);
    if (shown.size() > 80) shown.resize(80);
  }
  if (static_cast<int>(shown.size()) > width) shown.resize(width);
  shown.resize(width, ' ');
  uint8_t old = SetAttr(w->headerColour);
  WriteStrAt(shown, w->headerRow, w->listLeft);
  SetAttr(old);
}

}  // namespace

// Works in two ways: a frame or list request paints all visible rows, while anything else, even no
// request, repaints just the old and new cursor rows around an optional scroll. LW_DRAW_CURSOR is
// not tested separately.
void ListWindowDraw(ListWindow* w) {
  uint16_t req = w->redraw;
  if (req & LW_DRAW_FRAME) {
    ListWindowLayout(w);
    DrawFramePart(w);
    req |= LW_DRAW_LIST;
  }
  int page = w->pageSize;
  if (req & LW_DRAW_LIST) {
    // Index changes of scroll requests still count; the list is drawn whole.
    if (req & LW_SCROLL_UP) ++w->topIndex;
    if ((req & LW_SCROLL_DOWN) && w->topIndex > 0) --w->topIndex;
    DrawHeader(w);
    int row = w->listTop;
    int i = w->topIndex;
    w->bottomIndex = w->topIndex;
    for (; row <= w->listBottom && i < w->entryCount; ++row, ++i) {
      ListWindowDrawRow(w, i, row, i == w->cursor);
      w->bottomIndex = static_cast<int16_t>(i);
    }
    if (w->entryCount == 0) w->lineWidth = 0;
    // Clears the lines below the last entry, where a longer list may have left rows.
    if (row <= w->listBottom) ClearRect(row, w->listLeft, w->listBottom, w->listRight, w->normalColour);
  } else {
    // The old cursor row loses its highlight before any scroll, while its screen row still follows
    // from the unchanged topIndex.
    if (w->entryCount > 0 && w->prevCursor >= w->topIndex && w->prevCursor <= w->bottomIndex &&
        w->prevCursor < w->entryCount)
      ListWindowDrawRow(w, w->prevCursor, w->listTop + w->prevCursor - w->topIndex, false);
    if (req & LW_SCROLL_UP) {
      ScrollRect(w->listTop, w->listLeft, w->listBottom, w->listRight, -1);
      ++w->topIndex;
      ++w->bottomIndex;
    }
    if (req & LW_SCROLL_DOWN) {
      ScrollRect(w->listTop, w->listLeft, w->listBottom, w->listRight, 1);
      --w->topIndex;
      // The last row drops out only if the page was full. With 22 rows, a top moving from 5 to 4
      // and a bottom of 26, the bottom becomes 25; a shorter list keeps its bottom.
      if (w->bottomIndex - w->topIndex >= page) --w->bottomIndex;
    }
    // This also fills the line uncovered by a scroll, so a scroll request belongs with a cursor
    // move onto that line.
    if (w->entryCount > 0 && w->cursor >= w->topIndex && w->cursor <= w->bottomIndex)
      ListWindowDrawRow(w, w->cursor, w->listTop + w->cursor - w->topIndex, true);
  }
  // Remembers which row is highlighted now, so that the next partial draw can restore its colour.
  w->prevCursor = w->cursor;
  w->redraw = 0;
}

void ListWindowDrawBars(ListWindow* w) {
  if (w->options & LW_HBAR) {
    int row = w->hBarRow, left = w->hBarLeft, right = w->hBarRight;
    // The offset at which the right arrow goes dark. A row of 120 in a list from column 1 to 78
    // gives 43, and 43 + 77 is no longer below 120. Zero or less means the row fits.
    int range = w->lineWidth + w->listLeft - w->listRight;
    int off = w->hOffset;
    WriteChar(GLYPH_ARROW_LEFT, row, left);
    FillAttr(row, left, row, left, off > 0 ? ArrowColour : w->normalColour);
    WriteChar(GLYPH_ARROW_RIGHT, row, right);
    FillAttr(row, right, row, right,
             off + w->listRight - w->listLeft < w->lineWidth ? ArrowColour : w->normalColour);
    // A bar without cells between its arrows must skip this, since a negative length would turn
    // into a huge string size.
    if (right - left >= 2) {
      uint8_t old = SetAttr(ListColour);
      WriteStrAt(std::string(right - left - 1, static_cast<char>(GLYPH_DARK_SHADE)), row, left + 1);
      SetAttr(old);
    }
    int thumb = left + 1;
    if (range > 0) {
      int64_t k = off <= 1000 ? 100 : 1;
      // Spreads the offset over the cells between the arrows. For a bar from 1 to 78, offset 20
      // and range 43, 75 * 20 / 43 gives 34 and the thumb stands in column 36; offset 43 puts it
      // in 77, the last cell.
      thumb = left + 1 + static_cast<int>((static_cast<int64_t>(right - left - 2) * off * k / range) / k);
      if (thumb >= right) thumb = right - 1;
    }
    w->hThumbCol = static_cast<uint16_t>(thumb);
    if (thumb > left && thumb < right) {
      WriteChar(GLYPH_FULL_BLOCK, row, thumb);
      FillAttr(row, thumb, row, thumb, ThumbColour);
    }
  }
  if (w->options & LW_VBAR) {
    int col = w->vBarCol, top = w->vBarTop, bottom = w->vBarBottom;
    WriteChar(GLYPH_ARROW_UP, top, col);
    FillAttr(top, col, top, col, w->cursor != 0 ? ArrowColour : w->normalColour);
    WriteChar(GLYPH_ARROW_DOWN, bottom, col);
    FillAttr(bottom, col, bottom, col, w->cursor + 1 < w->entryCount ? ArrowColour : w->normalColour);
    for (int r = top + 1; r < bottom; ++r) {
      WriteChar(GLYPH_DARK_SHADE, r, col);
      FillAttr(r, col, r, col, ListColour);
    }
    int thumb = top + 1;
    if (w->entryCount > 0) {
      int64_t k = w->cursor <= 1000 ? 100 : 1;
      // The thumb follows the cursor, not the top row. With the bar from 1 to 22 and 100 entries,
      // cursor 50 gives 2 + 10 = 12, while cursor 99 gives 22 and is held at 21, clear of the
      // arrow.
      thumb = top + 1 + static_cast<int>((static_cast<int64_t>(bottom - top) * w->cursor * k / w->entryCount) / k);
      if (thumb > bottom - 1) thumb = bottom - 1;
    }
    // Stored even when the bar is too short to show a thumb; the test below then keeps it from
    // covering an arrow.
    w->vThumbRow = static_cast<uint16_t>(thumb);
    if (thumb > top && thumb < bottom) {
      WriteChar(GLYPH_FULL_BLOCK, thumb, col);
      FillAttr(thumb, col, thumb, col, ThumbColour);
    }
  }
}
