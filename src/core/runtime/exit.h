// The product's name and the one way out of the program.
#pragma once

#include <string>

// The product title shown in the status panel, the stop messages and tree
// files: "KELDAR/2  5.0 " (14 characters, trailing blank included).
extern const std::string ProductTitle;
// The product name alone: "KELDAR/2".
extern const std::string ProductName;

// Start-up calls this once the terminal is open: the video mode, cursor
// shape and cursor position found then are given back on the way out.
// Until it is called the way out leaves the screen alone.
void SaveStartScreen();

// Ends the program: stops the threads, restores the user's screen and ends
// the process with code 0.  Safe to call from the keyboard thread.
[[noreturn]] void ExitProgram();
// The same ending with another exit code (the fatal stops use a non-zero
// code after restoring the terminal).
[[noreturn]] void ExitProgramWithCode(int code);
