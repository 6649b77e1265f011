// Functions found by name at run time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// The optional services of the platform (the size-limit functions of
// "NETAPI", the "NETBIOS" entry of "ACSNETB") are reached by module and
// entry name, as the old loader offered them.  A test switch makes a
// module or a single entry absent.
using HMODULE = uint32_t;
using PFN = void (*)();
constexpr APIRET ERROR_MOD_NOT_FOUND = 126;
constexpr APIRET ERROR_PROC_NOT_FOUND = 127;
// The handle of a module that is loaded (the program's own imports are).
APIRET DosQueryModuleHandle(std::string_view module, HMODULE& h);
// Loads a module; failName gets the module name when it cannot be loaded.
APIRET DosLoadModule(std::string& failName, std::string_view module, HMODULE& h);
// The entry of a module by name (ordinal 0) or ordinal.
APIRET DosQueryProcAddr(HMODULE h, uint32_t ordinal, std::string_view name, PFN& fn);
// Test switch: a whole module (name "") or one of its entries is missing.
void DosSetEntryAbsent(std::string_view module, std::string_view name, bool absent);
// Every module and entry present again (the test fixtures call it).
void DosResetEntrySwitches();
