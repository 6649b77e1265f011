// The dynamic assignments of an application: the aliases of the domain,
// each with the drive or port it gets while the application runs.
#include <cstring>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "net/resources/apps.h"
#include "net/resources/resources_common.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

// Shows the server's aliases as a list, lets single keys give a row a drive or port, and turns the
// rows that have one into the draft's assignments. ReadAliases builds the rows from the server's
// aliases and the draft; DynamicKey then changes only the rows. The draft is written after the
// list ends with Enter, and StoreAtOnce follows only for a definition that already exists. The
// pre-key callback is handed just the window, so it finds the draft through openScreen, set while
// the list runs.
constexpr uint32_t ALIAS_ENUM_BUFFER = 65000;
constexpr uint32_t APP_GET_BUFFER = 65000;
constexpr size_t DEVICE_LEN = 8;

struct DynamicEntry {
  std::string server;
  uint16_t type = ALIAS_TYPE_FILE;
  std::string alias;
  char device[DEVICE_LEN + 1] = {};   // "" while the alias is not assigned
  std::string typeText;
  std::string remark;
};

struct DynamicScreen {
  NetScreen<DynamicEntry> s;
  ApplicationDraft* draft = nullptr;
  // Set by Enter alone; without it the edited rows are dropped and the draft stays as it was.
  bool entered = false;
};

// Clearing all nine bytes first removes the tail of a longer name, so LPT1 replaced by C leaves C,
// and the ninth byte stays zero as terminator. The device must not point into e.device itself,
// which is wiped before the copy.
void SetDevice(DynamicEntry& e, std::string_view device) {
  std::memset(e.device, 0, sizeof e.device);
  std::memcpy(e.device, device.data(), std::min(device.size(), DEVICE_LEN));
}

std::string Upper8(std::string_view s) { return UpperStr(s.substr(0, std::min(s.size(), DEVICE_LEN))); }

// Assigned rows first, printers and serial devices before files; then by
// device and by alias name, without regard to case.
bool DynamicLess(const DynamicEntry& a, const DynamicEntry& b) {
  bool ua = a.device[0] == 0, ub = b.device[0] == 0;
  if (ua != ub) return !ua;
  // Type counts only between two assigned rows: a printer on LPT1 comes before a file alias on C,
  // though C sorts before LPT1. Unassigned rows of all types mix and are ordered by alias.
  if (!ua) {
    bool fa = a.type == ALIAS_TYPE_FILE, fb = b.type == ALIAS_TYPE_FILE;
    if (fa != fb) return !fa;
  }
  std::string da = Upper8(a.device), db = Upper8(b.device);
  if (da != db) return da < db;
  return Upper8(a.alias) < Upper8(b.alias);
}

std::string TypeText(uint16_t type) {
  switch (type) {
    case ALIAS_TYPE_FILE: return "DISK";
    case ALIAS_TYPE_PRINTER: return "PRINT";
    case ALIAS_TYPE_SERIAL: return "COMM";
    default: return "????";
  }
}

APIRET ReadAliases(const ApplicationDraft& draft, std::vector<DynamicEntry>& rows) {
  PleaseWait("", BusyColour);
  std::vector<ALIAS_INFO_1> aliases;
  uint32_t read = 0, total = 0;
  APIRET rc = NetAliasEnum(draft.server, ALIAS_TYPE_ALL, ALIAS_ENUM_BUFFER, aliases, read, total);
  // The buffer is sized again from the server's total when they did not fit.
  if (rc == ERROR_MORE_DATA)
    rc = NetAliasEnum(draft.server, ALIAS_TYPE_ALL, (total + 16) * (ALIAS_INFO_1_SIZE + ALIAS_REMARKLEN + 1), aliases, read,
                      total);
  if (rc != 0) return rc;
  for (const ALIAS_INFO_1& a : aliases) {
    DynamicEntry e;
    e.server = draft.server;
    e.type = a.ai1_type;
    e.alias = a.ai1_name;
    e.typeText = TypeText(a.ai1_type);
    e.remark = a.ai1_remark;
    // Names are compared exactly and the first match counts. An assignment whose alias the server
    // does not list gets no row, so Enter drops it from the draft.
    for (const APP_DYNAMIC& d : draft.dynamic)
      if (d.ad_alias == a.ai1_name) {
        SetDevice(e, d.ad_device);
        break;
      }
    rows.push_back(std::move(e));
  }
  return 0;
}

// The device a key gives the row; false when the key gives it none.
bool DeviceOfKey(const DynamicEntry& e, int key, std::string& device) {
  if (e.type == ALIAS_TYPE_FILE && ((key >= 'C' && key <= 'Z') || key == '*')) {
    device.assign(1, static_cast<char>(key));
    return true;
  }
  if (key < '1' || key > '9') return false;
  std::string digit(1, static_cast<char>(key));
  if (e.type == ALIAS_TYPE_PRINTER) {
    device = "LPT" + digit;
    return true;
  }
  if (e.type != ALIAS_TYPE_SERIAL) return false;
  // No is a choice here, not a refusal: for key 3, Yes gives LPT3 and No gives COM3. Any other
  // answer leaves the row as it was.
  int answer = MessageBox("Assign serial resource to parallel port||LPT" + digit, 'N', BoxColour, 4);
  if (answer == 'Y') device = "LPT" + digit;
  else if (answer == 'N') device = "COM" + digit;
  else return false;
  return true;
}

// A device held by another row is taken from it only after a Yes.
void Assign(DynamicScreen& d, DynamicEntry& row, const std::string& device) {
  // A copy, because SetDevice wipes the field; the row takes the new device before the question
  // and needs the old one back if the answer is not Yes.
  std::string saved = row.device;
  SetDevice(row, device);
  // Several rows may hold *, so no other holder is looked for.
  if (device == "*") return;
  for (DynamicEntry& other : d.s.rows) {
    if (&other == &row || device != other.device) continue;
    std::string text = "Device already assigned||" + other.alias + "  ->  " + other.device + "||Confirm new assignment ?";
    if (MessageBox(text, 'Y', WarnColour, 4) == 'Y') SetDevice(other, "");
    else SetDevice(row, saved);
    return;
  }
}

NetKey DynamicKey(DynamicScreen& d, int key, const DynamicEntry* current) {
  ListWindow* w = d.s.window;
  if (DoubleClick1.load() != 0) return NetKey::Done;
  if (current == nullptr) return NetKey::Done;
  // The callback gets a const row; its offset in d.s.rows gives the writable one, so current must
  // point into that vector.
  DynamicEntry& row = d.s.rows[static_cast<size_t>(current - d.s.rows.data())];
  std::string device;
  switch (key) {
    case KEY_ENTER: d.entered = true; return NetKey::End;
    case KEY_SPACE: SetDevice(row, ""); break;
    case KEY_ALT_F: ListWindowFind(w, true); return NetKey::Done;
    case KEY_ALT_N: ListWindowFind(w, false); return NetKey::Done;
    default:
      // Extended keys not handled above go back to the caller as Ignored, while a plain key that
      // gives no device is consumed without a redraw.
      if (key >= KEY_EXTENDED) return NetKey::Ignored;
      // Letters are drives here: find is Alt-F.
      if (!DeviceOfKey(row, key, device)) return NetKey::Done;
      Assign(d, row, device);
      break;
  }
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
  return NetKey::Done;
}

// The screen that runs (the pre-key callback's view of it).
DynamicScreen* openScreen = nullptr;

void DynamicPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  uint8_t old = SetAttr(w->normalColour);
  WriteStrAt(">>> Manage dynamic Assignments <<<", w->listBottom + 2, w->listLeft + 9);
  WriteStrAt("Press 1..9 for LPT/COM and C..Z, * for Drives", w->listBottom + 3, w->listLeft + 2);
  SetAttr(old);
  ListWindowShowPosition(w, w->listBottom + 2, w->listRight - 14, "Alias:");
  // Enter writes a stored definition at once; the dialog's Cancel does
  // not take it back.
  if (openScreen != nullptr && !openScreen->draft->create) {
    old = SetAttr(WarnColour);
    WriteStrAt(" RETURN stores the assignments in the definition at once ", w->frameBottom + 1, w->frameLeft + 1);
    SetAttr(old);
  }
}

// The definition as stored, with the new assignments.
APIRET StoreAtOnce(ApplicationDraft& draft) {
  APP_INFO_3 a;
  uint32_t avail = 0;
  APIRET rc = NetAppGetInfo(draft.server, "", draft.id, 3, APP_GET_BUFFER, a, avail);
  if (rc == 0) {
    // Only the assignments are replaced in a freshly read record, so other fields typed in the
    // dialog but not yet executed are not stored with them.
    a.app3_dynamic = draft.dynamic;
    rc = NetAppSetInfo(draft.server, "", draft.id, 3, a, APP_GET_BUFFER, 0);
  }
  // On failure the draft still holds the new assignments, and the dialog's Execute sends them
  // again.
  if (rc != 0) ReportError(rc, draft.id);
  else draft.storedAtOnce = true;
  return rc;
}

}  // namespace

int DynamicAssignments(ApplicationDraft& draft) {
  ScreenBuffer saved;
  SaveScreen(saved);
  DynamicScreen d;
  d.draft = &draft;
  NetScreen<DynamicEntry>& s = d.s;
  s.look.server = draft.server;
  s.look.keys = {{"~RETURN~ Set Assignments", KEY_ENTER}, {"~SPACE~ Del", KEY_SPACE}, {"~ALT-F~ind", KEY_ALT_F},
                 {"~ALT-N~ext", KEY_ALT_N},               {"~F5~ Refresh Sort", KEY_F5}};
  s.look.options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR;
  uint16_t bottom = static_cast<uint16_t>(ScreenRows - 3);
  s.look.box = {2, 1, bottom, 77, 4, 6, static_cast<uint16_t>(bottom - 4)};
  s.look.boxTitle = " Assign dynamic aliases for application: " + draft.id + " ";
  s.look.positionLabel.clear();
  s.look.endOnFailure = true;
  s.columns.Hidden(&DynamicEntry::server).Hidden(&DynamicEntry::type)
      .Text(&DynamicEntry::alias, "Alias", 8).Gap(1)
      .Text(&DynamicEntry::device, "Device", 8).Gap(2)
      .Text(&DynamicEntry::typeText, "Type", 6).Gap(1)
      .Text(&DynamicEntry::remark, "Comment", ALIAS_REMARKLEN).Gap(1);
  s.build = [&draft](std::vector<DynamicEntry>& rows) { return ReadAliases(draft, rows); };
  s.less = DynamicLess;
  s.onKey = [&d](NetScreen<DynamicEntry>&, int key, const DynamicEntry* e) { return DynamicKey(d, key, e); };
  if (!ResourceOpen(s, DynamicPreKey)) {
    RestoreScreen(saved);
    return static_cast<int>(s.lastRc);
  }
  // Kept so that the previous pointer returns when this run ends and openScreen does not outlive
  // d.
  DynamicScreen* outer = openScreen;
  openScreen = &d;
  for (;;) {
    int key = 0;
    ListWindowRun(s.window, &key);
    if (s.window->runState != LW_REFILL) break;
    ResourceResort(s);   // F5 sorts again; nothing is read
  }
  openScreen = outer;
  APIRET rc = 0;
  if (d.entered) {
    draft.dynamic.clear();
    for (int i = 0; i < s.window->entryCount; ++i) {
      const DynamicEntry* e = s.columns.RowAt(s.window, i);
      if (e->device[0] != 0) draft.dynamic.push_back({e->alias, e->device});
    }
    // A new definition has no record on the server yet; its assignments wait in the draft for the
    // dialog's NetAppAdd.
    if (!draft.create) rc = StoreAtOnce(draft);
  }
  NetScreenClose(s);
  RestoreScreen(saved);
  return static_cast<int>(rc);
}
