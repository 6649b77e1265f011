// The one test every tree walk makes before it enters a subdirectory.
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <climits>
#include <cstdlib>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

// Decides whether a tree walk may enter a directory, keeping it out of links, kernel trees and
// other file systems. DosWalkCheck resolves both paths and asks InSystemTree, which tests the name
// as given and then passes the real path on for a test by name and by file system type. Names
// match on whole parts: /proc/1 lies in /proc, /process does not.
bool InTree(const std::string& path, std::string_view tree) {
  return path == tree || (path.starts_with(tree) && path.size() > tree.size() && path[tree.size()] == '/');
}

}  // namespace

namespace dosimpl {

bool InSystemTree(const std::string& host, int fd) {
  char buf[PATH_MAX];
  // A path that realpath cannot resolve is tested under the name it came with.
  std::string real = realpath(host.c_str(), buf) ? buf : host;
  if (InTree(host, "/proc") || InTree(host, "/sys") || InTree(host, "/dev")) return true;
  return InSystemTreeCanonical(real, fd);
}

bool InSystemTreeCanonical(const std::string& real, int fd) {
  for (std::string_view tree : {"/proc", "/sys", "/dev"}) {
    if (InTree(real, tree)) return true;
  }
  struct statfs fs {};
  // The type also catches a kernel file system mounted elsewhere. An open fd is preferred to the
  // path; when the query fails, only the names decide.
  if ((fd >= 0 ? fstatfs(fd, &fs) : statfs(real.c_str(), &fs)) == 0) {
    switch (static_cast<unsigned long>(fs.f_type)) {
      case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEVPTS_SUPER_MAGIC: case DEBUGFS_MAGIC:
      case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC: case TRACEFS_MAGIC: case SECURITYFS_MAGIC:
        return true;
      default: break;
    }
  }
  return false;
}

}  // namespace dosimpl

uint32_t DosWalkCheck(std::string_view startDir, std::string_view dir) {
  Resolved start, sub;
  if (ResolvePath(dir, LastPart::Lookup, sub) != NO_ERROR || !sub.found) return WALK_NOT_DIRECTORY;
  // Tested before the directory check, so a link is reported as a link.
  if (S_ISLNK(sub.st.st_mode)) return WALK_IS_LINK;
  if (!S_ISDIR(sub.st.st_mode)) return WALK_NOT_DIRECTORY;
  if (InSystemTree(sub.host, -1)) return WALK_SYSTEM_TREE;
  struct stat st {};
  if (ResolvePath(startDir, LastPart::Lookup, start) != NO_ERROR || !start.found ||
      stat(start.host.c_str(), &st) != 0)
    return WALK_NOT_DIRECTORY;
  if (st.st_dev != sub.st.st_dev) return WALK_OTHER_FILE_SYSTEM;
  return WALK_ENTER;
}
