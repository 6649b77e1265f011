// The list window on the memory screen: opening a list of 16,000 rows
// (descriptor, columns, entries, first drawing) and the keys that move
// through it.  Each key is one pass of ListWindowRun: the pre-key callback
// queues the next key, the engine reads it, applies it and draws the result
// at the start of the following pass.

#include <benchmark/benchmark.h>

#include "list_window_demo.h"
#include "platform/vio/vio.h"

namespace {

benchmark::State* Running = nullptr;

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

// Opening: the screen frame, the descriptor, 16,000 entries and the first
// drawing, up to the first key read.
void BM_ListWindowOpen(benchmark::State& state) {
  SetUpScreen();
  DemoScreen s;
  DemoScreenCreate(s, DEMO_ROWS);
  int key = 0;
  for (auto _ : state) {
    ListWindow* w = DemoListCreate(s);
    DemoPushKey(KEY_ESC);
    ListWindowRun(w, &key);
    state.PauseTiming();
    if (w->entryCount != DEMO_ROWS) state.SkipWithError("entries refused");
    ListWindowDestroy(w);
    state.ResumeTiming();
  }
  DemoScreenDestroy(s);
}
BENCHMARK(BM_ListWindowOpen)->Unit(benchmark::kMillisecond);

void RunKeys(benchmark::State& state, ListCallback preKey) {
  SetUpScreen();
  DemoScreen s;
  DemoScreenCreate(s, DEMO_ROWS);
  ListWindow* w = DemoListCreate(s);
  w->preKey = preKey;
  Running = &state;
  int key = 0;
  ListWindowRun(w, &key);
  Running = nullptr;
  if (key != KEY_ESC) state.SkipWithError("the run did not end with Esc");
  ListWindowDestroy(w);
  DemoScreenDestroy(s);
}

void BM_ListWindowPgDn(benchmark::State& state) { RunKeys(state, PgDnPreKey); }
BENCHMARK(BM_ListWindowPgDn)->Unit(benchmark::kMicrosecond);

void BM_ListWindowDown(benchmark::State& state) { RunKeys(state, DownPreKey); }
BENCHMARK(BM_ListWindowDown)->Unit(benchmark::kMicrosecond);

void BM_ListWindowDownScrolling(benchmark::State& state) { RunKeys(state, ScrollDownPreKey); }
BENCHMARK(BM_ListWindowDownScrolling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
