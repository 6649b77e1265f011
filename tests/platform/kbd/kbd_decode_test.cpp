// The terminal input table: byte sequences of xterm, tmux, the Linux
// console, rxvt and kitty-protocol terminals become the old keyboard's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kbd/kbd.h"
#include "platform/kbd/kbd_decode.h"

namespace {

// The key code the program sees for a decoded pair.
int CodeOf(const KbdEvent& e) {
  // Enter and Ctrl-M both carry character 13, and scan 0x32 marks Ctrl-M. This test has to come
  // before the last return, which would give 13 for both.
  if (e.ch == 13 && e.scan == 0x32) return 511;  // Ctrl-M, as the keyboard thread turns it
  // Must stay above the general extended-key rule, which would also accept this pair and return
  // 256 plus its scan code.
  if (e.ch == 0 && e.scan == KBD_SCAN_SHIFT_ENTER) return 2001;
  // An extended key has character 0 or 0xE0 and is known by its scan code: Up has scan 0x48 (72),
  // so it becomes 256 + 72 = 328. The nonzero scan test lets a plain character 0 without a scan
  // fall through.
  if ((e.ch == 0 || e.ch == 0xE0) && e.scan != 0) return 256 + e.scan;
  // The scan is lost here, so Backspace and Ctrl-H both give 8. A test that has to tell them apart
  // must look at the event itself, as BackspaceIsNeverCtrlH does.
  return e.ch;
}

// Decodes bytes arriving together, then silence.
std::vector<int> Decode(const std::string& bytes) {
  // A new decoder for each call, so an unfinished sequence or kitty state from one table row
  // cannot reach the next.
  KbdDecoder d;
  std::vector<KbdEvent> events;
  KbdDecode(d, bytes, 1000, events);
  // Time is an argument, not a clock, so the silence costs no waiting. This call settles what is
  // still pending: a lone Esc becomes a key and a cut-off sequence is dropped.
  KbdDecodeIdle(d, 1000 + KBD_ESC_DELAY_MS, events);
  std::vector<int> codes;
  // Mouse reports also come out as events. They are filtered here, which is why a mouse press row
  // expects an empty list.
  for (const KbdEvent& e : events)
    if (e.kind == KbdEventKind::KEY) codes.push_back(CodeOf(e));
  return codes;
}

// One table row: a label for failure messages, the raw bytes, and the complete list of codes in
// order. An empty list means the bytes must give no key. The bytes are built from a plain literal,
// so a row cannot hold a zero byte.
struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<int> keys;
};

// Codes above 255 follow CodeOf. In xterm and kitty sequences the modifier parameter is 1 plus
// Shift 1, Alt 2, Ctrl 4 and Caps Lock 64, so "1;6Q" is Ctrl-Shift-F2 (1 + 1 + 4), expected as
// plain Ctrl-F2, 351. Literals such as "\x1b" "a" are split because a hex escape swallows every
// hex digit after it; "\x1bx" needs no split.
const Case CASES[] = {
    // xterm
    {"xterm F1", "\x1bOP", {315}},
    {"xterm F4", "\x1bOS", {318}},
    {"xterm Shift-F1", "\x1b[1;2P", {340}},
    {"xterm Ctrl-F1", "\x1b[1;5P", {350}},
    {"xterm Alt-F1", "\x1b[1;3P", {360}},
    {"xterm Ctrl-Shift-F2 is Ctrl-F2", "\x1b[1;6Q", {351}},
    {"xterm F5", "\x1b[15~", {319}},
    {"xterm Shift-F5", "\x1b[15;2~", {344}},
    {"xterm Shift-F7", "\x1b[18;2~", {346}},
    {"xterm Ctrl-F6", "\x1b[17;5~", {355}},
    {"xterm F10", "\x1b[21~", {324}},
    {"xterm F11", "\x1b[23~", {389}},
    {"xterm F12", "\x1b[24~", {390}},
    {"xterm Ctrl-F12", "\x1b[24;5~", {394}},
    {"xterm Alt-F11", "\x1b[23;3~", {395}},
    {"xterm Alt-F12", "\x1b[24;3~", {396}},
    {"xterm Up", "\x1b[A", {328}},
    {"xterm Up application mode", "\x1bOA", {328}},
    {"xterm Down Left Right", "\x1b[B\x1b[D\x1b[C", {336, 331, 333}},
    {"xterm Ctrl-Up", "\x1b[1;5A", {397}},
    {"xterm Ctrl-Down", "\x1b[1;5B", {401}},
    {"xterm Ctrl-Left", "\x1b[1;5D", {371}},
    {"xterm Ctrl-Right", "\x1b[1;5C", {372}},
    {"xterm Alt-Up", "\x1b[1;3A", {408}},
    {"xterm Shift-Up is Up", "\x1b[1;2A", {328}},
    {"xterm Home End", "\x1b[H\x1b[F", {327, 335}},
    {"xterm Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", {375, 373}},
    {"xterm PgUp PgDn", "\x1b[5~\x1b[6~", {329, 337}},
    {"xterm Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {388, 374}},
    {"xterm Ins Del", "\x1b[2~\x1b[3~", {338, 339}},
    {"xterm Shift-Tab", "\x1b[Z", {271}},
    {"xterm Tab", "\t", {9}},
    {"xterm Enter", "\r", {13}},
    {"xterm Ctrl-Return", "\n", {10}},
    {"xterm Backspace", "\x7f", {8}},
    {"xterm Esc Esc with silence", "\x1b\x1b", {27, 27}},
    {"xterm Alt-X", "\x1bx", {301}},
    {"xterm Alt-Shift-X", "\x1bX", {301}},
    {"xterm Alt-A Alt-C Alt-Z", "\x1b" "a\x1b" "c\x1bz", {286, 302, 300}},
    {"xterm Alt-1 Alt-0", "\x1b" "1\x1b" "0", {376, 385}},
    {"xterm Alt-Enter", "\x1b\r", {284}},
    {"xterm speed keys Alt-] Alt-/", "\x1b]\x1b/", {283, 309}},
    {"xterm Ctrl-A Ctrl-C Ctrl-Q", "\x01\x03\x11", {1, 3, 17}},
    {"xterm letters", "aZ5 ", {'a', 'Z', '5', ' '}},
    {"xterm keypad application", "\x1bOp\x1bOk\x1bOM", {'0', '+', 13}},
    {"xterm modifyOtherKeys Ctrl-M", "\x1b[27;5;109~", {511}},
    {"xterm modifyOtherKeys Ctrl-Return", "\x1b[27;5;13~", {10}},
    {"xterm modifyOtherKeys Shift-Enter", "\x1b[27;2;13~", {2001}},
    {"xterm modifyOtherKeys Ctrl-Tab", "\x1b[27;5;9~", {404}},
    {"xterm modifyOtherKeys Ctrl-C", "\x1b[27;5;99~", {3}},
    {"xterm modifyOtherKeys Alt-X", "\x1b[27;3;120~", {301}},
    {"xterm modifyOtherKeys Shift-Tab", "\x1b[27;2;9~", {271}},
    {"xterm wheel", "\x1b[<64;5;3M\x1b[<65;5;3M", {328, 336}},
    {"xterm UTF-8 e-acute", "\xc3\xa9", {0x82}},
    {"xterm UTF-8 without a CP437 form", "\xe2\x82\xac", {}},
    // tmux
    {"tmux Home End", "\x1b[1~\x1b[4~", {327, 335}},
    {"tmux Shift-F3", "\x1b[1;2R", {342}},
    {"tmux Ctrl-F8", "\x1b[19;5~", {357}},
    {"tmux extended Ctrl-Return", "\x1b[13;5u", {10}},
    {"tmux extended Ctrl-M", "\x1b[109;5u", {511}},
    {"tmux extended Ctrl-Tab", "\x1b[9;5u", {404}},
    {"tmux extended Shift-Enter", "\x1b[13;2u", {2001}},
    // Linux console
    {"console F1 F5", "\x1b[[A\x1b[[E", {315, 319}},
    {"console F6", "\x1b[17~", {320}},
    {"console Shift-F3", "\x1b[25~", {342}},
    {"console Shift-F10", "\x1b[34~", {349}},
    {"console keypad 5", "\x1b[G", {332}},
    // rxvt
    {"rxvt F1", "\x1b[11~", {315}},
    {"rxvt Home End", "\x1b[7~\x1b[8~", {327, 335}},
    {"rxvt Ctrl-Home", "\x1b[7^", {375}},
    {"rxvt Ctrl-F1", "\x1b[11^", {350}},
    {"rxvt Shift-F11", "\x1b[23$", {391}},
    {"rxvt Shift-Ins", "\x1b[2$", {338}},
    {"rxvt Shift-Left", "\x1b[d", {331}},
    {"rxvt Ctrl-Left Ctrl-Up", "\x1bOd\x1bOa", {371, 397}},
    {"rxvt Alt-Up", "\x1b\x1b[A", {408}},
    // kitty keyboard protocol
    {"kitty a", "\x1b[97u", {'a'}},
    {"kitty Shift-a with alternate", "\x1b[97:65;2u", {'A'}},
    {"kitty Shift-a", "\x1b[97;2u", {'A'}},
    {"kitty Shift-1", "\x1b[49;2u", {'!'}},
    {"kitty Caps Lock a", "\x1b[97;65u", {'A'}},
    {"kitty Alt-X", "\x1b[120;3u", {301}},
    {"kitty Ctrl-M", "\x1b[109;5u", {511}},
    {"kitty Ctrl-Return", "\x1b[13;5u", {10}},
    {"kitty Shift-Enter", "\x1b[13;2u", {2001}},
    {"kitty Ctrl-Tab", "\x1b[9;5u", {404}},
    {"kitty Esc Enter Tab Backspace", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u", {27, 13, 9, 8}},
    {"kitty F1 F3", "\x1b[P\x1b[13~", {315, 317}},
    {"kitty Alt-F12", "\x1b[24;3~", {396}},
    {"kitty repeat of Up", "\x1b[1;1:2A", {328}},
    {"kitty release gives no key", "\x1b[97;1:3u\x1b[1;1:3A", {}},
    {"kitty modifier keys give no key", "\x1b[57441;2u\x1b[57441;1:3u", {}},
    {"kitty keypad", "\x1b[57399u\x1b[57417u\x1b[57414u", {'0', 331, 13}},
    {"kitty a-umlaut", "\x1b[228u", {0x84}},
    // replies and garbage: no key at all
    {"truncated CSI", "\x1b[1;5", {}},
    {"huge parameter", "\x1b[99999999999999999~", {}},
    {"device attributes reply", "\x1b[?1;2c", {}},
    {"kitty reply", "\x1b[?15u", {}},
    {"truncated SS3", "\x1bO", {}},
    {"sequence broken by a control byte keeps the byte", "\x1b[1\r", {13}},
    {"invalid UTF-8", "\xff\xc3", {}},
    {"mouse press is no key", "\x1b[<0;5;3M", {}},
};

// EXPECT rather than ASSERT, so one run reports every row that fails, each by its label.
TEST(KbdDecode, TerminalSequencesGiveOldKeys) {
  for (const Case& c : CASES) EXPECT_EQ(Decode(c.bytes), c.keys) << c.terminal;
}

// Backspace and Ctrl-H share the character 8; the scan code tells them
// apart.  Whatever byte the terminal sends for Backspace, it is Backspace;
// Ctrl-H is only the sequences that say Ctrl and h.
TEST(KbdDecode, BackspaceIsNeverCtrlH) {
  const struct {
    const char* what;
    std::string bytes;
    // The expected scan code, 0x0E for Backspace and 0x23 for Ctrl-H; it is the value that
    // separates rows whose character is the same.
    uint8_t scan;
  } cases[] = {
      {"DEL", "\x7f", 0x0E},
      {"^H", "\x08", 0x0E},
      {"kitty Backspace", "\x1b[127u", 0x0E},
      {"modifyOtherKeys Ctrl-H", "\x1b[27;5;104~", 0x23},
      {"kitty Ctrl-H", "\x1b[104;5u", 0x23},
  };
  for (const auto& c : cases) {
    KbdDecoder d;
    std::vector<KbdEvent> events;
    KbdDecode(d, c.bytes, 1000, events);
    KbdDecodeIdle(d, 1000 + KBD_ESC_DELAY_MS, events);
    // ASSERT guards the indexing below, since events[0] of an empty vector is undefined. It also
    // catches an Esc or stray letter emitted beside the key.
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0].ch, 8) << c.what;
    EXPECT_EQ(events[0].scan, c.scan) << c.what;
  }
}

// Esc arrives at 100, so it is due at 150: at 110 there are 40 ms left, at 149 nothing comes out,
// and at exactly 150 the key appears. A wait of -1 then means nothing is pending. The times are
// literals, so this test holds the delay at 50 ms where Decode follows KBD_ESC_DELAY_MS.
TEST(KbdDecode, LoneEscWaitsFiftyMilliseconds) {
  KbdDecoder d;
  std::vector<KbdEvent> out;
  KbdDecode(d, "\x1b", 100, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(KbdDecodeWaitMs(d, 110), 40);
  KbdDecodeIdle(d, 149, out);
  EXPECT_TRUE(out.empty());
  KbdDecodeIdle(d, 150, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ch, 27);
  EXPECT_EQ(KbdDecodeWaitMs(d, 150), -1);
}

TEST(KbdDecode, EscThenLetterIsAltOnlyWithoutSilence) {
  {
    KbdDecoder d;
    std::vector<KbdEvent> out;
    KbdDecode(d, "\x1b", 100, out);
    KbdDecode(d, "x", 120, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(CodeOf(out[0]), 301);
  }
  {
    KbdDecoder d;
    std::vector<KbdEvent> out;
    KbdDecode(d, "\x1b", 100, out);
    // No idle call comes between the two reads, so KbdDecode must itself notice from its time
    // argument that 200 ms have passed, release the Esc, and only then take the x.
    KbdDecode(d, "x", 300, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(CodeOf(out[0]), 27);
    EXPECT_EQ(CodeOf(out[1]), 'x');
  }
}

// The pieces come 10 ms apart, within the delay, and must give the same single key, Ctrl-Up (397),
// as the unbroken sequence in the table. No event may come out for a partial piece.
TEST(KbdDecode, SequenceSplitAcrossReadsJoins) {
  KbdDecoder d;
  std::vector<KbdEvent> out;
  KbdDecode(d, "\x1b[1;", 100, out);
  KbdDecode(d, "5", 110, out);
  KbdDecode(d, "A", 120, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(CodeOf(out[0]), 397);
}

TEST(KbdDecode, TruncatedSequenceIsDroppedAfterSilence) {
  KbdDecoder d;
  std::vector<KbdEvent> out;
  KbdDecode(d, "\x1b[1;5", 100, out);
  // The 100 ms gap drops the pending bytes as a whole; they must not reappear as Esc, bracket and
  // digits, hence exactly one event.
  KbdDecode(d, "A", 200, out);  // too late to join: a plain 'A'
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(CodeOf(out[0]), 'A');
}

TEST(KbdDecode, LargePasteKeepsEveryKey) {
  std::string paste;
  // Letters only, so each byte is one key and the count must equal the length. Order and values
  // are not compared here.
  for (int i = 0; i < 4096; ++i) paste += static_cast<char>('a' + i % 26);
  EXPECT_EQ(Decode(paste).size(), 4096u);
}

// Whole sequences at time 0, so no timeout plays a part. The reply switches d.kitty on, and
// kittyState then follows modifier presses and releases. In the release pair, ":3" marks the
// release, and the state must reach 0 even though the first one still reports Ctrl (5 = 1 + 4).
TEST(KbdDecode, KittyModifierEventsTrackShiftState) {
  KbdDecoder d;
  std::vector<KbdEvent> out;
  KbdDecode(d, "\x1b[?15u", 0, out);
  EXPECT_TRUE(d.kitty);
  KbdDecode(d, "\x1b[57441;2u", 0, out);
  EXPECT_EQ(d.kittyState, KBDSTF_LEFTSHIFT);
  KbdDecode(d, "\x1b[57448;6u", 0, out);
  EXPECT_EQ(d.kittyState, KBDSTF_LEFTSHIFT | KBDSTF_CONTROL);
  KbdDecode(d, "\x1b[57441;5:3u\x1b[57448;1:3u", 0, out);
  EXPECT_EQ(d.kittyState, 0);
  // A key without Shift corrects a release that never came.
  KbdDecode(d, "\x1b[57447;2u\x1b[97u", 0, out);
  EXPECT_EQ(d.kittyState, 0);
}

// A final M is a press or a motion, a final m a release. Motion adds 32 to the button number, and
// the decoder passes that on unchanged. Positions stay as the terminal counts them, from 1; the
// keyboard service test sees column 5 arrive at the mouse service as 4.
TEST(KbdDecode, SgrMouseReports) {
  KbdDecoder d;
  std::vector<KbdEvent> out;
  KbdDecode(d, "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m", 0, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, KbdEventKind::MOUSE);
  EXPECT_EQ(out[0].x, 10);
  EXPECT_EQ(out[0].y, 5);
  EXPECT_FALSE(out[0].release);
  EXPECT_EQ(out[1].button, 32);
  EXPECT_TRUE(out[2].release);
}

}  // namespace
