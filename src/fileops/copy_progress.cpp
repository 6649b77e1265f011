// The "Copying File(s)" window: bytes of the file and of the operation, the
// number of files, the current and the average data rate, the time since
// the operation started, and the chunk size that follows the rate.
#include <cstdlib>

//
// The engine computes the counters and rates (CopyRateCycle); the window
// of the command layer draws them (screen_callbacks.h).
#include "core/runtime/input.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_internal.h"
#include "fileops/fileops_state.h"
#include "fileops/screen_callbacks.h"
#include "ui/boxes.h"
#include "ui/screen.h"

// Counts the bytes and files of a running copy and turns them into rates, a chunk size and the
// figures of a progress window. CopyStatsReset starts the clock; CopyRateCycle then measures one
// cycle and leaves its results in Stats, the FileProgress and the CycleRates, from which
// CopyShowCycle draws, so the calculation comes first. The drawing functions look the window up on
// each call and return at once when it is not open, so the counters do not depend on it.
CopyState Copying;
CopyStats& Stats = Copying.stats;
bool& SizeLimitSwitch = Copying.sizeLimitSwitch;

namespace {

constexpr int WIN_WIDTH = 74;
constexpr int WIN_HEIGHT = 15;

uint64_t Percent(uint64_t shown, uint64_t now) {
  uint64_t diff = shown > now ? shown - now : now - shown;
  return now == 0 ? 0 : diff * 100 / now;
}

// Five columns for the figure: a fast rate goes on in a larger unit.
void WriteRate(Window* w, uint64_t value, bool inBytes, int row) {
  std::string unit;
  WinWrite(w, RateText(value, 5, inBytes, unit), row, 60, BusyColour);
  WinWrite(w, unit, row, 67, BusyColour);
}

}  // namespace

std::string Grouped10(uint64_t value) { return SizeText(value, 10); }

uint64_t CopyMsCount() {
  uint64_t ms = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, 1);
  return ms;
}

void CopyStatsReset() {
  // Overwrites the object in place, so the references Stats and SizeLimitSwitch stay valid. The
  // start time must be set afterwards or it would be lost.
  Copying = CopyState{};
  Stats.startMs = CopyMsCount();
}

uint32_t CopyRateCycle(FileProgress& p, uint64_t cycleStart, uint64_t cycleBytes, uint32_t chunk,
                       CycleRates& rates) {
  uint64_t t = CopyMsCount();
  // The counter is monotonic; a value below its start can only be a
  // counter that was reset, and counts as no time.
  uint64_t cycleMs = t >= cycleStart ? t - cycleStart : 0;
  rates.elapsedMs = t >= Stats.startMs ? t - Stats.startMs : 0;
  if (rates.elapsedMs > 0 && cycleBytes > 1024) {
    // Bytes per millisecond, roughly thousands per second. Below 10 that is too coarse, so bytes
    // per second are kept: 45000 bytes in 6000 ms give 7, stored as 7500.
    uint64_t avg = Stats.totalBytes / rates.elapsedMs;
    Stats.averageInBytes = avg < 10;
    Stats.averageRate = Stats.averageInBytes ? Stats.totalBytes * 1000 / rates.elapsedMs : avg;
  }
  rates.slow = false;
  rates.computed = false;
  if (cycleMs > 0 && cycleBytes > 2048) {
    rates.computed = true;
    uint64_t rate = cycleBytes / cycleMs;
    if (rate < 10) {
      p.currentRate = cycleBytes * 1000 / cycleMs;
      p.currentInBytes = true;
      rates.slow = true;
    } else {
      // From 10 up the figure is the mean over the file so far, which is steadier than one cycle;
      // the cycle's own rate serves only while the file has no measurable time.
      uint64_t fileMs = t >= p.startMs ? t - p.startMs : 0;
      p.currentRate = fileMs > 0 ? p.bytes / fileMs : rate;
      p.currentInBytes = false;
    }
  }
  if (rates.slow) return chunk;
  // A rate left in bytes per second by an earlier slow cycle cannot be compared with the steps
  // below, so it counts as 0.
  uint64_t rate = p.currentInBytes ? 0 : p.currentRate;
  if (cycleMs == 0 || rate > 100) chunk = CHUNK_LARGEST;
  // Later steps override earlier ones, so the order must stay ascending: 30 ends at 32768, 60 at
  // CHUNK_LARGEST. At 10 or less the chunk is kept, unless the cycle took no time.
  if (rate > 10) chunk = 8192;
  if (rate > 20) chunk = 32768;
  if (rate > 50) chunk = CHUNK_LARGEST;
  return chunk;
}

// ---- The window ------------------------------------------------------------------

void CopyWindowOpen() { OpenProgressWindow(Windows.copy, "Copying File(s)", WIN_WIDTH, WIN_HEIGHT); }

void CopyWindowClose() { CloseProgressWindow(Windows.copy); }

Window* CopyWindow() { return Windows.copy && Windows.copy->open ? Windows.copy.get() : nullptr; }

bool CopyCancelRequested() {
  if (EscPending()) return true;
  Window* w = CopyWindow();
  return w != nullptr && MouseEscape(w->buttons.get());
}

void CopyShowTreeDir(std::string_view dir) {
  Window* w = CopyWindow();
  if (w == nullptr) return;
  WinWritePadded(w, Shortened(dir, WIN_WIDTH - 2), 2, 1, WIN_WIDTH - 2, BusyColour);
}

void CopyShowFileStart(std::string_view source, std::string_view target) {
  Window* w = CopyWindow();
  if (w == nullptr) return;
  WinClear(w, 2, 1, 4, WIN_WIDTH - 1, BusyColour);
  WinWritePadded(w, Shortened(source, WIN_WIDTH - 2), 2, 1, WIN_WIDTH - 2, BusyColour);
  WinWritePadded(w, Shortened(target, WIN_WIDTH - 2), 4, 1, WIN_WIDTH - 2, BusyColour);
  WinWrite(w, "Bytes written:", 6, 3, BusyColour);
  WinWrite(w, "Total:", 8, 11, BusyColour);
  WinWrite(w, "Files:", 10, 11, BusyColour);
  WinWrite(w, "Current data rate:", 6, 40, BusyColour);
  WinWrite(w, "Average data rate:", 8, 40, BusyColour);
  WinWrite(w, "Time from start  :", 10, 40, BusyColour);
  WinWrite(w, FormatNumber(static_cast<int64_t>(Stats.files), 10, 0), 10, 20, BusyColour);
}

void CopyShowCycle(FileProgress& p, const CycleRates& rates) {
  Window* w = CopyWindow();
  if (w == nullptr) return;
  WinWrite(w, Grouped10(p.bytes), 6, 17, BusyColour);
  WinWrite(w, Grouped10(Stats.totalBytes), 8, 17, BusyColour);
  WinWrite(w, FormatNumber(static_cast<int64_t>(Stats.files), 10, 0), 10, 20, BusyColour);
  if (p.currentRate != 0) {
    // Small changes are not redrawn, which keeps the figures from flickering: 100 shown and 107
    // now is 6 percent and stays, 109 is 8 and is drawn.
    uint64_t currentLimit = rates.slow ? 2 : 7;
    uint64_t averageLimit = rates.slow ? 2 : 4;
    if (Percent(p.currentShown, p.currentRate) > currentLimit) {
      WriteRate(w, p.currentRate, p.currentInBytes, 6);
      // Holds the value last drawn, not last computed, so slow drift adds up until it passes the
      // limit.
      p.currentShown = p.currentRate;
    }
    if (Stats.averageRate != 0 && (Percent(Stats.averageShown, Stats.averageRate) > averageLimit || Stats.averageShown == 0)) {
      WriteRate(w, Stats.averageRate, Stats.averageInBytes, 8);
      Stats.averageShown = Stats.averageRate;
    }
  }
  if (rates.computed) WinWrite(w, FormatDuration(static_cast<int64_t>(rates.elapsedMs / 1000)), 10, 58, BusyColour);
}
