// DosQuerySysInfo, DosSleep, DosBeep.
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dos/dos_internal.h"

namespace {

// Answers numbered questions about the host and provides a pause and a tone. DosQuerySysInfo
// checks the range and the buffer, then asks Value for one index at a time; Value reads the system
// anew on each call, so nothing is cached and two related figures may come from slightly different
// moments. The hook below is the only state kept between calls, atomic so that one thread may set
// it while another beeps. DosBeep calls it and then waits through DosSleep.
std::atomic<BeepFn> beepHook{nullptr};

uint64_t MsCount() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole milliseconds, rounded down: 2 s and 345678901 ns give 2345.
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

// Bytes of "MemAvailable" (the memory programs can still get), 0 when the
// kernel does not say.
uint64_t AvailableMemory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb) {
    // Drops the rest of the line, so the next key is read from a line start whether or not a unit
    // follows the number.
    std::getline(in, unit);
    if (key == "MemAvailable:") return kb * 1024;
  }
  return 0;
}

uint64_t Value(uint32_t index) {
  struct sysinfo si {};
  switch (index) {
    case QSV_MAX_PATH_LENGTH: return 260;
    case 2: return 16;                 // text sessions
    case 3: return 16;                 // windowed sessions
    case 4: return 0;                  // DOS sessions
    case QSV_BOOT_DRIVE: return 3;
    case 6: return 1;                  // dynamic priority variation
    case 7: return 3;                  // max wait, seconds
    case 8: return 32;                 // min slice, ms
    case 9: return 248;                // max slice, ms
    case 10: return static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    case QSV_VERSION_MAJOR: return 20;
    case QSV_VERSION_MINOR: return 45;
    case 13: return 0;                 // revision
    case QSV_MS_COUNT: return MsCount();
    // Index 15 is the low half of the time in seconds and 16 the high half.
    case 15: return static_cast<uint64_t>(time(nullptr)) & 0xFFFFFFFFu;
    case 16: return static_cast<uint64_t>(time(nullptr)) >> 32;
    case QSV_TOTPHYSMEM:
      sysinfo(&si);
      return static_cast<uint64_t>(si.totalram) * si.mem_unit;
    case QSV_TOTRESMEM: {
      sysinfo(&si);
      uint64_t total = static_cast<uint64_t>(si.totalram) * si.mem_unit;
      uint64_t avail = AvailableMemory();
      // An unknown (0) or too large available figure gives 0, so the unsigned subtraction cannot
      // wrap.
      return avail && avail < total ? total - avail : 0;
    }
    case QSV_TOTAVAILMEM: return AvailableMemory();
    case 20: case 21:                  // largest private / shared block
      return AvailableMemory();
    case 22: return 310;               // timer interval, tenths of ms
    case QSV_MAX_COMP_LENGTH: return 255;
    case 24: return 1;                 // foreground session
    case 25: return static_cast<uint64_t>(getpid());
    // A failed sysconf gives -1, which is raised to 1 before the cast to unsigned.
    case QSV_MAX: return static_cast<uint64_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));  // processors
    default: return 0;
  }
}

}  // namespace

APIRET DosQuerySysInfo(uint32_t first, uint32_t last, uint64_t* values, uint32_t count) {
  if (first < 1 || last < first || last > QSV_MAX || !values) return ERROR_INVALID_PARAMETER;
  // Both ends count: 5 to 7 needs three slots, and values[0] receives index 5.
  if (count < last - first + 1) return ERROR_BUFFER_OVERFLOW;
  for (uint32_t i = first; i <= last; ++i) values[i - first] = Value(i);
  return NO_ERROR;
}

APIRET DosSleep(uint32_t ms) {
  if (ms == 0) std::this_thread::yield();
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return NO_ERROR;
}

void DosSetBeepHook(BeepFn fn) { beepHook = fn; }

APIRET DosBeep(uint32_t frequency, uint32_t ms) {
  if (frequency < 37 || frequency > 32767) return ERROR_INVALID_FREQUENCY;
  // Loaded once, so the pointer tested is the one called even if the hook changes meanwhile.
  if (BeepFn fn = beepHook.load()) fn(frequency, ms);
  return DosSleep(ms);
}
