// One running keldar-smb: started on demand, one request at a time, each
// with a time-out.  Only the files of this folder include it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/samba/samba_wire.h"

class SambaHelper {
 public:
  explicit SambaHelper(std::string program) : program_(std::move(program)) {}
  SambaHelper(const SambaHelper&) = delete;
  SambaHelper& operator=(const SambaHelper&) = delete;
  ~SambaHelper() { Stop(); }

  bool Running() const { return pid_ > 0; }
  // Starts the helper and checks its protocol version: 0, or
  // NERR_InternalError when it cannot be run or speaks another version.
  APIRET Start();
  // Sends one request and waits for its reply.  Each progress message
  // restarts the time-out and goes to progress (false there ends the
  // request).  A helper that is silent for timeoutMs is stopped
  // (ERROR_BAD_NETPATH), one that ends or garbles its reply too
  // (NERR_InternalError); the next request starts a new one.
  APIRET Call(const WireMessage& request, WireMessage& reply, uint32_t timeoutMs,
              const std::function<bool(uint64_t)>& progress);
  // Ends the helper, if it runs.
  void Stop();

 private:
  std::string program_;
  pid_t pid_ = -1;
  int fd_ = -1;
  WireDecoder decoder_;
};
