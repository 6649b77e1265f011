// Test support for the viewer, the hex editor and File Find: a temporary
// directory as drive D:, the memory screen, and a script that waits for a
// text on the screen, takes a copy of the screen and types keys.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/input.h"
#include "core/filelist/file_list.h"
#include "core/runtime/keys.h"
#include "inspect/file_search.h"
#include "inspect/viewer.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/boxes_fixture.h"
#include "ui/screen.h"

inline std::string RowText(int row) {
  std::string s;
  for (int c = 0; c < ScreenCols; ++c) s += static_cast<char>(ReadChar(row, c));
  return s;
}
inline std::string ScreenText() {
  std::string all;
  for (int r = 0; r < ScreenRows; ++r) all += RowText(r) + "\n";
  return all;
}

// One copy of the screen: characters and attributes.
struct Shot {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attrs;
  std::string All() const {
    std::string s;
    for (const auto& r : rows) s += r + "\n";
    return s;
  }
  bool Has(std::string_view text) const { return All().find(text) != std::string::npos; }
};
inline Shot TakeShot() {
  Shot s;
  for (int r = 0; r < ScreenRows; ++r) {
    s.rows.push_back(RowText(r));
    std::vector<uint8_t> a;
    for (int c = 0; c < ScreenCols; ++c) a.push_back(ReadAttr(r, c));
    s.attrs.push_back(a);
  }
  return s;
}

// Each step waits for its marker, keeps a copy of the screen and types its
// keys.  A marker that never shows is recorded as missed and Esc is typed,
// so a failing test ends instead of hanging.
class Script {
 public:
  struct Step {
    std::string marker;
    std::vector<int> keys;
    std::function<void()> action = nullptr;  // run before the keys
  };
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)), shots_(steps_.size()), seen_(steps_.size()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Script() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Waits for the script; true when every marker showed.
  bool Done() {
    Join();
    for (bool s : seen_)
      if (!s) return false;
    return true;
  }
  const Shot& shot(size_t i) {
    Join();
    return shots_[i];
  }

 private:
  void Run() {
    using clock = std::chrono::steady_clock;
    for (size_t i = 0; i < steps_.size(); ++i) {
      auto until = clock::now() + std::chrono::seconds(20);
      while (clock::now() < until) {
        if (ScreenText().find(steps_[i].marker) != std::string::npos) {
          // Let the drawing of this pass finish.
          std::this_thread::sleep_for(std::chrono::milliseconds(40));
          shots_[i] = TakeShot();
          seen_[i] = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      if (!seen_[i]) {
        for (int k = 0; k < 4; ++k) PushCode(27);
        return;
      }
      if (steps_[i].action) steps_[i].action();
      for (int k : steps_[i].keys) PushCode(k);
    }
  }
  std::vector<Step> steps_;
  std::vector<Shot> shots_;
  std::vector<bool> seen_;
  std::thread thread_;
};

class InspectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/keldar-inspect-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    other = root + "-other";
    std::filesystem::create_directory(other);
    ASSERT_EQ(DosConfigureDrives({{'D', root}, {'E', other}}), NO_ERROR);
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    ClearScreen(PanelColour);
    FlushKeys();
    FlushMouse();
    ConfigText.clear();
    ViewSearchText.clear();
    ViewSearchHex.clear();
    ViewHexMode = false;
    ViewUtf8Text = true;
    SearchIgnoreCase = true;
    SearchUtf8 = true;
  }
  void TearDown() override {
    FlushKeys();
    FlushMouse();
    ConfigText.clear();
    ViewHexMode = false;
    for (HFILE h : open_) DosClose(h);
    DosConfigureDrives({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::remove_all(other, ec);
  }

  std::string Host(const std::string& rel) const { return root + "/" + rel; }
  void MakeFile(const std::string& rel, const std::string& data) const {
    std::filesystem::create_directories(std::filesystem::path(Host(rel)).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << data;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Opens a file of drive D: as the panel does (read-only, deny none).
  HFILE Open(const std::string& name) {
    HFILE h = 0;
    uint32_t action = 0;
    EXPECT_EQ(DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    open_.push_back(h);
    return h;
  }
  // Views a file from the start while the script runs; the viewer's result.
  int View(const std::string& name, Script& script, int64_t offset = 0, int flags = 0) {
    HFILE h = Open(name);
    int rc = ViewFile(h, name, offset, flags);
    script.Join();
    lastOffset = offset;
    return rc;
  }

  std::string root, other;
  int64_t lastOffset = 0;

 private:
  std::vector<HFILE> open_;
};
