// The home directory dialog: the account's home directory as drive, server
// and path, stored in the account and made on the server with full rights
// for the user.
#include "core/runtime/keys.h"
#include "net/accounts/account_queries.h"
#include "net/accounts/user_accounts.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_util.h"
#include "platform/lan/lan_access.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t USER_2_BUFFER = 8192;
constexpr uint32_t ACL_BUFFER = 65000;
constexpr size_t HOME_PATH_LEN = 256;

// The drive is a single letter, or "*" for a home directory that is stored as a plain \\server
// path.
struct HomeParts {
  std::string drive, server, path;   // path in its ":" form
};

bool Slash(char c) { return c == '\\' || c == '/'; }

// Takes both stored forms apart: "\\SRV1\C$\HOME\ANN" gives "*", "SRV1" and "C:\HOME\ANN", and
// "H:\SRV1\C$\HOME\ANN" gives the same with drive "H". An empty string gives three empty parts,
// and one that ends before the server gives only the drive.
HomeParts SplitHome(std::string_view home) {
  HomeParts p;
  if (home.empty()) return p;
  size_t at;
  if (Slash(home[0])) {
    p.drive = "*";
    at = 2;
  } else {
    p.drive = std::string(1, home[0]);
    at = 3;
  }
  if (at >= home.size()) return p;
  size_t end = at;
  while (end < home.size() && !Slash(home[end])) ++end;
  p.server = std::string(home.substr(at, end - at));
  if (end < home.size()) p.path = std::string(home.substr(end + 1));
  for (char& c : p.path)
    if (c == '$') c = ':';
  return p;
}

// Undoes the last step of SplitHome: "C:\HOME" becomes "C$\HOME". The account record and
// MakeServerDirectory get this form, the access list calls the one with ":".
std::string DollarForm(std::string path) {
  for (char& c : path)
    if (c == ':') c = '$';
  return path;
}

// Grants the user every right on path of \\server.  A directory whose access
// list already names another user asks before the user is added to it.
void GrantHomeRights(const std::string& server, const std::string& path, std::string_view user) {
  std::string target = "\\\\" + server;
  ACCESS_INFO_1 acl;
  uint32_t avail = 0;
  APIRET rc = NetAccessGetInfo(target, path, 1, ACL_BUFFER, acl, avail);
  ACCESS_LIST entry{std::string(user), ACCESS_RIGHTS};
  // The path has no access record yet, so one is made with this user as its only entry. Any other
  // error ends the grant below.
  if (rc == NERR_ACFNotFound) {
    ACCESS_INFO_1 fresh;
    fresh.acc1_resource_name = path;
    fresh.acc1_list.push_back(entry);
    if (APIRET a = NetAccessAdd(target, 1, fresh, ACL_BUFFER)) ReportError(a, path);
    return;
  }
  if (rc != 0) {
    ReportError(rc, path);
    return;
  }
  for (ACCESS_LIST& e : acl.acc1_list) {
    // Group entries are passed over, so a group with the same name is not taken for the user.
    if (e.acl_access & ACCESS_GROUP) continue;
    if (NetUpper(e.acl_ugname) == NetUpper(user)) {
      e.acl_access = static_cast<uint16_t>(e.acl_access | ACCESS_RIGHTS);
      if (APIRET s = NetAccessSetInfo(target, path, 1, acl, ACL_BUFFER, PARMNUM_ALL)) ReportError(s, path);
      return;
    }
  }
  // Reached only when the user has no entry yet. The question names just the first other user and
  // is asked once; a list with no entries but groups is extended without asking.
  for (const ACCESS_LIST& e : acl.acc1_list) {
    if (e.acl_access & ACCESS_GROUP) continue;
    std::string text = path + "|belongs to " + e.acl_ugname + "||Give " + std::string(user) + " all rights to it too ?";
    if (MessageBox(text, 'N', WarnColour, 4) != 'Y') return;
    break;
  }
  acl.acc1_list.push_back(entry);
  if (APIRET s = NetAccessSetInfo(target, path, 1, acl, ACL_BUFFER, PARMNUM_ALL)) ReportError(s, path);
}

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

}  // namespace

// Returns 0 once the account is stored, CANCELLED when the box is left without Enter, or the NET
// code of a failed read or write of the account. Trouble with the directory or its rights comes
// after the store and does not alter the 0.
int HomeDirectoryDialog(std::string_view server, std::string_view user) {
  USER_INFO_2 rec;
  uint32_t avail = 0;
  if (APIRET rc = NetUserGetInfo(server, user, USER_2_BUFFER, rec, avail)) {
    ReportError(rc, user);
    return static_cast<int>(rc);
  }
  HomeParts p = SplitHome(rec.usri2_home_dir);
  // Only the drive is carried over from another account: its server and
  // path are that account's, never this one's.
  if (p.drive.empty()) p.drive = Accounts.homeDrive;
  // The dialog edits these strings in place at a fixed width, so they are padded here and trimmed
  // again once the box has closed.
  std::string drive = PadRight(p.drive, 1), srv = PadRight(p.server, CNLEN), path = PadRight(p.path, HOME_PATH_LEN);

  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame(" Set Homedirectory ", BoxColour, 60, 16);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  int c = r.left + 3;
  Label("UserId :", r.top + 3, c);
  Label(rec.usri2_name, r.top + 3, c + 9);
  Label("Comment:", r.top + 5, c);
  Label(rec.usri2_usr_comment, r.top + 5, c + 9);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  Label("Drive  :", r.top + 7, c);
  DialogField(drive, r.top + 7, c + 9, "@!@X@B$*");
  Label("Server :", r.top + 9, c);
  DialogField(srv, r.top + 9, c + 9, "@!@B@C@S10");
  Label("Path   :", r.top + 11, c);
  DialogField(path, r.top + 11, c + 9, "@!@B@S45");
  int key = DialogRun(1);
  FreeButtons(buttons);
  RestoreScreen(saved);
  if (key != KEY_ENTER) return CANCELLED;

  drive = TrimRight(drive);
  srv = TrimRight(srv);
  path = TrimRight(path);
  // Server and path count only together; if either is blank, the home directory is cleared. "H",
  // "SRV1" and "C:\HOME\ANN" are stored as "H:\SRV1\C$\HOME\ANN", and with "*" or no drive as
  // "\\SRV1\C$\HOME\ANN".
  if (!srv.empty() && !path.empty()) {
    if (drive.empty()) drive = "*";
    Accounts.homeDrive = drive;
    rec.usri2_home_dir = (drive == "*" ? std::string("\\\\") : drive + ":\\") + srv + "\\" + DollarForm(path);
  } else {
    rec.usri2_home_dir.clear();
  }
  if (APIRET rc = NetUserSetInfo(server, user, rec, USER_INFO_2_SIZE, PARMNUM_ALL)) {
    ReportError(rc, user);
    return static_cast<int>(rc);
  }
  // Rights are granted only after MakeServerDirectory has returned 0.
  if (!rec.usri2_home_dir.empty() && MakeServerDirectory(srv, DollarForm(path)) == 0) GrantHomeRights(srv, path, user);
  return 0;
}
