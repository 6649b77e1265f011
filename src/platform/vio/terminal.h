// What the keyboard and mouse services need of the terminal backend.
// Platform-internal.
#pragma once

#include <string>
#include <string_view>

// The terminal's file descriptor for reading input (poll() on it); -1 on the
// memory screen.  The video service never reads from it.
int VioTtyFd();

// Terminal modes a service switches on (mouse reporting, keyboard
// protocols).  owner: VIO_MODES_KEYBOARD or VIO_MODES_MOUSE; each owner has
// one pair, replaced by the next call.  enable is sent now and again when
// the screen is entered after a child program; undo is sent when the screen
// is left for a child program and on every restore of the terminal, the
// crash restore included.  Empty texts switch nothing.  Each text is at
// most 256 bytes; longer ones are refused (false).
// Whether the terminal's description says it understands the xterm modes
// (it has a mouse key, kmous): only then are mouse reporting, bracketed
// paste and the keyboard protocols switched on or off.
bool VioTerminalHasXtermModes();
// A descriptor the resize signal writes a byte to (the keyboard's wake-up
// pipe), so that the input wait hears of a new window size at once; -1 none.
void VioSetResizeWake(int fd);
constexpr int VIO_MODES_KEYBOARD = 0;
constexpr int VIO_MODES_MOUSE = 1;
bool VioSetTerminalModes(int owner, std::string_view enable, std::string_view undo);

// Memory screen only: everything VioTerminalSend was given since the last
// call (for tests of the services that send escape sequences).
std::string VioMemoryTakeSent();
// Memory screen only: the number of VioBell calls so far.
int VioMemoryBellCount();
