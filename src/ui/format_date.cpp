// Date, time and duration texts.  Calendar arithmetic is done here on whole
// days, so that a date-time text and its seconds convert both ways without
// consulting (or changing) the time zone.
#include <cstdio>
#include <ctime>

#include "ui/screen.h"

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting the year from March puts a leap day at its end, so January and February belong to the
  // year before.
  y -= m <= 2;
  // C++ division rounds toward zero, so negative years are shifted first to get the floor: -1
  // gives -400 / 400 = -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before the month: April gives
  // 155 / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970 the year is 1969, era 4 and doe 135080, so 584388 + 135080 - 719468 gives
  // 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month;
  int day;
};

// The inverse of DaysFromCivil, using the same March-based year and 400-year eras of 146097 days.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The leap days are taken out before dividing by 365, which keeps yoe within 0 to 399 even on
  // the last day of an era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

int DaysInMonth(int64_t year, int month) {
  static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years need the 400 rule: 1900 has 28 days here, 2000 has 29. The month must be 1 to
  // 12, as it indexes the table unchecked.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return DAYS[month - 1];
}

// A two-character field: blanks before the digits are allowed; -1 when it
// holds anything else or no digit at all.
int Field(std::string_view text, size_t at) {
  int value = 0;
  bool digit = false;
  // The caller must make sure that two characters exist at `at`. " 7" gives 7, but "7 " gives -1,
  // since a blank may not follow a digit.
  for (size_t i = at; i < at + 2; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digit = true;
    } else if (c != ' ' || digit) {
      return -1;
    }
  }
  return digit ? value : -1;
}

}  // namespace

int FullYear(int twoDigitYear) {
  if (twoDigitYear < 0 || twoDigitYear > 99) return twoDigitYear;
  // The pivot is 80: 81 becomes 1981 and 80 becomes 2080.
  return twoDigitYear > 80 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

std::string FormatDate(uint16_t fdate, bool todayWord) {
  const int day = fdate & 0x1F;
  const int month = (fdate >> 5) & 0x0F;
  const int years = fdate >> 9;  // since 1980
  // The word is padded to the eight characters of a date, so columns stay aligned. Today is taken
  // in the local time zone.
  if (todayWord) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (local.tm_mday == day && local.tm_mon + 1 == month && local.tm_year + 1900 - 1980 == years)
      return " Today  ";
  }
  char text[16];
  // The year offset wraps at 2000: 19 shows as 99 and 20 as 00.
  std::snprintf(text, sizeof text, "%2d.%02d.%02d", day, month,
                years < 20 ? years + 80 : (years - 20) % 100);
  return text;
}

std::string FormatTime(uint16_t ftime) {
  char text[16];
  // The low five bits count two-second steps, so odd seconds cannot appear.
  std::snprintf(text, sizeof text, "%2d.%02d.%02d", ftime >> 11, (ftime >> 5) & 0x3F,
                (ftime & 0x1F) * 2);
  return text;
}

std::string FormatDateTime(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t days = seconds / 86400;
  const int64_t rest = seconds % 86400;
  const Civil date = CivilFromDays(days);
  char text[32];
  // The 17 characters put the fields at 0, 3, 6, 9, 12 and 15, where ParseDateTime reads them.
  std::snprintf(text, sizeof text, "%2d.%02d.%02d %02d:%02d:%02d", date.day, date.month,
                static_cast<int>(date.year % 100), static_cast<int>(rest / 3600),
                static_cast<int>(rest % 3600 / 60), static_cast<int>(rest % 60));
  return text;
}

int64_t ParseDateTime(std::string_view text) {
  if (text.size() < 17) return -1;
  const int day = Field(text, 0), month = Field(text, 3), year = Field(text, 6);
  const int hours = Field(text, 9), minutes = Field(text, 12), secs = Field(text, 15);
  if (day < 0 || month < 0 || year < 0 || hours < 0 || minutes < 0 || secs < 0) return -1;
  const int fullYear = FullYear(year);
  // The month test must come before DaysInMonth, which would otherwise read outside its table.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(fullYear, month) || hours > 23 ||
      minutes > 59 || secs > 59)
    return -1;
  return DaysFromCivil(fullYear, month, day) * 86400 + hours * 3600 + minutes * 60 + secs;
}

std::string FormatDuration(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t hours = seconds / 3600;
  const int minutes = static_cast<int>(seconds % 3600 / 60);
  const int secs = static_cast<int>(seconds % 60);
  char text[32];
  if (seconds <= 24 * 3600) {
    std::snprintf(text, sizeof text, "%2d.%02d.%02d", static_cast<int>(hours), minutes, secs);
  } else {
    const int64_t days = hours / 24;
    // Two stars replace a day count of three or more digits, which keeps the text at eight
    // characters.
    if (days >= 100)
      std::snprintf(text, sizeof text, "**D%02d.%02d", minutes, secs);
    else
      std::snprintf(text, sizeof text, "%2dD%02d.%02d", static_cast<int>(days), minutes, secs);
  }
  return text;
}
