// Compares every file of one directory with the file of its name in
// another, as Ctrl-F6 does on the marked files (the directory dialog
// accepted as proposed, the "Comparing Files" window, the "Compare
// Results" box closed once it shows), on a memory screen, and exits:
// timed as a whole process against `cmp` over the same pairs by
// bench/compare_bench.sh.
//
//   compare_bench DIR-A DIR-B            the command, timed
//   compare_bench DIR-A DIR-B --lines    the result lines, for checking
//
// DIR-A is mapped as drive D:, DIR-B as drive E:.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/filelist/file_list.h"
#include "core/runtime/input.h"
#include "fileops/compare.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

bool ScreenShows(const char* text) {
  for (uint16_t row = 0; row < ScreenRows; ++row) {
    char line[81] = {};
    uint16_t length = 80;
    VioReadCharStr(line, &length, row, 0);
    if (std::strstr(line, text) != nullptr) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR-A DIR-B [--lines]\n", argv[0]);
    return 2;
  }
  std::string a = std::filesystem::absolute(argv[1]).string(), b = std::filesystem::absolute(argv[2]).string();
  if (DosConfigureDrives({{'D', a}, {'E', b}}) != NO_ERROR || DosSetDefaultDisk(4) != NO_ERROR ||
      DosSetCurrentDir("\\") != NO_ERROR) {
    std::fprintf(stderr, "%s: cannot map the directories as drives\n", argv[0]);
    return 1;
  }
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);
  FileList list;
  int count = ReadEntries(list, "*", "*");
  MarkAllFiles(list, count);

  if (argc > 3 && std::strcmp(argv[3], "--lines") == 0) {
    CompareOutcome out;
    CompareEntriesWith(list, count, "E:\\", {}, out);
    for (const std::string& line : out.lines) std::printf("%s\n", line.c_str());
    return 0;
  }

  // Enter accepts the proposed directory; Esc closes the results once
  // they show (an Esc queued earlier would stop the comparison).
  PushKey(13, 28);
  std::atomic<bool> done{false};
  std::thread closer([&done] {
    while (!done.load() && !ScreenShows("Compare Results")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    PushKey(27, 1);
  });
  const auto start = std::chrono::steady_clock::now();
  int rc = CompareCommand(list, count, "E:\\");
  const auto end = std::chrono::steady_clock::now();
  done = true;
  closer.join();
  std::fprintf(stderr, "compared %d entries (%d) in %.1f ms\n", count, rc,
               std::chrono::duration<double, std::milli>(end - start).count());
  return rc == 0 ? 0 : 1;
}
