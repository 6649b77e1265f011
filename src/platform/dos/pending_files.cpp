// The list of files that are not complete yet, removed by the way out,
// and the whole-file writer built on it.
#include "platform/dos/pending_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/dos/dos_internal.h"

namespace {

struct Entry {
  uint64_t id = 0;
  std::string host;
  // The file Create made: only that one is removed, never another that
  // has taken the name since (a second instance's finished copy).
  dev_t dev = 0;
  ino_t ino = 0;
};

struct Registry {
  // Held by the create and finishing steps and by the way out.  A step
  // on the main thread may end the program itself (a fatal stop), so the
  // same thread may take it again.
  std::recursive_timed_mutex steps;
  std::mutex list;  // entries, next
  std::vector<Entry> entries;
  uint64_t next = 0;
  std::atomic<bool> closed{false};
};

// Never destroyed: the way out runs while other threads still use it.
Registry& Pending() {
  static Registry* r = new Registry;
  return *r;
}

APIRET RemoveEntry(const Entry& e) {
  struct stat st {};
  if (lstat(e.host.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  if (st.st_dev != e.dev || st.st_ino != e.ino) return NO_ERROR;  // not ours any more
  return unlink(e.host.c_str()) == 0 ? NO_ERROR : dosimpl::ErrnoToRc(errno);
}

// The entry of id taken off the list; false when it is not there (the
// way out removed it).
bool TakeEntry(uint64_t id, Entry& out) {
  Registry& r = Pending();
  std::lock_guard<std::mutex> g(r.list);
  for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
    if (it->id != id) continue;
    out = std::move(*it);
    r.entries.erase(it);
    return true;
  }
  return false;
}

}  // namespace

APIRET PendingFile::Create(std::string_view path, const std::function<APIRET()>& create, const HFILE* opened) {
  Remove();
  Registry& r = Pending();
  std::unique_lock<std::recursive_timed_mutex> step(r.steps);
  if (r.closed) return ERROR_INTERRUPT;
  if (APIRET rc = create()) return rc;
  Entry e;
  if (!opened || !*opened || !dosimpl::HandleIdentity(*opened, e.host, e.dev, e.ino)) {
    dosimpl::Resolved where;
    struct stat st {};
    APIRET rc = dosimpl::ResolvePath(path, dosimpl::LastPart::Lookup, where);
    if (rc == NO_ERROR && lstat(where.host.c_str(), &st) != 0) rc = ERROR_FILE_NOT_FOUND;
    if (rc != NO_ERROR) return NO_ERROR;  // made, but not to be found by its name: nothing to remove later
    e.host = where.host;
    e.dev = st.st_dev;
    e.ino = st.st_ino;
  }
  std::lock_guard<std::mutex> g(r.list);
  if (r.closed) {
    // The way out gave up waiting for this step and has already swept.
    RemoveEntry(e);
    return ERROR_INTERRUPT;
  }
  e.id = ++r.next;
  id_ = e.id;
  r.entries.push_back(std::move(e));
  return NO_ERROR;
}

APIRET PendingFile::Finish(const std::function<APIRET()>& finish) {
  if (id_ == 0) return finish ? finish() : NO_ERROR;
  Registry& r = Pending();
  std::unique_lock<std::recursive_timed_mutex> step(r.steps);
  if (r.closed) return ERROR_INTERRUPT;  // removed by the way out
  if (finish)
    if (APIRET rc = finish()) return rc;
  Entry gone;
  TakeEntry(id_, gone);
  id_ = 0;
  return NO_ERROR;
}

APIRET PendingFile::Remove() {
  if (id_ == 0) return NO_ERROR;
  Entry e;
  bool listed = TakeEntry(id_, e);
  id_ = 0;
  return listed ? RemoveEntry(e) : NO_ERROR;
}

void DosRemovePendingFiles(uint32_t waitMs) {
  Registry& r = Pending();
  r.closed = true;
  bool held = r.steps.try_lock_for(std::chrono::milliseconds(waitMs));
  std::vector<Entry> all;
  {
    std::lock_guard<std::mutex> g(r.list);
    all.swap(r.entries);
  }
  for (const Entry& e : all) RemoveEntry(e);
  if (held) r.steps.unlock();
}

bool DosPendingFilesClosed() { return Pending().closed; }

namespace dosimpl {
void ReopenPendingFiles() { Pending().closed = false; }
}  // namespace dosimpl

std::string DosScratchName(std::string_view dir) {
  static std::atomic<uint32_t> serial{0};
  char text[32];
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const uint32_t mix = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
                       ++serial * 2654435761u + static_cast<uint32_t>(getpid()) * 40503u;
  std::snprintf(text, sizeof text, ".~KQ%08X.TMP", static_cast<unsigned>(mix));
  std::string out(dir);
  if (!out.empty() && out.back() != '\\' && out.back() != '/' && out.back() != ':') out += '\\';
  return out + text;
}

APIRET ReplacingFile::Open(std::string_view target, uint32_t openMode) {
  Abandon();
  target_.assign(target);
  device_ = DosIsDeviceName(target);
  uint32_t action = 0;
  const uint32_t mode = openMode | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT;
  if (device_)
    return DosOpen(target, &h_, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                   mode, nullptr);
  FILESTATUS3 old;
  if (DosQueryPathInfo(target, FIL_STANDARD, old) == NO_ERROR && (old.attrFile & (FILE_DIRECTORY | FILE_READONLY)))
    return ERROR_ACCESS_DENIED;
  std::string_view dir = target.substr(0, target.find_last_of("\\/:") == std::string_view::npos
                                              ? 0
                                              : target.find_last_of("\\/:") + 1);
  APIRET rc = ERROR_OPEN_FAILED;
  for (int tries = 0; rc == ERROR_OPEN_FAILED && tries < 100; ++tries) {
    scratch_ = DosScratchName(dir);
    rc = pending_.Create(scratch_, [&] {
      return DosOpen(scratch_, &h_, &action, 0, FILE_NORMAL,
                     OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_EXACT_NAME, mode, nullptr);
    });
  }
  if (rc != NO_ERROR) h_ = 0;
  return rc;
}

APIRET ReplacingFile::Commit() {
  if (h_ == 0) return ERROR_INVALID_HANDLE;
  // On the disk before the old target goes.
  APIRET rc = device_ ? NO_ERROR : DosResetBuffer(h_);
  APIRET closeRc = DosClose(h_);
  if (rc == NO_ERROR) rc = closeRc;
  h_ = 0;
  if (device_ || rc != NO_ERROR) {
    pending_.Remove();
    return rc;
  }
  rc = pending_.Finish([&] { return DosMoveReplace(scratch_, target_); });
  if (rc != NO_ERROR) pending_.Remove();
  return rc;
}

void ReplacingFile::Abandon() {
  if (h_ != 0) DosClose(h_);
  h_ = 0;
  pending_.Remove();
}
