// The ACL screen of one resource: its entries, audit flags and size
// limit, with the commands that change them and the tree operations.
//
// Changes made here are computed on the ACL as the screen shows it.  Just
// before a store the ACL is read again: a read that fails stores nothing,
// and an ACL that another user or program changed meanwhile is stored
// only after the user says so.
#include <algorithm>
#include <cctype>
#include <memory>

#include "core/runtime/keys.h"
#include "net/access/access_kit.h"
#include "net/access/acl.h"
#include "net/accounts/account_windows.h"
#include "net/net_context.h"
#include "net/net_query.h"
#include "net/net_screen.h"
#include "ui/boxes.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/text_box.h"
#include "ui/ui_switches.h"

namespace {

constexpr uint32_t REREAD_BUFFER = 10000;
constexpr uint32_t CHANGE_BUFFER = 32000;
constexpr uint32_t EMPTY_ACL_BUFFER = 4096;
constexpr int SORT_PREFIX = 15;
// Has to cover the last position AuditDisplay writes, 7 * 15 = 105, and the slices DrawStatus cuts
// out of the text.
constexpr size_t AUDIT_TEXT_LEN = 512;
constexpr int PROGRESS_WIDTH = 62;
constexpr int BOX_PATH = 64;

struct AclRow {
  char kind = ' ';        // '*' for a group
  std::string name;
  std::string rights;
  std::string comment;
  uint16_t access = 0;
};

// Shared by the list callbacks, the status area and the commands. Build fills it from the server;
// the commands change a copy of seen and then refill, so seen keeps matching the rows on display.
struct AclScreen {
  std::string server, resource;
  AclClass cls = AclClass::File;
  bool sizeFunctions = false;
  // Needed beside seen, because an ACL with no entries and no flags looks the same there as no ACL
  // at all.
  bool aclExists = false;
  ACCESS_INFO_1 seen;      // the ACL as the list shows it
  bool sizeKnown = false;
  DASD_INFO_0 size;
  std::string auditText;
  NetScreen<AclRow> s;
};

// Each flag bit owns seven columns and puts its X in the first: bit 4 lands at 28 and bit 8 at 56,
// which is where DrawStatus cuts.
std::string AuditDisplay(uint16_t audit) {
  std::string text(AUDIT_TEXT_LEN, ' ');
  for (int bit = 0; bit < 16; ++bit)
    if (audit & (1u << bit)) text[static_cast<size_t>(7 * bit)] = 'X';
  return text;
}

// The order of the entries counts: the same entries in another order are taken as a change.
bool SameAcl(const ACCESS_INFO_1& a, const ACCESS_INFO_1& b) {
  if (a.acc1_attr != b.acc1_attr || a.acc1_list.size() != b.acc1_list.size()) return false;
  for (size_t i = 0; i < a.acc1_list.size(); ++i)
    if (a.acc1_list[i].acl_ugname != b.acc1_list[i].acl_ugname || a.acc1_list[i].acl_access != b.acc1_list[i].acl_access)
      return false;
  return true;
}

// Compares at most n characters. The end of a string counts as -1, so "AB" sorts before "ABC".
// Names equal within n give false both ways, as a sort predicate must.
bool LessIgnoringCase(const std::string& a, const std::string& b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int ca = i < a.size() ? std::toupper(static_cast<unsigned char>(a[i])) : -1;
    int cb = i < b.size() ? std::toupper(static_cast<unsigned char>(b[i])) : -1;
    if (ca != cb) return ca < cb;
    if (ca < 0) return false;
  }
  return false;
}

APIRET Build(AclScreen& sc, std::vector<AclRow>& rows) {
  PleaseWait("", BusyColour);
  if (sc.sizeFunctions) {
    DASD_INFO_0 info;
    if (SizeLimitRead(sc.server, sc.resource, info) == 0) {
      sc.sizeKnown = true;
      sc.size = info;
    }
  }
  ACCESS_INFO_1 acl;
  APIRET rc = AclRead(sc.server, sc.resource, ACL_READ_BUFFER, acl);
  // Set before "not found" is turned into 0 below. A missing ACL thus gives an empty list without
  // an error, while other failures still reach the caller.
  sc.aclExists = rc == 0;
  sc.seen = ACCESS_INFO_1{};
  // The name is filled in even without an ACL, because AddOrEdit stores a copy of seen and the new
  // ACL must carry it.
  sc.seen.acc1_resource_name = sc.resource;
  if (rc == NERR_ACFNotFound) rc = 0;
  if (!sc.aclExists) {
    sc.auditText = AuditDisplay(0);
    return rc;
  }
  sc.seen = acl;
  // Later stores take their target from this name, so it is set to the resource the screen was
  // opened for, whatever the server returned.
  sc.seen.acc1_resource_name = sc.resource;
  sc.auditText = AuditDisplay(acl.acc1_attr);
  for (const ACCESS_LIST& e : acl.acc1_list) {
    AclRow row;
    const bool group = (e.acl_access & ACCESS_GROUP) != 0;
    row.kind = group ? '*' : ' ';
    row.name = e.acl_ugname;
    row.access = e.acl_access;
    row.rights = RightsText(e.acl_access);
    // The result of the comment lookup is not checked, so a failed one does not stop the fill.
    if (group) QueryGroupComment(sc.server, e.acl_ugname, row.comment);
    else QueryUserComment(sc.server, e.acl_ugname, row.comment);
    rows.push_back(std::move(row));
  }
  return 0;
}

// ---- The status area ---------------------------------------------------------------

void DrawStatus(AclScreen& sc, ListWindow* w) {
  // Everything is placed relative to the list: the status area takes the rows from lb + 2 to lb +
  // 5, which AclEditResource keeps free when it sets listBottom.
  const int lb = w->listBottom, left = w->listLeft, right = w->listRight;
  ClearRect(lb + 2, 0, lb + 5, 40, ListColour);
  uint8_t old = SetAttr(ListColour);
  if (sc.aclExists) {
    SetAttr(ListColour);
    WriteStrAt("Audit-> All   Open   Write  Delete  ACL", lb + 2, left + 1);
    WriteStrAt("Success", lb + 3, left + 1);
    WriteStrAt("Failure", lb + 4, left + 1);
    SetAttr(ListHotColour);
    // "All" is the single bit 0, so both rows show the same character.
    WriteStrAt(sc.auditText.substr(0, 1), lb + 3, left + 10);
    WriteStrAt(sc.auditText.substr(0, 1), lb + 4, left + 10);
    // Bits 4 to 7 for the success row, bits 8 to 11 for the failure row. The step of seven columns
    // puts each X under its heading: Open at left + 17, Write at left + 24.
    WriteStrAt(sc.auditText.substr(28, 28), lb + 3, left + 17);
    WriteStrAt(sc.auditText.substr(56, 28), lb + 4, left + 17);
  } else {
    SetAttr(ListHotColour);
    WriteStrPadded("No ACL-Resource", lb + 4, left + 1, 16);
  }
  const int col = right - 36;
  SetAttr(ListColour);
  ClearRect(lb + 2, col, lb + 5, right - 15, ListColour);
  WriteStrAt("Size Limit:", lb + 2, col);
  if (sc.sizeKnown) {
    SizeArea a = FormatSizeArea(sc.size.d0_max, sc.size.d0_use);
    const uint8_t value = a.reached ? WarnColour : ListColour;
    SetAttr(value);
    WriteStrAt(a.limit, lb + 2, col + 12);
    SetAttr(ListColour);
    WriteStrAt("Space Used:", lb + 3, col);
    SetAttr(value);
    WriteStrAt(a.used, lb + 3, col + 12);
    SetAttr(ListColour);
    WriteStrAt("Alert Threshold:" + FormatNumber(sc.size.d0_thresh, 3, 0) + "%", lb + 4, col);
    WriteStrAt("Alert Delta    :" + FormatNumber(sc.size.d0_delta, 3, 0) + "%", lb + 5, col);
  } else {
    WriteStrAt(" No Support", lb + 2, col + 11);
  }
  if (sc.aclExists) {
    // The position, moved left as far as its numbers need to stay on the row.
    const std::string pos = "ACL-Entry:" + std::to_string(w->entryCount > 0 ? w->cursor + 1 : 0) + "/" +
                            std::to_string(w->entryCount);
    // With 80 columns and right at 78, "ACL-Entry:12/345" has 16 characters and starts at min(65,
    // 63) = 63; a shorter text stays at 65.
    const int at = std::min<int>(right - 13, ScreenCols - 1 - static_cast<int>(pos.size()));
    SetAttr(static_cast<uint8_t>(ListColour | 0x08));
    WriteStrPadded(pos, lb + 2, at, ScreenCols - 1 - at);
  }
  SetAttr(old);
}

void StatusPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  DrawStatus(*static_cast<AclScreen*>(w->screenData), w);
}

// ---- Storing what the screen changed -----------------------------------------------------

// Reads the ACL again before a store: false when the store must not
// happen (a failed read, reported; or a change meanwhile the user did
// not want to overwrite).
bool ReadyToStore(AclScreen& sc, uint32_t buffer) {
  ACCESS_INFO_1 now;
  APIRET rc = AclRead(sc.server, sc.resource, buffer, now);
  if (rc != 0 && rc != NERR_ACFNotFound) {
    ReportError(rc, sc.resource);
    return false;
  }
  const bool existsNow = rc == 0;
  // When the ACL was missing then and is missing now there is nothing to compare. In the other
  // cases both existence and content must match what the screen shows.
  if (existsNow == sc.aclExists && (!existsNow || SameAcl(now, sc.seen))) return true;
  std::string text = "The ACL of " + FitPath(sc.resource, 40) +
                     " was changed meanwhile.||Store it as shown here, with your change ?";
  // After a Yes the caller stores its changed copy of seen, so what was changed meanwhile is
  // overwritten. Any other answer keeps the server's version.
  return MessageBox(text, 'N', WarnColour, 4) == 'Y';
}

void Refuse() { DosBeep(1000, 10); }

std::string RightsHelp() { return "Rights are the letters RWCXDAP, or N for no access."; }

// The entry dialog until its fields are usable or it is left.
int AskEntry(AclEntryKind kind, std::string& name, std::string& rights) {
  // The dialog works on the caller's strings, so after a bad entry it opens again with what was
  // typed. Blank rights pass here and are left to the caller.
  for (;;) {
    int key = AclEntryDialog(kind, name, rights);
    if (key != KEY_ENTER) return key;
    if (RightsTextValid(rights)) return key;
    OkBox("\"" + rights + "\" are no rights.||" + RightsHelp(), ErrorColour);
  }
}

NetKey AddOrEdit(AclScreen& sc, const AclRow* current, bool add) {
  // current is null when an entry is added to an empty list, so it is read for an edit only.
  std::string name = add ? "" : current->name;
  std::string rights = add ? "" : current->rights;
  if (AskEntry(add ? AclEntryKind::Add : AclEntryKind::Edit, name, rights) != KEY_ENTER) return NetKey::Done;
  // Leaving both fields blank in Add is the way to create an ACL without entries. It calls
  // NetAccessAdd directly, because AclWrite would treat such a record as a deletion.
  if (add && name.empty() && rights.empty()) {
    if (sc.aclExists) return NetKey::Done;
    ACCESS_INFO_1 empty;
    empty.acc1_resource_name = sc.resource;
    ReportError(NetAccessAdd(sc.server, 1, empty, EMPTY_ACL_BUFFER), sc.resource);
    return NetKey::Refill;
  }
  if (name.empty() || rights.empty()) {
    OkBox("Give the user or group and its rights.||" + RightsHelp(), ErrorColour);
    return NetKey::Done;
  }
  // Asked after the dialog, so that time spent typing is covered by the check. On a refusal the
  // refill brings in the ACL as it is now.
  if (!ReadyToStore(sc, CHANGE_BUFFER)) return NetKey::Refill;
  ACCESS_INFO_1 rec = sc.seen;
  const uint16_t bits = RightsBits(rights);
  bool found = false;
  for (ACCESS_LIST& e : rec.acc1_list)
    if (e.acl_ugname == name) {
      e.acl_access = bits;
      found = true;
    }
  if (!found) {
    // An edit whose name was changed to one not in the list stores nothing; it does not add or
    // rename an entry.
    if (!add) return NetKey::Refill;
    rec.acc1_list.push_back({name, bits});
  }
  AclWrite(sc.server, rec, false);
  return NetKey::Refill;
}

NetKey DeleteEntry(AclScreen& sc, const AclRow& current) {
  if (MessageBox("Delete Entry ?", 'N', BoxColour, 4) != 'Y') return NetKey::Done;
  if (!ReadyToStore(sc, REREAD_BUFFER)) return NetKey::Refill;
  ACCESS_INFO_1 rec = sc.seen;
  // If this was the last entry and no audit flags are set, AclWrite removes the whole ACL instead
  // of storing an empty one.
  std::erase_if(rec.acc1_list, [&](const ACCESS_LIST& e) { return e.acl_ugname == current.name; });
  AclWrite(sc.server, rec, false);
  return NetKey::Refill;
}

// ---- ACL-Tree -----------------------------------------------------------------------------

// Tells where a walk stopped or what it could not do; a walk that did
// not reach every resource never looks complete.
void ReportWalk(const AclTreeResult& r) {
  if (r.rc == 0 && r.failures == 0) return;
  const std::string at = FitPath(r.stoppedAt, BOX_PATH);
  std::string text;
  // Tested before the general error, since a cancelled walk also has a code other than 0.
  if (r.rc == static_cast<APIRET>(CANCELLED)) {
    text = "ACL-Tree was cancelled at|" + at + "||The resources after it were not changed.";
  } else if (r.rc != 0) {
    text = "ACL-Tree stopped at|" + at + "|with error " + std::to_string(r.rc) +
           ".||The resources after it were not changed.";
  } else {
    text = "ACL-Tree went on after " + std::to_string(r.failures) + " failure(s), the last at|" + at +
           "||Those resources were not changed.";
  }
  OkBox(text, WarnColour);
}

// The functions hold a reference to the box, so the box must outlive the returned object. A Yes in
// failed lets the walk go on past that resource.
AclTreeProgress ProgressOf(ProgressBox& box) {
  AclTreeProgress p;
  p.show = [&box](const std::string& path) { box.Line(2, 2, FitPath(path, PROGRESS_WIDTH - 5)); };
  p.cancelled = [&box] { return box.CancelRequested(); };
  p.failed = [](const std::string& resource, APIRET rc) { return ReportError(rc, resource, ERR_ASK_CONTINUE) == 'Y'; };
  return p;
}

void RunWalk(const AclTreeRequest& req, std::string_view title) {
  AclTreeResult result;
  {
    // The inner block closes the progress box before ReportWalk shows its message, which is why
    // result is declared outside.
    ProgressBox box(title, PROGRESS_WIDTH, 6);
    AclTreeProgress p = ProgressOf(box);
    result = AclTreeWalk(req, p);
  }
  ReportWalk(result);
}

void PrintTree(AclScreen& sc) {
  if (PrintFileAsk() != 0) return;
  PleaseWait("Creating Printfile", BusyColour);
  PrintFile pf;
  if (APIRET rc = PrintFileOpen(pf, Ui.printFileName)) {
    if (rc != static_cast<APIRET>(CANCELLED)) ReportError(rc, Ui.printFileName);
    return;
  }
  APIRET rc;
  {
    ProgressBox box("Retrieving ACL-Tree", PROGRESS_WIDTH, 6);
    AclTreeProgress p = ProgressOf(box);
    rc = AclTreePrint(sc.server, sc.resource, sc.cls, p, [&pf](std::string_view line) { return PrintFileLine(pf, line); });
  }
  // The file is closed however the print ended, and before anything is reported. A file error
  // takes precedence over an ACL error, so the user sees one report.
  APIRET closed = PrintFileClose(pf);
  if (pf.rc != 0 || closed != 0) PrintFileReport(pf);
  else if (rc != 0 && rc != static_cast<APIRET>(CANCELLED)) ReportError(rc, sc.resource);
}

// "Apply ACL to Subtree ?": 'Y', 'X' (files keep their ACLs) or 'N'.
int AskApply(bool files) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("Apply ACL to Subtree ?", BoxColour, 60, 8);
  ButtonList buttons;
  AddButton(buttons, " ~Yes ", 'Y', r.bottom - 3, 0, 0);
  AddButton(buttons, " ~No ", 'N', r.bottom - 3, 0, BUTTON_DEFAULT);
  // Offered for file trees alone; the check on return repeats the condition, so an X is not
  // accepted without its button.
  if (files) AddButton(buttons, " Yes, but e~xclude ACL's on files ", 'X', r.bottom - 3, 0, 0);
  SpreadButtons(buttons, r.left + 1);
  int key = RunButtons(buttons.get());
  FreeButtons(buttons);
  RestoreScreen(saved);
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  // Every answer that is not an offered Yes, including leaving the box, becomes 'N', so nothing is
  // applied by accident.
  return key == 'Y' || (files && key == 'X') ? key : 'N';
}

NetKey TreeOperations(AclScreen& sc) {
  ChoicePopupSpec spec;
  spec.title = " ACL Tree Operations ";
  // Items and keys go together by position; a new operation needs its key at the same index and a
  // case below.
  spec.items = {"~Copy     (Apply)", "~Print", "~Add      User/Group", "~Delete   User/Group", "~Replace  Rights",
                "~Flags    for Auditing"};
  spec.keys = {'C', 'P', 'A', 'D', 'R', 'F'};
  int choice = ChoicePopup(spec);
  AclTreeRequest req;
  req.server = sc.server;
  req.resource = sc.resource;
  req.cls = sc.cls;
  switch (choice) {
    case 'P': PrintTree(sc); return NetKey::Done;
    case 'C': {
      int answer = AskApply(sc.cls == AclClass::FileTree);
      if (answer == 'N') return NetKey::Done;
      req.operation = ACL_TREE_COPY;
      req.excludeFiles = answer == 'X';
      // The source is read afresh instead of taken from seen, so the tree gets what is stored at
      // this moment.
      APIRET rc = AclRead(sc.server, sc.resource, REREAD_BUFFER, req.source);
      // With no ACL here the source is empty, and AclWrite turns an empty record into a deletion:
      // the copy then removes the ACLs from the resources it reaches.
      if (rc == NERR_ACFNotFound) req.source = ACCESS_INFO_1{};
      else if (rc != 0) return ReportError(rc, sc.resource), NetKey::Done;
      RunWalk(req, "Apply ACL");
      return NetKey::Refill;
    }
    case 'F':
      if (AuditFlagsDialog(req.audit, true) != KEY_ENTER) return NetKey::Done;
      req.operation = ACL_TREE_AUDIT;
      break;
    case 'A':
    case 'D':
    case 'R': {
      const AclEntryKind kind = choice == 'A' ? AclEntryKind::TreeAdd
                                : choice == 'D' ? AclEntryKind::TreeDelete
                                                : AclEntryKind::TreeReplace;
      std::string name, rights;
      if (AskEntry(kind, name, rights) != KEY_ENTER || name.empty()) return NetKey::Done;
      // Deleting needs just a name. For the other two, blank rights would become 0, the same as N,
      // so they are turned down.
      if (kind != AclEntryKind::TreeDelete && rights.empty()) {
        OkBox("Give the rights.||" + RightsHelp(), ErrorColour);
        return NetKey::Done;
      }
      req.operation = choice == 'A' ? ACL_TREE_ADD : choice == 'D' ? ACL_TREE_DELETE : ACL_TREE_REPLACE;
      req.name = name;
      req.access = RightsBits(rights);
      break;
    }
    default: return NetKey::Done;
  }
  RunWalk(req, "Processing ACL-Tree");
  return NetKey::Refill;
}

// ---- Keys ----------------------------------------------------------------------------------

NetKey OnKey(AclScreen& sc, int key, const AclRow* current) {
  ActiveTarget = sc.server;
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  const bool empty = current == nullptr;
  if (empty) {
    // These commands do without a selected row. D and E dereference current and must stop here;
    // clearing makes sense on an empty list if an ACL without entries exists.
    const bool allowed = key == 'A' || key == 'T' || key == 'F' || key == 'S' || (key == 'C' && sc.aclExists);
    if (!allowed) {
      Refuse();
      return NetKey::Done;
    }
  }
  switch (key) {
    case 'P': return NetKey::Ignored;   // the frame prints the list
    case 'S':
      if (!sc.sizeFunctions) return Refuse(), NetKey::Done;
      return SizeLimitDialog(sc.server, sc.resource) == 0 ? NetKey::Refill : NetKey::Done;
    case 'C': {
      if (MessageBox("Delete ACL ?", 'N', BoxColour, 4) != 'Y') return NetKey::Done;
      PleaseWait("", BusyColour);
      ReportError(NetAccessDel(sc.server, sc.resource), "");
      return NetKey::Refill;
    }
    case 'F': {
      // The dialog starts from the flags shown, but AclSetAudit reads the ACL itself and replaces
      // just the flags, so ReadyToStore is not needed to preserve entries added meanwhile.
      uint16_t audit = sc.seen.acc1_attr;
      if (AuditFlagsDialog(audit, false) != KEY_ENTER) return NetKey::Done;
      AclSetAudit(sc.server, sc.resource, audit, false);
      return NetKey::Refill;
    }
    case 'D': return DeleteEntry(sc, *current);
    case 'A': return AddOrEdit(sc, current, true);
    case 'E': return AddOrEdit(sc, current, false);
    case 'T':
      if (!AclTreeOffered(sc.cls)) return Refuse(), NetKey::Done;
      return TreeOperations(sc);
    case 'N': return NetKey::Done;   // no find on this screen
    default: return NetKey::Ignored;
  }
}

// True when the resource can be given an ACL: special resources always,
// paths when they exist.
bool ResourceExists(const AclScreen& sc) {
  if (sc.cls == AclClass::SpecialRoot || sc.cls == AclClass::SpecialObject) return true;
  std::string path = AclSearchPath(sc.server, sc.resource);
  // A bare "C:" means the current directory of the drive; the added backslash makes the test look
  // at its root.
  if (sc.cls == AclClass::Drive) path += '\\';
  uint32_t type = 0;
  return DosQueryPathType(path, &type) == 0;
}

}  // namespace

void AclEditScreen(std::string_view server, std::string_view resource) {
  if (!server.empty()) {
    // A name that already starts with a backslash is used as given; "SRV" becomes "\\SRV".
    AclEditResource(server[0] == '\\' ? std::string(server) : "\\\\" + std::string(server), resource);
    return;
  }
  std::string target, local;
  // Without a server the resource itself decides the target. If it cannot be resolved, no screen
  // opens.
  if (ResolveServerPath(target, resource, local) != 0) return;
  AclEditResource(target, local);
}

void AclEditResource(std::string_view target, std::string_view resource) {
  // Kept on the heap at a fixed address, since the callbacks and the window hold plain pointers to
  // it. It lives until this function returns, after NetScreenClose.
  auto sc = std::make_unique<AclScreen>();
  sc->server = std::string(target);
  sc->resource = std::string(resource);
  sc->cls = ClassifyResource(sc->resource);
  if (!ResourceExists(*sc)) {
    ReportError(ERROR_PATH_NOT_FOUND, sc->resource);
    return;
  }
  sc->sizeFunctions = SizeLimitFunctionsPresent();
  ActiveTarget = sc->server;

  NetScreen<AclRow>& s = sc->s;
  s.look.server = sc->server;
  s.look.title = sc->resource;
  s.look.keys = {{"~Print", 'P'}, {"Audit-~Flags", 'F'}};
  // Shown under the same conditions that OnKey checks, so the key row does not offer what would be
  // refused; Size below follows the same rule.
  if (AclTreeOffered(sc->cls)) s.look.keys.push_back({"ACL-~Tree", 'T'});
  s.look.keys.insert(s.look.keys.end(), {{" ~Add ", 'A'}, {" ~Edit ", 'E'}, {"~Clear ACL", 'C'}, {"~Del", 'D'}});
  if (sc->sizeFunctions) s.look.keys.push_back({"~Size", 'S'});
  s.look.keys.push_back({"~F5~ Refresh", KEY_F5});
  s.look.positionLabel = "";
  s.look.refuseOnEmpty = false;
  s.look.failureContext = sc->resource;
  s.columns.Char(&AclRow::kind, "").Gap(1)
      .Text(&AclRow::name, "User/*Group", 12).AutoWidth()
      .Text(&AclRow::rights, "Access Rights", 10).Gap(1)
      .Text(&AclRow::comment, "Comment", 49).Gap(5);
  AclScreen* self = sc.get();
  s.build = [self](std::vector<AclRow>& rows) { return Build(*self, rows); };
  // Groups come before users, and within each kind the first SORT_PREFIX characters of the name
  // decide, ignoring case.
  s.less = [](const AclRow& a, const AclRow& b) {
    if (a.kind != b.kind) return a.kind == '*';
    return LessIgnoringCase(a.name, b.name, SORT_PREFIX);
  };
  s.keyOf = [](const AclRow& r) { return r.name; };
  s.onKey = [self](NetScreen<AclRow>&, int key, const AclRow* current) { return OnKey(*self, key, current); };

  s.window = NetScreenWindow(s.look, self);
  ListWindow* w = s.window;
  // The space below the list belongs to the scroll bar and the status area: with 25 rows the list
  // ends at 17, the bar is at 18 and the status takes 19 to 22.
  w->listBottom = static_cast<uint16_t>(ScreenRows - 8);
  w->hBarRow = static_cast<uint16_t>(ScreenRows - 7);
  w->vBarBottom = static_cast<uint16_t>(ScreenRows - 8);
  // This lambda captures nothing and finds its screen through screenData, which NetScreenWindow
  // was given as self.
  w->postKey = [](ListWindow* lw, int* key, MOUEVENTINFO*) {
    auto& screen = static_cast<AclScreen*>(lw->screenData)->s;
    NetScreenKey(lw, key, screen.look, [&screen](int k) { return screen.onKey(screen, k, screen.Current()); });
  };
  w->preKey = StatusPreKey;
  // The columns are added before the window is allocated, and the rows are filled before the loop
  // starts taking keys.
  s.columns.AddTo(w);
  ListWindowAllocate(w);
  NetScreenFill(s);
  NetScreenLoop(s);
  NetScreenClose(s);
}
