// Cloning: chosen parts of one account (its account data, groups,
// applications and alias assignments of each kind) copied onto another
// existing account.  Each part replaces the target's part whole; a part
// whose lists cannot be read changes nothing of the target.
#include <algorithm>

#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_apps.h"
#include "net/accounts/user_details.h"
#include "net/net_query.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_alias.h"
#include "platform/lan/lan_util.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t CLONE_BUFFER = 16384;
constexpr uint32_t APPS_BUFFER = 65000;
constexpr uint32_t ASN_BUFFER = 16384;

// Shows the error and hands the same code back, so a failing call can be reported and returned in
// one statement.
APIRET Reported(APIRET rc, std::string_view who) {
  ReportError(rc, who);
  return rc;
}

bool Special(const std::string& group) {
  const std::string g = UpperStr(group);
  return g == "USERS" || g == "ADMINS";
}

// Copies the listed fields into the target's own record, so the rest, such as its name, comment
// and home directory, goes back as it was read. Both reads come before the single write, so a
// failed read leaves the target untouched.
APIRET CloneAccount(std::string_view server, std::string_view source, std::string_view target) {
  USER_INFO_2 from, to;
  uint32_t avail = 0;
  if (APIRET rc = NetUserGetInfo(server, source, CLONE_BUFFER, from, avail)) return Reported(rc, source);
  if (APIRET rc = NetUserGetInfo(server, target, CLONE_BUFFER, to, avail)) return Reported(rc, target);
  to.usri2_logon_hours = from.usri2_logon_hours;
  to.usri2_priv = from.usri2_priv;
  to.usri2_flags = from.usri2_flags;
  to.usri2_auth_flags = from.usri2_auth_flags;
  to.usri2_workstations = from.usri2_workstations;
  to.usri2_acct_expires = from.usri2_acct_expires;
  to.usri2_max_storage = from.usri2_max_storage;
  to.usri2_country_code = from.usri2_country_code;
  to.usri2_code_page = from.usri2_code_page;
  if (APIRET rc = NetUserSetInfo(server, target, to, USER_INFO_2_SIZE, PARMNUM_ALL)) return Reported(rc, target);
  return 0;
}

// The source's groups replace the target's, except that membership of
// USERS and ADMINS is never given or taken through the group list: the
// target keeps its own.
APIRET CloneGroups(std::string_view server, std::string_view source, std::string_view target) {
  std::vector<GROUP_INFO_0> from, to;
  uint32_t read = 0, total = 0;
  if (APIRET rc = NetUserGetGroups(server, source, CLONE_BUFFER, from, read, total)) return Reported(rc, source);
  if (APIRET rc = NetUserGetGroups(server, target, CLONE_BUFFER, to, read, total)) return Reported(rc, target);
  // The set call takes the complete membership, so the list is built whole. A target in USERS and
  // STAFF and a source in ADMINS and SALES give USERS and SALES.
  std::vector<GROUP_INFO_0> list;
  for (const GROUP_INFO_0& g : to)
    if (Special(g.grpi0_name)) list.push_back(g);
  for (const GROUP_INFO_0& g : from)
    if (!Special(g.grpi0_name)) list.push_back(g);
  APIRET rc = NetUserSetGroups(server, target, list, CLONE_BUFFER, static_cast<uint32_t>(list.size()));
  if (rc != 0) ReportError(rc, target);
  return rc;
}

// The source's list is read before anything is done to the target, and the target's directory is
// ensured before the store. Only a failed read is reported here; the codes of the other two calls
// are just passed back.
APIRET CloneApps(std::string_view server, std::string_view source, std::string_view target) {
  std::vector<USER_APP> apps;
  if (APIRET rc = FetchUserApps(server, source, USER_APPS_LEVEL, USER_APPS_KIND, apps, APPS_BUFFER, false))
    return Reported(rc, source);
  if (APIRET rc = EnsureUserDirectory(server, target, false)) return rc;
  return StoreUserApps(server, target, USER_APPS_LEVEL, apps);
}

// The target keeps its assignments of the kinds not cloned; those of the
// cloned kinds become the source's (none when the source has none).
APIRET CloneAliases(std::string_view server, std::string_view source, std::string_view target, uint16_t kinds) {
  std::vector<LOGON_ASN> from, to;
  uint32_t avail = 0;
  EnsureUserDirectory(server, source, true);
  EnsureUserDirectory(server, target, true);
  // The source is read for the wanted kinds only, the target for all of them: the set call below
  // takes the whole list, so the kinds that are not cloned must be in it too.
  if (APIRET rc = NetUserGetLogonAsn(server, source, 1, kinds, ASN_BUFFER, from, avail)) return Reported(rc, source);
  if (APIRET rc = NetUserGetLogonAsn(server, target, 1, ALIAS_TYPE_ALL, ASN_BUFFER, to, avail))
    return Reported(rc, target);
  std::vector<LOGON_ASN> list;
  // With only files cloned, a target with one file and two printer assignments and a source with
  // three file assignments end in a list of 2 + 3 = 5.
  for (const LOGON_ASN& a : to)
    if ((a.la_type & kinds) == 0) list.push_back(a);
  for (const LOGON_ASN& a : from)
    if (a.la_type & kinds) list.push_back(a);
  const uint32_t size = ASN_LIST_HEADER + ASN_ENTRY_SIZE * static_cast<uint32_t>(list.size());
  APIRET rc = NetUserSetLogonAsn(server, target, 1, list, size, static_cast<uint32_t>(list.size()));
  if (rc != 0) ReportError(rc, target);
  return rc;
}

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

// The hook is given only the key, the text and the field, so the server reaches it through this
// variable. CloneUser sets it before the first box.
std::string CloneServer;   // the dialog's server, for F2

// Acts on F2 in the target field only and returns 0 for it; every other key goes back unchanged.
int CloneHook(int key, std::string& text, int field) {
  if (key != KEY_F2 || field != 1) return key;
  std::string chosen = TrimRight(text);
  if (GroupUserChooser(CloneServer, chosen, GUC_USERS) == KEY_ENTER) {
    // The field keeps its length: it is blanked first so that a shorter name leaves no tail of the
    // old one, and a longer name is cut to fit.
    std::fill(text.begin(), text.end(), ' ');
    OverlayText(text, TrimRight(chosen).substr(0, text.size()), 0);
  }
  return 0;
}

// CloneUser keeps one of these across the rounds of the box, so the ticks and the typed target are
// still there after an error. All six parts start ticked.
struct CloneFields {
  std::string target = std::string(UNLEN, ' ');
  std::string boxes[6] = {"X", "X", "X", "X", "X", "X"};
};

int RunCloneBox(std::string_view source, std::string_view comment, CloneFields& f) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("", BoxColour, 72, 18);
  // Centres the 9 characters of the title: in a box from column 4 to 75 it starts at 4 + (72 - 9)
  // / 2 = 35.
  Label(" Cloning ", r.top, r.left + (r.right - r.left + 1 - 9) / 2);
  ButtonList buttons = ButtonsList(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), CloneHook);
  const int c = r.left + 3;
  Label("Source UserId : " + std::string(source), r.top + 2, c);
  Label(std::string(comment).substr(0, 60), r.top + 3, c + 16);
  Label("Target UserId :", r.top + 5, c);
  DialogField(f.target, r.top + 5, c + 16, "@!@B");
  Label("Clone the assignments for:", r.top + 7, c);
  static const char* const NAMES[] = {"Groups", "Applications", "Filesets", "Printers", "Comms", "All Account Data"};
  int col = c;
  for (int i = 0; i < 6; ++i) {
    // The first five boxes share a row; the sixth starts again at the left, two rows down. Each
    // step is the name's length plus 5: "Groups" takes 6 + 3 for "( )" and 2 as a gap, so the next
    // label starts 11 columns on.
    const int row = i < 5 ? r.top + 9 : r.top + 11;
    if (i == 5) col = c;
    Label(std::string(NAMES[i]) + "( )", row, col);
    DialogField(f.boxes[i], row, col + static_cast<int>(std::string(NAMES[i]).size()) + 1, "@L@!$ X");
    col += static_cast<int>(std::string(NAMES[i]).size()) + 5;
  }
  int key = DialogRun(1);
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

}  // namespace

// A failed part does not stop the later ones. The last non-zero code is returned, so 0 means that
// every chosen part succeeded.
APIRET CloneParts(std::string_view server, std::string_view source, std::string_view target, int parts) {
  APIRET last = 0;
  auto step = [&last](APIRET rc) {
    if (rc != 0) last = rc;
  };
  if (parts & CLONE_PART_ACCOUNT) step(CloneAccount(server, source, target));
  if (parts & CLONE_PART_GROUPS) step(CloneGroups(server, source, target));
  if (parts & CLONE_PART_APPS) step(CloneApps(server, source, target));
  // The alias kinds are gathered into one call because CloneAliases writes the target's whole list
  // each time.
  uint16_t kinds = 0;
  if (parts & CLONE_PART_FILES) kinds |= ALIAS_TYPE_FILE;
  if (parts & CLONE_PART_PRINTERS) kinds |= ALIAS_TYPE_PRINTER;
  if (parts & CLONE_PART_COMMS) kinds |= ALIAS_TYPE_SERIAL;
  if (kinds != 0) step(CloneAliases(server, source, target, kinds));
  return last;
}

// Shows the box again after each clone, so several targets can be served in one visit. The result
// is 0 once any clone has succeeded, even if a later one fails, and CANCELLED otherwise.
int CloneUser(std::string_view server, std::string_view source, std::string_view comment) {
  // Must stay in the order of NAMES in RunCloneBox: box i switches on entry i of this array.
  static const int BITS[] = {CLONE_PART_GROUPS, CLONE_PART_APPS, CLONE_PART_FILES, CLONE_PART_PRINTERS, CLONE_PART_COMMS, CLONE_PART_ACCOUNT};
  CloneServer = std::string(server);
  CloneFields f;
  int result = CANCELLED;
  for (;;) {
    if (RunCloneBox(source, comment, f) != KEY_ENTER) return result;
    int parts = 0;
    for (int i = 0; i < 6; ++i)
      if (IsChecked(f.boxes[i])) parts |= BITS[i];
    const std::string target = TrimRight(f.target);
    if (parts == 0 || target.empty()) continue;
    std::string targetComment;
    // Fetches the comment for the question and also stops a target that cannot be read before
    // anything is asked or changed.
    if (APIRET rc = QueryUserComment(server, target, targetComment)) {
      ReportError(rc, target);
      continue;
    }
    const std::string question = " Cloning ||" + std::string(source) + "|" + std::string(comment) + "||to||" + target +
                                 "|" + targetComment;
    if (MessageBoxSized(question, 'Y', WarnColour, 4, 44, 0) != 'Y') continue;
    if (CloneParts(server, source, target, parts) == 0) {
      // After a success only the target is blanked and the ticks stay for the next account; after
      // a failure the target stays too, ready for another try.
      f.target.assign(UNLEN, ' ');
      result = 0;
    }
  }
}
