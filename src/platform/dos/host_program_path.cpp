// The host path behind a program path, for the process services.
#include "platform/dos/dos_internal.h"
#include "platform/dos/host_paths.h"

using namespace dosimpl;

APIRET DosHostPathOf(std::string_view programPath, std::string& host) {
  host.clear();
  Resolved r;
  if (APIRET rc = ResolvePath(programPath, LastPart::Lookup, r)) return rc;
  if (!r.found && !r.isRoot) return ERROR_FILE_NOT_FOUND;
  if (r.host.empty()) return ERROR_PATH_NOT_FOUND;  // an attached drive has no host directory
  host = r.host;
  return NO_ERROR;
}
