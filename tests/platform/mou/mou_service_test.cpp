// The mouse service: button state of SGR reports, clamping and the mask.
#include <gtest/gtest.h>

#include "platform/mou/mou.h"
#include "platform/vio/vio.h"

namespace {

// Feeds mouse reports (button code, column, row, release flag) to the service, then checks the
// events it queued. Drain empties the queue and asks for the count before each read, so no read
// meets an empty queue. Each test begins with a reset, as all share one service.
std::vector<MOUEVENTINFO> Drain() {
  std::vector<MOUEVENTINFO> events;
  MOUQUEINFO info;
  const uint16_t noWait = MOU_NOWAIT;
  for (MouGetNumQueEl(&info, 0); info.cEvents > 0; MouGetNumQueEl(&info, 0)) {
    MOUEVENTINFO ev;
    MouReadEventQue(&ev, &noWait, 0);
    events.push_back(ev);
  }
  return events;
}

TEST(MouService, ButtonsAndDragsGiveStateBits) {
  VioOpenMemory(25);
  MouMemoryReset();
  MouAcceptReport(2, 1, 1, false);   // right press
  MouAcceptReport(0, 1, 1, false);   // left press while right held
  // 32 marks motion and 32 + 0 names the left button, yet both motion bits are expected because
  // the right one is still held.
  MouAcceptReport(32, 2, 1, false);  // drag with both
  MouAcceptReport(2, 2, 1, true);
  MouAcceptReport(0, 2, 1, true);
  MouAcceptReport(35, 3, 1, false);  // motion without a button
  const auto ev = Drain();
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].fs, MOUSE_BN2_DOWN);
  EXPECT_EQ(ev[1].fs, MOUSE_BN1_DOWN | MOUSE_BN2_DOWN);
  EXPECT_EQ(ev[2].fs, MOUSE_MOTION_WITH_BN1_DOWN | MOUSE_MOTION_WITH_BN2_DOWN);
  EXPECT_EQ(ev[3].fs, MOUSE_BN1_DOWN);
  EXPECT_EQ(ev[4].fs, 0);
  EXPECT_EQ(ev[5].fs, MOUSE_MOTION);
}

TEST(MouService, DragOutsideIsClampedToTheScreen) {
  VioOpenMemory(25);
  MouMemoryReset();
  MouAcceptReport(0, 80, 25, false);
  // Reports count from 1 and events from 0, so on this 80 by 25 screen the point 300, 90 becomes
  // column 79, row 24.
  MouAcceptReport(32, 300, 90, false);
  MouAcceptReport(0, 300, 90, true);
  const auto ev = Drain();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[1].row, 24);
  EXPECT_EQ(ev[1].col, 79);
  EXPECT_EQ(ev[2].fs, 0);
}

TEST(MouService, MaskDropsMiddleButtonWithoutItsBits) {
  VioOpenMemory(25);
  MouMemoryReset();
  const uint16_t mask = 0x1F;
  ASSERT_EQ(MouSetEventMask(&mask, 0), NO_ERROR);
  MouAcceptReport(1, 5, 5, false);  // middle press
  // The press must not be queued at all, not even with empty state bits.
  EXPECT_TRUE(Drain().empty());
}

TEST(MouService, ScaleFactorsAreKept) {
  MouMemoryReset();
  const SCALEFACT set{16, 8};
  ASSERT_EQ(MouSetScaleFact(&set, 0), NO_ERROR);
  SCALEFACT got;
  MouGetScaleFact(&got, 0);
  EXPECT_EQ(got.rowScale, 16);
  EXPECT_EQ(got.colScale, 8);
  const SCALEFACT zero{0, 0};
  EXPECT_NE(MouSetScaleFact(&zero, 0), NO_ERROR);
}

}  // namespace
