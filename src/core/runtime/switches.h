// The program switches read at start that no single screen owns.
#pragma once

#include <string>

// Written by start-up on the main thread before the input threads start;
// read by the main thread only afterwards.
struct ProgramSwitches {
  // Access-control checks of home directories ([Misc] ACLCheck; toggled in
  // the user screens).
  bool aclCheck = false;
  // The command processor that runs programs ([Misc] COMSPEC, else COMSPEC,
  // else SHELL, else /bin/sh).
  std::string commandProcessor;
};
extern ProgramSwitches ProgramSwitch;
// Back to the values before start-up (tests).
void ResetProgramSwitches();
