// The keyboard service on scripted input: decoded keys, the quick-search
// latch, and mouse reports handed to the mouse service.
#include <gtest/gtest.h>

#include <thread>

#include "platform/kbd/kbd.h"
#include "platform/kbd/kbd_decode.h"
#include "platform/mou/mou.h"
#include "platform/vio/vio.h"

namespace {

class KbdService : public ::testing::Test {
 protected:
  void SetUp() override {
    VioOpenMemory(25);
    KbdMemoryReset();
    MouMemoryReset();
  }
  // The next key's (character, scan), or (-1, -1) when none.
  static std::pair<int, int> Next(uint16_t* shift = nullptr) {
    KBDKEYINFO key;
    KbdCharIn(&key, IO_NOWAIT);
    if (!(key.fbStatus & KBDTRF_FINAL_CHAR_IN)) return {-1, -1};
    if (shift != nullptr) *shift = key.fsState;
    return {key.chChar, key.chScan};
  }
  static uint16_t Shift() {
    KBDINFO info;
    KbdGetStatus(&info);
    return info.fsState;
  }
};

TEST_F(KbdService, ScriptedBytesBecomeKeys) {
  KbdMemoryFeed("\x1b[Aq\r");
  EXPECT_EQ(Next(), std::make_pair(0, 0x48));
  EXPECT_EQ(Next(), std::make_pair('q' + 0, 0x10));
  EXPECT_EQ(Next(), std::make_pair(13, 0x1C));
  EXPECT_EQ(Next(), std::make_pair(-1, -1));
}

TEST_F(KbdService, LatchStandsInForLeftShift) {
  uint16_t shift = 0;
  KbdMemoryFeed("\x11re");
  EXPECT_EQ(Next(&shift), std::make_pair('r' + 0, 0x13));
  EXPECT_EQ(shift, KBDSTF_LEFTSHIFT);
  EXPECT_EQ(Next(&shift).first, 'e');
  EXPECT_EQ(shift, KBDSTF_LEFTSHIFT);
  EXPECT_EQ(Shift(), KBDSTF_LEFTSHIFT);
  // An extended key leaves the mode and still arrives.
  KbdMemoryFeed("\x1b[B");
  EXPECT_EQ(Next(&shift), std::make_pair(0, 0x50));
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(Shift(), 0);
}

TEST_F(KbdService, EscLeavesLatchWithoutAKey) {
  KbdMemoryFeed("\x11" "a");
  EXPECT_EQ(Next().first, 'a');
  KbdMemoryFeed("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(KBD_ESC_DELAY_MS + 20));
  EXPECT_EQ(Next(), std::make_pair(-1, -1));  // the Esc only ended the mode
  EXPECT_EQ(Shift(), 0);
  KbdMemoryFeed("\x11\x11");  // the latch key again also leaves it
  EXPECT_EQ(Next(), std::make_pair(-1, -1));
  EXPECT_EQ(Shift(), 0);
}

TEST_F(KbdService, KittyStateReplacesLatch) {
  KbdMemoryFeed("\x1b[?15u\x1b[57441;2u");
  EXPECT_EQ(Next(), std::make_pair(-1, -1));
  EXPECT_EQ(Shift(), KBDSTF_LEFTSHIFT);
  KbdMemoryFeed("\x1b[57441;1:3u\x11");
  EXPECT_EQ(Next().first, 17);  // no latch: Ctrl-Q is an ordinary key
  EXPECT_EQ(Shift(), 0);
}

TEST_F(KbdService, MouseReportsReachTheMouseService) {
  KbdMemoryFeed("\x1b[<0;5;3M\x1b[<32;6;3M\x1b[<0;6;3m\x1b[<0;200;3M\x1b[<0;200;3m");
  EXPECT_EQ(Next(), std::make_pair(-1, -1));
  MOUQUEINFO info;
  MouGetNumQueEl(&info, 0);
  ASSERT_EQ(info.cEvents, 3);  // the press beyond column 80 and its release are dropped
  MOUEVENTINFO ev;
  const uint16_t noWait = MOU_NOWAIT;
  MouReadEventQue(&ev, &noWait, 0);
  EXPECT_EQ(ev.fs, MOUSE_BN1_DOWN);
  EXPECT_EQ(ev.row, 2);
  EXPECT_EQ(ev.col, 4);
  MouReadEventQue(&ev, &noWait, 0);
  EXPECT_EQ(ev.fs, MOUSE_MOTION_WITH_BN1_DOWN);
  EXPECT_EQ(ev.col, 5);
  MouReadEventQue(&ev, &noWait, 0);
  EXPECT_EQ(ev.fs, 0);
}

TEST_F(KbdService, CtrlClickShowsControlInShiftState) {
  KbdMemoryFeed("\x1b[<16;5;3M");
  Next();
  EXPECT_EQ(Shift(), KBDSTF_CONTROL);
  KbdMemoryFeed("x");
  Next();
  EXPECT_EQ(Shift(), 0);
}

TEST_F(KbdService, WaitEndsOnWake) {
  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    KbdWake();
  });
  EXPECT_TRUE(KbdWaitInput(0xFFFFFFFFu));
  waker.join();
}

}  // namespace
