// The real-server backend against the test servers of
// scripts/realbackends.sh: the user list with details (1,000 accounts),
// the Users screen's reading of it, and one account's record, through the LAN seam and keldar-smb.  Run inside
// the client namespace:
//   ip netns exec kbk-cli build/bench/samba_users_bench
// The accounts KBKB0000..KBKB0999 are added on the first run and kept.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "net/accounts/account_queries.h"
#include "platform/lan/lan.h"
#include "platform/samba/samba_backend.h"

namespace {

constexpr int USERS = 1000;

std::string StateDir() {
  const char* s = std::getenv("KBK_STATE_DIR");
  return s && *s ? s : "/run/kbk-realbackends";
}

// Adds the missing benchmark accounts; false when the server does not answer.
bool Populate(const std::string& server) {
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  if (NetUserEnum(server, 0xFFFFFFFFu, users, read, total) != 0) return false;
  int have = 0;
  for (const auto& u : users) have += u.usri0_name.rfind("KBKB", 0) == 0;
  for (int i = 0; have < USERS && i < USERS; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "KBKB%04d", i);
    USER_INFO_2 u;
    u.usri2_name = name;
    u.usri2_password = "Kbk.Bench1";
    u.usri2_comment = "benchmark account";
    u.usri2_full_name = std::string("Bench User ") + name;
    if (NetUserAdd(server, u, 4096) == 0) ++have;
  }
  return have >= USERS;
}

bool Ready(const std::string& server) {
  static int state[2] = {0, 0};   // 0 unknown, 1 ready, 2 not
  int& s = state[server == "\\\\PDC1" ? 0 : 1];
  if (s == 0) {
    static bool registered = false;
    if (!registered) {
      SambaConfig cfg;
      cfg.helper = KELDAR_SMB_PATH;
      cfg.timeoutMs = 30000;
      std::string creds = StateDir() + "/credentials";
      cfg.servers.push_back({"PDC1", "10.77.1.1", "KBKNT4", "root", creds});
      cfg.servers.push_back({"KDC1", "10.77.2.1", "KBKAD", "Administrator", creds});
      LanSetBackends({SambaBackendOpen(cfg)});
      registered = true;
    }
    s = Populate(server) ? 1 : 2;
  }
  return s == 1;
}

// False, with the reason on the benchmark, when the server is not there.
bool Usable(benchmark::State& state, const char* server) {
  if (Ready(server)) return true;
  state.SkipWithError("the test servers do not answer: scripts/realbackends.sh up, then run in kbk-cli");
  return false;
}

void UserListWithDetails(benchmark::State& state, const char* server) {
  if (!Usable(state, server)) return;
  size_t n = 0;
  for (auto _ : state) {
    std::vector<USER_INFO_10> users;
    uint32_t read = 0, total = 0;
    if (NetUserEnum(server, 0xFFFFFFFFu, users, read, total) != 0) state.SkipWithError("enumeration failed");
    n = users.size();
    benchmark::DoNotOptimize(users.data());
  }
  state.counters["users"] = static_cast<double>(n);
}

// As the Users screen reads its list: the records that fit its buffer,
// then the names, then one query for each account that did not fit.
void UsersScreenReading(benchmark::State& state, const char* server) {
  if (!Usable(state, server)) return;
  size_t n = 0;
  for (auto _ : state) {
    std::vector<USER_INFO_10> users;
    if (ReadAllAccounts(server, users) != 0) state.SkipWithError("reading failed");
    n = users.size();
  }
  state.counters["users"] = static_cast<double>(n);
}

void OneUserRecord(benchmark::State& state, const char* server) {
  if (!Usable(state, server)) return;
  for (auto _ : state) {
    USER_INFO_2 u;
    uint32_t avail = 0;
    if (NetUserGetInfo(server, "KBKB0500", 4096, u, avail) != 0) state.SkipWithError("get failed");
    benchmark::DoNotOptimize(u.usri2_name.data());
  }
}

BENCHMARK_CAPTURE(UserListWithDetails, ClassicPdc, "\\\\PDC1")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(UserListWithDetails, AdDc, "\\\\KDC1")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(UsersScreenReading, ClassicPdc, "\\\\PDC1")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(UsersScreenReading, AdDc, "\\\\KDC1")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(OneUserRecord, ClassicPdc, "\\\\PDC1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneUserRecord, AdDc, "\\\\KDC1")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
