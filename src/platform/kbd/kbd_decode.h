// Terminal input decoding: the bytes a terminal sends become the old
// keyboard's (character, scan code) pairs, mouse reports and modifier
// changes.  Pure functions over a small decoder record, shared by the
// terminal reader and its tests.  Platform-internal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A lone ESC becomes Esc after this much silence; an ESC followed by more
// bytes within it starts a sequence or an Alt key.
constexpr uint32_t KBD_ESC_DELAY_MS = 50;

// Scan code of the Shift-Enter pair (character 0) that terminals without
// a readable shift state deliver; the input layer returns it as key 2001.
constexpr uint8_t KBD_SCAN_SHIFT_ENTER = 0xFE;

enum class KbdEventKind : uint8_t { KEY, MOUSE, MODIFIERS, KITTY_REPLY };

struct KbdEvent {
  KbdEventKind kind = KbdEventKind::KEY;
  uint8_t ch = 0;        // KEY: character (0 for extended keys)
  uint8_t scan = 0;      // KEY: scan code
  uint16_t shift = 0;    // KEY: modifiers the sequence carried; MODIFIERS: the new state
                         // (KBDSTF_* bits)
  bool shiftKnown = false;  // KEY: the sequence itself carried modifiers
  // MOUSE: the SGR report as sent: button code, 1-based column and row,
  // release (final 'm').
  int button = 0;
  int x = 0;
  int y = 0;
  bool release = false;
};

struct KbdDecoder {
  std::string pending;         // bytes of a sequence not yet complete
  uint32_t pendingSince = 0;   // when its last byte arrived
  bool kitty = false;          // the terminal answered the keyboard protocol query
  uint16_t kittyState = 0;     // modifiers held, from the protocol's press/release events
};

// Decodes bytes that arrived at nowMs.  A pending sequence whose silence
// already exceeds KBD_ESC_DELAY_MS is resolved first, so bytes that come
// later never join it.
void KbdDecode(KbdDecoder& d, std::string_view bytes, uint32_t nowMs, std::vector<KbdEvent>& out);
// Resolves a pending sequence once KBD_ESC_DELAY_MS of silence passed: a
// lone ESC is Esc, a truncated sequence is dropped without a key.
void KbdDecodeIdle(KbdDecoder& d, uint32_t nowMs, std::vector<KbdEvent>& out);
// Milliseconds until KbdDecodeIdle has something to resolve; -1 when
// nothing is pending.
int KbdDecodeWaitMs(const KbdDecoder& d, uint32_t nowMs);
