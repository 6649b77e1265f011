// Keyboard and mouse input of the program: the key and mouse rings filled by
// the input threads, the published shift and pointer state, and the calls
// the main thread reads input with.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/mou/mou_event.h"

// 1 from start until the program ends; every background thread ends its
// loop when it reads 0.
extern std::atomic<int> ProgramRunning;

// Published state: written by one thread, read by the others without locks.
// The keyboard thread writes the shift words, LastScanCode, KeyActivity and
// KeyJustPressed; the mouse event thread writes the pointer, the buttons
// and the double clicks.
extern std::atomic<int> LeftShiftDown;   // 2 or 0
extern std::atomic<int> RightShiftDown;  // 1 or 0
extern std::atomic<int> CtrlDown;        // 4 or 0
extern std::atomic<int> AltDown;         // 8 or 0
extern std::atomic<int> LastScanCode;
extern std::atomic<int> PointerRow, PointerCol;
extern std::atomic<int> Button1Down, Button2Down;
extern std::atomic<int> DoubleClick1, DoubleClick2;
extern std::atomic<int> KeyActivity;
extern std::atomic<int> KeyJustPressed;
// 1 while the quick-search latch (Ctrl-Q) stands in for left Shift; the
// keyboard thread queues KEY_DUMMY whenever it changes, so that the panel
// shows the change at once.
extern std::atomic<int> QuickSearchLatched;
extern bool MouseActive;  // the mouse exists and its threads run
// Every published word back to 0, as before the threads start (tests, with
// no input thread running).
void ResetInputState();
// The quick-search text of the file panel belongs to the main thread: the
// panel empties it when it reads LeftShiftDown as 0, so no other thread
// ever touches it.

// The four mutexes HoldInput takes, in this order.  Recursive, as the old
// mutex semaphores were for their owner.  The clock writes under
// ScreenLock; whoever else takes one of them takes no second one.
extern std::recursive_mutex MouseQueueLock, KbdLock, MousePaintLock, ScreenLock;

constexpr int KEY_RING_SLOTS = 31;
constexpr int MOUSE_RING_SLOTS = 31;

// Reads one key or mouse event.  spec: "@!" upper-cases, "@9" digits only,
// "@X" letters only, "@Y" yes/no (J/Y/N, J returned as 'Y'), "$..." the
// accepted characters.  Returns the key code (256 + scan code for extended
// keys), or 0 when a mouse event was returned in event or the time-out
// (milliseconds, 0 = none) expired.
int GetKey(std::string_view spec, MOUEVENTINFO* event, uint32_t timeoutMs);
int GetKeySimple(std::string_view spec);
// The scan code of the key GetKey last returned on this thread (0 after a
// mouse event or a time-out), for keys that share their code: Backspace
// (SCAN_BACKSPACE) and Ctrl-H are both 8.
int TakenScanCode();
bool KeyAvailable();
bool MouseAvailable();
void FlushKeys();
void FlushMouse();
void PushKey(uint8_t ch, uint8_t scan);
void PushMouseEvent(const MOUEVENTINFO& event);
bool EscPending();
// Takes one waiting mouse event out of the ring (false: none waits).
// MouseEscape hands it to the button hit test.
bool TakeMouseEvent(MOUEVENTINFO& event);
struct ButtonNode;
bool MouseEscape(const ButtonNode* buttons);
void HoldInput();
void ReleaseInput();
// With init: opens the mouse, sets its scale ([MouseSpeed] row and col of
// QEV.INI, else the default) and event mask, and starts the mouse event
// thread; MouseActive tells whether that worked.  Without: the speed keys
// KEY_MOUSE_FASTER (halves both scale factors while the column factor is at
// least 3) and KEY_MOUSE_SLOWER (doubles them while it is below 32).  A
// terminal reports cells, so the factors are kept and read back but do not
// change how the pointer moves.
void MouseSetup(int key, bool init);

// Start-up: opens the keyboard on the terminal and starts the clock and
// keyboard threads, then the mouse (MouseSetup with init).  Without a
// terminal (tests) it starts nothing: keys come from PushKey.
void StartInput();
// Stops the input threads (waking any that wait), switches the terminal's
// mouse reporting and keyboard protocols off and closes the keyboard.
// Safe from any thread, the keyboard thread included, and more than once.
// Never waits on a lock: it gives the threads 200 ms to end and leaves any
// still blocked (on a lock held by a screen that waits for a key, or by
// HoldInput) to end at their next loop test.
void StopInput();
