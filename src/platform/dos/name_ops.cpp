// Deleting, creating and renaming entries.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

std::string LastProgramName(const Resolved& r) { return r.program.substr(r.program.find_last_of('\\') + 1); }

// The fault hook of a rename: either name may be the one a test chose.
APIRET RenameFault(const Resolved& from, const Resolved& to) {
  if (!FaultsArmed()) return NO_ERROR;
  if (APIRET rc = FaultCheck(DosFaultCall::Rename, from.host)) return rc;
  return FaultCheck(DosFaultCall::Rename, to.host);
}

bool Below(const std::string& dir, const std::string& path) {
  return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

}  // namespace

APIRET DosDelete(std::string_view path) {
  Resolved r;
  if (APIRET rc = ResolvePath(path, LastPart::Lookup, r)) return rc;
  if (!r.found) return ERROR_FILE_NOT_FOUND;
  if (S_ISDIR(r.st.st_mode) || r.isRoot) return ERROR_ACCESS_DENIED;
  if (APIRET rc = NetFileCheck(r, NET_FILE_DELETE)) return rc;
  // A link goes by itself; what it points to stays.
  if (!S_ISLNK(r.st.st_mode)) {
    if (!(r.st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    if (S_ISREG(r.st.st_mode) && FileInUseByOthers(r.host)) return ERROR_SHARING_VIOLATION;
  }
  if (APIRET rc = FaultCheck(DosFaultCall::Delete, r.host)) return rc;
  if (unlink(r.host.c_str()) != 0) return ErrnoToRc(errno);
  return NO_ERROR;
}

APIRET DosDeleteDir(std::string_view path) {
  Resolved r;
  if (APIRET rc = ResolvePath(path, LastPart::Lookup, r)) return rc;
  if (!r.found) return ERROR_PATH_NOT_FOUND;
  if (r.isRoot) return ERROR_ACCESS_DENIED;
  if (!S_ISDIR(r.st.st_mode)) return ERROR_ACCESS_DENIED;
  if (!(r.st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  if (APIRET rc = NetFileCheck(r, NET_FILE_DELETE)) return rc;
  if (IsCurrentDirOfAnyDrive(r.host)) return ERROR_CURRENT_DIRECTORY;
  if (APIRET rc = FaultCheck(DosFaultCall::Delete, r.host)) return rc;
  if (rmdir(r.host.c_str()) != 0) return errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToRc(errno);
  return NO_ERROR;
}

APIRET DosCreateDir(std::string_view path, EAOP2* peaop) {
  Resolved r;
  if (APIRET rc = ResolvePath(path, LastPart::Create, r)) return rc;
  if (r.isRoot || r.found) return ERROR_ACCESS_DENIED;
  if (!ValidNewName(LastProgramName(r))) return ERROR_INVALID_NAME;
  if (APIRET rc = NetFileCheck(r, NET_FILE_CREATE)) return rc;
  if (mkdir(r.host.c_str(), 0777) != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno);
  if (peaop && peaop->fpFEA2List && peaop->fpFEA2List->size() > 4) {
    APIRET rc = ApplyFea2List(XattrTarget{r.host, -1, true}, *peaop->fpFEA2List, &peaop->oError);
    if (rc) {
      rmdir(r.host.c_str());
      return rc;
    }
  }
  return NO_ERROR;
}

namespace {

// What both renames check: the source exists, both names lie on one drive
// or share, the new name is a valid one, a directory does not move into
// itself and is nobody's current directory, and no other open holds the
// source.  *same tells that both names are one entry already.
APIRET CheckMove(std::string_view oldPath, std::string_view newPath, Resolved& from, Resolved& to, bool& same) {
  same = false;
  if (APIRET rc = ResolvePath(oldPath, LastPart::Lookup, from)) return rc;
  if (!from.found) return ERROR_FILE_NOT_FOUND;
  if (from.isRoot) return ERROR_ACCESS_DENIED;
  if (APIRET rc = ResolvePath(newPath, LastPart::Create, to)) return rc;
  if (to.isRoot) return ERROR_ACCESS_DENIED;
  if (from.drive != to.drive || from.shareRoot != to.shareRoot) return ERROR_NOT_SAME_DEVICE;
  if (!ValidNewName(LastProgramName(to))) return ERROR_INVALID_NAME;
  // Through a share, renaming takes the entry away from its old name and
  // creates the new one.
  if (APIRET rc = NetFileCheck(from, NET_FILE_DELETE)) return rc;
  if (APIRET rc = NetFileCheck(to, NET_FILE_CREATE)) return rc;
  if (to.host == from.host) {
    same = true;
    return NO_ERROR;
  }
  return NO_ERROR;
}

APIRET CheckSource(const Resolved& from, const Resolved& to) {
  if (S_ISDIR(from.st.st_mode) && Below(from.host, to.host)) return ERROR_ACCESS_DENIED;
  if (S_ISDIR(from.st.st_mode) && IsCurrentDirOfAnyDrive(from.host)) return ERROR_CURRENT_DIRECTORY;
  if (S_ISREG(from.st.st_mode) && FileInUseByOthers(from.host)) return ERROR_SHARING_VIOLATION;
  return NO_ERROR;
}

}  // namespace

APIRET DosMove(std::string_view oldPath, std::string_view newPath) {
  Resolved from, to;
  bool same = false;
  if (APIRET rc = CheckMove(oldPath, newPath, from, to, same)) return rc;
  if (same) return NO_ERROR;
  if (to.found) return ERROR_ACCESS_DENIED;   // never replaces
  if (APIRET rc = CheckSource(from, to)) return rc;
  if (APIRET rc = RenameFault(from, to)) return rc;

  if (renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) == 0) return NO_ERROR;
  int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
    if (err == ENOENT) return ERROR_PATH_NOT_FOUND;
    return ErrnoToRc(err);
  }
  // The file system cannot rename without replacing.  A file is linked
  // under its new name (which fails when the name exists) and then
  // unlinked; a directory is renamed after the name was found free.
  if (!S_ISDIR(from.st.st_mode)) {
    if (link(from.host.c_str(), to.host.c_str()) != 0) return ErrnoToRc(errno);
    if (unlink(from.host.c_str()) != 0) {
      int e = errno;
      unlink(to.host.c_str());
      return ErrnoToRc(e);
    }
    return NO_ERROR;
  }
  struct stat st {};
  if (lstat(to.host.c_str(), &st) == 0) return ERROR_ACCESS_DENIED;
  if (rename(from.host.c_str(), to.host.c_str()) != 0) return ErrnoToRc(errno);
  return NO_ERROR;
}

APIRET DosMoveReplace(std::string_view oldPath, std::string_view newPath) {
  Resolved from, to;
  bool same = false;
  if (APIRET rc = CheckMove(oldPath, newPath, from, to, same)) return rc;
  if (same) return NO_ERROR;
  // A directory never replaces anything: it moves as DosMove moves it.
  if (S_ISDIR(from.st.st_mode)) return DosMove(oldPath, newPath);
  if (to.found) {
    // The target must be one that may be replaced: not a directory, not
    // read-only, not held by another open.  A link is replaced itself
    // (what it points to stays), so its target is never looked at.
    if (S_ISDIR(to.st.st_mode)) return ERROR_ACCESS_DENIED;
    if (!S_ISLNK(to.st.st_mode)) {
      if (!(to.st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
      if (S_ISREG(to.st.st_mode) && FileInUseByOthers(to.host)) return ERROR_SHARING_VIOLATION;
    }
  }
  if (APIRET rc = CheckSource(from, to)) return rc;
  if (APIRET rc = MoveReplaceFault()) return rc;
  if (APIRET rc = RenameFault(from, to)) return rc;
  if (rename(from.host.c_str(), to.host.c_str()) != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno);
  return NO_ERROR;
}

// Applies the wildcards of edit to source: '?' takes the source character
// at its place, '*' the source characters up to the one that follows the
// '*' in edit (up to the last '.' when that is a '.'), '.' moves the source
// to behind its next '.'; other characters replace the source character at
// their place.
APIRET DosEditName(uint32_t level, std::string_view source, std::string_view edit, std::string& target) {
  if (level != 1) return ERROR_INVALID_PARAMETER;
  target.clear();
  size_t s = 0;
  for (size_t i = 0; i < edit.size(); ++i) {
    char c = edit[i];
    if (c == '?') {
      if (s < source.size() && source[s] != '.') target += source[s++];
    } else if (c == '*') {
      size_t stop = source.size();
      if (i + 1 < edit.size()) {
        char next = edit[i + 1];
        size_t found = next == '.' ? source.rfind('.') : source.find(next, s);
        if (found != std::string_view::npos && found >= s) stop = found;
      }
      target.append(source.substr(s, stop - s));
      s = stop;
    } else if (c == '.') {
      size_t dot = source.find('.', s);
      s = dot == std::string_view::npos ? source.size() : dot + 1;
      target += '.';
    } else {
      target += c;
      if (s < source.size() && source[s] != '.') ++s;
    }
  }
  while (!target.empty() && target.back() == '.') target.pop_back();
  if (target.size() > 259) return ERROR_FILENAME_EXCED_RANGE;
  return NO_ERROR;
}

APIRET DosChangeCase(std::string_view path, bool upper, std::string& newName) {
  Resolved from;
  if (APIRET rc = ResolvePath(path, LastPart::Lookup, from)) return rc;
  if (!from.found) return ERROR_FILE_NOT_FOUND;
  if (from.isRoot) return ERROR_ACCESS_DENIED;
  std::string changed = ChangeHostCase(from.hostName, upper);
  newName = HostToProgramName(changed);
  if (changed == from.hostName) return NO_ERROR;
  // The new host name goes by the name it is shown under, which the codec
  // now knows, so the rename has every check of DosMove.
  std::string dir = from.program.substr(0, from.program.find_last_of('\\') + 1);
  if (ProgramToHostName(newName) != changed) return ERROR_INVALID_NAME;   // two names behind one stand-in
  return DosMove(from.program, dir + newName);
}
