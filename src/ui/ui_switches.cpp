#include "ui/ui_switches.h"

UiSwitches Ui;

void ResetUiSwitches() { Ui = UiSwitches{}; }
