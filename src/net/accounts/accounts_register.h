// Registers the user account screens with the Net menu's dispatcher (the
// Users command, Alt-F2).  Called once from the program's start.
#pragma once

void RegisterAccountScreens();
