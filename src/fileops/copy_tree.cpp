// Copying a directory tree and creating directory paths.
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/messages.h"
#include "core/panel/panel_state.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_internal.h"
#include "fileops/fileops_hooks.h"
#include "platform/dos/dos_handles.h"

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool LimitSwitchCode(APIRET rc) { return rc == 2142 || rc == 2301 || rc == 2308 || rc == 2309; }

void CopySizeLimit(const OpCallbacks& cb, std::string_view sourceDir, std::string_view target) {
  const FileopsNetHooks& h = NetHooks();
  std::string srcServer, srcPath, tgtServer, tgtPath;
  if (h.resolveServerPath(AbsolutePath(sourceDir), srcServer, srcPath) != NO_ERROR) return;
  if (h.resolveServerPath(AbsolutePath(target), tgtServer, tgtPath) != NO_ERROR) return;
  DirLimitRecord rec;
  APIRET rc = h.dasdGetInfo(srcServer, srcPath, rec);
  if (LimitSwitchCode(rc)) {
    SizeLimitSwitch = false;
    return;
  }
  if (rc != NO_ERROR || rec.limit == 0) return;
  rec.path = tgtPath;
  rc = h.dasdAdd(tgtServer, rec);
  if (LimitSwitchCode(rc)) SizeLimitSwitch = false;
  if (rc != NO_ERROR) opcb::Tell(cb, rc, "NetDASDAdd()", tgtPath);
}

// The directory's EAs, dates and attributes onto target.  For a directory
// this copy created, a failure is told and ends the directory's copy (its
// files are not copied without them); only bits that the target's file
// system cannot hold are left out.  A directory that existed (perhaps
// another user's) takes what it can.
APIRET CarryDirectoryInfo(const OpCallbacks& cb, std::string_view sourceDir, std::string_view target, bool created) {
  FILESTATUS4 st4;
  if (APIRET rc = DosQueryPathInfo(sourceDir, FIL_QUERYEASIZE, st4)) {
    opcb::Tell(cb, rc, "Get EAs", sourceDir);
    return rc;
  }
  if (st4.cbList > 4) {
    FEA2LIST list;
    EAOP2 get;
    get.fpFEA2List = &list;
    if (APIRET rc = DosQueryPathInfo(sourceDir, FIL_QUERYALLEAS, get)) {
      opcb::Tell(cb, rc, "Get EAs", sourceDir);
      return rc;
    }
    if (list.size() > 4) {
      EAOP2 set;
      set.fpFEA2List = &list;
      if (APIRET rc = DosSetPathInfo(target, FIL_QUERYEASIZE, set, DSPI_WRTTHRU)) {
        opcb::Tell(cb, rc, "Set EAs", target);
        if (rc != ERROR_EAS_NOT_SUPPORTED && rc != ERROR_EAS_DIDNT_FIT) return rc;
      }
    }
  }
  // Read-only waits until the contents are in (FinishDirectory).
  FILESTATUS3 st;
  if (APIRET rc = DosQueryPathInfo(sourceDir, FIL_STANDARD, st)) {
    opcb::Tell(cb, rc, "DosQueryPathInfo()", sourceDir);
    return rc;
  }
  st.attrFile &= ~(FILE_DIRECTORY | FILE_READONLY);
  if (APIRET rc = DosSetPathInfo(target, FIL_STANDARD, st, 0)) {
    if (created && rc != ERROR_NOT_SUPPORTED && rc != ERROR_EAS_NOT_SUPPORTED) {
      opcb::Tell(cb, rc, "DosSetPathInfo()", target);
      return rc;
    }
  }
  return NO_ERROR;
}

// Once a directory's contents are written: its attributes with read-only,
// its mode (of a directory this copy made) and its dates, which every
// file written into it has moved on.
void FinishDirectory(const OpCallbacks& cb, std::string_view sourceDir, std::string_view target, bool created) {
  FILESTATUS3 st;
  if (DosQueryPathInfo(sourceDir, FIL_STANDARD, st) != NO_ERROR) return;
  st.attrFile &= ~FILE_DIRECTORY;
  if (APIRET rc = DosSetPathInfo(target, FIL_STANDARD, st, 0)) {
    opcb::Tell(cb, rc, "Attributes not copied", target);
    return;
  }
  if (APIRET rc = DosCopyDirMeta(sourceDir, target, !created)) opcb::Tell(cb, rc, "Dates not copied", target);
}

// Why an entry that holds no data of its own is left out.
const char* SpecialText(uint32_t type) {
  switch (type) {
    case PATH_TYPE_FIFO: return "Named pipe not copied";
    case PATH_TYPE_SOCKET: return "Socket not copied";
    default: return "Device not copied";
  }
}

// A failed entry of the tree: the user may go on with the rest.
OpStatus GoOnAfter(const CopyJob& job, OpStatus st) {
  if (st.result == OpResult::Failed && opcb::KeepGoing(job.cb)) return OpStatus::Ok();
  return st;
}

// newDir: the target directory was made by this copy, so nothing there
// can be overwritten and there is nothing to ask.
OpStatus CopyOneFile(CopyJob& job, const std::string& src, const std::string& tgt, bool newDir) {
  if (!newDir) {
    switch (AskOverwriteFor(job, src, tgt)) {
      case Answer::Cancel: return OpStatus::Cancel();
      case Answer::No: return OpStatus::Ok();
      default: break;
    }
  }
  OpStatus st = CopyFileInto(job, src, tgt, newDir);
  if (st.Done() && opcb::Stop(job.cb)) return OpStatus::Cancel();
  return GoOnAfter(job, st);
}

// A link is copied as a link, never followed.
OpStatus CopyOneLink(CopyJob& job, const std::string& src, const std::string& tgt) {
  for (;;) {
    APIRET rc = DosCopyLink(src, tgt);
    if (rc == NO_ERROR) return OpStatus::Ok();
    if (opcb::Retry(job.cb, rc, "DosCopyLink()", tgt)) continue;
    return GoOnAfter(job, OpStatus::Fail(rc));
  }
}

void TreeDir(const CopyJob& job, std::string_view dir) {
  if (job.cb.treeDir) job.cb.treeDir(dir);
}

// One directory: h is the source directory held open, dir its path.
OpStatus CopyLevel(CopyJob& job, HDIRH h, const std::string& dir, const std::string& targetDir) {
  bool newDir = false;
  if (OpStatus st = CreateDirPath(job, dir, targetDir, &newDir); !st.Done()) return st;
  TreeDir(job, dir);

  std::vector<DIRENTRYH> entries;
  if (APIRET rc = DosReadDir(h, entries)) {
    // The listing of this directory cannot go on; the user decides
    // whether the rest of the tree is copied.
    if (opcb::Error(job.cb, {rc, "DosFindNext()", dir, ErrorOffer::Continue, "Last copied Path: "}) !=
        ErrorAnswer::Ignore)
      return OpStatus::Fail(rc);
  }
  OpStatus result;
  for (const DIRENTRYH& e : entries) {
    std::string src = JoinPath(dir, e.name);
    std::string tgt = JoinPath(targetDir, e.name);
    if (e.type == PATH_TYPE_DIRECTORY) {
      DirHandle sub;
      uint32_t walkRc = WALK_NOT_DIRECTORY;
      APIRET openRc = DosOpenDirAt(h, e.name, sub.out(), &walkRc);
      switch (walkRc) {
        case WALK_ENTER:
          result = CopyLevel(job, sub.get(), src, tgt);
          TreeDir(job, dir);
          break;
        case WALK_IS_LINK: result = CopyOneLink(job, src, tgt); break;
        case WALK_OTHER_FILE_SYSTEM: opcb::Notice(job.cb, {"Other file system not entered", src}); break;
        case WALK_SYSTEM_TREE: opcb::Notice(job.cb, {"System directory not entered", src}); break;
        default:
          // Gone meanwhile is no loss; a directory that may not be read is.
          if (openRc != NO_ERROR && openRc != ERROR_PATH_NOT_FOUND && openRc != ERROR_FILE_NOT_FOUND) {
            opcb::Tell(job.cb, openRc, UNREADABLE_DIR_TEXT, src);
            result = GoOnAfter(job, OpStatus::Fail(openRc));
          }
          break;
      }
    } else if (e.type == PATH_TYPE_LINK) {
      result = CopyOneLink(job, src, tgt);
    } else if (PathTypeIsSpecial(e.type)) {
      opcb::Notice(job.cb, {SpecialText(e.type), src});
    } else {
      result = CopyOneFile(job, src, tgt, newDir);
    }
    if (!result.Done()) break;
  }
  if (result.Done()) FinishDirectory(job.cb, dir, targetDir, newDir);
  return result;
}

}  // namespace

OpStatus CopyTree(CopyJob& job, std::string_view sourceBase, std::string_view name, std::string_view target) {
  std::string src = JoinPath(sourceBase, name);
  std::string tgt = JoinPath(target, name);
  if (TargetInsideTree(tgt, src)) {
    opcb::Notice(job.cb, {"", "", 2106});
    return OpStatus::Skip();
  }
  DirHandle h;
  uint32_t walkRc = WALK_NOT_DIRECTORY;
  APIRET rc = DosOpenDir(src, h.out(), &walkRc);
  switch (walkRc) {
    case WALK_ENTER: break;
    case WALK_IS_LINK: return CopyOneLink(job, src, tgt);
    case WALK_SYSTEM_TREE: opcb::Notice(job.cb, {"System directory not entered", src}); return OpStatus::Skip();
    default:
      opcb::Tell(job.cb, rc, rc == ERROR_ACCESS_DENIED ? UNREADABLE_DIR_TEXT : "DosFindFirst()", src);
      return OpStatus::Fail(rc);
  }
  return CopyLevel(job, h.get(), src, tgt);
}

OpStatus CreateDirPath(CopyJob& job, std::string_view sourceDir, std::string_view target, bool* createdOut) {
  bool created = false;
  if (createdOut) *createdOut = false;
  std::string t(target);
  if (t.empty()) return OpStatus::Fail(ERROR_PATH_NOT_FOUND);
  if (!IsSep(t.back())) t += '\\';
  size_t pos = 0;
  if (t.size() >= 2 && IsSep(t[0]) && IsSep(t[1])) {
    size_t server = t.find_first_of("\\/", 2);
    size_t share = server == std::string::npos ? server : t.find_first_of("\\/", server + 1);
    pos = share == std::string::npos ? t.size() : share + 1;
  } else {
    if (t.size() >= 2 && t[1] == ':') pos = 2;
    if (pos < t.size() && IsSep(t[pos])) ++pos;
  }
  for (size_t end = t.find_first_of("\\/", pos); end != std::string::npos; end = t.find_first_of("\\/", end + 1)) {
    std::string sub = t.substr(0, end);
    if (sub.empty() || IsExistingDirectory(sub)) continue;
    for (;;) {
      opcb::Busy(job.cb, BusyStep::CreateDir, sub);
      APIRET rc = DosCreateDir(sub, nullptr);
      opcb::Busy(job.cb, BusyStep::End, "");
      if (rc == NO_ERROR) break;
      if (!opcb::Retry(job.cb, rc, "DosCreateDir()", sub)) return OpStatus::Fail(rc);
    }
    created = true;
  }
  std::string dir = t.size() > 1 ? t.substr(0, t.size() - 1) : t;
  if (!sourceDir.empty())
    if (APIRET rc = CarryDirectoryInfo(job.cb, sourceDir, dir, created); rc && created) return OpStatus::Fail(rc);
  if (created && !sourceDir.empty()) {
    if ((job.options & COPY_DIR_ACL) && NetHooks().aclCopy != nullptr) {
      if (APIRET rc = NetHooks().aclCopy(sourceDir, dir)) opcb::Tell(job.cb, rc, "AclCopy()", dir);
    }
    if ((job.options & COPY_DIR_LIMIT) && SizeLimitSwitch && SizeLimitsAvailable()) CopySizeLimit(job.cb, sourceDir, dir);
  }
  if (createdOut) *createdOut = created;
  return OpStatus::Ok();
}
