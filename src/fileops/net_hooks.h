// The LAN server's services that the file list and the copy engine use:
// directory sizes from the size limits (ListSwitch.showDirSize), ACL copying and
// size-limit copying of new directories.
//
// The size-limit functions are found by name in module "NETAPI" when the
// program starts; without all six of them the program offers no size
// limits: ListSwitch.showDirSize switches itself off on the next read and the copy
// dialog has no size-limit box.  The ACL calls belong to the NET API
// itself and are always offered.
#pragma once

// Looks the size-limit functions up and registers the services with the
// file list (SetDirLimitFunctions) and the file commands
// (SetFileopsNetHooks).  Start-up runs it once the LAN service is open (the
// composition root, src/main.cpp, hands it over);
// calling it again registers what is there now.
void RegisterNetHooks();
