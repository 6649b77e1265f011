// The box a slow request of a real server shows: the server, the entries
// read so far, Esc to end it; the screen as it was once the request ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/startup/real_servers.h"
#include "platform/lan/lan.h"
#include "ui/boxes_fixture.h"

namespace {

// Runs NetUserEnum through a Samba backend whose helper is a shell script, and checks what the
// registered wait callback draws meanwhile. SetUp makes a private directory with the credentials
// file and registers the callback, Backend writes the script there and opens a backend on it, and
// each test issues its request while a ScreenWatch looks for a given text. TearDown unregisters
// the callback and then removes the directory.
class RealServerWaitTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    char t[] = "/tmp/keldar-wait-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    dir = t;
    Write("creds", "password = pw\n", 0600);
    SambaSetProgress(&ShowRealServerWait);
  }
  void TearDown() override {
    SambaSetProgress(nullptr);
    std::filesystem::remove_all(dir);
    BoxTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text, mode_t mode) {
    std::string p = dir + "/" + name;
    std::ofstream(p) << text;
    chmod(p.c_str(), mode);
    return p;
  }
  // A backend whose helper greets, then runs `script` for the request.
  std::shared_ptr<NetBackend> Backend(const std::string& script) {
    SambaConfig cfg;
    cfg.timeoutMs = 5000;
    // A message is a field count, a newline, then each field as length:bytes. The greeting
    // '3\n1:R1:01:1' thus carries R, 0 and 1, and a P message such as '2\n1:P3:100' carries the
    // count 100.
    cfg.helper = Write("helper", "#!/bin/sh\nprintf '3\\n1:R1:01:1'; printf '2\\n1:R1:0'; " + script + "\n", 0700);
    cfg.servers.push_back({"PDC1", "10.0.0.1", "D", "root", dir + "/creds"});
    return SambaBackendOpen(cfg);
  }
  std::string dir;
};

TEST_F(RealServerWaitTest, ASlowListShowsItsCountAndLeavesTheScreenAsItWas) {
  WriteStrAt("the list behind", 10, 30);
  ScreenBuffer before = ScreenWithoutClock();
  auto b = Backend("printf '2\\n1:P3:100'; sleep 0.8; printf '2\\n1:P3:250'; sleep 0.8; "
                   "printf '5\\n1:R1:01:22:U12:U2'; exec sleep 30");
  bool box = false;
  ScreenWatch watch("Entries read: 250", [&] { box = OnScreen("Waiting for \\\\PDC1") && OnScreen("Esc ends the request"); }, {});
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  EXPECT_EQ(b->NetUserEnum("PDC1", 4096, users, read, total), 0u);
  EXPECT_TRUE(watch.Seen());
  EXPECT_TRUE(box);
  EXPECT_EQ(users.size(), 2u);
  EXPECT_TRUE(ScreenWithoutClock() == before);
}

TEST_F(RealServerWaitTest, EscEndsTheRequestItWaitsFor) {
  ScreenBuffer before = ScreenWithoutClock();
  auto b = Backend("printf '2\\n1:P3:100'; exec sleep 30");
  ScreenWatch watch("Entries read: 100", [] {}, {KEY_ESC});
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(b->NetUserEnum("PDC1", 4096, users, read, total), ERROR_INTERRUPT);
  // The helper sleeps 30 seconds and the backend's timeout is 5, so an end within 4 seconds can
  // come from neither of them.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_TRUE(watch.Seen());
  EXPECT_TRUE(ScreenWithoutClock() == before);
}

}  // namespace
