/*
 * Lists a server's groups and handles the keys that add, edit and delete them or work on their
 * members. GroupsSetUp fills in the look, the columns and the callbacks; the list then gets its
 * rows from build, its order from GroupLess and its key handling from GroupsKey, whose answer says
 * whether the rows are read again. The member keys go through GroupHooks, whose pointers are null
 * until they are assigned. The callbacks capture the screen by reference, so it must stay in place
 * while the list is in use.
 */
#include "net/resources/groups_list.h"

#include <vector>

#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/resources_common.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t GROUP_RECORD_SIZE = GROUP_INFO_1_SIZE;
// The comment field starts 13 columns from the left edge and is MAXCOMMENTSZ wide; the extra 16
// leave room for the label and the right border.
constexpr int DIALOG_WIDTH = static_cast<int>(MAXCOMMENTSZ) + 16, DIALOG_HEIGHT = 12;

bool GroupLess(const GROUP_INFO_1& a, const GROUP_INFO_1& b) {
  return UpperStr(a.grpi1_name.substr(0, GNLEN)) < UpperStr(b.grpi1_name.substr(0, GNLEN));
}

void GroupsPreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) { NetScreenPreKey<GROUP_INFO_1>(w, key, ev); }

void NotAvailable() { OkBox("Choosing accounts is not available.", BoxColour); }

NetKey GroupsKey(GroupsScreen& s, int key, const GROUP_INFO_1* current) {
  ListWindow* w = s.window;
  switch (key) {
    case 'a': case 'A': {
      APIRET rc = 0;
      ResourceOver(w, [&] { rc = GroupDialog(s.look.server, "", "", true); });
      // GroupDialog returns 0 only after a store, so a cancelled dialog does not cost another
      // reading of the list.
      return rc == 0 ? NetKey::Refill : NetKey::Done;
    }
    case 'e': case 'E': {
      APIRET rc = 0;
      ResourceOver(w, [&] { rc = GroupDialog(s.look.server, current->grpi1_name, current->grpi1_comment, false); });
      return rc == 0 ? NetKey::Refill : NetKey::Done;
    }
    case 'd': case 'D': {
      std::string name = current->grpi1_name;
      if (!ResourceAsk(name + "||" + current->grpi1_comment + "||Delete GroupId ?")) return NetKey::Done;
      if (APIRET rc = NetGroupDel(s.look.server, name)) ReportError(rc, "");
      // The list is read again after a failed delete too, so it shows what the server holds now.
      return NetKey::Refill;
    }
    case 'v': case 'V': {
      if (GroupHooks().viewMembers == nullptr) {
        NotAvailable();
        return NetKey::Done;
      }
      std::string name = current->grpi1_name;
      ResourceOver(w, [&] { GroupHooks().viewMembers(s.look.server, name, "Users for Group: " + name); });
      return NetKey::Done;
    }
    case 's': case 'S': {
      std::string name = current->grpi1_name;
      ResourceOver(w, [&] { SelectGroupMembers(s.look.server, name); });
      return NetKey::Done;
    }
    default:
      return NetKey::Ignored;
  }
}

}  // namespace

// One static object serves the whole program. The caller gets a reference, so assigning a member
// here installs the hook for every group screen.
GroupUserHooks& GroupHooks() {
  static GroupUserHooks hooks;
  return hooks;
}

void GroupsSetUp(GroupsScreen& s, std::string_view server) {
  s.look.server = std::string(server);
  s.look.title = "Groups";
  s.look.keys = {{"~Print", 'P'}, {"~Add", 'A'}, {"~Edit", 'E'}, {"~Del", 'D'}, {"~View Users", 'V'},
                 {"~Select Users", 'S'}, {"~Find", 'F'}, {"~Next Find", 'N'}};
  s.look.positionLabel = "Group:";
  s.look.enterKey = 'V';
  s.look.endOnFailure = true;
  s.columns.Text(&GROUP_INFO_1::grpi1_name, "GroupId", 20).Text(&GROUP_INFO_1::grpi1_comment, "Comment", 48);
  // ERROR_MORE_DATA counts as success: the rows that were returned are shown and the status line
  // tells how many, as in "120 of 300 groups". Any other result clears that line. The window is
  // tested because a reading can happen while there is none.
  s.build = [&s](std::vector<GROUP_INFO_1>& rows) -> APIRET {
    uint32_t read = 0, total = 0;
    APIRET rc = NetGroupEnum(s.look.server, RES_ENUM_BUFFER, rows, read, total);
    if (s.window != nullptr)
      s.window->status = rc == ERROR_MORE_DATA ? std::to_string(read) + " of " + std::to_string(total) + " groups" : "";
    return rc == ERROR_MORE_DATA ? 0 : rc;
  };
  s.less = GroupLess;
  s.keyOf = [](const GROUP_INFO_1& g) { return g.grpi1_name; };
  s.onKey = [&s](NetScreen<GROUP_INFO_1>&, int key, const GROUP_INFO_1* current) { return GroupsKey(s, key, current); };
}

bool GroupsOpen(GroupsScreen& s) { return ResourceOpen(s, GroupsPreKey); }

APIRET GroupsList(std::string_view server) {
  ActiveTarget = std::string(server);
  GroupsScreen s;
  GroupsSetUp(s, server);
  return ResourceRun(s, GroupsPreKey);
}

// Repeats until the store succeeds or the user leaves. The two texts live outside the loop, which
// is what brings typed values back after a failure; they are padded to full length because the
// dialog edits them in place.
APIRET GroupDialog(std::string_view server, std::string_view group, std::string_view comment, bool add) {
  std::string name = PadRight(group.substr(0, GNLEN), static_cast<int>(GNLEN));
  std::string text = PadRight(comment.substr(0, MAXCOMMENTSZ), static_cast<int>(MAXCOMMENTSZ));
  const std::string title = std::string(add ? " Add" : " Edit") + " Group Account ";
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame("", BoxColour, DIALOG_WIDTH, DIALOG_HEIGHT);
    uint8_t old = SetAttr(BoxColour);
    // Centres the title: in a box from column 10 to 69, which is 60 wide, the 19 characters of the
    // Add title start at 10 + (60 - 19) / 2 = 30.
    WriteStrAt(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
    WriteStrAt("GroupId :", r.top + 3, r.left + 3);
    WriteStrAt("Comment :", r.top + 5, r.left + 3);
    if (!add) WriteStrAt(TrimRight(name), r.top + 3, r.left + 13);
    SetAttr(old);
    ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
    // The name is a field only when adding. When editing it is drawn as plain text above, because
    // it is the key the change is stored under.
    if (add) DialogField(name, r.top + 3, r.left + 13, "@!@B");
    DialogField(text, r.top + 5, r.left + 13, "");
    int key = DialogRun(1);
    FreeButtons(buttons);
    // The screen is put back in every pass and before an error box, so repeated passes do not draw
    // over each other.
    RestoreScreen(saved);
    if (key != KEY_ENTER) return static_cast<APIRET>(CANCELLED);
    GROUP_INFO_1 g;
    g.grpi1_name = ResourceTrim(name);
    g.grpi1_comment = ResourceTrim(text);
    APIRET rc = add ? NetGroupAdd(server, g, GROUP_RECORD_SIZE)
                    : NetGroupSetInfo(server, g.grpi1_name, g, GROUP_RECORD_SIZE, PARMNUM_ALL);
    if (rc == 0) return 0;
    ReportError(rc, "");
  }
}

APIRET SelectGroupMembers(std::string_view server, std::string_view group) {
  // The members are read whole first: storing a list made from a part of
  // them would drop the others from the group.
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  APIRET rc = NetGroupGetUsers(server, group, RES_ENUM_BUFFER, users, read, total);
  // A successful call can still report fewer entries than exist: 40 read of 55 becomes
  // ERROR_MORE_DATA and stops the change here.
  if (rc == 0 && read < total) rc = ERROR_MORE_DATA;
  if (rc != 0) {
    ReportError(rc, std::string(group));
    return rc;
  }
  if (GroupHooks().chooseMembers == nullptr) {
    NotAvailable();
    return static_cast<APIRET>(CANCELLED);
  }
  std::vector<std::string> members;
  for (const USER_INFO_0& u : users) members.push_back(u.usri0_name);
  int chosen = GroupHooks().chooseMembers(std::string(server), std::string(group), members);
  // chooseMembers has already reported its own failures, so the code is passed on without a
  // message.
  if (chosen != 0) return static_cast<APIRET>(chosen);
  std::vector<USER_INFO_0> list;
  for (const std::string& m : members) list.push_back({m});
  // This call replaces the whole membership, so the list must hold the members that stay as well
  // as the new ones.
  rc = NetGroupSetUsers(server, group, list, static_cast<uint32_t>(USER_INFO_0_SIZE * list.size()),
                        static_cast<uint32_t>(list.size()));
  if (rc != 0) ReportError(rc, "");
  return rc;
}
