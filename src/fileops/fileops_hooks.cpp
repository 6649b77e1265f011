// The registered services of other parts and the test faults of the engine.
#include "fileops/fileops_hooks.h"

#include "fileops/copy_testing.h"

namespace {
FileopsNetHooks netHooks;
FileopsUiHooks uiHooks;

struct Fault {
  bool set = false;
  uint64_t offset = 0;
  APIRET rc = 0;
  bool sticky = false;
};
Fault readFault, writeFault;
APIRET renameFault = 0;

APIRET Check(Fault& f, uint64_t offset, uint32_t length) {
  if (!f.set || offset + length <= f.offset) return NO_ERROR;
  APIRET rc = f.rc;
  if (!f.sticky) f.set = false;
  return rc;
}
}  // namespace

bool SizeLimitSwitch = true;

void SetFileopsNetHooks(const FileopsNetHooks& hooks) { netHooks = hooks; }
const FileopsNetHooks& NetHooks() { return netHooks; }
bool SizeLimitsAvailable() {
  return netHooks.resolveServerPath != nullptr && netHooks.dasdGetInfo != nullptr && netHooks.dasdAdd != nullptr;
}

void SetFileopsUiHooks(const FileopsUiHooks& hooks) { uiHooks = hooks; }
const FileopsUiHooks& UiHooks() { return uiHooks; }
void AddToPathList(std::string_view path) {
  if (uiHooks.pathListAdd != nullptr) uiHooks.pathListAdd(path);
}

void CopyTestFailReadAt(uint64_t offset, APIRET rc, bool sticky) { readFault = {true, offset, rc, sticky}; }
void CopyTestFailWriteAt(uint64_t offset, APIRET rc, bool sticky) { writeFault = {true, offset, rc, sticky}; }
void CopyTestFailRename(APIRET rc) { renameFault = rc; }
void CopyTestClearFaults() {
  readFault = {};
  writeFault = {};
  renameFault = 0;
}

namespace copytest {
APIRET ReadFault(uint64_t offset, uint32_t length) { return Check(readFault, offset, length); }
APIRET WriteFault(uint64_t offset, uint32_t length) { return Check(writeFault, offset, length); }
APIRET RenameFault() { return renameFault; }
}  // namespace copytest
