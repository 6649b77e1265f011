// Faults the tests of the file commands provoke inside the copy engine:
// a failing read or write at a byte offset, and a failure of the final
// rename of a finished copy.  Part of every build; the program never sets
// them.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// The read that would pass offset fails with rc (once per setting: a retry
// succeeds unless `sticky`).
void CopyTestFailReadAt(uint64_t offset, APIRET rc, bool sticky);
void CopyTestFailWriteAt(uint64_t offset, APIRET rc, bool sticky);
// The rename of a finished temporary file over its target fails with rc.
void CopyTestFailRename(APIRET rc);
void CopyTestClearFaults();

namespace copytest {
// Consulted by the engine before each read and write and before the final
// rename; 0 means go on.
APIRET ReadFault(uint64_t offset, uint32_t length);
APIRET WriteFault(uint64_t offset, uint32_t length);
APIRET RenameFault();
}  // namespace copytest
