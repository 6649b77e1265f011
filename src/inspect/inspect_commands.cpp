// The panel's entry points of the viewer, its search and File Find.
#include "core/panel/panel_commands_hooks.h"
#include "inspect/file_find.h"
#include "inspect/file_search.h"
#include "inspect/archive_list.h"
#include "inspect/viewer.h"
#include "ui/boxes.h"

namespace {

int SearchForPanel(HFILE file, std::string_view name, std::string_view text, int64_t& position, int flags,
                   int64_t& hit) {
  SearchOutcome out = SearchFileText(file, name, text, position, flags);
  if (out.status == SearchStatus::CANCELLED) return CANCELLED;
  if (out.status != SearchStatus::FOUND) return -1;
  hit = out.offset;
  return 0;
}

void SetIgnoreCase(bool on) { SearchIgnoreCase = on; }

}  // namespace

namespace {
// "View in dump mode" of the archive listing: the viewer in its hex
// presentation, the user's own choice of presentation kept for later files.
int ViewArchiveDump(HFILE file, std::string_view name) {
  const bool saved = ViewHexMode;
  ViewHexMode = true;
  int64_t offset = 0;
  const int result = ViewFile(file, name, offset, 0);
  ViewHexMode = saved;
  return result;
}
}  // namespace

void RegisterInspectCommands() {
  PanelCommandHooks& hooks = PanelHooks();
  hooks.viewFile = ViewFile;
  hooks.searchFile = SearchForPanel;
  hooks.setIgnoreCase = SetIgnoreCase;
  hooks.searchWindowOpen = SearchWindowOpen;
  hooks.searchWindowClose = SearchWindowClose;
  hooks.fileFind = FileFindRun;
  SetArchiveDumpView(ViewArchiveDump);
}
