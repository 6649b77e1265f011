// Path texts of the file commands: joining, splitting, making absolute,
// comparing by component, device names and the same-file test.
#include <string>
#include <vector>

#include "core/runtime/messages.h"
#include "fileops/copy_engine.h"
#include "platform/dos/dos_handles.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The components of an absolute path behind its root, and the root text.
struct Split {
  std::string root;  // "X:" or "\\SRV\SHARE"
  std::vector<std::string> parts;
};

// Both path forms go through one loop; only the root differs. "X:\A\.\B\..\C" gives root "X:" and
// the parts A and C. Empty components are dropped, so doubled or trailing separators do no harm.
Split SplitAbsolute(std::string_view abs) {
  Split s;
  size_t pos = 0;
  if (abs.size() >= 2 && IsSep(abs[0]) && IsSep(abs[1])) {
    // "\\SERVER\SHARE" is the root of a network path.
    size_t server = abs.find_first_of("\\/", 2);
    size_t share = server == std::string_view::npos ? server : abs.find_first_of("\\/", server + 1);
    s.root = std::string(abs.substr(0, share));
    pos = share == std::string_view::npos ? abs.size() : share;
  } else if (abs.size() >= 2 && abs[1] == ':') {
    s.root = std::string(abs.substr(0, 2));
    pos = 2;
  }
  std::string cur;
  for (size_t i = pos; i <= abs.size(); ++i) {
    // The index runs one past the last character, so that a final component without a separator
    // behind it is stored too.
    if (i == abs.size() || IsSep(abs[i])) {
      if (cur == "..") {
        // A ".." with nothing left to remove is ignored: the path never climbs above its root.
        if (!s.parts.empty()) s.parts.pop_back();
      } else if (!cur.empty() && cur != ".") {
        s.parts.push_back(cur);
      }
      cur.clear();
    } else {
      cur += abs[i];
    }
  }
  return s;
}

}  // namespace

// Only the bare four characters match: "LPT1:" and "X:\LPT1" do not, and neither does "COM0".
bool IsDeviceName(std::string_view target) {
  std::string t = UpperStr(target);
  if (t.size() != 4 || t[3] < '1' || t[3] > '9') return false;
  return t.starts_with("LPT") || t.starts_with("COM");
}

// The result is a view into path, so the caller's text must outlive it. DirPart and NamePart
// together give the whole path again: "X:NAME" splits into "X:" and "NAME".
std::string_view DirPart(std::string_view path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string_view::npos ? std::string_view() : path.substr(0, at + 1);
}

std::string_view NamePart(std::string_view path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string AbsolutePath(std::string_view path) {
  std::string full;
  if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    full.assign(path);
  } else {
    char letter;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
      letter = static_cast<char>(UpperChar(static_cast<uint8_t>(path[0])));
      rest = path.substr(2);
    } else {
      uint32_t drive = 0, logical = 0;
      DosQueryCurrentDisk(&drive, &logical);
      // Drives count from 1 for A, so 3 gives 'C'; a drive number of 0 also falls back to 'C'.
      letter = static_cast<char>('A' + (drive == 0 ? 2 : drive - 1));
    }
    full = std::string(1, letter) + ":";
    // "X:NAME" is relative to the current directory of drive X, while "X:\NAME" starts at the root
    // and skips this step.
    if (rest.empty() || !IsSep(rest[0])) {
      std::string cur;
      DosQueryCurrentDir(static_cast<uint32_t>(letter - 'A' + 1), cur);
      full += "\\" + cur;
    }
    full += "\\";
    full += rest;
  }
  Split s = SplitAbsolute(full);
  std::string out = s.root;
  if (s.parts.empty()) return out + "\\";
  for (const std::string& p : s.parts) out += "\\" + p;
  return out;
}

// Whole components are compared, so "X:\AB" is not within "X:\A". An outer path that is a bare
// root has no parts and holds every path with the same root.
bool PathWithin(std::string_view inner, std::string_view outer) {
  Split a = SplitAbsolute(AbsolutePath(inner));
  Split b = SplitAbsolute(AbsolutePath(outer));
  if (UpperStr(a.root) != UpperStr(b.root) || a.parts.size() < b.parts.size()) return false;
  for (size_t i = 0; i < b.parts.size(); ++i)
    if (UpperStr(a.parts[i]) != UpperStr(b.parts[i])) return false;
  return true;
}

bool IsExistingDirectory(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && IsSep(p.back()) && !(p.size() == 3 && p[1] == ':')) p.pop_back();
  if (p == "\\" || (p.size() == 3 && p[1] == ':' && IsSep(p[2])) || (p.size() == 2 && p[1] == ':')) {
    FILESTATUS3 st;
    // "X:" alone would mean the current directory of that drive; the added "\" makes it the root.
    return DosQueryPathInfo(p.size() == 2 ? p + "\\" : p, FIL_STANDARD, st) == NO_ERROR;
  }
  if (p.size() > 2 && IsSep(p[0]) && IsSep(p[1])) {
    size_t server = p.find_first_of("\\/", 2);
    // No separator after the server's means the path is just "\\SERVER\SHARE", a root that is
    // queried directly.
    if (server != std::string::npos && p.find_first_of("\\/", server + 1) == std::string::npos) {
      FILESTATUS3 st;
      return DosQueryPathInfo(p, FIL_STANDARD, st) == NO_ERROR;
    }
  }
  FindHandle h;
  FILEFINDBUF3 buf;
  uint32_t found = 1;
  APIRET rc = DosFindFirst(p, h.out(), FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, buf, &found);
  // The attributes given to the search admit directories but do not demand them, so an ordinary
  // file is found as well and the bit must be tested.
  return rc == NO_ERROR && found == 1 && (buf.attrFile & FILE_DIRECTORY) != 0;
}

// Two names of one file: the same identity (one file reached through
// another drive mapped onto its directory, a hard link or a link).
bool SameFile(std::string_view a, std::string_view b) {
  if (IsDeviceName(a) || IsDeviceName(b)) return false;
  FILEID ia, ib;
  // A path that cannot be queried, such as a target not yet created, counts as a different file.
  if (DosQueryPathId(b, ib) != NO_ERROR || DosQueryPathId(a, ia) != NO_ERROR) return false;
  return ia == ib;
}

bool TargetInsideTree(std::string_view target, std::string_view tree) {
  if (PathWithin(target, tree)) return true;
  // By identity: the tree directory itself met on the way up from the
  // target, through whatever names lead there.
  FILEID treeId;
  if (DosQueryPathId(tree, treeId) != NO_ERROR) return false;
  std::string p = AbsolutePath(target);
  for (;;) {
    FILEID id;
    // A failed query does not end the walk, since the last directories of target may not exist
    // yet. With Y: mapped onto the tree X:\A, the target "Y:\NEW" fails here, and its parent "Y:\"
    // then matches.
    if (DosQueryPathId(p, id) == NO_ERROR && id == treeId) return true;
    std::string_view dir = DirPart(p);
    if (dir.empty()) return false;
    std::string up(dir);
    // The separator DirPart leaves is cut off so that the next round moves up a level; "X:\" keeps
    // it, comes back unchanged and ends the loop below.
    if (up.size() > 1 && up.back() == '\\' && !(up.size() == 3 && up[1] == ':')) up.pop_back();
    if (up == p || up.empty()) return false;
    p = up;
  }
}

std::string Shortened(std::string_view path, int width) { return FitPath(path, width); }
