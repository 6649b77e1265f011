// DosQueryPathType, DosQueryPathId, DosQueryFileId, DosCopyLink: what an
// entry is, which file a name stands for, and links copied as links.
//
// The identity is the host's device and inode number: two drive letters
// mapped onto one directory, hard links and followed links all give the
// same pair.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

FILEID IdOf(const struct stat& st) {
  return FILEID{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

APIRET ResolveFound(std::string_view path, Resolved& r) {
  if (APIRET rc = ResolvePath(path, LastPart::Lookup, r)) return rc;
  if (!r.found) return ERROR_FILE_NOT_FOUND;
  return NO_ERROR;
}

}  // namespace

APIRET DosQueryPathType(std::string_view path, uint32_t* pType) {
  if (!pType) return ERROR_INVALID_PARAMETER;
  Resolved r;
  if (APIRET rc = ResolveFound(path, r)) return rc;
  *pType = PathTypeOf(r.st.st_mode);
  return NO_ERROR;
}

APIRET DosQueryPathId(std::string_view path, FILEID& id) {
  Resolved r;
  if (APIRET rc = ResolveFound(path, r)) return rc;
  struct stat st {};
  if (S_ISLNK(r.st.st_mode) && stat(r.host.c_str(), &st) == 0) {
    id = IdOf(st);
  } else {
    id = IdOf(r.st);   // the entry itself, or a dangling link
  }
  return NO_ERROR;
}

APIRET DosQueryFileId(HFILE h, FILEID& id) {
  std::string host;
  struct stat st {};
  if (!HandleIdentity(h, host, st.st_dev, st.st_ino)) {
    int fd;
    bool writable;
    return HandleFile(h, fd, host, writable) ? ErrnoToRc(errno) : ERROR_INVALID_HANDLE;
  }
  id = IdOf(st);
  return NO_ERROR;
}

APIRET DosCopyLink(std::string_view source, std::string_view target) {
  Resolved from, to;
  if (APIRET rc = ResolveFound(source, from)) return rc;
  if (!S_ISLNK(from.st.st_mode)) return ERROR_INVALID_PARAMETER;
  std::vector<char> text(static_cast<size_t>(from.st.st_size > 0 ? from.st.st_size : 255) + 1);
  ssize_t n = readlink(from.host.c_str(), text.data(), text.size());
  if (n < 0) return ErrnoToRc(errno);
  if (static_cast<size_t>(n) >= text.size()) return ERROR_BUFFER_OVERFLOW;   // changed while read
  text[static_cast<size_t>(n)] = '\0';
  if (APIRET rc = ResolvePath(target, LastPart::Create, to)) return rc;
  if (to.isRoot || to.found) return ERROR_ACCESS_DENIED;
  if (!ValidNewName(to.program.substr(to.program.find_last_of('\\') + 1))) return ERROR_INVALID_NAME;
  if (symlink(text.data(), to.host.c_str()) != 0) {
    if (errno == EEXIST) return ERROR_ACCESS_DENIED;
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno);
  }
  struct timespec times[2] = {from.st.st_atim, from.st.st_mtim};
  utimensat(AT_FDCWD, to.host.c_str(), times, AT_SYMLINK_NOFOLLOW);   // dates are kept where the host can
  return NO_ERROR;
}
