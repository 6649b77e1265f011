// The input threads' steps that tests drive directly, and the seams of
// their start.  Used by core/runtime/input_threads.cpp and its tests.
#pragma once

#include <cstdint>

#include "platform/mou/mou_event.h"

// Double-click memory of the mouse event thread.
struct ClickState {
  bool armed = false;     // a press was seen and no drag since
  uint32_t lastTime = 0;  // time, row and column of the last event with a button down
  int lastRow = 99;
  int lastCol = 99;
};

// Within this many milliseconds, at the same cell, a second press is a
// double click.
constexpr uint32_t DOUBLE_CLICK_MS = 450;

// One mouse event as the mouse event thread handles it: publishes the
// pointer, the buttons and the double-click flags, and writes the event to
// the mouse ring unless it is motion without a button.
void MouseTrackEvent(ClickState& state, const MOUEVENTINFO& event);

// One key as the keyboard thread handles it: Ctrl-M becomes key 511, the
// key goes into the ring; Alt-X is not queued: it clears ProgramRunning
// and returns true (the caller then runs the exit).
bool KeyboardTakeKey(uint8_t ch, uint8_t scan, uint16_t shiftState);
// Publishes a shift state word (KBDSTF bits) as the four shift words.
void PublishShift(uint16_t state);

// Starts the clock, keyboard and mouse event threads on whatever backend
// is open (scripted input included).  StartInput calls it on a terminal.
void StartInputThreads(bool withMouse);
// What the keyboard thread runs after Alt-X; ExitProgram unless a test
// replaces it.  The handler may return (tests): the thread then ends.
void SetInputExitHandler(void (*handler)());
// How often the clock thread has redrawn the clock (tests).
int ClockRedrawCount();
