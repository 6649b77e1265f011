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
  // The pause after a failed logon, in milliseconds (a real one in use;
  // the DomainTest fixture sets 0).
  std::atomic<uint32_t> logonFailureDelayMs{DOMAIN_LOGON_FAILURE_DELAY_MS};
};
EmbeddedSwitches& EmbeddedTestSwitches();
// Every switch back to its default (the DomainTest fixture calls it).
void EmbeddedResetSwitches();

// Setters kept for the tests that flip one switch.
void NetOemSetSelectorUnavailable(bool unavailable);
void DcdbSetWriteLimit(int64_t bytes);
