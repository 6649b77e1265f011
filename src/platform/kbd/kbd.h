// Keyboard services of the platform.
//
// Keys arrive as the old keyboard's (character, scan code) pairs: a plain
// character with the scan code of its key, an extended key as character 0
// with its scan code (F1 0x3B, Up 0x48, Alt-X 0x2D, ...).  On a terminal
// one reader owns the tty: it decodes whole escape sequences (cursor and
// function keys with their modifiers, ESC-prefix Alt, modifyOtherKeys, the
// kitty keyboard protocol and SGR mouse reports, which go to the mouse
// service) before it hands out anything.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

using HKBD = uint16_t;

constexpr uint16_t IO_WAIT = 0;
constexpr uint16_t IO_NOWAIT = 1;

// fbStatus: a complete key was returned.
constexpr uint8_t KBDTRF_FINAL_CHAR_IN = 0x40;

// Shift state bits of KBDKEYINFO::fsState and KBDINFO::fsState.
constexpr uint16_t KBDSTF_RIGHTSHIFT = 0x0001;
constexpr uint16_t KBDSTF_LEFTSHIFT = 0x0002;
constexpr uint16_t KBDSTF_CONTROL = 0x0004;
constexpr uint16_t KBDSTF_ALT = 0x0008;

struct KBDKEYINFO {
  uint8_t chChar = 0;
  uint8_t chScan = 0;
  uint8_t fbStatus = 0;
  uint8_t bNlsShift = 0;
  uint16_t fsState = 0;  // shift state when the key came
  uint32_t time = 0;     // milliseconds (QSV_MS_COUNT)
};

// 10 bytes in the old layout.
struct KBDINFO {
  uint16_t cb = 10;
  uint16_t fsMask = 0;
  uint16_t chTurnAround = 0;
  uint16_t fsInterim = 0;
  uint16_t fsState = 0;
};

// Returns the next key.  IO_NOWAIT: fbStatus has KBDTRF_FINAL_CHAR_IN only
// when a key was there.  IO_WAIT blocks until a key comes or KbdWake.
APIRET KbdCharIn(KBDKEYINFO* key, uint16_t wait, HKBD hkbd = 0);
// The shift state now: from the kitty keyboard protocol's press and release
// events, from the Linux console, else the latched quick-search mode
// (KbdQuickSearchKey) as left Shift.
APIRET KbdGetStatus(KBDINFO* info, HKBD hkbd = 0);
// Drops the keys decoded but not yet taken.
APIRET KbdFlushBuffer(HKBD hkbd = 0);

// ---- Linux extensions ------------------------------------------------------
// The key that latches the quick-search mode where no shift state can be
// read (Ctrl-Q, character 17).  It is not handed out; Esc (also swallowed),
// any extended key, the same key again or KBD_LATCH_PAUSE_MS without a key
// leave the mode.
constexpr uint8_t KBD_LATCH_CHAR = 17;
constexpr uint8_t KBD_LATCH_SCAN = 0x10;
constexpr uint32_t KBD_LATCH_PAUSE_MS = 3000;
// Whether the latch is on now (its pause counted).
bool KbdLatched();

// Opens the keyboard on the terminal of the video service (after
// VioOpenTerminal), or on scripted input when the video service has no
// terminal.  Switches on the terminal's mouse reporting and keyboard
// protocols (the video service switches them off around child programs and
// on every restore).  Idempotent.
void KbdOpen();
// Switches the terminal modes off again and closes the reader.  Idempotent.
void KbdClose();
// Whether the keyboard reads a terminal (false: scripted input).
bool KbdIsTerminal();
// Blocks until input may be there: tty bytes, scripted bytes, a decoder or
// latch timer that ran out, KbdWake, or maxMs (0xFFFFFFFF = no limit).
// Never reads; the caller takes its keyboard lock and calls KbdCharIn.
// Returns true when KbdWake ended the wait.
bool KbdWaitInput(uint32_t maxMs);
// Ends a KbdWaitInput or IO_WAIT read at once (shutdown).
void KbdWake();
// Scripted input (memory backend): bytes as a terminal would send them.
void KbdMemoryFeed(std::string_view bytes);
// Scripted input: forgets keys, bytes, modifiers and the latch (tests).
void KbdMemoryReset();
