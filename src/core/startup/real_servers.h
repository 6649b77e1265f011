// The real servers of [RealServers] in QEV.INI: their backend joins the LAN
// seam once the workstation's backend is open.
#pragma once

#include <string>
#include <string_view>

#include "platform/samba/samba_backend.h"

// Registers the backend for the configured real servers with its password
// prompt and its Esc check; message gets what the user must be told (lines
// that name no server, credentials files that are refused), or "".
void StartRealServers(std::string_view configText, std::string& message);

// A request that takes longer than REAL_SERVER_BOX_MS shows a box with the
// server it waits for and the entries read so far, until it ends; Esc
// ends it (false), and so does the end of the program (Alt-X, a signal).
// The progress hook StartRealServers installs; it draws
// only on the thread that called StartRealServers.
constexpr uint32_t REAL_SERVER_BOX_MS = 500;
constexpr int REAL_SERVER_BOX_WIDTH = 36, REAL_SERVER_BOX_HEIGHT = 8;
bool ShowRealServerWait(const SambaWait& wait);
