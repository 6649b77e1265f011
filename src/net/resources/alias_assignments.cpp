// The alias assignments of one user: every alias of the domain the user
// may reach, with the devices the user's logon connects it to.  Keys set
// the devices in memory; Enter stores them as the user's logon
// assignments (with LIST.U), Esc leaves without storing.
#include <algorithm>
#include <cctype>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "core/runtime/switches.h"
#include "net/accounts/account_windows.h"
#include "net/accounts/user_apps.h"
#include "net/resources/aliases.h"
#include "platform/lan/lan_access.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/key_bar.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

constexpr uint32_t ASN_READ_BUFFER = 16384;
constexpr size_t DEVICE_TEXT_MAX = 59;
constexpr size_t MULTI_DRIVE_FIELD = 48;
constexpr size_t DOWN_LIST_MAX = 8196;
constexpr uint16_t FIXED_WIDTH = 20;
constexpr int MSG_MULTI_FILES_ONLY = 2126;

bool SameName(std::string_view a, std::string_view b) { return UpperStr(std::string(a)) == UpperStr(std::string(b)); }

std::vector<std::string> Devices(std::string_view text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view part = text.substr(at, comma - at);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) out.emplace_back(part);
    at = comma + 1;
  }
  return out;
}

std::string Joined(const std::vector<std::string>& devices) {
  std::string t;
  for (const std::string& d : devices) t += (t.empty() ? "" : ",") + d;
  return t;
}

// Assigned rows first; among them printer and serial aliases before
// files aliases; then by device text and alias name.
bool AssignmentOrder(const AssignmentEntry& a, const AssignmentEntry& b) {
  const bool aSet = !a.device.empty(), bSet = !b.device.empty();
  if (aSet != bSet) return aSet;
  if (aSet) {
    const bool aFiles = a.type == ALIAS_TYPE_FILE, bFiles = b.type == ALIAS_TYPE_FILE;
    if (aFiles != bFiles) return bFiles;
  }
  if (AliasSortKey(a.device) != AliasSortKey(b.device)) return AliasSortKey(a.device) < AliasSortKey(b.device);
  return AliasSortKey(a.name) < AliasSortKey(b.name);
}

// The resource whose permissions decide whether the user sees an alias.
std::string AccessResource(const ALIAS_INFO_2& a) {
  if (a.ai2_type == ALIAS_TYPE_FILE) return a.ai2_path;
  return (a.ai2_type == ALIAS_TYPE_PRINTER ? "\\PRINT\\" : "\\COMM\\") + a.ai2_queue;
}

// With the ACL check on, an internal alias is listed only when the user
// has some right on its resource.  A server that is not there (53) is
// asked once; its other aliases are left out without asking.
bool Visible(const ALIAS_INFO_2& a, std::string_view user, std::string& downServers) {
  if (!ProgramSwitch.aclCheck || a.ai2_server.empty()) return true;
  const std::string server = "\\\\" + AliasServerText(a);
  if (downServers.find(server + " ") != std::string::npos) return false;
  uint16_t perms = 0;
  APIRET rc = NetAccessGetUserPerms(server, user, AccessResource(a), perms);
  if (rc == ERROR_BAD_NETPATH) {
    if (downServers.size() + server.size() + 1 <= DOWN_LIST_MAX) downServers += server + " ";
    return false;
  }
  return rc == 0 && perms != 0;
}

// The user's stored assignments.  A user without any has an empty list;
// any other failure (one that does not fit the buffer included) is the
// code, reported: the screen must not take it for an empty list.
APIRET ReadAssignments(std::string_view domain, std::string_view user, std::vector<LOGON_ASN>& out) {
  APIRET rc = EnsureUserDirectory(domain, user, false);
  if (rc == ERROR_BAD_NET_NAME) ReportError(rc, user);   // returned without a report
  if (rc != 0) return rc;
  uint32_t avail = 0;
  rc = NetUserGetLogonAsn(domain, user, 1, ALIAS_TYPE_ALL, ASN_READ_BUFFER, out, avail);
  if ((rc == ERROR_MORE_DATA || rc == NERR_BufTooSmall) && avail > ASN_READ_BUFFER)
    rc = NetUserGetLogonAsn(domain, user, 1, ALIAS_TYPE_ALL, avail, out, avail);
  if (rc == ERROR_FILE_NOT_FOUND) {
    out.clear();
    return 0;
  }
  if (rc != 0) {
    out.clear();
    ReportError(rc, user);
  }
  return rc;
}

APIRET Fill(AssignmentScreen& s) {
  std::vector<ALIAS_INFO_2> aliases;
  // Aliases that could not be read are not listed, and keep their
  // assignments like hidden ones.
  std::vector<std::string> hidden;
  if (APIRET rc = ReadAllAliases(s.domain, ALIAS_TYPE_ALL, aliases, &hidden)) return rc;   // reported
  std::vector<LOGON_ASN> stored;
  if (APIRET rc = ReadAssignments(s.domain, s.user, stored)) return rc;
  std::string downServers;
  for (const ALIAS_INFO_2& a : aliases) {
    if (!Visible(a, s.user, downServers)) {
      hidden.push_back(a.ai2_name);
      continue;
    }
    AssignmentEntry e;
    e.domain = s.domain;
    e.type = a.ai2_type;
    e.name = a.ai2_name;
    std::vector<std::string> devices;
    for (const LOGON_ASN& l : stored)
      if (SameName(l.la_alias, a.ai2_name)) devices.push_back(l.la_device);
    e.device = Joined(devices);
    e.serverText = a.ai2_server.empty() ? "External" : AliasServerText(a);
    e.queue = a.ai2_queue;
    e.remark = a.ai2_remark;
    e.path = a.ai2_path;
    s.rows.push_back(std::move(e));
  }
  // What the user cannot see here stays as it is stored.
  for (const LOGON_ASN& l : stored)
    if (std::any_of(hidden.begin(), hidden.end(), [&](const std::string& h) { return SameName(h, l.la_alias); }))
      s.kept.push_back(l);
  std::stable_sort(s.rows.begin(), s.rows.end(), AssignmentOrder);
  return 0;
}

// The alias under the cursor ("" on an empty list).
std::string CursorAlias(const AssignmentScreen& s) {
  const AssignmentEntry* current = s.columns.RowAt(s.window, s.window->cursor);
  return current ? current->name : std::string();
}

// Pushes the rows again (after a change of a device text or the order),
// the cursor put on the alias keep.
void Show(AssignmentScreen& s, const std::string& keep) {
  ListWindow* w = s.window;
  w->fillIndex = 0;
  ListWindowPushEntry(w, nullptr);
  for (const AssignmentEntry& e : s.rows)
    if (!s.columns.Push(w, e)) break;
  for (int i = 0; i < w->entryCount; ++i)
    if (s.columns.RowAt(w, i)->name == keep) w->cursor = static_cast<int16_t>(i);
  if (w->cursor >= w->entryCount) w->cursor = static_cast<int16_t>(std::max(0, w->entryCount - 1));
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);
}

// A device just set on row e: another row of the same type holding it
// gives it up after a Yes; otherwise e gets its previous text back (false).
bool ResolveConflict(AssignmentScreen& s, AssignmentEntry& e, const std::string& before, const std::string& device) {
  for (AssignmentEntry& other : s.rows) {
    if (&other == &e || other.type != e.type) continue;
    std::vector<std::string> devices = Devices(other.device);
    auto at = std::find(devices.begin(), devices.end(), device);
    if (at == devices.end()) continue;
    std::string question =
        "Device " + device + ": already assigned||" + other.name + "  ->  " + other.device + "||Confirm new assignment ?";
    if (MessageBox(question, 'Y', BoxColour, 4) != 'Y') {
      e.device = before;
      return false;
    }
    devices.erase(at);
    other.device = Joined(devices);
    return true;
  }
  return true;
}

// Alt-M: the drives of a files alias typed as a list; D to Z count, in the
// order typed, each once.
void MultiDrive(AssignmentEntry& e) {
  std::string field = e.device.substr(0, std::min(e.device.size(), MULTI_DRIVE_FIELD));
  int rc = TextDialog(field, MULTI_DRIVE_FIELD, "@!$, CDEFGHIJKLMNOPQRSTUVWXYZ", "Drives:",
                      "Assign multiple Drives to: " + e.name);
  if (rc != 0 && rc != -1) return;
  std::vector<std::string> drives;
  for (char c : field) {
    std::string d(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (d[0] >= 'D' && d[0] <= 'Z' && std::find(drives.begin(), drives.end(), d) == drives.end()) drives.push_back(d);
  }
  e.device = Joined(drives);
}

// The device a key gives the row: "" when the key sets nothing.  A serial
// alias asks whether the digit means a parallel port.
std::string DeviceOfKey(const AssignmentEntry& e, int key, bool& cancelled) {
  cancelled = false;
  if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
  if (e.type == ALIAS_TYPE_FILE) {
    if ((key >= 'C' && key <= 'Z') || key == '*') return std::string(1, static_cast<char>(key));
    return "";
  }
  if (key < '1' || key > '9') return "";
  const std::string digit(1, static_cast<char>(key));
  if (e.type == ALIAS_TYPE_PRINTER) return "LPT" + digit;
  switch (MessageBox("Assign serial resource to parallel port||LPT" + digit, 'N', BoxColour, 4)) {
    case 'Y': return "LPT" + digit;
    case 'N': return "COM" + digit;
    default: cancelled = true; return "";
  }
}

// Enter: the list rebuilt and stored; the list stays open when the store
// fails, so that nothing typed is lost.
bool Store(AssignmentScreen& s) {
  PleaseWait("", BusyColour);
  s.lastRc = StoreUserAliasAssignments(s.domain, s.user, 1, AssignmentList(s));
  ReportError(s.lastRc, s.user);
  s.stored = s.lastRc == 0;
  return s.stored;
}

void PreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  uint8_t old = SetAttr(ListColour);
  WriteStrAt(">>> Manage Assignments <<<", w->listBottom + 2, w->listLeft + 13);
  WriteStrAt("Press 1..9 for LPT/COM and C..Z, * for Drives", w->listBottom + 3, w->listLeft + 2);
  SetAttr(old);
  ListWindowShowPosition(w, w->listBottom + 2, w->listRight - 14, "Alias:");
}

void PostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto& s = *static_cast<AssignmentScreen*>(w->screenData);
  const int k = *key;
  if (k == 0) return;
  // A double click queues Enter: the key that comes with it is not the user's.
  if (DoubleClick1.load() != 0) {
    *key = 0;
    return;
  }
  if (k == KEY_ESC) {
    w->runState = LW_ENDED;
    return;
  }
  if (k == KEY_F5) {
    const std::string keep = CursorAlias(s);   // before the rows move under the entries
    std::stable_sort(s.rows.begin(), s.rows.end(), AssignmentOrder);
    Show(s, keep);
    *key = 0;
    return;
  }
  if (w->entryCount == 0) {
    RefuseKey();
    *key = 0;
    return;
  }
  const AssignmentEntry* current = s.columns.RowAt(w, w->cursor);
  if (current == nullptr) return;
  AssignmentEntry& e = s.rows[static_cast<size_t>(current - s.rows.data())];
  const std::string before = e.device;
  switch (k) {
    case KEY_ENTER:
      if (Store(s)) w->runState = LW_ENDED;
      else w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);   // over the wait box
      *key = 0;
      return;
    case KEY_SPACE: e.device.clear(); break;
    case KEY_ALT_M:
      if (e.type != ALIAS_TYPE_FILE) {
        ShowMessage(MSG_MULTI_FILES_ONLY, e.name, 0);
        *key = 0;
        return;
      }
      MultiDrive(e);
      // Each drive new to the row is asked about like a single one.
      for (const std::string& d : Devices(e.device)) {
        std::vector<std::string> had = Devices(before);
        if (std::find(had.begin(), had.end(), d) == had.end() && !ResolveConflict(s, e, before, d)) break;
      }
      break;
    case KEY_ALT_F: ListWindowFind(w, true); *key = 0; return;
    case KEY_ALT_N: ListWindowFind(w, false); *key = 0; return;
    default: {
      bool cancelled = false;
      std::string device = DeviceOfKey(e, k, cancelled);
      if (device.empty()) {
        if (cancelled) *key = 0;
        return;   // the engine's keys
      }
      e.device = device;
      if (device != "*") ResolveConflict(s, e, before, device);
      break;
    }
  }
  e.device.resize(std::min(e.device.size(), DEVICE_TEXT_MAX));
  Show(s, e.name);
  *key = 0;
}

}  // namespace

std::vector<LOGON_ASN> AssignmentList(const AssignmentScreen& s) {
  std::vector<LOGON_ASN> list;
  for (const AssignmentEntry& e : s.rows)
    for (const std::string& d : Devices(e.device)) list.push_back({e.name, e.type, d});
  list.insert(list.end(), s.kept.begin(), s.kept.end());
  return list;
}

bool AssignmentScreenOpen(AssignmentScreen& s, std::string_view domain, std::string_view user) {
  s.domain = std::string(domain);
  s.user = std::string(user);
  s.rows.clear();
  s.kept.clear();
  s.stored = false;
  PleaseWait("", BusyColour);
  s.lastRc = Fill(s);
  if (s.lastRc != 0) {
    s.rows.clear();
    s.kept.clear();
    return false;
  }
  ListWindow* w = ListWindowCreate();
  s.window = w;
  w->frameTop = 2;
  w->frameBottom = static_cast<uint16_t>(ScreenRows - 4);
  w->frameLeft = 3;
  w->frameRight = 76;
  w->headerRow = 4;
  w->separator1 = 5;
  w->separator2 = static_cast<int16_t>(ScreenRows - 7);
  w->listTop = 6;
  w->listBottom = static_cast<uint16_t>(ScreenRows - 8);
  w->listLeft = 4;
  w->listRight = 75;
  w->options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR;
  w->title = " Assign Aliases for UserId: " + s.user + " ";
  w->keyBar = KeyBarCreate();
  for (const auto& [label, key] : std::vector<std::pair<std::string, int>>{
           {"~ESC~", KEY_ESC}, {"~RETURN~ Execute", KEY_ENTER}, {"~SPACE~ Del", KEY_SPACE},
           {"~ALT-M~ulti Drive", KEY_ALT_M}, {"~ALT-F~ind", KEY_ALT_F}, {"~ALT-N~ext", KEY_ALT_N},
           {"~F5~ Refresh Sort", KEY_F5}})
    KeyBarAdd(w->keyBar, label, key);
  w->preKey = PreKey;
  w->postKey = PostKey;
  w->screenData = &s;
  s.columns = ListColumns<AssignmentEntry>{};
  s.columns.Hidden(&AssignmentEntry::domain).Hidden(&AssignmentEntry::type)
      .Text(&AssignmentEntry::name, "Alias", 8).Gap(1)
      .Text(&AssignmentEntry::device, "Device", 12).Gap(2).AutoWidth()
      .Text(&AssignmentEntry::serverText, "Server", 15).Gap(1)
      .Text(&AssignmentEntry::queue, "Queue", 12).Gap(1)
      .Text(&AssignmentEntry::remark, "Comment", 40).Gap(1)
      .Text(&AssignmentEntry::path, "Path", 128).Gap(2);
  s.columns.AddTo(w);
  ListWindowAllocate(w);
  w->fixedWidth = FIXED_WIDTH;
  Show(s, "");
  return true;
}

int AssignmentScreenRun(AssignmentScreen& s) {
  int key = 0;
  ListWindowRun(s.window, &key);
  return s.stored ? 0 : CANCELLED;
}

void AssignmentScreenClose(AssignmentScreen& s) {
  if (s.window != nullptr) ListWindowDestroy(s.window);
  s.window = nullptr;
  s.rows.clear();
  s.kept.clear();
}

int UserAliasAssignments(std::string_view domain, std::string_view user) {
  ScreenBuffer saved;
  SaveScreen(saved);
  AssignmentScreen s;
  int rc = AssignmentScreenOpen(s, domain, user) ? AssignmentScreenRun(s) : static_cast<int>(s.lastRc);
  AssignmentScreenClose(s);
  RestoreScreen(saved);
  return rc;
}
