// OPEN: holds a file open through a share (keldar-net only).
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Opens a file through a share, keeps it open while the caller's holdOpenFile callback runs, and
// then closes it. Without that callback, or on a remote call, the command is refused.
constexpr const char* OPEN_USAGE = "OPEN \\\\computername\\sharename\\path [/WRITE]";

APIRET CmdOpen(Ctx& c, const Args& a) {
  if (!c.io.holdOpenFile || c.io.remote) {
    Line(c, "OPEN is a command of keldar-net only.");
    return ERROR_INVALID_PARAMETER;
  }
  if (a.pos.size() != 1 || a.sw.size() > (a.Has("/WRITE") ? 1u : 0u)) return Usage(c, OPEN_USAGE);
  const std::string& p = a.pos[0];
  if (p.rfind("\\\\", 0) != 0) return Usage(c, OPEN_USAGE);
  // "\\SRV\DOCS\A\B.TXT" is cut into SRV, DOCS and A\B.TXT: only the first two backslashes after
  // the leading pair separate, the rest belong to the path.
  size_t s1 = p.find('\\', 2);
  size_t s2 = s1 == std::string::npos ? s1 : p.find('\\', s1 + 1);
  if (s2 == std::string::npos) return Usage(c, OPEN_USAGE);
  std::string server = p.substr(2, s1 - 2), share = p.substr(s1 + 1, s2 - s1 - 1), rest = p.substr(s2 + 1);
  uint16_t perms = static_cast<uint16_t>(PERM_FILE_READ | (a.Has("/WRITE") ? PERM_FILE_WRITE : 0));
  uint32_t id = 0;
  if (APIRET rc = c.b.OpenFileAdd(server, share, rest, perms, id)) return Fail(c, rc);
  Line(c, "File " + std::to_string(id) + " is open.");
  APIRET rc = c.io.holdOpenFile(id);
  // The server may have closed the file in the meantime; then there is nothing left to remove.
  if (c.b.OpenFileStillOpen(server, id)) {
    c.b.OpenFileRemove(server, id);
    Line(c, "File " + std::to_string(id) + " was closed.");
  } else {
    Line(c, "File " + std::to_string(id) + " was closed by the server.");
  }
  return rc;
}

}  // namespace

extern const Verb OPEN_VERB = {"OPEN", {}, OPEN_USAGE, &CmdOpen, false, "/WRITE"};

}  // namespace netcmd
