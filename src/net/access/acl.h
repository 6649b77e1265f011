// Access control lists and directory size limits of the Net screens: the
// rights letters, the ACL calls the screens make (read, store, the entry
// operations), the walk over a subtree, the ACL screen of one resource,
// the special objects of a server, and the size limits of directories.
//
// Every server call goes through the NET API seam (platform/lan/lan_access.h);
// the size-limit functions are reached by name (platform/netbios/modules.h).
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lan/lan_access.h"
#include "ui/list_window.h"

// ---- Rights letters -------------------------------------------------------------
// The letters of the rights bits 0x01 to 0x40 in the order R W C X D A P;
// "N" when none is set (the group bit does not count).
std::string RightsText(uint16_t access);
// The bits of every letter R W C X D A P in text (other characters add
// nothing); 0 when the text holds "N".  Never the group bit.
uint16_t RightsBits(std::string_view text);
// True when text holds only blanks and the letters of RIGHTS_LETTERS, in
// upper case: what a rights field may be stored from.
constexpr const char* RIGHTS_LETTERS = "RWCXDAPN";
bool RightsTextValid(std::string_view text);

// ---- Resources ----------------------------------------------------------------------
enum class AclClass {
  Drive,          // "C:"
  FileTree,       // "C:\DATA": ACL-Tree with directories and files
  SpecialRoot,    // "\PRINT", "\PIPE", "\COMM": ACL-Tree over what is below
  SpecialObject,  // "\PRINT\QUEUE1"
  File,           // anything else
};
AclClass ClassifyResource(std::string_view resource);
// The classes that offer ACL-Tree.
bool AclTreeOffered(AclClass c);
// The path through which the program reaches a resource of server for
// listing it: the resource itself for this machine, else the server's
// administrative share ("\\SRV" and "C:\DATA" give "\\SRV\C$\DATA").
std::string AclSearchPath(std::string_view server, std::string_view resource);

// ---- Reading and storing ----------------------------------------------------------------
constexpr uint32_t ACL_READ_BUFFER = 65000;
// NetAccessGetInfo of the resource; a record larger than buf is read again
// in a buffer that holds it, so a record is never cut.  2222: no ACL.
// Not reported.
APIRET AclRead(std::string_view server, std::string_view resource, uint32_t buf, ACCESS_INFO_1& acl);
// Stores a record: one with no entries and no audit flags is removed
// (2222 there counts as done); others replace the ACL, or are added when
// the resource has none.  Unless quiet a failure shows the error box with
// the resource and "Continue ?": Yes makes the result 0.
APIRET AclWrite(std::string_view server, const ACCESS_INFO_1& acl, bool quiet);
// The entry operations of the tree walk.  No ACL: Add creates one with the
// entry, Replace and Delete count as done.  A store that fails asks
// "Continue ?" unless quiet; read failures are returned (shown unless quiet).
APIRET AclAddEntry(std::string_view server, std::string_view resource, std::string_view name, uint16_t access,
                   bool quiet);
APIRET AclReplaceRights(std::string_view server, std::string_view resource, std::string_view name, uint16_t access,
                        bool quiet);
APIRET AclDeleteEntry(std::string_view server, std::string_view resource, std::string_view name, bool quiet);
// Sets the audit word; a resource without an ACL gets an empty one.
APIRET AclSetAudit(std::string_view server, std::string_view resource, uint16_t audit, bool quiet);
// "(NAME,RIGHTS) " for each entry; "" without an ACL; "Error: nnnnn" when
// the read failed.  Returns the number of entries.
int AclSummaryText(std::string_view server, std::string_view resource, std::string& out);
// The audit word as the print and the status area describe it.
std::string AuditText(uint16_t audit);

// ---- ACL-Tree -------------------------------------------------------------------------------
constexpr uint16_t ACL_TREE_ADD = 2;
constexpr uint16_t ACL_TREE_DELETE = 3;
constexpr uint16_t ACL_TREE_REPLACE = 4;
constexpr uint16_t ACL_TREE_AUDIT = 5;
constexpr uint16_t ACL_TREE_COPY = 6;

// What the walk reports as it goes; every member may be left empty.
struct AclTreeProgress {
  std::function<void(const std::string& path)> show;   // the directory being visited
  std::function<bool()> cancelled;                     // Esc or Cancel
  // A failed step: the resource and the code; true to go on.
  std::function<bool(const std::string& resource, APIRET rc)> failed;
};

struct AclTreeRequest {
  std::string server;        // "\\SRV" or "" (this machine)
  std::string resource;      // the starting resource as the server names it
  AclClass cls = AclClass::FileTree;
  uint16_t operation = 0;
  std::string name;          // the user or group (Add, Delete, Replace)
  uint16_t access = 0;       // Add, Replace
  uint16_t audit = 0;        // Flags
  ACCESS_INFO_1 source;      // Copy: the record given to every target
  bool excludeFiles = false; // Copy: files keep their own ACLs
};

struct AclTreeResult {
  APIRET rc = 0;             // 0, CANCELLED, or the first failure not continued
  uint32_t changed = 0;      // resources the operation was applied to
  uint32_t failures = 0;     // failed steps, continued ones included
  std::string stoppedAt;     // the resource of the last failure or of the cancel
  APIRET lastFailure = 0;
};

// Applies the operation to the resource and everything below it.  The
// directories are read through AclSearchPath; a walk never follows a
// symbolic link and never enters another file system.
AclTreeResult AclTreeWalk(const AclTreeRequest& request, const AclTreeProgress& progress);
// The ACLs of the tree written as lines into out (CR LF ends).  0,
// CANCELLED or the code of a failure the progress did not continue.
APIRET AclTreePrint(std::string_view server, std::string_view path, AclClass cls, const AclTreeProgress& progress,
                    const std::function<APIRET(std::string_view line)>& out);
// One ACL as the print shows it (each line without its CR LF).
std::vector<std::string> AclPrintLines(const ACCESS_INFO_1& acl, std::string_view name);

// ---- Size limits ------------------------------------------------------------------------------
// Looks the six size-limit functions up by name in "NETAPI"; true when all
// are there.  The screens ask SizeLimitFunctionsPresent, which looks them up when asked.
bool LoadSizeLimitFunctions();
bool SizeLimitFunctionsPresent();
// The size-limit record of a directory (NetDASDGetInfo); 0 or the code.
APIRET SizeLimitRead(std::string_view server, std::string_view path, DASD_INFO_0& info);
// The limit in KB of the dialog's fields: MB wins when not 0.  False when
// it does not fit in 32 bits.
bool SizeLimitKb(uint32_t kbField, uint32_t mbField, uint32_t& kb);
// The "Set Size Limits" dialog: 0 after a successful store, else the
// result of the last call (1 when left after a successful read).
APIRET SizeLimitDialog(std::string_view server, std::string_view path);
// "Size Limit:" ... lines of the ACL screen's size area for a record
// (the unit MB once the limit or the space used passes 999 MB).
struct SizeArea {
  std::string limit, used;   // "  2.048 MB", " - NONE -  "
  bool reached = false;      // the space used has reached the limit
};
SizeArea FormatSizeArea(uint32_t limitKb, uint32_t usedKb);

// ---- Screens ----------------------------------------------------------------------------------
// The ACL screen of a resource.  An empty server: resource is a program
// path, resolved to its server and the server's path first.
void AclEditScreen(std::string_view server, std::string_view resource);
// The ACL screen of a resource as the server names it; target "\\NAME" or
// "" for this machine.
void AclEditResource(std::string_view target, std::string_view resource);
// The entry dialog of the ACL screen and the tree operations.
enum class AclEntryKind { Edit, Add, TreeAdd, TreeDelete, TreeReplace };
// The closing key; name and rights without trailing blanks.
int AclEntryDialog(AclEntryKind kind, std::string& name, std::string& rights);
// The audit flags dialog: KEY_ENTER with the new word in audit.
int AuditFlagsDialog(uint16_t& audit, bool treeMode);
// The special objects of a server, after the server prompt, until the
// prompt is cancelled.
void SpecialAclObjectsScreen();
void SpecialAclObjectsList(std::string_view target);
