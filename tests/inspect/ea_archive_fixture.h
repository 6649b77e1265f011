// The inspection screens' tests: the file operations' fixture (a temporary
// directory as drive D:, a memory screen, a watchdog) and a script of
// steps that waits for a text on the screen, keeps the screen as it was
// then and types key codes (extended keys included).
#pragma once

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/keys.h"
#include "fileops/fileops_fixture.h"

class ScreenScript {
 public:
  struct Step {
    std::string marker;
    std::vector<int> keys;
    std::string screen;  // the screen when the marker showed
    bool seen = false;
  };
  ScreenScript(std::initializer_list<std::pair<std::string, std::vector<int>>> steps) {
    for (const auto& [marker, keys] : steps) steps_.push_back({marker, keys, "", false});
    thread_ = std::thread([this] { Run(); });
  }
  ~ScreenScript() { Finish(); }
  bool Finish() {
    if (thread_.joinable()) thread_.join();
    for (const Step& s : steps_)
      if (!s.seen) return false;
    return true;
  }
  const Step& step(size_t i) const { return steps_[i]; }

 private:
  void Run() {
    using clock = std::chrono::steady_clock;
    for (Step& s : steps_) {
      auto until = clock::now() + std::chrono::seconds(8);
      while (clock::now() < until) {
        if (ScreenText().find(s.marker) != std::string::npos) {
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          s.screen = ScreenText();
          s.seen = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      if (!s.seen) {
        PushCode(27);
        continue;
      }
      for (int k : s.keys) PushCode(k);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
  std::vector<Step> steps_;
  std::thread thread_;
};

using InspectTest = FileopsTest;
