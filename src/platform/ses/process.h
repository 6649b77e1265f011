// Process services: ending the process and the break and kill signals.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// Signal numbers handed to the signal handler.
constexpr uint32_t XCPT_SIGNAL_INTR = 1;      // interrupt (Ctrl-C from outside the program)
constexpr uint32_t XCPT_SIGNAL_KILLPROC = 3;  // the process is asked to end
constexpr uint32_t XCPT_SIGNAL_BREAK = 4;     // break, or the terminal went away

using SignalHandlerFn = void (*)(uint32_t signal);

// Installs the handler for the break, interrupt and kill signals.  It runs
// on a thread of its own (never inside a signal context), so it may draw,
// sleep and end the process.  Call it before any other thread starts: the
// signals are blocked in every thread created afterwards.
APIRET DosSetSignalHandler(SignalHandlerFn handler);

// Ends the process at once with the exit code, without running the
// destructors of static objects (other threads may still be using them).
// Output buffers are flushed first.
[[noreturn]] void DosExit(uint32_t code);
