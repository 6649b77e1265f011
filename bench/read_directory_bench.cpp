// Reads and sorts one directory into a file list, as the file panel does,
// and exits: timed as a whole process against ls by scripts/bench.sh.
//
//   read_directory_bench HOST-DIRECTORY [--report]
//
// The directory is mapped as drive D: and read at its root.  With --report
// the program prints the entry count, the time of the read and sort, and
// the heap the list holds per entry beyond the names themselves.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/filelist/file_list.h"
#include "core/runtime/input.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s HOST-DIRECTORY [--report]\n", argv[0]);
    return 2;
  }
  const bool report = argc > 2 && std::strcmp(argv[2], "--report") == 0;
  if (DosConfigureDrives({{'D', argv[1]}}) != NO_ERROR || DosSetDefaultDisk(4) != NO_ERROR ||
      DosSetCurrentDir("\\") != NO_ERROR) {
    std::fprintf(stderr, "%s: cannot map %s as a drive\n", argv[0], argv[1]);
    return 1;
  }
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);
  // A directory of exactly the limit is reported as full: the message box
  // takes this key.
  PushKey(13, 28);

  FileList list;
  const size_t before = HeapInUse();
  const auto start = std::chrono::steady_clock::now();
  const int count = ReadDirectory(list, "*", "*");
  const auto end = std::chrono::steady_clock::now();
  const size_t after = HeapInUse();

  if (report) {
    // The sort alone: the same list again in the other direction.
    ListSwitch.sortDirection = -ListSwitch.sortDirection;
    const auto sortStart = std::chrono::steady_clock::now();
    SortEntries(list, count);
    const auto sortEnd = std::chrono::steady_clock::now();
    ListSwitch.sortDirection = -ListSwitch.sortDirection;
    size_t nameBytes = 0;
    for (int i = 0; i <= count; ++i) nameBytes += EntryName(list[i]).size() + 1;
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    const double perEntry = count > 0 ? (static_cast<double>(after) - static_cast<double>(before) - static_cast<double>(nameBytes)) / count : 0.0;
    const double heldPerEntry =
        count > 0 ? (static_cast<double>(list.BytesHeld()) - static_cast<double>(nameBytes)) / count : 0.0;
    std::printf("entries                %d\n", count);
    std::printf("read and sort          %.1f ms\n", ms);
    std::printf("sort alone             %.1f ms\n",
                std::chrono::duration<double, std::milli>(sortEnd - sortStart).count());
    std::printf("record size            %zu bytes\n", sizeof(FileEntry));
    std::printf("heap growth            %zu bytes (names %zu bytes)\n", after > before ? after - before : 0, nameBytes);
    std::printf("heap per entry         %.1f bytes beyond the name (malloc's count)\n", perEntry);
    std::printf("list per entry         %.1f bytes beyond the name (the list's own count)\n", heldPerEntry);
  }
  return count > 0 ? 0 : 1;
}
