// The disk space monitor: the free space of every drive from C: to Z:,
// read again every cycle, with the swap space between refreshes.
#include <algorithm>
#include <cstdlib>

#include "core/runtime/config.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/vio/vio.h"
#include "system/drives.h"
#include "system/system_box.h"
#include "system/system_tools.h"
#include "ui/boxes.h"
#include "ui/screen.h"

// Shows the free space of the drives in a window and reads it again after each cycle, until Esc or
// the end of the program. Each refresh rebuilds all the drive rows; a wait loop then polls for
// keys in short steps and rewrites the swap size at each step. The + and - keys change the very
// cycle that the running wait loop compares its step count with.
DiskMonitorState DiskMonitor;

namespace {

// Set after the first look at the configuration, so a cycle changed by key is not overwritten when
// the monitor is opened again.
bool CycleRead = false;

constexpr uint32_t CYCLE_MAX = 995;

std::string DriveRow(char letter) {
  FSALLOCATE a;
  uint64_t freeKb = 0;
  // Drive numbers count from 1 for A:. A failed query leaves freeKb at 0, and the row is shown all
  // the same.
  if (DosQueryFSInfo(static_cast<uint32_t>(letter - 'A' + 1), FSIL_ALLOC, a) == NO_ERROR)
    freeKb = a.cUnitAvail * a.cSectorUnit * a.cbSector / 1024;
  std::string row = std::string(1, letter) + ": " + FormatNumber(static_cast<int64_t>(freeKb), 8, FMT_GROUP);
  row.resize(11, ' ');
  std::string description = DriveDescription(letter);
  // The first 7 characters hold the driver name, or blanks before an error text. Dropping them
  // leaves the path, label or error, of which 19 characters fit after the 11 columns of letter and
  // number.
  if (description.size() > 7) row += description.substr(7);
  return row.substr(0, 30);
}

void Refresh(Window* w) {
  DosSleep(25);
  WinWrite(w, "*", 1, 50, BoxColour);
  // Puts the busy star on the screen before the drive queries, which may take a while.
  VioFlush();
  uint32_t current = 0, map = 0;
  DosQueryCurrentDisk(&current, &map);
  for (char c = 'C'; c <= 'Z'; ++c) {
    // C: to M: fill rows 3 to 13 on the left, N: to Z: rows 3 to 15 on the right; P:, for example,
    // lands on row 5.
    const int row = 3 + (c <= 'M' ? c - 'C' : c - 'N');
    const int col = c <= 'M' ? 2 : 40;
    // Bit 0 of the map is A:. A drive not in the map gets an empty text, and the padding wipes the
    // row of one that has gone.
    std::string text = (map & (1u << (c - 'A'))) ? DriveRow(c) : "";
    WinWritePadded(w, text, row, col, 30, BoxColour);
  }
  WinWrite(w, " ", 1, 50, BoxColour);
}

}  // namespace

// Steps by 5 on a grid that starts at 1: up gives 1, 5, 10 and stops at 995, down gives 10, 5, 1.
// The result is never 0, which would leave the wait loop without a single key poll.
uint32_t NextCycle(uint32_t cycle, bool up) {
  if (up) return cycle < 5 ? 5 : std::min(cycle + 5, CYCLE_MAX);
  return cycle < 6 ? 1 : cycle - 5;
}

int DiskSpaceMonitor() {
  if (!CycleRead) {
    std::string value;
    if (!ConfigGet(ConfigText, "Refresh", "DiskSpace", value, 8, 0)) {
      unsigned long n = std::strtoul(value.c_str(), nullptr, 10);
      // Text that is not a number converts to 0 and fails the range check, so the cycle keeps its
      // earlier value.
      if (n >= 1 && n <= CYCLE_MAX) DiskMonitor.cycle = static_cast<uint32_t>(n);
    }
    CycleRead = true;
  }
  ButtonList buttons;
  AddButton(buttons, " ~+ Increase Cycle ", '+', 0, 0, 0);
  AddButton(buttons, " ~- Decrease Cycle ", '-', 0, 0, 0);
  AddButton(buttons, " ~Cancel~ ", KEY_ESC, 0, 0, 0);
  WindowPtr w = OpenSystemBox("Diskspace (KB)", 76, 19, std::move(buttons));
  WinWrite(w.get(), "Update Cycle:     [sec]", 1, 51, BoxColour);
  uint32_t shownCycle = 0;
  bool done = false;
  while (!done && ProgramRunning.load()) {
    Refresh(w.get());
    for (uint32_t step = 0; step < DiskMonitor.cycle * 10 && !done; ++step) {
      WinWrite(w.get(), "Local Swapper:", 1, 2, BoxColour);
      WinWrite(w.get(), FormatNumber(static_cast<int64_t>(SwapperSize()), 9, FMT_GROUP), 1, 17, BoxColour);
      if (shownCycle != DiskMonitor.cycle) {
        shownCycle = DiskMonitor.cycle;
        WinWrite(w.get(), FormatNumber(shownCycle, 3, 0), 1, 65, BoxColour);
      }
      MOUEVENTINFO event;
      int key = GetKey("", &event, 100);
      if (key == 0 && (event.fs & (MOUSE_BN1_DOWN | MOUSE_BN2_DOWN))) key = ButtonHitTest(w->buttons.get(), event);
      if (!ProgramRunning.load() || key == KEY_ESC) {
        done = true;
      } else if (key == '+' || key == '-') {
        DiskMonitor.cycle = NextCycle(DiskMonitor.cycle, key == '+');
        // A shorter cycle may already be over: at step 60 a change from 10 to 5 gives a limit of
        // 50, so the drives are read again at once.
        if (step >= DiskMonitor.cycle * 10) break;
      }
    }
  }
  WinClose(w.get(), WIN_RESTORE_SCREEN);
  return 0;
}
