// The registered services of other parts.
#include "fileops/fileops_hooks.h"

namespace {
// Set at start-up by the parts that register, read by the commands (main
// thread).
struct FileopsHooks {
  FileopsNetHooks net;
  FileopsUiHooks ui;
};
FileopsHooks hooks;
}  // namespace

void ResetFileopsHooks() { hooks = FileopsHooks{}; }

void SetFileopsNetHooks(const FileopsNetHooks& h) { hooks.net = h; }
const FileopsNetHooks& NetHooks() { return hooks.net; }
bool SizeLimitsAvailable() {
  return hooks.net.resolveServerPath != nullptr && hooks.net.dasdGetInfo != nullptr && hooks.net.dasdAdd != nullptr;
}

void SetFileopsUiHooks(const FileopsUiHooks& h) { hooks.ui = h; }
const FileopsUiHooks& UiHooks() { return hooks.ui; }
void AddToPathList(std::string_view path) {
  if (hooks.ui.pathListAdd != nullptr) hooks.ui.pathListAdd(path);
}
