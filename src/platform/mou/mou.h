// Mouse services of the platform.
//
// On a terminal the mouse is the terminal's SGR mouse reporting: the
// keyboard reader decodes the reports and hands them to this service,
// which keeps the button state and turns each report into a MOUEVENTINFO
// (row and column 0-based cells, time stamp of QSV_MS_COUNT).  A terminal
// draws its own pointer, so there is no pointer to paint, and it reports
// cells, so the scale factors are kept and read back but move nothing.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/mou/mou_event.h"

using HMOU = uint16_t;

constexpr uint16_t MOU_NOWAIT = 0;
constexpr uint16_t MOU_WAIT = 1;

struct SCALEFACT {
  uint16_t rowScale = 0;
  uint16_t colScale = 0;
};

struct MOUQUEINFO {
  uint16_t cEvents = 0;
  uint16_t cmaxEvents = 0;
};

// Opens the mouse: on a terminal that reports one (every terminal type
// except the Linux console and "dumb"), or on scripted input.  Switches the
// terminal's mouse reporting on (button presses, releases and drags in the
// SGR form); the video service switches it off around child programs and on
// every restore.  ERROR_MOUSE_NO_DEVICE when there is no mouse.
APIRET MouOpen(const char* driver, HMOU* hmou);
// Switches mouse reporting off.
APIRET MouClose(HMOU hmou);
// wait: MOU_WAIT blocks until an event comes or MouWake; MOU_NOWAIT returns
// an event with fs 0 and time 0 when none waits.
APIRET MouReadEventQue(MOUEVENTINFO* event, const uint16_t* wait, HMOU hmou);
APIRET MouGetNumQueEl(MOUQUEINFO* info, HMOU hmou);
APIRET MouFlushQue(HMOU hmou);
APIRET MouGetScaleFact(SCALEFACT* scale, HMOU hmou);
APIRET MouSetScaleFact(const SCALEFACT* scale, HMOU hmou);
APIRET MouGetNumMickeys(uint16_t* mickeys, HMOU hmou);
APIRET MouGetNumButtons(uint16_t* buttons, HMOU hmou);
APIRET MouGetEventMask(uint16_t* mask, HMOU hmou);
APIRET MouSetEventMask(const uint16_t* mask, HMOU hmou);

// ---- Linux extensions ------------------------------------------------------
// Blocks until an event waits, MouWake, or maxMs (0xFFFFFFFF = no limit).
void MouWaitEvent(uint32_t maxMs);
// Ends a MouWaitEvent or MOU_WAIT read at once (shutdown).
void MouWake();
// One SGR report as the terminal sent it: button code (low bits 0 left,
// 1 middle, 2 right, 3 none; 32 motion), 1-based column and row, release.
// Presses outside the screen are dropped; drags and releases are clamped to
// it.  Called by the keyboard reader; tests call it as scripted input.
void MouAcceptReport(int button, int x, int y, bool release);
// Forgets events, buttons, mask and scale (tests).
void MouMemoryReset();
