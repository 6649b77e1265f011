// Hands the EA viewer and the archive listing to the file panel.
#pragma once

// Registers the panel's entry points for X (the EA viewer) and for the
// archive test and listing that V makes before it shows a file.
void RegisterEaArchiveCommands();
