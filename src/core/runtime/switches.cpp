// The program switches record.
#include "core/runtime/switches.h"

ProgramSwitches ProgramSwitch;

void ResetProgramSwitches() { ProgramSwitch = ProgramSwitches(); }
