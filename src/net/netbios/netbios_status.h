// The NetBIOS status report: the adapter status of a NetBIOS name (the
// local adapter's own with "*"), its counters and name table.  Also the
// access to NetBIOS: the entry point found by name, the adapter reset
// (once per adapter and run), and the box for NetBIOS return codes.
// Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/netbios/netbios.h"

// The entry point; nullptr until LoadNetbios found it.
extern NetbiosFn NetbiosEntry;
// 1 while an adapter reset runs.
extern std::atomic<int> NetbiosResetRunning;
// Bit n: adapter n was reset in this run.
extern uint32_t ResetAdapters;
// Forgets the entry point and the resets (fixtures).
void ResetNetbiosState();

// Looks up "NETBIOS" of "ACSNETB", loading the module when needed: the
// last system result (NetbiosEntry stays empty on failure).
APIRET LoadNetbios();
// Resets one adapter: the NetBIOS return code.
uint16_t NetbiosReset(uint8_t adapter);
// The function name, "||" and the NetBIOS message of the code in an OK
// box; "Undetermined Error" when the message is missing.  Nothing for 0.
void NetbiosErrorBox(uint16_t code, const std::string& function);

// The 16 bytes of a name by its type: 1 upper case and 0x20 last, 2 upper
// case and 0x00 last, 3 upper case and 0x03 last, 4 as typed with its
// trailing blanks (from position 16 down to 2) as 0x00; others as typed,
// padded with blanks.
std::vector<uint8_t> NetbiosName(const std::string& typed, int type);
// The report's lines of an adapter status answer; only the name entries
// that lie within the answer's bytes are shown.
std::vector<std::string> NetbiosReportLines(const std::vector<uint8_t>& status);

void NetbiosStatusScreen();
// Registers the item of the More Options popup.
void RegisterNetbiosScreens();
