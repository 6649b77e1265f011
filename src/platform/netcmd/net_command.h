// The NET command language (NET USER, NET GROUP, NET SHARE, NET USE, ...)
// over any NetBackend.  keldar-net and the remote admin command run it;
// it never starts a shell or another program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lan/lan.h"

// How listings are written: as text for people, or for scripts as
// tab-separated lines (a heading line first) or a JSON array of objects.
enum class NetFormat { Text, Tsv, Json };

// The default largest print file: 64 MB.
constexpr uint64_t NET_PRINT_FILE_LIMIT = uint64_t{64} << 20;

struct NetCommandIo {
  // The server the commands work on ("\\NAME" or "" = this workstation).
  std::string server;
  // Reads a password without echo (the '*' convention); false when there
  // is nobody to ask.  Not set: passwords cannot be prompted for.
  std::function<bool(const std::string& prompt, std::string& password)> readPassword;
  // Holds a file open through a share until the user ends it (keldar-net
  // OPEN); not set: the command is not offered.
  std::function<APIRET(uint32_t fileId)> holdOpenFile;
  // Set when the line came through the remote admin command.
  bool remote = false;
  // Passwords come from the input (--password-stdin): a password a
  // command may take but was not given is asked for as if it were "*".
  bool passwordsFromInput = false;
  NetFormat format = NetFormat::Text;
  // Set by the command when its words were not understood (usage shown);
  // a value the domain refused leaves it false.
  bool usageError = false;
  // The largest file NET PRINT /FILE prints, in bytes.
  uint64_t printFileLimit = NET_PRINT_FILE_LIMIT;
};

// Splits a command line into words: blanks separate, "..." quotes (the
// quotes are dropped), /SWITCH:"text with blanks" stays one word.
// Returns false when a quote is not closed.
bool NetCommandSplit(std::string_view line, std::vector<std::string>& words);

// Runs one command (the words after "NET"; a leading "NET" is skipped).
// Output lines end with "\n".  Returns 0, or the code that made it fail;
// a usage error returns ERROR_INVALID_PARAMETER with the usage in out.
APIRET NetCommandRun(NetBackend& backend, const std::vector<std::string>& words, NetCommandIo& io, std::string& out);

// True when the command (words as for NetCommandRun) only reads the domain,
// or is refused or answered without it (unknown words, a syntax asked
// for): it may run on a domain opened for reading.
bool NetCommandReadsOnly(const std::vector<std::string>& words);

// True for NET LOGON and NET LOGOFF: the logon of this workstation, which
// its own backend keeps (a logon to another domain is checked there by
// that domain's backend), whatever server or domain the words name.
bool NetCommandIsWorkstationLogon(const std::vector<std::string>& words);

// For the command line: reads a password from the terminal without echo
// (prompt on standard error), or a line of standard input when it is no
// terminal.  False at the end of the input.
bool NetReadPassword(const std::string& prompt, std::string& password);
// Reads a password as one line of standard input, terminal or not, with
// no prompt (keldar-net --password-stdin).  False at the end of the input.
bool NetReadPasswordLine(const std::string& prompt, std::string& password);
// Waits until the user presses Enter or ends the input, or the server
// closes the file.
APIRET NetHoldOpenFile(NetBackend& backend, const std::string& server, uint32_t fileId);

// keldar-net DEMO: the aliases SCRATCH (dir, a server path of computer)
// and LASER, the applications WP and EDITOR, and assignments and
// selectors for ANNA1 and BERT1.  Returns the first failure, 0 if none.
APIRET NetDemoAliases(NetBackend& backend, const std::string& computer, const std::string& dir);
// keldar-net DEMO: ACLs on the sample share's directory and \PRINT, its
// size limit, and the queues LASER (held, with jobs) and COLOR.
APIRET NetDemoAccess(NetBackend& backend, const std::string& tmpShareDir);
