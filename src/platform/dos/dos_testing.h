// Switches that let tests provoke what is hard to arrange for real: a full
// disk, a file system without extended attributes, an unresponsive mount.
// They are part of every build; the program never sets them.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// After `bytes` more bytes, writes behave as on a full disk (a short write).
void DosTestFailWritesAfter(uint64_t bytes);
// Behave as a file system without user extended attributes.
void DosTestDisableXattrs(bool disabled);
// File system queries take delayMs before they start, and give up after
// timeoutMs (0 = the normal time limit).
void DosTestSetFsQueryDelay(uint32_t delayMs, uint32_t timeoutMs);
// DosMoveReplace fails with rc after all its checks, before it renames
// (0 = no fault).
void DosTestFailMoveReplace(APIRET rc);
// Reads and writes of files open through network paths ask the server
// whether the file is still open at most every ms milliseconds (0 = on
// every call; the normal interval is 250).
void DosTestSetNetFileCheckInterval(uint32_t ms);
// Back to normal behaviour.
void DosTestClearFaults();
