// ACL-Tree and the special objects' enumeration on the embedded domain:
// copying the ACL of a directory into a subtree of 10,000 directories and
// files (1,000 directories of 9 files), and NetAccessEnum of 10,000 ACLs
// below \PRINT.  Warm database in a temporary directory, through the seam
// as the screens call it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/access/acl.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/lan/lan.h"

namespace {

constexpr int DIRECTORIES = 1000;
constexpr int FILES_EACH = 9;
constexpr int SPECIAL_ACLS = 10000;

struct BenchDomain {
  std::string dir;
  BenchDomain() {
    char tmpl[] = "/tmp/keldar-aclbench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::exit(1);
    dir = tmpl;
    for (int d = 0; d < DIRECTORIES; ++d) {
      // Ten directories of a hundred below them: a tree, not a flat list.
      std::string sub = dir + "/c/data/d" + std::to_string(d % 10) + "/s" + std::to_string(d);
      std::filesystem::create_directories(sub);
      for (int f = 0; f < FILES_EACH; ++f) std::ofstream(sub + "/f" + std::to_string(f) + ".txt") << "x";
    }
    UseEmbeddedDomain();
    {
      // The domain is made with its administrator ADMIN before the LAN
      // service opens it.
      DomainOpenConfig first;
      first.database = dir + "/domain.db";
      first.computerName = "SRV1";
      first.loginUser = "admin";
      first.domainName = "BENCHDOM";
      first.drives = {{'C', dir + "/c"}};
      APIRET orc = 0;
      std::string omsg;
      auto d = EmbeddedDomain::Open(first, orc, omsg);
      if (!d || d->NetUserPasswordSet("", "ADMIN", "", "BENCHPW1") != 0) std::exit(1);
    }
    LanConfig cfg{dir + "/domain.db", "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    if (LanInitialise(cfg, msg) != 0) {
      std::fprintf(stderr, "cannot open the domain: %s\n", msg.c_str());
      std::exit(1);
    }
    USER_LOGON_INFO_1 logon;
    uint32_t avail = 0;
    if (NetWkstaSetUID2("", "", "ADMIN", "BENCHPW1", "", WKSTA_FORCE, 1, 4096, logon, avail) != 0) std::exit(1);
    ACCESS_INFO_1 acl;
    acl.acc1_resource_name = "C:\\DATA";
    acl.acc1_list = {{"USERS", ACCESS_READ}, {"ADMINS", 0x7F}};
    NetAccessAdd("", 1, acl, 65000);
    for (int i = 0; i < SPECIAL_ACLS; ++i) {
      ACCESS_INFO_1 p;
      p.acc1_resource_name = "\\PRINT\\Q" + std::to_string(i);
      p.acc1_list = {{"USERS", ACCESS_READ}};
      NetAccessAdd("", 1, p, 4096);
    }
  }
  ~BenchDomain() {
    LanShutdown();
    std::filesystem::remove_all(dir);
  }
};

BenchDomain& Domain() {
  static BenchDomain d;
  return d;
}

void BM_AclTreeCopy10000(benchmark::State& state) {
  Domain();
  AclTreeRequest r;
  r.server = "\\\\SRV1";
  r.resource = "C:\\DATA";
  r.cls = AclClass::FileTree;
  r.operation = ACL_TREE_COPY;
  AclRead("", "C:\\DATA", 65000, r.source);
  for (auto _ : state) {
    AclTreeResult res = AclTreeWalk(r, {});
    if (res.rc != 0 || res.changed < DIRECTORIES) state.SkipWithError("the walk failed");
  }
}
BENCHMARK(BM_AclTreeCopy10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AccessEnum10000(benchmark::State& state) {
  Domain();
  for (auto _ : state) {
    std::vector<ACCESS_INFO_1> out;
    uint32_t read = 0, total = 0;
    APIRET rc = NetAccessEnum("", "\\PRINT", 1, 1, 64u << 20, out, read, total);
    if (rc != 0 || read < SPECIAL_ACLS) state.SkipWithError("the enumeration failed");
  }
}
BENCHMARK(BM_AccessEnum10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
