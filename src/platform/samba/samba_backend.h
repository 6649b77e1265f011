// The real-server backend: NET calls for Samba servers (a classic primary
// domain controller or an Active Directory domain controller), answered by
// the helper process keldar-smb, which this library starts on first use
// and talks to over a pipe (samba_wire.h).  A helper that dies or does not
// answer in time is an error code for the call and a fresh helper for the
// next one.
//
// Which servers it answers for comes from configuration, one line per
// server (the [RealServers] section of QEV.INI):
//   NAME = host domain account [credentials-file]
// The credentials file holds "password = ..." and must be readable by its
// owner only (mode 0600 or narrower); without one the password is asked
// once per run through the prompt hook and kept in memory only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lan/lan.h"

// The code of a call that a real server has no counterpart for (aliases,
// applications, the remote admin command, connections, uses):
// "The requested function is not supported by the remote server."
constexpr APIRET NERR_NotSupported = 2142;

struct SambaServer {
  std::string name;          // the bare server name the screens use, upper case
  std::string host;          // address or host name of the server
  std::string domain;        // its domain (NetBIOS name)
  std::string account;       // the administrator account the calls run as
  std::string credentials;   // file with the password; "" = ask
};

struct SambaConfig {
  std::vector<SambaServer> servers;
  std::string helper;              // keldar-smb; "" = beside the running program
  uint32_t timeoutMs = 5000;       // silence that ends a request
};

// Reads the configuration from the entry lines of the section: line(n, text)
// gives the n-th line (1 = first) and false past the last.  Lines
// "TimeOut = seconds" and "Helper = path" set those members.  A line that
// is no server gives a message naming it and is left out.
void SambaReadConfig(const std::function<bool(int n, std::string& text)>& line, SambaConfig& config,
                     std::string& message);

// The password of a credentials file: 0, or a code with a message (a file
// that others may read or write is refused).
APIRET SambaReadCredentials(const std::string& path, std::string& password, std::string& message);

// What is wrong with the credentials files of the configuration, one line
// per server ("" when nothing): said at start-up, before any call fails.
std::string SambaCheckCredentials(const SambaConfig& config);

// Asks for the password of server once per run; false when the user gave none.
using SambaPasswordPrompt = std::function<bool(const SambaServer& server, std::string& password)>;
void SambaSetPasswordPrompt(SambaPasswordPrompt prompt);
// What a request of a real server is doing: told about five times a
// second while it runs and whenever the helper reports records read, and
// once more when a request that was told about ends (done).
struct SambaWait {
  std::string server;               // the server asked (its bare name)
  uint64_t records = UINT64_MAX;    // read so far; UINT64_MAX: none reported yet
  uint32_t waitedMs = 0;            // since the request was sent
  bool done = false;
};
// false ends the running request (the call answers ERROR_INTERRUPT); what
// it answers to the last call (done) does not matter.
using SambaProgress = std::function<bool(const SambaWait& wait)>;
void SambaSetProgress(SambaProgress progress);

// The NT access mask a share permission entry is written with, and the
// rights read back from a mask: each right has a key bit it is read from
// (R read data, W and C write data, X execute, D delete, A write
// attributes, P write DAC); the generic bits count as the rights they
// stand for.  NT has one right for writing and creating: W and C are
// written alike and both read back.
uint32_t SambaMaskFromRights(uint16_t rights);
uint16_t SambaRightsFromMask(uint32_t mask);

// Where a resource of a server lies: the disk share whose directory holds
// it and its path inside that share ("" for the share's own directory,
// else components joined by '\\' in the case given).  Paths are compared
// without regard to case, by whole components; the share with the longest
// path wins, the first of equal ones.  ERROR_INVALID_PARAMETER for a name
// that could lead out of the share ("." or ".." components, empty ones,
// control or wildcard characters, a ':' past the drive);
// ERROR_NOT_SUPPORTED when no disk share holds it.
APIRET SambaSharePlace(const std::vector<SHARE_INFO_2>& shares, std::string_view resource, std::string& share,
                       std::string& inside);

// The backend for the configured servers.
std::shared_ptr<NetBackend> SambaBackendOpen(const SambaConfig& config);
// Puts a backend for the configured servers in front of the LAN seam's
// list (the servers it names are then served by it).  Nothing happens
// without servers.
void UseSambaServers(const SambaConfig& config);
