// Registers the resource screens with the Net menu's dispatcher: Groups,
// Shared Netnames, Open Files and Sessions as Manage screens, Local
// Connections as a command of its own.
#pragma once

void RegisterResourceScreens();
