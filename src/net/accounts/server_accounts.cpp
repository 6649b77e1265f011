// The server accounts of a domain: the members of SERVERS on a chosen
// server in a boxed list, added, edited and deleted, the list read again
// after every change with the cursor kept in its place.
#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_details.h"
#include "net/net_context.h"
#include "net/net_screen.h"
#include "net/server_prompt.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_util.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/list_helpers.h"
#include "ui/screen.h"

namespace {

// Prompts for a server, reads the members of SERVERS there with one account look-up per member,
// and runs a boxed list over them. ServerAccounts loops on the prompt and RunServer loops on the
// read: each pass builds a new list screen, and a command that changes an account sets a flag and
// ends the screen, which brings on the next read. ServerAccountDialog serves both add and edit and
// puts the stored account into SERVERS, which is what makes it show up in the list.
constexpr uint32_t MEMBERS_BUFFER = 8192;
constexpr uint32_t LIST_RECORD_BUFFER = 8192;
constexpr uint32_t DIALOG_BUFFER = 4096;
constexpr int MSG_NO_ENTRIES = 2118;
constexpr size_t SERVER_NAME_WIDTH = 15;
constexpr size_t COMMENT_WIDTH = 48;
constexpr uint16_t SERVER_FLAGS = 0x0023;
constexpr const char* SERVERS_GROUP = "SERVERS";

struct ServerAccountRow {
  std::string line, name;
};

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

// groupFailed is set only when the group itself cannot be read. A member whose own look-up fails
// is reported and left out, and the result is still 0, so rows may come back shorter than the
// group or empty.
APIRET ReadMembers(const std::string& target, std::vector<ServerAccountRow>& rows, bool& groupFailed) {
  std::vector<USER_INFO_0> members;
  uint32_t read = 0, total = 0;
  APIRET rc = NetGroupGetUsers(target, SERVERS_GROUP, MEMBERS_BUFFER, members, read, total);
  // ERROR_MORE_DATA is let through: the members that were returned are still looked up and listed.
  if (rc != 0 && rc != ERROR_MORE_DATA) {
    ReportError(rc, "");
    groupFailed = true;
    return rc;
  }
  for (const USER_INFO_0& m : members) {
    USER_INFO_2 u;
    uint32_t avail = 0;
    if (APIRET one = NetUserGetInfo(target, m.usri0_name, LIST_RECORD_BUFFER, u, avail)) {
      ReportError(one, m.usri0_name);
      continue;
    }
    // The name is padded to 16 columns so that the comment begins under "Comment" in the column
    // heading. The bare name is kept beside the line because the edit and delete commands need it
    // unpadded.
    rows.push_back({PadRight(PadRight(u.usri2_name, 16) + u.usri2_full_name, 64), u.usri2_name});
  }
  return 0;
}

// changed is only ever set to true here. A refused question or a failed delete leaves it alone,
// and the list stays open without a new read.
void DeleteAccount(const std::string& target, const std::string& name, bool& changed) {
  if (MessageBoxSized("Delete Server Account: " + name + " ?", 'N', WarnColour, 4, 44, 0) != 'Y') return;
  ScreenBuffer saved;
  SaveScreen(saved);
  PleaseWait("", BoxColour);
  APIRET rc = NetUserDel(target, name);
  RestoreScreen(saved);
  if (rc != 0) ReportError(rc, "");
  else changed = true;
}

// The box of one server until the user leaves it: false when the list
// could not be read (or was empty) and the prompt comes back.
void RunServer(const std::string& target) {
  // Lives outside the loop so that the position outlasts the list screen, which is built anew in
  // each pass.
  int16_t cursor = 0;
  for (;;) {
    {
      ScreenBuffer saved;
      SaveScreen(saved);
      PleaseWait("Searching " + target, BoxColour);
      RestoreScreen(saved);
    }
    bool groupFailed = false;
    std::vector<ServerAccountRow> rows;
    ReadMembers(target, rows, groupFailed);
    // ReadMembers has already reported this failure, so no second message is shown.
    if (groupFailed) return;
    if (rows.empty()) {
      ShowMessage(MSG_NO_ENTRIES, "", 0);
      return;
    }
    ListScreenFrame(target, "Managing Server Accounts", 5);
    NetScreen<ServerAccountRow> s;
    NetScreenBox& b = s.look.box;
    b.top = 3;
    // With 25 screen rows the bottom is 3 + 25 - 8 - 1 = 19 and the list ends at 16; with 80
    // columns the box runs from 5 to 74, which is 70 columns.
    b.bottom = static_cast<uint16_t>(3 + ScreenRows - 8 - 1);
    b.left = static_cast<uint16_t>((ScreenCols - 70) / 2);
    b.right = static_cast<uint16_t>(b.left + 69);
    b.headerRow = 4;
    b.listTop = 6;
    b.listBottom = static_cast<uint16_t>(b.bottom - 3);
    s.look.server = target;
    s.look.boxTitle = PadRight("Server Accounts on " + NetBareServer(target), 63);
    s.look.options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR;
    s.look.keys = {{"~Print", 'P'}, {"~Edit", 'E'}, {"~Add", 'A'}, {"~Delete", 'D'}, {"~Find", 'F'}, {"~Next Find", 'N'}};
    s.look.positionLabel = "";
    s.look.enterKey = 'E';
    s.columns.Text(&ServerAccountRow::line, "Servername      Comment", 64);
    // The rows were read before the screen opened, so that a failed or empty read could return
    // first; here they are only handed over. The references stay valid because rows and s belong
    // to the same pass.
    s.build = [&rows](std::vector<ServerAccountRow>& out) -> APIRET {
      out = rows;
      return 0;
    };
    // The line begins with the padded name, so this orders by name without regard to case.
    s.less = [](const ServerAccountRow& x, const ServerAccountRow& y) { return UpperStr(x.line) < UpperStr(y.line); };
    bool changed = false;
    s.onKey = [&target, &changed](NetScreen<ServerAccountRow>&, int key, const ServerAccountRow* current) {
      const std::string server = TargetName();
      (void)target;
      switch (key) {
        case 'A':
          // Only a result of 0 ends the screen and brings a new read; Esc or a failure goes back
          // to the list as it stands.
          changed = ServerAccountDialog(server, "") == 0;
          return changed ? NetKey::End : NetKey::Done;
        case 'E':
          changed = ServerAccountDialog(server, current->name) == 0;
          return changed ? NetKey::End : NetKey::Done;
        case 'D':
          DeleteAccount(server, current->name, changed);
          return changed ? NetKey::End : NetKey::Done;
        default:
          return NetKey::Ignored;
      }
    };
    if (!NetScreenOpen(s)) return;
    // The new list may be shorter. With the cursor on 4 of five entries and that one deleted,
    // entryCount is 4 and the cursor moves to 3.
    if (cursor < s.window->entryCount) s.window->cursor = cursor;
    else s.window->cursor = static_cast<int16_t>(std::max(0, s.window->entryCount - 1));
    NetScreenLoop(s);
    // Taken while the window is still open, for the next pass.
    cursor = s.window->cursor;
    NetScreenClose(s);
    if (!changed) return;
  }
}

}  // namespace

// An empty name means add. Returns 0, CANCELLED, or the failing code, which has already been
// reported.
int ServerAccountDialog(std::string_view server, std::string_view name) {
  const bool add = name.empty();
  USER_INFO_2 rec;
  if (!add) {
    uint32_t avail = 0;
    if (APIRET rc = NetUserGetInfo(server, name, DIALOG_BUFFER, rec, avail)) {
      ReportError(rc, name);
      return static_cast<int>(rc);
    }
  }
  std::string nameField = PadRight(add ? std::string() : rec.usri2_name, static_cast<int>(SERVER_NAME_WIDTH));
  std::string comment = PadRight(rec.usri2_full_name.substr(0, COMMENT_WIDTH), static_cast<int>(COMMENT_WIDTH));
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame("", BoxColour, 64, 10);
    const std::string title = std::string(add ? " Add" : " Edit") + " Server Account ";
    Label(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
    ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
    Label("Servername :", r.top + 2, r.left + 2);
    if (add) DialogField(nameField, r.top + 2, r.left + 15, "@!@B");
    else Label(TrimRight(nameField), r.top + 2, r.left + 15);
    Label("Comment    :", r.top + 4, r.left + 2);
    DialogField(comment, r.top + 4, r.left + 15, "@C");
    int key = DialogRun(1);
    FreeButtons(buttons);
    RestoreScreen(saved);
    if (key != KEY_ENTER) return CANCELLED;
    // Starts from the record as read, so that on an edit the fields the dialog does not show go
    // back with the values they had.
    USER_INFO_2 send = rec;
    send.usri2_name = TrimLeft(TrimRight(nameField));
    send.usri2_full_name = TrimLeft(TrimRight(comment));
    send.usri2_acct_expires = NET_TIME_NEVER;
    send.usri2_max_storage = -1;
    APIRET rc = 0;
    if (add) {
      // A blank name brings the dialog up again, with the comment kept as typed.
      if (send.usri2_name.empty()) continue;
      send.usri2_priv = USER_PRIV_USER;
      send.usri2_flags = SERVER_FLAGS;
      send.usri2_usr_comment = "System-ID - Server";
      send.usri2_password.clear();
      rc = NetUserAdd(server, send, DIALOG_BUFFER);
    } else {
      rc = NetUserSetInfo(server, name, send, DIALOG_BUFFER, PARMNUM_ALL);
    }
    if (rc == 0) {
      // Runs after an edit as well as an add. The list handed over names SERVERS alone, so it
      // becomes the account's whole set of assigned groups.
      std::vector<GROUP_INFO_0> groups(1);
      groups[0].grpi0_name = SERVERS_GROUP;
      rc = NetUserSetGroups(server, send.usri2_name, groups, DIALOG_BUFFER, 1);
    }
    if (rc != 0) {
      ReportError(rc, name);
      return static_cast<int>(rc);
    }
    return 0;
  }
}

void ServerAccounts(const std::string&) {
  for (;;) {
    std::string target;
    if (PromptForTarget("Managing Server Accounts", target) != 0) return;
    RunServer(target);
  }
}
