// Copying a directory tree and creating directory paths.
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/messages.h"
#include "core/panel/panel_state.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_internal.h"
#include "fileops/fileops_hooks.h"
#include "ui/screen.h"

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool LimitSwitchCode(APIRET rc) { return rc == 2142 || rc == 2301 || rc == 2308 || rc == 2309; }

void NotCopied(std::string_view why, std::string_view path) {
  std::string text(why);
  text += "||";
  text += Shortened(path, 60);
  OkBox(text, ErrorColour);
}

void CopySizeLimit(std::string_view sourceDir, std::string_view target) {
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
  if (rc != NO_ERROR) ReportError(rc, "NetDASDAdd()||" + tgtPath);
}

// The directory's EAs, dates and attributes onto target.
void CarryDirectoryInfo(std::string_view sourceDir, std::string_view target) {
  FILESTATUS4 st4;
  if (DosQueryPathInfo(sourceDir, FIL_QUERYEASIZE, st4) == NO_ERROR && st4.cbList > 4) {
    FEA2LIST list;
    EAOP2 get;
    get.fpFEA2List = &list;
    if (APIRET rc = DosQueryPathInfo(sourceDir, FIL_QUERYALLEAS, get)) {
      ReportError(rc, "Get EAs||" + Shortened(sourceDir, 60));
    } else if (list.size() > 4) {
      EAOP2 set;
      set.fpFEA2List = &list;
      if (APIRET rc2 = DosSetPathInfo(target, FIL_QUERYEASIZE, set, DSPI_WRTTHRU))
        ReportError(rc2, "Set EAs||" + Shortened(target, 60));
    }
  }
  FILESTATUS3 st;
  if (DosQueryPathInfo(sourceDir, FIL_STANDARD, st) == NO_ERROR) {
    st.attrFile &= ~FILE_DIRECTORY;
    DosSetPathInfo(target, FIL_STANDARD, st, 0);
  }
}

struct TreeWalk {
  CopyOptions options = 0;
  bool multi = true;
};

// Why an entry that holds no data of its own is left out.
const char* SpecialText(uint32_t type) {
  switch (type) {
    case PATH_TYPE_FIFO: return "Named pipe not copied";
    case PATH_TYPE_SOCKET: return "Socket not copied";
    default: return "Device not copied";
  }
}

// newDir: the target directory was made by this copy, so nothing there
// can be overwritten and there is nothing to ask.
int CopyOneFile(TreeWalk& walk, const std::string& src, const std::string& tgt, bool newDir) {
  int answer = 0;
  if (PanelSwitch.confirm && StillConfirming && !newDir) answer = AskOverwrite(src, tgt, walk.multi);
  if (answer == 'R') StillConfirming = false;
  if (answer == 27) return CANCELLED;
  if (answer != 0 && answer != 'Y' && answer != 'R') return 0;
  int result = CopyFileInto(src, tgt, walk.options, newDir);
  if (result == 0 && EscPending()) result = AskContinue() ? 0 : CANCELLED;
  if (result > 0 && AskContinue()) result = 0;
  return result;
}

// A link is copied as a link, never followed.
int CopyOneLink(const std::string& src, const std::string& tgt) {
  for (;;) {
    APIRET rc = DosCopyLink(src, tgt);
    if (rc == NO_ERROR) return 0;
    if (ReportError(rc, "DosCopyLink()||" + Shortened(tgt, 60), ERR_RETRY) == 'Y') continue;
    return AskContinue() ? 0 : static_cast<int>(rc);
  }
}

// One directory: h is the source directory held open, dir its path.
int CopyLevel(TreeWalk& walk, HDIRH h, const std::string& dir, const std::string& targetDir) {
  bool newDir = false;
  if (APIRET rc = MakeDirPath(dir, targetDir, walk.options, newDir)) return static_cast<int>(rc);
  CopyShowTreeDir(dir);

  std::vector<DIRENTRYH> entries;
  if (APIRET rc = DosReadDir(h, entries)) {
    // The listing of this directory cannot go on; the user decides
    // whether the rest of the tree is copied.
    if (ErrorBox(rc, "DosFindNext()||Last copied Path: " + Shortened(dir, 60), ERR_ASK_CONTINUE, 0) != 'Y')
      return static_cast<int>(rc);
  }
  int result = 0;
  for (const DIRENTRYH& e : entries) {
    std::string src = JoinPath(dir, e.name);
    std::string tgt = JoinPath(targetDir, e.name);
    if (e.type == PATH_TYPE_DIRECTORY) {
      HDIRH sub = 0;
      uint32_t walkRc = WALK_NOT_DIRECTORY;
      DosOpenDirAt(h, e.name, &sub, &walkRc);
      switch (walkRc) {
        case WALK_ENTER:
          result = CopyLevel(walk, sub, src, tgt);
          DosCloseDir(sub);
          CopyShowTreeDir(dir);
          break;
        case WALK_IS_LINK: result = CopyOneLink(src, tgt); break;
        case WALK_OTHER_FILE_SYSTEM: NotCopied("Other file system not entered", src); break;
        case WALK_SYSTEM_TREE: NotCopied("System directory not entered", src); break;
        default: break;  // gone meanwhile
      }
    } else if (e.type == PATH_TYPE_LINK) {
      result = CopyOneLink(src, tgt);
    } else if (PathTypeIsSpecial(e.type)) {
      NotCopied(SpecialText(e.type), src);
    } else {
      result = CopyOneFile(walk, src, tgt, newDir);
    }
    if (result != 0) break;
  }
  return result;
}

}  // namespace

int CopyTree(std::string_view sourceBase, std::string_view name, std::string_view target, CopyOptions options) {
  std::string src = JoinPath(sourceBase, name);
  std::string tgt = JoinPath(target, name);
  if (TargetInsideTree(tgt, src)) {
    ShowMessage(2106, "", 0);
    return 0;
  }
  TreeWalk walk;
  walk.options = options;
  HDIRH h = 0;
  uint32_t walkRc = WALK_NOT_DIRECTORY;
  APIRET rc = DosOpenDir(src, &h, &walkRc);
  switch (walkRc) {
    case WALK_ENTER: break;
    case WALK_IS_LINK: return CopyOneLink(src, tgt);
    case WALK_SYSTEM_TREE: NotCopied("System directory not entered", src); return 0;
    default:
      ReportError(rc, "DosFindFirst()||" + Shortened(src, 60));
      return static_cast<int>(rc);
  }
  int result = CopyLevel(walk, h, src, tgt);
  DosCloseDir(h);
  return result;
}

APIRET CreateDirPath(std::string_view sourceDir, std::string_view target, CopyOptions options) {
  bool created = false;
  return MakeDirPath(sourceDir, target, options, created);
}

APIRET MakeDirPath(std::string_view sourceDir, std::string_view target, CopyOptions options, bool& created) {
  created = false;
  std::string t(target);
  if (t.empty()) return ERROR_PATH_NOT_FOUND;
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
      ScreenBuffer saved;
      SaveScreen(saved);
      InfoBox("Creating: " + Shortened(sub, 65), BoxColour, 0, 0);
      APIRET rc = DosCreateDir(sub, nullptr);
      RestoreScreen(saved);
      if (rc == NO_ERROR) break;
      if (ReportError(rc, "DosCreateDir()||" + Shortened(sub, 60), ERR_RETRY) != 'Y') return rc;
    }
    created = true;
  }
  std::string dir = t.size() > 1 ? t.substr(0, t.size() - 1) : t;
  if (!sourceDir.empty()) CarryDirectoryInfo(sourceDir, dir);
  if (created && !sourceDir.empty()) {
    if ((options & COPY_DIR_ACL) && NetHooks().aclCopy != nullptr) {
      if (APIRET rc = NetHooks().aclCopy(sourceDir, dir)) ReportError(rc, "AclCopy()||" + Shortened(dir, 60));
    }
    if ((options & COPY_DIR_LIMIT) && SizeLimitSwitch && SizeLimitsAvailable()) CopySizeLimit(sourceDir, dir);
  }
  return NO_ERROR;
}
