// Switches that let tests provoke what is hard to arrange for real: a full
// disk, a file system without extended attributes, an unresponsive mount,
// and failures of single calls (the fault hook).  They are part of every
// build; the program never sets them.
#pragma once

#include <cstdint>
#include <string>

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

// ---- The fault hook ----------------------------------------------------------
// Each armed fault makes the calls of one kind fail that match it.  The
// platform asks the hook at these points:
//   Open      DosOpen, after the path was resolved, before anything is opened
//   Read      DosRead (and the reads of DosCopyFileData)
//   Write     DosWrite (and the writes of DosCopyFileData)
//   Rename    DosMove and DosMoveReplace, after their checks (either name matches)
//   Fsync     DosResetBuffer
//   Close     DosClose: the handle is closed all the same, the call reports rc
//   XattrGet  a read of a host extended attribute by path or handle (EAs and stored
//             bits of DosQuery*Info; the listings of DosFindFirst read theirs unhooked)
//   XattrSet  every write or removal of one (DosSet*Info EAs, stored bits)
//   DirRead   DosReadDir
//   Delete    DosDelete, DosDeleteDir and DosDeleteAt, after their checks
// While any fault is armed, DosCopyFileData moves its data through DosRead
// and DosWrite, so the Read and Write faults see every byte.
enum class DosFaultCall { Open, Read, Write, Rename, Fsync, Close, XattrGet, XattrSet, DirRead, Delete };

struct DosFault {
  DosFaultCall call = DosFaultCall::Read;
  APIRET rc = ERROR_GEN_FAILURE;  // what the failing call reports (Xattr*: the call fails as an I/O error)
  // Only calls on this program path ("D:\DIR\FILE"; "" = every path).  A
  // directory also matches everything below it.  It is resolved when the
  // fault is armed, so it may name a file that does not exist yet.
  std::string path;
  // Read and Write: only a call whose bytes reach past this file offset.
  uint64_t offset = 0;
  // Write: the call writes up to `offset` and reports success with the
  // shorter count, as a full disk does; rc is not used.
  bool shortWrite = false;
  uint32_t skip = 0;   // matching calls that pass before the first failure
  uint32_t times = 1;  // matching calls that fail from there (0 = every one)
};
// Arms a fault; returns its number for DosTestFaultHits.
int DosTestAddFault(const DosFault& fault);
// How often fault number id made a call fail so far.
uint32_t DosTestFaultHits(int id);

// Back to normal behaviour: every switch off, every fault disarmed, and
// files may be created through PendingFile again after a test ran the
// way out (DosRemovePendingFiles).
void DosTestClearFaults();
