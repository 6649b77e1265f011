// The embedded domain under the loads of the user and session screens: a
// level-10 enumeration of 10,000 accounts completed the way the user lists
// complete it (the records that fit, then the missing names at level 0 and
// one level-10 query per missing account; each call alone, and all as one
// run of reads), a level-2 query per account,
// a session enumeration with 1,000 sessions, and a bulk import of accounts
// with passwords; and, to tell the parts of the
// completion apart, a level-10 query and single enumerations.  Warm
// database in a temporary directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench_domain.h"
#include "platform/embedded/embedded_domain.h"

namespace {

constexpr int ACCOUNTS = 10000;
constexpr int SESSIONS = 1000;
constexpr uint32_t BUFFER = 65000;

struct BenchDomain {
  std::string dir;
  std::shared_ptr<EmbeddedDomain> server;
  std::vector<std::shared_ptr<EmbeddedDomain>> workstations;

  std::shared_ptr<EmbeddedDomain> Open(const std::string& computer) { return OpenBenchDomainAs(dir, computer); }

  BenchDomain() {
    char tmpl[] = "/tmp/keldar-netbench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::exit(1);
    dir = tmpl;
    std::filesystem::create_directories(dir + "/c/data");
    server = Open("SRV1");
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
      u.usri2_comment = "Benchmark account";
      u.usri2_full_name = std::string("User ") + name;
      server->NetUserAdd("", u, 4096);
    }
    SHARE_INFO_2 share;
    share.shi2_netname = "DATA";
    share.shi2_path = "C:\\data";
    share.shi2_permissions = ACCESS_READ;
    server->NetShareAdd("", share, 4096);
    // Each workstation attaches the share as a guest: one session each.
    for (int i = 0; i < SESSIONS; ++i) {
      auto ws = Open("WS" + std::to_string(i));
      USE_INFO_1 use;
      use.ui1_remote = "\\\\SRV1\\DATA";
      ws->NetUseAdd("", use, 4096);
      workstations.push_back(std::move(ws));
    }
  }
  ~BenchDomain() {
    workstations.clear();
    server.reset();
    std::filesystem::remove_all(dir);
  }
};

BenchDomain& Domain() {
  static BenchDomain domain;
  return domain;
}

// state.range(0) = 1: the calls as one run of reads (ReadBatchBegin), as
// the users lists make them; 0: each call on its own.
void BM_UserEnumLevel10Completed(benchmark::State& state) {
  EmbeddedDomain& d = *Domain().server;
  const bool oneRun = state.range(0) != 0;
  for (auto _ : state) {
    if (oneRun) d.ReadBatchBegin("");
    std::vector<USER_INFO_10> users;
    uint32_t read = 0, total = 0;
    APIRET rc = d.NetUserEnum("", BUFFER, users, read, total);
    if (rc == ERROR_MORE_DATA) {
      if (!users.empty()) users.pop_back();
      std::unordered_set<std::string> have;
      for (const auto& u : users) have.insert(u.usri10_name);
      // One 65,000-byte level-0 call holds 3,095 names; the whole list
      // needs a buffer grown until every name fits.
      std::vector<USER_INFO_0> names;
      for (uint32_t size = BUFFER; d.NetUserEnum("", size, names, read, total) == ERROR_MORE_DATA; size *= 2) {
      }
      for (const auto& n : names) {
        if (have.count(n.usri0_name)) continue;
        USER_INFO_10 info;
        uint32_t avail = 0;
        d.NetUserGetInfo("", n.usri0_name, 181, info, avail);
        users.push_back(std::move(info));
      }
    }
    if (oneRun) d.ReadBatchEnd("");
    benchmark::DoNotOptimize(users);
    state.counters["accounts"] = static_cast<double>(users.size());
  }
}
BENCHMARK(BM_UserEnumLevel10Completed)->ArgName("one_run")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UserGetInfoLevel2(benchmark::State& state) {
  EmbeddedDomain& d = *Domain().server;
  int i = 0;
  for (auto _ : state) {
    char name[16];
    std::snprintf(name, sizeof name, "U%05d", i++ % ACCOUNTS);
    USER_INFO_2 info;
    uint32_t avail = 0;
    benchmark::DoNotOptimize(d.NetUserGetInfo("", name, 4096, info, avail));
  }
}
BENCHMARK(BM_UserGetInfoLevel2)->Unit(benchmark::kMicrosecond);

void BM_UserGetInfoLevel10(benchmark::State& state) {
  EmbeddedDomain& d = *Domain().server;
  int i = 0;
  for (auto _ : state) {
    char name[16];
    std::snprintf(name, sizeof name, "U%05d", i++ % ACCOUNTS);
    USER_INFO_10 info;
    uint32_t avail = 0;
    benchmark::DoNotOptimize(d.NetUserGetInfo("", name, 181, info, avail));
  }
}
BENCHMARK(BM_UserGetInfoLevel10)->Unit(benchmark::kMicrosecond);

// One enumeration call each: level 10 in a 65,000-byte buffer, and level 0
// in a buffer that holds every name.
void BM_UserEnumLevel10(benchmark::State& state) {
  EmbeddedDomain& d = *Domain().server;
  for (auto _ : state) {
    std::vector<USER_INFO_10> users;
    uint32_t read = 0, total = 0;
    benchmark::DoNotOptimize(d.NetUserEnum("", BUFFER, users, read, total));
  }
}
BENCHMARK(BM_UserEnumLevel10)->Unit(benchmark::kMillisecond);

void BM_UserEnumLevel0All(benchmark::State& state) {
  EmbeddedDomain& d = *Domain().server;
  for (auto _ : state) {
    std::vector<USER_INFO_0> names;
    uint32_t read = 0, total = 0;
    benchmark::DoNotOptimize(d.NetUserEnum("", 4 * BUFFER, names, read, total));
  }
}
BENCHMARK(BM_UserEnumLevel0All)->Unit(benchmark::kMillisecond);

void BM_SessionEnum1000(benchmark::State& state) {
  EmbeddedDomain& d = *Domain().server;
  for (auto _ : state) {
    std::vector<SESSION_INFO_2> sessions;
    uint32_t read = 0, total = 0;
    d.NetSessionEnum("", BUFFER, sessions, read, total);
    benchmark::DoNotOptimize(sessions);
    state.counters["sessions"] = static_cast<double>(total);
  }
}
BENCHMARK(BM_SessionEnum1000)->Unit(benchmark::kMillisecond);

// USER /IMPORT: state.range(0) new accounts with passwords in one call,
// the yescrypt hashes made on every core (they dominate: the target is
// 10,000 in under 10 s).
void BM_UserImportWithPasswords(benchmark::State& state) {
  BenchDomain& d = Domain();
  static int batch = 0;
  for (auto _ : state) {
    std::vector<USER_INFO_2> users(static_cast<size_t>(state.range(0)));
    std::vector<std::vector<std::string>> groups(users.size());
    for (size_t i = 0; i < users.size(); ++i) {
      std::string name = "I" + std::to_string(batch * 100000 + static_cast<int>(i));
      users[i].usri2_name = name;
      users[i].usri2_password = "Pw" + name;
      users[i].usri2_priv = USER_PRIV_USER;
    }
    ++batch;
    size_t failed = 0;
    if (APIRET rc = d.server->NetUserAddMany("", users, groups, failed))
      state.SkipWithError(("import failed " + std::to_string(rc)).c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UserImportWithPasswords)->Arg(1000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
