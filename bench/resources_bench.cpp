// The sessions and open-files screens under load: 1,000 workstations of a
// domain in a temporary directory attach a share of SRV1 (one session
// each) and open 16 files each (16,000 open files).  For each screen the
// time from opening (the reading included) to the first drawing on the
// memory screen, and, after a refresh by interval of the unchanged list,
// the cells that differ from the screen before it: what the terminal
// layer, which sends changed cells only, has to send.
//   build/bench/resources_bench
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "net/resources/sessions_list.h"
#include "bench_domain.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

constexpr int SESSIONS = 1000;
constexpr int FILES_EACH = 16;

std::string dir;

std::shared_ptr<EmbeddedDomain> Open(const std::string& computer) { return OpenBenchDomainAs(dir, computer); }

double Ms(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

size_t ChangedCells(const ScreenBuffer& a, const ScreenBuffer& b) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2)
    if (a[i] != b[i] || a[i + 1] != b[i + 1]) ++n;
  return n;
}

// Opens the screen, draws it once (Esc ends the run at once), refreshes
// it as the interval does and draws again.
template <class Screen>
void Measure(const char* name, Screen& s, bool (*open)(Screen&)) {
  auto t0 = std::chrono::steady_clock::now();
  if (!open(s)) {
    std::fprintf(stderr, "%s: the first reading failed (%u)\n", name, s.lastRc);
    std::exit(1);
  }
  int key = 0;
  PushKey(KEY_ESC, 0);
  ListWindowRun(s.window, &key);
  double openMs = Ms(t0);
  ScreenBuffer before = ScreenSnapshot();
  auto t1 = std::chrono::steady_clock::now();
  NetScreenFill(s);
  PushKey(KEY_ESC, 0);
  ListWindowRun(s.window, &key);
  double refillMs = Ms(t1);
  ScreenBuffer after = ScreenSnapshot();
  std::printf("%-11s rows %5d  open+draw %7.1f ms  refresh+draw %7.1f ms  cells changed by the refresh %zu\n", name,
              s.window->entryCount, openMs, refillMs, ChangedCells(before, after));
  NetScreenClose(s);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/keldar-resbench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  dir = tmpl;
  std::filesystem::create_directories(dir + "/c/data");
  for (int f = 0; f < FILES_EACH; ++f) std::ofstream(dir + "/c/data/f" + std::to_string(f) + ".txt") << "x";
  {
    auto server = Open("SRV1");
    server->NetUserPasswordSet("", "ADMIN", "", "BENCHPW1");
    USER_LOGON_INFO_1 logon;
    uint32_t avail = 0;
    server->NetWkstaSetUID2("", "ADMIN", "BENCHPW1", WKSTA_FORCE, 4096, logon, avail);
    SHARE_INFO_2 share;
    share.shi2_netname = "DATA";
    share.shi2_path = "C:\\data";
    share.shi2_permissions = ACCESS_READ;
    server->NetShareAdd("", share, 4096);
    std::vector<std::shared_ptr<EmbeddedDomain>> workstations;
    for (int i = 0; i < SESSIONS; ++i) {
      auto ws = Open("WS" + std::to_string(i));
      USE_INFO_1 use;
      use.ui1_remote = "\\\\SRV1\\DATA";
      ws->NetUseAdd("", use, 4096);
      for (int f = 0; f < FILES_EACH; ++f) {
        uint32_t id = 0;
        ws->OpenFileAdd("SRV1", "DATA", "f" + std::to_string(f) + ".txt", PERM_FILE_READ, id);
      }
      workstations.push_back(std::move(ws));
    }
    LanSetBackends({server});
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    for (int round = 0; round < 3; ++round) {
      SessionsScreen sessions;
      SessionsSetUp(sessions, "");
      Measure("Sessions", sessions, SessionsOpen);
      OpenFilesScreen files;
      OpenFilesSetUp(files, "", "", "");
      Measure("Open Files", files, OpenFilesOpen);
    }
    LanSetBackends({});
  }
  std::filesystem::remove_all(dir);
  return 0;
}
