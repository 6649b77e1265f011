// The archive listing box: what the readers found, as rows of a text box
// with the totals at its head.
#include "inspect/archive_list.h"

#include <algorithm>

#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/key_bar.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

constexpr int BOX_WIDTH = 74;
constexpr int TITLE_ROOM = BOX_WIDTH - 18;
constexpr int UNPACKED_AT = 0, PACKED_AT = 10, DATE_AT = 25, TIME_AT = 35, NAME_AT = 47;
constexpr int SIZE_COLUMNS = 8;
constexpr uint32_t BEEP_HZ = 1000, BEEP_MS = 10;

ArchiveDumpView DumpView = nullptr;

// The archive of the listing being shown (the listing is modal).
struct ListingScreen {
  std::string name;
  HFILE file = 0;
};
ListingScreen* Shown = nullptr;

// Appends text at column `at`; a field that an earlier one reaches starts
// one blank after it instead, so two long fields never run together.
void PutAt(std::string& row, size_t at, std::string_view text) {
  bool touches = !row.empty() && row.back() != ' ' && !text.empty() && text.front() != ' ';
  if (row.size() > at || (row.size() == at && touches)) at = row.size() + 1;
  row.resize(at, ' ');
  row += text;
}

std::string Two(int v) {
  std::string s = std::to_string(v % 100);
  return s.size() < 2 ? "0" + s : s;
}

std::string SizeText(uint64_t value) {
  std::string s = FormatNumber(static_cast<int64_t>(std::min<uint64_t>(value, INT64_MAX)), 0, FMT_GROUP);
  s = TrimLeft(s);
  return s.size() < SIZE_COLUMNS ? std::string(SIZE_COLUMNS - s.size(), ' ') + s : s;
}

// "V" shows the archive file in dump mode; everything else as in any text
// box.
void ListingPostKey(ListWindow* w, int* key, MOUEVENTINFO* event) {
  if (*key != 'V' || Shown == nullptr) {
    TextBoxPostKey(w, key, event);
    return;
  }
  *key = 0;
  ScreenBuffer saved = ScreenSnapshot();
  uint64_t pos = 0;
  DosSetFilePtr(Shown->file, 0, FILE_BEGIN, &pos);
  if (DumpView != nullptr) {
    DumpView(Shown->file, Shown->name);
  } else if (PanelHooks().viewFile != nullptr) {
    // Until a viewer offers its dump mode, its plain view stands in.
    int64_t offset = 0;
    PanelHooks().viewFile(Shown->file, Shown->name, offset, 0);
  }
  RestoreScreen(saved);
  w->redraw |= LW_DRAW_FRAME | LW_DRAW_LIST;
}

// Read only, others may read and write it meanwhile, not handed to children.
APIRET OpenForReading(std::string_view name, HFILE& file) {
  uint32_t action = 0;
  return DosOpen(name, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                 OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr);
}

// Whether the box's memory still takes a line of n characters (a box of
// very long names fills it before the list window is full).
bool RoomFor(const TextBox* box, size_t n) {
  size_t size = std::max<size_t>(16, (n + 1 + 15) & ~static_cast<size_t>(15));
  return box->arena.used + size + LW_ARENA_STEP <= box->arena.reserved;
}

void ShowListing(std::string_view name, const ArchiveListing& listing) {
  TextBox* box = TextBoxCreate();
  int rows = ScreenRows <= 25 ? ScreenRows - 6 : ScreenRows - 7;
  box->width = BOX_WIDTH;
  box->height = static_cast<uint16_t>(rows);
  box->options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR | LW_FIND_KEYS;
  box->columnTitle = " Org. Size   Arc. Size      Last Write";
  box->headingLines = 1;  // the column header inside the box, under a rule
  box->columnWidth = ARCHIVE_ROW_MAX;
  box->title = " Archive: " + FitPath(name, TITLE_ROOM) + " ";
  box->printHeading = "Archive: " + std::string(name);
  box->postKey = ListingPostKey;
  KeyBar* bar = KeyBarCreate();
  KeyBarAdd(bar, "~HOME~", KEY_HOME);
  KeyBarAdd(bar, "~END~", KEY_END);
  KeyBarFind(bar);
  KeyBarNextFind(bar);
  KeyBarPrint(bar);
  KeyBarAdd(bar, "~View in dump mode", 'V');
  box->keyBar = bar;

  TextBoxAddLine(box, "Name      : " + std::string(name));
  TextBoxAddLine(box, "Type      : " + listing.typeText);
  TextBoxAddLine(box, "Files     : " + FormatNumber(static_cast<int64_t>(listing.memberCount), 5, 0));
  TextBoxAddLine(box, "Org. Size :" + FormatNumber(static_cast<int64_t>(listing.totalUnpacked), 8, 0));
  TextBoxAddLine(box, "Arc. Size :" + FormatNumber(static_cast<int64_t>(listing.totalPacked), 8, 0));
  TextBoxAddLine(box, "");
  bool cut = listing.members.size() < listing.memberCount || listing.stopped;
  for (const ArchiveMember& m : listing.members) {
    std::string row = ArchiveMemberRow(m);
    if (box->lines.size() >= ARCHIVE_LIST_LINES || !RoomFor(box, row.size())) {
      cut = true;
      break;
    }
    TextBoxAddLine(box, row);
  }
  if (cut) box->status = "list truncated";
  TextBoxRun(box);
  KeyBarDestroy(bar);
  TextBoxDestroy(box);
}

}  // namespace

void SetArchiveDumpView(ArchiveDumpView view) { DumpView = view; }

std::string ArchiveShownName(std::string_view raw) {
  std::string shown(raw);
  for (char& c : shown) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return shown;
}

std::string ArchiveMemberRow(const ArchiveMember& m) {
  std::string row;
  PutAt(row, UNPACKED_AT, SizeText(m.unpacked));
  PutAt(row, PACKED_AT, m.packedKnown ? SizeText(m.packed) : std::string(SIZE_COLUMNS, ' '));
  int day = m.fdate & 0x1F, month = (m.fdate >> 5) & 0x0F, year = (m.fdate >> 9) + 80;
  std::string date = (day < 10 ? " " : "") + std::to_string(day) + "." + Two(month) + "." + Two(year);
  PutAt(row, DATE_AT, date);
  int hours = m.ftime >> 11, minutes = (m.ftime >> 5) & 0x3F, seconds = (m.ftime & 0x1F) * 2;
  PutAt(row, TIME_AT, Two(hours) + "." + Two(minutes) + "." + Two(seconds));
  PutAt(row, NAME_AT, "");
  std::string name = ArchiveShownName(m.name);
  if (row.size() < ARCHIVE_ROW_MAX) row += name.substr(0, ARCHIVE_ROW_MAX - row.size());
  return row;
}

int ListArchive(std::string_view name, HFILE file, int kind) {
  ArchiveSource source;
  ArchiveListing listing;
  listing.keepMax = ARCHIVE_LIST_LINES - ARCHIVE_HEAD_LINES;
  ScreenBuffer saved = ScreenSnapshot();
  // Every file is offered to the library: its test is no reading of entries.
  if (kind != ARCHIVE_LIBRARY) PleaseWait("Reading Entries  ", BusyColour);
  bool ok = ArchiveSourceOpenFile(source, file) == NO_ERROR && ArchiveRead(source, kind, listing);
  RestoreScreen(saved);
  if (listing.end == ArchiveEnd::NotArchive) return 0;
  if (!ok) {
    DosBeep(BEEP_HZ, BEEP_MS);
    OkBox("Can't read archive structure||" + FitPath(name, BOX_LINE_MAX), ErrorColour);
    return 0;
  }
  if (listing.end == ArchiveEnd::ReadError) ReportError(listing.readRc, name);
  ListingScreen screen{std::string(name), file};
  ListingScreen* outer = Shown;
  Shown = &screen;
  ShowListing(name, listing);
  Shown = outer;
  return 1;
}

int ArchiveDetectAndList(std::string_view name) {
  HFILE file = 0;
  if (APIRET rc = OpenForReading(name, file)) {
    ReportError(rc, name);
    return -1;
  }
  uint8_t head[ARCHIVE_HEAD_SIZE] = {};
  uint32_t got = 0;
  int result = 0;
  if (DosRead(file, head, ARCHIVE_HEAD_SIZE, &got) == NO_ERROR) {
    if (int kind = ArchiveKindToTry(head, got)) result = ListArchive(name, file, kind);
  }
  DosClose(file);
  return result;
}

bool ArchiveListIfArchive(const std::string& path) { return ArchiveDetectAndList(path) != 0; }
