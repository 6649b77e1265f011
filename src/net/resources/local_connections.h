// This workstation's connections to network resources: redirected drives,
// printers, serial devices and deviceless connections; adding one (a
// server may be given by its nickname), deleting one, and making a
// redirected drive the current drive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/net_screen.h"

struct UseRow {
  std::string status, local, remote, type;
  uint16_t refcount = 0;
  uint16_t asgType = 0;
};
struct LocalConnectionsScreen : NetScreen<UseRow> {
  char selectedDrive = 0;   // the drive chosen with Enter, 0 none
};

// The server lists of the add dialog (F2 the known servers, F4 those
// retrieved from the domains): true with a chosen name.  Empty: the keys
// say the lists are not available.
struct ServerListHooks {
  bool (*knownServers)(std::string& name) = nullptr;
  bool (*retrievedServers)(std::string& name) = nullptr;
};
ServerListHooks& LocalConnectionHooks();

std::string UseStatusText(uint16_t status);
// The assignment type of a device as typed: print for "L...", serial for
// "C...", disk for short names and everything else.
uint16_t UseTypeOfDevice(std::string_view device);

void LocalConnectionsSetUp(LocalConnectionsScreen& s);
bool LocalConnectionsOpen(LocalConnectionsScreen& s);
// Runs the screen; Enter on a redirected drive leaves it with that drive
// the current drive.
void LocalConnections();
// 0 after a connection was added, CANCELLED after Esc.
APIRET AddConnectionDialog();
