// The drive and system commands' registration with the file panel.
#pragma once

// Sets the panel's hooks for the drive popup, volume labels, quick
// format, attach and detach, the disk monitor, the command processor,
// help, system information, the editor, extended file information and
// directory information.  The tree navigator reaches the same commands
// through these hooks.  Called once at start-up.
void RegisterSystemCommands();
