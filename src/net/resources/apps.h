// The public applications of a domain: the Applications screen (the
// server's DOS and OS/2 definitions, or one user's selection of them), the
// definition dialog with its dynamic assignments, the copy of a
// definition to another server, the users' starter menus and the
// application chooser.  Every server call goes through the NET API seam;
// a user's own list goes through the user application operations of the
// account screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_screen.h"
#include "platform/lan/lan_alias.h"

// ---- The Applications screen ------------------------------------------------------
// One row: a level-2 definition as the enumeration gave it.
struct ApplicationEntry {
  std::string server;       // the target the list was read from
  uint16_t type = APP_TYPE_DOS;
  std::string id;
  std::string typeText;     // "DOS" or "OS/2"
  std::string remark;
  std::string command;
  std::string path;         // the remaining path of the program
};

struct ApplicationScreen {
  NetScreen<ApplicationEntry> s;
  std::string server;
  std::string user;          // empty: the public list
  int endKey = 0;            // the key that left the list (Enter stores a selection)
  APIRET userRead = 0;       // the read of the user's list (user mode)
  std::vector<USER_APP> userApps;
};
// Sets up the screen for the server's definitions (user empty) or one
// user's selection.
void ApplicationScreenSetUp(ApplicationScreen& screen, std::string_view server, std::string_view user);
// The first reading: false when it failed (reported; nothing stays open),
// also when the user's list could not be read.
bool ApplicationScreenOpen(ApplicationScreen& screen);
// Reads the list again (a refill); false when that failed and the screen
// must end.
bool ApplicationScreenRefill(ApplicationScreen& screen);
// After the run: stores a user's selection left with Enter.  0, CANCELLED
// (left with Esc) or the store's code.
int ApplicationScreenFinish(ApplicationScreen& screen);
void ApplicationScreenClose(ApplicationScreen& screen);
// The whole screen: 0, CANCELLED for a user selection left with Esc, the
// code of a failed reading, or the result of storing the selection.
int ApplicationList(std::string_view server, std::string_view user);

// ---- The definition dialog ----------------------------------------------------------
// The definition the dialog edits, as far as the dynamic assignment screen
// needs it.
struct ApplicationDraft {
  std::string server;
  std::string id;
  bool create = false;
  std::vector<APP_DYNAMIC> dynamic;
  bool storedAtOnce = false;  // the assignments were written to the stored definition
};
// Creates (create set, id empty) or edits a definition: 0 after a store,
// CANCELLED, or the code of a failed read.  changed is set when a store
// succeeded (also one of the dynamic assignments alone).
int ApplicationDialog(std::string_view server, std::string_view id, bool create, bool& changed);
// The dynamic assignment screen for the draft: Enter replaces the draft's
// list and, for a stored definition, writes it at once; Esc keeps it.  0,
// or the code of a failed alias reading or write (reported).
int DynamicAssignments(ApplicationDraft& draft);

// Copies a definition with its dynamic assignments to a server the user
// names: 0, CANCELLED or the failing code (reported).
int CopyApplication(std::string_view server, std::string_view id);

// The application pick-list: KEY_ENTER with the chosen ID, else the
// closing key.
int ApplicationChooser(std::string_view server, std::string& id);
