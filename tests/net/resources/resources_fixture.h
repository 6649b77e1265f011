// The resource screens against a real embedded domain: SRV1 is this
// machine and the server whose screens run; a second workstation (its own
// domain handle on the same database) attaches to SRV1's shares and opens
// files there, which makes the sessions, connections and open files the
// screens show.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "platform/embedded/domain_fixture.h"
#include "ui/boxes_fixture.h"
#include "ui/list_window_fixture.h"
#include "ui/ui_switches.h"

// ResourceAnswers boxes and dialogs the way a user would, one step after the
// other: each step waits for its marker on the screen, then types its
// keys, then waits a moment for the marker to go.  Steps whose marker never
// showed are listed in Missed() (their keys are typed all the same, so a
// failing test ends).
class ResourceAnswers {
 public:
  struct Step {
    std::string marker;
    std::vector<int> keys;
    std::function<void()> look = {};   // runs when the marker shows, before the keys
  };
  explicit ResourceAnswers(std::vector<Step> steps)
      : thread_([this, steps = std::move(steps)] {
          for (const Step& s : steps) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!OnScreen(s.marker) && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!OnScreen(s.marker)) {
              std::lock_guard<std::mutex> lock(mutex_);
              missed_.push_back(s.marker);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (s.look) s.look();
            PushCodes(s.keys);
            auto gone = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            while (OnScreen(s.marker) && std::chrono::steady_clock::now() < gone)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~ResourceAnswers() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::string> Missed() {
    Join();
    std::lock_guard<std::mutex> lock(mutex_);
    return missed_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> missed_;
  std::thread thread_;
};

// Keys that type a text.
inline std::vector<int> Typed(std::string_view text, std::vector<int> then = {}) {
  std::vector<int> keys(text.begin(), text.end());
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

class ResourceTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    FlushKeys();
    FlushMouse();
    Script().clear();
    ResetUiSwitches();
    ConfigText.clear();
    std::ofstream(dir + "/c/data/a.txt") << "hello";
    std::ofstream(dir + "/c/data/b.txt") << "world";
    std::ofstream(dir + "/c/data/sub/c.txt") << "sub";
    AddShare("DATA", "C:\\DATA", ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE);
    AddUser("JOE", "PW1", USER_PRIV_ADMIN);
    LanSetBackends({a});
  }
  void TearDown() override {
    LanSetBackends({});
    Script().clear();
    FlushKeys();
    ConfigText.clear();
    DomainTest::TearDown();
  }
  // A workstation of the domain with an account logged on.
  std::shared_ptr<EmbeddedDomain> Workstation(const std::string& name, const std::string& user = "JOE",
                                              const std::string& pw = "PW1") {
    auto w = OpenAs(name);
    EXPECT_TRUE(w);
    if (w) {
      EXPECT_EQ(Logon(*w, user, pw), 0u);
    }
    return w;
  }
  // Opens a file of share DATA on SRV1 from workstation w: its file ID.
  static uint32_t OpenThrough(EmbeddedDomain& w, const std::string& path, uint16_t perms = PERM_FILE_READ) {
    uint32_t id = 0;
    EXPECT_EQ(w.OpenFileAdd("SRV1", "DATA", path, perms, id), 0u) << path;
    return id;
  }
  // The trimmed texts of one column of the list rows, top to bottom.
  static std::vector<std::string> Column(ListWindow* w, int col, int width) {
    std::vector<std::string> out;
    for (int i = 0; i < w->entryCount && w->listTop + i <= w->listBottom; ++i)
      out.push_back(TrimRight(ScreenText(w->listTop + i, col, width)));
    return out;
  }
  // Runs an opened screen with the scripted keys until it is left, reading
  // it again whenever a key asked for that, as the screen's own loop does.
  template <class Row>
  static void Drive(NetScreen<Row>& s) {
    for (;;) {
      int key = 0;
      RunScripted(s.window, &key);
      if (s.window->runState != LW_REFILL) break;
      NetScreenFill(s);
    }
  }
  static std::string Row(ListWindow* w, int i, int width = 78) { return TrimRight(ScreenText(w->listTop + i, 0, width)); }
};
