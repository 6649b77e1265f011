// The mouse service: button state, the event queue and the mode switches.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>

#include "platform/mou/mou.h"
#include "platform/vio/terminal.h"
#include "platform/vio/vio.h"

namespace {

// Turns mouse reports into queued events and hands them to readers, who may block for them. A
// report passes through MouAcceptReport, which updates the held buttons, builds the event, applies
// the mask and wakes the waiters; MouReadEventQue takes events off the front. State lives in one
// MouService object, and its lock guards each access. Opening and closing switch the terminal's
// reporting but leave the queue and the held buttons alone.
constexpr size_t QUEUE_MAX = 64;  // the oldest event goes when it is full
constexpr uint16_t MICKEYS = 40;  // a terminal reports cells; the old default
constexpr uint16_t BUTTONS = 3;

// Button bits of the held state.
constexpr int HELD_1 = 1;  // left
constexpr int HELD_2 = 2;  // right
constexpr int HELD_3 = 4;  // middle

constexpr std::string_view MODES_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
// Undoes MODES_ON in reverse order.
constexpr std::string_view MODES_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

struct MouService {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<MOUEVENTINFO> queue;
  int held = 0;
  // Stays set until a wait consumes it, so a MouWake that comes before the wait is not lost.
  bool woken = false;
  bool open = false;
  uint16_t mask = 0x7F;
  SCALEFACT scale{8, 4};
};

MouService& M() {
  static MouService service;
  return service;
}

uint32_t MsNow() {
  uint64_t ms = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, 1);
  // Keeps the low 32 bits, so the stamp wraps to 0 after about 49.7 days.
  return static_cast<uint32_t>(ms);
}

int ScreenRowsNow() {
  VIOMODEINFO mode;
  VioGetMode(&mode);
  return mode.row > 0 ? mode.row : VIO_MIN_ROWS;
}

int HeldBit(int button) {
  // The low two bits name the button, so a left drag (32) and a left press (0) both give HELD_1.
  switch (button & 3) {
    case 0: return HELD_1;
    case 2: return HELD_2;
    case 1: return HELD_3;
    default: return 0;
  }
}

uint16_t StateBits(int held, bool motion) {
  uint16_t fs = 0;
  // Bits add up: left and right held give 0x14 on a press and 0x0A on a drag.
  if (held & HELD_1) fs |= motion ? MOUSE_MOTION_WITH_BN1_DOWN : MOUSE_BN1_DOWN;
  if (held & HELD_2) fs |= motion ? MOUSE_MOTION_WITH_BN2_DOWN : MOUSE_BN2_DOWN;
  if (held & HELD_3) fs |= motion ? MOUSE_MOTION_WITH_BN3_DOWN : MOUSE_BN3_DOWN;
  if (fs == 0 && motion) fs = MOUSE_MOTION;
  return fs;
}

}  // namespace

APIRET MouOpen(const char* /*driver*/, HMOU* hmou) {
  if (hmou != nullptr) *hmou = 0;
  // Without a terminal the modes are skipped and the open succeeds, which lets scripted input
  // work.
  if (VioIsTerminal()) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || std::strcmp(term, "linux") == 0 || std::strcmp(term, "dumb") == 0 ||
        !VioTerminalHasXtermModes())
      return ERROR_MOUSE_NO_DEVICE;
    VioSetTerminalModes(VIO_MODES_MOUSE, MODES_ON, MODES_OFF);
  }
  std::lock_guard<std::mutex> guard(M().lock);
  M().open = true;
  return NO_ERROR;
}

APIRET MouClose(HMOU /*hmou*/) {
  if (VioIsTerminal()) {
    // The off sequence is sent before the registered pair is replaced, so reporting stops now and
    // not at a later restore.
    VioTerminalSend(MODES_OFF);
    VioSetTerminalModes(VIO_MODES_MOUSE, "", "");
  }
  std::lock_guard<std::mutex> guard(M().lock);
  M().open = false;
  return NO_ERROR;
}

void MouAcceptReport(int button, int x, int y, bool release) {
  const bool motion = (button & 32) != 0;
  const int rows = ScreenRowsNow();
  int row = y - 1;
  int col = x - 1;
  const bool outside = row < 0 || col < 0 || row >= rows || col >= VIO_COLUMNS;
  // With 25 rows, a drag reported at y 30 gives row 29, which is clamped to 24.
  row = std::clamp(row, 0, rows - 1);
  col = std::clamp(col, 0, VIO_COLUMNS - 1);
  MouService& m = M();
  std::lock_guard<std::mutex> guard(m.lock);
  const int bit = HeldBit(button);
  if (release) {
    // A release that no press of ours matches (the press was outside) is
    // dropped; so is one of "no button".
    if (bit == 0 || (m.held & bit) == 0) return;
    // The held state changes before the mask is applied, so it stays right even when the event
    // itself is filtered out.
    m.held &= ~bit;
  } else if (!motion) {
    if (outside || bit == 0) return;
    m.held |= bit;
  }
  MOUEVENTINFO ev;
  ev.fs = StateBits(m.held, motion && !release);
  ev.time = MsNow();
  ev.row = static_cast<int16_t>(row);
  ev.col = static_cast<int16_t>(col);
  // Letting go of the last button gives fs 0, which passes any mask, so readers still see the
  // release.
  if (ev.fs != 0 && (ev.fs & m.mask) == 0) return;
  if (m.queue.size() >= QUEUE_MAX) m.queue.pop_front();
  m.queue.push_back(ev);
  m.arrived.notify_all();
}

APIRET MouReadEventQue(MOUEVENTINFO* event, const uint16_t* wait, HMOU /*hmou*/) {
  if (event == nullptr) return ERROR_INVALID_PARAMETER;
  MouService& m = M();
  std::unique_lock<std::mutex> guard(m.lock);
  if (wait != nullptr && *wait == MOU_WAIT) {
    // The wait gives up the lock while it sleeps, so reports can be queued; the condition is
    // tested again after each wakeup.
    m.arrived.wait(guard, [&] { return !m.queue.empty() || m.woken; });
    m.woken = false;
  }
  // Reached without waiting or after MouWake. A final release also has fs 0, so the zero time
  // stamp is what marks "no event".
  if (m.queue.empty()) {
    *event = MOUEVENTINFO{};
    return NO_ERROR;
  }
  *event = m.queue.front();
  m.queue.pop_front();
  return NO_ERROR;
}

APIRET MouGetNumQueEl(MOUQUEINFO* info, HMOU /*hmou*/) {
  if (info == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(M().lock);
  info->cEvents = static_cast<uint16_t>(M().queue.size());
  info->cmaxEvents = QUEUE_MAX;
  return NO_ERROR;
}

APIRET MouFlushQue(HMOU /*hmou*/) {
  std::lock_guard<std::mutex> guard(M().lock);
  M().queue.clear();
  return NO_ERROR;
}

APIRET MouGetScaleFact(SCALEFACT* scale, HMOU /*hmou*/) {
  if (scale == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(M().lock);
  *scale = M().scale;
  return NO_ERROR;
}

APIRET MouSetScaleFact(const SCALEFACT* scale, HMOU /*hmou*/) {
  if (scale == nullptr || scale->rowScale == 0 || scale->colScale == 0)
    return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(M().lock);
  M().scale = *scale;
  return NO_ERROR;
}

APIRET MouGetNumMickeys(uint16_t* mickeys, HMOU /*hmou*/) {
  if (mickeys == nullptr) return ERROR_INVALID_PARAMETER;
  *mickeys = MICKEYS;
  return NO_ERROR;
}

APIRET MouGetNumButtons(uint16_t* buttons, HMOU /*hmou*/) {
  if (buttons == nullptr) return ERROR_INVALID_PARAMETER;
  *buttons = BUTTONS;
  return NO_ERROR;
}

APIRET MouGetEventMask(uint16_t* mask, HMOU /*hmou*/) {
  if (mask == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(M().lock);
  *mask = M().mask;
  return NO_ERROR;
}

APIRET MouSetEventMask(const uint16_t* mask, HMOU /*hmou*/) {
  // Only the seven MOUSE_ bits are accepted. A mask of 0 is valid and lets through only events
  // with fs 0.
  if (mask == nullptr || (*mask & ~0x7F) != 0) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(M().lock);
  M().mask = *mask;
  return NO_ERROR;
}

void MouWaitEvent(uint32_t maxMs) {
  MouService& m = M();
  std::unique_lock<std::mutex> guard(m.lock);
  auto ready = [&] { return !m.queue.empty() || m.woken; };
  // Taken as milliseconds, this value would end the wait after about 49.7 days.
  if (maxMs == 0xFFFFFFFFu) m.arrived.wait(guard, ready);
  else m.arrived.wait_for(guard, std::chrono::milliseconds(maxMs), ready);
  // The event stays in the queue; the caller fetches it with MouReadEventQue.
  m.woken = false;
}

void MouWake() {
  std::lock_guard<std::mutex> guard(M().lock);
  // Set under the lock, so a waiter that has just tested its condition cannot miss the
  // notification.
  M().woken = true;
  M().arrived.notify_all();
}

void MouMemoryReset() {
  std::lock_guard<std::mutex> guard(M().lock);
  MouService& m = M();
  m.queue.clear();
  m.held = 0;
  m.woken = false;
  // Mask and scale repeat the initial values in MouService; a changed default has to be changed in
  // both places.
  m.mask = 0x7F;
  m.scale = SCALEFACT{8, 4};
}
