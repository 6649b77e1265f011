// The keyboard service: the tty reader (or scripted input), the decoded
// key queue, the shift state and the quick-search latch.
//
// Nothing here blocks while holding the service lock: KbdWaitInput sleeps in
// poll() on the tty and a wake-up pipe (or on a condition for scripted
// input), and only the caller's KbdCharIn reads, so a caller that holds its
// own keyboard lock around KbdCharIn stops all reading.
#include <fcntl.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kbd/kbd.h"
#include "platform/kbd/kbd_decode.h"
#include "platform/mou/mou.h"
#include "platform/vio/terminal.h"
#include "platform/vio/vio.h"

namespace {

constexpr size_t KEY_QUEUE_MAX = 256;  // decoded keys not yet taken
constexpr size_t READ_CHUNK = 4096;
constexpr int READS_PER_PUMP = 8;
constexpr uint32_t CONSOLE_SHIFT_POLL_MS = 50;  // only while a modifier is held
constexpr uint32_t NO_LIMIT = 0xFFFFFFFFu;

constexpr std::string_view KEYBOARD_MODES_ON =
    "\x1b[>4;2m"   // modifyOtherKeys: Ctrl-M, Shift-Enter, Ctrl-Tab as sequences
    "\x1b[>15u"    // kitty protocol: disambiguate, events, alternates, all keys
    "\x1b[?u";     // ask whether the kitty protocol took
constexpr std::string_view KEYBOARD_MODES_OFF = "\x1b[<u\x1b[>4m";

// SGR modifier bits of a mouse report.
constexpr int SGR_SHIFT = 4;
constexpr int SGR_ALT = 8;
constexpr int SGR_CTRL = 16;

struct KbdService {
  std::mutex lock;
  std::condition_variable fed;  // scripted bytes or a wake-up
  bool terminal = false;
  int fd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  bool hungUp = false;
  bool console = false;
  bool woken = false;
  KbdDecoder decoder;
  std::deque<KBDKEYINFO> keys;
  uint64_t fedCount = 0;  // scripted feeds so far (wakes a scripted wait)
  bool latched = false;
  uint32_t latchLast = 0;
  uint16_t mouseMods = 0;     // modifiers of the last mouse press, until the next key
  uint16_t consoleState = 0;  // last shift state read from the console
};

KbdService& K() {
  static KbdService service;
  return service;
}

uint32_t MsNow() {
  uint64_t ms = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, 1);
  return static_cast<uint32_t>(ms);
}

uint16_t ReadConsoleShift(KbdService& k) {
  char arg = TIOCL_GETSHIFTSTATE;
  if (::ioctl(k.fd, TIOCLINUX, &arg) != 0) return k.consoleState;
  const unsigned bits = static_cast<unsigned char>(arg);
  uint16_t s = 0;
  // KG_SHIFT 0, KG_CTRL 2, KG_ALT 3, KG_SHIFTL 4, KG_SHIFTR 5, KG_CTRLL 6, KG_CTRLR 7.
  if (bits & (1u << 4)) s |= KBDSTF_LEFTSHIFT;
  if (bits & (1u << 5)) s |= KBDSTF_RIGHTSHIFT;
  if ((bits & 1u) && !(s & (KBDSTF_LEFTSHIFT | KBDSTF_RIGHTSHIFT))) s |= KBDSTF_LEFTSHIFT;
  if (bits & ((1u << 2) | (1u << 6) | (1u << 7))) s |= KBDSTF_CONTROL;
  if (bits & (1u << 3)) s |= KBDSTF_ALT;
  k.consoleState = s;
  return s;
}

// Whether the terminal tells the real shift state.
bool RealShift(const KbdService& k) { return k.decoder.kitty || k.console; }

void LatchTimeout(KbdService& k, uint32_t now) {
  if (k.latched && now - k.latchLast >= KBD_LATCH_PAUSE_MS) k.latched = false;
}

// Shift state without the latch.
uint16_t DeviceShift(KbdService& k) {
  if (k.decoder.kitty) return k.decoder.kittyState;
  if (k.console) return ReadConsoleShift(k);
  return k.mouseMods;
}

void Route(KbdService& k, const std::vector<KbdEvent>& events) {
  for (const KbdEvent& e : events) {
    switch (e.kind) {
      case KbdEventKind::KEY: {
        k.mouseMods = 0;
        KBDKEYINFO key;
        key.chChar = e.ch;
        key.chScan = e.scan;
        key.fbStatus = KBDTRF_FINAL_CHAR_IN;
        key.fsState = DeviceShift(k);
        key.time = MsNow();
        if (k.keys.size() >= KEY_QUEUE_MAX) k.keys.pop_front();
        k.keys.push_back(key);
        break;
      }
      case KbdEventKind::MOUSE: {
        if (!e.release && !RealShift(k)) {
          uint16_t s = 0;
          if (e.button & SGR_SHIFT) s |= KBDSTF_LEFTSHIFT;
          if (e.button & SGR_CTRL) s |= KBDSTF_CONTROL;
          if (e.button & SGR_ALT) s |= KBDSTF_ALT;
          k.mouseMods = s;
        }
        MouAcceptReport(e.button & ~(SGR_SHIFT | SGR_ALT | SGR_CTRL), e.x, e.y, e.release);
        break;
      }
      case KbdEventKind::MODIFIERS:
      case KbdEventKind::KITTY_REPLY:
        break;  // the decoder keeps the state
    }
  }
}

// Reads what input is there now and decodes it.  Caller holds k.lock.
void Pump(KbdService& k) {
  std::vector<KbdEvent> events;
  if (k.terminal) {
    for (int i = 0; i < READS_PER_PUMP && k.fd >= 0 && !k.hungUp; ++i) {
      pollfd p{k.fd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
      if ((p.revents & POLLIN) == 0) {
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) k.hungUp = true;
        break;
      }
      char buf[READ_CHUNK];
      const ssize_t n = ::read(k.fd, buf, sizeof buf);
      if (n == 0) {
        k.hungUp = true;
        break;
      }
      if (n < 0) break;
      KbdDecode(k.decoder, std::string_view(buf, static_cast<size_t>(n)), MsNow(), events);
    }
  }
  KbdDecodeIdle(k.decoder, MsNow(), events);
  Route(k, events);
}

// Takes the next key through the latch.  Caller holds k.lock.
bool PopKey(KbdService& k, KBDKEYINFO& out) {
  const uint32_t now = MsNow();
  LatchTimeout(k, now);
  while (!k.keys.empty()) {
    KBDKEYINFO key = k.keys.front();
    k.keys.pop_front();
    if (!RealShift(k)) {
      const bool extended = (key.chChar == 0 || key.chChar == 0xE0) && key.chScan != 0;
      if (key.chChar == KBD_LATCH_CHAR && key.chScan == KBD_LATCH_SCAN) {
        k.latched = !k.latched;
        k.latchLast = now;
        continue;
      }
      if (k.latched && key.chChar == 27) {
        k.latched = false;
        continue;
      }
      if (k.latched && extended) k.latched = false;
      if (k.latched) {
        k.latchLast = now;
        key.fsState |= KBDSTF_LEFTSHIFT;
      }
    }
    out = key;
    return true;
  }
  return false;
}

void CloseWakePipe(KbdService& k) {
  VioSetResizeWake(-1);
  if (k.wakeRead >= 0) ::close(k.wakeRead);
  if (k.wakeWrite >= 0) ::close(k.wakeWrite);
  k.wakeRead = k.wakeWrite = -1;
}

}  // namespace

void KbdOpen() {
  KbdService& k = K();
  const int fd = VioTtyFd();
  bool console = false;
  {
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.terminal || fd < 0) return;  // already open, or scripted input
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    k.wakeRead = pipeFds[0];
    k.wakeWrite = pipeFds[1];
    VioSetResizeWake(k.wakeWrite);
    k.fd = fd;
    k.terminal = true;
    k.hungUp = false;
    k.decoder = KbdDecoder{};
    k.keys.clear();
    char arg = TIOCL_GETSHIFTSTATE;
    k.console = ::ioctl(fd, TIOCLINUX, &arg) == 0;
    console = k.console;
  }
  // The Linux console knows neither protocol; its shift state is read.
  // Other terminals are asked only when their description has the xterm
  // modes.
  if (!console && VioTerminalHasXtermModes()) VioSetTerminalModes(VIO_MODES_KEYBOARD, KEYBOARD_MODES_ON, KEYBOARD_MODES_OFF);
}

void KbdClose() {
  KbdService& k = K();
  {
    std::lock_guard<std::mutex> guard(k.lock);
    if (!k.terminal) return;
  }
  if (!k.console) {
    VioTerminalSend(KEYBOARD_MODES_OFF);
    VioSetTerminalModes(VIO_MODES_KEYBOARD, "", "");
  }
  std::lock_guard<std::mutex> guard(k.lock);
  k.terminal = false;
  k.console = false;
  k.fd = -1;
  CloseWakePipe(k);
}

bool KbdIsTerminal() {
  std::lock_guard<std::mutex> guard(K().lock);
  return K().terminal;
}

APIRET KbdCharIn(KBDKEYINFO* key, uint16_t wait, HKBD /*hkbd*/) {
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  KbdService& k = K();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(k.lock);
      Pump(k);
      if (PopKey(k, *key)) return NO_ERROR;
    }
    *key = KBDKEYINFO{};
    if (wait != IO_WAIT) return NO_ERROR;
    if (KbdWaitInput(NO_LIMIT)) return NO_ERROR;
  }
}

APIRET KbdGetStatus(KBDINFO* info, HKBD /*hkbd*/) {
  if (info == nullptr) return ERROR_INVALID_PARAMETER;
  KbdService& k = K();
  std::lock_guard<std::mutex> guard(k.lock);
  LatchTimeout(k, MsNow());
  *info = KBDINFO{};
  info->fsState = DeviceShift(k);
  if (k.latched && !RealShift(k)) info->fsState |= KBDSTF_LEFTSHIFT;
  return NO_ERROR;
}

bool KbdLatched() {
  KbdService& k = K();
  std::lock_guard<std::mutex> guard(k.lock);
  LatchTimeout(k, MsNow());
  return k.latched && !RealShift(k);
}

APIRET KbdFlushBuffer(HKBD /*hkbd*/) {
  std::lock_guard<std::mutex> guard(K().lock);
  K().keys.clear();
  return NO_ERROR;
}

bool KbdWaitInput(uint32_t maxMs) {
  KbdService& k = K();
  std::unique_lock<std::mutex> guard(k.lock);
  auto takeWake = [&] {
    const bool woken = k.woken;
    k.woken = false;
    return woken;
  };
  if (!k.keys.empty() || k.woken) return takeWake();
  const uint32_t now = MsNow();
  uint32_t limit = maxMs;
  const int decoderWait = KbdDecodeWaitMs(k.decoder, now);
  if (decoderWait >= 0) limit = std::min(limit, static_cast<uint32_t>(decoderWait));
  if (k.latched && !RealShift(k)) {
    const uint32_t gone = now - k.latchLast;
    limit = std::min(limit, gone >= KBD_LATCH_PAUSE_MS ? 0u : KBD_LATCH_PAUSE_MS - gone);
  }
  if (k.console && k.consoleState != 0) limit = std::min(limit, CONSOLE_SHIFT_POLL_MS);
  if (!k.terminal) {
    const uint64_t fedBefore = k.fedCount;
    auto ready = [&] { return k.fedCount != fedBefore || k.woken; };
    if (limit == NO_LIMIT) k.fed.wait(guard, ready);
    else k.fed.wait_for(guard, std::chrono::milliseconds(limit), ready);
    return takeWake();
  }
  pollfd fds[2] = {{k.hungUp ? -1 : k.fd, POLLIN, 0}, {k.wakeRead, POLLIN, 0}};
  const int wakeRead = k.wakeRead;
  guard.unlock();
  ::poll(fds, 2, limit == NO_LIMIT ? -1 : static_cast<int>(std::min<uint32_t>(limit, 1u << 30)));
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(wakeRead, drain, sizeof drain) > 0) {
    }
  }
  guard.lock();
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) k.hungUp = true;
  return takeWake();
}

void KbdWake() {
  KbdService& k = K();
  std::lock_guard<std::mutex> guard(k.lock);
  k.woken = true;
  if (k.wakeWrite >= 0) {
    const char one = 1;
    [[maybe_unused]] const ssize_t n = ::write(k.wakeWrite, &one, 1);
  }
  k.fed.notify_all();
}

void KbdMemoryFeed(std::string_view bytes) {
  KbdService& k = K();
  std::lock_guard<std::mutex> guard(k.lock);
  // Scripted bytes arrive when they are fed, as tty bytes arrive when the
  // terminal sends them: the Esc delay counts from here.
  std::vector<KbdEvent> events;
  KbdDecode(k.decoder, bytes, MsNow(), events);
  Route(k, events);
  k.fedCount++;
  k.fed.notify_all();
}

void KbdMemoryReset() {
  KbdService& k = K();
  std::lock_guard<std::mutex> guard(k.lock);
  k.keys.clear();
  k.decoder = KbdDecoder{};
  k.latched = false;
  k.mouseMods = 0;
  k.woken = false;
}
