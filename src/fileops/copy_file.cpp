// Copying one file: data, EAs, the three date/time stamps and the
// attributes, with Retry on every failed call, a full disk treated as
// such, and the old target kept until the new one is complete.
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

void ReadSourceEas(std::string_view source, SourceEas& eas) {
  FILESTATUS4 st4;
  if (DosQueryPathInfo(source, FIL_QUERYEASIZE, st4) != NO_ERROR || st4.cbList <= 4) return;
  EAOP2 eaop;
  eaop.fpFEA2List = &eas.list;
  APIRET rc = DosQueryPathInfo(source, FIL_QUERYALLEAS, eaop);
  if (rc != NO_ERROR) {
    Tell(rc, "DosQueryPathInfo()", source);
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
  std::vector<uint8_t>* buffer = nullptr;
};

// Opens the target side: the device itself, or a fresh temporary file in
// the target's directory.  eaFallback tells that the EAs did not fit on
// the create and must be set one by one.
APIRET OpenTarget(const Transfer& x, bool device, std::string& writeName, HFILE& ht, bool& eaFallback) {
  for (;;) {
    uint32_t action = 0;
    APIRET rc;
    if (device) {
      writeName.assign(x.target);
      rc = DosOpen(x.target, &ht, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                   OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT, nullptr);
    } else {
      // An existing target must be one that may be replaced: a directory
      // or a read-only file is refused as its open would be.
      FILESTATUS3 old;
      rc = NO_ERROR;
      bool exists = DosQueryPathInfo(x.target, FIL_STANDARD, old) == NO_ERROR;
      if (exists && (old.attrFile & (FILE_DIRECTORY | FILE_READONLY))) rc = ERROR_ACCESS_DENIED;
      for (int tries = 0; rc == NO_ERROR && tries < 100; ++tries) {
        // A new target is written under its own name (created, never
        // replacing what may have appeared meanwhile); an existing one
        // under a scratch name until the copy is complete.
        writeName = exists ? ScratchName(DirPart(x.target), "TMP") : std::string(x.target);
        EAOP2 eaop;
        eaop.fpFEA2List = x.eas->present && !eaFallback ? &x.eas->list : nullptr;
        rc = DosOpen(writeName, &ht, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                     OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT,
                     eaop.fpFEA2List ? &eaop : nullptr);
        if ((rc == ERROR_EAS_DIDNT_FIT || rc == ERROR_EAS_NOT_SUPPORTED) && !eaFallback) {
          eaFallback = true;
          rc = NO_ERROR;
          --tries;
          continue;
        }
        if (rc != ERROR_OPEN_FAILED) break;
        if (!exists) {
          rc = ERROR_ACCESS_DENIED;  // the target appeared meanwhile: it is not replaced
          break;
        }
        rc = NO_ERROR;  // the scratch name was taken: another one
      }
    }
    if (rc == NO_ERROR) return NO_ERROR;
    if (!Retry(rc, "DosOpen()", x.target)) return rc;
  }
}

// Puts the finished temporary file in the target's place.  When a target
// exists it is first moved aside, and moved back when the new file cannot
// take its name; only then is the old one deleted.
APIRET PutInPlace(std::string_view temp, std::string_view target) {
  FILESTATUS3 old;
  bool exists = DosQueryPathInfo(target, FIL_STANDARD, old) == NO_ERROR;
  std::string aside;
  if (exists) {
    aside = ScratchName(DirPart(target), "OLD");
    if (APIRET rc = DosMove(target, aside)) return rc;
  }
  APIRET rc = copytest::RenameFault();
  if (rc == NO_ERROR) rc = DosMove(temp, target);
  if (rc != NO_ERROR) {
    if (exists) DosMove(aside, target);
    return rc;
  }
  if (exists) {
    if (APIRET del = RemoveScratch(aside)) Tell(del, "DosDelete()", aside);
  }
  return NO_ERROR;
}

int CopyOnce(const Transfer& x) {
  HFILE hs = 0;
  for (;;) {
    uint32_t action = 0;
    APIRET rc = DosOpen(x.source, &hs, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr);
    if (rc == NO_ERROR) break;
    if (SkippedSystemFile(x.source)) return 0;
    if (!Retry(rc, "DosOpen()", x.source)) return static_cast<int>(rc);
  }
  FILESTATUS3 info;
  if (APIRET rc = DosQueryFileInfo(hs, FIL_STANDARD, info)) {
    Tell(rc, "DosQueryFileInfo()", x.source);
    DosClose(hs);
    return static_cast<int>(rc);
  }

  bool device = IsDeviceName(x.target) || (x.target.size() == 5 && x.target.back() == ':' && IsDeviceName(x.target.substr(0, 4)));
  std::string writeName;
  HFILE ht = 0;
  bool eaFallback = false;
  if (APIRET rc = OpenTarget(x, device, writeName, ht, eaFallback)) {
    DosClose(hs);
    return static_cast<int>(rc);
  }
  ++Stats.files;

  FileProgress p;
  p.startMs = CopyMsCount();
  uint32_t chunk = CHUNK_FIRST;
  uint8_t* buf = x.buffer->data();
  uint64_t readPos = 0, writePos = 0;
  int result = 0;
  bool full = false;
  for (;;) {
    uint64_t cycleStart = CopyMsCount();
    if (CopyCancelRequested() && !AskContinue()) {
      result = CANCELLED;
      break;
    }
    uint32_t got = 0;
    APIRET rc;
    for (;;) {
      rc = copytest::ReadFault(readPos, chunk);
      if (rc == NO_ERROR) rc = DosRead(hs, buf, chunk, &got);
      if (rc == NO_ERROR) break;
      if (!Retry(rc, "DosRead()", x.source)) break;
      DosSetFilePtr(hs, static_cast<int64_t>(readPos), FILE_BEGIN, nullptr);
    }
    if (rc != NO_ERROR) {
      result = static_cast<int>(rc);
      break;
    }
    if (got == 0) break;
    readPos += got;
    uint32_t written = 0;
    for (;;) {
      rc = copytest::WriteFault(writePos, got);
      if (rc == NO_ERROR) rc = DosWrite(ht, buf, got, &written);
      if (rc == NO_ERROR) break;
      if (!Retry(rc, "DosWrite()", x.target)) break;
      DosSetFilePtr(ht, static_cast<int64_t>(writePos), FILE_BEGIN, nullptr);
    }
    if (rc != NO_ERROR) {
      result = static_cast<int>(rc);
      break;
    }
    if (written < got) {
      full = true;
      result = ERROR_DISK_FULL;
      break;
    }
    writePos += written;
    p.bytes += written;
    Stats.totalBytes += written;
    chunk = CopyProgressCycle(p, cycleStart, written, chunk);
  }

  APIRET closeRc = DosClose(ht);
  if (result == 0 && closeRc != NO_ERROR) {
    Tell(closeRc, "DosClose()", x.target);
    result = static_cast<int>(closeRc);
  }
  DosClose(hs);

  if (result == 0 && !device) {
    if (eaFallback) {
      APIRET eaRc = ERROR_EAS_NOT_SUPPORTED;
      std::string lost = SetEasOneByOne(writeName, x.eas->list, eaRc);
      if (!lost.empty()) Tell(eaRc, "EAs not copied: " + lost, x.target);
    }
    FILESTATUS3 set = info;
    set.attrFile = info.attrFile & ~FILE_DIRECTORY;
    if (APIRET rc = DosSetPathInfo(writeName, FIL_STANDARD, set, x.eas->present ? DSPI_WRTTHRU : 0)) {
      // The stored bits need EAs; the dates and the read-only bit do not.
      set.attrFile &= FILE_READONLY;
      if (DosSetPathInfo(writeName, FIL_STANDARD, set, 0) != NO_ERROR) {
        Tell(rc, "DosSetPathInfo()", x.target);
        result = static_cast<int>(rc);
      } else {
        Tell(rc, "Attributes not copied", x.target);
      }
    }
    if (result == 0 && writeName != x.target) {
      if (APIRET rc = PutInPlace(writeName, x.target)) {
        Tell(rc, "DosMove()", x.target);
        result = static_cast<int>(rc);
      }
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
  if (SameFile(source, target)) {
    ShowSameFile(target);
    return static_cast<int>(COPY_SAME_FILE);
  }
  std::vector<uint8_t> buffer(TRANSFER_BUFFER);
  SourceEas eas;
  ReadSourceEas(source, eas);
  CopyShowFileStart(source, target);
  Transfer x{source, target, options, &eas, &buffer};
  for (;;) {
    int rc = CopyOnce(x);
    if (rc != RESTART) return rc;
  }
}
