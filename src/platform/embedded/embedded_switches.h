// The test switches of the embedded domain, in one record.  A test sets
// them on its own thread between calls; the domain's calls read them on
// whichever thread makes them, so every member is atomic.
#pragma once

#include <atomic>
#include <cstdint>

// After every failed logon the call waits this long, so that a logon is
// no free guessing oracle.
constexpr uint32_t DOMAIN_LOGON_FAILURE_DELAY_MS = 500;

struct EmbeddedSwitches {
  // The selector call answers NERR_AppSelNotAvail.
  std::atomic<bool> selectorUnavailable{false};
  // The DCDB writers stop after this many more bytes in all, as on a full
  // disk; -1 = no limit.
  std::atomic<int64_t> dcdbWriteLimit{-1};
  // Statements of the domain database fail before they run, as when
  // another process holds the file (Busy) or the disk is full (Full):
  // after dbFaultSkip statements, the next dbFaultCount ones (0 = none).
  // dbFaultHits counts the failures made.
  std::atomic<int> dbFault{0};  // a DomainDbFault
  std::atomic<int> dbFaultSkip{0};
  std::atomic<int> dbFaultCount{0};
  std::atomic<int> dbFaultHits{0};

  // The pause after a failed logon, in milliseconds (a real one in use;
  // the DomainTest fixture sets 0).
  std::atomic<uint32_t> logonFailureDelayMs{DOMAIN_LOGON_FAILURE_DELAY_MS};
};
enum class DomainDbFault { None, Busy, Full };
// Arms the statement fault (and clears its hit count).
void DomainDbSetFault(DomainDbFault fault, int skip, int count);
EmbeddedSwitches& EmbeddedTestSwitches();
// Every switch back to its default (the DomainTest fixture calls it).
void EmbeddedResetSwitches();

// Setters kept for the tests that flip one switch.
void NetOemSetSelectorUnavailable(bool unavailable);
void DcdbSetWriteLimit(int64_t bytes);
