#include <atomic>

#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_testing.h"

namespace {
std::atomic<int64_t> writeBudget{-1};
std::atomic<bool> noXattrs{false};
std::atomic<uint32_t> fsDelay{0};
std::atomic<uint32_t> fsTimeout{0};
std::atomic<APIRET> moveReplaceFault{0};
// How often a read or write through a network path asks whether the
// server still has its file open.
constexpr uint32_t NET_FILE_CHECK_MS = 250;
std::atomic<uint32_t> netFileCheckMs{NET_FILE_CHECK_MS};
// A file system query that has not answered within this time counts as
// not ready.
constexpr uint32_t FS_QUERY_TIMEOUT_MS = 5000;
}  // namespace

void DosTestFailWritesAfter(uint64_t bytes) { writeBudget = static_cast<int64_t>(bytes); }
void DosTestDisableXattrs(bool disabled) { noXattrs = disabled; }
void DosTestSetFsQueryDelay(uint32_t delayMs, uint32_t timeoutMs) {
  fsDelay = delayMs;
  fsTimeout = timeoutMs;
}
void DosTestFailMoveReplace(APIRET rc) { moveReplaceFault = rc; }
void DosTestSetNetFileCheckInterval(uint32_t ms) { netFileCheckMs = ms; }
void DosTestClearFaults() {
  netFileCheckMs = NET_FILE_CHECK_MS;
  moveReplaceFault = 0;
  writeBudget = -1;
  noXattrs = false;
  fsDelay = 0;
  fsTimeout = 0;
}

namespace dosimpl {
bool XattrsDisabled() { return noXattrs; }
int64_t WriteBudget() { return writeBudget; }
void ConsumeWriteBudget(uint64_t n) {
  int64_t b = writeBudget;
  while (b >= 0) {
    int64_t next = b > static_cast<int64_t>(n) ? b - static_cast<int64_t>(n) : 0;
    if (writeBudget.compare_exchange_weak(b, next)) break;
  }
}
APIRET MoveReplaceFault() { return moveReplaceFault; }
uint32_t NetFileCheckIntervalMs() { return netFileCheckMs; }
uint32_t FsQueryDelayMs() { return fsDelay; }
uint32_t FsQueryTimeoutMs() { return fsTimeout ? fsTimeout.load() : FS_QUERY_TIMEOUT_MS; }
}  // namespace dosimpl
