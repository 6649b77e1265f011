// The refresh interval of a list window, asked in seconds.
#include "ui/dialog.h"

#include "core/runtime/keys.h"

namespace {
constexpr uint32_t NO_LIMIT = 0xFFFFFFFF;
constexpr uint32_t MS_PER_SECOND = 1000;
constexpr int SECONDS_WIDTH = 4;
}  // namespace

void EditRefreshInterval(uint32_t& milliseconds) {
  uint32_t seconds = milliseconds == NO_LIMIT ? 0 : milliseconds / MS_PER_SECOND;
  if (NumberDialog(&seconds, SECONDS_WIDTH, "Sec:", "Refresh Interval (0 = infinite)") != KEY_ENTER) return;
  // A 4-digit field cannot overflow; a longer kept value is capped.
  if (seconds < 1) seconds = 0;
  if (seconds > NO_LIMIT / MS_PER_SECOND - 1) seconds = NO_LIMIT / MS_PER_SECOND - 1;
  milliseconds = seconds * MS_PER_SECOND;
}
