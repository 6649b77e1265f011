// Copying one file: data, EAs, the three date/time stamps and the
// attributes, with Retry on every failed call, a full disk treated as
// such, and the old target kept until the new one is complete.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fileops/copy_engine.h"
#include "fileops/copy_internal.h"
#include "fileops/copy_testing.h"
#include "fileops/fileops_hooks.h"
#include "ui/screen.h"

namespace {

constexpr int RESTART = -1000;  // a full disk the user wants to try again

bool Retry(APIRET rc, std::string_view call, std::string_view path) {
  std::string text(call);
  text += "||";
  text += Shortened(path, 60);
  return ReportError(rc, text, ERR_RETRY) == 'Y';
}

void Tell(APIRET rc, std::string_view call, std::string_view path) {
  std::string text(call);
  text += "||";
  text += Shortened(path, 60);
  ReportError(rc, text);
}

bool SkippedSystemFile(std::string_view source) {
  std::string name = UpperStr(NamePart(source));
  return name == "EA DATA. SF" || name == "SWAPPER.DAT";
}

// A name in dir that does not exist yet: hidden (leading '.'), short, and
// never one the user chose.
std::string ScratchName(std::string_view dir, std::string_view ext) {
  static uint32_t serial = 0;
  char text[32];
  std::snprintf(text, sizeof text, ".~KQ%08X.", static_cast<unsigned>((CopyMsCount() * 7919 + ++serial) & 0xFFFFFFFFu));
  return JoinPath(dir, std::string(text) + std::string(ext));
}

// Deletes a file of ours, read-only or not.
APIRET RemoveScratch(std::string_view path) {
  FILESTATUS3 st;
  if (DosQueryPathInfo(path, FIL_STANDARD, st) == NO_ERROR && (st.attrFile & FILE_READONLY)) {
    st.attrFile = FILE_NORMAL;
    DosSetPathInfo(path, FIL_STANDARD, st, 0);
  }
  return DosDelete(path);
}

struct SourceEas {
  FEA2LIST list;
  bool present = false;
};

// The EAs of the open source, in one pass.
void ReadSourceEas(HFILE hs, std::string_view source, SourceEas& eas) {
  eas.list.clear();
  eas.present = false;
  EAOP2 eaop;
  eaop.fpFEA2List = &eas.list;
  APIRET rc = DosQueryFileInfo(hs, FIL_QUERYALLEAS, eaop);
  if (rc != NO_ERROR) {
    Tell(rc, "DosQueryFileInfo()", source);
    eas.list.clear();
    return;
  }
  eas.present = eas.list.size() > 4;
}

// Sets the EAs one by one on a file the whole list did not fit on; the
// names that could not be set are returned.
std::string SetEasOneByOne(std::string_view path, const FEA2LIST& list, APIRET& lastRc) {
  std::vector<FEA2> all;
  std::string lost;
  if (!Fea2ListParse(list, all)) return "(all)";
  for (const FEA2& ea : all) {
    FEA2LIST one = Fea2ListBuild({ea});
    EAOP2 eaop;
    eaop.fpFEA2List = &one;
    APIRET rc = DosSetPathInfo(path, FIL_QUERYEASIZE, eaop, DSPI_WRTTHRU);
    if (rc != NO_ERROR) {
      lastRc = rc;
      if (!lost.empty()) lost += ", ";
      lost += ea.name;
    }
  }
  return lost;
}

struct Transfer {
  std::string_view source, target;
  CopyOptions options = 0;
  SourceEas* eas = nullptr;
  bool newDir = false;
};

constexpr int SAME_FILE = -1001;  // the existing target is the source itself

// Opens the target side: the device itself, the new target under its own
// name, or for an existing target a fresh temporary file in its
// directory.  A new target is created only where nothing exists (never
// replacing what may have appeared meanwhile); an existing one is first
// compared with the source, and must be one that may be replaced.
// eaFallback tells that the EAs did not fit on the create and must be set
// one by one.
APIRET OpenTarget(const Transfer& x, const FILEID& sourceId, bool device, std::string& writeName, HFILE& ht,
                  bool& eaFallback) {
  for (;;) {
    uint32_t action = 0;
    APIRET rc;
    if (device) {
      writeName.assign(x.target);
      rc = DosOpen(x.target, &ht, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                   OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT, nullptr);
    } else {
      bool exists = false;
      rc = NO_ERROR;
      for (int tries = 0; rc == NO_ERROR && tries < 100; ++tries) {
        writeName = exists ? ScratchName(DirPart(x.target), "TMP") : std::string(x.target);
        EAOP2 eaop;
        eaop.fpFEA2List = x.eas->present && !eaFallback ? &x.eas->list : nullptr;
        uint32_t how = OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
        if (x.newDir || exists) how |= OPEN_ACTION_EXACT_NAME;
        rc = DosOpen(writeName, &ht, &action, 0, FILE_NORMAL, how,
                     OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT,
                     eaop.fpFEA2List ? &eaop : nullptr);
        if ((rc == ERROR_EAS_DIDNT_FIT || rc == ERROR_EAS_NOT_SUPPORTED) && !eaFallback) {
          eaFallback = true;
          rc = NO_ERROR;
          --tries;
          continue;
        }
        if (rc != ERROR_OPEN_FAILED) break;
        if (!exists && x.newDir) {
          // Made by someone else meanwhile in a directory of ours: kept.
          rc = ERROR_FILE_EXISTS;
          break;
        }
        if (!exists) {
          // The target exists: never the source itself, never a directory
          // or a read-only file (refused as their open would be).
          FILEID id;
          if (DosQueryPathId(x.target, id) == NO_ERROR && id == sourceId) return SAME_FILE;
          FILESTATUS3 old;
          if (DosQueryPathInfo(x.target, FIL_STANDARD, old) == NO_ERROR &&
              (old.attrFile & (FILE_DIRECTORY | FILE_READONLY))) {
            rc = ERROR_ACCESS_DENIED;
            break;
          }
          exists = true;
        }
        rc = NO_ERROR;  // the name was taken: a scratch name (or another one)
      }
    }
    if (rc == NO_ERROR) return NO_ERROR;
    if (!Retry(rc, "DosOpen()", x.target)) return rc;
  }
}

// Puts the finished temporary file in the target's place in one step.
APIRET PutInPlace(std::string_view temp, std::string_view target) {
  APIRET rc = copytest::RenameFault();
  if (rc == NO_ERROR) rc = DosMoveReplace(temp, target);
  return rc;
}

// The dates and attributes of the source onto the open target.  The
// stored bits need EAs; the dates and the read-only bit do not.
int SetTargetInfo(const Transfer& x, HFILE ht, const FILESTATUS3& info) {
  FILESTATUS3 set = info;
  set.attrFile = info.attrFile & ~FILE_DIRECTORY;
  APIRET rc = DosSetFileInfo(ht, FIL_STANDARD, set);
  if (rc == NO_ERROR) return 0;
  set.attrFile &= FILE_READONLY;
  if (DosSetFileInfo(ht, FIL_STANDARD, set) != NO_ERROR) {
    Tell(rc, "DosSetFileInfo()", x.target);
    return static_cast<int>(rc);
  }
  Tell(rc, "Attributes not copied", x.target);
  return 0;
}

int CopyOnce(const Transfer& x) {
  HFILE hs = 0;
  for (;;) {
    uint32_t action = 0;
    APIRET rc = DosOpen(x.source, &hs, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT | OPEN_FLAGS_SEQUENTIAL,
                        nullptr);
    if (rc == NO_ERROR) break;
    if (SkippedSystemFile(x.source)) return 0;
    // A named pipe, socket or device has no data to copy and is never
    // opened: no Retry for it.
    uint32_t type = PATH_TYPE_FILE;
    if (rc == ERROR_ACCESS_DENIED && DosQueryPathType(x.source, &type) == NO_ERROR && PathTypeIsSpecial(type)) {
      Tell(rc, "Not a file: not copied", x.source);
      return static_cast<int>(rc);
    }
    if (!Retry(rc, "DosOpen()", x.source)) return static_cast<int>(rc);
  }
  FILESTATUS3 info;
  FILEID sourceId;
  APIRET qrc = DosQueryFileInfo(hs, FIL_STANDARD, info);
  if (qrc == NO_ERROR) qrc = DosQueryFileId(hs, sourceId);
  if (qrc != NO_ERROR) {
    Tell(qrc, "DosQueryFileInfo()", x.source);
    DosClose(hs);
    return static_cast<int>(qrc);
  }
  bool device = IsDeviceName(x.target) || (x.target.size() == 5 && x.target.back() == ':' && IsDeviceName(x.target.substr(0, 4)));
  if (!device) ReadSourceEas(hs, x.source, *x.eas);

  std::string writeName;
  HFILE ht = 0;
  bool eaFallback = false;
  if (APIRET rc = OpenTarget(x, sourceId, device, writeName, ht, eaFallback)) {
    DosClose(hs);
    if (static_cast<int>(rc) == SAME_FILE) {
      ShowSameFile(x.target);
      return static_cast<int>(COPY_SAME_FILE);
    }
    return static_cast<int>(rc);
  }
  ++Stats.files;

  FileProgress p;
  p.startMs = CopyMsCount();
  // A file that fits in one cycle goes in one.
  uint32_t chunk = info.cbFile > CHUNK_FIRST && info.cbFile <= CHUNK_LARGEST ? static_cast<uint32_t>(info.cbFile)
                                                                               : CHUNK_FIRST;
  uint64_t pos = 0;
  int result = 0;
  bool full = false;
  for (;;) {
    uint64_t cycleStart = CopyMsCount();
    if (CopyCancelRequested() && !AskContinue()) {
      result = CANCELLED;
      break;
    }
    FILECOPYDATA moved;
    APIRET rc;
    for (;;) {
      rc = copytest::ReadFault(pos, chunk);
      if (rc == NO_ERROR) {
        rc = copytest::WriteFault(pos, chunk);
        if (rc != NO_ERROR) moved.writeSide = true;
      }
      if (rc == NO_ERROR) rc = DosCopyFileData(hs, ht, chunk, moved);
      if (rc == NO_ERROR) break;
      if (!Retry(rc, moved.writeSide ? "DosWrite()" : "DosRead()", moved.writeSide ? x.target : x.source)) break;
      // Both files back to where this cycle started.
      DosSetFilePtr(hs, static_cast<int64_t>(pos), FILE_BEGIN, nullptr);
      DosSetFilePtr(ht, static_cast<int64_t>(pos), FILE_BEGIN, nullptr);
      moved = FILECOPYDATA{};
    }
    if (rc != NO_ERROR) {
      result = static_cast<int>(rc);
      break;
    }
    pos += moved.cbCopied;
    p.bytes += moved.cbCopied;
    Stats.totalBytes += moved.cbCopied;
    if (moved.full) {
      full = true;
      result = ERROR_DISK_FULL;
      break;
    }
    if (moved.cbCopied == 0) break;
    uint32_t next = CopyProgressCycle(p, cycleStart, moved.cbCopied, chunk);
    // At the top rate the transfers keep growing: the system moves the
    // data, and fewer, larger cycles cost less.  Cancel is still asked
    // between them.
    if (next >= CHUNK_LARGEST && chunk >= CHUNK_LARGEST) next = std::min<uint32_t>(chunk * 2, CHUNK_BULK_LARGEST);
    chunk = next;
  }

  if (result == 0 && !device) {
    if (eaFallback) {
      APIRET eaRc = ERROR_EAS_NOT_SUPPORTED;
      std::string lost = SetEasOneByOne(writeName, x.eas->list, eaRc);
      if (!lost.empty()) Tell(eaRc, "EAs not copied: " + lost, x.target);
    }
    result = SetTargetInfo(x, ht, info);
  }
  APIRET closeRc = DosClose(ht);
  if (result == 0 && closeRc != NO_ERROR) {
    Tell(closeRc, "DosClose()", x.target);
    result = static_cast<int>(closeRc);
  }
  DosClose(hs);

  if (result == 0 && !device && writeName != x.target) {
    if (APIRET rc = PutInPlace(writeName, x.target)) {
      Tell(rc, "DosMove()", x.target);
      result = static_cast<int>(rc);
    }
  }
  if (result != 0 && !device) RemoveScratch(writeName);

  if (full) {
    if (ReportError(ERROR_DISK_FULL, "DosWrite()||" + Shortened(x.target, 60), ERR_RETRY) == 'Y') return RESTART;
    return ERROR_DISK_FULL;
  }
  if (result == 0 && (x.options & COPY_FILE_ACL) && NetHooks().aclCopy != nullptr) {
    if (APIRET rc = NetHooks().aclCopy(x.source, x.target)) Tell(rc, "AclCopy()", x.target);
  }
  return result;
}

}  // namespace

int CopyFile(std::string_view source, std::string_view target, CopyOptions options) {
  return CopyFileInto(source, target, options, false);
}

int CopyFileInto(std::string_view source, std::string_view target, CopyOptions options, bool newDir) {
  SourceEas eas;
  CopyShowFileStart(source, target);
  Transfer x{source, target, options, &eas, newDir};
  for (;;) {
    int rc = CopyOnce(x);
    if (rc != RESTART) return rc;
  }
}
