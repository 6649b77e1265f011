// The test switches of the embedded domain, in one record.  A test sets
// them on its own thread between calls; the domain's calls read them on
// whichever thread makes them, so every member is atomic.
#pragma once

#include <atomic>
#include <cstdint>

struct EmbeddedSwitches {
  // The selector call answers NERR_AppSelNotAvail.
  std::atomic<bool> selectorUnavailable{false};
  // The DCDB writers stop after this many more bytes in all, as on a full
  // disk; -1 = no limit.
  std::atomic<int64_t> dcdbWriteLimit{-1};
};
EmbeddedSwitches& EmbeddedTestSwitches();
// Every switch back to its default (the DomainTest fixture calls it).
void EmbeddedResetSwitches();

// Setters kept for the tests that flip one switch.
void NetOemSetSelectorUnavailable(bool unavailable);
void DcdbSetWriteLimit(int64_t bytes);
