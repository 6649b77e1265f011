// Copying one file: data, EAs, the three date/time stamps and the
// attributes, with Retry on every failed call, a full disk treated as
// such, and the old target kept until the new one is complete.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fileops/copy_engine.h"
#include "fileops/copy_internal.h"
#include "fileops/fileops_hooks.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/pending_files.h"
#include "ui/screen.h"

namespace {

using opcb::Retry;
using opcb::Tell;

// The last step of an overwrite as the user sees it: the old file is
// replaced by the complete copy.
constexpr const char* REPLACE_STEP_TEXT = "Replacing the existing file";

bool SkippedSystemFile(std::string_view source) {
  std::string name = UpperStr(NamePart(source));
  return name == "EA DATA. SF" || name == "SWAPPER.DAT";
}

// The bytes one cycle moves from file offset pos.  A bulk transfer (beyond
// the largest chunk) ends on a BULK_ALIGN boundary of the file, so that
// every later one starts and ends on one: the page cache then keeps the
// target in large contiguous pieces instead of pieces that straddle a
// page.  The chunks of the ramp are moved as they are.
uint32_t TransferSize(uint64_t pos, uint32_t chunk) {
  if (chunk <= CHUNK_LARGEST) return chunk;
  uint64_t end = (pos + chunk) & ~static_cast<uint64_t>(BULK_ALIGN - 1);
  return end > pos ? static_cast<uint32_t>(end - pos) : chunk;
}

struct SourceEas {
  FEA2LIST list;
  bool present = false;
};

// The standard information and (for a file target) the EAs of the open
// source, in one pass.  A failure is the source's read failing: the copy
// does not go on without them.
APIRET ReadSource(const OpCallbacks& cb, HFILE hs, std::string_view source, bool device, FILESTATUS3& info,
                  SourceEas& eas) {
  for (;;) {
    eas.list.clear();
    eas.present = false;
    APIRET rc = device ? DosQueryFileInfo(hs, FIL_STANDARD, info) : DosQueryFileInfoWithEas(hs, info, eas.list);
    if (rc == NO_ERROR) {
      eas.present = eas.list.size() > 4;
      return NO_ERROR;
    }
    eas.list.clear();
    if (!Retry(cb, rc, "DosQueryFileInfo()", source)) return rc;
  }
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
  CopyJob& job;
  std::string_view source, target;
  SourceEas* eas = nullptr;
  bool newDir = false;
};

// How the open of the target side ended.
enum class TargetOpen { Opened, Failed, SameFile, Cancelled };

// Opens the target side: the device itself, the new target under its own
// name, or for an existing target a fresh temporary file in its
// directory.  A new target is created only where nothing exists (never
// replacing what may have appeared meanwhile); an existing one is first
// compared with the source, and must be one that may be replaced.
// eaFallback tells that the EAs did not fit on the create and must be set
// one by one.  A file created here is listed in pending until it is
// complete, so that the program's end never leaves it behind.
TargetOpen OpenTarget(const Transfer& x, const FILEID& sourceId, bool device, std::string& writeName,
                      FileHandle& ht, PendingFile& pending, bool& eaFallback, APIRET& rc) {
  for (;;) {
    uint32_t action = 0;
    if (device) {
      writeName.assign(x.target);
      rc = DosOpen(x.target, ht.out(), &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                   OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT, nullptr);
    } else {
      bool exists = false;
      rc = NO_ERROR;
      for (int tries = 0; rc == NO_ERROR && tries < 100; ++tries) {
        writeName = exists ? DosScratchName(DirPart(x.target)) : std::string(x.target);
        EAOP2 eaop;
        eaop.fpFEA2List = x.eas->present && !eaFallback ? &x.eas->list : nullptr;
        // Private until the source's mode is given at the end.
        uint32_t how = OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_PRIVATE;
        if (x.newDir || exists) how |= OPEN_ACTION_EXACT_NAME;
        HFILE* slot = ht.out();
        rc = pending.Create(
            writeName,
            [&] {
              return DosOpen(writeName, slot, &action, 0, FILE_NORMAL, how,
                             OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT,
                             eaop.fpFEA2List ? &eaop : nullptr);
            },
            slot);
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
          if (DosQueryPathId(x.target, id) == NO_ERROR && id == sourceId) return TargetOpen::SameFile;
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
    if (rc == NO_ERROR) return TargetOpen::Opened;
    if (opcb::Ending()) return TargetOpen::Cancelled;
    if (!Retry(x.job.cb, rc, "DosOpen()", x.target)) return TargetOpen::Failed;
  }
}

// Something of the source the target could not hold: told at once, or
// counted for the job's one message.
void TellLoss(CopyJob& job, APIRET rc, const std::string& what, std::string_view target) {
  if (!job.sumLosses) {
    Tell(job.cb, rc, what, target);
    return;
  }
  if (job.lostFiles++ == 0) job.firstLoss.assign(target);
  job.lostRc = rc;
}

// The dates and attributes of the source onto the open target.  The
// stored bits need EAs; the dates and the read-only bit do not.
APIRET SetTargetInfo(const Transfer& x, HFILE ht, const FILESTATUS3& info) {
  FILESTATUS3 set = info;
  set.attrFile = info.attrFile & ~FILE_DIRECTORY;
  // The last-write and last-access times follow at full resolution
  // (DosCopyFileMeta); zeros leave them here.
  set.fdateLastWrite = FDATE{};
  set.ftimeLastWrite = FTIME{};
  set.fdateLastAccess = FDATE{};
  set.ftimeLastAccess = FTIME{};
  APIRET rc = DosSetFileInfo(ht, FIL_STANDARD, set);
  if (rc == NO_ERROR) return NO_ERROR;
  // Only a file system that cannot hold the bits is a reason to copy
  // without them; any other failure fails the copy.
  if (rc != ERROR_NOT_SUPPORTED && rc != ERROR_EAS_NOT_SUPPORTED && rc != ERROR_EAS_DIDNT_FIT) {
    Tell(x.job.cb, rc, "DosSetFileInfo()", x.target);
    return rc;
  }
  set.attrFile &= FILE_READONLY;
  if (DosSetFileInfo(ht, FIL_STANDARD, set) != NO_ERROR) {
    Tell(x.job.cb, rc, "DosSetFileInfo()", x.target);
    return rc;
  }
  TellLoss(x.job, rc, "Attributes not copied", x.target);
  return NO_ERROR;
}

// One attempt at the whole file.  A full disk ends it with `full` set, so
// that the caller can offer to start again.
OpStatus CopyOnce(const Transfer& x, bool& full) {
  const OpCallbacks& cb = x.job.cb;
  full = false;
  FileHandle hs;
  for (;;) {
    uint32_t action = 0;
    APIRET rc = DosOpen(x.source, hs.out(), &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT | OPEN_FLAGS_SEQUENTIAL,
                        nullptr);
    if (rc == NO_ERROR) break;
    if (SkippedSystemFile(x.source)) return OpStatus::Skip();
    // A named pipe, socket or device has no data to copy and is never
    // opened: no Retry for it.
    uint32_t type = PATH_TYPE_FILE;
    if (rc == ERROR_ACCESS_DENIED && DosQueryPathType(x.source, &type) == NO_ERROR && PathTypeIsSpecial(type)) {
      Tell(cb, rc, "Not a file: not copied", x.source);
      return OpStatus::Fail(rc);
    }
    if (!Retry(cb, rc, "DosOpen()", x.source)) return OpStatus::Fail(rc);
  }
  FILESTATUS3 info;
  FILEID sourceId;
  bool device = IsDeviceName(x.target) || (x.target.size() == 5 && x.target.back() == ':' && IsDeviceName(x.target.substr(0, 4)));
  if (APIRET rc = ReadSource(cb, hs.get(), x.source, device, info, *x.eas)) return OpStatus::Fail(rc);
  if (APIRET rc = DosQueryFileId(hs.get(), sourceId)) {
    Tell(cb, rc, "DosQueryFileInfo()", x.source);
    return OpStatus::Fail(rc);
  }

  std::string writeName;
  PendingFile pending;
  FileHandle ht;
  bool eaFallback = false;
  APIRET openRc = NO_ERROR;
  switch (OpenTarget(x, sourceId, device, writeName, ht, pending, eaFallback, openRc)) {
    case TargetOpen::Opened: break;
    case TargetOpen::Failed: return OpStatus::Fail(openRc);
    case TargetOpen::Cancelled: return OpStatus::Cancel();
    case TargetOpen::SameFile:
      opcb::Notice(cb, {SAME_FILE_TEXT, x.target});
      return OpStatus::Fail(COPY_SAME_FILE);
  }
  ++Stats.files;

  FileProgress p;
  p.startMs = CopyMsCount();
  // A file that fits in one cycle goes in one, asked for one byte more
  // than its size so that the short transfer tells its end.
  uint32_t chunk = info.cbFile >= CHUNK_FIRST && info.cbFile <= CHUNK_LARGEST ? static_cast<uint32_t>(info.cbFile) + 1
                                                                               : CHUNK_FIRST;
  uint64_t pos = 0;
  OpStatus result;
  for (;;) {
    uint64_t cycleStart = CopyMsCount();
    if (opcb::Stop(cb)) {
      result = OpStatus::Cancel();
      break;
    }
    FILECOPYDATA moved;
    APIRET rc;
    const uint32_t want = TransferSize(pos, chunk);
    for (;;) {
      rc = DosCopyFileData(hs.get(), ht.get(), want, moved);
      if (rc == NO_ERROR) break;
      if (!Retry(cb, rc, moved.writeSide ? "DosWrite()" : "DosRead()", moved.writeSide ? x.target : x.source)) break;
      // Both files back to where this cycle started.
      DosSetFilePtr(hs.get(), static_cast<int64_t>(pos), FILE_BEGIN, nullptr);
      DosSetFilePtr(ht.get(), static_cast<int64_t>(pos), FILE_BEGIN, nullptr);
      moved = FILECOPYDATA{};
    }
    if (rc != NO_ERROR) {
      result = OpStatus::Fail(rc);
      break;
    }
    pos += moved.cbCopied;
    p.bytes += moved.cbCopied;
    Stats.totalBytes += moved.cbCopied;
    if (moved.full) {
      full = true;
      result = OpStatus::Fail(ERROR_DISK_FULL);
      break;
    }
    if (moved.cbCopied == 0) break;
    // Short of what was asked where the file's size says it ends: the end,
    // without another transfer to find out.
    bool ended = moved.cbCopied < want && pos >= info.cbFile;
    CycleRates rates;
    uint32_t next = CopyRateCycle(p, cycleStart, moved.cbCopied, chunk, rates);
    if (cb.cycle) cb.cycle(p, rates);
    // At the top rate the transfers keep growing: the system moves the
    // data, and fewer, larger cycles cost less.  Cancel is still asked
    // between them.
    if (next >= CHUNK_LARGEST && chunk >= CHUNK_LARGEST) next = std::min<uint32_t>(chunk * 2, CHUNK_BULK_LARGEST);
    chunk = next;
    if (ended) break;
  }

  if (result.Done() && !device) {
    if (eaFallback) {
      APIRET eaRc = ERROR_EAS_NOT_SUPPORTED;
      std::string lost = SetEasOneByOne(writeName, x.eas->list, eaRc);
      if (!lost.empty()) TellLoss(x.job, eaRc, "EAs not copied: " + lost, x.target);
    }
    if (APIRET rc = SetTargetInfo(x, ht.get(), info)) result = OpStatus::Fail(rc);
    // Last, as the mode may take the owner's write bit away: the mode and
    // owner, and the times at full resolution.
    if (result.Done()) {
      std::string_view replaced = writeName != x.target ? x.target : std::string_view{};
      if (APIRET rc = DosCopyFileMeta(hs.get(), ht.get(), replaced)) {
        Tell(cb, rc, "DosSetFileInfo()", x.target);
        result = OpStatus::Fail(rc);
      }
    }
    // The old target goes when the rename replaces it: the new data must
    // be on the disk first, or a crash could leave neither.
    if (result.Done() && writeName != x.target) {
      if (APIRET rc = DosResetBuffer(ht.get())) {
        Tell(cb, rc, "DosResetBuffer()", x.target);
        result = OpStatus::Fail(rc);
      }
    }
  }
  APIRET closeRc = ht.Close();
  if (result.Done() && closeRc != NO_ERROR) {
    Tell(cb, closeRc, "DosClose()", x.target);
    result = OpStatus::Fail(closeRc);
  }
  hs.Close();

  if (result.Done() && !device) {
    // The finished temporary file takes the target's place in one step; a
    // new target is complete as it stands.  A failed replace is offered
    // again, as every failed step is.
    std::function<APIRET()> replace;
    if (writeName != x.target) replace = [&] { return DosMoveReplace(writeName, x.target); };
    for (;;) {
      APIRET rc = pending.Finish(replace);
      if (rc == NO_ERROR) break;
      if (opcb::Ending() || !Retry(cb, rc, REPLACE_STEP_TEXT, x.target)) {
        result = OpStatus::Fail(rc);
        break;
      }
    }
  }
  if (!result.Done()) pending.Remove();
  if (!result.Done() && opcb::Ending()) return OpStatus::Cancel();
  if (full) return result;
  if (result.Done() && (x.job.options & COPY_FILE_ACL) && NetHooks().aclCopy != nullptr) {
    if (APIRET rc = NetHooks().aclCopy(x.source, x.target)) Tell(cb, rc, "AclCopy()", x.target);
  }
  return result;
}

}  // namespace

void TellCopyLosses(CopyJob& job) {
  if (job.lostFiles == 0) return;
  std::string text = "EAs or attributes not copied: " + std::to_string(job.lostFiles) +
                     (job.lostFiles == 1 ? " file, " : " files, the first ");
  Tell(job.cb, job.lostRc, text, job.firstLoss);
  job.lostFiles = 0;
  job.firstLoss.clear();
}

Answer AskOverwriteFor(CopyJob& job, std::string_view source, std::string_view target) {
  FILESTATUS3 st;
  if (!job.confirm || DosQueryPathInfo(target, FIL_STANDARD, st) != NO_ERROR) return Answer::Yes;
  Answer a = opcb::Ask(job.cb, {Question::Overwrite, source, target, job.multi});
  if (a == Answer::All) job.confirm = false;
  return a;
}

OpStatus CopyFile(CopyJob& job, std::string_view source, std::string_view target) {
  // A device is written, never overwritten, and never the source.
  if (!IsDeviceName(target)) {
    if (SameFile(source, target)) {
      opcb::Notice(job.cb, {SAME_FILE_TEXT, target});
      return OpStatus::Fail(COPY_SAME_FILE);
    }
    switch (AskOverwriteFor(job, source, target)) {
      case Answer::Cancel: return OpStatus::Cancel();
      case Answer::No: return OpStatus::Skip();
      default: break;
    }
  }
  return CopyFileInto(job, source, target, false);
}

OpStatus CopyFileInto(CopyJob& job, std::string_view source, std::string_view target, bool newDir) {
  SourceEas eas;
  if (job.cb.fileStart) job.cb.fileStart(source, target);
  Transfer x{job, source, target, &eas, newDir};
  for (;;) {
    bool full = false;
    OpStatus st = CopyOnce(x, full);
    // A full disk: the user may make room and start this file again.
    if (!full || !Retry(job.cb, ERROR_DISK_FULL, "DosWrite()", target)) return st;
  }
}
