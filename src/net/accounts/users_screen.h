// The screen behind the Users list and the user chooser, opened and
// driven step by step (the commands run it whole; tests and the benchmark
// open it, run the window with their keys and refill it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/accounts/user_accounts.h"
#include "net/net_screen.h"

struct UserRow {
  std::string name, comment, fullName;
  uint8_t mark = 0;
};

enum class ListMode { Users, Full, Chooser };

struct UsersScreen {
  ListMode mode = ListMode::Users;
  std::string target;
  const UserQuery* query = nullptr;     // the Users list's criteria
  std::string group;                    // the chooser's group; "A" adds into it
  int flags = 0;
  std::unordered_map<std::string, bool> matchCache;
  std::unordered_map<std::string, uint8_t> keptMarks;   // marks carried over a refill or a sort
  std::vector<UserRow> lastRows;        // the rows of the last read, for a sort without reading
  bool resortOnly = false;
  bool readFailed = false;
  int closingKey = 0;
  NetScreen<UserRow> s;
};


void UsersScreenForList(UsersScreen& u, UserQuery& q);
// chooser false: the full-list mode of the chooser.
void UsersScreenForChooser(UsersScreen& u, std::string_view server, std::string_view group, int flags, bool chooser);
// Reads and shows the list: false when the reading failed (reported) or
// found nothing (message 2118), and the list is not to be run.
bool UsersScreenOpen(UsersScreen& u);
// Reads again after the window ended with LW_REFILL, keeping the marks.
void UsersScreenRefill(UsersScreen& u);
// Runs the opened screen until it is left; false when it was never shown.
bool UsersScreenRun(UsersScreen& u);
void UsersScreenResult(const UsersScreen& u, bool shown, UserChooserResult& result);
void UsersScreenClose(UsersScreen& u);
