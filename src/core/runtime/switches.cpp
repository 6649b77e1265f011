// The program switches record.
#include "core/runtime/switches.h"

ProgramSwitches Switches;

void ResetProgramSwitches() { Switches = ProgramSwitches(); }
