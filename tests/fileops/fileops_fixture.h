// Fixture trees in a temporary directory mapped as drive D: (and the same
// directory again as E:, so one file can be named twice), a memory
// screen, and an answerer that waits for a question to appear and then
// types its answer.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/runtime/input.h"
#include "core/panel/panel_state.h"
#include "fileops/copy_testing.h"
#include "fileops/file_commands.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

inline void PushCode(int code) {
  if (code >= 256)
    PushKey(0, static_cast<uint8_t>(code - 256));
  else
    PushKey(static_cast<uint8_t>(code), code == 13 ? 28 : 0);
}

inline std::string ScreenText() {
  std::string all;
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) all += static_cast<char>(ReadChar(r, c));
    all += '\n';
  }
  return all;
}

// Each step: when `marker` shows on the screen, type `keys` (text of
// characters; "\x1b" is Esc, "\r" Enter) and wait for the marker to go.
// A step whose marker never shows within the limit is recorded as missed
// and Esc is typed, so a failing test ends instead of hanging.
class Answerer {
 public:
  struct Step {
    std::string marker;
    std::string keys;
    std::string seenScreen;  // the screen when the marker showed
    bool seen = false;
  };
  Answerer(std::initializer_list<std::pair<std::string, std::string>> steps) {
    for (const auto& s : steps) steps_.push_back({s.first, s.second, "", false});
    thread_ = std::thread([this] { Run(); });
  }
  ~Answerer() { Finish(); }
  // Waits for the answerer; true when every step was seen.
  bool Finish() {
    stop_ = true;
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
      while (clock::now() < until && !(stop_ && clock::now() > until - std::chrono::seconds(7))) {
        if (ScreenText().find(s.marker) != std::string::npos) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          s.seenScreen = ScreenText();
          s.seen = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      if (!s.seen) {
        PushCode(27);
        continue;
      }
      for (char c : s.keys) PushCode(static_cast<uint8_t>(c));
      auto gone = clock::now() + std::chrono::seconds(2);
      while (clock::now() < gone && ScreenText().find(s.marker) != std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
  std::vector<Step> steps_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class FileopsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = std::filesystem::temp_directory_path().string() + "/keldar-fileops-XXXXXX";
    std::vector<char> tmpl(base.begin(), base.end());
    tmpl.push_back('\0');
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl.data();
    other = root + "-other";
    std::filesystem::create_directory(other);
    ASSERT_EQ(DosConfigureDrives({{'D', root}, {'E', root}, {'F', other}}), NO_ERROR);
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    FlushKeys();
    FlushMouse();
    PanelSwitch.confirm = true;
    StillConfirming = true;
    watchdogStop = false;
    watchdog = std::thread([this] {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!watchdogStop && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      while (!watchdogStop) {
        PushCode(27);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  void TearDown() override {
    watchdogStop = true;
    if (watchdog.joinable()) watchdog.join();
    DosTestClearFaults();
    CopyTestClearFaults();
    FlushKeys();
    DosConfigureDrives({});
    std::error_code ec;
    for (const std::string& d : {root, other}) {
      std::filesystem::permissions(d, std::filesystem::perms::owner_all, ec);
      std::filesystem::remove_all(d, ec);
    }
  }

  std::string Host(const std::string& rel) const { return root + "/" + rel; }
  void MakeFile(const std::string& rel, const std::string& data) const {
    std::ofstream(Host(rel), std::ios::binary) << data;
  }
  void MakeDir(const std::string& rel) const { std::filesystem::create_directories(Host(rel)); }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& rel) const {
    std::error_code ec;
    return std::filesystem::symlink_status(Host(rel), ec).type() != std::filesystem::file_type::not_found;
  }
  // Names in a directory that the copy engine uses for its scratch files.
  int ScratchFiles(const std::string& rel) const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(Host(rel)))
      if (e.path().filename().string().starts_with(".~KQ")) ++n;
    return n;
  }
  static void SetEas(const std::string& path, const std::vector<FEA2>& eas) {
    FEA2LIST list = Fea2ListBuild(eas);
    EAOP2 op;
    op.fpFEA2List = &list;
    ASSERT_EQ(DosSetPathInfo(path, FIL_QUERYEASIZE, op, 0), NO_ERROR);
  }
  static std::vector<FEA2> GetEas(const std::string& path) {
    FEA2LIST list;
    EAOP2 op;
    op.fpFEA2List = &list;
    std::vector<FEA2> eas;
    if (DosQueryPathInfo(path, FIL_QUERYALLEAS, op) == NO_ERROR) Fea2ListParse(list, eas);
    return eas;
  }
  static FEA2 Ea(const std::string& name, const std::string& value) {
    FEA2 ea;
    ea.name = name;
    ea.value.assign(value.begin(), value.end());
    return ea;
  }
  // A list with the given names (index 1..n), marked when asked.
  static void FillList(FileList& list, const std::vector<std::pair<std::string, uint32_t>>& entries, bool mark) {
    list.count = 0;
    for (auto& [name, attr] : entries) {
      if (list.count + 1 > list.capacity) list.Grow();
      ++list.count;
      list[list.count] = FileEntry{};
      list[list.count].attributes = attr;
      list[list.count].mark = mark ? 1 : 0;
      StoreFileName(list, name, list.count);
    }
  }

  std::string root, other;
  std::atomic<bool> watchdogStop{false};
  std::thread watchdog;
};
