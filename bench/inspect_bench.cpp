// The viewer, its search and File Find as whole programs, for
// bench/inspect_bench.sh to time against grep and find:
//
//   inspect_bench open FILE          opening a file in the viewer (size, mode,
//                                    first screen) and jumping to its end (ms)
//   inspect_bench search FILE TEXT [-i]   the search through the whole file
//   inspect_bench find DIR MASK      File Find by name over the tree
//
// The file's or tree's directory is mapped as drive D:.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/filelist/file_list.h"
#include "core/runtime/input.h"
#include "inspect/file_find.h"
#include "inspect/file_search.h"
#include "inspect/viewer.h"
#include "inspect/viewer_internal.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

bool MapDrive(const std::string& dir) {
  return DosConfigureDrives({{'D', dir}}) == NO_ERROR && DosSetDefaultDisk(4) == NO_ERROR &&
         DosSetCurrentDir("\\") == NO_ERROR;
}

HFILE OpenFile(const std::string& name) {
  HFILE h = 0;
  uint32_t action = 0;
  if (DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
              OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return 0;
  return h;
}

int Usage(const char* self) {
  std::fprintf(stderr, "usage: %s open FILE | search FILE TEXT [-i] | find DIR MASK\n", self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage(argv[0]);
  const std::string mode = argv[1];
  std::filesystem::path target = std::filesystem::absolute(argv[2]);
  const bool isDir = mode == "find";
  if (!MapDrive(isDir ? target.string() : target.parent_path().string())) {
    std::fprintf(stderr, "%s: cannot map the directory as a drive\n", argv[0]);
    return 1;
  }
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);

  if (mode == "open") {
    auto start = std::chrono::steady_clock::now();
    Viewer v;
    v.file = OpenFile(target.filename().string());
    v.name = target.filename().string();
    v.bufferSize = ViewBufferSize();
    ViewTakeSize(v);
    ViewChooseMode(v);
    DrawViewer(v);
    const double open = Ms(start);
    start = std::chrono::steady_clock::now();
    ViewTakeSize(v);
    v.top = LastScreenTop(v);
    DrawViewer(v);
    const double end = Ms(start);
    std::printf("size %llu  open %.3f ms  end %.3f ms  top %lld\n", static_cast<unsigned long long>(v.size), open,
                end, static_cast<long long>(v.top));
    return 0;
  }
  if (mode == "search" && argc >= 4) {
    SearchIgnoreCase = argc > 4 && std::strcmp(argv[4], "-i") == 0;
    HFILE h = OpenFile(target.filename().string());
    if (h == 0) return 1;
    int64_t from = 0;
    SearchOutcome out = SearchOpenFile(h, TextPatterns(argv[3]), from, 0, nullptr);
    std::printf("%s %lld\n", out.status == SearchStatus::FOUND ? "found" : "none", static_cast<long long>(out.offset));
    return 0;
  }
  if (mode == "find" && argc >= 4) {
    FindCriteria c = DefaultFindCriteria();
    c.mask = argv[3];
    FindPrepared prepared;
    PrepareCriteria(c, prepared);
    FileList list;
    ListSwitch.maxEntries = MAX_ENTRIES;
    int rc = FindFiles(list, {"D:\\"}, prepared, nullptr);
    std::printf("%d files (rc %d)\n", list.count, rc);
    return 0;
  }
  return Usage(argv[0]);
}
