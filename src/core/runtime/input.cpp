// The key and mouse rings and the calls the main thread reads input with.
//
// Each ring has its own lock; the arrival events are two flags under one
// mutex with one condition, which is the wait-any over both.  A writer
// posts its flag after every write.  GetKey clears both flags and then
// looks at both rings again before it waits, so an event that came between
// its first look and the clearing is still seen: nothing is lost, and the
// wait itself blocks without polling.
#include <chrono>
#include <condition_variable>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

std::recursive_mutex MouseQueueLock, KbdLock, MousePaintLock, ScreenLock;

namespace {

// 31 slots of (character, scan code); the last slot starts at byte 60.
constexpr int KEY_RING_BYTES = KEY_RING_SLOTS * 2;

struct KeyRing {
  std::mutex lock;  // KeyRingLock
  uint8_t bytes[KEY_RING_BYTES] = {};
  int write = 0;
  int read = 0;
};

struct MouseRing {
  std::mutex lock;  // MouseRingLock
  MOUEVENTINFO slots[MOUSE_RING_SLOTS] = {};
  int write = 0;
  int read = 0;
};

struct Arrivals {
  std::mutex lock;
  std::condition_variable wait;  // InputWait
  bool key = false;               // KeyArrived
  bool mouse = false;             // MouseArrived
};

KeyRing Keys;
MouseRing Mice;
Arrivals Arrived;
uint32_t LastMouseTime = 0;

int NextKeyPos(int pos) { return pos + 2 >= KEY_RING_BYTES ? 0 : pos + 2; }
int NextMousePos(int pos) { return pos + 1 >= MOUSE_RING_SLOTS ? 0 : pos + 1; }

void PostKeyArrived() {
  std::lock_guard<std::mutex> guard(Arrived.lock);
  Arrived.key = true;
  Arrived.wait.notify_all();
}

void PostMouseArrived() {
  std::lock_guard<std::mutex> guard(Arrived.lock);
  Arrived.mouse = true;
  Arrived.wait.notify_all();
}

// What a GetKey spec accepts.
struct KeySpec {
  bool upper = false;
  bool digits = false;
  bool letters = false;
  bool yesNo = false;
  bool list = false;
  std::string_view accepted;
};

KeySpec ParseSpec(std::string_view spec) {
  KeySpec k;
  for (size_t i = 0; i < spec.size(); ++i) {
    if (spec[i] == '$') {
      k.list = true;
      k.accepted = spec.substr(i + 1);
      break;
    }
    if (spec[i] != '@' || i + 1 >= spec.size()) continue;
    switch (spec[i + 1]) {
      case '!': k.upper = true; break;
      case '9': k.digits = true; break;
      case 'X': case 'x': k.letters = true; break;
      case 'Y': case 'y': k.yesNo = true; break;
      default: break;
    }
    ++i;
  }
  return k;
}

// The key code of a ring entry under the key spec; -1 when it is dropped.
// Esc always passes, so that every prompt can be left.
int FilterKey(const KeySpec& k, uint8_t ch, uint8_t scan) {
  if ((ch == 0 || ch == 0xE0) && scan != 0) {
    if (ch == 0 && scan == 0xFE) return KEY_SHIFT_ENTER;
    return KEY_EXTENDED + scan;
  }
  if (ch == KEY_ESC) return KEY_ESC;
  if (k.upper || k.yesNo) ch = UpperChar(ch);
  if (k.digits && !IsDigit(ch)) return -1;
  if (k.letters && !IsLetter(ch)) return -1;
  if (k.yesNo) {
    if (ch != 'J' && ch != 'Y' && ch != 'N') return -1;
    if (ch == 'J') ch = 'Y';
  }
  if (k.list) {
    const uint8_t match = k.upper ? UpperChar(ch) : ch;
    bool found = false;
    for (const char c : k.accepted)
      if (static_cast<uint8_t>(k.upper ? UpperChar(static_cast<uint8_t>(c)) : c) == match) found = true;
    if (!found) return -1;
  }
  return ch;
}

thread_local int takenScan = 0;

}  // namespace

int GetKey(std::string_view spec, MOUEVENTINFO* event, uint32_t timeoutMs) {
  const KeySpec k = ParseSpec(spec);
  takenScan = 0;
  if (event != nullptr) *event = MOUEVENTINFO{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const bool wantMouse = event != nullptr;
  for (;;) {
    if (!KeyAvailable() && !(wantMouse && MouseAvailable())) {
      VioFlush();
      std::unique_lock<std::mutex> guard(Arrived.lock);
      Arrived.key = false;
      Arrived.mouse = false;
      guard.unlock();
      // A key written between the look above and the reset posted a flag
      // that the reset just cleared: look again before waiting.
      if (!KeyAvailable() && !(wantMouse && MouseAvailable())) {
        guard.lock();
        auto arrived = [&] { return Arrived.key || (wantMouse && Arrived.mouse); };
        if (timeoutMs == 0) {
          Arrived.wait.wait(guard, arrived);
        } else if (!Arrived.wait.wait_until(guard, deadline, arrived)) {
          return 0;
        }
      }
    }
    if (wantMouse) {
      std::lock_guard<std::mutex> guard(Mice.lock);
      if (Mice.read != Mice.write) {
        *event = Mice.slots[Mice.read];
        LastMouseTime = event->time;
        Mice.read = NextMousePos(Mice.read);
        return 0;
      }
    }
    {
      std::lock_guard<std::mutex> guard(Keys.lock);
      if (Keys.read != Keys.write) {
        const uint8_t ch = Keys.bytes[Keys.read];
        const uint8_t scan = Keys.bytes[Keys.read + 1];
        Keys.read = NextKeyPos(Keys.read);
        const int code = FilterKey(k, ch, scan);
        if (code >= 0) {
          takenScan = scan;
          return code;
        }
      }
    }
    if (timeoutMs != 0 && std::chrono::steady_clock::now() >= deadline) return 0;
  }
}

int GetKeySimple(std::string_view spec) { return GetKey(spec, nullptr, 0); }

int TakenScanCode() { return takenScan; }

bool KeyAvailable() {
  std::lock_guard<std::mutex> guard(Keys.lock);
  return Keys.read != Keys.write;
}

bool MouseAvailable() {
  std::lock_guard<std::mutex> guard(Mice.lock);
  return Mice.read != Mice.write;
}

void FlushKeys() {
  std::lock_guard<std::mutex> guard(Keys.lock);
  Keys.read = Keys.write = 0;
}

void FlushMouse() {
  std::lock_guard<std::mutex> guard(Mice.lock);
  Mice.read = Mice.write = 0;
}

void PushKey(uint8_t ch, uint8_t scan) {
  {
    std::lock_guard<std::mutex> guard(Keys.lock);
    Keys.bytes[Keys.write] = ch;
    Keys.bytes[Keys.write + 1] = scan;
    Keys.write = NextKeyPos(Keys.write);
    if (Keys.write == Keys.read) Keys.read = NextKeyPos(Keys.read);  // the oldest goes
  }
  PostKeyArrived();
}

void PushMouseEvent(const MOUEVENTINFO& event) {
  {
    std::lock_guard<std::mutex> guard(Mice.lock);
    Mice.slots[Mice.write] = event;
    Mice.write = NextMousePos(Mice.write);
    if (Mice.write == Mice.read) Mice.read = NextMousePos(Mice.read);
  }
  PostMouseArrived();
}

bool TakeMouseEvent(MOUEVENTINFO& event) {
  std::lock_guard<std::mutex> guard(Mice.lock);
  if (Mice.read == Mice.write) return false;
  event = Mice.slots[Mice.read];
  Mice.read = NextMousePos(Mice.read);
  return true;
}

bool EscPending() {
  std::lock_guard<std::mutex> guard(Keys.lock);
  for (int pos = Keys.read; pos != Keys.write; pos = NextKeyPos(pos)) {
    if (Keys.bytes[pos] == KEY_ESC) {
      Keys.read = Keys.write = 0;
      return true;
    }
  }
  return false;
}

void HoldInput() {
  MouseQueueLock.lock();
  KbdLock.lock();
  MousePaintLock.lock();
  ScreenLock.lock();
}

void ReleaseInput() {
  ScreenLock.unlock();
  MousePaintLock.unlock();
  KbdLock.unlock();
  MouseQueueLock.unlock();
}
