// DosHostPathOf: a program path as the host file a child program opens.
#include "platform/dos/dos_internal.h"
#include "platform/dos/host_paths.h"

APIRET DosHostPathOf(std::string_view programPath, std::string& host) {
  dosimpl::Resolved r;
  if (APIRET rc = dosimpl::ResolvePath(programPath, dosimpl::LastPart::Lookup, r)) return rc;
  host = r.host;
  return NO_ERROR;
}
