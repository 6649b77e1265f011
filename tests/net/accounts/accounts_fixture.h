// The account screens against a fresh embedded domain (server SRV1, this
// machine) on a memory screen of 25 rows, with the network paths of the
// file service answered by the domain (the DCDB files, home directories).
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/runtime/switches.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/users_screen.h"
#include "net/net_context.h"
#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_alias.h"
#include "ui/boxes_fixture.h"
#include "ui/list_window_fixture.h"

// Answers boxes in order, as a user would: each step waits for its text to
// show, lets look inspect the screen, types its keys, and waits for its
// text to go before the next step starts.  Keys are typed even when the
// text never shows, so a failing test ends.
struct AnswerStep {
  std::string marker;
  std::vector<int> keys;
  std::string text = {};   // typed before the keys
};
class Answers {
 public:
  explicit Answers(std::vector<AnswerStep> steps)
      : helper_([this, steps = std::move(steps)] {
          for (const AnswerStep& s : steps) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!OnScreen(s.marker) && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (OnScreen(s.marker)) ++seen_;
            screens_.push_back(Screen());
            // The key ring holds 31 keys: long answers are typed at a pace.
            for (char c : s.text) Type(static_cast<uint8_t>(c));
            for (int k : s.keys) Type(k);
            until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (OnScreen(s.marker) && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~Answers() { Join(); }
  void Join() {
    if (helper_.joinable()) helper_.join();
  }
  // How many steps saw their text; the screen as each step found it.
  int Seen() {
    Join();
    return seen_;
  }
  const std::string& ScreenAt(size_t step) {
    Join();
    return screens_.at(step);
  }

 private:
  static void Type(int code) {
    PushCode(code);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  static std::string Screen() {
    std::string all;
    for (int r = 0; r < ScreenRows; ++r) all += RowText(r, 0, ScreenCols) + "\n";
    return all;
  }
  int seen_ = 0;
  std::vector<std::string> screens_;
  std::thread helper_;
};

class AccountsTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    ClearScreen(PanelColour);
    FlushKeys();
    FlushMouse();
    Script().clear();
    ResetUiSwitches();
    ResetProgramSwitches();
    ResetAccountState();
    AccountEditorHooks() = AccountEditors{};
    CurrentServer.clear();
    ActiveTarget.clear();
    LanSetBackends({a});
    DosSetUncResolver([](std::string_view server, std::string_view share, std::string& host) -> APIRET {
      auto b = LanBackendFor(server);
      return b ? b->ResolveUnc(server, share, host) : ERROR_BAD_NETPATH;
    });
  }
  void TearDown() override {
    UsersScreenClose(screen);
    DosSetUncResolver(nullptr);
    LanSetBackends({});
    Script().clear();
    FlushKeys();
    DomainTest::TearDown();
  }
  void AddGroup(const std::string& name) {
    GROUP_INFO_1 g;
    g.grpi1_name = name;
    ASSERT_EQ(a->NetGroupAdd("", g, 4096), 0u) << name;
  }
  void Join(const std::string& group, const std::string& user) { ASSERT_EQ(a->NetGroupAddUser("", group, user), 0u); }
  void AddApp(const std::string& id, uint8_t type, const std::string& remark = "") {
    APP_INFO_3 app;
    app.app2_id = id;
    app.app2_remark = remark;
    app.app2_command = id + ".EXE";
    app.app2_app_type = type;
    ASSERT_EQ(NetAppAdd("", "", 3, app, 4096), 0u) << id;
  }
  USER_INFO_2 Read(const std::string& user) {
    USER_INFO_2 u;
    uint32_t avail = 0;
    EXPECT_EQ(NetUserGetInfo("", user, 8192, u, avail), 0u) << user;
    return u;
  }
  // The user's groups, sorted.
  std::vector<std::string> GroupsOf(const std::string& user) {
    std::vector<GROUP_INFO_0> groups;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(NetUserGetGroups("", user, 65000, groups, read, total), 0u) << user;
    std::vector<std::string> out;
    for (const GROUP_INFO_0& g : groups) out.push_back(g.grpi0_name);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string HostFile(const std::string& rel) {
    std::ifstream in(dir + "/c/" + rel, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The Users list of a query, opened (not run).
  bool OpenList(UserQuery& q) {
    UsersScreenForList(screen, q);
    return UsersScreenOpen(screen);
  }
  // Runs the open list with scripted keys; a refill it asks for is done.
  void Drive(std::initializer_list<int> keys) {
    for (int k : keys) SKey(k);
    int key = 0;
    RunScripted(screen.s.window, &key);
    if (screen.s.window->runState == LW_REFILL) UsersScreenRefill(screen);
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> ids;
    for (int i = 0; i < screen.s.window->entryCount; ++i) ids.push_back(screen.s.columns.RowAt(screen.s.window, i)->name);
    return ids;
  }
  std::vector<std::string> Marked() {
    std::vector<std::string> ids;
    for (int i = 0; i < screen.s.window->entryCount; ++i)
      if (ListWindowIsMarked(screen.s.window, i)) ids.push_back(screen.s.columns.RowAt(screen.s.window, i)->name);
    return ids;
  }
  UsersScreen screen;
};
