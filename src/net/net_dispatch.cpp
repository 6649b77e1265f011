/*
 * Turns a Net command number into a running screen: a fixed table gives the number's kind, and the
 * function to run is then fetched from the registrations by the same number. Manage screens run
 * inside the server-prompt loop, while plain commands run once with the entry path. More Options
 * passes numbers of its own to the same two helpers. The screen is saved and restored around the
 * whole run, so the helpers need not clean up behind themselves.
 */
#include "net/net_dispatch.h"

#include <string>

#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/net_screen.h"
#include "net/server_prompt.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t WHO_AM_I_BUFFER = 4096;
constexpr size_t WHO_AM_I_WIDTH = 12;

// Access differs from Command only in that its path goes through AccessPath first.
enum class Kind { Manage, Command, Access, MoreOptions, WhoAmI };

struct NetMenuCommand {
  int command;
  Kind kind;
  const char* name;  // the Manage title's subject, or the command's name
};

// NetDispatch ignores a number that is not listed here, even if something registered for it. The
// popup's NET_ numbers are left out because MoreOptionsPopup runs them directly.
constexpr NetMenuCommand NET_COMMANDS[] = {
    {KEY_ALT_F1, Kind::Command, "Local Connections"},
    {KEY_ALT_F2, Kind::Command, "Users"},
    {KEY_ALT_F3, Kind::Manage, "Groups"},
    {KEY_ALT_F4, Kind::Manage, "Aliased Resources"},
    {KEY_ALT_F5, Kind::Manage, "Shared Netnames"},
    {KEY_ALT_F6, Kind::Manage, "Applications"},
    {KEY_ALT_F7, Kind::Manage, "Open Files"},
    {KEY_ALT_F8, Kind::Manage, "Sessions"},
    {KEY_ALT_F9, Kind::Access, "Access & Size Control"},
    {KEY_ALT_F10, Kind::Command, "Execute Net Admin"},
    {KEY_ALT_F11, Kind::Manage, "Queues"},
    {KEY_ALT_F12, Kind::MoreOptions, "More Options"},
    {KEY_NET_WHO_AM_I, Kind::WhoAmI, "Who am I"},
    {KEY_NET_LOGON, Kind::Command, "Logon"},
    {KEY_NET_LOGOFF, Kind::Command, "Logoff"},
};

const NetMenuCommand* Find(int command) {
  for (const NetMenuCommand& c : NET_COMMANDS)
    if (c.command == command) return &c;
  return nullptr;
}

// Only ever lengthens: text longer than width comes back whole.
std::string PadTo(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The prompt, then the registered screen with the target (or the box
// saying it is missing), until the prompt is left with Esc.
void ManageLoop(int command, const std::string& title, const std::string& entryPath) {
  // The look-up is made after each confirmed server, so a missing screen shows its box and then
  // the prompt comes back.
  NetManage(title, PromptForTarget, [&](const std::string& target) {
    if (NetManageFn screen = NetManageScreenFor(command)) screen(target, entryPath);
    else NetNotAvailable(title);
  });
}

void RunCommand(int command, std::string_view name, const std::string& entryPath) {
  if (NetCommandFn fn = NetCommandFor(command)) fn(entryPath);
  else NetNotAvailable(name);
}

// The access control screen takes a path of the program's forms: one
// with neither a leading "\" nor a drive gets the "\".
std::string AccessPath(std::string_view entryPath) {
  // "DATA\X" becomes "\DATA\X" and an empty path becomes "\", while "C:\DATA" and "\\SRV\DATA"
  // stay as they are.
  std::string path(entryPath);
  bool rooted = !path.empty() && path[0] == '\\';
  bool drive = path.size() >= 2 && path[1] == ':';
  if (!rooted && !drive) path.insert(0, 1, '\\');
  return path;
}

}  // namespace

void NetNotAvailable(std::string_view what) {
  std::string text(what);
  text += "||This function is not available yet.";
  OkBox(text, BoxColour);
}

void ShowWhoAmI() {
  WKSTA_INFO_10 info;
  uint32_t avail = 0;
  APIRET rc = NetWkstaGetInfo("", 10, WHO_AM_I_BUFFER, info, avail);
  if (rc != NO_ERROR) {
    ReportError(rc, "");
    return;
  }
  std::string text = "Workstation  : " + PadTo(info.wki10_computername, WHO_AM_I_WIDTH) +
                     "||User ID      : " + PadTo(info.wki10_username, WHO_AM_I_WIDTH) +
                     "||Logon Domain : " + PadTo(info.wki10_logon_domain, WHO_AM_I_WIDTH);
  OkBox(text, BoxColour);
}

void MoreOptionsPopup() {
  ChoicePopupSpec spec;
  spec.title = " More KELDAR/2 Options ";
  spec.items = {"     Wide ~Userlist",
                "     ~Queue Summary",
                "     ~ACLs for Drives,Pipes,Print,Comm    ",
                "     Managing ~Server Accounts",
                "     Change ~Password",
                "     ~Netbios Status"};
  // One letter for each item, in the same order; a new item needs its letter here and a case
  // below.
  spec.keys = {'U', 'Q', 'A', 'S', 'P', 'N'};
  switch (ChoicePopup(spec)) {
    case 'U': ManageLoop(NET_WIDE_USERLIST, "Wide Userlist", ""); break;
    case 'Q': RunCommand(NET_QUEUE_SUMMARY, "Queue Summary", ""); break;
    case 'A': RunCommand(NET_SPECIAL_ACLS, "ACLs for Drives, Pipes, Print, Comm", ""); break;
    case 'S': RunCommand(NET_SERVER_ACCOUNTS, "Managing Server Accounts", ""); break;
    case 'P': RunCommand(NET_CHANGE_PASSWORD, "Change Password", ""); break;
    case 'N': RunCommand(NET_NETBIOS_STATUS, "Netbios Status", ""); break;
    default: break;
  }
}

void NetDispatch(int command, std::string_view entryPath) {
  const NetMenuCommand* c = Find(command);
  // Leaves before the save, so an unknown number does not touch the screen.
  if (c == nullptr) return;
  ScreenBuffer saved;
  SaveScreen(saved);
  // The registered functions take a std::string, and the copy keeps the path valid while a screen
  // runs, whatever happens to the caller's text.
  const std::string path(entryPath);
  switch (c->kind) {
    case Kind::Manage: ManageLoop(command, std::string("Manage ") + c->name, path); break;
    case Kind::Command: RunCommand(command, c->name, path); break;
    case Kind::Access: RunCommand(command, c->name, AccessPath(path)); break;
    case Kind::MoreOptions: MoreOptionsPopup(); break;
    case Kind::WhoAmI: ShowWhoAmI(); break;
  }
  // Each case must break to reach this line; a return inside the switch would leave the command's
  // screen standing.
  RestoreScreen(saved);
}
