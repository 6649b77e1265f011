// Standard information and EAs of paths and open files.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

// Answers and changes the standard information and extended attributes of a file, named by path or
// by open handle. The calls check the level first, then turn a path into a host path through
// ResolveExisting or a handle into a descriptor through HandleFile. Most queries then meet in
// Query or QueryEas, which work on either form, while changes go to ApplyStandardInfo or
// ApplyFea2List. DosQueryFileInfoWithEas gathers both kinds in one pass and may use the stat kept
// in the handle's memo.
void dosimpl::FillStatus(const StandardInfo& s, FILESTATUS3& info) {
  info.fdateCreation = s.cDate;
  info.ftimeCreation = s.cTime;
  info.fdateLastAccess = s.aDate;
  info.ftimeLastAccess = s.aTime;
  info.fdateLastWrite = s.wDate;
  info.ftimeLastWrite = s.wTime;
  info.cbFile = s.size;
  info.cbFileAlloc = s.alloc;
  info.attrFile = s.attr;
}

namespace {

// Information of a path (following a link; a dangling link describes
// itself) or of a descriptor (fd >= 0).
APIRET Query(const std::string& host, int fd, const std::string& hostName, FILESTATUS3& info, uint32_t* cbList) {
  struct stat st {};
  int64_t birth = 0;
  XattrTarget t{host, fd, false};
  bool ok = fd >= 0 ? StatWithBirth(fd, "", false, st, birth)
                    : StatWithBirth(AT_FDCWD, host.c_str(), false, st, birth);
  // A path whose last part is a dangling link resolves as found but fails this stat with ENOENT.
  // The second try describes the link itself, and nofollow makes the attribute reads below use the
  // same object.
  if (!ok && fd < 0 && errno == ENOENT) {
    ok = StatWithBirth(AT_FDCWD, host.c_str(), true, st, birth);
    t.nofollow = true;
  }
  if (!ok) return ErrnoToRc(errno);
  // Bits that cannot be read are a failure, never "none set".
  StoredAttr stored = ReadStoredAttr(t);
  if (stored.error) return ErrnoToRc(stored.error);
  FillStatus(MakeStandardInfo(st, birth, hostName, stored), info);
  // Only the FILESTATUS4 callers pass cbList; for the others the attributes are not listed. A
  // failure here returns after info has been filled, so info counts only with NO_ERROR.
  if (cbList) {
    std::vector<FEA2> eas;
    if (!ListProgramEas(t, eas)) return ErrnoToRc(errno);
    *cbList = EaListSize(eas);
  }
  return NO_ERROR;
}

// ResolvePath succeeds with found unset when only the last component is missing, and that becomes
// ERROR_FILE_NOT_FOUND here. A missing directory on the way has already come back as
// ERROR_PATH_NOT_FOUND.
APIRET ResolveExisting(std::string_view path, Resolved& r) {
  APIRET rc = ResolvePath(path, LastPart::Lookup, r);
  if (rc) return rc;
  if (!r.found) return ERROR_FILE_NOT_FOUND;
  return NO_ERROR;
}

APIRET QueryEas(const XattrTarget& t, EAOP2& eaop) {
  if (!eaop.fpFEA2List) return ERROR_INVALID_PARAMETER;
  std::vector<FEA2> all;
  if (!ListProgramEas(t, all)) return ErrnoToRc(errno);
  std::vector<FEA2> picked;
  if (eaop.fpGEA2List && !eaop.fpGEA2List->empty()) {
    // The names asked for, in the order asked; a missing EA comes back with
    // an empty value.
    for (const std::string& name : *eaop.fpGEA2List) {
      FEA2 ea;
      ea.name = name;
      // Names match without regard to case. A hit copies the stored entry, so the answer carries
      // the stored spelling and not the one asked for.
      for (const FEA2& have : all) {
        if (EqualFolded(have.name, name)) { ea = have; break; }
      }
      picked.push_back(std::move(ea));
    }
  } else {
    picked = std::move(all);
  }
  FEA2LIST list = Fea2ListBuild(picked);
  // A caller may state the room it has in the list's length field.
  FEA2LIST& out = *eaop.fpFEA2List;
  if (out.size() >= 4) {
    // The length is little-endian: bytes 00 02 00 00 state 512, so a 600-byte list gives
    // ERROR_BUFFER_OVERFLOW and leaves the caller's list as it was. A stated value below 4 sets no
    // limit. The cast keeps a high byte of 0x80 or more from being shifted into the sign of an
    // int.
    uint32_t room = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
    if (room >= 4 && list.size() > room) return ERROR_BUFFER_OVERFLOW;
  }
  out = std::move(list);
  eaop.oError = 0;
  return NO_ERROR;
}

}  // namespace

APIRET DosQueryPathInfo(std::string_view path, uint32_t level, FILESTATUS3& info) {
  if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  Resolved r;
  if (APIRET rc = ResolveExisting(path, r)) return rc;
  return Query(r.host, -1, r.hostName, info, nullptr);
}

APIRET DosQueryPathInfo(std::string_view path, uint32_t level, FILESTATUS4& info) {
  if (level != FIL_QUERYEASIZE) return ERROR_INVALID_LEVEL;
  Resolved r;
  if (APIRET rc = ResolveExisting(path, r)) return rc;
  // The size goes straight into the caller's own structure, next to the standard fields that Query
  // fills.
  return Query(r.host, -1, r.hostName, info, &info.cbList);
}

APIRET DosQueryPathInfo(std::string_view path, uint32_t level, EAOP2& eaop) {
  // Both levels take the same way; whether all attributes or chosen ones come back depends only on
  // the name list in eaop.
  if (level != FIL_QUERYALLEAS && level != 3) return ERROR_INVALID_LEVEL;
  Resolved r;
  if (APIRET rc = ResolveExisting(path, r)) return rc;
  return QueryEas(XattrTarget{r.host, -1, false}, eaop);
}

APIRET DosSetPathInfo(std::string_view path, uint32_t level, const FILESTATUS3& info, uint32_t) {
  if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  Resolved r;
  if (APIRET rc = ResolveExisting(path, r)) return rc;
  return ApplyStandardInfo(r.host, -1, info);
}

APIRET DosSetPathInfo(std::string_view path, uint32_t level, EAOP2& eaop, uint32_t) {
  if (level != FIL_QUERYEASIZE) return ERROR_INVALID_LEVEL;
  if (!eaop.fpFEA2List) return ERROR_INVALID_PARAMETER;
  Resolved r;
  if (APIRET rc = ResolveExisting(path, r)) return rc;
  return ApplyFea2List(XattrTarget{r.host, -1, false}, *eaop.fpFEA2List, &eaop.oError);
}

APIRET DosQueryFileInfo(HFILE h, uint32_t level, FILESTATUS3& info) {
  if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  int fd;
  std::string host;
  bool writable;
  if (!HandleFile(h, fd, host, writable)) return ERROR_INVALID_HANDLE;
  // For "/srv/data/A.TXT" this gives "A.TXT". Without a slash, npos + 1 wraps to 0 and the whole
  // string is taken.
  std::string name = host.substr(host.find_last_of('/') + 1);
  return Query(host, fd, name, info, nullptr);
}

APIRET DosQueryFileInfo(HFILE h, uint32_t level, FILESTATUS4& info) {
  if (level != FIL_QUERYEASIZE) return ERROR_INVALID_LEVEL;
  int fd;
  std::string host;
  bool writable;
  if (!HandleFile(h, fd, host, writable)) return ERROR_INVALID_HANDLE;
  std::string name = host.substr(host.find_last_of('/') + 1);
  return Query(host, fd, name, info, &info.cbList);
}

APIRET DosSetFileInfo(HFILE h, uint32_t level, const FILESTATUS3& info) {
  if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  int fd;
  std::string host;
  bool writable;
  HandleMemo* memo = nullptr;
  if (!HandleFile(h, fd, host, writable, &memo)) return ERROR_INVALID_HANDLE;
  // The handle itself must allow writing; this is decided before anything is changed.
  if (!writable) return ERROR_ACCESS_DENIED;
  return ApplyStandardInfo(host, fd, info, memo);
}

APIRET DosQueryFileInfoWithEas(HFILE h, FILESTATUS3& info, FEA2LIST& list) {
  int fd;
  std::string host;
  bool writable;
  HandleMemo* memo = nullptr;
  if (!HandleFile(h, fd, host, writable, &memo)) return ERROR_INVALID_HANDLE;
  struct stat st {};
  int64_t birth = 0;
  // The kept stat serves one call only. The flag is cleared before use, so a later call on the
  // handle asks the descriptor again and sees changes made since the open.
  if (memo->openStat) {
    // The first description of a read-only open is the one its open took.
    memo->openStat = false;
    st = memo->st;
    birth = memo->birth;
  } else if (!StatWithBirth(fd, "", false, st, birth)) {
    return ErrnoToRc(errno);
  }
  XattrTarget t{"", fd, false};
  std::vector<std::string> names;
  std::vector<FEA2> eas;
  StoredAttr stored;
  // One listing serves both the private attribute record and the program's EAs.
  if (XattrList(t, names)) {
    // The record is read only where the listing shows one.
    if (std::any_of(names.begin(), names.end(), [](const std::string& n) { return IsPrivateEa(n); })) {
      stored = ReadStoredAttr(t);
      if (stored.error) return ErrnoToRc(stored.error);
    }
    if (!ReadProgramEas(t, names, eas)) return ErrnoToRc(errno);
  } else if (errno != ENOTSUP) {
    return ErrnoToRc(errno);
  }
  // Both results are written only after every read has succeeded, so an error return leaves info
  // and list untouched.
  FillStatus(MakeStandardInfo(st, birth, host.substr(host.find_last_of('/') + 1), stored), info);
  list = Fea2ListBuild(eas);
  return NO_ERROR;
}

APIRET DosQueryFileInfo(HFILE h, uint32_t level, EAOP2& eaop) {
  if (level != FIL_QUERYALLEAS && level != 3) return ERROR_INVALID_LEVEL;
  int fd;
  std::string host;
  bool writable;
  if (!HandleFile(h, fd, host, writable)) return ERROR_INVALID_HANDLE;
  return QueryEas(XattrTarget{"", fd, false}, eaop);
}
