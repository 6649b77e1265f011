// Copy and move benchmark: the copy engine against cp, the move against
// mv, on the same data in the same run (warm cache).
//
//   copy_bench DIR [BIG_MB] [SMALL_FILES] [ROUNDS]
//
// DIR is a scratch directory on the file system to measure (emptied
// first).  The copies run ROUNDS times (5 unless given), taking turns with
// cp.  Prints one line per measurement and the ratios.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/panel/panel_state.h"
#include "fileops/copy_engine.h"
#include "fileops/file_commands.h"
#include "fileops/screen_callbacks.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

double Run(const std::vector<std::string>& argv) {
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "%s failed\n", argv[0].c_str());
  return Seconds(start);
}

void WriteFile(const std::string& path, size_t size, unsigned seed) {
  std::vector<char> buf(size);
  for (size_t i = 0; i < size; ++i) buf[i] = static_cast<char>((i * 131 + seed) & 0xFF);
  std::ofstream(path, std::ios::binary).write(buf.data(), static_cast<std::streamsize>(size));
}

void SetEa(const std::string& path) {
  FEA2 ea;
  ea.name = "BENCH.NOTE";
  ea.value.assign(32, 'e');
  FEA2LIST list = Fea2ListBuild({ea});
  EAOP2 op;
  op.fpFEA2List = &list;
  DosSetPathInfo(path, FIL_QUERYEASIZE, op, 0);
}

void Drop(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The space a tree takes on the disk (data and attribute blocks), in KB.
uint64_t DiskKb(const std::string& root) {
  uint64_t blocks = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    if (lstat(it->path().c_str(), &st) == 0) blocks += static_cast<uint64_t>(st.st_blocks);
  }
  return blocks / 2;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One line per measurement: best and median of both, and their ratios.
void Report(const std::string& what, const char* tool, const std::vector<double>& ref,
            const std::vector<double>& ours, int rc) {
  double refBest = *std::min_element(ref.begin(), ref.end());
  double ourBest = *std::min_element(ours.begin(), ours.end());
  std::printf("%s: %s best %.3f s median %.3f s, copy engine best %.3f s median %.3f s (rc %d), ratio best %.2f median %.2f\n",
              what.c_str(), tool, refBest, Median(ref), ourBest, Median(ours), rc, ourBest / refBest,
              Median(ours) / Median(ref));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: copy_bench DIR [BIG_MB] [SMALL_FILES] [ROUNDS]\n");
    return 2;
  }
  std::string dir = fs::absolute(argv[1]).string();
  size_t bigMb = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
  int smallFiles = argc > 3 ? std::atoi(argv[3]) : 20000;
  int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  Drop(dir);
  fs::create_directories(dir);
  if (DosConfigureDrives({{'D', dir}}) != NO_ERROR) return 1;
  DosSetDefaultDisk(4);
  DosSetCurrentDir("\\");
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);
  PanelSwitch.confirm = false;

  // One big file.
  WriteFile(dir + "/big", bigMb << 20, 7);
  Run({"sh", "-c", "cat \"$0\" > /dev/null", dir + "/big"});  // warm
  // Rounds taking turns, each after the dirty pages of the one before were
  // written out and its copy removed (so each starts with the same pages
  // in the cache); the best and the median of each count.
  std::vector<double> cpBig, k2Big;
  int rc = 0;
  // One run of the engine with the progress window open: its seconds.
  auto engine = [&](const std::function<OpStatus(CopyJob&)>& copy) {
    CopyStatsReset();
    CopyWindowOpen();
    CopyJob job;
    job.cb = CopyScreenCallbacks();
    job.confirm = false;
    auto start = Clock::now();
    rc = CommandResult(copy(job), 0);
    double t = Seconds(start);
    CopyWindowClose();
    return t;
  };
  auto engineCopy = [&](const char* from, const char* to) {
    return engine([&](CopyJob& job) { return CopyFile(job, from, to); });
  };
  for (int round = 0; round < rounds; ++round) {
    Drop(dir + "/big.cp");
    Drop(dir + "/big.k2");
    sync();
    cpBig.push_back(Run({"cp", "-a", "--reflink=never", dir + "/big", dir + "/big.cp"}));
    Drop(dir + "/big.cp");   // both start with the same pages cached
    sync();
    k2Big.push_back(engineCopy("D:\\big", "D:\\big.k2"));
  }
  Report("big file " + std::to_string(bigMb) + " MiB", "cp", cpBig, k2Big, rc);
  // The same onto an existing copy: cp truncates and rewrites it in place,
  // the engine writes a temporary file, puts it on the disk and renames it
  // over the old one (so a crash never leaves neither).
  std::vector<double> cpOver, k2Over;
  Run({"cp", "-a", "--reflink=never", dir + "/big", dir + "/big.cp"});
  for (int round = 0; round < rounds; ++round) {
    sync();
    cpOver.push_back(Run({"cp", "-a", "--reflink=never", dir + "/big", dir + "/big.cp"}));
    sync();
    k2Over.push_back(engineCopy("D:\\big", "D:\\big.k2"));
  }
  Report("overwrite of the big file", "cp", cpOver, k2Over, rc);
  Drop(dir + "/big");
  Drop(dir + "/big.cp");
  Drop(dir + "/big.k2");

  // A tree of small files with EAs: 100 directories.
  int perDir = smallFiles / 100 > 0 ? smallFiles / 100 : 1;
  for (int d = 0; d < 100; ++d) {
    std::string sub = dir + "/tree/d" + std::to_string(d);
    fs::create_directories(sub);
    for (int f = 0; f < perDir; ++f) {
      std::string p = sub + "/f" + std::to_string(f);
      WriteFile(p, 2048 + static_cast<size_t>((f * 37) % 4096), static_cast<unsigned>(f));
      SetEa("D:\\tree\\d" + std::to_string(d) + "\\f" + std::to_string(f));
    }
  }
  Run({"cp", "-a", "--reflink=never", dir + "/tree", dir + "/warm"});
  Drop(dir + "/warm");
  std::vector<double> cpTree, k2Tree;
  uint64_t cpKb = 0, k2Kb = 0, srcKb = DiskKb(dir + "/tree");
  for (int round = 0; round < rounds; ++round) {
    Drop(dir + "/tree.cp");
    Drop(dir + "/out");
    fs::create_directories(dir + "/out");
    sync();
    cpTree.push_back(Run({"cp", "-a", "--reflink=never", dir + "/tree", dir + "/tree.cp"}));
    cpKb = DiskKb(dir + "/tree.cp");
    Drop(dir + "/tree.cp");
    sync();
    k2Tree.push_back(engine([](CopyJob& job) { return CopyTree(job, "D:\\", "tree", "D:\\out"); }));
    k2Kb = DiskKb(dir + "/out/tree");
  }
  Report("tree " + std::to_string(perDir * 100) + " files with EAs", "cp", cpTree, k2Tree, rc);
  std::printf("  on the disk: source %llu KB, cp's copy %llu KB, the engine's copy %llu KB\n",
              static_cast<unsigned long long>(srcKb), static_cast<unsigned long long>(cpKb),
              static_cast<unsigned long long>(k2Kb));
  Drop(dir + "/tree.cp");
  Drop(dir + "/out");
  Drop(dir + "/tree");

  // Move of many entries within one directory (renames into a subdirectory).
  fs::create_directories(dir + "/mv/src/sub");
  fs::create_directories(dir + "/k2/src/sub");
  FileList list;
  for (int i = 0; i < smallFiles; ++i) {
    std::string n = "e" + std::to_string(i);
    std::ofstream(dir + "/mv/src/" + n) << "x";
    std::ofstream(dir + "/k2/src/" + n) << "x";
    if (list.count + 1 > list.capacity) list.Grow();
    ++list.count;
    list[list.count] = FileEntry{};
    list[list.count].mark = 1;
    StoreFileName(list, n, list.count);
  }
  std::vector<std::string> mvArgs = {"mv", "-t", dir + "/mv/src/sub"};
  for (int i = 0; i < smallFiles; ++i) mvArgs.push_back(dir + "/mv/src/e" + std::to_string(i));
  sync();
  double mvTime = Run(mvArgs);
  sync();
  auto start = Clock::now();
  rc = MoveEntries(list, 1, list.count, "D:\\k2\\src\\sub", "D:\\k2\\src", MODE_TAGGED);
  double k2Move = Seconds(start);
  std::printf("move %d entries: mv %.3f s, move command %.3f s (rc %d), ratio %.2f\n", smallFiles, mvTime, k2Move, rc,
              k2Move / mvTime);
  Drop(dir);
  return 0;
}
