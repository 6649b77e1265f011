// Start-up and shutdown of the program.
#pragma once

#include <string>

// Runs the program: the start-up sequence, then the file panel.  Returns the
// process's exit code for the ways out that return (--help, --version).
int KeldarMain(int argc, char** argv);

// The product title shown in the status panel, the stop messages and tree
// files: "KELDAR/2  5.0 " (14 characters, trailing blank included).
extern const std::string ProductTitle;
// The product name alone: "KELDAR/2".
extern const std::string ProductName;

// Program-wide switches read at start: access-control checks of home
// directories (toggled in the user screens).
extern bool AclCheck;
// The command processor that runs programs.
extern std::string CommandProcessor;

// Ends the program: stops the threads, restores the user's screen and ends
// the process with code 0.  Safe to call from the keyboard thread.
[[noreturn]] void ExitProgram();
// The same ending with another exit code (the fatal stops use a non-zero
// code after restoring the terminal).
[[noreturn]] void ExitProgramWithCode(int code);
