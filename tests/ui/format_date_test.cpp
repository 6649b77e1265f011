// Date, time and duration texts and the date-time parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ui/screen.h"

namespace {

// Checks the fixed-width date, time and duration texts against literal expectations, and runs the
// date-time parser back over the formatter's output. Two helpers pack calendar values into the
// 16-bit words that the date and time formatters take, while the date-time and duration formatters
// take a count of seconds. The year field holds years since 1980 in seven bits, so 1980 to 2107
// fit: 2001-03-01 packs as 21 << 9 | 3 << 5 | 1 = 10849.
uint16_t PackDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Seconds are stored halved, so an odd second comes back one lower: 31 packs like 30.
uint16_t PackTime(int hours, int minutes, int seconds) {
  return static_cast<uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

TEST(FormatDate, Table) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  const Case cases[] = {
      {2001, 3, 1, " 1.03.01"}, {1980, 1, 1, " 1.01.80"}, {1999, 12, 31, "31.12.99"},
      {2000, 2, 29, "29.02.00"}, {2024, 11, 5, " 5.11.24"}, {2107, 12, 31, "31.12.07"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDate(PackDate(c.year, c.month, c.day), false), c.text) << c.text;
}

TEST(FormatDate, TodayWordForTodayOnly) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const uint16_t today = PackDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // Midnight could pass between the two reads; accept the plain date then.
  const std::string shown = FormatDate(today, true);
  // The word is padded to the eight characters of a plain date, so either text fills the same
  // field.
  EXPECT_TRUE(shown == " Today  " || shown == FormatDate(today, false)) << shown;
  EXPECT_EQ(FormatDate(today, false).size(), 8u);
  EXPECT_EQ(FormatDate(PackDate(2001, 3, 1), true), " 1.03.01");
}

TEST(FormatTime, Table) {
  EXPECT_EQ(FormatTime(PackTime(9, 5, 30)), " 9.05.30");
  EXPECT_EQ(FormatTime(PackTime(23, 59, 58)), "23.59.58");
  EXPECT_EQ(FormatTime(0), " 0.00.00");
}

TEST(FormatDateTime, Table) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  // Seconds count from 1970 in UTC, and a negative count shows as the epoch itself.
  const Case cases[] = {
      {0, " 1.01.70 00:00:00"},
      {86399, " 1.01.70 23:59:59"},
      {-5, " 1.01.70 00:00:00"},
      {951782400, "29.02.00 00:00:00"},   // 2000-02-29
      {1700000000, "14.11.23 22:13:20"},
      {4102444799, "31.12.99 23:59:59"},  // 2099-12-31
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDateTime(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(FormatDateTime(c.seconds).size(), 17u);
  }
}

TEST(ParseDateTime, InverseOfFormatFrom1981To2080) {
  // The step of 37 days, 1 hour, 1 minute and 11 seconds shifts the date and the time of day
  // together. The range is the 100 years a two-digit year can name; an earlier date such as 1970
  // prints as 70 and would parse as 2070.
  for (int64_t seconds = 347155200;  // 1981-01-01
       seconds < 3502915200;         // 2081-01-01
       seconds += 86400 * 37 + 3671) {
    ASSERT_EQ(ParseDateTime(FormatDateTime(seconds)), seconds) << FormatDateTime(seconds);
  }
  EXPECT_EQ(ParseDateTime("31.12.80 23:59:59"), 3502915199);  // 2080, not 1980
  EXPECT_EQ(ParseDateTime(" 1.01.81 00:00:00"), 347155200);
}

TEST(ParseDateTime, LeavesTheEnvironmentAlone) {
  const char* before = std::getenv("TZ");
  // Copied at once, because a change to the environment may invalidate the pointer from getenv.
  const std::string saved = before ? before : "<unset>";
  ParseDateTime(" 1.03.01 12:00:00");
  const char* after = std::getenv("TZ");
  EXPECT_EQ(after ? std::string(after) : std::string("<unset>"), saved);
}

TEST(ParseDateTime, RefusesBadText) {
  for (const char* text : {"", "1.01.70", "xx.01.70 00:00:00", "32.01.01 00:00:00",
                           "29.02.01 00:00:00", " 1.13.01 00:00:00", " 1.00.01 00:00:00",
                           " 1.01.01 24:00:00", " 1.01.01 00:60:00", " 1.01.01 0 :00:00"})
    EXPECT_EQ(ParseDateTime(text), -1) << text;
  EXPECT_EQ(ParseDateTime("29.02.04 00:00:00"), 1078012800);
}

TEST(TwoDigitYears, EightyOneToEightyIsTheCentury) {
  const int cases[][2] = {{81, 1981}, {99, 1999}, {0, 2000}, {79, 2079}, {80, 2080}, {1, 2001}};
  for (const auto& c : cases) EXPECT_EQ(FullYear(c[0]), c[1]) << c[0];
}

TEST(FormatDuration, Table) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  // Up to and including 24 hours the text is hours, minutes and seconds. Beyond that it is days,
  // minutes and seconds without the hours: 25 * 3600 + 61 is 1 day, 1 hour, 1 minute and 1 second,
  // shown as 1D01.01. A day count over two digits turns into asterisks, and a negative duration
  // shows as zero.
  const Case cases[] = {
      {5 * 3600 + 7 * 60 + 9, " 5.07.09"},
      {0, " 0.00.00"},
      {24 * 3600, "24.00.00"},
      {25 * 3600 + 61, " 1D01.01"},
      {3 * 86400 + 7 * 60 + 9, " 3D07.09"},
      {99 * 86400 + 5, "99D00.05"},
      {100 * 86400, "**D00.00"},
      {-3, " 0.00.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(FormatDuration(c.seconds).size(), 8u);
  }
}

}  // namespace
