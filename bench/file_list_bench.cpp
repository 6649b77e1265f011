// The file list's own work without the file system: sorting a full list by
// each key, and matching names against masks.

#include <benchmark/benchmark.h>

#include <string>

#include "core/filelist/file_list.h"

namespace {

// A list of n entries with names, sizes and dates spread out, one in ten a
// directory.
void FillList(FileList& list, int n) {
  uint32_t seed = 1;
  for (int i = 1; i <= n; ++i) {
    while (i > list.capacity - 1) list.Grow();
    seed = seed * 1664525u + 1013904223u;
    std::string name = "file" + std::to_string(seed % 1000003) + (i % 3 ? ".txt" : ".dat");
    StoreFileName(list, name, i);
    FileEntry& e = list[i];
    e.nameLength = static_cast<uint8_t>(name.size());
    e.attributes = i % 10 == 0 ? FILE_DIRECTORY : FILE_ARCHIVED;
    e.size = seed % 100000;
    e.writeDate = static_cast<uint16_t>(seed >> 16);
    e.writeTime = static_cast<uint16_t>(seed);
  }
  list.count = n;
}

void BM_SortEntries(benchmark::State& state) {
  ListSwitch.sortKey = static_cast<int>(state.range(0));
  ListSwitch.sortDirection = -1;
  for (auto _ : state) {
    state.PauseTiming();
    FileList list;
    FillList(list, MAX_ENTRIES);
    state.ResumeTiming();
    SortEntries(list, list.count);
    benchmark::DoNotOptimize(list[1].name);
  }
  state.SetItemsProcessed(state.iterations() * MAX_ENTRIES);
}
BENCHMARK(BM_SortEntries)->DenseRange(SORT_NAME, SORT_SIZE)->Unit(benchmark::kMillisecond);

void BM_MatchMask(benchmark::State& state) {
  const std::string names[] = {"README.TXT", "file123456.dat", "Makefile", "a.b.c.d", "x"};
  for (auto _ : state) {
    for (const std::string& n : names) {
      benchmark::DoNotOptimize(MatchMask(n, "*.TXT"));
      benchmark::DoNotOptimize(MatchMask(n, "F*1?3*.D*"));
    }
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_MatchMask);

}  // namespace

BENCHMARK_MAIN();
