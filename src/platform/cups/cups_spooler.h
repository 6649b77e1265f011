// Print servers reached over IPP: a spooler backend (SplBackend) that
// answers the spooler calls for one server with explicit IPP requests, and
// the [PrintServers] lines that name such servers.
//
// A line "NAME,ipp://host[:port]" makes NAME a print server of its own:
// the spooler calls for \\NAME go to that address whether or not a LAN
// backend answers for NAME.  A line without an "ipp://" address after its
// comma is left to the LAN backends, as before.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spl/spl.h"

// Where a print server listens.
struct CupsAddress {
  std::string host;
  uint16_t port = 631;
  // Connecting, and each wait for an answer, give up after this long: a
  // server that is gone answers ERROR_BAD_NETPATH or ERROR_NOT_READY
  // within a few seconds instead of holding the screen.
  uint32_t timeoutMs = 2000;
};

// "ipp://host[:port][/]" (the scheme in any case; an IPv6 host in
// brackets).  False, with why, for anything else.
bool CupsParseAddress(std::string_view text, CupsAddress& out, std::string& why);

// One [PrintServers] line.  True when it names a print server of its own
// (name: the text before the first ",", blanks trimmed, at most 15
// characters, as the queue screens take it).  False with why empty when
// the line is not one; false with why set when its address is malformed.
bool CupsPrintServerLine(std::string_view line, std::string& name, CupsAddress& address, std::string& why);

// The spooler of one print server.  The user name is the owner of the
// jobs it submits and the name its requests give ("" = this process's
// user).
std::shared_ptr<SplBackend> CupsOpenSpooler(const CupsAddress& address, std::string_view user = "");

// Registers the print servers of the lines with the spooler calls
// (SplSetServerBackends), replacing those registered before.  Returns the
// number registered; problems gets one line for each line that was
// refused.
size_t CupsUsePrintServers(const std::vector<std::string>& lines, std::vector<std::string>& problems);

// ---- Job numbers ----------------------------------------------------------------
// A print server numbers its jobs with 32 bits, the spooler calls with 16.
// A number up to 65535 stands for itself; a larger one gets a free 16-bit
// number of its own, kept while the job is listed: (number - 1) mod 65535
// + 1 where that is free, so that every process numbers it alike, else the
// lowest free number.  A free number is one that no job of the server's
// listings holds, so two jobs never share a number; when a job with a
// small number turns up that a larger one had been given, the larger one
// is given another.
class CupsJobNumbers {
 public:
  // True when a reading of these server numbers holds a large one that
  // has no number yet: Assign then needs the small numbers of the whole
  // server.
  bool NeedsServerNumbers(const std::vector<uint32_t>& serverIds) const;
  // The numbers of one reading of queue's jobs, in order.  Jobs of the
  // queue that are no longer listed lose their numbers.  otherSmallIds
  // holds the small numbers of the server's other jobs as far as they are
  // known.  A job that cannot get a number (all 65535 taken) gets 0.
  std::vector<uint16_t> Assign(std::string_view queue, const std::vector<uint32_t>& serverIds,
                               const std::vector<uint32_t>& otherSmallIds);
  // The server's number for a 16-bit number of queue: the job given it
  // there, else the number itself.
  uint32_t ServerId(std::string_view queue, uint16_t number) const;
  // The number given to a large server number, 0 if none.
  uint16_t NumberOf(uint32_t serverId) const;
  static bool Large(uint32_t serverId) { return serverId > 0xFFFF; }

 private:
  struct Given {
    std::string queue;   // upper case
    uint32_t serverId = 0;
  };
  std::map<uint16_t, Given> given_;
  std::map<uint32_t, uint16_t> byServer_;
};
