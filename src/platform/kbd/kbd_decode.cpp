// The one table that turns terminal input into the old keyboard's keys.
//
// Terminals send keys in several dialects: xterm (CSI 1;m X, CSI n;m ~,
// SS3 X, modifyOtherKeys CSI 27;m;c ~), rxvt (CSI n $ ^ @, CSI a..d,
// SS3 a..d), the Linux console (CSI [ A..E, CSI 25~..34~ for shifted
// function keys), tmux (the xterm forms, CSI c;m u with extended keys) and
// the kitty keyboard protocol (CSI c:s;m:e u, press/repeat/release).  Each
// is reduced here to a logical key and a modifier set, and the logical key
// to the scan code the old keyboard gave for that combination.
#include "platform/kbd/kbd_decode.h"

#include <array>

#include "platform/dos/cp437.h"
#include "platform/kbd/kbd.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t MAX_SEQUENCE = 64;  // longer "sequences" are garbage

// Modifier set of a sequence, decoded from the xterm parameter (1 + bits).
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;

// Logical non-character keys.
enum Key : int {
  K_NONE,
  K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
  K_HOME, K_UP, K_PGUP, K_LEFT, K_CENTRE, K_RIGHT, K_END, K_DOWN, K_PGDN, K_INS, K_DEL,
  K_BACKTAB,
  K_COUNT
};

// Scan codes of the old keyboard: plain, with Shift, with Ctrl, with Alt
// (0: the combination gives the plain key).
struct ScanRow {
  uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<ScanRow, K_COUNT> SCANS = {{
    {0, 0, 0, 0},
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4C, 0x4C, 0x8F, 0},     // keypad centre
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x0F, 0x0F, 0x0F, 0x0F},  // Shift-Tab
}};

// Scan code of the key that types an ASCII character (US layout), 0 when
// no key types it.
constexpr std::array<uint8_t, 128> ASCII_SCAN = [] {
  std::array<uint8_t, 128> t{};
  const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
  for (int r = 0; r < 4; ++r)
    for (int i = 0; rows[r][i] != 0; ++i) {
      t[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(first[r] + i);
      t[static_cast<uint8_t>(shifted[r][i])] = static_cast<uint8_t>(first[r] + i);
    }
  t['\\'] = t['|'] = 0x2B;
  t[' '] = 0x39;
  return t;
}();

// The character Shift gives on a US keyboard.
uint8_t ShiftedAscii(uint8_t c) {
  static constexpr char plain[] = "1234567890-=[];'`\\,./";
  static constexpr char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  for (int i = 0; plain[i] != 0; ++i)
    if (plain[i] == c) return static_cast<uint8_t>(shifted[i]);
  return c;
}

// The unshifted character of a key (for Ctrl and Alt, which act on keys).
uint8_t BaseAscii(uint8_t c) {
  static constexpr char plain[] = "1234567890-=[];'`\\,./";
  static constexpr char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  for (int i = 0; shifted[i] != 0; ++i)
    if (shifted[i] == c) return static_cast<uint8_t>(plain[i]);
  return c;
}

uint16_t OldShift(int mods) {
  uint16_t s = 0;
  if (mods & MOD_SHIFT) s |= KBDSTF_LEFTSHIFT;
  if (mods & MOD_CTRL) s |= KBDSTF_CONTROL;
  if (mods & MOD_ALT) s |= KBDSTF_ALT;
  return s;
}

void EmitKey(std::vector<KbdEvent>& out, uint8_t ch, uint8_t scan, int mods, bool known) {
  KbdEvent e;
  e.kind = KbdEventKind::KEY;
  e.ch = ch;
  e.scan = scan;
  e.shift = OldShift(mods);
  e.shiftKnown = known;
  out.push_back(e);
}

void EmitLogical(std::vector<KbdEvent>& out, int key, int mods, bool known) {
  if (key <= K_NONE || key >= K_COUNT) return;
  const ScanRow& row = SCANS[key];
  uint8_t scan = row.plain;
  if ((mods & MOD_ALT) && row.alt) scan = row.alt;
  else if ((mods & MOD_CTRL) && row.ctrl) scan = row.ctrl;
  else if ((mods & MOD_SHIFT) && row.shift) scan = row.shift;
  EmitKey(out, 0, scan, mods, known);
}

// A character key with modifiers (code is the key's Unicode character,
// shifted the character Shift gives, 0 when unknown).
void EmitCharacter(std::vector<KbdEvent>& out, uint32_t code, uint32_t shifted, int mods,
                   bool known) {
  switch (code) {
    case 13:
      if (mods & MOD_ALT) return EmitKey(out, 0, 0x1C, mods, known);
      if (mods & MOD_CTRL) return EmitKey(out, 10, 0x1C, mods, known);
      if (mods & MOD_SHIFT) return EmitKey(out, 0, KBD_SCAN_SHIFT_ENTER, mods, known);
      return EmitKey(out, 13, 0x1C, mods, known);
    case 9:
      if (mods & MOD_ALT) return EmitKey(out, 0, 0xA5, mods, known);
      if (mods & MOD_CTRL) return EmitKey(out, 0, 0x94, mods, known);
      if (mods & MOD_SHIFT) return EmitKey(out, 0, 0x0F, mods, known);
      return EmitKey(out, 9, 0x0F, mods, known);
    case 27:
      return EmitKey(out, (mods & MOD_ALT) ? 0 : 27, 0x01, mods, known);
    case 8:
    case 127:
      if (mods & MOD_ALT) return EmitKey(out, 0, 0x0E, mods, known);
      return EmitKey(out, (mods & MOD_CTRL) ? 127 : 8, 0x0E, mods, known);
    default:
      break;
  }
  if (code >= 0x80) {
    const auto byte = UnicodeToCp437(static_cast<char32_t>(code));
    if (byte) EmitKey(out, *byte, 0, mods, known);
    return;
  }
  if (code < 0x20 || code == 0x7F) return;
  const uint8_t base = BaseAscii(static_cast<uint8_t>(code));
  const uint8_t scan = ASCII_SCAN[base];
  if (mods & MOD_ALT) {
    if (base >= 'a' && base <= 'z') return EmitKey(out, 0, scan, mods, known);
    if (base >= '1' && base <= '9') return EmitKey(out, 0, static_cast<uint8_t>(0x78 + base - '1'), mods, known);
    if (base == '0') return EmitKey(out, 0, 0x81, mods, known);
    if (base == '-') return EmitKey(out, 0, 0x82, mods, known);
    if (base == '=') return EmitKey(out, 0, 0x83, mods, known);
    if (base == ' ') return EmitKey(out, ' ', 0x39, mods, known);
    if (scan) return EmitKey(out, 0, scan, mods, known);
    return;
  }
  if (mods & MOD_CTRL) {
    if (base >= 'a' && base <= 'z') {
      // Ctrl-M keeps its own scan code so that it stays apart from Enter.
      return EmitKey(out, static_cast<uint8_t>(base - 'a' + 1), scan, mods, known);
    }
    switch (base) {
      case '2': return EmitKey(out, 0, 0x03, mods, known);
      case '6': return EmitKey(out, 0x1E, 0x07, mods, known);
      case '-': return EmitKey(out, 0x1F, 0x0C, mods, known);
      case '[': return EmitKey(out, 0x1B, 0x1A, mods, known);
      case ']': return EmitKey(out, 0x1D, 0x1B, mods, known);
      case '\\': return EmitKey(out, 0x1C, 0x2B, mods, known);
      case ' ': return EmitKey(out, ' ', 0x39, mods, known);
      default: return;  // the old keyboard gave nothing for these
    }
  }
  uint8_t ch = static_cast<uint8_t>(code);
  if (mods & MOD_SHIFT) ch = shifted >= 0x20 && shifted < 0x7F ? static_cast<uint8_t>(shifted)
                                                               : ShiftedAscii(base);
  EmitKey(out, ch, ASCII_SCAN[ch], mods, known);
}

// A single byte below 0x80, no ESC.
void EmitByte(std::vector<KbdEvent>& out, uint8_t b) {
  switch (b) {
    case 0x0D: return EmitKey(out, 13, 0x1C, 0, false);  // raw CR is always Enter
    case 0x0A: return EmitKey(out, 10, 0x1C, 0, false);  // Ctrl-Return
    case 0x09: return EmitKey(out, 9, 0x0F, 0, false);
    // Terminals send Backspace as DEL or as ^H; both are the Backspace key.
    // Ctrl-H proper comes only as a sequence (modifyOtherKeys, kitty).
    case 0x7F: return EmitKey(out, 8, 0x0E, 0, false);
    case 0x08: return EmitKey(out, 8, 0x0E, 0, false);
    case 0x00: return EmitKey(out, 0, 0x03, 0, false);   // Ctrl-Space, Ctrl-2
    case 0x1C: return EmitKey(out, 0x1C, 0x2B, 0, false);
    case 0x1D: return EmitKey(out, 0x1D, 0x1B, 0, false);
    case 0x1E: return EmitKey(out, 0x1E, 0x07, 0, false);
    case 0x1F: return EmitKey(out, 0x1F, 0x0C, 0, false);
    default: break;
  }
  if (b < 0x20) return EmitKey(out, b, ASCII_SCAN['a' + b - 1], 0, false);
  EmitKey(out, b, ASCII_SCAN[b], 0, false);
}

// ESC followed by one byte: the Alt key of that byte.
void EmitAltByte(std::vector<KbdEvent>& out, uint8_t b) {
  if (b == 0x0D) return EmitCharacter(out, 13, 0, MOD_ALT, false);
  if (b == 0x09) return EmitCharacter(out, 9, 0, MOD_ALT, false);
  if (b == 0x7F || b == 0x08) return EmitCharacter(out, 127, 0, MOD_ALT, false);
  if (b >= 1 && b <= 26) return EmitCharacter(out, 'a' + b - 1, 0, MOD_ALT, false);
  if (b < 0x20) return;
  EmitCharacter(out, b, 0, MOD_ALT, false);
}

// Parameters of a control sequence: numbers separated by ';', each with
// optional ':' sub-parameters (an empty one keeps its place, as in kitty's
// "97::98").
struct Params {
  static constexpr int MAX = 4;
  static constexpr int SUBS = 3;
  int count = 0;
  std::array<std::array<uint32_t, SUBS>, MAX> v{};
  std::array<std::array<bool, SUBS>, MAX> has{};
  char prefix = 0;  // '<', '?', '>', '=' or 0
  uint32_t Sub(int i, int s, uint32_t fallback) const {
    return i < count && has[i][s] ? v[i][s] : fallback;
  }
  uint32_t Get(int i, uint32_t fallback) const { return Sub(i, 0, fallback); }
};

// Parses "12;5:3" (parameter bytes only).
Params ParseParams(std::string_view text) {
  Params p;
  size_t i = 0;
  if (!text.empty() && (text[0] == '<' || text[0] == '?' || text[0] == '>' || text[0] == '=')) {
    p.prefix = text[0];
    i = 1;
  }
  if (i >= text.size()) return p;
  p.count = 1;
  int param = 0;
  int sub = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (param < Params::MAX && sub < Params::SUBS) {
        uint32_t& n = p.v[param][sub];
        if (n < 1000000) n = n * 10 + static_cast<uint32_t>(c - '0');
        p.has[param][sub] = true;
      }
    } else if (c == ':') {
      ++sub;
    } else if (c == ';') {
      ++param;
      sub = 0;
      if (param < Params::MAX) p.count = param + 1;
    }
  }
  return p;
}

// Modifier set of an xterm modifier parameter (1 + bits; meta counts as
// Alt, super and the lock bits are ignored).
int ModsOf(uint32_t param) {
  if (param < 2) return 0;
  const uint32_t bits = param - 1;
  int mods = 0;
  if (bits & 1) mods |= MOD_SHIFT;
  if (bits & 2) mods |= MOD_ALT;
  if (bits & 4) mods |= MOD_CTRL;
  if (bits & 32) mods |= MOD_ALT;
  return mods;
}

int TildeKey(uint32_t n, int& mods) {
  switch (n) {
    case 1: case 7: return K_HOME;
    case 2: return K_INS;
    case 3: return K_DEL;
    case 4: case 8: return K_END;
    case 5: return K_PGUP;
    case 6: return K_PGDN;
    case 11: return K_F1;
    case 12: return K_F2;
    case 13: return K_F3;
    case 14: return K_F4;
    case 15: return K_F5;
    case 17: return K_F6;
    case 18: return K_F7;
    case 19: return K_F8;
    case 20: return K_F9;
    case 21: return K_F10;
    case 23: return K_F11;
    case 24: return K_F12;
    default: break;
  }
  // The Linux console and rxvt send Shift-F3..Shift-F10 as F13..F20.
  static constexpr uint32_t shiftedF[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i)
    if (shiftedF[i] == n) {
      mods |= MOD_SHIFT;
      return K_F3 + i;
    }
  return K_NONE;
}

int LetterKey(char final) {
  switch (final) {
    case 'A': return K_UP;
    case 'B': return K_DOWN;
    case 'C': return K_RIGHT;
    case 'D': return K_LEFT;
    case 'E': return K_CENTRE;
    case 'G': return K_CENTRE;
    case 'H': return K_HOME;
    case 'F': return K_END;
    case 'P': return K_F1;
    case 'Q': return K_F2;
    case 'R': return K_F3;
    case 'S': return K_F4;
    case 'Z': return K_BACKTAB;
    default: return K_NONE;
  }
}

// kitty's codes for keys without a character.
constexpr uint32_t KITTY_FIRST_FUNCTIONAL = 57344;
constexpr uint32_t KITTY_LEFT_SHIFT = 57441, KITTY_LEFT_CTRL = 57442, KITTY_LEFT_ALT = 57443;
constexpr uint32_t KITTY_RIGHT_SHIFT = 57447, KITTY_RIGHT_CTRL = 57448, KITTY_RIGHT_ALT = 57449;

uint16_t KittyModifierBit(uint32_t code) {
  switch (code) {
    case KITTY_LEFT_SHIFT: return KBDSTF_LEFTSHIFT;
    case KITTY_RIGHT_SHIFT: return KBDSTF_RIGHTSHIFT;
    case KITTY_LEFT_CTRL: case KITTY_RIGHT_CTRL: return KBDSTF_CONTROL;
    case KITTY_LEFT_ALT: case KITTY_RIGHT_ALT: return KBDSTF_ALT;
    default: return 0;
  }
}

// Keypad keys of the kitty protocol (57399 KP_0 ... 57427 KP_BEGIN).
void EmitKittyKeypad(std::vector<KbdEvent>& out, uint32_t code, int mods) {
  static constexpr char chars[] = "0123456789./*-+\r= ";
  const uint32_t i = code - 57399;
  if (i <= 17) {
    if (chars[i] == '\r') return EmitCharacter(out, 13, 0, mods, true);
    if (chars[i] == ' ') return;  // separator
    return EmitCharacter(out, static_cast<uint8_t>(chars[i]), 0, mods & ~MOD_SHIFT, true);
  }
  static constexpr int keys[] = {K_LEFT, K_RIGHT, K_UP, K_DOWN, K_PGUP, K_PGDN,
                                 K_HOME, K_END, K_INS, K_DEL, K_CENTRE};
  if (code >= 57417 && code <= 57427) EmitLogical(out, keys[code - 57417], mods, true);
}

// The decoder's view of the protocol's modifier state: a key event
// carries the modifiers held, which corrects a release that was missed.
void KittySync(KbdDecoder& d, std::vector<KbdEvent>& out, uint16_t state) {
  if (state == d.kittyState) return;
  d.kittyState = state;
  KbdEvent e;
  e.kind = KbdEventKind::MODIFIERS;
  e.shift = state;
  out.push_back(e);
}

void KittyResync(KbdDecoder& d, std::vector<KbdEvent>& out, int mods) {
  if (!d.kitty) return;
  uint16_t s = d.kittyState;
  if (!(mods & MOD_SHIFT)) s &= static_cast<uint16_t>(~(KBDSTF_LEFTSHIFT | KBDSTF_RIGHTSHIFT));
  else if (!(s & (KBDSTF_LEFTSHIFT | KBDSTF_RIGHTSHIFT))) s |= KBDSTF_LEFTSHIFT;
  if (!(mods & MOD_CTRL)) s &= static_cast<uint16_t>(~KBDSTF_CONTROL);
  else s |= KBDSTF_CONTROL;
  if (!(mods & MOD_ALT)) s &= static_cast<uint16_t>(~KBDSTF_ALT);
  else s |= KBDSTF_ALT;
  KittySync(d, out, s);
}

// CSI code[:shifted[:base]] ; mods[:event] ; text u, and modifyOtherKeys'
// CSI 27 ; mods ; code ~.
void EmitCodedKey(KbdDecoder& d, std::vector<KbdEvent>& out, uint32_t code, uint32_t shifted,
                  uint32_t modParam, uint32_t eventType) {
  const int mods = ModsOf(modParam);
  const uint16_t bit = KittyModifierBit(code);
  if (bit != 0) {
    uint16_t s = d.kittyState;
    if (eventType == 3) s = static_cast<uint16_t>(s & ~bit);
    else s = static_cast<uint16_t>(s | bit);
    KittySync(d, out, s);
    return;
  }
  if (eventType == 3) {  // a release tells only the modifiers still held
    KittyResync(d, out, mods);
    return;
  }
  KittyResync(d, out, mods);
  if (code >= KITTY_FIRST_FUNCTIONAL) {
    if (code >= 57399 && code <= 57427) EmitKittyKeypad(out, code, mods);
    return;
  }
  // Caps Lock (bit 64 of the parameter) turns a letter upper case.
  uint32_t c = code;
  if (modParam >= 2 && ((modParam - 1) & 64) && c >= 'a' && c <= 'z' && !(mods & (MOD_CTRL | MOD_ALT)))
    c = (mods & MOD_SHIFT) ? c : c - 32;
  EmitCharacter(out, c, shifted, mods, true);
}

void HandleCsi(KbdDecoder& d, std::vector<KbdEvent>& out, std::string_view params, char final,
               int extraMods) {
  const Params p = ParseParams(params);
  if (p.prefix == '<' && (final == 'M' || final == 'm')) {
    const uint32_t cb = p.Get(0, 0);
    if (cb & 64) {  // wheel: a step of the list
      if (final == 'M') EmitLogical(out, (cb & 1) ? K_DOWN : K_UP, 0, false);
      return;
    }
    KbdEvent e;
    e.kind = KbdEventKind::MOUSE;
    e.button = static_cast<int>(cb);
    e.x = static_cast<int>(std::min<uint32_t>(p.Get(1, 1), 10000));
    e.y = static_cast<int>(std::min<uint32_t>(p.Get(2, 1), 10000));
    e.release = final == 'm';
    out.push_back(e);
    return;
  }
  if (p.prefix == '?' && final == 'u') {
    d.kitty = true;
    KbdEvent e;
    e.kind = KbdEventKind::KITTY_REPLY;
    out.push_back(e);
    return;
  }
  if (p.prefix != 0) return;  // other terminal replies
  const uint32_t modParam = p.Sub(1, 0, 1);
  const uint32_t eventType = p.Sub(1, 1, 1);
  int mods = ModsOf(modParam) | extraMods;
  const bool known = p.count >= 2 || extraMods != 0;
  if (final == 'u') {
    EmitCodedKey(d, out, p.Get(0, 0), p.Sub(0, 1, 0), modParam, eventType);
    return;
  }
  if (final == '~' && p.Get(0, 0) == 27) {  // modifyOtherKeys
    EmitCodedKey(d, out, p.Get(2, 0), 0, p.Get(1, 1), 1);
    return;
  }
  if (eventType == 3) {
    KittyResync(d, out, ModsOf(modParam));
    return;
  }
  if (p.count >= 2) KittyResync(d, out, ModsOf(modParam));
  int key = K_NONE;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (final == '$') mods |= MOD_SHIFT;
    if (final == '^') mods |= MOD_CTRL;
    if (final == '@') mods |= MOD_CTRL | MOD_SHIFT;
    key = TildeKey(p.Get(0, 0), mods);
  } else if (final >= 'a' && final <= 'd') {  // rxvt Shift-arrows
    static constexpr int arrows[] = {K_UP, K_DOWN, K_RIGHT, K_LEFT};
    key = arrows[final - 'a'];
    mods |= MOD_SHIFT;
  } else {
    key = LetterKey(final);
  }
  EmitLogical(out, key, mods, known || final == '$' || final == '^' || final == '@');
}

void HandleSs3(std::vector<KbdEvent>& out, std::string_view params, char final, int extraMods) {
  int mods = extraMods;
  if (!params.empty()) mods |= ModsOf(static_cast<uint32_t>(params.back() - '0'));
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl-arrows
    static constexpr int arrows[] = {K_UP, K_DOWN, K_RIGHT, K_LEFT};
    return EmitLogical(out, arrows[final - 'a'], mods | MOD_CTRL, true);
  }
  // Keypad in application mode.
  if (final == 'M') return EmitCharacter(out, 13, 0, mods, mods != 0);
  static constexpr char keypadFinals[] = "jkmnopqrstuvwxyX";
  static constexpr char keypadChars[] = "*+-./0123456789=";
  for (int i = 0; keypadFinals[i] != 0; ++i)
    if (keypadFinals[i] == final) return EmitCharacter(out, static_cast<uint8_t>(keypadChars[i]), 0, mods & ~MOD_SHIFT, mods != 0);
  EmitLogical(out, LetterKey(final), mods, mods != 0);
}

enum class Parse { DONE, INCOMPLETE };

// Length of a UTF-8 sequence from its lead byte; 0 for an invalid lead.
int Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes one unit at the start of s into out and sets used.  final: no
// more bytes will join s (the silence ran out), so a lone ESC is Esc and a
// truncated sequence is dropped.
Parse ParseOne(KbdDecoder& d, std::string_view s, bool final, size_t& used,
               std::vector<KbdEvent>& out) {
  const uint8_t b0 = static_cast<uint8_t>(s[0]);
  if (b0 >= 0x80) {
    const int n = Utf8Length(b0);
    if (n == 0) {
      used = 1;
      return Parse::DONE;
    }
    for (int i = 1; i < n; ++i) {
      if (static_cast<size_t>(i) >= s.size()) {
        if (!final) return Parse::INCOMPLETE;
        used = s.size();
        return Parse::DONE;
      }
      if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
        used = static_cast<size_t>(i);
        return Parse::DONE;
      }
    }
    uint32_t cp = b0 & (0x7F >> n);
    for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<uint8_t>(s[i]) & 0x3F);
    used = static_cast<size_t>(n);
    EmitCharacter(out, cp, 0, 0, false);
    return Parse::DONE;
  }
  if (b0 != ESC) {
    used = 1;
    EmitByte(out, b0);
    return Parse::DONE;
  }
  if (s.size() == 1) {
    if (!final) return Parse::INCOMPLETE;
    used = 1;
    EmitKey(out, 27, 0x01, 0, false);
    return Parse::DONE;
  }
  size_t start = 1;
  int extraMods = 0;
  if (static_cast<uint8_t>(s[1]) == ESC) {
    // ESC ESC [ ... : Alt with a sequence (rxvt and meta-sends-escape).
    if (s.size() == 2) {
      if (!final) return Parse::INCOMPLETE;
      used = 1;
      EmitKey(out, 27, 0x01, 0, false);
      return Parse::DONE;
    }
    if (s[2] != '[' && s[2] != 'O') {
      used = 1;
      EmitKey(out, 27, 0x01, 0, false);
      return Parse::DONE;
    }
    start = 2;
    extraMods = MOD_ALT;
  }
  const char intro = s[start];
  if (intro != '[' && intro != 'O') {
    used = 2;
    EmitAltByte(out, static_cast<uint8_t>(s[1]));
    return Parse::DONE;
  }
  size_t i = start + 1;
  if (intro == 'O') {
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i >= s.size()) {
      if (!final) return Parse::INCOMPLETE;
      used = s.size();  // truncated: dropped
      return Parse::DONE;
    }
    const uint8_t f = static_cast<uint8_t>(s[i]);
    used = i + 1;
    if (f >= 0x40 && f <= 0x7E) HandleSs3(out, s.substr(start + 1, i - start - 1), static_cast<char>(f), extraMods);
    else used = i;  // not a sequence: drop what we had, keep the byte
    return Parse::DONE;
  }
  // Linux console F1..F5: CSI [ A..E.
  if (i < s.size() && s[i] == '[') {
    if (i + 1 >= s.size()) {
      if (!final) return Parse::INCOMPLETE;
      used = s.size();
      return Parse::DONE;
    }
    const char f = s[i + 1];
    used = i + 2;
    if (f >= 'A' && f <= 'E') EmitLogical(out, K_F1 + (f - 'A'), extraMods, extraMods != 0);
    return Parse::DONE;
  }
  const size_t paramStart = i;
  while (i < s.size()) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (i - start > MAX_SEQUENCE) {
      used = i;
      return Parse::DONE;
    }
    if (c >= 0x30 && c <= 0x3F) {
      ++i;
      continue;
    }
    if (c == '$' && s[paramStart] != '?') {  // rxvt Shift form ends here
      used = i + 1;
      HandleCsi(d, out, s.substr(paramStart, i - paramStart), '$', extraMods);
      return Parse::DONE;
    }
    if (c >= 0x20 && c <= 0x2F) {  // intermediates: no key uses them
      ++i;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) {
      used = i + 1;
      size_t paramEnd = i;
      while (paramEnd > paramStart && static_cast<uint8_t>(s[paramEnd - 1]) < 0x30) --paramEnd;
      if (paramEnd == i) HandleCsi(d, out, s.substr(paramStart, i - paramStart), static_cast<char>(c), extraMods);
      return Parse::DONE;
    }
    used = i;  // a byte that cannot be part of a sequence: drop the sequence, keep the byte
    return Parse::DONE;
  }
  if (!final) return Parse::INCOMPLETE;
  used = s.size();
  return Parse::DONE;
}

void Run(KbdDecoder& d, bool final, std::vector<KbdEvent>& out) {
  size_t pos = 0;
  while (pos < d.pending.size()) {
    size_t used = 0;
    const std::string_view rest = std::string_view(d.pending).substr(pos);
    if (ParseOne(d, rest, final, used, out) == Parse::INCOMPLETE) break;
    pos += used == 0 ? 1 : used;
  }
  d.pending.erase(0, pos);
}

}  // namespace

void KbdDecode(KbdDecoder& d, std::string_view bytes, uint32_t nowMs, std::vector<KbdEvent>& out) {
  KbdDecodeIdle(d, nowMs, out);
  if (bytes.empty()) return;
  d.pending.append(bytes);
  Run(d, false, out);
  d.pendingSince = nowMs;
}

void KbdDecodeIdle(KbdDecoder& d, uint32_t nowMs, std::vector<KbdEvent>& out) {
  if (d.pending.empty() || nowMs - d.pendingSince < KBD_ESC_DELAY_MS) return;
  Run(d, true, out);
  d.pending.clear();
}

int KbdDecodeWaitMs(const KbdDecoder& d, uint32_t nowMs) {
  if (d.pending.empty()) return -1;
  const uint32_t gone = nowMs - d.pendingSince;
  return gone >= KBD_ESC_DELAY_MS ? 0 : static_cast<int>(KBD_ESC_DELAY_MS - gone);
}
