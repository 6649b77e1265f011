// The keyboard, mouse event and clock threads, the mouse set-up and the
// start and stop of input.
//
// The threads block instead of polling: the keyboard thread sleeps in the
// keyboard service until the terminal has bytes (or a decoder timer runs
// out), the mouse event thread until the mouse service has an event, and
// the clock wakes four times a second and draws only when the text on the
// screen differs from the time.  An idle program therefore wakes only for
// the clock.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>

#include "core/runtime/config.h"
#include "core/runtime/exit.h"
#include "core/runtime/input.h"
#include "core/runtime/input_threads.h"
#include "core/runtime/keys.h"
#include "platform/kbd/kbd.h"
#include "platform/mou/mou.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr int CLOCK_ROW = 0;
constexpr int CLOCK_COL = 63;
constexpr int CLOCK_WIDTH = 17;
constexpr auto CLOCK_PERIOD = std::chrono::milliseconds(250);

constexpr uint8_t SCAN_ALT_X = 0x2D;
constexpr uint8_t SCAN_CTRL_M = 0x32;

void DefaultExit() { ExitProgram(); }

// How long StopInput waits for the threads to end.  A thread that is still
// blocked then (on a lock a screen holds while it waits for a key, or one
// HoldInput holds while a child program runs) is left behind: it ends at its
// next loop test, and the exit never waits on it.
constexpr auto STOP_WAIT = std::chrono::milliseconds(200);

enum Slot { CLOCK_SLOT, KEYBOARD_SLOT, MOUSE_SLOT, SLOT_COUNT };

// One start of the threads.  Each thread keeps its run alive and tells it
// when it ends, so that a thread left behind by StopInput neither keeps a
// later start waiting nor runs on into it.
struct Run {
  std::mutex lock;
  std::condition_variable changed;  // stop asked, or a thread ended
  std::atomic<bool> stopped{false};  // set under the lock, read without it
  bool ended[SLOT_COUNT] = {};
};

struct InputThreads {
  std::mutex lock;  // start and stop
  bool running = false;
  std::shared_ptr<Run> run;
  std::thread threads[SLOT_COUNT];
  void (*exitHandler)() = DefaultExit;
  std::atomic<int> clockRedraws{0};
};

InputThreads& Threads() {
  static InputThreads threads;
  return threads;
}

bool Continue(const Run& run) { return ProgramRunning.load() != 0 && !run.stopped.load(); }

template <typename Body>
std::thread Spawn(std::shared_ptr<Run> run, Slot slot, Body body) {
  return std::thread([run, slot, body] {
    body(*run);
    {
      std::lock_guard<std::mutex> guard(run->lock);
      run->ended[slot] = true;
    }
    run->changed.notify_all();
  });
}

void KeyboardThread(const Run& run) {
  bool exitRequested = false;
  while (Continue(run) && !exitRequested) {
    KbdWaitInput(0xFFFFFFFFu);
    if (!Continue(run)) break;
    // A new window size: the panel re-makes its layout on the next pass.
    if (VioFollowResize()) PushKey(0, static_cast<uint8_t>(KEY_DUMMY - KEY_EXTENDED));
    std::lock_guard<std::recursive_mutex> hold(KbdLock);
    KBDINFO status;
    KbdGetStatus(&status);
    PublishShift(status.fsState);
    KBDKEYINFO key;
    while (KbdCharIn(&key, IO_NOWAIT) == NO_ERROR && (key.fbStatus & KBDTRF_FINAL_CHAR_IN)) {
      if (KeyboardTakeKey(key.chChar, key.chScan, key.fsState)) {
        exitRequested = true;
        break;
      }
    }
    KbdGetStatus(&status);
    PublishShift(status.fsState);
    const int latched = KbdLatched() ? 1 : 0;
    if (latched != QuickSearchLatched.load()) {
      QuickSearchLatched.store(latched);
      PushKey(0, static_cast<uint8_t>(KEY_DUMMY - KEY_EXTENDED));
    }
  }
  if (exitRequested) Threads().exitHandler();
}

void MouseThread(const Run& run) {
  ClickState clicks;
  while (Continue(run)) {
    MouWaitEvent(0xFFFFFFFFu);
    if (!Continue(run)) break;
    std::lock_guard<std::recursive_mutex> hold(MouseQueueLock);
    {
      // The keyboard thread decodes the reports and publishes the shift
      // state that came with them while it holds KbdLock: wait for it, so
      // that a Ctrl- or Shift-click is seen with its modifier.
      std::lock_guard<std::recursive_mutex> published(KbdLock);
    }
    MOUQUEINFO info;
    for (;;) {
      MouGetNumQueEl(&info, 0);
      if (info.cEvents == 0) break;
      MOUEVENTINFO ev;
      const uint16_t noWait = MOU_NOWAIT;
      MouReadEventQue(&ev, &noWait, 0);
      MouseTrackEvent(clicks, ev);
    }
  }
}

// The attribute the clock is written with: that of its first cell, unless
// the second differs (something else lies on the first), then the third's.
uint8_t ClockAttr() {
  const uint8_t a63 = ReadAttr(CLOCK_ROW, CLOCK_COL);
  const uint8_t a64 = ReadAttr(CLOCK_ROW, CLOCK_COL + 1);
  return a63 == a64 ? a63 : ReadAttr(CLOCK_ROW, CLOCK_COL + 2);
}

void ClockTick() {
  const int activity = KeyActivity.load();
  if (activity > 0) KeyActivity.store(activity - 1);
  // Whoever holds the screen lock (the ASCII table, the user's screen,
  // HoldInput) may hold it while it waits for a key: the clock skips its
  // turn instead of waiting, so that it always sees the stop in time.
  std::unique_lock<std::recursive_mutex> hold(ScreenLock, std::try_to_lock);
  if (!hold.owns_lock()) return;
  if (ScreenCols < CLOCK_COL + CLOCK_WIDTH) return;
  const std::string text = ClockText();
  char shown[CLOCK_WIDTH] = {};
  uint16_t length = CLOCK_WIDTH;
  VioReadCharStr(shown, &length, CLOCK_ROW, CLOCK_COL);
  if (length == CLOCK_WIDTH && text.compare(0, CLOCK_WIDTH, shown, CLOCK_WIDTH) == 0) return;
  const uint8_t attr = ClockAttr();
  VioWrtCharStrAtt(text.data(), static_cast<uint16_t>(text.size()), CLOCK_ROW, CLOCK_COL, &attr);
  VioFlush();
  ++Threads().clockRedraws;
}

void ClockThread(Run& run) {
  while (Continue(run)) {
    ClockTick();
    std::unique_lock<std::mutex> guard(run.lock);
    if (run.changed.wait_for(guard, CLOCK_PERIOD, [&] { return run.stopped.load(); })) break;
  }
}

int ConfigNumber(std::string_view key, int fallback) {
  std::string value;
  if (ConfigGet(ConfigText, "MouseSpeed", key, value, 20, 0)) return fallback;
  try {
    const int n = std::stoi(value);
    return n > 0 && n <= 0xFFFF ? n : fallback;
  } catch (...) {
    return fallback;
  }
}

}  // namespace

void PublishShift(uint16_t state) {
  LeftShiftDown.store((state & KBDSTF_LEFTSHIFT) ? 2 : 0);
  RightShiftDown.store((state & KBDSTF_RIGHTSHIFT) ? 1 : 0);
  CtrlDown.store((state & KBDSTF_CONTROL) ? 4 : 0);
  AltDown.store((state & KBDSTF_ALT) ? 8 : 0);
}

bool KeyboardTakeKey(uint8_t ch, uint8_t scan, uint16_t shiftState) {
  PublishShift(shiftState);
  LastScanCode.store(scan);
  // Ctrl-M keeps apart from Enter as KEY_CTRL_M; a raw CR from a terminal is
  // always Enter, whatever the shift state says.
  if (ch == KEY_ENTER && scan == SCAN_CTRL_M) {
    ch = 0;
    scan = 0xFF;
  }
  KeyActivity.store(3);
  KeyJustPressed.store(1);
  if (ch == 0 && scan == SCAN_ALT_X) {
    ProgramRunning.store(0);
    return true;
  }
  PushKey(ch, scan);
  return false;
}

void MouseTrackEvent(ClickState& s, const MOUEVENTINFO& ev) {
  constexpr uint16_t DRAG = MOUSE_MOTION_WITH_BN1_DOWN | MOUSE_MOTION_WITH_BN2_DOWN | MOUSE_MOTION_WITH_BN3_DOWN;
  constexpr uint16_t PRESS = MOUSE_BN1_DOWN | MOUSE_BN2_DOWN;
  const bool b1 = (ev.fs & (MOUSE_MOTION_WITH_BN1_DOWN | MOUSE_BN1_DOWN)) != 0;
  const bool b2 = (ev.fs & (MOUSE_MOTION_WITH_BN2_DOWN | MOUSE_BN2_DOWN)) != 0;
  // The flags tell of the last press; they last until the next event with a
  // button down, so a release that follows at once does not take them away
  // before the main thread has read the press.
  if (ev.fs & (DRAG | PRESS | MOUSE_BN3_DOWN)) {
    DoubleClick1.store(0);
    DoubleClick2.store(0);
  }
  if (ev.fs != MOUSE_MOTION) PushMouseEvent(ev);
  if (b1) Button1Down.store(1);
  if (b2) Button2Down.store(1);
  PointerRow.store(ev.row);
  PointerCol.store(ev.col);
  if (!b1) Button1Down.store(0);
  if (!b2) Button2Down.store(0);
  if (ev.fs & DRAG) s.armed = false;
  const bool press = (ev.fs & PRESS) != 0;
  if (press) {
    if (s.armed && ev.time - s.lastTime < DOUBLE_CLICK_MS && ev.row == s.lastRow &&
        ev.col == s.lastCol && ev.row >= 0 && ev.col >= 0) {
      if (ev.fs & MOUSE_BN1_DOWN) DoubleClick1.store(1);
      else DoubleClick2.store(1);
      s.armed = false;
    } else {
      s.armed = true;
    }
  }
  if (ev.fs & (DRAG | PRESS | MOUSE_BN3_DOWN)) {
    s.lastTime = ev.time;
    s.lastRow = ev.row;
    s.lastCol = ev.col;
  }
}

void StartInputThreads(bool withMouse) {
  InputThreads& t = Threads();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.running) return;
    t.running = true;
    t.run = std::make_shared<Run>();
    t.threads[CLOCK_SLOT] = Spawn(t.run, CLOCK_SLOT, ClockThread);
    t.threads[KEYBOARD_SLOT] = Spawn(t.run, KEYBOARD_SLOT, KeyboardThread);
  }
  if (withMouse) MouseSetup(0, true);
}

void StartInput() {
  if (!VioIsTerminal()) return;
  KbdOpen();
  StartInputThreads(true);
}

void StopInput() {
  InputThreads& t = Threads();
  std::shared_ptr<Run> run;
  std::thread threads[SLOT_COUNT];
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (!t.running) return;
    t.running = false;
    run = std::move(t.run);
    for (int i = 0; i < SLOT_COUNT; ++i) threads[i] = std::move(t.threads[i]);
  }
  ProgramRunning.store(0);
  {
    std::lock_guard<std::mutex> guard(run->lock);
    run->stopped.store(true);
  }
  run->changed.notify_all();
  KbdWake();
  MouWake();
  // Waits a bounded time for every thread but the caller's own; joins those
  // that ended and leaves the rest to end on their own.
  const auto self = std::this_thread::get_id();
  auto allEnded = [&] {
    for (int i = 0; i < SLOT_COUNT; ++i)
      if (threads[i].joinable() && threads[i].get_id() != self && !run->ended[i]) return false;
    return true;
  };
  {
    std::unique_lock<std::mutex> guard(run->lock);
    run->changed.wait_for(guard, STOP_WAIT, allEnded);
  }
  for (int i = 0; i < SLOT_COUNT; ++i) {
    if (!threads[i].joinable()) continue;
    bool ended = false;
    {
      std::lock_guard<std::mutex> guard(run->lock);
      ended = run->ended[i];
    }
    if (ended && threads[i].get_id() != self) threads[i].join();
    else threads[i].detach();
  }
  if (MouseActive) {
    MouClose(0);
    MouseActive = false;
  }
  KbdClose();
}

void SetInputExitHandler(void (*handler)()) { Threads().exitHandler = handler ? handler : DefaultExit; }

int ClockRedrawCount() { return Threads().clockRedraws.load(); }

void MouseSetup(int key, bool init) {
  if (init) {
    if (MouseActive) return;
    HMOU hmou = 0;
    if (MouOpen(nullptr, &hmou) != NO_ERROR) return;
    uint16_t mickeys = 0;
    MouGetNumMickeys(&mickeys, hmou);
    SCALEFACT scale;
    scale.rowScale = static_cast<uint16_t>(ConfigNumber("row", mickeys < 41 ? 8 : 16));
    scale.colScale = static_cast<uint16_t>(ConfigNumber("col", mickeys < 41 ? 4 : 8));
    MouSetScaleFact(&scale, hmou);
    uint16_t buttons = 0;
    MouGetNumButtons(&buttons, hmou);
    uint16_t mask = 0x1F;
    if (buttons >= 3) mask |= 0x40;
    uint16_t old = 0;
    MouGetEventMask(&old, hmou);
    if (const APIRET rc = MouSetEventMask(&mask, hmou); rc != NO_ERROR) {
      ReportError(rc, "MouSetEventMask");
      MouClose(hmou);
      return;
    }
    MouFlushQue(hmou);
    // A terminal draws its own pointer: there is no paint thread.
    InputThreads& t = Threads();
    bool started = false;
    {
      std::lock_guard<std::mutex> guard(t.lock);
      if (t.run) {
        try {
          t.threads[MOUSE_SLOT] = Spawn(t.run, MOUSE_SLOT, MouseThread);
          started = true;
        } catch (...) {
        }
      }
    }
    if (!started) {
      OkBox("Error: MouEventThread !", ErrorColour);
      MouClose(hmou);
      return;
    }
    MouseActive = true;
    return;
  }
  if (!MouseActive) return;
  SCALEFACT scale;
  MouGetScaleFact(&scale, 0);
  if (key == KEY_MOUSE_FASTER && scale.colScale >= 3) {
    scale.rowScale = static_cast<uint16_t>(scale.rowScale / 2);
    scale.colScale = static_cast<uint16_t>(scale.colScale / 2);
  } else if (key == KEY_MOUSE_SLOWER && scale.colScale < 32) {
    scale.rowScale = static_cast<uint16_t>(scale.rowScale * 2);
    scale.colScale = static_cast<uint16_t>(scale.colScale * 2);
  } else {
    return;
  }
  if (scale.rowScale == 0) scale.rowScale = 1;
  MouSetScaleFact(&scale, 0);
}
