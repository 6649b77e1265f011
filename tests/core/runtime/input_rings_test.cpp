// The key and mouse rings and GetKey.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

namespace {

// Feeds the key and mouse rings by hand and reads them back, mostly through GetKey, which applies
// a filter, waits up to a time limit and reports mouse events through an optional record. The
// rings are shared by the whole program, so the fixture flushes them before and after each test.
// The last two tests bring in further threads, to check that blocked readers wake up and that
// HoldInput really keeps others out.
class InputRings : public ::testing::Test {
 protected:
  void SetUp() override {
    VioOpenMemory(25);
    ReadScreenGeometry();
    FlushKeys();
    FlushMouse();
  }
  void TearDown() override {
    FlushKeys();
    FlushMouse();
  }
};

TEST_F(InputRings, FullKeyRingKeepsTheLastThirty) {
  // Forty keys go into a ring of thirty, so the ten oldest drop out and '0' + 10 is the first one
  // left. No character here is 0 or 0xE0, which would make it an extended key.
  for (int i = 0; i < 40; ++i) PushKey(static_cast<uint8_t>('0' + i), 0);
  std::vector<int> got;
  while (KeyAvailable()) got.push_back(GetKeySimple(""));
  ASSERT_EQ(got.size(), 30u);
  EXPECT_EQ(got.front(), '0' + 10);
  EXPECT_EQ(got.back(), '0' + 39);
}

TEST_F(InputRings, FullMouseRingKeepsTheLastThirty) {
  for (int i = 0; i < 35; ++i) {
    MOUEVENTINFO ev;
    ev.fs = MOUSE_BN1_DOWN;
    ev.row = static_cast<int16_t>(i);
    PushMouseEvent(ev);
  }
  MOUEVENTINFO ev;
  EXPECT_EQ(GetKey("", &ev, 0), 0);
  EXPECT_EQ(ev.row, 5);
  // Starts at 1 because GetKey has already taken the event with row 5.
  int n = 1;
  while (TakeMouseEvent(ev)) ++n;
  EXPECT_EQ(n, 30);
  // The call that ended the loop found nothing and left the record as it was, so it still holds
  // the last event.
  EXPECT_EQ(ev.row, 34);
}

struct FilterCase {
  const char* spec;
  // Character and scan code pairs, pushed in this order; the filter drops those it refuses until
  // one passes.
  std::vector<std::pair<uint8_t, uint8_t>> keys;
  int expected;
};

// Filters may change a key as well as refuse it: "@!" turns 'a' into 'A', and "@Y" takes 'j' as
// 'Y'. Parts can be joined, so "@!$ABC" turns 'c' into 'C' and accepts it.
TEST_F(InputRings, GetKeyFilters) {
  const FilterCase cases[] = {
      {"@!", {{'a', 0x1E}}, 'A'},
      {"", {{'a', 0x1E}}, 'a'},
      {"@9", {{'a', 0x1E}, {'x', 0x2D}, {'7', 0x08}}, '7'},
      {"@X", {{'1', 0x02}, {'-', 0x0C}, {'q', 0x10}}, 'q'},
      {"@X", {{'5', 0x06}, {0x84, 0}}, 0x84},  // a code-page letter
      {"@Y", {{'x', 0x2D}, {'j', 0x24}}, 'Y'},
      {"@Y", {{'J', 0x24}}, 'Y'},
      {"@Y", {{'n', 0x31}}, 'N'},
      {"$ABC", {{'x', 0x2D}, {'B', 0x30}}, 'B'},
      {"@!$ABC", {{'c', 0x2E}}, 'C'},
      {"@9", {{0, 0x3B}}, KEY_F1},   // extended keys pass every filter
      {"@9", {{0xE0, 0x48}}, KEY_UP},
      {"@Y", {{KEY_ESC, 0x01}}, KEY_ESC},   // and so does Esc
      {"", {{0, 0xFE}}, KEY_SHIFT_ENTER},
  };
  for (const FilterCase& c : cases) {
    FlushKeys();
    for (const auto& [ch, scan] : c.keys) PushKey(ch, scan);
    // The time limit makes a wrongly refused key show up as 0 instead of blocking the test.
    EXPECT_EQ(GetKey(c.spec, nullptr, 1000), c.expected) << c.spec;
  }
}

TEST_F(InputRings, GetKeyTimesOutWithNothing) {
  MOUEVENTINFO ev;
  ev.fs = 7;
  EXPECT_EQ(GetKey("", &ev, 30), 0);
  EXPECT_EQ(ev.fs, 0);  // cleared for the caller
}

TEST_F(InputRings, GetKeyTimesOutWhenOnlyRefusedKeysCome) {
  PushKey('a', 0x1E);
  EXPECT_EQ(GetKey("@9", nullptr, 30), 0);
  // The refused key has been used up, not put back for a later call with a wider filter.
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(InputRings, MouseEventComesBeforeKeys) {
  PushKey('a', 0x1E);
  MOUEVENTINFO in;
  in.fs = MOUSE_BN1_DOWN;
  in.row = 3;
  in.col = 9;
  PushMouseEvent(in);
  MOUEVENTINFO out;
  // The key was pushed first, yet the mouse event wins; 'a' stays in its ring for the next call.
  EXPECT_EQ(GetKey("", &out, 0), 0);
  EXPECT_EQ(out.row, 3);
  EXPECT_EQ(out.col, 9);
  EXPECT_EQ(GetKey("", &out, 0), 'a');
  // Without an event record the mouse ring is left alone.
  PushMouseEvent(in);
  PushKey('b', 0x30);
  EXPECT_EQ(GetKeySimple(""), 'b');
  EXPECT_TRUE(MouseAvailable());
}

TEST_F(InputRings, EscPendingEmptiesTheRingOnlyWhenEscWaits) {
  PushKey('a', 0x1E);
  PushKey('b', 0x30);
  EXPECT_FALSE(EscPending());
  EXPECT_EQ(GetKeySimple(""), 'a');
  PushKey(KEY_ESC, 0x01);
  PushKey('c', 0x2E);
  // The ring now holds 'b', Esc and 'c'. Esc is found behind 'b', and the keys on both sides of it
  // go too.
  EXPECT_TRUE(EscPending());
  EXPECT_FALSE(KeyAvailable());
}

// A producer hands keys one at a time to a consumer blocked in GetKey; a
// lost wake-up leaves the consumer waiting for its time limit.
TEST_F(InputRings, NoWakeUpIsLostUnderAProducerThread) {
  constexpr int ROUNDS = 3000;
  std::atomic<int> taken{0};
  std::thread producer([&] {
    for (int i = 0; i < ROUNDS; ++i) {
      while (taken.load() < i) std::this_thread::yield();
      // Takes turns between the rings, as a push into either one must wake the same GetKey.
      if (i % 2 == 0) {
        PushKey(static_cast<uint8_t>('a' + i % 26), 0);
      } else {
        MOUEVENTINFO ev;
        ev.fs = MOUSE_BN1_DOWN;
        ev.row = static_cast<int16_t>(i % 25);
        PushMouseEvent(ev);
      }
    }
  });
  int timeouts = 0;
  for (int i = 0; i < ROUNDS; ++i) {
    MOUEVENTINFO ev;
    const int key = GetKey("", &ev, 10000);
    // Key 0 alone is no time-out, since a mouse event returns 0 as well; only an empty record
    // beside it shows that nothing came.
    if (key == 0 && ev.fs == 0) ++timeouts;
    taken.store(i + 1);
  }
  producer.join();
  EXPECT_EQ(timeouts, 0);
}

TEST_F(InputRings, HoldInputTakesTheFourLocks) {
  HoldInput();
  std::atomic<bool> got{false};
  std::thread other([&] {
    // Tried from another thread, because the question is whether HoldInput shuts out everyone but
    // its caller.
    got = KbdLock.try_lock();
    if (got) KbdLock.unlock();
  });
  other.join();
  EXPECT_FALSE(got.load());
  ReleaseInput();
  std::thread again([&] {
    got = ScreenLock.try_lock() && MouseQueueLock.try_lock();
    if (got) {
      ScreenLock.unlock();
      MouseQueueLock.unlock();
    }
  });
  again.join();
  EXPECT_TRUE(got.load());
}

}  // namespace
