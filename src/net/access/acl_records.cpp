// The rights letters, the classes of resources and the ACL calls the
// screens and the tree walk share.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "net/access/access_kit.h"
#include "net/access/acl.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// The index of a letter is its bit number: R is bit 0, W is bit 1, and so on to P at bit 6.
// RightsText and RightsBits both rely on this order, so moving a letter changes the meaning of
// masks already stored.
constexpr const char* LETTERS = "RWCXDAP";
constexpr uint32_t ENTRY_BUFFER = 8192;
constexpr uint32_t AUDIT_BUFFER = 10000;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A failed store: the error box with "Continue ?" unless quiet; Yes
// makes it 0.
APIRET AskAfterStore(APIRET rc, std::string_view resource, bool quiet) {
  // Quiet callers get the raw code. Otherwise a Yes hides the failure: the caller sees 0 although
  // the store failed.
  if (rc == 0 || quiet) return rc;
  return ReportError(rc, resource, ERR_ASK_CONTINUE) == 'Y' ? 0 : rc;
}

}  // namespace

// Bits 7 and up are ignored: 0x0009 gives "RX", and a mask with none of the seven bits gives "N".
std::string RightsText(uint16_t access) {
  std::string out;
  for (int i = 0; i < 7; ++i)
    if (access & (1u << i)) out += LETTERS[i];
  return out.empty() ? "N" : out;
}

// An N anywhere wins over the other letters, so "RN" is 0. "RX" gives 1 | 8 = 9. Characters
// outside LETTERS add nothing, so bad text has to be caught beforehand with RightsTextValid.
uint16_t RightsBits(std::string_view text) {
  if (text.find('N') != std::string_view::npos) return 0;
  uint16_t bits = 0;
  for (char c : text)
    for (int i = 0; i < 7; ++i)
      if (c == LETTERS[i]) bits = static_cast<uint16_t>(bits | (1u << i));
  return bits;
}

// Empty text passes; a caller that needs rights tests for that itself.
bool RightsTextValid(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || std::string_view(RIGHTS_LETTERS).find(c) != std::string_view::npos; });
}

AclClass ClassifyResource(std::string_view r) {
  // "C:" is a Drive; anything longer with a colon in second place, such as "C:\DATA", is a
  // FileTree even when it names a file.
  if (r.size() >= 2 && r[1] == ':') return r.size() == 2 ? AclClass::Drive : AclClass::FileTree;
  for (std::string_view root : {"\\PRINT", "\\PIPE", "\\COMM"}) {
    // The exact match comes before the prefix test, because a root also starts with itself and
    // would otherwise become a SpecialObject.
    if (r == root) return AclClass::SpecialRoot;
    if (StartsWith(r, root)) return AclClass::SpecialObject;
  }
  return AclClass::File;
}

bool AclTreeOffered(AclClass c) { return c == AclClass::FileTree || c == AclClass::SpecialRoot; }

// With server "\\SRV", "C:\DATA" becomes "\\SRV\C$\DATA". An empty server leaves the resource
// unchanged.
std::string AclSearchPath(std::string_view server, std::string_view resource) {
  if (server.empty()) return std::string(resource);
  std::string path(server);
  path += '\\';
  for (char c : resource) path += c == ':' ? '$' : c;
  return path;
}

APIRET AclRead(std::string_view server, std::string_view resource, uint32_t buf, ACCESS_INFO_1& acl) {
  uint32_t avail = 0;
  APIRET rc = NetAccessGetInfo(server, resource, 1, buf, acl, avail);
  // One retry with the size the first call reported. It is skipped when that size is no larger
  // than the buffer already tried, and a second failure goes to the caller.
  if ((rc == NERR_BufTooSmall || rc == ERROR_MORE_DATA) && avail > buf)
    rc = NetAccessGetInfo(server, resource, 1, avail, acl, avail);
  return rc;
}

APIRET AclWrite(std::string_view server, const ACCESS_INFO_1& acl, bool quiet) {
  APIRET rc;
  // A record without entries and without audit flags means "no ACL", so it is deleted, and finding
  // nothing to delete counts as success. An empty ACL therefore cannot be created through this
  // function.
  if (acl.acc1_list.empty() && acl.acc1_attr == 0) {
    rc = NetAccessDel(server, acl.acc1_resource_name);
    if (rc == NERR_ACFNotFound) rc = 0;
  } else {
    const uint32_t size = std::max<uint32_t>(NetRecordSize(acl), ENTRY_BUFFER);
    rc = NetAccessSetInfo(server, acl.acc1_resource_name, 1, acl, size, PARMNUM_ALL);
    // Trying the set first and adding on "not found" spares the caller from knowing whether the
    // ACL exists.
    if (rc == NERR_ACFNotFound) rc = NetAccessAdd(server, 1, acl, size);
  }
  return AskAfterStore(rc, acl.acc1_resource_name, quiet);
}

namespace {

// Reads for an entry operation: 0 with the record, 2222 with an empty
// record for the resource, or the failure (shown unless quiet).
APIRET ReadForChange(std::string_view server, std::string_view resource, uint32_t buf, ACCESS_INFO_1& acl, bool quiet) {
  APIRET rc = AclRead(server, resource, buf, acl);
  // The code stays 2222 here, so that the caller decides whether a missing ACL is created or left
  // alone.
  if (rc == NERR_ACFNotFound) {
    acl = ACCESS_INFO_1{};
    acl.acc1_resource_name = std::string(resource);
  } else if (rc != 0 && !quiet) {
    ReportError(rc, resource);
  }
  return rc;
}

// Stores an entry operation's record: whole, added when there was none.
APIRET StoreChange(std::string_view server, const ACCESS_INFO_1& acl, bool existed, bool quiet) {
  // Unlike AclWrite this does not delete: a record whose last entry was removed is stored with an
  // empty list.
  const uint32_t size = std::max<uint32_t>(NetRecordSize(acl), ENTRY_BUFFER);
  APIRET rc = existed ? NetAccessSetInfo(server, acl.acc1_resource_name, 1, acl, size, PARMNUM_ALL)
                      : NetAccessAdd(server, 1, acl, size);
  // The ACL can vanish between the read and this store; it is then added from the record in hand.
  if (existed && rc == NERR_ACFNotFound) rc = NetAccessAdd(server, 1, acl, size);
  return AskAfterStore(rc, acl.acc1_resource_name, quiet);
}

}  // namespace

APIRET AclAddEntry(std::string_view server, std::string_view resource, std::string_view name, uint16_t access,
                   bool quiet) {
  ACCESS_INFO_1 acl;
  APIRET rc = ReadForChange(server, resource, ENTRY_BUFFER, acl, quiet);
  if (rc != 0 && rc != NERR_ACFNotFound) return rc;
  bool found = false;
  // An entry that exists gets the new rights in place, so adding the same name twice leaves one
  // entry. Names are compared with case.
  for (ACCESS_LIST& e : acl.acc1_list)
    if (e.acl_ugname == name) {
      e.acl_access = access;
      found = true;
    }
  if (!found) acl.acc1_list.push_back({std::string(name), access});
  return StoreChange(server, acl, rc == 0, quiet);
}

APIRET AclReplaceRights(std::string_view server, std::string_view resource, std::string_view name, uint16_t access,
                        bool quiet) {
  ACCESS_INFO_1 acl;
  APIRET rc = ReadForChange(server, resource, ENTRY_BUFFER, acl, quiet);
  // Replacing does not create: without an ACL, or without an entry of that name, the result is 0
  // and nothing is written.
  if (rc == NERR_ACFNotFound) return 0;
  if (rc != 0) return rc;
  bool found = false;
  for (ACCESS_LIST& e : acl.acc1_list)
    if (e.acl_ugname == name) {
      e.acl_access = access;
      found = true;
    }
  return found ? StoreChange(server, acl, true, quiet) : 0;
}

APIRET AclDeleteEntry(std::string_view server, std::string_view resource, std::string_view name, bool quiet) {
  ACCESS_INFO_1 acl;
  APIRET rc = ReadForChange(server, resource, ENTRY_BUFFER, acl, quiet);
  if (rc == NERR_ACFNotFound) return 0;
  if (rc != 0) return rc;
  const size_t before = acl.acc1_list.size();
  std::erase_if(acl.acc1_list, [&](const ACCESS_LIST& e) { return e.acl_ugname == name; });
  // An unchanged size means the name was not in the list, which saves a pointless store.
  if (acl.acc1_list.size() == before) return 0;
  return StoreChange(server, acl, true, quiet);
}

APIRET AclSetAudit(std::string_view server, std::string_view resource, uint16_t audit, bool quiet) {
  ACCESS_INFO_1 acl;
  APIRET rc = ReadForChange(server, resource, AUDIT_BUFFER, acl, quiet);
  if (rc != 0 && rc != NERR_ACFNotFound) return rc;
  // The flags are replaced as a whole, not merged, while the entries just read go back as they
  // were.
  acl.acc1_attr = audit;
  if (rc == NERR_ACFNotFound && audit == 0) return 0;   // nothing to store: no ACL, no flags
  return StoreChange(server, acl, rc == 0, quiet);
}

// The count returned is 0 both for a missing ACL and for a failed read; the two differ by out,
// which is empty in the first case and holds the error text in the second.
int AclSummaryText(std::string_view server, std::string_view resource, std::string& out) {
  out.clear();
  ACCESS_INFO_1 acl;
  APIRET rc = AclRead(server, resource, ACL_READ_BUFFER, acl);
  if (rc == NERR_ACFNotFound) return 0;
  if (rc != 0) {
    char text[32];
    std::snprintf(text, sizeof text, "Error: %5u", static_cast<unsigned>(rc));
    out = text;
    return 0;
  }
  out = AclSummaryOf(acl);
  return static_cast<int>(acl.acc1_list.size());
}

std::string AclSummaryOf(const ACCESS_INFO_1& acl) {
  std::string out;
  for (const ACCESS_LIST& e : acl.acc1_list) out += "(" + e.acl_ugname + "," + RightsText(e.acl_access) + ") ";
  return out;
}

APIRET AclEnumAll(std::string_view server, std::string_view base, bool recursive, std::vector<ACCESS_INFO_1>& out) {
  constexpr uint32_t FIRST = 65000, LAST = 64u << 20;
  // The buffer grows fourfold from 65000 while the answer does not fit. The sixth try, 66560000,
  // is still below LAST, so the seventh with 266240000 bytes is the final one. Clearing out each
  // time keeps a partial answer from being listed twice.
  for (uint32_t buf = FIRST;; buf *= 4) {
    uint32_t read = 0, total = 0;
    out.clear();
    APIRET rc = NetAccessEnum(server, base, recursive ? 1 : 0, 1, buf, out, read, total);
    if (rc != ERROR_MORE_DATA || buf >= LAST) return rc;
  }
}

std::string UpperText(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // plain char can give for letters beyond ASCII.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void BoxLabel(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

void SpreadButtons(ButtonList& buttons, int margin) {
  for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  DrawButtons(buttons.get(), margin, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
}

std::string AuditText(uint16_t audit) {
  if (audit == 0) return "None";
  if (audit & ACCESS_AUDIT_ALL) return "All";
  static constexpr const char* WORDS[] = {"Open;", "Write;", "Delete;", "ACL;"};
  // Success flags sit in bits 4 to 7 and failure flags in bits 8 to 11, in the order of WORDS. For
  // 0x0130 the result is "Success: Open;Write   Failure: Open".
  auto group = [&](std::string head, int shift) {
    for (int i = 0; i < 4; ++i)
      if (audit & (1u << (shift + i))) head += WORDS[i];
    head.pop_back();   // the final ";" or, for an empty group, the blank
    return head;
  };
  return group("Success: ", 4) + group("   Failure: ", 8);
}

// The name comes first, then the audit line, then one line per entry; a group is marked with a
// star, as in " *USERS:RW".
std::vector<std::string> AclPrintLines(const ACCESS_INFO_1& acl, std::string_view name) {
  std::vector<std::string> lines;
  lines.emplace_back(name);
  lines.push_back(" Audit Events: ( " + AuditText(acl.acc1_attr) + " )");
  for (const ACCESS_LIST& e : acl.acc1_list)
    lines.push_back(std::string((e.acl_access & ACCESS_GROUP) ? " *" : " ") + e.acl_ugname + ":" + RightsText(e.acl_access));
  return lines;
}
