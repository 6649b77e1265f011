// DosSearchPath and DosScanEnv.
#include <sys/stat.h>

#include <cstdlib>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

// The directories of a search list.  Program lists separate with ';'.  A
// value without ';' and '\' whose entries are absolute host directories
// (the host's own PATH form, "/usr/bin:/bin") is split at ':' and each
// entry taken through the drive table.
std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> dirs;
  bool hostStyle = !value.empty() && value[0] == '/' && value.find(';') == std::string_view::npos &&
                   value.find('\\') == std::string_view::npos;
  char sep = hostStyle ? ':' : ';';
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(sep, start);
    if (end == std::string_view::npos) end = value.size();
    std::string_view part = value.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) {
      if (hostStyle) {
        std::string p = HostToProgramPath(part);
        if (!p.empty()) dirs.push_back(p);
      } else {
        dirs.emplace_back(part);
      }
    }
    start = end + 1;
  }
  return dirs;
}

// True when dir\file names an existing entry that is not a directory;
// result gets its full program path.
APIRET TryIn(const std::string& dir, std::string_view file, std::string& result) {
  std::string path = dir;
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  path += file;
  Resolved r;
  APIRET rc = ResolvePath(path, LastPart::Lookup, r);
  if (rc) return rc;
  struct stat st {};
  if (!r.found || stat(r.host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  result = r.program;
  return NO_ERROR;
}

bool IsNetwork(const std::string& dir) {
  return dir.size() >= 2 && (dir[0] == '\\' || dir[0] == '/') && (dir[1] == '\\' || dir[1] == '/');
}

}  // namespace

APIRET DosScanEnv(std::string_view name, std::string& value) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return ERROR_ENVVAR_NOT_FOUND;
  value = v;
  return NO_ERROR;
}

APIRET DosSearchPath(uint32_t control, std::string_view pathOrName, std::string_view file, std::string& result) {
  result.clear();
  if (file.empty()) return ERROR_FILE_NOT_FOUND;
  // A name with a directory or drive of its own is looked up as it stands.
  if (file.find_first_of("\\/:") != std::string_view::npos) return TryIn("", file, result);
  std::vector<std::string> dirs;
  if (control & SEARCH_CUR_DIRECTORY) dirs.emplace_back(".");
  std::string list(pathOrName);
  if (control & SEARCH_ENVIRONMENT) {
    if (DosScanEnv(pathOrName, list) != NO_ERROR) list.clear();
  }
  for (std::string& d : SplitList(list)) dirs.push_back(std::move(d));
  for (const std::string& d : dirs) {
    APIRET rc = TryIn(d, file, result);
    if (rc == NO_ERROR) return NO_ERROR;
    if (IsNetwork(d) && !(control & SEARCH_IGNORENETERRS) && rc != ERROR_FILE_NOT_FOUND &&
        rc != ERROR_PATH_NOT_FOUND)
      return rc;
  }
  return ERROR_FILE_NOT_FOUND;
}
