// The cell buffer and cursor shared by the video calls and the terminal
// backend.  Platform-internal.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vio/vio.h"

struct VioState {
  // The one video lock.  Recursive: a flush may run inside a call that
  // already holds it.
  std::recursive_mutex lock;
  int rows = VIO_MIN_ROWS;
  std::vector<uint8_t> cells;      // rows x 80 x 2
  std::vector<uint8_t> dirtyRows;  // 1 = changed since the last flush
  bool dirty = false;              // any row or the cursor changed
  uint16_t cursorRow = 0;
  uint16_t cursorCol = 0;
  VIOCURSORINFO cursorType{};
  bool terminal = false;  // the terminal backend is open
  std::string sent;       // memory screen: VioTerminalSend bytes
  int bells = 0;          // memory screen: VioBell calls
};

// The state; created on first use with a memory screen of 25 rows.
VioState& Vio();
// Resizes the buffer to rows, keeping the cells that fit (new cells blank,
// white on black) and marking everything dirty.  Caller holds the lock.
void VioResizeBuffer(VioState& state, int rows);
void VioMarkAllDirty(VioState& state);
// Marks the screen changed; the first change after a flush wakes the
// terminal's flusher.  Caller holds the lock.
void VioMarkDirty(VioState& state);

// Terminal backend (vio_terminal.cpp); the caller holds the lock.
void VioTerminalFlush(VioState& state);
int VioTerminalSetRows(VioState& state, int rows);  // returns the rows it got
bool VioTerminalColour();
void VioTerminalSendLocked(std::string_view bytes);
void VioTerminalBell();
// The screen went from flushed to changed: the flusher sends it within 20 ms.
void VioTerminalNoteDirty();
