// The screen behind the wide user list, opened and driven step by step
// (WideUserList runs it whole; tests and the benchmark open it, run the
// window with their keys and refill it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_screen.h"

// One account: the texts the columns show and the values the sorts use.
struct WideRow {
  char flags[4] = "   ";
  char priv[6] = "";
  char oper[5] = "    ";
  char logoff[18] = "", logon[18] = "", expires[18] = "";
  std::string name, comment, home;
  int32_t logons = 0, badPw = 0, pwAge = 0;
  int32_t rawLogoff = 0, rawExpires = 0;
};

struct WideScreen {
  std::string target;
  std::vector<WideRow> lastRows;   // for a sort without reading
  bool resortOnly = false;
  NetScreen<WideRow> s;
};

// Every account of the server at level 2; an account deleted meanwhile is
// passed over.  A failed enumeration is reported and returned; a failed
// read of one account is reported and ends the reading with 0 (the rows
// read so far stand).
APIRET ReadWideRows(std::string_view server, std::vector<WideRow>& rows);
// The order of the current sort mode (Accounts.sortMode; modes beyond 5 by
// user ID).
bool WideUserLess(const WideRow& a, const WideRow& b);
void WideScreenSetUp(WideScreen& w, std::string_view server);
// Reads and shows the list: false when the enumeration failed (reported).
bool WideScreenOpen(WideScreen& w);
