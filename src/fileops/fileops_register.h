// The file commands' registration with the file panel.
#pragma once

// Fills the file-command entry points of the panel's hooks
// (core/panel/panel_commands_hooks.h): copy, move, Get File(s), delete,
// attributes, rename, change case and make directory.  The composition
// root calls it before the panel runs; tests of the panel call it in their
// fixture.  The LAN-backed services of the copy engine register separately,
// once the domain is open (RegisterNetHooks, fileops/net_hooks.h).
void RegisterFileops();
