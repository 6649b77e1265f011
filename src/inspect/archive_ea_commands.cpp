// The file panel's entry points of the EA viewer and the archive listing.
#include "inspect/archive_ea_commands.h"

#include "core/panel/panel_commands_hooks.h"
#include "inspect/archive_list.h"
#include "inspect/ea_viewer.h"
#include "ui/boxes.h"

namespace {

// The panel has decided the type from the file's first bytes already.
int ListArchiveFile(std::string_view name, int kind) {
  HFILE file = 0;
  uint32_t action = 0;
  if (APIRET rc = DosOpen(name, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr)) {
    ReportError(rc, name);
    return -1;
  }
  int result = ListArchive(name, file, kind);
  DosClose(file);
  return result;
}

}  // namespace

void RegisterEaArchiveCommands() {
  PanelCommandHooks& hooks = PanelHooks();
  hooks.archiveKind = ArchiveKindToTry;
  hooks.listArchive = ListArchiveFile;
  hooks.showEAs = ShowEAs;
}
