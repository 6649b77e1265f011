// The aliases of a domain: the "Aliases on domain" screen with its
// commands, the alias dialog, the share of an alias and the alias
// chooser.  Every server call goes through the NET API seam.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_screen.h"
#include "platform/lan/lan_alias.h"

// One row of the alias list.
struct AliasEntry {
  std::string domain;       // the domain server the list was read from
  uint16_t type = ALIAS_TYPE_FILE;
  uint16_t extFlags = ALIAS_EXT_NONE;
  uint16_t whenShared = ALIAS_SHARED_STARTUP;
  std::string name;
  std::string serverText;   // the server without "\\", or "External DOS" ...
  std::string queue;
  std::string remark;
  std::string path;
  ALIAS_INFO_2 record;      // as read
};

// The first 8 characters of a text, upper-cased: what alias lists sort by.
std::string AliasSortKey(std::string_view text);

// The server text of a record: its server without "\\"; for an external
// alias "External" and " DOS", " OS2" or " DOS/OS2".
std::string AliasServerText(const ALIAS_INFO_2& a);

// Every alias of the types of the mask: a level-2 enumeration and, when it
// does not hold them all, the names of the missing ones read one by one.
// 0 or the code (reported); the aliases read are kept.  An alias whose
// reading failed and was passed over after "Continue ?" is named in
// unread (when given).
APIRET ReadAllAliases(std::string_view domain, uint16_t typeMask, std::vector<ALIAS_INFO_2>& out,
                      std::vector<std::string>* unread = nullptr);

struct AliasScreen {
  NetScreen<AliasEntry> s;
};
void AliasScreenSetUp(AliasScreen& screen, std::string_view domain);
// The Manage screen: the alias list of the domain of the target.
void AliasList(std::string_view domain);

constexpr int ALIAS_EDIT = 0, ALIAS_ADD_FILES = 1, ALIAS_ADD_PRINTER = 2, ALIAS_ADD_SERIAL = 3;
// 0 on success, the failing code (reported) or CANCELLED.
int AliasDialog(std::string_view domain, std::string_view alias, int kind);
// Creates or updates the share of the alias on its server: the code
// (reported).
APIRET ShareAlias(std::string_view domain, std::string_view alias);

// Opens a file in the editor of the system tools (set by the registration
// of the screen that owns the editor); while empty, a box says the editor
// is not available.
using AliasEditorFn = void (*)(const std::string& file);
AliasEditorFn& AliasEditorHook();

// The alias pick-list: KEY_ENTER with the chosen name, else the closing key.
int AliasChooser(std::string_view domain, std::string& name, uint16_t typeMask);

// ---- A user's alias assignments ----------------------------------------------------
// One row of the assignment screen: an alias the user may reach and the
// user's devices for it ("F", "F,G,H", "*", "LPT1", "COM2"; "" when none).
struct AssignmentEntry {
  std::string domain;
  uint16_t type = ALIAS_TYPE_FILE;
  std::string name;
  std::string device;
  std::string serverText;   // the alias's server, "External" without one
  std::string queue;
  std::string remark;
  std::string path;
};
struct AssignmentScreen {
  std::string domain, user;
  std::vector<AssignmentEntry> rows;
  // Stored assignments of aliases the screen does not list (hidden by the
  // ACL check, or on a server that did not answer): stored again as read.
  std::vector<LOGON_ASN> kept;
  ListColumns<AssignmentEntry> columns;
  ListWindow* window = nullptr;
  APIRET lastRc = 0;        // of the reading, then of the last store
  bool stored = false;
};
// Reads the aliases and the user's assignments and opens the list; false
// (the failure reported) when either cannot be read: a user whose
// assignments could not be read is never shown, nor stored, as having none.
bool AssignmentScreenOpen(AssignmentScreen& s, std::string_view domain, std::string_view user);
// 0 after Enter stored the assignments, CANCELLED after Esc.
int AssignmentScreenRun(AssignmentScreen& s);
void AssignmentScreenClose(AssignmentScreen& s);
// The assignments Enter stores: one per device of each row, in list
// order, then the kept ones.
std::vector<LOGON_ASN> AssignmentList(const AssignmentScreen& s);
// The whole screen, the screen put back afterwards: 0 when stored,
// CANCELLED, or the code of a failed reading.
int UserAliasAssignments(std::string_view domain, std::string_view user);

// Stores a user's logon assignments (level 1) after making sure the
// user's DCDB entry exists, then rewrites the user's LIST.U: 0 or the
// failing code (also of LIST.U), not reported.
APIRET StoreUserAliasAssignments(std::string_view domain, std::string_view user, uint32_t level,
                                 const std::vector<LOGON_ASN>& list);
