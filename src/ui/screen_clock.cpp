// The clock in the top line: date and time at row 0, column 63.
#include <cstdio>
#include <ctime>

#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

constexpr int CLOCK_ROW = 0;
constexpr int CLOCK_COL = 63;

}  // namespace

std::string ClockText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);  // reads the zone; never changes the environment
  const int year = local.tm_year + 1900;
  char text[32];
  std::snprintf(text, sizeof text, "%2d.%02d.%02d %02d:%02d:%02d", local.tm_mday,
                local.tm_mon + 1, (year >= 2000 ? year - 2000 : year - 1900) % 100, local.tm_hour,
                local.tm_min, local.tm_sec);
  return text;
}

void ShowClock() {
  if (ScreenCols < CLOCK_COL + 17) return;
  const uint8_t attr = ReadAttr(CLOCK_ROW, CLOCK_COL);
  const std::string text = ClockText();
  VioWrtCharStrAtt(text.data(), static_cast<uint16_t>(text.size()), CLOCK_ROW, CLOCK_COL, &attr);
}
