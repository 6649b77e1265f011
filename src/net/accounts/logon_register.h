// Registers Logon, Logoff, Change Password and Execute Net Admin with the
// Net menu's dispatcher.  Called once from the program's start.
#pragma once

void RegisterLogonScreens();
