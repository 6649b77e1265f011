// The demonstration screen of the list window measurements: rows of six
// column types (text, grouped number, short number, flag, date and time,
// duration) on the Net screen frame, markable, with Tab to the next mark
// and F5 to read again.  The benchmarks open it with 16,000 rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/net_screen.h"

constexpr int DEMO_ROWS = 16000;

struct DemoRow {
  std::string name;
  int32_t size = 0;
  uint16_t count = 0;
  uint32_t flag = 0;
  int32_t changed = 0;
  uint32_t uptime = 0;
};
using DemoScreen = NetScreen<DemoRow>;

// The rows the screen reads ("USER0", "USER1", ...), standing in for an
// enumeration buffer.
std::vector<DemoRow> DemoRows(int count);
// Sets the screen up over `source`, which must outlive it: each build
// copies the source, as a screen copies the records of its enumeration.
void DemoScreenSetUp(DemoScreen& s, const std::vector<DemoRow>* source);
