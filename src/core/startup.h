// Start-up and shutdown of the program.
#pragma once

// Runs the program: the start-up sequence, then the file panel.  Returns the
// process's exit code for the ways out that return (--help, --version).
int KeldarMain(int argc, char** argv);
