// The one place where host error numbers become the platform's return codes.
#include <cerrno>

#include "platform/dos/dos_internal.h"

namespace dosimpl {

// Maps an errno value to a return code by a plain switch without state; numbers not listed become
// ERROR_GEN_FAILURE. Callers for whom a number means something else, such as ApplyFea2List with
// ENOSPC, must sort it out before they call.
APIRET ErrnoToRc(int err) {
  switch (err) {
    case 0: return NO_ERROR;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ACCESS_DENIED;   // the old platform's answer to a name in use
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_PATH_BUSY;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ESPIPE: return ERROR_SEEK;
    // A file at its size limit cannot grow, which a writer sees as a full disk.
    case EFBIG: return ERROR_DISK_FULL;
    case EINTR: return ERROR_INTERRUPT;
    // On Linux EWOULDBLOCK is the same number, so a case of its own would not compile.
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EIO: return ERROR_GEN_FAILURE;
    case ENXIO: case ENODEV: case ENOMEDIUM: case ETIMEDOUT: case EHOSTDOWN: case EHOSTUNREACH:
    case ESTALE:
      return ERROR_NOT_READY;
    // EOPNOTSUPP shares this number on Linux and so gets the EA code too.
    case ENOTSUP: return ERROR_EAS_NOT_SUPPORTED;
    case E2BIG: case ERANGE: return ERROR_EAS_DIDNT_FIT;
    case ENODATA: return ERROR_INVALID_EA_NAME;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace dosimpl
