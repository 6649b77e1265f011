// The test switches of the embedded domain.
#include "platform/embedded/embedded_switches.h"

// Keeps one process-wide record of atomics, built with its defaults on first use; the setters
// write it and every caller of the accessor shares it.
EmbeddedSwitches& EmbeddedTestSwitches() {
  static EmbeddedSwitches switches;
  return switches;
}

void EmbeddedResetSwitches() {
  EmbeddedSwitches& s = EmbeddedTestSwitches();
  s.selectorUnavailable = false;
  s.dcdbWriteLimit = -1;
  s.logonFailureDelayMs = DOMAIN_LOGON_FAILURE_DELAY_MS;
  DomainDbSetFault(DomainDbFault::None, 0, 0);
}

// These are separate stores, not one atomic step, so arm the fault while no statement is running.
void DomainDbSetFault(DomainDbFault fault, int skip, int count) {
  EmbeddedSwitches& s = EmbeddedTestSwitches();
  s.dbFault = static_cast<int>(fault);
  s.dbFaultSkip = skip;
  s.dbFaultCount = count;
  s.dbFaultHits = 0;
}

void NetOemSetSelectorUnavailable(bool unavailable) { EmbeddedTestSwitches().selectorUnavailable = unavailable; }
void DcdbSetWriteLimit(int64_t bytes) { EmbeddedTestSwitches().dcdbWriteLimit = bytes; }
