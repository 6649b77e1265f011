// Keyboard and mouse input of the program: the key and mouse rings filled by
// the input threads, the published shift and pointer state, and the calls
// the main thread reads input with.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mou/mou_event.h"

// 1 from start until the program ends; every background thread ends its
// loop when it reads 0.
extern std::atomic<int> ProgramRunning;

// Published state: written by one thread, read by the others without locks.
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
extern bool MouseActive;  // the mouse exists and its threads run

constexpr int KEY_RING_SLOTS = 31;
constexpr int MOUSE_RING_SLOTS = 31;

// Reads one key or mouse event.  spec: "@!" upper-cases, "@9" digits only,
// "@X" letters only, "@Y" yes/no (J/Y/N, J returned as 'Y'), "$..." the
// accepted characters.  Returns the key code (256 + scan code for extended
// keys), or 0 when a mouse event was returned in event or the time-out
// (milliseconds, 0 = none) expired.
int GetKey(std::string_view spec, MOUEVENTINFO* event, uint32_t timeoutMs);
int GetKeySimple(std::string_view spec);
bool KeyAvailable();
bool MouseAvailable();
void FlushKeys();
void FlushMouse();
void PushKey(uint8_t ch, uint8_t scan);
void PushMouseEvent(const MOUEVENTINFO& event);
bool EscPending();
struct ButtonNode;
bool MouseEscape(const ButtonNode* buttons);
void HoldInput();
void ReleaseInput();
void MouseSetup(int key, bool init);
