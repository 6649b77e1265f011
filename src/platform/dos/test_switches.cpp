#include <atomic>
#include <mutex>
#include <vector>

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

// The armed faults.  `armed` lets every platform call pass with one load
// while no test has armed anything.
struct ArmedFault {
  DosFault fault;
  std::string host;  // the resolved path ("" = every path)
  bool unresolved = false;  // a path that could not be resolved matches nothing
  uint32_t seen = 0;
  uint32_t hits = 0;
};
std::atomic<bool> armed{false};
std::mutex faultLock;
std::vector<ArmedFault> faults;

bool PathMatches(const std::string& want, const std::string& host) {
  if (want.empty()) return true;
  if (host.size() < want.size() || host.compare(0, want.size(), want) != 0) return false;
  return host.size() == want.size() || host[want.size()] == '/' || want.back() == '/';
}
}  // namespace

int DosTestAddFault(const DosFault& fault) {
  ArmedFault a;
  a.fault = fault;
  if (!fault.path.empty()) {
    // An existing entry by its name as found; a name still to be made as
    // it will be created.
    dosimpl::Resolved r;
    APIRET rc = dosimpl::ResolvePath(fault.path, dosimpl::LastPart::Lookup, r);
    if (rc != NO_ERROR || !(r.found || r.isRoot)) {
      r = dosimpl::Resolved{};
      rc = dosimpl::ResolvePath(fault.path, dosimpl::LastPart::Create, r);
    }
    a.host = r.host;
    a.unresolved = rc != NO_ERROR || r.host.empty();
  }
  std::lock_guard<std::mutex> g(faultLock);
  faults.push_back(a);
  armed = true;
  return static_cast<int>(faults.size()) - 1;
}

uint32_t DosTestFaultHits(int id) {
  std::lock_guard<std::mutex> g(faultLock);
  return id >= 0 && static_cast<size_t>(id) < faults.size() ? faults[static_cast<size_t>(id)].hits : 0;
}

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
  dosimpl::ReopenPendingFiles();
  std::lock_guard<std::mutex> g(faultLock);
  faults.clear();
  armed = false;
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

bool FaultsArmed() { return armed; }

APIRET FaultCheck(DosFaultCall call, const std::string& host, uint64_t offset, uint32_t length, uint32_t* allowed) {
  if (!armed) return NO_ERROR;
  std::lock_guard<std::mutex> g(faultLock);
  for (ArmedFault& a : faults) {
    const DosFault& f = a.fault;
    if (f.call != call || a.unresolved || !PathMatches(a.host, host)) continue;
    if ((call == DosFaultCall::Read || call == DosFaultCall::Write) && offset + length <= f.offset) continue;
    if (a.seen++ < f.skip) continue;
    if (f.times != 0 && a.hits >= f.times) continue;
    ++a.hits;
    if (call == DosFaultCall::Write && f.shortWrite) {
      if (allowed) *allowed = offset >= f.offset ? 0 : static_cast<uint32_t>(f.offset - offset);
      return NO_ERROR;
    }
    return f.rc;
  }
  return NO_ERROR;
}
}  // namespace dosimpl
