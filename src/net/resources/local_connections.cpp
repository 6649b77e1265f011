/*
 * Lists this workstation's network connections and handles the keys that add or delete one, set
 * the refresh interval or pick a drive. The rows come from NetUseEnum, and LocalKey tells the list
 * what to do after a key. AddConnectionDialog shows its form until a connection is made or the
 * form is left; AddConnectionHook turns the pick-list keys into codes that end one showing of the
 * form, and the same field contents go into the next. A drive picked with Enter is made current
 * only after the list has ended.
 */
#include "net/resources/local_connections.h"

#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/resources_common.h"
#include "net/resources/shares_list.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t USE_ADD_BUFFER = 4096;
constexpr int ADD_WIDTH = 70, ADD_HEIGHT = 14;
constexpr size_t DEVICE_LEN = 8, SERVER_LEN = 15, NETNAME_LEN = 12, PASSWORD_LEN = 16;

// Orders by type and then by local name. Deviceless connections have an empty local name, so they
// come first within their type.
bool UseLess(const UseRow& a, const UseRow& b) {
  std::string x = UpperStr(a.type.substr(0, 8)), y = UpperStr(b.type.substr(0, 8));
  if (x != y) return x < y;
  return a.local.substr(0, 15) < b.local.substr(0, 15);
}

void LocalPreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  NetScreenPreKey<UseRow>(w, key, ev);
  ResourceShowInterval(w);
  ResourceStatusRight(w, w->hBarRow + 1, "Connections: " + PadLeft(std::to_string(w->entryCount), 5));
}

NetKey LocalKey(LocalConnectionsScreen& s, int key, const UseRow* current) {
  ListWindow* w = s.window;
  // The setup turns off the screen's own refusal on an empty list, so it is done here, before
  // current is dereferenced. Add needs no row and is let through.
  if (ResourceRefuseOnEmpty(w, key, "A")) return NetKey::Done;
  switch (key) {
    case 't': case 'T':
      ResourceEditInterval(w);
      return NetKey::Done;
    case 'a': case 'A': {
      ResourceOver(w, [] { AddConnectionDialog(); });
      // The list is read again even after a cancelled dialog, because the dialog may have deleted
      // an old connection before it was left.
      return NetKey::Refill;
    }
    case 'd': case 'D':
      // A deviceless connection has no local name, so it is deleted by its remote name.
      ResourceDeleteUse(current->local.empty() ? current->remote : current->local);
      return NetKey::Refill;
    case KEY_ENTER:
      // Only a disk connection with a drive ends the screen; on other rows Enter does nothing. The
      // letter is raised to upper case, so "x:" gives 'X', which the range test in
      // LocalConnections relies on.
      if (current->type == "DISK" && !ResourceTrim(current->local).empty()) {
        s.selectedDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(current->local[0])));
        return NetKey::End;
      }
      return NetKey::Done;
    default:
      return NetKey::Ignored;
  }
}

// Set each time the form is built and read by the hook, which gets only a field number to tell it
// where the cursor is.
int ServerFieldNumber = 0, NetnameFieldNumber = 0;
// A negative result ends the form, and its positive value reaches AddConnectionDialog. The added
// 1000 tells F2 on Netname from F2 on Server, since both are the same key. Other keys pass
// unchanged.
int AddConnectionHook(int key, std::string&, int field) {
  if ((key == KEY_F2 || key == KEY_F4) && field == ServerFieldNumber) return -key;
  if (key == KEY_F2 && field == NetnameFieldNumber) return -(KEY_F2 + 1000);
  return key;
}

// The fields are blanks of full length because the form edits them in place. One object serves all
// showings of the form, so a visit to a pick-list loses nothing typed.
struct AddConnectionFields {
  std::string device = std::string(DEVICE_LEN, ' ');
  std::string server = std::string(SERVER_LEN, ' ');
  std::string netname = std::string(NETNAME_LEN, ' ');
  std::string password = std::string(PASSWORD_LEN, ' ');
};

int RunAddConnection(AddConnectionFields& f, int firstField) {
  ScreenBuffer saved;
  SaveScreen(saved);
  ResourceDialog d = ResourceDialogFrame(" Add Connection ", ADD_WIDTH, ADD_HEIGHT,
                                         {{" ~Execute~ ", KEY_ENTER}, {" ~F2~ List ", KEY_F2},
                                          {" ~F4~ Retrieve Servers ", KEY_F4}, {" ~Cancel~ ", KEY_ESC}});
  const BoxRect& r = d.box;
  uint8_t old = SetAttr(BoxColour);
  int c = r.left + 20, fc = c + 11;
  WriteStrAt("Device   :", r.top + 2, c);
  WriteStrAt("Server   :", r.top + 4, c);
  WriteStrAt("(F2,F4)", r.top + 4, fc + 10);
  WriteStrAt("Netname  :", r.top + 6, c);
  WriteStrAt("(F2)", r.top + 6, fc + 10);
  WriteStrAt("Password :", r.top + 8, c);
  SetAttr(old);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), d.buttons.get(), AddConnectionHook);
  DialogField(f.device, r.top + 2, fc, "@!");
  ServerFieldNumber = DialogField(f.server, r.top + 4, fc, "@!@B@S8");
  NetnameFieldNumber = DialogField(f.netname, r.top + 6, fc, "@!@B@S8");
  DialogField(f.password, r.top + 8, fc, "@H@!@C@B");
  int key = DialogRun(firstField);
  FreeButtons(d.buttons);
  RestoreScreen(saved);
  return key;
}

// The server the dialog's field names: a nickname stands for its value,
// a blank field for this workstation.
std::string ServerOf(const AddConnectionFields& f) {
  // Leading backslashes are dropped because the remote name is built with its own: "\\srv1"
  // becomes "SRV1". The second test for an empty name also covers a lookup that left nothing.
  std::string server = ResourceTrim(f.server);
  while (!server.empty() && server.front() == '\\') server.erase(0, 1);
  if (!server.empty()) NicknameFor(server, static_cast<int>(CNLEN));
  if (server.empty()) server = ResourceComputerName();
  return UpperStr(server);
}

}  // namespace

ServerListHooks& LocalConnectionHooks() {
  static ServerListHooks hooks;
  return hooks;
}

std::string UseStatusText(uint16_t status) {
  switch (status) {
    case USE_OK: return "OK";
    case USE_PAUSED: return "Paused";
    case USE_SESSLOST: return "Disconnected";
    case USE_NETERR: return "Network error";
    case USE_RECONN: return "Reconnecting";
    default: return "?";
  }
}

uint16_t UseTypeOfDevice(std::string_view device) {
  // The length test must come first: "L:" is a drive, though its letter would make it a printer
  // below. "LPT1" gives print, "COM2" serial, and an empty device disk.
  if (device.size() < 3) return USE_DISKDEV;
  char first = static_cast<char>(std::toupper(static_cast<unsigned char>(device[0])));
  if (first == 'L') return USE_SPOOLDEV;
  if (first == 'C') return USE_CHARDEV;
  return USE_DISKDEV;
}

void LocalConnectionsSetUp(LocalConnectionsScreen& s) {
  s.look.server = "";
  s.look.title = "Local Connections";
  s.look.keys = {{"~RETURN~ Select Disk", KEY_ENTER}, {"~Print", 'P'}, {"~Add", 'A'}, {"~Delete", 'D'},
                 {"~F5~ Refresh", KEY_F5}, {"~Time", 'T'}};
  s.look.positionLabel = "";
  s.look.refuseOnEmpty = false;
  s.look.endOnFailure = true;
  RefreshInterval("Connections", s.look.refreshInterval, 0);
  s.columns.Text(&UseRow::status, "Status", 14)
      .Text(&UseRow::local, "Local", 9)
      .Text(&UseRow::remote, "Remote", 20)
      .Text(&UseRow::type, "Type", 5)
      .Short(&UseRow::refcount, "Opens", 3);
  s.build = [](std::vector<UseRow>& rows) -> APIRET {
    std::vector<USE_INFO_1> uses;
    uint32_t read = 0, total = 0;
    APIRET rc = NetUseEnum("", RES_ENUM_BUFFER, uses, read, total);
    for (const USE_INFO_1& u : uses)
      rows.push_back({UseStatusText(u.ui1_status), u.ui1_local, u.ui1_remote, ResourceTypeText(u.ui1_asg_type),
                      u.ui1_refcount, u.ui1_asg_type});
    return rc == ERROR_MORE_DATA ? 0 : rc;
  };
  s.less = UseLess;
  // Deviceless connections share the empty local name, so the remote name is needed to tell them
  // apart.
  s.keyOf = [](const UseRow& r) { return r.local + "|" + r.remote; };
  s.onKey = [&s](NetScreen<UseRow>&, int key, const UseRow* current) { return LocalKey(s, key, current); };
}

bool LocalConnectionsOpen(LocalConnectionsScreen& s) { return ResourceOpen(s, LocalPreKey); }

void LocalConnections() {
  LocalConnectionsScreen s;
  LocalConnectionsSetUp(s);
  ResourceRun(s, LocalPreKey);
  // selectedDrive stays 0 unless Enter picked a drive. DosSetDefaultDisk counts from 1 for A, so
  // 'C' gives 3.
  if (s.selectedDrive >= 'A' && s.selectedDrive <= 'Z') {
    if (APIRET rc = DosSetDefaultDisk(static_cast<uint32_t>(s.selectedDrive - 'A' + 1)))
      ReportError(rc, std::string(1, s.selectedDrive) + ":");
  }
}

APIRET AddConnectionDialog() {
  AddConnectionFields f;
  int first = 1;
  APIRET result = static_cast<APIRET>(CANCELLED);
  for (;;) {
    int key = RunAddConnection(f, first);
    first = 1;
    if (key == KEY_F2 || key == KEY_F4) {
      auto pick = key == KEY_F2 ? LocalConnectionHooks().knownServers : LocalConnectionHooks().retrievedServers;
      std::string name;
      if (pick == nullptr) {
        OkBox("The server lists are not available.", BoxColour);
      } else if (pick(name)) {
        OverlayText(f.server, PadRight(name.substr(0, SERVER_LEN), static_cast<int>(SERVER_LEN)), 0);
        // After a pick the cursor moves on to Netname; without one it goes back to Server.
        first = NetnameFieldNumber;
        continue;
      }
      first = ServerFieldNumber;
      continue;
    }
    if (key == KEY_F2 + 1000) {
      std::string netname;
      if (NetnameChooser(TargetName(ServerOf(f)), netname) == 0)
        OverlayText(f.netname, PadRight(netname.substr(0, NETNAME_LEN), static_cast<int>(NETNAME_LEN)), 0);
      first = NetnameFieldNumber;
      continue;
    }
    if (key != KEY_ENTER) {
      WipeText(f.password);
      return result;
    }
    std::string device = ResourceTrim(f.device);
    USE_INFO_1 use;
    use.ui1_local = device;
    // Builds the full remote name, for example "\\SRV1\TOOLS" from server srv1 and netname TOOLS.
    use.ui1_remote = "\\\\" + ServerOf(f) + "\\" + ResourceTrim(f.netname);
    use.ui1_asg_type = UseTypeOfDevice(device);
    use.ui1_password = ResourceTrim(f.password);
    APIRET rc = NetUseAdd("", use, USE_ADD_BUFFER);
    // The old connection has to be deleted before the device can be assigned again, hence the
    // second NetUseAdd. When the user declines or the delete fails, rc becomes CANCELLED, which
    // shows no error below and opens the form again.
    if (rc == ERROR_ALREADY_ASSIGNED) {
      result = 0;   // the list is read again whatever is answered
      if (ResourceAsk("Device: " + device + " already assigned !||Confirm new Assignment ?") &&
          ResourceDeleteUse(device) == 0)
        rc = NetUseAdd("", use, USE_ADD_BUFFER);
      else
        rc = static_cast<APIRET>(CANCELLED);
    }
    if (rc == 0) {
      WipeText(use.ui1_password);
      WipeText(f.password);
      return 0;
    }
    // The copy in use is wiped in every pass. The form keeps its password after a failed add, so
    // the user can try again, and it is wiped when the dialog returns.
    WipeText(use.ui1_password);
    if (rc != static_cast<APIRET>(CANCELLED)) ReportError(rc, "");
  }
}
