// The tree walk: one directory at a time by handle, depth first; with
// several threads, a worker that has nothing to do is handed the next
// subdirectory another worker meets, so a deep or lopsided tree still keeps
// every worker busy while the number of directories held open stays small
// (the depth of each worker's walk plus a few waiting hand-overs).
#include "tree/dir_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/boxes.h"

int ScanThreads = 0;

namespace {

constexpr int MAX_THREADS = 8;
constexpr size_t MAX_WAITING = 16;     // hand-overs waiting at most
constexpr uint32_t POLL_EVERY = 64;    // directories between polls of a single-thread walk

struct Task {
  DirNode* node = nullptr;
  HDIRH handle = 0;
  std::string path;
};

struct Failure {
  APIRET rc = 0;
  std::string path;
};

struct Scan {
  const ScanCallbacks* callbacks = nullptr;
  bool inlineCallbacks = true;   // one thread: the walk itself asks the caller
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Task> tasks;
  std::deque<Failure> failures;
  int busy = 0;
  std::atomic<int> idle{0};
  std::atomic<uint32_t> directories{1};
  std::atomic<bool> stop{false};
  uint32_t sincePoll = 0;
};

std::string ChildPath(const std::string& path, const std::string& name) {
  if (!path.empty() && path.back() == '\\') return path + name;
  return path + "\\" + name;
}

// The walk's own polls when it runs on the caller's thread.
void PollInline(Scan& s) {
  if (++s.sincePoll < POLL_EVERY) return;
  s.sincePoll = 0;
  const ScanCallbacks& cb = *s.callbacks;
  if (cb.progress != nullptr) cb.progress(cb.context, s.directories.load());
  if (cb.cancelRequested != nullptr && cb.cancelRequested(cb.context)) s.stop = true;
}

void Failed(Scan& s, APIRET rc, const std::string& path) {
  if (s.inlineCallbacks) {
    const ScanCallbacks& cb = *s.callbacks;
    if (cb.readFailed != nullptr && !cb.readFailed(cb.context, rc, path)) s.stop = true;
    return;
  }
  std::lock_guard<std::mutex> g(s.lock);
  s.failures.push_back({rc, path});
  s.wake.notify_all();
}

// Hands a subdirectory to an idle worker; false when none waits for work.
bool HandOver(Scan& s, DirNode* node, HDIRH handle, const std::string& path) {
  if (s.inlineCallbacks || s.idle.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard<std::mutex> g(s.lock);
  if (s.tasks.size() >= MAX_WAITING) return false;
  s.tasks.push_back({node, handle, path});
  s.wake.notify_one();
  return true;
}

void ReadLevel(Scan& s, DirNode* node, HDIRH h, const std::string& path) {
  if (s.stop.load(std::memory_order_relaxed)) return;
  std::vector<DIRENTRYH> entries;
  APIRET rc = DosReadDir(h, entries);
  if (rc != NO_ERROR && rc != ERROR_ACCESS_DENIED) Failed(s, rc, path);
  uint32_t added = 0;
  for (DIRENTRYH& e : entries) {
    if (e.type == PATH_TYPE_DIRECTORY) {
      AppendChild(node, NewDirNode(e.name));
      ++added;
    } else {
      ++node->fileCount;
      node->bytesInDir += e.cbFile;
    }
  }
  s.directories.fetch_add(added, std::memory_order_relaxed);
  entries.clear();
  for (DirNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    if (s.inlineCallbacks) PollInline(s);
    if (s.stop.load(std::memory_order_relaxed)) return;
    HDIRH ch = 0;
    uint32_t walk = WALK_ENTER;
    rc = DosOpenDirAt(h, child->name, &ch, &walk);
    if (rc != NO_ERROR) {
      // Links, other file systems, system trees, directories without
      // rights and directories gone meanwhile stay empty nodes.
      if (walk == WALK_ENTER && rc != ERROR_ACCESS_DENIED) Failed(s, rc, ChildPath(path, child->name));
      continue;
    }
    uint32_t ea = 4;
    DosQueryDirEaSize(ch, &ea);
    child->eaSize = ea == 4 ? 0 : ea;
    std::string sub = ChildPath(path, child->name);
    if (HandOver(s, child, ch, sub)) continue;
    ReadLevel(s, child, ch, sub);
    DosCloseDir(ch);
  }
}

void Worker(Scan& s) {
  std::unique_lock<std::mutex> l(s.lock);
  for (;;) {
    while (s.tasks.empty() && s.busy > 0 && !s.stop) {
      s.idle.fetch_add(1);
      s.wake.wait(l);
      s.idle.fetch_sub(1);
    }
    if (s.stop || s.tasks.empty()) break;
    Task t = std::move(s.tasks.front());
    s.tasks.pop_front();
    ++s.busy;
    l.unlock();
    ReadLevel(s, t.node, t.handle, t.path);
    DosCloseDir(t.handle);
    l.lock();
    --s.busy;
    if (s.busy == 0 && s.tasks.empty()) s.wake.notify_all();
  }
  s.wake.notify_all();
}

int ThreadCount() {
  if (ScanThreads > 0) return std::min(ScanThreads, MAX_THREADS);
  unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1u, static_cast<unsigned>(MAX_THREADS)));
}

}  // namespace

int ScanDirTree(DirNode* node, std::string_view path, const ScanCallbacks& callbacks) {
  HDIRH h = 0;
  uint32_t walk = WALK_ENTER;
  APIRET rc = DosOpenDir(path, &h, &walk);
  if (rc != NO_ERROR) {
    // A start the walk may not enter (a link, a system tree) is empty.
    if (walk == WALK_IS_LINK || walk == WALK_SYSTEM_TREE || rc == ERROR_ACCESS_DENIED) return 0;
    return static_cast<int>(rc);
  }
  uint32_t ea = 4;
  DosQueryDirEaSize(h, &ea);
  node->eaSize = ea == 4 ? 0 : ea;
  Scan s;
  s.callbacks = &callbacks;
  int threads = ThreadCount();
  s.inlineCallbacks = threads == 1;
  std::string start(path);
  if (s.inlineCallbacks) {
    ReadLevel(s, node, h, start);
    DosCloseDir(h);
  } else {
    s.tasks.push_back({node, h, start});
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back([&s] { Worker(s); });
    std::unique_lock<std::mutex> l(s.lock);
    for (;;) {
      s.wake.wait_for(l, std::chrono::milliseconds(50),
                      [&] { return (s.busy == 0 && s.tasks.empty()) || !s.failures.empty(); });
      bool done = s.busy == 0 && s.tasks.empty();
      std::deque<Failure> failures;
      failures.swap(s.failures);
      l.unlock();
      if (callbacks.progress != nullptr) callbacks.progress(callbacks.context, s.directories.load());
      for (const Failure& f : failures)
        if (!s.stop && callbacks.readFailed != nullptr && !callbacks.readFailed(callbacks.context, f.rc, f.path))
          s.stop = true;
      if (!s.stop && callbacks.cancelRequested != nullptr && callbacks.cancelRequested(callbacks.context))
        s.stop = true;
      l.lock();
      if (s.stop) s.wake.notify_all();
      if (done || s.stop) break;
    }
    l.unlock();
    for (std::thread& t : workers) t.join();
    for (Task& t : s.tasks) DosCloseDir(t.handle);
  }
  if (callbacks.progress != nullptr) callbacks.progress(callbacks.context, s.directories.load());
  return s.stop ? CANCELLED : 0;
}
