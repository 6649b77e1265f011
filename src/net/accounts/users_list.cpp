// The Users list and the user chooser: one screen on the Net screen frame
// whose rows are the accounts of a server, filtered by groups, marked by
// the application and alias criteria or by group membership.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "core/runtime/switches.h"
#include "net/accounts/account_queries.h"
#include "net/accounts/account_windows.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/users_screen.h"
#include "net/accounts/user_apps.h"
#include "net/net_context.h"
#include "net/net_screen.h"
#include "platform/lan/lan_alias.h"
#include "ui/dialog.h"
#include "ui/popup.h"
#include "ui/screen.h"

// Shows the accounts of one server as a marked, sortable list and runs the commands on it. A
// UsersScreen is set up by UsersScreenForList or UsersScreenForChooser, then opened, run and
// closed; the frame calls Build for the rows, Less for their order and ListKey or ChooserKey for
// the keys. A key that answers Refill leads through KeepMarks, a new fill and ApplyMarks, so marks
// survive reading and sorting. The sort mode and the cursor's user live in the global Accounts,
// which outlives a single screen. UsersScreenResult reads the marks from the window and therefore
// has to run before UsersScreenClose.
AccountState Accounts;

void ResetAccountState() { Accounts = AccountState{}; }

namespace {

constexpr uint32_t MEMBERS_BUFFER = 65000;
constexpr uint32_t ASN_BUFFER = 8192;
constexpr int MSG_NO_ENTRIES = 2118;
constexpr size_t ID_COMPARE = 20;
constexpr size_t COMMENT_COMPARE = 48;

// Upper-cases at most n characters, so comparisons ignore case and anything beyond the limit. Two
// comments that differ first at character 49 count as equal, and Less then falls back to the user
// ID.
std::string Prefix(std::string_view text, size_t n) { return UpperStr(text.substr(0, std::min(text.size(), n))); }

// Marked order puts the higher mark first. Equal marks and equal comments fall through to the user
// ID, so rows with the same primary value still come out in a fixed order.
bool Less(const UserRow& a, const UserRow& b) {
  switch (Accounts.sortMode) {
    case USERS_SORT_COMMENT: {
      std::string x = Prefix(a.comment, COMMENT_COMPARE), y = Prefix(b.comment, COMMENT_COMPARE);
      if (x != y) return x < y;
      break;
    }
    case USERS_SORT_MARKED:
      if (a.mark != b.mark) return a.mark > b.mark;
      break;
    default:
      break;
  }
  return Prefix(a.name, ID_COMPARE) < Prefix(b.name, ID_COMPARE);
}

// The members of a group into names; 0 or the failing code (not reported).
// A group larger than the buffer is read again in a buffer that holds it.
APIRET GroupMembers(std::string_view target, std::string_view group, std::unordered_set<std::string>& names) {
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0, buf = MEMBERS_BUFFER;
  APIRET rc = NetGroupGetUsers(target, group, buf, users, read, total);
  if (rc == ERROR_MORE_DATA) {
    // The second size holds total + 64 entries, which leaves room for members added between the
    // two calls. With total at 3000 the buffer takes 3064 entries.
    buf = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(total + 64) * USER_INFO_0_SIZE, UINT32_MAX));
    rc = NetGroupGetUsers(target, group, buf, users, read, total);
  }
  if (rc != 0) return rc;
  // Names are added to what the set already holds, so calling this for several groups yields their
  // union. The set is left as it was when the read fails.
  for (USER_INFO_0& u : users) names.insert(std::move(u.usri0_name));
  return 0;
}

// "Not used" of the criteria, turned by what the account has.
bool MatchesCriteria(const UserQuery& q, std::string_view target, std::string_view user) {
  bool match = true;
  if (!q.application.empty()) {
    match = IsChecked(q.appNotUsed);
    if (UserHasApp(target, user, q.application)) match = !match;
  }
  if (!q.alias.empty() && match) {
    match = IsChecked(q.aliasNotUsed);
    std::vector<LOGON_ASN> asn;
    uint32_t avail = 0;
    if (NetUserGetLogonAsn(target, user, 1, ALIAS_TYPE_ALL, ASN_BUFFER, asn, avail) == 0)
      for (const LOGON_ASN& a : asn)
        if (a.la_alias == q.alias) {
          // Leaving the loop at the first hit matters: a second assignment with the same alias
          // would flip the result back.
          match = !match;
          break;
        }
  }
  return match;
}

bool HasCriteria(const UserQuery* q) { return q != nullptr && (!q->application.empty() || !q->alias.empty()); }

// Reads the rows of the screen.
void Build(UsersScreen& u, std::vector<UserRow>& rows) {
  // A sort works on the rows of the last read and needs no server call. Those rows carry the marks
  // they were read with, so the window's current marks are laid over them before the frame sorts.
  // The flag is cleared here so that the next fill reads again.
  if (u.resortOnly) {
    rows = u.lastRows;
    for (UserRow& r : rows)
      if (auto it = u.keptMarks.find(r.name); it != u.keptMarks.end()) r.mark = it->second;
    u.resortOnly = false;
    u.keptMarks.clear();
    return;
  }
  u.readFailed = false;
  std::vector<USER_INFO_10> all;
  if (ReadAllAccounts(u.target, all) != 0) {
    u.readFailed = true;
    return;
  }
  std::unordered_set<std::string> members;
  bool filter = false;
  if (u.mode == ListMode::Users) {
    bool lastFailed = false;
    for (const std::string& g : u.query->groups) {
      if (g.empty()) continue;
      // Set as soon as one group is named, not when members turn up: a group without members gives
      // an empty list and not the full one.
      filter = true;
      APIRET rc = GroupMembers(u.target, g, members);
      if (rc != 0) ReportError(rc, g);
      lastFailed = rc != 0;
    }
    if (lastFailed) {
      u.readFailed = true;
      return;
    }
  } else if (u.flags & CHOOSE_GROUP) {
    if (APIRET rc = GroupMembers(u.target, u.group, members)) {
      ReportError(rc, u.group);
      u.readFailed = true;
      return;
    }
    // Without CHOOSE_SELECT just the group's members are listed. With it every account is listed
    // and the members start out marked, see the mark set from members further down.
    filter = !(u.flags & CHOOSE_SELECT);
  }
  bool criteria = u.mode == ListMode::Users && HasCriteria(u.query);
  std::unique_ptr<ProgressBox> progress;
  if (criteria) {
    progress = std::make_unique<ProgressBox>("Retrieve UserIDs", 65, 11);
    progress->Line(2, 2, "Last Match:");
    progress->Line(4, 2, "Total   : " + std::to_string(all.size()));
  }
  size_t checked = 0, found = 0;
  for (USER_INFO_10& a : all) {
    if (filter && !members.count(a.usri10_name)) continue;
    UserRow r{std::move(a.usri10_name), std::move(a.usri10_usr_comment), std::move(a.usri10_full_name), 0};
    if (criteria) {
      // Cancelling ends the whole build and keeps the rows gathered so far, which also become the
      // rows a later sort works on.
      if (progress->CancelRequested()) break;
      bool match;
      // Testing the criteria can take server calls for each account, so the outcome is remembered
      // by name for the life of the screen. A refill tests just the names it has not met before.
      if (auto it = u.matchCache.find(r.name); it != u.matchCache.end()) {
        match = it->second;
      } else {
        match = MatchesCriteria(*u.query, u.target, r.name);
        u.matchCache.emplace(r.name, match);
      }
      ++checked;
      if (match) {
        ++found;
        progress->Line(2, 14, r.name + "  " + r.comment);
      }
      progress->Line(5, 2, "Checked : " + std::to_string(checked));
      progress->Line(6, 2, "Found   : " + std::to_string(found));
      r.mark = match ? 1 : 0;
    } else if ((u.flags & CHOOSE_SELECT) && (u.flags & CHOOSE_GROUP)) {
      r.mark = members.count(r.name) ? 1 : 0;
    }
    // A mark carried over from the window wins over the computed one, so what the user marked or
    // unmarked by hand stays. New accounts have no kept mark and take the computed value.
    if (auto it = u.keptMarks.find(r.name); it != u.keptMarks.end()) r.mark = it->second;
    rows.push_back(std::move(r));
  }
  u.keptMarks.clear();
  u.lastRows = rows;
}

// The marks of the window into the rows' names, before a refill or sort.
void KeepMarks(UsersScreen& u) {
  ListWindow* w = u.s.window;
  u.keptMarks.clear();
  for (int i = 0; i < w->entryCount; ++i)
    if (const UserRow* r = u.s.columns.RowAt(w, i)) {
      uint8_t m = ListWindowIsMarked(w, i) ? 1 : 0;
      u.keptMarks[r->name] = m;
      if (auto it = u.matchCache.find(r->name); it != u.matchCache.end()) it->second = m != 0;
    }
}

// Copies the rows' marks into the window by position. It has to follow the fill, since only then
// are the rows in the order the window shows.
void ApplyMarks(UsersScreen& u) {
  ListWindow* w = u.s.window;
  if (w->marks.empty()) return;
  for (int i = 0; i < w->entryCount; ++i) w->marks[static_cast<size_t>(i)] = u.s.columns.RowAt(w, i)->mark;
}

// The order counts: the marks are collected before the fill replaces the rows, and written back
// after it. The cursor's user is handed over and cleared, so one request places the cursor once.
void Refill(UsersScreen& u) {
  KeepMarks(u);
  u.s.cursorKey = Accounts.cursorUser;
  Accounts.cursorUser.clear();
  NetScreenFill(u.s);
  ApplyMarks(u);
}

// This hook takes the window's preKey slot, so the frame's own pre-key step is called from here
// first and the status texts are added on the line below the scroll bar.
void ShowStatus(ListWindow* w) {
  NetScreenPreKey<UserRow>(w, nullptr, nullptr);
  uint8_t old = SetAttr(static_cast<uint8_t>(w->normalColour | 0x08));
  int row = w->hBarRow + 1;
  // "ON " is padded to the length of "OFF" so that switching leaves no stray letter. The mark
  // count is padded for the same reason: going from 10 to 9 would otherwise leave a digit behind.
  WriteStrAt(std::string("ACL-Check:") + (ProgramSwitch.aclCheck ? "ON " : "OFF"), row, 0);
  WriteStrAt(PadRight("Marked:" + std::to_string(ListWindowCountMarked(w)), 14), row, 30);
  SetAttr(old);
}

void StatusPreKey(ListWindow* w, int*, MOUEVENTINFO*) { ShowStatus(w); }

void SortPopup() {
  ChoicePopupSpec spec;
  spec.title = " Sort Mode ";
  spec.left = static_cast<uint16_t>((ScreenCols - 41) / 2);
  spec.right = static_cast<uint16_t>(spec.left + 40);
  spec.items = {"~User ID", "~Mark Status", "~Comment"};
  spec.keys = {'U', 'M', 'C'};
  // The cursor index follows the order of the items, which differs from the sort constants' use
  // below; items, keys and this mapping have to be changed together. Leaving the popup without a
  // choice keeps the mode.
  spec.cursor = Accounts.sortMode == USERS_SORT_MARKED ? 1 : Accounts.sortMode == USERS_SORT_COMMENT ? 2 : 0;
  spec.tickIndex = spec.cursor;
  switch (ChoicePopup(spec)) {
    case 'U': Accounts.sortMode = USERS_SORT_ID; break;
    case 'M': Accounts.sortMode = USERS_SORT_MARKED; break;
    case 'C': Accounts.sortMode = USERS_SORT_COMMENT; break;
    default: break;
  }
}

// Works on the marked accounts, or on the one under the cursor if none is marked. Marked accounts
// are confirmed as a whole and then one by one, until R takes the rest without asking. N skips one
// account; any answer other than Y, N or R stops. Accounts deleted before a stop stay deleted.
void DeleteAccounts(UsersScreen& u) {
  ListWindow* w = u.s.window;
  // These point into the list's own rows, so nothing may refill the list before the loop is done.
  // ListKey asks for the refill after this method has returned.
  std::vector<const UserRow*> chosen;
  bool marked = ListWindowAnyMarked(w);
  if (marked) {
    if (MessageBoxSized("Delete marked User Accounts ?", 'Y', WarnColour, 4, 44, 0) != 'Y') return;
    for (int i = 0; i < w->entryCount; ++i)
      if (ListWindowIsMarked(w, i)) chosen.push_back(u.s.columns.RowAt(w, i));
  } else if (const UserRow* r = u.s.Current()) {
    chosen.push_back(r);
  }
  bool confirm = true;
  std::unique_ptr<ProgressBox> deleting;
  for (const UserRow* r : chosen) {
    if (deleting && deleting->CancelRequested()) break;
    if (confirm) {
      std::string text = r->name + "||" + r->comment + "||Delete User Account ?";
      int answer;
      if (marked) {
        // The frame and the question are separate steps here, so the screen underneath is saved
        // and put back for each account.
        ScreenBuffer saved;
        SaveScreen(saved);
        BoxRect b = MessageFrame(text, WarnColour, 70, 0);
        answer = AskYesRestNoCancel(b.bottom - 2, 'Y', 4, b.left + 1);
        RestoreScreen(saved);
      } else {
        answer = MessageBoxSized(text, 'Y', WarnColour, 4, 50, 0);
      }
      if (answer == 'N') continue;
      if (answer != 'Y' && answer != 'R') break;
      if (answer == 'R') {
        confirm = false;
        // From here on no question interrupts the run; the box shows the account being deleted and
        // gives the user the way to cancel, checked before each account.
        deleting = std::make_unique<ProgressBox>("Deleting", 60, 9);
      }
    }
    if (deleting) {
      deleting->Line(2, 1, r->name);
      deleting->Line(4, 1, r->comment);
    }
    APIRET rc = NetUserDel(u.target, r->name);
    if (rc == 0) continue;
    if (!marked) {
      ReportError(rc, r->name);
      break;
    }
    // With several accounts a failure asks whether to go on; a single account is just reported, as
    // nothing is left to continue with.
    int again = ReportError(rc, r->name, ERR_ASK_CONTINUE);
    if (again == 'N' || again == KEY_ESC) break;
  }
}

// Tab / Shift-Tab to the next / previous marked account, Ctrl-T / Ctrl-U
// mark / unmark all; false for other keys.
bool MarkKey(ListWindow* w, int key) {
  switch (key) {
    case KEY_TAB:
    case KEY_SHIFT_TAB:
      ListWindowNextMarked(w, w->cursor, key == KEY_TAB ? 1 : -1);
      return true;
    case KEY_CTRL_T:
    case KEY_CTRL_U:
      ListWindowSetAllMarks(w, key == KEY_CTRL_T ? 1 : 0);
      // The flag is added to those already set, so other parts waiting to be redrawn are not lost.
      w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
      return true;
    default:
      return false;
  }
}

// A hook is null until RegisterAccountDetailScreens has filled it. CANCELLED makes the callers
// that test the result treat this as nothing changed, so the list is not read again.
int RunEditor(AccountEditorFn fn, std::string_view target, std::string_view user) {
  if (fn == nullptr) {
    OkBox("This editor is not available yet", WarnColour);
    return CANCELLED;
  }
  return fn(target, user);
}

// The keys of the Users list and of the chooser's full-list mode.
NetKey ListKey(UsersScreen& u, int key, const UserRow* current) {
  ListWindow* w = u.s.window;
  if (key == KEY_CTRL_D) key = 'D';
  // Opening refuses an empty list, but a refill can still leave one, for example after the last
  // account was deleted. Adding is then the one command allowed, and the check keeps the others
  // from using a missing current row.
  if (w->entryCount == 0 && key != 'A') {
    RefuseKey();
    return NetKey::Done;
  }
  std::string server = w->entryCount == 0 ? ActiveTarget : u.target;
  switch (key) {
    case KEY_ALT_A:
      ProgramSwitch.aclCheck = !ProgramSwitch.aclCheck;
      ShowStatus(w);
      return NetKey::Done;
    case 'V':
      RunEditor(AccountEditorHooks().details, u.target, current->name);
      return NetKey::Done;
    case 'A':
      // The mode is tested first because the query is set for the Users list alone; in the
      // full-list mode it is null and the new account goes with the screen's group.
      return AccountDialog(server, "", u.mode == ListMode::Users ? u.query->groups[0] : u.group, true) == 0 ? NetKey::Refill
                                                                                                          : NetKey::Done;
    case 'E':
      return EditModeMenu(u.target, current->name, EDIT_MENU) == 0 ? NetKey::Refill : NetKey::Done;
    case 'C':
      return RunEditor(AccountEditorHooks().clone, u.target, current->name) == 0 ? NetKey::Refill : NetKey::Done;
    case 'D':
      DeleteAccounts(u);
      return NetKey::Refill;
    case 'S':
      SortPopup();
      // Set even when the popup was left without a choice; the refill then repeats the old order
      // from memory.
      u.resortOnly = true;
      return NetKey::Refill;
    default:
      return MarkKey(w, key) ? NetKey::Done : NetKey::Ignored;
  }
}

NetKey ChooserKey(UsersScreen& u, int key) {
  ListWindow* w = u.s.window;
  if (w->entryCount == 0) {
    RefuseKey();
    return NetKey::Done;
  }
  switch (key) {
    case KEY_ENTER:
      // Recorded before the screen ends, because UsersScreenRun takes a closing key of 0 to mean
      // Esc.
      u.closingKey = KEY_ENTER;
      return NetKey::End;
    case 'U':
      MarkKey(w, KEY_CTRL_U);
      return NetKey::Done;
    case 'P':   // the chooser does not print
      return NetKey::Done;
    default:   // find and find next go on to the frame
      return MarkKey(w, key) ? NetKey::Done : NetKey::Ignored;
  }
}

void SetUp(UsersScreen& u) {
  NetScreen<UserRow>& s = u.s;
  s.look.server = u.target;
  s.look.positionLabel = "User:";
  s.look.options = LW_HBAR | LW_VBAR | LW_MARKABLE;
  s.look.refuseOnEmpty = false;
  if (u.mode == ListMode::Chooser) {
    s.look.keys = {{"~RETURN~ Execute", KEY_ENTER}, {"~Unmark", 'U'}, {"~TAB~ Next Marked", KEY_TAB},
                   {"~Find", 'F'}, {"~Next Find", 'N'}};
  } else {
    s.look.keys = {{"~ALT-A~CL-Check", KEY_ALT_A}, {"~Print", 'P'}, {"~Sort", 'S'}, {"~View", 'V'},
                   {"~Add", 'A'}, {"~Edit", 'E'}, {"~Clone", 'C'}, {"~Del", 'D'},
                   {"~Find", 'F'}, {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}};
    s.look.enterKey = 'V';
  }
  s.columns.Text(&UserRow::name, "UserId", 12).Text(&UserRow::comment, "Comment", 30).Gap(1)
      .Text(&UserRow::fullName, "Full Name", 48).Gap(1);
  // The functions below hold a reference to u, so the UsersScreen must stay at its address while
  // the screen is in use. Build reports its own failures and leaves them in readFailed; the frame
  // gets 0 in either case.
  s.build = [&u](std::vector<UserRow>& rows) -> APIRET {
    Build(u, rows);
    return 0;
  };
  s.less = Less;
  s.keyOf = [](const UserRow& r) { return r.name; };
  s.onKey = [&u](NetScreen<UserRow>&, int key, const UserRow* current) {
    return u.mode == ListMode::Chooser ? ChooserKey(u, key) : ListKey(u, key, current);
  };
}

}  // namespace

void UsersScreenForList(UsersScreen& u, UserQuery& q) {
  u.mode = ListMode::Users;
  u.target = q.server;
  // Just the address is kept, so q has to outlive the screen.
  u.query = &q;
  u.s.look.title = "Users";
  // Brings the matching accounts to the top. The mode is shared state and stays in force after
  // this screen is closed.
  if (HasCriteria(&q)) Accounts.sortMode = USERS_SORT_MARKED;
  SetUp(u);
}

void UsersScreenForChooser(UsersScreen& u, std::string_view server, std::string_view group, int flags, bool chooser) {
  u.mode = chooser ? ListMode::Chooser : ListMode::Full;
  u.target = std::string(server);
  u.group = std::string(group);
  u.flags = flags;
  if (flags & (CHOOSE_ASSIGN | CHOOSE_REMOVE)) {
    u.s.look.title = std::string("Mark Users to ") + ((flags & CHOOSE_ASSIGN) ? "Assign" : "Remove") + " Public Applications";
  } else {
    u.s.look.title = std::string((flags & CHOOSE_SELECT) ? "Select " : "") + "Users";
    if (flags & CHOOSE_GROUP) u.s.look.title += " for Group: " + u.group;
  }
  SetUp(u);
}

// A false result can still leave a window behind, after a failed read or an empty list. The caller
// has to call UsersScreenClose in every case, which copes with a window that was never made.
bool UsersScreenOpen(UsersScreen& u) {
  ActiveTarget = u.target;
  u.s.cursorKey = Accounts.cursorUser;
  Accounts.cursorUser.clear();
  if (!NetScreenOpen(u.s)) return false;
  ApplyMarks(u);
  if (u.readFailed) return false;
  if (u.s.window->entryCount == 0) {
    ShowMessage(MSG_NO_ENTRIES, "", 0);
    return false;
  }
  u.s.window->preKey = StatusPreKey;
  return true;
}

void UsersScreenRefill(UsersScreen& u) { Refill(u); }

void UsersScreenClose(UsersScreen& u) {
  if (u.s.window) NetScreenClose(u.s);
}

// Runs the window again after each refill and stops when it ends for another reason or the new
// read fails. The window is left open for UsersScreenResult; just the screen contents are
// restored.
bool UsersScreenRun(UsersScreen& u) {
  ScreenBuffer saved;
  SaveScreen(saved);
  bool shown = UsersScreenOpen(u);
  if (shown) {
    for (;;) {
      int key = 0;
      ListWindowRun(u.s.window, &key);
      if (u.s.window->runState != LW_REFILL) break;
      Refill(u);
      if (u.readFailed) break;
    }
    if (u.closingKey == 0) u.closingKey = KEY_ESC;
  }
  RestoreScreen(saved);
  return shown;
}

// Lists every row with its mark, not the marked ones alone: three rows with the second marked give
// three users, marked 1 and listed 3. A screen that was never shown gives an empty result with
// Esc.
void UsersScreenResult(const UsersScreen& u, bool shown, UserChooserResult& result) {
  result = UserChooserResult{};
  result.key = shown ? u.closingKey : KEY_ESC;
  ListWindow* w = u.s.window;
  if (!shown || w == nullptr) return;
  result.users.reserve(static_cast<size_t>(w->entryCount));
  for (int i = 0; i < w->entryCount; ++i) {
    bool m = ListWindowIsMarked(w, i);
    result.users.push_back({m, u.s.columns.RowAt(w, i)->name});
    result.marked += m ? 1 : 0;
  }
  result.listed = result.users.size();
}

void UsersList(UserQuery& q) {
  UsersScreen u;
  UsersScreenForList(u, q);
  UsersScreenRun(u);
  UsersScreenClose(u);
}

// A null result selects the full-list mode with the list's commands; otherwise the chooser's keys
// apply and the marks are handed back.
void UserChooser(std::string_view server, std::string_view group, UserChooserResult* result, int flags) {
  UsersScreen u;
  UsersScreenForChooser(u, server, group, flags, result != nullptr);
  bool shown = UsersScreenRun(u);
  if (result != nullptr) UsersScreenResult(u, shown, *result);
  UsersScreenClose(u);
}
