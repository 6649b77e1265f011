/*
 * Holds the shared server names and two separate command tables, so a number registered as a plain
 * command is not found as a Manage screen. Registration fills the tables and the dispatcher reads
 * them when a command runs.
 */
#include "net/net_context.h"

#include <map>

std::string CurrentServer;
std::string ActiveTarget;

namespace {
// Being local to the function, the table is built on first use, however early registration runs.
std::map<int, NetCommandFn>& Commands() {
  static std::map<int, NetCommandFn> table;
  return table;
}
std::map<int, NetManageFn>& ManageScreens() {
  static std::map<int, NetManageFn> table;
  return table;
}
}  // namespace

std::string TargetName(const std::string& bareName) {
  return bareName.empty() ? std::string() : "\\\\" + bareName;
}

std::string TargetName() { return TargetName(CurrentServer); }

void NetRegisterCommand(int command, NetCommandFn fn) { Commands()[command] = fn; }
void NetRegisterManageScreen(int command, NetManageFn fn) { ManageScreens()[command] = fn; }

NetCommandFn NetCommandFor(int command) {
  auto it = Commands().find(command);
  return it == Commands().end() ? nullptr : it->second;
}

NetManageFn NetManageScreenFor(int command) {
  auto it = ManageScreens().find(command);
  return it == ManageScreens().end() ? nullptr : it->second;
}

void NetResetRegistrations() {
  Commands().clear();
  ManageScreens().clear();
}
