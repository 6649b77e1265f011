// Jump to directory.
#include "fileops/jump.h"

#include <string>

#include "fileops/fileops_hooks.h"
#include "fileops/path_list_dialog.h"
#include "ui/boxes.h"
#include "ui/screen.h"

int JumpToDirectory(uint32_t& drive, std::string_view proposal) {
  std::string shown(proposal);
  for (;;) {
    std::string path;
    if (!RunPathDialog("Jump to directory", shown, path)) return CANCELLED;
    APIRET rc = DosSetCurrentDir(path);
    // DosSetCurrentDir changes the directory of the drive named but not the default drive, so a
    // path with a drive needs the second call. For "c:\WORK" the number is 'C' - 'A' + 1 = 3.
    if (rc == NO_ERROR && path.size() >= 2 && path[1] == ':') {
      uint32_t number = UpperChar(static_cast<uint8_t>(path[0])) - 'A' + 1;
      rc = DosSetDefaultDisk(number);
    }
    if (rc != NO_ERROR) {
      ReportError(rc, path);
      shown = path;
      continue;
    }
    // Reached only on success; until then drive is left untouched.
    uint32_t logical = 0;
    DosQueryCurrentDisk(&drive, &logical);
    AddToPathList(path);
    return 0;
  }
}

int JumpCommand(std::string_view proposal) {
  uint32_t drive = 0;
  return JumpToDirectory(drive, proposal);
}
