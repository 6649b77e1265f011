// The real servers of [RealServers] in QEV.INI: their backend joins the LAN
// seam once the workstation's backend is open.
#pragma once

#include <string>
#include <string_view>

// Registers the backend for the configured real servers with its password
// prompt and its Esc check; message gets what the user must be told (lines
// that name no server, credentials files that are refused), or "".
void StartRealServers(std::string_view configText, std::string& message);
