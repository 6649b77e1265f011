// Scenario tests of the panel commands: the fixture drive and panel loop,
// the entry points of the other subsystems replaced by recorders, and passes that
// answer the boxes they show as they appear on the memory screen.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "core/panel/panel_commands.h"
#include "core/panel/panel_commands_hooks.h"
#include "file_panel_fixture.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_register.h"

class PanelCommandsTest : public FilePanelTest {
 protected:
  void SetUp() override {
    FilePanelTest::SetUp();
    // The file commands registered as the program registers them; the
    // entry points of the other parts stay empty until a test sets one.
    SetPanelCommandHooks(PanelCommandHooks{});
    RegisterFileops();
    ResetPanelTexts();
    LastCopyTarget.clear();
    LastMoveTarget.clear();
    ResetViewMarkedPosition();
  }
  void TearDown() override {
    SetPanelCommandHooks(PanelCommandHooks{});
    FilePanelTest::TearDown();
  }

  // A box the pass shows (found by its text) and the keys that answer it.
  struct Answer {
    std::string text;
    std::vector<int> keys;
  };

  static bool ScreenShows(const std::string& text) {
    for (int r = 0; r < ScreenRows; ++r)
      if (RowText(r).find(text) != std::string::npos) return true;
    return false;
  }

  // Runs one pass for key on a thread and answers each box in turn when its
  // text is on the screen; then the pass must end by itself (no further
  // box waits).  Another pass draws the result.
  static void Dialogue(int key, const std::vector<Answer>& answers) {
    std::atomic<bool> done{false};
    Push(key);
    std::thread pass([&] {
      FilePanelPass();
      done = true;
    });
    bool lost = false;
    for (const Answer& a : answers) {
      if (!WaitFor([&] { return ScreenShows(a.text); })) {
        ADD_FAILURE() << "not shown: \"" << a.text << "\"";
        lost = true;
        break;
      }
      // The key ring holds 31 keys: long texts go in as the box takes them.
      for (int k : a.keys) {
        WaitFor([] { return !KeyAvailable(); }, 1000);
        Push(k);
      }
      // The box closes (or the next one with the same text opens) before
      // the next answer is looked for.
      WaitFor([&] { return done.load() || !ScreenShows(a.text); }, 300);
    }
    if (!lost && !WaitFor([&] { return done.load(); })) {
      ADD_FAILURE() << "the pass still waits for a key";
      lost = true;
    }
    // A pass that went astray is led out: Esc closes boxes, No answers
    // the quit question.
    for (int i = 0; lost && !done && i < 200; ++i) {
      Push(i % 2 == 0 ? KEY_ESC : 'N');
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pass.join();
    FlushKeys();
    Push(KEY_DUMMY);
    FilePanelPass();
  }

  template <typename F>
  static bool WaitFor(F condition, int ms = 3000) {
    for (int waited = 0; waited < ms; waited += 5) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }

  // Text typed into a field, then the keys after it.
  static std::vector<int> Typed(const std::string& text, std::vector<int> then = {KEY_ENTER}) {
    std::vector<int> keys;
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
  }

  // The names of the active panel's list, in order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 1; i <= Active().list.count; ++i) names.emplace_back(EntryName(Active().list[i]));
    return names;
  }
  int IndexOf(const std::string& name) {
    for (int i = 1; i <= Active().list.count; ++i)
      if (EntryName(Active().list[i]) == name) return i;
    return -1;
  }
  void MarkNames(const std::vector<std::string>& names) {
    for (const std::string& n : names) Active().list[IndexOf(n)].mark = 1;
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Host(rel)); }
};
