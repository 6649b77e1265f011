// The directory tree on a generated tree of 20,000 directories and 200,000
// files: the scan against `du -s --apparent-size` of the same tree in the
// same run (warm cache, median of the runs, each timed as wall-clock time),
// then saving and restoring the tree file and opening space management.
//
//   tree_bench [HOST-DIRECTORY] [RUNS]
//
// Without a directory the tree is generated in a temporary directory and
// removed afterwards; a directory given is generated once and kept.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "tree/dir_scan.h"
#include "tree/tree_commands.h"
#include "tree/tree_file.h"
#include "ui/screen.h"

namespace {

constexpr int DIRECTORIES = 20000;
constexpr int FILES_PER_DIRECTORY = 10;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy, so sorting leaves the caller's order alone. The list must hold at least one value;
// with an even count the upper of the two middle values is returned, so four values give the third
// smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Everything f does counts towards its time, including freeing its locals. Results come out only
// through what f captures, so after the call they are those of the last run.
double TimeIt(int runs, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    f();
    times.push_back(Ms(Clock::now() - start));
  }
  return Median(times);
}

// 20 first-level directories, each with 20 below it, each of those with
// 49 or 50 leaves: 20,000 directories in all, ten files in each.
void Generate(const std::string& base) {
  // Directories made so far: it ends the loops, varies the file sizes and names the extra
  // directories.
  int made = 0;
  std::string buffer(4096, 'x');
  auto files = [&](const std::string& dir) {
    for (int f = 0; f < FILES_PER_DIRECTORY; ++f) {
      std::string name = dir + "/file" + std::to_string(f) + ".dat";
      int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
      if (fd < 0) continue;
      // The size depends only on the two counters, so each generation gives the same tree. It
      // stays within 0 to 4095 and so inside the buffer: directory 40, file 0 gets 5240 % 4096 =
      // 1144 bytes.
      ssize_t n = write(fd, buffer.data(), static_cast<size_t>((made * 131 + f * 17) % 4096));
      (void)n;
      close(fd);
    }
  };
  // Counts the directory even if mkdir fails, so the loops below always end.
  auto dir = [&](const std::string& path) {
    mkdir(path.c_str(), 0755);
    files(path);
    ++made;
  };
  // The nested loops make 20 + 400 + 400 * 48 = 19,620 directories; the last loop adds the
  // remaining 380 directly under the base.
  for (int a = 0; a < 20 && made < DIRECTORIES; ++a) {
    std::string pa = base + "/level1_" + std::to_string(a);
    dir(pa);
    for (int b = 0; b < 20 && made < DIRECTORIES; ++b) {
      std::string pb = pa + "/level2_" + std::to_string(b);
      dir(pb);
      for (int c = 0; c < 48 && made < DIRECTORIES; ++c) dir(pb + "/leaf" + std::to_string(c));
    }
  }
  while (made < DIRECTORIES) dir(base + "/extra" + std::to_string(made));
}

// The time measured for du includes the fork and the program start. Its output is discarded, and
// the wait makes the call last until du has ended.
int RunDu(const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execlp("du", "du", "-s", "--apparent-size", dir.c_str(), static_cast<char*>(nullptr));
    // Reached only if du could not be started. _exit leaves the stdio buffers copied from the
    // parent unflushed, so pending text is not printed twice.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Codes from 256 up go in the second argument with a zero first: 315 becomes (0, 59).
void PushCodeKey(int code) {
  if (code >= 256) PushKey(0, static_cast<uint8_t>(code - 256));
  else PushKey(static_cast<uint8_t>(code), 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string base = argc > 1 ? argv[1] : "";
  int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  bool temporary = base.empty();
  if (temporary) {
    // mkdtemp writes the final name into this array, so it must be writable.
    char tmpl[] = "/tmp/keldar-tree-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return 1;
    base = tmpl;
  }
  // The first directory stands for the whole tree: where it exists, nothing is generated.
  if (!std::filesystem::exists(base + "/level1_0")) {
    std::printf("Generating %d directories and %d files in %s ...\n", DIRECTORIES,
                DIRECTORIES * FILES_PER_DIRECTORY, base.c_str());
    std::filesystem::create_directories(base);
    Generate(base);
  }
  if (DosConfigureDrives({{'D', base}}) != NO_ERROR || DosSetDefaultDisk(4) != NO_ERROR) return 1;
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);

  // Warm the cache with both walks.
  RunDu(base);
  ScanCallbacks none;
  {
    DirTreePtr warm(NewDirNode("D:\\"));
    ScanDirTree(warm.get(), "D:\\", none);
  }

  double du = TimeIt(runs, [&] { RunDu(base); });
  uint32_t directories = 0, files = 0;
  // Each run builds a fresh tree, so the time covers the scan, the summing and the walk that
  // counts files.
  auto scanOnce = [&] {
    DirTreePtr root(NewDirNode("D:\\"));
    ScanDirTree(root.get(), "D:\\", none);
    directories = SumSubtreeSizes(root.get());
    files = 0;
    for (DirNode* n = root.get(); n != nullptr; n = NextPreOrder(root.get(), n)) files += n->fileCount;
  };
  double scan = TimeIt(runs, scanOnce);
  // The same work on one thread, to show what the parallel scan gains.
  ScanThreads = 1;
  double scanOne = TimeIt(runs, scanOnce);
  ScanThreads = 0;

  // The drive's tree, as the navigator keeps it.
  DriveTree& tree = DriveTreeOf(4);
  // Saving and space management below both work on this tree, which is scanned outside the
  // timings.
  tree.root.reset(NewDirNode("D:\\"));
  ScanDirTree(tree.root.get(), "D:\\", none);
  tree.dirCount = SumSubtreeSizes(tree.root.get());

  // The host's name for D:\bench.tre, since D: is mapped to the base.
  std::string file = base + "/bench.tre";
  APIRET saved = 0;
  // Times building the image as well as writing it.
  double save = TimeIt(runs, [&] {
    std::string image = TreeFileImage(tree.root.get(), TreeOriginText(4), TreeDateText());
    saved = WriteFileReplacing("D:\\bench.tre", image);
  });
  uint32_t restored = 0;
  double restore = TimeIt(runs, [&] {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while (f != nullptr && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    if (f != nullptr) std::fclose(f);
    TreeFileContents contents;
    ReadTreeImage(data.data(), data.size(), contents);
    restored = contents.records;
  });
  double space = TimeIt(runs, [&] {
    // The key must be queued before each opening, so that the screen finds Esc waiting and ends
    // without a user.
    PushCodeKey(KEY_ESC);
    SpaceManagement(4, tree.root.get());
  });

  if (saved != NO_ERROR) std::printf("saving the tree file failed: %u\n", saved);
  std::printf("directories %u, files %u, threads %u\n", directories, files, std::thread::hardware_concurrency());
  std::printf("du -s --apparent-size     %8.1f ms\n", du);
  // A ratio below 1 means faster than du: 50 ms against 100 ms prints 0.50x.
  std::printf("scan (parallel)           %8.1f ms   %.2fx du\n", scan, scan / du);
  std::printf("scan (one thread)         %8.1f ms   %.2fx du\n", scanOne, scanOne / du);
  std::printf("save tree file            %8.1f ms   (%ju bytes)\n", save,
              static_cast<uintmax_t>(std::filesystem::file_size(file)));
  std::printf("restore tree file         %8.1f ms   (%u records)\n", restore, restored);
  std::printf("open space management     %8.1f ms\n", space);
  // Removed so that a kept directory holds only the generated tree at the next run.
  std::filesystem::remove(file);
  if (temporary) std::filesystem::remove_all(base);
  return 0;
}
