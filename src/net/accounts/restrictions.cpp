// The restrictions of one account: expiry, maximum storage and the allowed
// workstations, edited on the account's level-2 record and stored whole.
#include <cstdlib>

#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_details.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t USER_2_BUFFER = 8192;
constexpr int MAX_WORKSTATIONS = 8;
constexpr size_t WORKSTATION_WIDTH = 15;
constexpr size_t STORAGE_WIDTH = 10;
// Eight characters, the length of a formatted date. Apply compares the field with exactly this
// text to recognise "no expiry".
constexpr const char* BLANK_DATE = "  .  .  ";
// The largest limit the field holds: 0xFFFFFFFF is "unlimited".
constexpr uint64_t MAX_STORAGE = 0xFFFFFFFEull;

// Used twice: once as the buffers being edited and once as a copy of what was first shown, so that
// Apply can tell whether the date was touched.
struct RestrictionFields {
  std::string date, time, storage;
  std::string stations[MAX_WORKSTATIONS];
};

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

// Splits the stored text; the names beyond the eighth (or longer than a
// field) are returned in dropped.
void SplitStations(const std::string& text, RestrictionFields& f, std::string& dropped) {
  int n = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    if (n < MAX_WORKSTATIONS && name.size() <= WORKSTATION_WIDTH) {
      f.stations[n++] = PadRight(name, static_cast<int>(WORKSTATION_WIDTH));
    } else {
      dropped += (dropped.empty() ? "" : " ") + name;
    }
  }
  for (; n < MAX_WORKSTATIONS; ++n) f.stations[n] = std::string(WORKSTATION_WIDTH, ' ');
}

void DateFields(int32_t expires, std::string& date, std::string& time) {
  if (expires == NET_TIME_NEVER) {
    date = BLANK_DATE;
    time = "00.00.00";
    return;
  }
  std::string text = NetTimeText(expires);
  // The formatted time is cut by position: eight characters of date, one separator, eight of time.
  // The colons become dots for the field, and Apply turns them back before parsing.
  date = text.substr(0, 8);
  time = text.substr(9, 8);
  for (char& c : time)
    if (c == ':') c = '.';
}

int RunBox(const USER_INFO_2& u, RestrictionFields& f) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("", BoxColour, 72, 18);
  const std::string title = " Account Restrictions ";
  Label(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  const int c = r.left + 2;
  int row = r.top + 2;
  Label("UserId   : " + u.usri2_name, row++, c);
  Label("Comment  : " + u.usri2_usr_comment.substr(0, 55), row, c);
  row += 2;
  Label("Expiration Date:", row, c);
  DialogField(f.date, row, c + 17, "@D");
  DialogField(f.time, row, c + 26, "@T");
  row += 2;
  Label("Max. Storage:", row, c);
  DialogField(f.storage, row, c + 17, "@9");
  Label("(KB)", row, c + 18 + static_cast<int>(STORAGE_WIDTH));
  row += 2;
  Label("Allowed Workstations:", row++, c);
  for (int i = 0; i < MAX_WORKSTATIONS; ++i)
    DialogField(f.stations[i], row + i / 4, c + (i % 4) * 17, "@!@B");
  int key = DialogRun(1);
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

// The record as entered, or false with the reason in error.
bool Apply(const RestrictionFields& f, const RestrictionFields& shown, USER_INFO_2& u, std::string& error) {
  std::string stations;
  for (const std::string& s : f.stations) {
    std::string name = TrimLeft(TrimRight(s));
    if (name.empty()) continue;
    // A blank inside a name has to be refused because the stored list is separated by blanks; "PC
    // 1" would come back as two workstations.
    if (name.find(' ') != std::string::npos || name.size() > WORKSTATION_WIDTH) {
      error = "Invalid workstation name: " + name;
      return false;
    }
    stations += (stations.empty() ? "" : " ") + name;
  }
  int32_t expires = NET_TIME_NEVER;
  if (f.date == shown.date && f.time == shown.time) {
    expires = u.usri2_acct_expires;   // untouched: the stored value, whatever it formats to
  } else if (f.date != BLANK_DATE) {
    std::string time = f.time;
    for (char& c : time)
      if (c == '.') c = ':';
    // A date that converts to the value of NET_TIME_NEVER is refused too, as it would be stored as
    // an account without expiry.
    if (!NetTimeFromSeconds(ParseDateTime(f.date + " " + time), expires) || expires == NET_TIME_NEVER) {
      error = "Invalid date or time";
      return false;
    }
  }
  const std::string digits = TrimLeft(TrimRight(f.storage));
  uint64_t storage = 0;
  for (char c : digits) {
    // The limit is tested before each multiplication, so the 64-bit value cannot overflow.
    // "4294967295" exceeds the limit by one with its last digit and is rejected below. A character
    // that is not a digit ends the number.
    if (c < '0' || c > '9' || storage > MAX_STORAGE) break;
    storage = storage * 10 + static_cast<uint64_t>(c - '0');
  }
  if (storage > MAX_STORAGE) {
    error = "Max. Storage is larger than " + FormatNumber(static_cast<int64_t>(MAX_STORAGE), 0, FMT_GROUP | FMT_TRIM) + " (KB)";
    return false;
  }
  u.usri2_workstations = stations;
  u.usri2_acct_expires = expires;
  // Zero or an empty field means unlimited, stored as -1. Larger values keep their 32 bits:
  // 3000000000 is stored as -1294967296, and the cast to uint32_t in RestrictionsDialog shows it
  // as 3000000000 again.
  u.usri2_max_storage = storage == 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(storage));
  return true;
}

}  // namespace

int RestrictionsDialog(std::string_view server, std::string_view user) {
  USER_INFO_2 u;
  uint32_t avail = 0;
  if (APIRET rc = NetUserGetInfo(server, user, USER_2_BUFFER, u, avail)) {
    ReportError(rc, user);
    return static_cast<int>(rc);
  }
  RestrictionFields f;
  std::string dropped;
  SplitStations(u.usri2_workstations, f, dropped);
  // Told before editing starts, because Enter stores the list without these names; Esc leaves the
  // account as it is.
  if (!dropped.empty())
    OkBox("The account allows more workstations than the dialog holds.||Not kept when stored: " + dropped, WarnColour);
  DateFields(u.usri2_acct_expires, f.date, f.time);
  f.storage = PadRight(u.usri2_max_storage == -1 ? "0" : std::to_string(static_cast<uint32_t>(u.usri2_max_storage)),
                       static_cast<int>(STORAGE_WIDTH));
  // Taken after padding and formatting, so a field that nobody edits compares equal to its copy.
  const RestrictionFields shown = f;
  for (;;) {
    if (RunBox(u, f) != KEY_ENTER) return CANCELLED;
    // A fresh copy of the record for each attempt, so values from a refused one do not linger. f
    // is kept, and the box opens again with what was typed.
    USER_INFO_2 send = u;
    std::string error;
    if (!Apply(f, shown, send, error)) {
      OkBox(error, WarnColour);
      continue;
    }
    if (APIRET rc = NetUserSetInfo(server, user, send, USER_INFO_2_SIZE, PARMNUM_ALL)) {
      ReportError(rc, user);
      continue;
    }
    return 0;
  }
}
