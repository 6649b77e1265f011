// The embedded domain the benchmarks work on: a database in dir with this
// machine's C: at dir/c, opened as the named computer.  A domain that will
// not open ends the benchmark with the reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/embedded/embedded_domain.h"

inline std::shared_ptr<EmbeddedDomain> OpenBenchDomainAs(const std::string& dir, const std::string& computer) {
  DomainOpenConfig cfg;
  cfg.database = dir + "/domain.db";
  cfg.computerName = computer;
  cfg.loginUser = "admin";
  cfg.domainName = "BENCHDOM";
  cfg.drives = {{'C', dir + "/c"}};
  APIRET rc = 0;
  std::string msg;
  auto d = EmbeddedDomain::Open(cfg, rc, msg);
  if (!d) {
    std::fprintf(stderr, "cannot open the domain: %s (%u)\n", msg.c_str(), rc);
    std::exit(1);
  }
  return d;
}
