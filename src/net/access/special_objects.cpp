// The "Special ACL Objects" of a server: its drives, print queues, pipes
// and serial devices with a summary of their ACLs.
#include <cctype>

#include "core/runtime/keys.h"
#include "net/access/access_kit.h"
#include "net/access/acl.h"
#include "net/net_context.h"
#include "net/net_screen.h"
#include "net/server_prompt.h"
#include "platform/spl/spl.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/popup.h"

namespace {

// Lists a server's drives, its print, comm and pipe access records, and the print queues that have
// no record, and lets the user edit, add or delete the ACL of a row. SpecialAclObjectsList sets up
// a NetScreen that calls Build for the rows, Less for their order and OnKey for the commands.
// OnKey answers Refill after an edit, a delete or a successful add, so that the list is built
// again from the server instead of being patched in place.
constexpr uint32_t DISK_BUFFER = 4096;
constexpr uint32_t ENUM_BUFFER = 65000;
constexpr uint32_t EMPTY_ACL_BUFFER = 4096;
constexpr int SORT_PREFIX = 32;
constexpr size_t NAME_LEN = 254;

struct SpecialRow {
  std::string server;
  std::string resource;
  std::string type;
  uint16_t count = 0;
  std::string acls;
};

// A source that fails is reported and the remaining ones are still read, so the user sees whatever
// could be fetched. The return value is 0 even then.
APIRET Build(const std::string& server, std::vector<SpecialRow>& rows) {
  PleaseWait("", BusyColour);
  APIRET last = 0;
  // A null acl makes a row with count 0 and no summary, which is how a queue without an access
  // record appears.
  auto add = [&](std::string resource, const char* type, const ACCESS_INFO_1* acl) {
    SpecialRow r;
    r.server = server;
    r.resource = std::move(resource);
    r.type = type;
    if (acl) {
      // Limits the count to 65535, as a plain cast would wrap a larger list to a small number.
      r.count = static_cast<uint16_t>(std::min<size_t>(acl->acc1_list.size(), UINT16_MAX));
      r.acls = AclSummaryOf(*acl);
    }
    rows.push_back(std::move(r));
  };
  std::vector<std::string> drives;
  uint32_t read = 0, total = 0;
  if (APIRET rc = NetServerDiskEnum(server, DISK_BUFFER, drives, read, total)) {
    ReportError(rc, "NetServerDiskEnum()");
    last = rc;
  }
  for (const std::string& d : drives) {
    SpecialRow r;
    r.server = server;
    r.resource = d;
    r.type = "DRIVE";
    std::string text;
    // Drives bypass the add helper because AclSummaryText delivers the summary text and, as its
    // result, the count.
    r.count = static_cast<uint16_t>(AclSummaryText(server, d, text));
    r.acls = text;
    rows.push_back(std::move(r));
  }
  std::vector<std::string> printAcls;
  // This loop must run before the queues are read: it collects the print names that already have a
  // row. The base is put in front of the returned name, and base + 1 skips the backslash to give
  // the type, "\PRINT" becoming "PRINT".
  for (const char* base : {"\\PRINT", "\\COMM"}) {
    std::vector<ACCESS_INFO_1> acls;
    if (APIRET rc = AclEnumAll(server, base, true, acls)) {
      ReportError(rc, base);
      last = rc;
    }
    for (const ACCESS_INFO_1& a : acls) {
      std::string resource = base + a.acc1_resource_name;
      if (base[1] == 'P') printAcls.push_back(UpperText(resource));
      add(resource, base + 1, &a);
    }
  }
  std::vector<PRQINFO3> queues;
  if (APIRET rc = SplEnumQueue(server, 3, ENUM_BUFFER, queues, read, total)) {
    // ERROR_MORE_DATA passes without a message, and the queues that did arrive are still listed.
    if (rc != ERROR_MORE_DATA) ReportError(rc, "SplEnumQueue()");
  }
  for (const PRQINFO3& q : queues) {
    std::string resource = "\\PRINT\\" + q.pszName;
    // Both sides are in upper case, so a queue "Laser" matches a record "\PRINT\laser" and is not
    // listed twice.
    if (std::find(printAcls.begin(), printAcls.end(), UpperText(resource)) == printAcls.end()) add(resource, "PRINT", nullptr);
  }
  std::vector<ACCESS_INFO_1> pipes;
  if (APIRET rc = AclEnumAll(server, "\\PIPE", true, pipes)) {
    ReportError(rc, "\\PIPE");
    last = rc;
  }
  for (const ACCESS_INFO_1& a : pipes) add("\\PIPE" + a.acc1_resource_name, "PIPE", &a);
  (void)last;
  return 0;
}

// Names that do not start with a backslash, such as drives, come first. The rest is a comparison
// without regard to case over the first 32 characters; names equal that far count as equal, and
// false is returned for them in both directions, as a sort requires.
bool Less(const SpecialRow& a, const SpecialRow& b) {
  const bool da = a.resource.empty() || a.resource[0] != '\\', db = b.resource.empty() || b.resource[0] != '\\';
  if (da != db) return da;
  for (int i = 0; i < SORT_PREFIX; ++i) {
    // A name that has ended yields -1, below any character, so "\PIPE" sorts before "\PIPE\A".
    int ca = i < static_cast<int>(a.resource.size()) ? std::toupper(static_cast<unsigned char>(a.resource[i])) : -1;
    int cb = i < static_cast<int>(b.resource.size()) ? std::toupper(static_cast<unsigned char>(b.resource[i])) : -1;
    if (ca != cb) return ca < cb;
    if (ca < 0) return false;
  }
  return false;
}

// The accepted characters of a resource name: "\" and every code from 1
// to 254 but those no name may hold.
std::string NameSpec() {
  std::string spec = "@S55$\\";
  for (int c = 1; c <= 254; ++c) {
    // Code 92, the backslash, is already in the starting text. The other codes left out are the
    // quotation mark, asterisk, slash, colon, angle brackets, question mark and vertical bar.
    if (c == 34 || c == 42 || c == 47 || c == 58 || c == 60 || c == 62 || c == 63 || c == 92 || c == 124) continue;
    spec += static_cast<char>(c);
  }
  return spec;
}

NetKey AddResource(const std::string& server) {
  ChoicePopupSpec spec;
  spec.title = " Add ACL-Resource ";
  spec.items = {"       P~ipe-ACL      ", "       ~Print-ACL      ", "       ~Comm-ACL       "};
  spec.keys = {'I', 'P', 'C'};
  int choice = ChoicePopup(spec);
  const char* kind = choice == 'I' ? "Pipe" : choice == 'P' ? "Print" : choice == 'C' ? "Comm" : nullptr;
  if (kind == nullptr) return NetKey::Done;
  std::string name(NAME_LEN, ' ');
  int rc = TextDialog(name, 55, NameSpec(), "Name:", std::string(" New ") + kind + " Resource ACL");
  if (rc != 0 && rc != -1) return NetKey::Done;
  // The blanks that filled the field go first, then leading backslashes, so "LASER" and "\LASER"
  // both lead to "\PRINT\LASER". An empty name addresses the base resource "\PRINT" itself.
  name = TrimRight(name);
  while (!name.empty() && name[0] == '\\') name.erase(0, 1);
  std::string resource = std::string("\\") + UpperText(kind);
  if (!name.empty()) resource += "\\" + name;
  // The new record carries a name but no access entries; those are given later through Edit.
  ACCESS_INFO_1 empty;
  empty.acc1_resource_name = resource;
  if (APIRET arc = NetAccessAdd(server, 1, empty, EMPTY_ACL_BUFFER)) {
    ReportError(arc, resource);
    return NetKey::Done;
  }
  return NetKey::Refill;
}

NetKey OnKey(const std::string& server, int key, const SpecialRow* row) {
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  switch (key) {
    case 'E':
      if (row) AclEditResource(row->server, row->resource);
      return NetKey::Refill;
    case 'D':
      if (row && MessageBox("Delete ACL-Resource ?", 'N', BoxColour, 4) == 'Y') ReportError(NetAccessDel(server, row->resource), row->resource);
      return NetKey::Refill;
    case 'A': return AddResource(server);
    default: return NetKey::Ignored;
  }
}

}  // namespace

void SpecialAclObjectsList(std::string_view target) {
  NetScreen<SpecialRow> s;
  // The lambdas below capture this string by value, so they do not depend on the storage behind
  // target.
  const std::string server(target);
  s.look.server = server;
  s.look.title = "Special ACL Objects";
  s.look.keys = {{"~Print", 'P'}, {"~Edit", 'E'}, {"~Add", 'A'}, {"~Delete", 'D'},
                 {"~Find", 'F'},  {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}};
  s.look.positionLabel = "Entry:";
  s.look.enterKey = 'E';
  // The list has to open without rows as well, since Add is how the first resource gets there.
  s.look.refuseOnEmpty = false;
  s.columns.Hidden(&SpecialRow::server)
      .Text(&SpecialRow::resource, "Resource", 8).AutoWidth().Gap(2)
      .Text(&SpecialRow::type, "Type", 8).AutoWidth().FixedEnd().Gap(5)
      .Short(&SpecialRow::count, "Count", 4).Gap(1)
      .Text(&SpecialRow::acls, "ACLs", 20).AutoWidth().Gap(2);
  s.build = [server](std::vector<SpecialRow>& rows) { return Build(server, rows); };
  s.less = Less;
  s.keyOf = [](const SpecialRow& r) { return r.resource; };
  s.onKey = [server](NetScreen<SpecialRow>&, int key, const SpecialRow* row) {
    // An empty list takes only Esc, F5 and Add.
    if (row == nullptr && key != 'A' && key != 'a') return DosBeep(1000, 10), NetKey::Done;
    return OnKey(server, key, row);
  };
  NetScreenRun(s);
}

void SpecialAclObjectsScreen() {
  NetManage("Special ACL Objects", PromptForTarget, [](const std::string& target) { SpecialAclObjectsList(target); });
}
