// The terminal backend: the cell buffer drawn through ncursesw on the
// controlling terminal.
//
// ncurses only draws: it diffs what we hand it against what the terminal
// shows.  It never reads input; the keyboard service polls the tty itself.
// The terminal runs in raw mode (no echo, no signals from keys, no flow
// control, CR kept as CR), inside the alternate screen.
#define NCURSES_WIDECHAR 1
#include <fcntl.h>
#include <langinfo.h>
#include <ncurses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/vio/render.h"
#include "platform/vio/terminal.h"
#include "platform/vio/vio.h"
#include "platform/vio/vio_state.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(20);
constexpr size_t MODE_TEXT_MAX = 256;
// Switched off on every restore whoever switched them on: mouse reporting
// in all its forms, bracketed paste, then plain attributes and a cursor.
constexpr const char* BASE_UNDO =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?1015l\x1b[?2004l\x1b[0m";

struct ModePair {
  std::string enable;
  std::string undo;
};

struct Terminal {
  int fd = -1;
  bool xtermModes = false;  // terminfo has kmous: mouse, paste, keyboard modes
  bool altScreen = false;   // terminfo has smcup: else the screen is cleared at exit
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  termios saved{};  // as found at start
  termios raw{};    // as the program runs
  bool unicode = false;
  VioColourDepth depth = VioColourDepth::MONO;
  int termRows = 0;
  int termCols = 0;
  int startRows = 0;  // the mode at start
  bool resizeSent = false;
  int origRows = 0, origCols = 0;
  bool left = false;        // the user's screen is shown
  bool leftForChild = false;
  bool repaint = false;     // draw every cell at the next flush
  int cursorShown = -1;     // last curs_set value
  std::array<short, 256> pairOf{};  // (fg * 16 + bg) -> pair, 0 = none yet
  short nextPair = 1;
  std::array<bool, 256> styleReady{};
  std::array<attr_t, 256> styleAttr{};
  std::array<short, 256> stylePair{};
  std::array<ModePair, 2> modes;
  std::thread flusher;
  std::mutex stopLock;
  std::condition_variable stopWake;
  bool stopFlusher = false;
  bool flushPending = false;  // the screen changed since the flusher last ran
};

Terminal& T() {
  static Terminal* terminal = new Terminal;  // used by the exit path at the very end
  return *terminal;
}

// ---- What a signal handler may use ------------------------------------------
volatile sig_atomic_t ResizePending = 0;
std::atomic<bool> EmergencyArmed{false};
int EmergencyFd = -1;
termios EmergencySaved{};
char EmergencyText[2][2048];
std::atomic<size_t> EmergencyLength[2];
std::atomic<int> EmergencyActive{0};
char AltStack[64 * 1024];

std::atomic<int> ResizeWakeFd{-1};
std::atomic<int> ResizeModeChanges{0};  // row counts changed by the window

void OnResize(int) {
  ResizePending = 1;
  const int fd = ResizeWakeFd.load();
  if (fd >= 0) {
    const char byte = 'r';
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
}

void WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, data, n);
    if (done < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    data += done;
    n -= static_cast<size_t>(done);
  }
}

void OnCrash(int sig) {
  VioEmergencyRestore();
  ::raise(sig);  // the handler was reset: the default action ends the process
}

// Ending signals nobody handles end the process with the terminal restored.
// Checked before ncurses starts, so that its own handlers (which restore
// only what ncurses knows of) are replaced; a handler the program installs
// later replaces ours.
int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
bool EndingUnhandled[4] = {};

void NoteUnhandledEndingSignals() {
  for (int i = 0; i < 4; ++i) {
    struct sigaction old{};
    EndingUnhandled[i] = ::sigaction(EndingSignals[i], nullptr, &old) == 0 &&
                         !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
  }
}

void InstallEndingHandlers() {
  struct sigaction action{};
  action.sa_handler = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int i = 0; i < 4; ++i)
    if (EndingUnhandled[i]) ::sigaction(EndingSignals[i], &action, nullptr);
}

void InstallCrashHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InstallEndingHandlers();
  stack_t stack{};
  stack.ss_sp = AltStack;
  stack.ss_size = sizeof AltStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action{};
  action.sa_handler = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &action, nullptr);
}

std::string TerminfoString(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// What every restore switches off: the xterm modes only where they exist.
std::string BaseUndo() {
  if (T().xtermModes) return BASE_UNDO;
  std::string plain = TerminfoString("sgr0");
  return plain;
}

// The end of a restore without an alternate screen: the program's last
// screen is cleared and the prompt starts at the top.
std::string ClearAtExit() {
  if (T().altScreen) return {};
  std::string clear = TerminfoString("clear");
  return clear.empty() ? std::string("\r\n") : clear;
}

std::string UndoText() {
  Terminal& t = T();
  std::string text;
  for (auto it = t.modes.rbegin(); it != t.modes.rend(); ++it) text += it->undo;
  return text;
}

// The bytes of the crash restore: every undo, the main screen, a cursor.
void ArmEmergency() {
  Terminal& t = T();
  std::string text = UndoText() + BaseUndo();
  std::string normal = TerminfoString("cnorm");
  text += normal.empty() ? "\x1b[?25h" : normal;
  text += TerminfoString("rmcup");
  text += t.altScreen ? std::string("\r\n") : ClearAtExit();
  const int next = 1 - EmergencyActive.load();
  const size_t n = std::min(text.size(), sizeof EmergencyText[0]);
  std::memcpy(EmergencyText[next], text.data(), n);
  EmergencyLength[next] = n;
  EmergencyActive = next;
  EmergencyFd = t.fd;
  EmergencySaved = t.saved;
  EmergencyArmed = true;
}

void SendRaw(std::string_view bytes) {
  Terminal& t = T();
  if (t.fd < 0 || bytes.empty()) return;
  if (t.out) std::fflush(t.out);
  WriteAll(t.fd, bytes.data(), bytes.size());
}

void QuerySize() {
  Terminal& t = T();
  winsize size{};
  if (::ioctl(t.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    t.termRows = size.ws_row;
    t.termCols = size.ws_col;
  } else {
    t.termRows = LINES;
    t.termCols = COLS;
  }
}

short PairFor(int fg, int bg) {
  Terminal& t = T();
  const int key = fg * 16 + bg;
  if (t.pairOf[key]) return t.pairOf[key];
  if (t.nextPair >= COLOR_PAIRS || t.nextPair >= 0x7FFF) {
    // Out of pairs: the nearest 8-colour pair if there is one.
    const int near = (fg & 7) * 16 + (bg & 7);
    return t.pairOf[near];
  }
  const short pair = t.nextPair++;
  init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  t.pairOf[key] = pair;
  return pair;
}

void StyleOf(uint8_t attr, attr_t& attrs, short& pair) {
  Terminal& t = T();
  if (!t.styleReady[attr]) {
    const VioCellStyle style = VioStyleFor(attr, t.depth);
    attr_t a = A_NORMAL;
    if (style.bold) a |= A_BOLD;
    if (style.reverse) a |= A_REVERSE;
    if (style.underline) a |= A_UNDERLINE;
    t.styleAttr[attr] = a;
    t.stylePair[attr] = t.depth == VioColourDepth::MONO ? 0 : PairFor(style.fg, style.bg);
    t.styleReady[attr] = true;
  }
  attrs = t.styleAttr[attr];
  pair = t.stylePair[attr];
}

void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  wchar_t text[2] = {static_cast<wchar_t>(VioGlyph(ch, T().unicode)), 0};
  attr_t attrs;
  short pair;
  StyleOf(attr, attrs, pair);
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cell);
}

void SetCursorVisibility(int wanted) {
  Terminal& t = T();
  if (t.cursorShown == wanted) return;
  curs_set(wanted);
  t.cursorShown = wanted;
}

void FlusherLoop() {
  Terminal& t = T();
  std::unique_lock<std::mutex> wait(t.stopLock);
  // Sleeps until the screen changes, lets a burst of writes gather for
  // 20 ms, then flushes: an idle screen costs no wake-ups.
  while (!t.stopFlusher) {
    t.stopWake.wait(wait, [&t] { return t.stopFlusher || t.flushPending; });
    if (t.stopFlusher) break;
    if (t.stopWake.wait_for(wait, FLUSH_INTERVAL, [&t] { return t.stopFlusher; })) break;
    t.flushPending = false;
    wait.unlock();
    VioFlush();
    wait.lock();
  }
}

void StopFlusher() {
  Terminal& t = T();
  if (!t.flusher.joinable() || t.flusher.get_id() == std::this_thread::get_id()) return;
  {
    std::lock_guard<std::mutex> stop(t.stopLock);
    t.stopFlusher = true;
  }
  t.stopWake.notify_all();
  t.flusher.join();
}

}  // namespace

void VioTerminalNoteDirty() {
  Terminal& t = T();
  {
    std::lock_guard<std::mutex> note(t.stopLock);
    t.flushPending = true;
  }
  t.stopWake.notify_one();
}

namespace {

void RestoreAtExit() { VioRestoreTerminal(); }

// DosBeep sounds through the terminal: the screen is flushed first, then
// the bell rings; the caller's wait for the duration follows.
void BeepOnTerminal(uint32_t, uint32_t) { VioBell(); }

void Resize(int rows, int cols) {
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[8;%d;%dt", rows, cols);
  SendRaw(text);
}

}  // namespace

// ---- Backend calls (the caller holds the video lock) ----------------------------

bool VioTerminalColour() { return T().depth != VioColourDepth::MONO; }

void VioTerminalFlush(VioState& s) {
  Terminal& t = T();
  if (!s.terminal || t.left) return;
  if (ResizePending) {
    ResizePending = 0;
    QuerySize();
    resize_term(t.termRows, t.termCols);
    // The screen follows the window (24..100 rows); the program re-makes
    // its layout when it hears of the change (VioFollowResize).
    const int rows = VioRowsForTerminal(t.termRows);
    if (rows != s.rows) {
      VioResizeBuffer(s, rows);
      ResizeModeChanges.fetch_add(1);
    }
    // What the terminal kept of the old picture is unknown: draw it all.
    clearok(curscr, TRUE);
    t.repaint = true;
  }
  if (!s.dirty && !t.repaint) return;
  const VioLayout layout = VioComputeLayout(t.termRows, t.termCols, s.rows);
  if (t.repaint) werase(stdscr);
  for (int row = 0; row < layout.rows; ++row) {
    if (!t.repaint && !s.dirtyRows[row]) continue;
    const uint8_t* cells = &s.cells[static_cast<size_t>(row) * VIO_COLUMNS * 2];
    for (int col = 0; col < layout.cols; ++col) PutCell(row, col, cells[col * 2], cells[col * 2 + 1]);
  }
  if (layout.messageRow >= 0) {
    wattrset(stdscr, A_REVERSE);
    mvwaddnstr(stdscr, layout.messageRow, 0, layout.message.c_str(),
               static_cast<int>(layout.message.size()));
    wattrset(stdscr, A_NORMAL);
    wclrtoeol(stdscr);
  }
  const VIOCURSORINFO& type = s.cursorType;
  const bool inside = s.cursorRow < layout.rows && s.cursorCol < layout.cols;
  if (type.attr == VIO_CURSOR_HIDDEN || !inside) {
    SetCursorVisibility(0);
  } else {
    const int height = type.cEnd >= type.yStart ? type.cEnd - type.yStart + 1 : VIO_CELL_LINES;
    wmove(stdscr, s.cursorRow, s.cursorCol);
    SetCursorVisibility(height > VIO_CELL_LINES / 2 ? 2 : 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  std::fill(s.dirtyRows.begin(), s.dirtyRows.end(), 0);
  s.dirty = false;
  t.repaint = false;
}

int VioTerminalSetRows(VioState& s, int rows) {
  Terminal& t = T();
  VioTerminalFlush(s);
  QuerySize();
  if (!t.resizeSent) {
    t.origRows = t.termRows;
    t.origCols = t.termCols;
  }
  // Going back to the mode found at start gives the terminal back its own
  // size, which may be below the 25 rows of that mode.
  int wantRows = rows, wantCols = std::max(VIO_COLUMNS, t.termCols);
  if (t.resizeSent && rows == t.startRows) {
    wantRows = t.origRows;
    wantCols = t.origCols;
  }
  if (wantRows != t.termRows) {
    Resize(wantRows, wantCols);
    t.resizeSent = !(wantRows == t.origRows && wantCols == t.origCols);
    // Read the size back; a terminal that does not resize keeps its size.
    for (int i = 0; i < 30; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      QuerySize();
      if (t.termRows == wantRows) break;
    }
    ResizePending = 0;
    resize_term(t.termRows, t.termCols);
    clearok(curscr, TRUE);
    t.repaint = true;
  }
  return VioRowsForTerminal(std::min(rows, t.termRows));
}

void VioTerminalSendLocked(std::string_view bytes) { SendRaw(bytes); }

void VioTerminalBell() { SendRaw("\a"); }

// ---- Public calls --------------------------------------------------------------

namespace {
std::string OpenProblem;
}

std::string VioTerminalProblem() { return OpenProblem; }

bool VioTerminalHasXtermModes() { return T().xtermModes; }

void VioSetResizeWake(int fd) { ResizeWakeFd.store(fd); }

bool VioFollowResize() {
  static int reported = 0;
  VioState& s = Vio();
  Guard guard(s.lock);
  if (s.terminal && ResizePending) VioTerminalFlush(s);
  const int changes = ResizeModeChanges.load();
  if (changes == reported) return false;
  reported = changes;
  return true;
}

APIRET VioOpenTerminal() {
  VioState& s = Vio();
  Guard guard(s.lock);
  Terminal& t = T();
  if (s.terminal) return NO_ERROR;
  OpenProblem = "needs a terminal (standard input and output on a tty)";
  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') {
    OpenProblem = "TERM is not set: set it to the type of your terminal (for example TERM=xterm-256color)";
    return ERROR_OPEN_FAILED;
  }
  const std::string term = termName;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ERROR_OPEN_FAILED;
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return ERROR_OPEN_FAILED;
  }
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  t.unicode = codeset && std::strcmp(codeset, "UTF-8") == 0;

  NoteUnhandledEndingSignals();
  // Our resize handler first, so that ncurses leaves SIGWINCH to us.
  struct sigaction action{};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);

  const int outFd = ::dup(fd), inFd = ::dup(fd);
  FILE* out = outFd >= 0 ? ::fdopen(outFd, "w") : nullptr;
  FILE* in = inFd >= 0 ? ::fdopen(inFd, "r") : nullptr;
  // An unknown TERM: ncurses would fall back or fail; say which it is.
  const bool described = VioTerminfoKnows(term.c_str(), outFd);
  SCREEN* screen = described && out && in ? newterm(term.c_str(), out, in) : nullptr;
  if (screen != nullptr) {
    set_term(screen);
    // A terminal that cannot place the cursor (dumb, hard copy) cannot
    // show the screen.
    char cup[] = "cup", hc[] = "hc", gn[] = "gn";
    const char* move = tigetstr(cup);
    if (move == nullptr || move == reinterpret_cast<char*>(-1) || tigetflag(hc) > 0 || tigetflag(gn) > 0) {
      OpenProblem = "TERM=" + term + " cannot show a full screen (no cursor addressing): run it in a terminal such as xterm";
      endwin();
      delscreen(screen);
      screen = nullptr;
    }
  } else if (!described && out && in) {
    OpenProblem = "TERM=" + term + " is not a terminal type the terminfo database knows: set TERM to the type of your terminal";
  }
  if (!screen) {
    if (out) std::fclose(out); else if (outFd >= 0) ::close(outFd);
    if (in) std::fclose(in); else if (inFd >= 0) ::close(inFd);
    ::close(fd);
    return ERROR_OPEN_FAILED;
  }
  t.fd = fd;
  t.xtermModes = !TerminfoString("kmous").empty();
  t.altScreen = !TerminfoString("smcup").empty();
  t.screen = screen;
  t.out = out;
  t.in = in;
  t.saved = saved;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  termios mode{};
  ::tcgetattr(fd, &mode);
  mode.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  mode.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &mode);
  t.raw = mode;
  def_prog_mode();

  t.depth = VioColourDepth::MONO;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 64)
      t.depth = VioColourDepth::SIXTEEN;
    else if (COLORS >= 8 && COLOR_PAIRS >= 16)
      t.depth = VioColourDepth::EIGHT;
  }
  t.pairOf.fill(0);
  t.nextPair = 1;
  t.styleReady.fill(false);
  t.cursorShown = -1;
  t.left = false;
  t.resizeSent = false;
  t.stopFlusher = false;

  QuerySize();
  t.startRows = VioRowsForTerminal(t.termRows);
  s.terminal = true;
  VioResizeBuffer(s, t.startRows);
  t.repaint = true;
  ArmEmergency();
  InstallCrashHandler();
  static bool atExit = false;
  if (!atExit) {
    atExit = true;
    std::atexit(RestoreAtExit);
  }
  for (const ModePair& pair : t.modes) SendRaw(pair.enable);
  VioTerminalFlush(s);
  DosSetBeepHook(BeepOnTerminal);
  t.flusher = std::thread(FlusherLoop);
  return NO_ERROR;
}

int VioTtyFd() {
  VioState& s = Vio();
  Guard guard(s.lock);
  return s.terminal ? T().fd : -1;
}

bool VioSetTerminalModes(int owner, std::string_view enable, std::string_view undo) {
  if (owner < 0 || owner > 1 || enable.size() > MODE_TEXT_MAX || undo.size() > MODE_TEXT_MAX)
    return false;
  VioState& s = Vio();
  Guard guard(s.lock);
  Terminal& t = T();
  t.modes[owner] = ModePair{std::string(enable), std::string(undo)};
  if (s.terminal) {
    if (!t.left) SendRaw(enable);
    ArmEmergency();
  } else {
    s.sent.append(enable);
  }
  return true;
}

void VioLeaveScreen(bool keepRawInput) {
  VioState& s = Vio();
  Guard guard(s.lock);
  Terminal& t = T();
  if (!s.terminal || t.left) return;
  VioTerminalFlush(s);
  if (!keepRawInput) SendRaw(UndoText());
  endwin();
  if (keepRawInput) ::tcsetattr(t.fd, TCSANOW, &t.raw);
  t.left = true;
  t.leftForChild = !keepRawInput;
}

void VioEnterScreen() {
  VioState& s = Vio();
  Guard guard(s.lock);
  Terminal& t = T();
  if (!s.terminal || !t.left) return;
  ::tcsetattr(t.fd, TCSANOW, &t.raw);
  if (t.leftForChild)
    for (const ModePair& pair : t.modes) SendRaw(pair.enable);
  t.left = false;
  t.cursorShown = -1;
  ResizePending = 1;  // the size may have changed meanwhile
  clearok(curscr, TRUE);
  t.repaint = true;
  VioTerminalFlush(s);
}

void VioRestoreTerminal() {
  StopFlusher();
  VioState& s = Vio();
  Guard guard(s.lock);
  Terminal& t = T();
  if (!s.terminal) return;
  EmergencyArmed = false;
  DosSetBeepHook(nullptr);
  SendRaw(UndoText());
  if (t.resizeSent) {
    Resize(t.origRows, t.origCols);
    t.resizeSent = false;
  }
  if (!t.left) endwin();
  ::tcsetattr(t.fd, TCSADRAIN, &t.saved);
  std::string tail = BaseUndo();
  std::string normal = TerminfoString("cnorm");
  tail += normal.empty() ? "\x1b[?25h" : normal;
  tail += ClearAtExit();
  SendRaw(tail);
  delscreen(t.screen);
  t.screen = nullptr;
  std::fclose(t.out);
  std::fclose(t.in);
  t.out = t.in = nullptr;
  ::close(t.fd);
  t.fd = -1;
  t.left = false;
  s.terminal = false;
  {
    std::lock_guard<std::mutex> stop(t.stopLock);
    t.stopFlusher = false;
  }
}

void VioEmergencyRestore() {
  if (!EmergencyArmed.exchange(false)) return;
  ::tcsetattr(EmergencyFd, TCSANOW, &EmergencySaved);
  const int active = EmergencyActive.load();
  WriteAll(EmergencyFd, EmergencyText[active], EmergencyLength[active].load());
}
