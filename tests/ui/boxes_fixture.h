// Test support for boxes and dialogs: a memory screen, scripted keys and a
// look at the screen while a box waits for its answer.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/vio/vio.h"
#include "ui/dialog.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"

// Pushes a key code as the keyboard thread would: characters as they are,
// extended keys (256 + scan code) as character 0 with the scan code.
inline void PushCode(int code) {
  if (code >= KEY_EXTENDED)
    PushKey(0, static_cast<uint8_t>(code - KEY_EXTENDED));
  else
    PushKey(static_cast<uint8_t>(code), code == KEY_ENTER ? 28 : 0);
}
inline void PushCodes(const std::vector<int>& codes) {
  for (int c : codes) PushCode(c);
}
inline void PushText(std::string_view text) {
  for (char c : text) PushCode(static_cast<uint8_t>(c));
}


inline std::string RowText(int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len && c < ScreenCols; ++c) s += static_cast<char>(ReadChar(row, c));
  return s;
}

// Finds text on the screen: true with its first cell.
inline bool FindOnScreen(std::string_view text, int& row, int& col) {
  for (int r = 0; r < ScreenRows; ++r) {
    std::string line = RowText(r, 0, ScreenCols);
    size_t at = line.find(text);
    if (at != std::string::npos) {
      row = r;
      col = static_cast<int>(at);
      return true;
    }
  }
  return false;
}
inline bool OnScreen(std::string_view text) {
  int r, c;
  return FindOnScreen(text, r, c);
}

// The screen as boxes leave it: restoring a screen redraws the clock in
// row 0, columns 63 to 79, so those cells are left out.
inline ScreenBuffer ScreenWithoutClock() {
  ScreenBuffer b;
  SaveScreen(b);
  for (int c = 63; c < 80; ++c) b[static_cast<size_t>(c) * 2] = ' ';
  return b;
}

// While the call on this thread waits for input, a helper waits for
// `marker` to appear, lets `look` inspect the screen, then pushes `keys`.
// The keys are pushed even when the marker never shows, so a failing test
// ends instead of hanging.
class ScreenWatch {
 public:
  template <class Look>
  ScreenWatch(std::string marker, Look look, std::vector<int> keys)
      : helper_([this, marker = std::move(marker), look, keys = std::move(keys)] {
          auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!done_.load() && std::chrono::steady_clock::now() < until) {
            if (OnScreen(marker)) {
              std::this_thread::sleep_for(std::chrono::milliseconds(30));
              look();
              seen_ = true;
              break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          PushCodes(keys);
        }) {}
  ~ScreenWatch() { Join(); }
  void Join() {
    done_ = true;
    if (helper_.joinable()) helper_.join();
  }
  bool Seen() {
    Join();
    return seen_;
  }

 private:
  std::atomic<bool> done_{false};
  bool seen_ = false;
  std::thread helper_;
};

class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VioOpenMemory(25);
    SetupPalette(false);
    ClearScreen(PanelColour);
    FlushKeys();
    FlushMouse();
    Button1Down = 0;
    ResetUiSwitches();
  }
  void TearDown() override {
    FlushKeys();
    FlushMouse();
    Button1Down = 0;
  }
};
