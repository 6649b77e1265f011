// Fixture trees in a temporary directory mapped as drive D: (and the same
// directory again as E:, so one file can be named twice), a memory
// screen, scripted callbacks for the engines, and for the few tests of the
// screens an answerer that waits for a question to appear and then types
// its answer.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/runtime/input.h"
#include "core/panel/panel_state.h"
#include "core/runtime/keys.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_state.h"
#include "fileops/op_callbacks.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/dos/unprivileged.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

inline void PushCode(int code) {
  if (code >= 256)
    PushKey(0, static_cast<uint8_t>(code - 256));
  else
    PushKey(static_cast<uint8_t>(code), code == KEY_ENTER ? 28 : 0);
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
// characters; "\x1b" is Esc, "\r" Enter) and wait for the box to go or
// change.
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
        PushCode(KEY_ESC);
        continue;
      }
      for (char c : s.keys) PushCode(static_cast<uint8_t>(c));
      // Answered once the box went or another took its place (a next
      // question with the same marker shows another path).
      auto gone = clock::now() + std::chrono::seconds(2);
      for (;;) {
        std::string now = ScreenText();
        if (clock::now() >= gone || now.find(s.marker) == std::string::npos || now != s.seenScreen) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
    }
  }
  std::vector<Step> steps_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Answers for an engine, in order, and a log of everything it asked and
// told: "error 112 DosWrite() D:\dst", "ask Overwrite D:\src",
// "notice Named pipe not copied D:\x", "notice 2106".  Errors that offer
// a choice take the next of `errors` (Cancel when none is left), questions
// the next of `answers` (No when none is left); `stopAfter` polls of the
// stop callback pass before it asks the run to stop (-1 = never).
struct Script {
  std::vector<ErrorAnswer> errors;
  std::vector<Answer> answers;
  int stopAfter = -1;
  bool keepGoing = false;
  std::vector<std::string> log;

  OpCallbacks Callbacks() {
    OpCallbacks cb;
    cb.error = [this](const OpError& e) {
      log.push_back("error " + std::to_string(e.rc) + " " + std::string(e.call) + " " + std::string(e.path));
      if (e.offer == ErrorOffer::None || errors.empty()) return ErrorAnswer::Cancel;
      ErrorAnswer a = errors.front();
      errors.erase(errors.begin());
      return a;
    };
    cb.ask = [this](const OpQuestion& q) {
      static const char* names[] = {"Overwrite", "DeleteDirectory", "DeleteFile", "DeleteReadOnly"};
      log.push_back(std::string("ask ") + names[static_cast<int>(q.what)] + " " + std::string(q.path));
      if (answers.empty()) return Answer::No;
      Answer a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    cb.notice = [this](const OpNotice& n) {
      log.push_back(n.message ? "notice " + std::to_string(n.message)
                              : "notice " + std::string(n.text) + " " + std::string(n.path));
    };
    cb.stop = [this] { return stopAfter >= 0 && stopAfter-- == 0; };
    cb.keepGoing = [this] { return keepGoing; };
    return cb;
  }
  // The entries of the log that start with prefix.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : log)
      if (l.starts_with(prefix)) ++n;
    return n;
  }
  std::string All() const {
    std::string s;
    for (const std::string& l : log) s += l + "\n";
    return s;
  }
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
    ResetFileopsState();
    // A test that hangs in a box gets an Esc every 100 ms after 30 s, so
    // it fails instead of hanging.
    watchdogStop = false;
    watchdog = std::thread([this] {
      std::unique_lock<std::mutex> lock(watchdogLock);
      if (watchdogWake.wait_for(lock, std::chrono::seconds(30), [this] { return watchdogStop; })) return;
      while (!watchdogWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return watchdogStop; }))
        PushCode(KEY_ESC);
    });
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(watchdogLock);
      watchdogStop = true;
    }
    watchdogWake.notify_all();
    if (watchdog.joinable()) watchdog.join();
    DosTestClearFaults();
    ResetFileopsState();
    FlushKeys();
    DosConfigureDrives({});
    std::error_code ec;
    for (const std::string& d : {root, other}) {
      std::filesystem::permissions(d, std::filesystem::perms::owner_all, ec);
      std::filesystem::remove_all(d, ec);
    }
  }

  // fn where file permissions count (see platform/dos/unprivileged.h).
  int AsUnprivileged(const std::function<int()>& fn) const { return ::AsUnprivileged({root, other}, fn); }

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

  // A copy job on scripted answers that does not ask before overwriting.
  static CopyJob Job(Script& script, bool confirm = false) {
    CopyJob job;
    job.cb = script.Callbacks();
    job.confirm = confirm;
    return job;
  }
  static DeleteJob Deletion(Script& script) {
    DeleteJob job;
    job.cb = script.Callbacks();
    return job;
  }

  std::string root, other;
  std::mutex watchdogLock;
  std::condition_variable watchdogWake;
  bool watchdogStop = false;
  std::thread watchdog;
};
