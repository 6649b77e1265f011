// The wide user list with 10,000 accounts on the memory screen against a
// warm embedded domain: from the confirmed server to the drawn list (every
// account read at level 2), and a sort by each column (the rows of the last
// reading sorted and pushed again, and drawn).  Prints the median and the
// slowest of 10 runs.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_details.h"
#include "net/accounts/wide_user_list.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

constexpr int ACCOUNTS = 10000;
constexpr int RUNS = 10;

void Key(int code) {
  if (code >= KEY_EXTENDED) PushKey(0, static_cast<uint8_t>(code - KEY_EXTENDED));
  else PushKey(static_cast<uint8_t>(code), 0);
}

double Ms(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Print(const char* what, std::vector<double> v, double target) {
  std::sort(v.begin(), v.end());
  std::printf("%-44s median %8.3f ms  max %8.3f ms  (target < %g ms)\n", what, v[v.size() / 2], v.back(), target);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/keldar-usersbench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  std::filesystem::create_directories(dir + "/c");
  DomainOpenConfig cfg;
  cfg.database = dir + "/domain.db";
  cfg.computerName = "SRV1";
  cfg.loginUser = "admin";
  cfg.domainName = "BENCHDOM";
  cfg.drives = {{'C', dir + "/c"}};
  APIRET rc = 0;
  std::string msg;
  auto server = EmbeddedDomain::Open(cfg, rc, msg);
  if (!server) {
    std::fprintf(stderr, "cannot open the domain: %s (%u)\n", msg.c_str(), rc);
    return 1;
  }
  server->NetUserPasswordSet("", "ADMIN", "", "BENCHPW1");
  USER_LOGON_INFO_1 logon;
  uint32_t avail = 0;
  server->NetWkstaSetUID2("", "ADMIN", "BENCHPW1", WKSTA_FORCE, 4096, logon, avail);
  for (int i = 0; i < ACCOUNTS; ++i) {
    USER_INFO_2 u;
    char name[16];
    std::snprintf(name, sizeof name, "U%05d", i);
    u.usri2_name = name;
    u.usri2_flags = UF_SCRIPT | UF_PASSWD_NOTREQD;
    u.usri2_usr_comment = "Benchmark account";
    u.usri2_full_name = std::string("User ") + name;
    server->NetUserAdd("", u, 4096);
  }
  LanSetBackends({server});
  VioOpenMemory(25);
  ReadScreenGeometry();
  SetupPalette(false);

  std::vector<double> open, sort;
  size_t listed = 0;
  for (int run = 0; run < RUNS; ++run) {
    WideScreen w;
    Accounts.sortMode = WIDE_SORT_ID;
    open.push_back(Ms([&] {
      WideScreenSetUp(w, "");
      if (!WideScreenOpen(w)) std::exit(1);
      Key(KEY_ESC);
      int key = 0;
      ListWindowRun(w.s.window, &key);
    }));
    listed = static_cast<size_t>(w.s.window->entryCount);
    for (uint16_t mode = WIDE_SORT_PRIV; mode <= WIDE_SORT_HOME; ++mode) {
      sort.push_back(Ms([&] {
        Accounts.sortMode = mode;
        w.resortOnly = true;
        NetScreenFill(w.s);
        Key(KEY_ESC);
        int key = 0;
        ListWindowRun(w.s.window, &key);
      }));
    }
    NetScreenClose(w.s);
  }
  std::printf("%zu accounts listed\n", listed);
  Print("Wide user list open (server to drawn list)", open, 150);
  Print("sort by a column (sorted, pushed, drawn)", sort, 20);
  LanSetBackends({});
  server.reset();
  std::filesystem::remove_all(dir);
  return 0;
}
