// The live views of a server's activity: its sessions (with logging them
// off), its open files (with closing them), and the connections of one
// client machine or to one share.  Each reads itself again by the
// interval of its [Refresh] key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/net_screen.h"

struct SessionRow {
  std::string machine, user, comment, clientType, account;
  uint16_t opens = 0, conns = 0, users = 0;
  uint32_t time = 0, idle = 0;
};
struct SessionsScreen : NetScreen<SessionRow> {
  uint32_t totalOpens = 0, totalConns = 0;
};
// The sort mode of the sessions list, kept for the run (0 user ID, 1
// machine, 2 connections, 3 opens, 4 idle time, 5 session time, 6 type).
extern int SessionSortMode;
void SessionsSetUp(SessionsScreen& s, std::string_view server);
bool SessionsOpen(SessionsScreen& s);
APIRET SessionsList(std::string_view server);

struct OpenFileRow {
  int32_t id = 0;
  std::string user, mode, path;
  uint16_t locks = 0;
};
struct OpenFilesScreen : NetScreen<OpenFileRow> {
  std::string userFilter, basePath;
};
// 0 user ID, 1 path, 2 locks, 3 open mode.
extern int OpenFileSortMode;
// The six-character open mode: "R" at 4 and "W" at 5 for the read and
// write permissions, "C" at 3 for create.
std::string OpenModeText(uint16_t permissions);
void OpenFilesSetUp(OpenFilesScreen& s, std::string_view server, std::string_view user, std::string_view basePath);
bool OpenFilesOpen(OpenFilesScreen& s);
APIRET OpenFilesList(std::string_view server, std::string_view user, std::string_view basePath);

struct ConnectionRow {
  std::string netname, user, type;
  uint16_t opens = 0;
  uint32_t time = 0;
};
constexpr int CONNECTIONS_OF_MACHINE = 2;
struct ConnectionsScreen : NetScreen<ConnectionRow> {
  std::string name;
  int kind = 0;
  bool ended = false;   // the session or share went away while shown
};
// kind CONNECTIONS_OF_MACHINE: the connections of client machine `name`;
// any other kind: the connections to share `name`.
void ConnectionsSetUp(ConnectionsScreen& s, std::string_view server, std::string_view name, int kind);
bool ConnectionsOpen(ConnectionsScreen& s);
APIRET ConnectionsList(std::string_view server, std::string_view name, int kind);
