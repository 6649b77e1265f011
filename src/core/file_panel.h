// The file panel: the program's home screen and its main loop.
#pragma once

// Runs the file panel loop; never returns (the program ends through
// ExitProgram).
[[noreturn]] void RunFilePanel();
