// The list window on the memory screen: opening the demonstration screen
// with 16,000 rows (head, descriptor, columns, reading the rows, entries,
// first drawing) and the keys that move through it.  Each key is one pass of ListWindowRun: the pre-key callback
// queues the next key, the engine reads it, applies it and draws the result
// at the start of the following pass.

#include <benchmark/benchmark.h>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "net/net_demo_screen.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

benchmark::State* Running = nullptr;

// A key code as the keyboard ring holds it.
void DemoPushKey(int code) {
  if (code >= KEY_EXTENDED) PushKey(0, static_cast<uint8_t>(code - KEY_EXTENDED));
  else PushKey(static_cast<uint8_t>(code), 0);
}

void SetUpScreen() {
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);
  FlushKeys();
  FlushMouse();
}

// Back on the first page without drawing: the next page change draws a
// whole page again, as it would in the middle of the list.
void RewindToFirstPage(ListWindow* w) {
  w->topIndex = 0;
  w->cursor = 0;
  w->bottomIndex = static_cast<int16_t>(w->pageSize - 1);
}

// Every timed pass queues the next key; when the run is over, Esc.
void PgDnPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  if (!Running->KeepRunning()) {
    DemoPushKey(KEY_ESC);
    return;
  }
  if (w->bottomIndex + 1 >= w->entryCount) RewindToFirstPage(w);
  DemoPushKey(KEY_PGDN);
}

// Down inside the page: the bar goes back to the page's first row (not
// drawn) when it reached the last.
void DownPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  if (!Running->KeepRunning()) {
    DemoPushKey(KEY_ESC);
    return;
  }
  if (w->cursor >= w->bottomIndex) w->cursor = w->topIndex;
  DemoPushKey(KEY_DOWN);
}

// Down on the page's last row: the list scrolls up one line.
void ScrollDownPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  if (!Running->KeepRunning()) {
    DemoPushKey(KEY_ESC);
    return;
  }
  if (w->cursor + 1 >= w->entryCount) RewindToFirstPage(w);
  if (w->cursor < w->bottomIndex) w->cursor = w->bottomIndex;
  DemoPushKey(KEY_DOWN);
}

// Opening: the screen head, the descriptor, reading 16,000 rows (a copy of
// the prepared ones), their entries and the first drawing, up to the first
// key read.
void BM_ListWindowOpen(benchmark::State& state) {
  SetUpScreen();
  std::vector<DemoRow> source = DemoRows(DEMO_ROWS);
  // One screen record for every opening: its row vector keeps its memory,
  // as the rows' data was already in memory before.
  DemoScreen s;
  DemoScreenSetUp(s, &source);
  int key = 0;
  for (auto _ : state) {
    NetScreenOpen(s);
    DemoPushKey(KEY_ESC);
    ListWindowRun(s.window, &key);
    state.PauseTiming();
    if (s.window->entryCount != DEMO_ROWS) state.SkipWithError("entries refused");
    NetScreenClose(s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ListWindowOpen)->Unit(benchmark::kMillisecond);

void RunKeys(benchmark::State& state, ListCallback preKey) {
  SetUpScreen();
  std::vector<DemoRow> source = DemoRows(DEMO_ROWS);
  DemoScreen s;
  DemoScreenSetUp(s, &source);
  NetScreenOpen(s);
  s.window->preKey = preKey;
  Running = &state;
  int key = 0;
  ListWindowRun(s.window, &key);
  Running = nullptr;
  if (key != KEY_ESC) state.SkipWithError("the run did not end with Esc");
  NetScreenClose(s);
}

void BM_ListWindowPgDn(benchmark::State& state) { RunKeys(state, PgDnPreKey); }
BENCHMARK(BM_ListWindowPgDn)->Unit(benchmark::kMicrosecond);

void BM_ListWindowDown(benchmark::State& state) { RunKeys(state, DownPreKey); }
BENCHMARK(BM_ListWindowDown)->Unit(benchmark::kMicrosecond);

void BM_ListWindowDownScrolling(benchmark::State& state) { RunKeys(state, ScrollDownPreKey); }
BENCHMARK(BM_ListWindowDownScrolling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
