// The "Aliases on domain" screen: every alias of a domain with add, edit,
// delete, start or stop sharing and the access control of its resource.
#include <algorithm>
#include <cctype>

#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/accounts/account_windows.h"
#include "net/net_context.h"
#include "net/net_dispatch.h"
#include "net/net_query.h"
#include "net/resources/aliases.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t ALIAS_ENUM_BUFFER = 65000;
constexpr uint32_t ALIAS_GET_BUFFER = 8192;
constexpr uint32_t SHARE_0_BUFFER = 13;
constexpr int MSG_EXTERNAL_ACCESS = 2103;
constexpr int MSG_EXTERNAL_DEFINITION = 2121;
// From this major server version on, EditAlias refuses to change the definition of an external
// alias.
constexpr int DEFINITION_LIMIT_VERSION = 4;

// Compares upper-cased, shortened keys, so names that differ only in case rank as equal.
bool ByAliasName(const AliasEntry& a, const AliasEntry& b) { return AliasSortKey(a.name) < AliasSortKey(b.name); }

std::string BareServer(std::string_view s) {
  while (!s.empty() && s.front() == '\\') s.remove_prefix(1);
  return std::string(s);
}

// The resource of an alias as its server's access control names it.
std::string AclResource(const AliasEntry& e) {
  // A files alias is named by its path. The others are named by their queue under a fixed prefix:
  // a printer alias with the queue LASER gives "\PRINT\LASER", a serial one uses "\COMM\".
  if (e.type == ALIAS_TYPE_FILE) return e.path;
  return (e.type == ALIAS_TYPE_PRINTER ? "\\PRINT\\" : "\\COMM\\") + e.queue;
}

// Asks the alias's server for the share's present state and offers the opposite action. The caller
// must pass an alias that has a server, because serverText would otherwise be an "External" text
// and no server name.
void Sharing(const AliasEntry& e) {
  std::string server = "\\\\" + e.serverText;
  // A files alias is shared under its own name, a printer or serial alias under its queue.
  std::string share = e.type == ALIAS_TYPE_FILE ? e.name : e.queue;
  SHARE_INFO_0 info;
  uint32_t avail = 0;
  // Any code other than 0 counts as not shared, so the question then offers to start sharing.
  bool shared = NetShareGetInfo(server, share, SHARE_0_BUFFER, info, avail) == 0;
  std::string question = share + " is " + (shared ? "" : "not ") + "shared||" + (shared ? "STOP" : "START") + " SHARING ?";
  if (MessageBoxSized(question, 'N', shared ? WarnColour : BoxColour, 4, 44, 0) != 'Y') return;
  PleaseWait("", BusyColour);
  if (shared) {
    if (APIRET rc = NetShareDel(server, share, 0)) ReportError(rc, share);
  } else {
    // ShareAlias reports its own result, so nothing is reported here; the stop branch has to do it
    // itself.
    ShareAlias(e.domain, e.name);
  }
}

void DeleteAlias(const AliasEntry& e) {
  // The box starts on N, and any answer but Y leaves the alias alone.
  if (MessageBox(e.name + "||" + e.remark + "||Delete Alias ?", 'N', WarnColour, 4) != 'Y') return;
  PleaseWait("", BusyColour);
  ReportError(NetAliasDel(e.domain, e.name, 0), "");
}

void AddAlias(const std::string& domain) {
  ChoicePopupSpec spec;
  spec.title = " Add Alias ";
  spec.items = {"      ~File       ", "      ~Print      ", "      ~Serial     "};
  spec.keys = {'F', 'P', 'S'};
  int kind = 0;
  // The popup returns one of the keys above; anything else, such as Esc, leaves without opening
  // the dialog. The dialog's result is not needed, since AliasKey refills the list after an add in
  // any case.
  switch (ChoicePopup(spec)) {
    case 'F': kind = ALIAS_ADD_FILES; break;
    case 'P': kind = ALIAS_ADD_PRINTER; break;
    case 'S': kind = ALIAS_ADD_SERIAL; break;
    default: return;
  }
  AliasDialog(domain, "", kind);
}

// The .BAT and .CMD files of an external alias open in the editor of the
// system tools.
void EditExternalFile(const AliasEntry& e, const char* extension) {
  std::string base = e.domain;
  // Without a domain server the files are looked for on this workstation. With "\\SRV" as base,
  // the .BAT file of a files alias GAMES is "\\SRV\IBMLAN$\DCDB\FILES\GAMES.BAT".
  if (base.empty()) {
    std::string computer;
    QueryWkstaString("", 2, computer);
    base = "\\\\" + computer;
  }
  const char* folder = e.type == ALIAS_TYPE_FILE ? "FILES" : e.type == ALIAS_TYPE_PRINTER ? "PRINTERS" : "DEVICES";
  std::string file = base + "\\IBMLAN$\\DCDB\\" + folder + "\\" + e.name + extension;
  if (AliasEditorHook()) AliasEditorHook()(file);
  else NetNotAvailable("Editor");
}

// An alias with a server and no external flags goes straight to the dialog; the others first get a
// choice between the definition and their two command files. The list is refilled only when the
// dialog returned 0, so a cancelled or failed edit keeps the rows as they are.
NetKey EditAlias(const AliasEntry& e) {
  if (e.extFlags == ALIAS_EXT_NONE && !e.record.ai2_server.empty())
    return AliasDialog(e.domain, e.name, ALIAS_EDIT) == 0 ? NetKey::Refill : NetKey::Done;
  ChoicePopupSpec spec;
  spec.title = " Edit ? ";
  spec.items = {"~Definition   ", "~BAT File", "~CMD File"};
  spec.keys = {'D', 'B', 'C'};
  switch (ChoicePopup(spec)) {
    case 'B': EditExternalFile(e, ".BAT"); return NetKey::Done;
    case 'C': EditExternalFile(e, ".CMD"); return NetKey::Done;
    case 'D': {
      // The version starts at 0, below the limit, so the definition stays editable unless the
      // query supplies a version of 4 or higher.
      int major = 0, minor = 0;
      uint32_t type = 0;
      QueryServerVersion(e.domain, major, minor, type, nullptr);
      if (major >= DEFINITION_LIMIT_VERSION) {
        ShowMessage(MSG_EXTERNAL_DEFINITION, "", 0);
        return NetKey::Done;
      }
      return AliasDialog(e.domain, e.name, ALIAS_EDIT) == 0 ? NetKey::Refill : NetKey::Done;
    }
    default: return NetKey::Done;
  }
}

void Access(const AliasEntry& e) {
  if (e.record.ai2_server.empty()) {
    ShowMessage(MSG_EXTERNAL_ACCESS, "", 0);
    return;
  }
  // The access control command is looked up by its key and can be absent, so it is tested before
  // ActiveTarget is touched.
  NetCommandFn acl = NetCommandFor(KEY_ALT_F9);
  if (acl == nullptr) {
    NetNotAvailable("Access Control");
    return;
  }
  // The command receives only the resource, so the server has to be set through ActiveTarget
  // first. The onKey handler of the screen puts the former target back afterwards.
  ActiveTarget = "\\\\" + e.serverText;
  acl(AclResource(e));
}

// Maps a key to its command and tells the screen what to do next: Refill reads the list again,
// Done keeps it, Ignored leaves the key to the frame.
NetKey AliasKey(const std::string& domain, int key, const AliasEntry* e) {
  // With no row selected, as in an empty list, only adding makes sense. Esc and F5 are left to the
  // frame, and other keys are refused.
  if (e == nullptr) {
    if (key == 'A' || key == 'a') {
      AddAlias(domain);
      return NetKey::Refill;
    }
    if (key == KEY_ESC || key == KEY_F5) return NetKey::Ignored;
    RefuseKey();
    return NetKey::Done;
  }
  switch (key) {
    case 'I': case 'i':
      // An external alias has no server to share on, so the key does nothing. For the others the
      // list is refilled even if the question was answered with N.
      if (!e->record.ai2_server.empty()) Sharing(*e);
      else return NetKey::Done;
      return NetKey::Refill;
    case 'D': case 'd': DeleteAlias(*e); return NetKey::Refill;
    case 'A': case 'a': AddAlias(domain); return NetKey::Refill;
    case 'E': case 'e': return EditAlias(*e);
    case KEY_ALT_F9: Access(*e); return NetKey::Done;
    default: return NetKey::Ignored;
  }
}

}  // namespace

std::string AliasSortKey(std::string_view text) {
  // The text is cut before it is upper-cased, so names that agree in their first ALIASLEN
  // characters get the same key.
  std::string u(text.substr(0, std::min<size_t>(text.size(), ALIASLEN)));
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Returns a reference to the one stored pointer, so the owner of the editor registers by assigning
// to the result. It is null until then, and callers must test it.
AliasEditorFn& AliasEditorHook() {
  static AliasEditorFn editor = nullptr;
  return editor;
}

std::string AliasServerText(const ALIAS_INFO_2& a) {
  if (!a.ai2_server.empty()) return BareServer(a.ai2_server);
  // The flags are compared as a whole value, so no flag or an unknown combination gives plain
  // "External".
  switch (a.ai2_ext_flags) {
    case ALIAS_EXT_DOS: return "External DOS";
    case ALIAS_EXT_OS2: return "External OS2";
    case ALIAS_EXT_BOTH: return "External DOS/OS2";
    default: return "External";
  }
}

APIRET ReadAllAliases(std::string_view domain, uint16_t typeMask, std::vector<ALIAS_INFO_2>& out,
                      std::vector<std::string>* unread) {
  uint32_t read = 0, total = 0;
  APIRET rc = NetAliasEnum(domain, typeMask, ALIAS_ENUM_BUFFER, out, read, total);
  // Only an overfull buffer leads to the slower reading below; success and every other code end
  // here.
  if (rc != ERROR_MORE_DATA) {
    if (rc != 0) ReportError(rc, domain);
    return rc;
  }
  // The last record that came may be cut: it is read again with the rest.
  if (!out.empty()) out.pop_back();
  // Level 0 carries only names, so far more aliases fit in one buffer. The names serve as the full
  // list against which the records already held are checked.
  std::vector<ALIAS_INFO_0> names;
  rc = NetAliasEnum(domain, typeMask, ALIAS_ENUM_BUFFER, names, read, total);
  // The second try is sized from the reported total plus 16 spare entries: with 3000 aliases it
  // has room for 3016, so a few added in between do not overflow it.
  if (rc == ERROR_MORE_DATA)
    rc = NetAliasEnum(domain, typeMask, (total + 16) * ALIAS_INFO_0_SIZE, names, read, total);
  if (rc != 0) {
    ReportError(rc, "NetAliasEnum()");
    return rc;
  }
  for (const ALIAS_INFO_0& n : names) {
    // The record dropped above is not found here, so it is fetched again whole along with those
    // that never came.
    bool have = std::any_of(out.begin(), out.end(), [&](const ALIAS_INFO_2& a) { return a.ai2_name == n.ai0_name; });
    if (have) continue;
    ALIAS_INFO_2 a;
    uint32_t avail = 0;
    rc = NetAliasGetInfo(domain, n.ai0_name, 2, ALIAS_GET_BUFFER, a, avail);
    // The first try reports the size it needs in avail, and that is the buffer size of the second.
    if (rc == ERROR_MORE_DATA) rc = NetAliasGetInfo(domain, n.ai0_name, 2, avail, a, avail);
    if (rc == 0) {
      out.push_back(std::move(a));
      continue;
    }
    if (rc == NERR_AliasNotFound) continue;   // deleted meanwhile
    ReportError(rc, n.ai0_name);
    // Stopping returns the code but leaves the records read so far in out. Going on can still end
    // in 0, so unread is the caller's only sign that an alias was left out.
    if (!AskContinue()) return rc;
    if (unread != nullptr) unread->push_back(n.ai0_name);
  }
  return 0;
}

// Only prepares the screen: its texts, columns and callbacks. Apart from the domain name, nothing
// is read until the screen calls build. If the name cannot be read, that is reported and the
// set-up goes on.
void AliasScreenSetUp(AliasScreen& screen, std::string_view domain) {
  NetScreen<AliasEntry>& s = screen.s;
  s.look.server = std::string(domain);
  std::string domainName;
  if (APIRET rc = QueryWkstaString(domain, 4, domainName)) ReportError(rc, domain);
  s.look.title = "Aliases on domain: " + domainName;
  s.look.keys = {{"~Print", 'P'},      {"Shar~ing", 'I'},        {"~Add", 'A'},   {"~Edit", 'E'},
                 {"~Delete", 'D'},     {"~ALT-F9~ Access", KEY_ALT_F9}, {"~Find", 'F'}, {"~Next Find", 'N'},
                 {"~F5~ Refresh", KEY_F5}};
  s.look.positionLabel = "Alias:";
  s.look.enterKey = 'E';
  // AliasKey does its own refusing when there is no row, because A must still work in an empty
  // list.
  s.look.refuseOnEmpty = false;
  s.look.endOnFailure = true;
  s.columns.Hidden(&AliasEntry::domain).Hidden(&AliasEntry::type).Hidden(&AliasEntry::extFlags)
      .Hidden(&AliasEntry::whenShared)
      .Text(&AliasEntry::name, "Alias", 8).Gap(1).AutoWidth()
      .Text(&AliasEntry::serverText, "Server", 12).Gap(2).AutoWidth().FixedEnd()
      .Text(&AliasEntry::queue, "Queue", 8).Gap(1).AutoWidth()
      .Text(&AliasEntry::remark, "Comment", 40).Gap(1)
      .Text(&AliasEntry::path, "Path", 260).Gap(2);
  // The callbacks run after this function has returned, when the text behind the string_view may
  // be gone, so each captures its own copy.
  std::string server(domain);
  s.build = [server](std::vector<AliasEntry>& rows) -> APIRET {
    ActiveTarget = server;
    PleaseWait("", BusyColour);
    std::vector<ALIAS_INFO_2> aliases;
    APIRET rc = ReadAllAliases(server, ALIAS_TYPE_ALL, aliases);
    // Runs even after a failed read, so the aliases that did arrive still become rows.
    for (ALIAS_INFO_2& a : aliases) {
      AliasEntry e;
      e.domain = server;
      e.type = a.ai2_type;
      e.extFlags = a.ai2_ext_flags;
      e.whenShared = a.ai2_when_shared;
      e.name = a.ai2_name;
      e.serverText = AliasServerText(a);
      e.queue = a.ai2_queue;
      e.remark = a.ai2_remark;
      e.path = a.ai2_path;
      // The move must come last, because the lines before it still copy from the same record.
      e.record = std::move(a);
      rows.push_back(std::move(e));
    }
    // Reported by the read: a code the frame's report passes over.
    return rc == 0 ? 0 : static_cast<APIRET>(-1);
  };
  s.less = ByAliasName;
  s.keyOf = [](const AliasEntry& e) { return e.name; };
  s.onKey = [server](NetScreen<AliasEntry>&, int key, const AliasEntry* e) {
    // Access points ActiveTarget at an alias's server. Saving and restoring it around every key
    // keeps the screen on its domain server.
    std::string before = ActiveTarget;
    NetKey k = AliasKey(server, key, e);
    ActiveTarget = before;
    return k;
  };
}

void AliasList(std::string_view domain) {
  AliasScreen screen;
  AliasScreenSetUp(screen, domain);
  NetScreenRun(screen.s);
}
