// The Applications screen: the public DOS and OS/2 definitions of a
// server with add, edit, copy, delete and the users' starter menus, or
// one user's selection of them, stored when the list is left with Enter.
#include <cctype>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/accounts/account_windows.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_apps.h"
#include "net/net_context.h"
#include "net/resources/apps.h"
#include "net/resources/resources_common.h"
#include "ui/boxes.h"
#include "ui/list_helpers.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

constexpr uint32_t APP_ENUM_BUFFER = 32000;
constexpr uint32_t USER_LIST_BUFFER = 32000;
constexpr uint32_t CHOOSER_BUFFER = 65000;
constexpr int MSG_NO_ENTRIES = 2104;
constexpr int MSG_NO_LEADING_DIGIT = 2120;
constexpr int PROGRESS_WIDTH = 50;
constexpr int PROGRESS_HEIGHT = 7;
constexpr int PROGRESS_USER_ROW = 3;

bool LeadingDigit(std::string_view id) { return !id.empty() && std::isdigit(static_cast<unsigned char>(id[0])); }

// The definitions of one type, appended in the server's order.
APIRET ReadDefinitions(const std::string& server, uint16_t type, std::vector<ApplicationEntry>& rows) {
  std::vector<APP_INFO_3> apps;
  uint32_t read = 0, total = 0;
  APIRET rc = NetAppEnum(server, "", 2, type, APP_ENUM_BUFFER, apps, read, total);
  if (rc != 0) return rc;
  for (APP_INFO_3& a : apps) {
    ApplicationEntry e;
    e.server = server;
    e.type = a.app2_app_type;
    e.id = a.app2_id;
    e.typeText = a.app2_app_type == APP_TYPE_DOS ? "DOS" : "OS/2";
    e.remark = a.app2_remark;
    e.command = a.app2_command;
    e.path = a.app2_prog_path;
    rows.push_back(std::move(e));
  }
  return 0;
}

// The marked rows in list order as a user's application list.
std::vector<USER_APP> MarkedApps(const ApplicationScreen& a) {
  std::vector<USER_APP> list;
  ListWindow* w = a.s.window;
  for (int i = 0; i < w->entryCount; ++i)
    if (ListWindowIsMarked(w, i)) {
      const ApplicationEntry* e = a.s.columns.RowAt(w, i);
      list.push_back({e->id, e->type});
    }
  return list;
}

// Marks the first row of each application of the user's list; an
// application the server no longer defines has no row and is dropped by
// the next store.
void MarkUserApps(ApplicationScreen& a) {
  ListWindow* w = a.s.window;
  ListWindowSetAllMarks(w, 0);
  for (const USER_APP& u : a.userApps)
    for (int i = 0; i < w->entryCount; ++i)
      if (a.s.columns.RowAt(w, i)->id == u.ua_id) {
        w->marks[static_cast<size_t>(i)] = 1;
        break;
      }
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
}

// True when the definition was deleted.
bool DeleteApplication(const ApplicationEntry& e) {
  if (MessageBox(e.id + "||" + e.remark + "||Delete Application", 'N', WarnColour, 4) != 'Y') return false;
  PleaseWait("", BusyColour);
  APIRET rc = NetAppDel(e.server, "", e.id);
  if (rc != 0) ReportError(rc, e.id);
  return rc == 0;
}

// Adds the marked applications to, or removes them from, the starter
// menus of the users the user marks.
void StarterMenus(ApplicationScreen& a, const ApplicationEntry& cursor) {
  std::vector<USER_APP> list = MarkedApps(a);
  if (list.empty()) {
    ShowMessage(MSG_NO_ENTRIES, "", 0);
    return;
  }
  ChoicePopupSpec spec;
  spec.title = " Users Starter Menu ";
  spec.items = {"  ~Add to menu", "  ~Remove from menu"};
  spec.keys = {'A', 'R'};
  int choice = ChoicePopup(spec);
  if (choice != 'A' && choice != 'R') return;
  UserChooserResult chosen;
  UserChooser(cursor.server, "", &chosen, choice == 'A' ? CHOOSE_ASSIGN : CHOOSE_REMOVE);
  if (chosen.key != KEY_ENTER || chosen.listed == 0) return;
  std::vector<std::string> names;
  for (const USER_APP& u : list) names.push_back(u.ua_id);
  ProgressBox progress("Processing UserId", PROGRESS_WIDTH, PROGRESS_HEIGHT);
  for (const UserChoice& u : chosen.users) {
    if (!u.marked) continue;
    progress.Line(PROGRESS_USER_ROW, 2, u.user);
    // Each operation reports its own failure; the next user is done all
    // the same.
    if (choice == 'A') AddUserApps(cursor.server, u.user, list);
    else RemoveUserApps(cursor.server, u.user, names);
    if (progress.CancelRequested()) break;
  }
}

NetKey PublicKey(ApplicationScreen& a, int key, const ApplicationEntry* e) {
  bool changed = false;
  if (e == nullptr) {
    // An empty list takes Esc, F5 (the frame's) and "A" only.
    if (key == 'A') {
      ApplicationDialog(ActiveTarget, "", true, changed);
      return changed ? NetKey::Refill : NetKey::Done;
    }
    RefuseKey();
    return NetKey::Done;
  }
  switch (key) {
    case 'D': return DeleteApplication(*e) ? NetKey::Refill : NetKey::Done;
    case KEY_ENTER:
    case 'E': ApplicationDialog(e->server, e->id, false, changed); return changed ? NetKey::Refill : NetKey::Done;
    case 'A': ApplicationDialog(ActiveTarget, "", true, changed); return changed ? NetKey::Refill : NetKey::Done;
    case 'C': CopyApplication(e->server, e->id); return NetKey::Done;
    case 'M': StarterMenus(a, *e); return NetKey::Done;
    default: return NetKey::Ignored;
  }
}

NetKey UserKey(ApplicationScreen& a, int key, const ApplicationEntry* e) {
  if (e == nullptr) {
    // "A" is taken on an empty list as in the public list, and does nothing here.
    if (key != 'A') RefuseKey();
    return NetKey::Done;
  }
  if (key == KEY_ENTER) {
    a.endKey = KEY_ENTER;
    return NetKey::End;
  }
  switch (key) {
    case 'D': case 'E': case 'A': case 'C': case 'M': return NetKey::Done;
    default: return NetKey::Ignored;
  }
}

NetKey ApplicationKey(ApplicationScreen& a, int key, const ApplicationEntry* e) {
  ListWindow* w = a.s.window;
  // A double click queued Enter: that Enter acts, not the click's key.
  if (DoubleClick1.load() != 0) return NetKey::Done;
  if (e != nullptr) {
    switch (key) {
      case 'U': case KEY_CTRL_U: ListWindowSetAllMarks(w, 0); break;
      case KEY_CTRL_T: ListWindowSetAllMarks(w, 1); break;
      case KEY_TAB: ListWindowNextMarked(w, w->cursor, 1); break;
      case KEY_SHIFT_TAB: ListWindowNextMarked(w, w->cursor, -1); break;
      default: return a.user.empty() ? PublicKey(a, key, e) : UserKey(a, key, e);
    }
    w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
    return NetKey::Done;
  }
  return a.user.empty() ? PublicKey(a, key, e) : UserKey(a, key, e);
}

void ApplicationPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  int row = w->listBottom + 2;
  ListWindowShowPosition(w, row, w->listRight - 20, "Application:");
  uint8_t old = SetAttr(w->normalColour);
  WriteStrAt("Marked: " + FormatNumber(ListWindowCountMarked(w), 4, 0), row, w->listRight - 35);
  SetAttr(old);
}

// The user's list as it is stored.  The first read makes the list of a
// user who has none; any failure (a list larger than the buffer included)
// is reported by the read and nothing may be stored over it.
APIRET ReadUserList(ApplicationScreen& a) {
  APIRET rc = FetchUserApps(a.server, a.user, USER_APPS_LEVEL, USER_APPS_KIND, a.userApps, USER_LIST_BUFFER, false);
  if (rc != 0) a.userApps.clear();
  return rc;
}

// After each reading: the marks of the user's own applications.
bool AfterFill(ApplicationScreen& a) {
  if (a.s.lastRc != 0) return false;
  ListWindowSetAllMarks(a.s.window, 0);
  if (a.user.empty() || a.s.window->entryCount == 0) return true;
  a.userRead = ReadUserList(a);
  if (a.userRead != 0) return false;
  MarkUserApps(a);
  return true;
}

}  // namespace

void ApplicationScreenSetUp(ApplicationScreen& a, std::string_view server, std::string_view user) {
  a.server = std::string(server);
  a.user = std::string(user);
  NetScreen<ApplicationEntry>& s = a.s;
  s.look.server = a.server;
  // The title stands five columns after the server.
  s.look.title = "   Applications";
  if (a.user.empty()) {
    s.look.keys = {{"~Unselect", 'U'}, {"~Add", 'A'},          {"~Edit", 'E'},       {"~Del", 'D'},
                   {"~Copy", 'C'},     {"Users ~Menu", 'M'},   {"~Print", 'P'},      {"~Find", 'F'},
                   {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}};
    s.look.options = LW_HBAR | LW_VBAR | LW_MARKABLE | LW_CLICK_MARKS;
  } else {
    s.look.keys = {{"~Unselect", 'U'}, {"~RETURN~ Execute", KEY_ENTER}, {"~Print", 'P'},
                   {"~Find", 'F'},     {"~Next Find", 'N'},              {"~F5~ Refresh", KEY_F5}};
    s.look.options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR | LW_MARKABLE | LW_CLICK_MARKS;
    uint16_t bottom = static_cast<uint16_t>(ScreenRows - 4);
    s.look.box = {3, 5, bottom, 75, 5, 8, static_cast<uint16_t>(bottom - 3)};
    s.look.boxTitle = " Select Applications for UserId: " + a.user + " ";
  }
  s.look.positionLabel.clear();
  s.look.refuseOnEmpty = false;
  s.look.endOnFailure = true;
  s.columns.Hidden(&ApplicationEntry::server).Hidden(&ApplicationEntry::type)
      .Text(&ApplicationEntry::id, "Appl. ID", 8)
      .Text(&ApplicationEntry::typeText, "Type", 4).Gap(3)
      .Text(&ApplicationEntry::remark, "Comment", 40).Gap(2)
      .Text(&ApplicationEntry::command, "Command", 12).Gap(1).AutoWidth()
      .Text(&ApplicationEntry::path, "Remaining Path", APP_TEXTLEN).Gap(2);
  std::string target = a.server;
  s.build = [target](std::vector<ApplicationEntry>& rows) -> APIRET {
    ActiveTarget = target;
    PleaseWait("", BusyColour);
    // DOS definitions first, then OS/2, each in the server's order.
    APIRET rc = ReadDefinitions(target, APP_TYPE_DOS, rows);
    if (rc == 0) rc = ReadDefinitions(target, APP_TYPE_OS2, rows);
    return rc;
  };
  s.keyOf = [](const ApplicationEntry& e) { return e.id; };
  s.onKey = [&a](NetScreen<ApplicationEntry>&, int key, const ApplicationEntry* e) {
    std::string before = ActiveTarget;
    NetKey k = ApplicationKey(a, key, e);
    ActiveTarget = before;
    return k;
  };
}

bool ApplicationScreenOpen(ApplicationScreen& a) {
  // A user's selection is a box over the screen's head.
  if (!a.user.empty()) ListScreenFrame(a.server, a.s.look.title, 2);
  if (!ResourceOpen(a.s, ApplicationPreKey)) return false;
  if (!a.user.empty()) a.s.window->separator1 = static_cast<int16_t>(a.s.look.box.headerRow + 1);
  if (AfterFill(a)) return true;
  ApplicationScreenClose(a);
  return false;
}

bool ApplicationScreenRefill(ApplicationScreen& a) {
  NetScreenFill(a.s);
  return AfterFill(a);
}

int ApplicationScreenFinish(ApplicationScreen& a) {
  if (a.user.empty()) return 0;
  if (a.endKey != KEY_ENTER) return CANCELLED;
  PleaseWait("", BusyColour);
  std::vector<USER_APP> list = MarkedApps(a);
  for (const USER_APP& u : list)
    if (LeadingDigit(u.ua_id)) ShowMessage(MSG_NO_LEADING_DIGIT, u.ua_id, 0);
  // StoreUserApps reports a failure with the user ID.
  return static_cast<int>(StoreUserApps(a.server, a.user, USER_APPS_LEVEL, list));
}

void ApplicationScreenClose(ApplicationScreen& a) {
  if (a.s.window != nullptr) NetScreenClose(a.s);
}

int ApplicationList(std::string_view server, std::string_view user) {
  ScreenBuffer saved;
  if (!user.empty()) SaveScreen(saved);
  ApplicationScreen a;
  ApplicationScreenSetUp(a, server, user);
  bool read = ApplicationScreenOpen(a);
  while (read) {
    int key = 0;
    ListWindowRun(a.s.window, &key);
    if (a.s.window->runState != LW_REFILL) break;
    read = ApplicationScreenRefill(a);
  }
  // A reading that failed (reported) ends the screen with its code and
  // stores nothing.
  int rc = read ? ApplicationScreenFinish(a) : static_cast<int>(a.userRead != 0 ? a.userRead : a.s.lastRc);
  ApplicationScreenClose(a);
  if (!user.empty()) RestoreScreen(saved);
  return rc;
}
