// Setting and resetting attributes and date/time stamps of one or the
// marked entries, and removing all their EAs.
#include <vector>

#include "core/runtime/keys.h"
#include "fileops/file_commands.h"
#include "ui/dialog.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Changes the date/time stamps and the H, R, S and A attributes of the current or the marked
// entries, and removes extended attributes for -X. SetAttributesCommand runs the dialog and parses
// its three date/time pairs before it touches an entry, so a bad date changes nothing.
// ChangeEntryAttributes then handles one path: it writes the stamps, removes the EAs and writes
// the attributes, in that order. A blank field means "leave as it is". The changed flag goes up
// after each successful write, so a later failure does not hide an earlier change.
bool Blank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

// One two-character part: blank is not entered; otherwise digits within
// [low, high].
bool ParsePart(std::string_view text, int low, int high, DatePart& out) {
  out = DatePart{};
  if (Blank(text)) return true;
  int v = 0;
  bool digit = false;
  // Spaces are skipped wherever they stand, so " 7" and "7 " both give 7.
  for (char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    digit = true;
  }
  if (!digit || v < low || v > high) return false;
  out.entered = true;
  out.value = v;
  return true;
}

// A field too short for the part gives an empty view, which ParsePart takes as not entered rather
// than as an error.
std::string_view Part(std::string_view field, size_t at) {
  return field.size() >= at + 2 ? field.substr(at, 2) : std::string_view();
}

// Writes every EA back with an empty value, which removes it.
APIRET RemoveAllEas(std::string_view path, bool& changed) {
  FILESTATUS4 st4;
  // A list of 4 bytes is just its own length field, so there is nothing to remove. A failed size
  // query is treated the same way and is not reported.
  if (DosQueryPathInfo(path, FIL_QUERYEASIZE, st4) != NO_ERROR || st4.cbList <= 4) return NO_ERROR;
  FEA2LIST list;
  EAOP2 get;
  get.fpFEA2List = &list;
  if (APIRET rc = DosQueryPathInfo(path, FIL_QUERYALLEAS, get)) {
    ReportError(rc, "DosQueryPathInfo()||" + Shortened(path, 60));
    return rc;
  }
  std::vector<FEA2> eas;
  if (!Fea2ListParse(list, eas)) return ERROR_EA_LIST_INCONSISTENT;
  // Each EA is written in a list of its own. When one fails, those before it are already gone and
  // changed is true.
  for (FEA2& ea : eas) {
    ea.value.clear();
    FEA2LIST one = Fea2ListBuild({ea});
    EAOP2 set;
    set.fpFEA2List = &one;
    if (APIRET rc = DosSetPathInfo(path, FIL_QUERYEASIZE, set, DSPI_WRTTHRU)) {
      ReportError(rc, "EA: " + ea.name + "||" + Shortened(path, 60));
      return rc;
    }
    changed = true;
  }
  return NO_ERROR;
}

}  // namespace

// Looks at the entered flags and not at the values, because 0 is a valid hour, minute or stored
// year.
bool StampEdit::Any() const {
  return day.entered || month.entered || year.entered || hours.entered || minutes.entered || twosecs.entered;
}

bool ParseStampEdit(std::string_view date, std::string_view time, StampEdit& out) {
  out = StampEdit{};
  DatePart year, seconds;
  if (!ParsePart(Part(date, 0), 1, 31, out.day) || !ParsePart(Part(date, 3), 1, 12, out.month) ||
      !ParsePart(Part(date, 6), 0, 99, year) || !ParsePart(Part(time, 0), 0, 23, out.hours) ||
      !ParsePart(Part(time, 3), 0, 59, out.minutes) || !ParsePart(Part(time, 6), 0, 59, seconds))
    return false;
  // FDATE counts years from 1980, so a full year of 1995 is stored as 15.
  if (year.entered) out.year = {true, FullYear(year.value) - 1980};
  // FTIME holds seconds in steps of two: 31 becomes 15, which reads back as 30.
  if (seconds.entered) out.twosecs = {true, seconds.value / 2};
  return true;
}

// Parts that were not entered keep what date and time already hold, so the caller must pass the
// entry's current stamps.
void ApplyStampEdit(const StampEdit& e, FDATE& date, FTIME& time) {
  if (e.day.entered) date.day = static_cast<uint16_t>(e.day.value);
  if (e.month.entered) date.month = static_cast<uint16_t>(e.month.value);
  if (e.year.entered) date.year = static_cast<uint16_t>(e.year.value);
  if (e.hours.entered) time.hours = static_cast<uint16_t>(e.hours.value);
  if (e.minutes.entered) time.minutes = static_cast<uint16_t>(e.minutes.value);
  if (e.twosecs.entered) time.twosecs = static_cast<uint16_t>(e.twosecs.value);
}

APIRET ChangeEntryAttributes(std::string_view path, const StampEdits& stamps, std::string_view attrField,
                             bool& changed) {
  changed = false;
  bool attrs = !Blank(attrField);
  // With nothing asked for, the entry is not even queried.
  if (!stamps.Any() && !attrs) return NO_ERROR;
  FILESTATUS3 st;
  if (APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, st)) {
    ReportError(rc, path);
    return rc;
  }
  // st still carries the attributes just read, so this write alters only the stamps.
  if (stamps.Any()) {
    ApplyStampEdit(stamps.lastWrite, st.fdateLastWrite, st.ftimeLastWrite);
    ApplyStampEdit(stamps.lastAccess, st.fdateLastAccess, st.ftimeLastAccess);
    ApplyStampEdit(stamps.creation, st.fdateCreation, st.ftimeCreation);
    if (APIRET rc = DosSetPathInfo(path, FIL_STANDARD, st, 0)) {
      ReportError(rc, "DosSetPathInfo()||" + Shortened(path, 60));
      return rc;
    }
    changed = true;
  }
  if (!attrs) return NO_ERROR;
  std::string field = UpperStr(attrField);
  // Only the form with the minus removes EAs; a plain X has no effect.
  if (field.find("-X") != std::string::npos) {
    if (APIRET rc = RemoveAllEas(path, changed)) return rc;
  }
  // The directory bit is masked out here, so it takes no part in the comparison below and is not
  // in the value written.
  uint32_t old = st.attrFile & ~FILE_DIRECTORY;
  uint32_t w = old;
  struct Letter {
    const char* reset;
    const char* set;
    uint32_t bit;
  };
  for (const Letter& l : {Letter{"-H", "H", FILE_HIDDEN}, Letter{"-R", "R", FILE_READONLY},
                          Letter{"-A", "A", FILE_ARCHIVED}, Letter{"-S", "S", FILE_SYSTEM}}) {
    // The reset form must be tested first, because "-H" also contains "H". With "-HR" on a hidden,
    // archived file (0x22), hidden is cleared and read-only is set, giving 0x21.
    if (field.find(l.reset) != std::string::npos)
      w &= ~l.bit;
    else if (field.find(l.set) != std::string::npos)
      w |= l.bit;
  }
  if (w == old) return NO_ERROR;
  // The status is read again because the steps above may have changed the entry; writing back the
  // old st could restore outdated stamps.
  if (APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, st)) {
    ReportError(rc, path);
    return rc;
  }
  st.attrFile = w;
  if (APIRET rc = DosSetPathInfo(path, FIL_STANDARD, st, 0)) {
    ReportError(rc, "DosSetPathInfo()||" + Shortened(path, 60));
    return rc;
  }
  changed = true;
  return NO_ERROR;
}

int SetAttributesCommand(FileList& list, int count, int current, int mode, std::string_view dir) {
  std::string title = "Set attributes";
  if (mode == MODE_TAGGED) title += " for marked items";
  // The field texts live outside the loop, so after an invalid date the dialog comes back with
  // what the user typed.
  std::string attrField(8, ' ');
  std::string dates[3] = {"  .  .  ", "  .  .  ", "  .  .  "};
  std::string times[3] = {"  .  .  ", "  .  .  ", "  .  .  "};
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame(title, BoxColour, 56, 18);
    ButtonList buttons = AskExecuteCancel(r.bottom - 3, r.left + 1);
    uint8_t old = SetAttr(BoxColour);
    int col = r.left + 8;
    WriteStrAt("Set H,R,S,A ", r.top + 4, col);
    WriteStrAt("or Reset -H,-R,-S,-A,-X", r.top + 5, col);
    WriteStrAt("Date      Time", r.top + 7, col + 15);
    const char* labels[3] = {" Last Write :", "Last Access :", "   Creation :"};
    for (int i = 0; i < 3; ++i) WriteStrAt(labels[i], r.top + 8 + i, col);
    SetAttr(old);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
    DialogField(attrField, r.top + 4, col + 12, "@!$HRSAX- ");
    for (int i = 0; i < 3; ++i) {
      DialogField(dates[i], r.top + 8 + i, col + 15, "@D");
      DialogField(times[i], r.top + 8 + i, col + 25, "@T");
    }
    int key = DialogRun(1);
    FreeButtons(buttons);
    RestoreScreen(saved);
    if (key != KEY_ENTER) return 0;
    StampEdits edits;
    StampEdit* rows[3] = {&edits.lastWrite, &edits.lastAccess, &edits.creation};
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) ok = ParseStampEdit(dates[i], times[i], *rows[i]);
    if (!ok) {
      OkBox("Invalid date or time", ErrorColour);
      continue;
    }
    // The result is 2 as soon as one entry was changed, else 0, even when an error ended the loop.
    int result = 0;
    for (int i = 1; i <= count; ++i) {
      bool chosen = mode == MODE_TAGGED ? list[i].mark != 0 : i == current;
      std::string_view name = EntryName(list[i]);
      if (!chosen || IsDotEntry(name)) continue;
      std::string path = IsAbsoluteName(name) ? std::string(name) : JoinPath(dir, name);
      bool changed = false;
      APIRET rc = ChangeEntryAttributes(path, edits, attrField, changed);
      if (changed) result = 2;
      // The first failure stops the run; entries already done keep their changes.
      if (rc != NO_ERROR) break;
    }
    return result;
  }
}
