// The pieces the account screen benchmarks share: a warm embedded domain
// in a temporary directory filled with numbered accounts and logged on as
// its administrator, a memory screen, keys, timing and the report line.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

inline void BenchKey(int code) {
  if (code >= KEY_EXTENDED) PushKey(0, static_cast<uint8_t>(code - KEY_EXTENDED));
  else PushKey(static_cast<uint8_t>(code), 0);
}

inline double BenchMs(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline void BenchPrint(const char* what, std::vector<double> v, double target) {
  std::sort(v.begin(), v.end());
  std::printf("%-44s median %8.3f ms  max %8.3f ms  (target < %g ms)\n", what, v[v.size() / 2], v.back(), target);
}

// The domain (server SRV1, this machine) with accounts U00000, U00001, ...
// in a fresh directory below /tmp (dir), the backend set and the memory
// screen open; nullptr when it cannot be opened.
inline std::shared_ptr<EmbeddedDomain> OpenBenchDomain(int accounts, std::string& dir) {
  char tmpl[] = "/tmp/keldar-usersbench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return nullptr;
  dir = tmpl;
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
    return nullptr;
  }
  server->NetUserPasswordSet("", "ADMIN", "", "BENCHPW1");
  USER_LOGON_INFO_1 logon;
  uint32_t avail = 0;
  server->NetWkstaSetUID2("", "ADMIN", "BENCHPW1", WKSTA_FORCE, 4096, logon, avail);
  for (int i = 0; i < accounts; ++i) {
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
  return server;
}

inline void CloseBenchDomain(std::shared_ptr<EmbeddedDomain>& server, const std::string& dir) {
  LanSetBackends({});
  server.reset();
  std::filesystem::remove_all(dir);
}
