// Several instances opening one new domain database at the same moment
// (the program and keldar-net started together): every one of them opens
// it, and the new domain is made once.
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/embedded/embedded_domain.h"

namespace {

// Lets eight threads open the same missing database at once, five rounds over, each round in a
// fresh directory. The threads wait for each other on an atomic counter, so that their Open calls
// overlap as closely as possible. Every open must succeed, and the user list read through the
// first instance must hold just ADMIN; a domain made twice could show there.
TEST(DomainInstancesTest, SimultaneousFirstOpensAllSucceedAndMakeOneDomain) {
  for (int round = 0; round < 5; ++round) {
    char tmpl[] = "/tmp/keldar-instances-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    constexpr int N = 8;
    // Sized before the threads start: each thread writes its own element, so the vectors need no
    // lock and must not grow meanwhile.
    std::vector<APIRET> codes(N, 0);
    std::vector<std::string> messages(N);
    std::vector<std::shared_ptr<EmbeddedDomain>> opened(N);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < N; ++i) {
      threads.emplace_back([&, i] {
        DomainOpenConfig cfg;
        cfg.database = dir + "/domain.db";
        cfg.computerName = "WS" + std::to_string(i);
        cfg.loginUser = "admin";
        cfg.domainName = "TESTDOM";
        ++ready;
        while (ready.load() < N) std::this_thread::yield();
        opened[i] = EmbeddedDomain::Open(cfg, codes[i], messages[i]);
      });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < N; ++i) EXPECT_TRUE(opened[i]) << "round " << round << " WS" << i << ": " << messages[i];
    if (opened[0]) {
      std::vector<USER_INFO_0> users;
      uint32_t read = 0, total = 0;
      EXPECT_EQ(opened[0]->NetUserEnum("", 65535, users, read, total), 0u);
      ASSERT_EQ(users.size(), 1u);
      EXPECT_EQ(users[0].usri0_name, "ADMIN");
    }
    // Drops the instances before their database directory is deleted.
    opened.clear();
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
