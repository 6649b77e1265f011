// The test switches of the embedded domain.
#include "platform/embedded/embedded_switches.h"

EmbeddedSwitches& EmbeddedTestSwitches() {
  static EmbeddedSwitches switches;
  return switches;
}

void EmbeddedResetSwitches() {
  EmbeddedSwitches& s = EmbeddedTestSwitches();
  s.selectorUnavailable = false;
  s.dcdbWriteLimit = -1;
  s.logonFailureDelayMs = DOMAIN_LOGON_FAILURE_DELAY_MS;
}

void NetOemSetSelectorUnavailable(bool unavailable) { EmbeddedTestSwitches().selectorUnavailable = unavailable; }
void DcdbSetWriteLimit(int64_t bytes) { EmbeddedTestSwitches().dcdbWriteLimit = bytes; }
