/*
 * Lets the user mark the groups a user ID belongs to and writes the marked set back to the server.
 * UserGroupsOpen builds the window and calls Fill, which reads the groups and marks the current
 * memberships. UserGroupsRun then loops over the window, calling Fill again on a refresh, and
 * saves on Enter. The window's marks are the sole record of the choice until then, and they refer
 * to rows by position, so rows, entries and marks have to be renewed together.
 */
#include "net/resources/user_groups.h"

#include <algorithm>

#include "core/runtime/keys.h"
#include "net/resources/resources_common.h"
#include "ui/boxes.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

bool ByName(const GROUP_INFO_1& a, const GROUP_INFO_1& b) {
  return UpperStr(a.grpi1_name.substr(0, GNLEN)) < UpperStr(b.grpi1_name.substr(0, GNLEN));
}

// Reads the groups and marks the user's own.  0 or the code of the group
// enumeration (a failed membership read leaves nothing marked, reported).
APIRET Fill(UserGroupsSelection& s) {
  ListWindow* w = s.window;
  std::vector<GROUP_INFO_1> all;
  uint32_t read = 0, total = 0;
  APIRET rc = NetGroupEnum(s.server, RES_ENUM_BUFFER, all, read, total);
  // Cleared before the result is examined, so a failed enumeration leaves an empty list and no
  // stale groups.
  s.rows.clear();
  if (rc == 0 || rc == ERROR_MORE_DATA)
    for (GROUP_INFO_1& g : all)
      if (!IsServerGroup(g.grpi1_name)) s.rows.push_back(std::move(g));
  std::stable_sort(s.rows.begin(), s.rows.end(), ByName);
  w->fillIndex = 0;
  ListWindowPushEntry(w, nullptr);
  for (const GROUP_INFO_1& g : s.rows)
    if (!s.columns.Push(w, g)) break;
  // Marks belong to positions, and a refresh may move the groups. Choices not yet saved are
  // therefore dropped and the server's memberships marked anew.
  ListWindowSetAllMarks(w, 0);
  // The list may have shrunk: with the cursor at 9 and 4 entries left it moves to 3, and with none
  // it goes to 0.
  if (w->cursor >= w->entryCount) w->cursor = static_cast<int16_t>(std::max(0, w->entryCount - 1));
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);
  if (rc != 0 && rc != ERROR_MORE_DATA) return rc;
  std::vector<GROUP_INFO_0> mine;
  if (APIRET g = NetUserGetGroups(s.server, s.user, RES_ENUM_BUFFER, mine, read, total)) {
    ReportError(g, "");
    return 0;
  }
  for (int i = 0; i < w->entryCount; ++i)
    for (const GROUP_INFO_0& m : mine)
      if (UpperStr(m.grpi0_name) == UpperStr(s.columns.RowAt(w, i)->grpi1_name)) w->marks[static_cast<size_t>(i)] = 1;
  return 0;
}

// Draws the status row before each key. The search for the next mark starts below the cursor and
// does not wrap, so "none" can appear while marks exist above. Positions are shown counting from
// 1.
void PreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  std::string next = "none";
  for (int i = w->cursor + 1; i < w->entryCount; ++i)
    if (ListWindowIsMarked(w, i)) {
      next = std::to_string(i + 1);
      break;
    }
  int row = w->frameBottom - 1;
  uint8_t old = SetAttr(ListColour);
  WriteStrAt(PadRight("Next marked: " + next, 20), row, w->frameLeft + 2);
  WriteStrAt("Marked: " + PadLeft(std::to_string(ListWindowCountMarked(w)), 4), row, w->frameRight - 35);
  SetAttr(old);
  ListWindowShowPosition(w, row, w->frameRight - 18, "Group:");
}

// Turns keys into run states or list actions. Esc and Enter both end the run and leave the key in
// place, because UserGroupsRun reads it to tell cancel from save. They and F5 are handled ahead of
// the empty-list check, so they work without groups.
void PostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  int k = *key;
  if (k == KEY_ESC || k == KEY_ENTER) {
    w->runState = LW_ENDED;
    return;
  }
  if (k == KEY_F5) {
    w->runState = LW_REFILL;
    return;
  }
  if (k == 0) return;
  if (ResourceRefuseOnEmpty(w, k, "")) {
    *key = 0;
    return;
  }
  switch (k) {
    case KEY_TAB: ListWindowNextMarked(w, w->cursor, 1); break;
    case KEY_SHIFT_TAB: ListWindowNextMarked(w, w->cursor, -1); break;
    case KEY_CTRL_T: ListWindowSetAllMarks(w, 1); break;
    case KEY_CTRL_U: case 'u': case 'U': ListWindowSetAllMarks(w, 0); break;
    case 'f': case 'F': ListWindowFind(w, true); break;
    case 'n': case 'N': ListWindowFind(w, false); break;
    // An unknown key returns without being cleared, unlike the handled ones.
    default: return;
  }
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
  *key = 0;
}

}  // namespace

// The comparison is exact, so the names match in capitals only. Fill uses it to keep these groups
// out of the list.
bool IsServerGroup(std::string_view group) {
  return group == "USERS" || group == "ADMINS" || group == "GUESTS" || group == "LOCAL";
}

bool UserGroupsOpen(UserGroupsSelection& s, std::string_view server, std::string_view user) {
  s.server = std::string(server);
  s.user = std::string(user);
  ListWindow* w = ListWindowCreate();
  s.window = w;
  w->frameTop = 3;
  w->frameLeft = 5;
  w->frameBottom = static_cast<uint16_t>(ScreenRows - 4);
  w->frameRight = 75;
  w->headerRow = 4;
  w->separator1 = 5;
  w->listTop = 6;
  w->listLeft = 6;
  w->listRight = 73;
  // On a 25-row screen the list covers rows 6 to 18, the separator is row 19, PreKey's status row
  // is 20 and the frame ends at 21.
  w->listBottom = static_cast<uint16_t>(ScreenRows - 7);
  w->separator2 = static_cast<int16_t>(ScreenRows - 6);
  w->vBarCol = 74;
  w->vBarTop = 6;
  w->vBarBottom = static_cast<uint16_t>(ScreenRows - 7);
  w->options = LW_SINGLE_BOX | LW_SHADOW | LW_VBAR | LW_MARKABLE;
  w->title = " Select Groups for UserId: " + s.user + " ";
  w->keyBar = KeyBarCreate();
  for (const auto& [label, key] : std::vector<std::pair<std::string, int>>{
           {"~TAB~ Next Marked", KEY_TAB}, {"~Unmark All", 'U'}, {"~RETURN~ Execute", KEY_ENTER},
           {"~Find", 'F'}, {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}})
    KeyBarAdd(w->keyBar, label, key);
  w->preKey = PreKey;
  w->postKey = PostKey;
  // The window keeps this pointer, so the selection must not move while the window exists.
  w->screenData = &s;
  s.columns.Text(&GROUP_INFO_1::grpi1_name, "GroupId", 20).Text(&GROUP_INFO_1::grpi1_comment, "Comment", 48);
  s.columns.AddTo(w);
  ListWindowAllocate(w);
  s.lastRc = Fill(s);
  if (s.lastRc != 0) {
    ReportError(s.lastRc, "");
    UserGroupsClose(s);
    return false;
  }
  return true;
}

// A failed refresh is reported and the loop goes on with the emptied list, so F5 can try again.
APIRET UserGroupsRun(UserGroupsSelection& s) {
  ListWindow* w = s.window;
  int key = 0;
  for (;;) {
    ListWindowRun(w, &key);
    if (w->runState != LW_REFILL) break;
    if (APIRET rc = Fill(s)) ReportError(rc, "");
  }
  if (key != KEY_ENTER) return static_cast<APIRET>(CANCELLED);
  std::vector<GROUP_INFO_0> chosen;
  for (int i = 0; i < w->entryCount; ++i) {
    const std::string& name = s.columns.RowAt(w, i)->grpi1_name;
    if (ListWindowIsMarked(w, i) && name != "USERS" && name != "ADMINS") chosen.push_back({name});
  }
  // The call replaces the user's group memberships with the given set, so an unmarked group is one
  // the user leaves.
  APIRET rc = NetUserSetGroups(s.server, s.user, chosen, RES_ENUM_BUFFER, static_cast<uint32_t>(chosen.size()));
  if (rc != 0) ReportError(rc, "");
  return rc;
}

// Resets the pointer, so the second call made after a failed UserGroupsOpen finds no window to
// destroy.
void UserGroupsClose(UserGroupsSelection& s) {
  if (s.window != nullptr) ListWindowDestroy(s.window);
  s.window = nullptr;
  s.rows.clear();
}

APIRET SelectUserGroups(std::string_view server, std::string_view user) {
  ScreenBuffer saved;
  SaveScreen(saved);
  UserGroupsSelection s;
  // A failed open has already been reported and closed; its code is kept in lastRc for this
  // return.
  APIRET rc = UserGroupsOpen(s, server, user) ? UserGroupsRun(s) : s.lastRc;
  UserGroupsClose(s);
  RestoreScreen(saved);
  return rc;
}
