// The published input state and the running flag (see core/runtime/input.h).
#include "core/runtime/input.h"

// Holds the input state as separate atomics that threads share without locks, so a reader may
// catch a new pointer row with the old column.
std::atomic<int> ProgramRunning{1};
std::atomic<int> LeftShiftDown{0};
std::atomic<int> RightShiftDown{0};
std::atomic<int> CtrlDown{0};
std::atomic<int> AltDown{0};
std::atomic<int> LastScanCode{0};
std::atomic<int> PointerRow{0}, PointerCol{0};
std::atomic<int> Button1Down{0}, Button2Down{0};
std::atomic<int> DoubleClick1{0}, DoubleClick2{0};
// A key stores 3 and each clock tick takes one off, so it falls to 0 after three ticks, roughly
// 750 ms.
std::atomic<int> KeyActivity{0};
std::atomic<int> KeyJustPressed{0};
std::atomic<int> QuickSearchLatched{0};
bool MouseActive = false;

// ProgramRunning and MouseActive keep their values: after StopInput has stored 0 in
// ProgramRunning, a reset alone does not let new thread loops run.
void ResetInputState() {
  for (std::atomic<int>* word : {&LeftShiftDown, &RightShiftDown, &CtrlDown, &AltDown, &LastScanCode, &PointerRow,
                                 &PointerCol, &Button1Down, &Button2Down, &DoubleClick1, &DoubleClick2, &KeyActivity,
                                 &KeyJustPressed, &QuickSearchLatched})
    word->store(0);
}
