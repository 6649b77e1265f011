// The input threads' steps: keys, Alt-X, double clicks, the clock, and the
// threads together on scripted input.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/runtime/input.h"
#include "core/runtime/input_threads.h"
#include "core/runtime/keys.h"
#include "platform/kbd/kbd.h"
#include "platform/mou/mou.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

class InputThreadSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    VioOpenMemory(25);
    ReadScreenGeometry();
    FlushKeys();
    FlushMouse();
    ProgramRunning = 1;
  }
  void TearDown() override {
    FlushKeys();
    FlushMouse();
    ProgramRunning = 1;
  }
};

TEST_F(InputThreadSteps, CtrlMBecomesKey511AndAltXIsNotQueued) {
  EXPECT_FALSE(KeyboardTakeKey(KEY_ENTER, 0x32, 0));
  EXPECT_EQ(GetKeySimple(""), KEY_CTRL_M);
  EXPECT_FALSE(KeyboardTakeKey(KEY_ENTER, 0x1C, KBDSTF_CONTROL));
  EXPECT_EQ(GetKeySimple(""), KEY_ENTER);  // a raw CR stays Enter
  EXPECT_EQ(CtrlDown.load(), 4);
  EXPECT_TRUE(KeyboardTakeKey(0, 0x2D, 0));
  EXPECT_EQ(ProgramRunning.load(), 0);
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(InputThreadSteps, ShiftStatePublished) {
  PublishShift(KBDSTF_LEFTSHIFT | KBDSTF_ALT);
  EXPECT_EQ(LeftShiftDown.load(), 2);
  EXPECT_EQ(RightShiftDown.load(), 0);
  EXPECT_EQ(AltDown.load(), 8);
  PublishShift(KBDSTF_RIGHTSHIFT);
  EXPECT_EQ(LeftShiftDown.load(), 0);
  EXPECT_EQ(RightShiftDown.load(), 1);
  PublishShift(0);
}

MOUEVENTINFO Ev(uint16_t fs, uint32_t time, int row, int col) {
  MOUEVENTINFO e;
  e.fs = fs;
  e.time = time;
  e.row = static_cast<int16_t>(row);
  e.col = static_cast<int16_t>(col);
  return e;
}

struct ClickCase {
  const char* name;
  std::vector<MOUEVENTINFO> events;
  int double1;
  int double2;
};

TEST_F(InputThreadSteps, DoubleClickRule) {
  const ClickCase cases[] = {
      {"300 ms apart", {Ev(4, 1000, 5, 5), Ev(0, 1100, 5, 5), Ev(4, 1300, 5, 5)}, 1, 0},
      {"and the release after it keeps the flag",
       {Ev(4, 1000, 5, 5), Ev(0, 1100, 5, 5), Ev(4, 1300, 5, 5), Ev(0, 1350, 5, 5)}, 1, 0},
      {"500 ms apart", {Ev(4, 1000, 5, 5), Ev(0, 1100, 5, 5), Ev(4, 1500, 5, 5)}, 0, 0},
      {"another cell", {Ev(4, 1000, 5, 5), Ev(0, 1100, 5, 5), Ev(4, 1300, 5, 6)}, 0, 0},
      {"a drag between",
       {Ev(4, 1000, 5, 5), Ev(2, 1050, 5, 6), Ev(2, 1080, 5, 5), Ev(0, 1100, 5, 5), Ev(4, 1300, 5, 5)}, 0, 0},
      {"button 2", {Ev(0x10, 1000, 2, 2), Ev(0, 1100, 2, 2), Ev(0x10, 1200, 2, 2)}, 0, 1},
      {"third press starts again",
       {Ev(4, 1000, 5, 5), Ev(0, 1050, 5, 5), Ev(4, 1100, 5, 5), Ev(0, 1150, 5, 5), Ev(4, 1200, 5, 5)}, 0, 0},
  };
  for (const ClickCase& c : cases) {
    ClickState state;
    DoubleClick1 = DoubleClick2 = 0;
    for (const MOUEVENTINFO& e : c.events) MouseTrackEvent(state, e);
    EXPECT_EQ(DoubleClick1.load(), c.double1) << c.name;
    EXPECT_EQ(DoubleClick2.load(), c.double2) << c.name;
  }
  FlushMouse();
}

TEST_F(InputThreadSteps, MotionWithoutButtonMovesThePointerOnly) {
  ClickState state;
  MouseTrackEvent(state, Ev(MOUSE_MOTION, 10, 7, 8));
  EXPECT_FALSE(MouseAvailable());
  EXPECT_EQ(PointerRow.load(), 7);
  EXPECT_EQ(PointerCol.load(), 8);
  MouseTrackEvent(state, Ev(MOUSE_BN1_DOWN, 20, 7, 8));
  EXPECT_TRUE(MouseAvailable());
  EXPECT_EQ(Button1Down.load(), 1);
  MouseTrackEvent(state, Ev(0, 30, 7, 8));
  EXPECT_EQ(Button1Down.load(), 0);
}

std::atomic<int> ExitCalls{0};
void CountExit() { ++ExitCalls; }

// Waits (bounded) until cond holds.
template <typename F>
bool Eventually(F cond) {
  for (int i = 0; i < 500; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return cond();
}

TEST_F(InputThreadSteps, ThreadsOnScriptedInput) {
  KbdMemoryReset();
  MouMemoryReset();
  ExitCalls = 0;
  SetInputExitHandler(CountExit);
  StartInputThreads(true);
  EXPECT_TRUE(MouseActive);

  KbdMemoryFeed("\x1b[Aj");
  EXPECT_EQ(GetKey("", nullptr, 5000), KEY_UP);
  EXPECT_EQ(GetKey("@!", nullptr, 5000), 'J');

  KbdMemoryFeed("\x1b[<0;10;4M");
  MOUEVENTINFO ev;
  EXPECT_EQ(GetKey("", &ev, 5000), 0);
  EXPECT_EQ(ev.fs, MOUSE_BN1_DOWN);
  EXPECT_EQ(ev.row, 3);
  EXPECT_EQ(ev.col, 9);

  // The speed keys halve and double the stored scale.
  SCALEFACT scale;
  MouGetScaleFact(&scale, 0);
  MouseSetup(KEY_MOUSE_FASTER, false);
  SCALEFACT faster;
  MouGetScaleFact(&faster, 0);
  EXPECT_EQ(faster.colScale, scale.colScale / 2);
  MouseSetup(KEY_MOUSE_SLOWER, false);
  MouGetScaleFact(&faster, 0);
  EXPECT_EQ(faster.colScale, scale.colScale);

  // Holding input stops the keyboard thread at its next read.
  HoldInput();
  KbdMemoryFeed("q");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(KeyAvailable());
  ReleaseInput();
  EXPECT_EQ(GetKey("", nullptr, 5000), 'q');

  // The clock shows the time in row 0 from column 63.
  EXPECT_TRUE(Eventually([] { return ReadChar(0, 65) == '.' && ReadChar(0, 74) == ':'; }));

  KbdMemoryFeed("\x1bx");
  EXPECT_TRUE(Eventually([] { return ExitCalls.load() == 1; }));
  EXPECT_EQ(ProgramRunning.load(), 0);
  EXPECT_FALSE(KeyAvailable());
  StopInput();
  EXPECT_FALSE(MouseActive);
  SetInputExitHandler(nullptr);
}

// The way out while a screen holds input locks and waits for a key (the
// ASCII table and the user's screen hold the screen lock; a child program
// holds all four): the stop ends within a bounded time, whether Alt-X on
// the keyboard thread or a signal on another thread asks for it.
std::atomic<bool> StoppedByExit{false};
void StopAsExitDoes() {
  StopInput();
  StoppedByExit = true;
}

TEST_F(InputThreadSteps, ExitNeverWaitsOnALockAScreenHoldsWhileWaitingForAKey) {
  struct Case {
    const char* name;
    bool holdAll;  // HoldInput instead of the screen lock alone
    bool altX;     // typed Alt-X instead of a stop from another thread
  };
  const Case cases[] = {
      {"screen lock, Alt-X", false, true},
      {"screen lock, signal", false, false},
      {"all input locks, signal", true, false},
  };
  for (const Case& c : cases) {
    KbdMemoryReset();
    MouMemoryReset();
    FlushKeys();
    ProgramRunning = 1;
    StoppedByExit = false;
    SetInputExitHandler(StopAsExitDoes);
    StartInputThreads(true);
    std::atomic<bool> holding{false};
    std::thread screen([&] {
      if (c.holdAll) HoldInput();
      else ScreenLock.lock();
      holding = true;
      GetKeySimple("");
      if (c.holdAll) ReleaseInput();
      else ScreenLock.unlock();
    });
    ASSERT_TRUE(Eventually([&] { return holding.load(); })) << c.name;
    // Long enough for the clock to come to the lock at least once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread signal;
    if (c.altX) KbdMemoryFeed("\x1bx");
    else signal = std::thread(StopAsExitDoes);
    EXPECT_TRUE(Eventually([] { return StoppedByExit.load(); })) << c.name;
    EXPECT_EQ(ProgramRunning.load(), 0) << c.name;
    PushKey('q', 0x10);  // lets the screen go
    screen.join();
    if (signal.joinable()) signal.join();
    StopInput();
  }
  SetInputExitHandler(nullptr);
  ProgramRunning = 1;
}

}  // namespace
