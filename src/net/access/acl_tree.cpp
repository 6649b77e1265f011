// ACL-Tree: one operation applied to a resource and everything below it,
// and the print of the ACLs of a tree.
//
// Directories are read by handle (DosOpenDir, DosOpenDirAt): a walk never
// enters a symbolic link or another file system, and a directory replaced
// by a link while the walk runs cannot send it elsewhere.  The files are
// those NetAccessEnum names below a directory: only resources that have an
// ACL of their own.
#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "net/access/access_kit.h"
#include "net/access/acl.h"
#include "ui/boxes.h"

namespace {

// The names of the subdirectories of an open directory (upper case for
// the comparison with the names the server gives back), in reading order.
APIRET ReadSubdirs(HDIRH dir, std::vector<std::string>& subdirs, std::unordered_set<std::string>* upper) {
  std::vector<DIRENTRYH> entries;
  if (APIRET rc = DosReadDir(dir, entries, READDIR_TYPES_ONLY)) return rc;
  for (const DIRENTRYH& e : entries) {
    if (e.type != PATH_TYPE_DIRECTORY) continue;
    subdirs.push_back(e.name);
    if (upper) upper->insert(UpperText(e.name));
  }
  return 0;
}

class Walk {
 public:
  Walk(const AclTreeRequest& r, const AclTreeProgress& p) : req_(r), progress_(p) {}

  AclTreeResult Run() {
    const bool fileClass = req_.cls == AclClass::FileTree || req_.cls == AclClass::File;
    if (req_.operation != ACL_TREE_COPY || fileClass) {
      if (!Apply(req_.resource)) return result_;
    }
    if (fileClass) {
      const std::string search = AclSearchPath(req_.server, req_.resource);
      HDIRH dir = 0;
      uint32_t walk = 0;
      APIRET rc = DosOpenDir(search, &dir, &walk);
      if (rc != 0) {
        // A start that is a file has no directory to read; its own ACL was
        // done above.
        uint32_t type = 0;
        if (walk == WALK_NOT_DIRECTORY && DosQueryPathType(search, &type) == 0 && type != PATH_TYPE_DIRECTORY &&
            type != PATH_TYPE_LINK)
          return result_;
        Fail(req_.resource, rc);
        return result_;
      }
      Directory(dir, req_.resource);
      DosCloseDir(dir);
    } else if (!req_.excludeFiles) {
      Files(req_.resource, nullptr);
    }
    return result_;
  }

 private:
  bool Stopped() const { return result_.rc != 0; }

  // A failed step; false when the walk stops there.
  bool Fail(const std::string& resource, APIRET rc) {
    ++result_.failures;
    result_.stoppedAt = resource;
    result_.lastFailure = rc;
    if (progress_.failed && progress_.failed(resource, rc)) return true;
    result_.rc = rc;
    return false;
  }

  bool Cancelled(const std::string& at) {
    if (!progress_.cancelled || !progress_.cancelled()) return false;
    result_.rc = static_cast<APIRET>(CANCELLED);
    result_.stoppedAt = at;
    return true;
  }

  // The operation on one resource.
  bool Apply(const std::string& resource) {
    APIRET rc = 0;
    switch (req_.operation) {
      case ACL_TREE_COPY: {
        ACCESS_INFO_1 rec = req_.source;
        rec.acc1_resource_name = resource;
        rc = AclWrite(req_.server, rec, true);
        break;
      }
      case ACL_TREE_ADD: rc = AclAddEntry(req_.server, resource, req_.name, req_.access, true); break;
      case ACL_TREE_REPLACE: rc = AclReplaceRights(req_.server, resource, req_.name, req_.access, true); break;
      case ACL_TREE_DELETE: rc = AclDeleteEntry(req_.server, resource, req_.name, true); break;
      case ACL_TREE_AUDIT: rc = AclSetAudit(req_.server, resource, req_.audit, true); break;
      default: rc = ERROR_INVALID_PARAMETER; break;
    }
    if (rc == 0) {
      ++result_.changed;
      return true;
    }
    return Fail(resource, rc);
  }

  // The subdirectories of an open directory, each with its operation and
  // its own subtree, then the files of the directory.
  void Directory(HDIRH dir, const std::string& resource) {
    if (progress_.show) progress_.show(AclSearchPath(req_.server, resource));
    if (Cancelled(resource)) return;
    std::vector<std::string> subdirs;
    std::unordered_set<std::string> upper;
    if (APIRET rc = ReadSubdirs(dir, subdirs, &upper)) {
      if (!Fail(resource, rc)) return;
    }
    for (const std::string& name : subdirs) {
      if (Stopped()) return;
      HDIRH sub = 0;
      uint32_t walk = 0;
      const std::string path = resource + "\\" + name;
      if (APIRET rc = DosOpenDirAt(dir, name, &sub, &walk)) {
        // A link, another file system or the system's trees are not part
        // of the share's tree: passed over.
        if (walk == WALK_IS_LINK || walk == WALK_OTHER_FILE_SYSTEM || walk == WALK_SYSTEM_TREE) continue;
        if (!Fail(path, rc)) return;
        continue;
      }
      if (Apply(path)) Directory(sub, path);
      DosCloseDir(sub);
    }
    if (!Stopped() && !req_.excludeFiles) Files(resource, &upper);
  }

  // The resources below base that have an ACL of their own and are no
  // directories (those had their turn).
  void Files(const std::string& base, const std::unordered_set<std::string>* dirs) {
    std::vector<ACCESS_INFO_1> acls;
    const bool recursive = req_.cls == AclClass::SpecialRoot;
    if (APIRET rc = AclEnumAll(req_.server, base, recursive, acls)) {
      Fail(base, rc);
      return;
    }
    for (const ACCESS_INFO_1& a : acls) {
      if (Stopped()) return;
      const std::string& rel = a.acc1_resource_name;
      if (rel.empty()) continue;   // the base itself
      if (dirs && dirs->count(UpperText(std::string_view(rel).substr(1)))) continue;
      Apply(base + rel);
    }
  }

  const AclTreeRequest& req_;
  const AclTreeProgress& progress_;
  AclTreeResult result_;
};

class Print {
 public:
  Print(std::string_view server, AclClass cls, const AclTreeProgress& p,
        const std::function<APIRET(std::string_view)>& out)
      : server_(server), cls_(cls), progress_(p), out_(out) {}

  APIRET Run(const std::string& path) {
    ACCESS_INFO_1 acl;
    APIRET rc = AclRead(server_, path, ACL_READ_BUFFER, acl);
    if (rc == 0) {
      if ((rc = Lines(acl, path))) return rc;
    } else if (rc != NERR_ACFNotFound && !Failed(path, rc)) {
      return rc;
    }
    if (cls_ == AclClass::FileTree || cls_ == AclClass::File) {
      HDIRH dir = 0;
      uint32_t walk = 0;
      if (DosOpenDir(AclSearchPath(server_, path), &dir, &walk) == 0) {
        rc = Directory(dir, path);
        DosCloseDir(dir);
        return rc;
      }
      return 0;
    }
    return FilesOf(path, nullptr);
  }

 private:
  bool Failed(const std::string& at, APIRET rc) { return progress_.failed && progress_.failed(at, rc); }

  APIRET Lines(const ACCESS_INFO_1& acl, const std::string& name) {
    for (const std::string& line : AclPrintLines(acl, name))
      if (APIRET rc = out_(line)) return rc;
    return 0;
  }

  APIRET Directory(HDIRH dir, const std::string& path) {
    if (progress_.show) progress_.show(AclSearchPath(server_, path));
    if (progress_.cancelled && progress_.cancelled()) return static_cast<APIRET>(CANCELLED);
    std::vector<std::string> subdirs;
    std::unordered_set<std::string> upper;
    if (APIRET rc = ReadSubdirs(dir, subdirs, &upper))
      if (!Failed(path, rc)) return rc;
    for (const std::string& name : subdirs) {
      const std::string sub = path + "\\" + name;
      ACCESS_INFO_1 acl;
      APIRET rc = AclRead(server_, sub, ACL_READ_BUFFER, acl);
      if (rc == 0) {
        if ((rc = Lines(acl, sub))) return rc;
      } else if (rc != NERR_ACFNotFound && !Failed(sub, rc)) {
        return rc;
      }
      HDIRH h = 0;
      uint32_t walk = 0;
      if (DosOpenDirAt(dir, name, &h, &walk) != 0) continue;   // links and other file systems are not entered
      rc = Directory(h, sub);
      DosCloseDir(h);
      if (rc) return rc;
    }
    return FilesOf(path, &upper);
  }

  APIRET FilesOf(const std::string& path, const std::unordered_set<std::string>* dirs) {
    std::vector<ACCESS_INFO_1> acls;
    if (APIRET rc = AclEnumAll(server_, path, false, acls)) return Failed(path, rc) ? 0 : rc;
    for (const ACCESS_INFO_1& a : acls) {
      const std::string& rel = a.acc1_resource_name;
      if (rel.empty()) continue;
      if (dirs && dirs->count(UpperText(std::string_view(rel).substr(1)))) continue;
      if (APIRET rc = Lines(a, path + rel)) return rc;
    }
    return 0;
  }

  std::string server_;
  AclClass cls_;
  const AclTreeProgress& progress_;
  const std::function<APIRET(std::string_view)>& out_;
};

}  // namespace

AclTreeResult AclTreeWalk(const AclTreeRequest& request, const AclTreeProgress& progress) {
  return Walk(request, progress).Run();
}

APIRET AclTreePrint(std::string_view server, std::string_view path, AclClass cls, const AclTreeProgress& progress,
                    const std::function<APIRET(std::string_view line)>& out) {
  return Print(server, cls, progress, out).Run(std::string(path));
}
