// The spooler of a print server reached over IPP (cups_spooler.h).
//
// Every call opens its own connection, sends explicit IPP requests to the
// server's address (never "localhost" URIs made by the library) and closes
// it again, so calls of several threads never share a connection.  The
// library is never allowed to ask for a password: a server that wants one
// answers ERROR_ACCESS_DENIED.
#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/cups/cups_spooler.h"
#include "platform/lan/lan_util.h"

namespace {

struct IppFree {
  void operator()(ipp_t* p) const { ippDelete(p); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;
struct HttpFree {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpFree>;

// What a "not found" or "not possible" answer is about: a new job is not
// possible when the server holds as many as it takes.
enum class Subject { Server, Queue, Job, NewJob };

const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }
// Called when an answer is overdue: never wait longer.
int GiveUp(http_t*, void*) { return 0; }

constexpr int JOB_HELD = 4;
constexpr int JOB_PROCESSING = 5;
constexpr int JOB_STOPPED = 6;
constexpr int PRINTER_STOPPED = 5;
constexpr int PRIORITY_FIRST = 100;
constexpr int PRIORITY_LAST = 1;

// The code the spooler calls answer for an IPP status; answered says
// whether the server's answer came at all.
APIRET MapStatus(ipp_status_t st, Subject about, bool answered) {
  if (st < IPP_STATUS_REDIRECTION_OTHER_SITE) return NO_ERROR;
  switch (st) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
      return about == Subject::Job ? NERR_JobNotFound : about == Subject::Server ? ERROR_BAD_NETPATH : NERR_QNotFound;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
      return ERROR_ACCESS_DENIED;
    // A job that is not possible to change has finished in the meantime.
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
      return about == Subject::Job ? NERR_JobNotFound : about == Subject::NewJob ? NERR_QNoRoom : NERR_DestInvalidState;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
      return NERR_DestInvalidState;
    case IPP_STATUS_ERROR_TOO_MANY_JOBS: return NERR_QNoRoom;
    case IPP_STATUS_ERROR_BAD_REQUEST:
    case IPP_STATUS_ERROR_REQUEST_VALUE:
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
    case IPP_STATUS_ERROR_CONFLICTING:
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
      return ERROR_INVALID_PARAMETER;
    case IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_VERSION_NOT_SUPPORTED:
      return ERROR_NOT_SUPPORTED;
    default:
      // No answer: the server went away or stopped answering.
      return answered ? NERR_InternalError : ERROR_NOT_READY;
  }
}

// A queue name the server takes as one path segment: printable, no blank
// and none of / \ ? # ' ".
bool ValidQueueName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7F || std::strchr("/\\?#'\"", c) != nullptr) return false;
  return true;
}


// The attributes of one group of an answer, by name.
using Group = std::map<std::string, ipp_attribute_t*>;

template <typename F>
void ForEachGroup(ipp_t* answer, ipp_tag_t tag, F f) {
  Group g;
  for (ipp_attribute_t* a = ippFirstAttribute(answer); a != nullptr; a = ippNextAttribute(answer)) {
    if (ippGetGroupTag(a) != tag || ippGetName(a) == nullptr) {
      if (!g.empty()) f(g);
      g.clear();
      continue;
    }
    g[ippGetName(a)] = a;
  }
  if (!g.empty()) f(g);
}
int Int(const Group& g, const char* name, int otherwise = 0) {
  auto it = g.find(name);
  return it == g.end() ? otherwise : ippGetInteger(it->second, 0);
}
std::string Text(const Group& g, const char* name) {
  auto it = g.find(name);
  const char* s = it == g.end() ? nullptr : ippGetString(it->second, 0, nullptr);
  return s ? s : "";
}
bool HasKeyword(const Group& g, const char* name, std::string_view prefix) {
  auto it = g.find(name);
  if (it == g.end()) return false;
  for (int i = 0; i < ippGetCount(it->second); ++i) {
    const char* s = ippGetString(it->second, i, nullptr);
    if (s && std::string_view(s).substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

void AddKeywords(ipp_t* r, const char* name, std::initializer_list<const char*> words) {
  std::vector<const char*> v(words);
  ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, name, static_cast<int>(v.size()), nullptr, v.data());
}

// The status word of a job: its state, then what its printer reports.
uint16_t JobStatus(const Group& g) {
  uint16_t s = PRJ_QS_QUEUED;
  int state = Int(g, "job-state");
  if (state == JOB_HELD) s = PRJ_QS_PAUSED;
  else if (state == JOB_PROCESSING) s = PRJ_QS_PRINTING;
  else if (state == JOB_STOPPED) s |= PRJ_ERROR;
  if (HasKeyword(g, "job-printer-state-reasons", "offline")) s |= PRJ_DESTOFFLINE;
  if (HasKeyword(g, "job-printer-state-reasons", "media-empty") ||
      HasKeyword(g, "job-printer-state-reasons", "media-needed"))
    s |= PRJ_DESTNOPAPER;
  return s;
}

class CupsSpooler final : public SplBackend {
 public:
  CupsSpooler(CupsAddress address, std::string user) : a_(std::move(address)), user_(std::move(user)) {}

  APIRET SplEnumQueue(std::string_view, uint32_t buf, std::vector<PRQINFO3>& out, uint32_t& read,
                      uint32_t& total) override;
  APIRET SplEnumJob(std::string_view, std::string_view queue, uint32_t buf, std::vector<PRJINFO2>& out,
                    uint32_t& read, uint32_t& total) override;
  APIRET SplQueryJob(std::string_view, std::string_view queue, uint32_t jobId, uint32_t buf, PRJINFO3& info,
                     uint32_t& needed) override;
  APIRET SplQueueControl(std::string_view, std::string_view queue, int op) override;
  APIRET SplJobControl(std::string_view, std::string_view queue, uint32_t jobId, int op) override;
  APIRET SplSetJobPosition(std::string_view, std::string_view queue, uint32_t jobId, uint16_t position) override;
  APIRET SplCreateQueue(std::string_view, const PRQINFO3& queue, std::string_view sink) override;
  APIRET SplDeleteQueue(std::string_view, std::string_view queue) override;
  APIRET SplSubmitJob(std::string_view, std::string_view queue, std::string_view document, std::string_view comment,
                      const std::vector<uint8_t>& data, uint32_t& jobId) override;
  // The printer devices are this workstation's: a print server has none.
  APIRET SplDeviceQueue(uint32_t, std::string&, std::string&) override { return ERROR_NOT_SUPPORTED; }

 private:
  struct Job {
    uint32_t serverId = 0;
    int priority = 50;
    int state = 0;
    PRJINFO3 info;
  };

  Http Connect(APIRET& rc) const;
  std::string User() const { return user_.empty() ? std::string(cupsUser()) : user_; }
  std::string Uri(const std::string& resource) const;
  std::string QueueResource(std::string_view queue) const;
  // A request with the operation attributes every request carries.
  Ipp NewRequest(ipp_op_t op, const std::string& targetName, const std::string& targetUri) const;
  Ipp QueueRequest(ipp_op_t op, std::string_view queue) const {
    return NewRequest(op, "printer-uri", Uri(QueueResource(queue)));
  }
  Ipp JobRequest(ipp_op_t op, uint32_t serverId) const {
    return NewRequest(op, "job-uri", Uri("/jobs/" + std::to_string(serverId)));
  }
  // Sends the request; answer gets the server's answer when the status
  // was a success.
  static APIRET Send(http_t* h, Ipp request, const std::string& resource, Subject about, Ipp* answer = nullptr);
  APIRET QueueExists(http_t* h, std::string_view queue, bool& exists) const;
  // The queue's unfinished jobs in the server's order, numbered; extraId
  // is a job just submitted that gets a number even when it is printed
  // already.
  APIRET ReadJobs(http_t* h, std::string_view queue, std::vector<Job>& jobs, uint32_t extraId = 0);
  // The server's number and state of the unfinished job numbered jobId in
  // queue.
  APIRET FindJob(http_t* h, std::string_view queue, uint32_t jobId, uint32_t& serverId, int& state);

  CupsAddress a_;
  std::string user_;
  std::mutex numbersLock_;
  CupsJobNumbers numbers_;
};

Http CupsSpooler::Connect(APIRET& rc) const {
  rc = NO_ERROR;
  cupsSetPasswordCB2(&NoPassword, nullptr);   // the library's settings are the calling thread's
  http_t* h = httpConnect2(a_.host.c_str(), a_.port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                           static_cast<int>(a_.timeoutMs), nullptr);
  if (h == nullptr) {
    rc = ERROR_BAD_NETPATH;
    return nullptr;
  }
  httpSetTimeout(h, a_.timeoutMs / 1000.0, &GiveUp, nullptr);
  return Http(h);
}

std::string CupsSpooler::Uri(const std::string& resource) const {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, a_.host.c_str(), a_.port, "%s",
                   resource.c_str());
  return uri;
}

std::string CupsSpooler::QueueResource(std::string_view queue) const { return "/printers/" + std::string(queue); }

Ipp CupsSpooler::NewRequest(ipp_op_t op, const std::string& targetName, const std::string& targetUri) const {
  Ipp r(ippNewRequest(op));
  ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_URI, targetName.c_str(), nullptr, targetUri.c_str());
  ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, User().c_str());
  return r;
}

APIRET CupsSpooler::Send(http_t* h, Ipp request, const std::string& resource, Subject about, Ipp* answer) {
  Ipp got(cupsDoRequest(h, request.release(), resource.c_str()));
  APIRET rc = MapStatus(cupsLastError(), about, got != nullptr);
  if (rc == NO_ERROR && got == nullptr) rc = ERROR_NOT_READY;
  if (rc == NO_ERROR && answer != nullptr) *answer = std::move(got);
  return rc;
}

APIRET CupsSpooler::QueueExists(http_t* h, std::string_view queue, bool& exists) const {
  exists = false;
  if (!ValidQueueName(queue)) return NO_ERROR;
  Ipp r = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  AddKeywords(r.get(), "requested-attributes", {"printer-name"});
  APIRET rc = Send(h, std::move(r), "/", Subject::Queue);
  if (rc == NERR_QNotFound) return NO_ERROR;
  exists = rc == NO_ERROR;
  return rc;
}

APIRET CupsSpooler::ReadJobs(http_t* h, std::string_view queue, std::vector<Job>& jobs, uint32_t extraId) {
  jobs.clear();
  if (!ValidQueueName(queue)) return NERR_QNotFound;
  Ipp r = QueueRequest(IPP_OP_GET_JOBS, queue);
  ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  AddKeywords(r.get(), "requested-attributes",
              {"job-id", "job-name", "job-originating-user-name", "job-state", "job-k-octets", "time-at-creation",
               "job-priority", "job-printer-state-message", "job-printer-state-reasons"});
  Ipp answer;
  if (APIRET rc = Send(h, std::move(r), "/", Subject::Queue, &answer)) return rc;
  std::vector<uint32_t> ids;
  ForEachGroup(answer.get(), IPP_TAG_JOB, [&](const Group& g) {
    int id = Int(g, "job-id");
    if (id <= 0) return;
    Job j;
    j.serverId = static_cast<uint32_t>(id);
    j.priority = Int(g, "job-priority", 50);
    j.state = Int(g, "job-state");
    PRJINFO3& i = j.info;
    i.uPriority = static_cast<uint16_t>(std::clamp(j.priority, 1, 99));
    i.pszUserName = Text(g, "job-originating-user-name");
    i.fsStatus = JobStatus(g);
    i.ulSubmitted = static_cast<uint32_t>(std::max(0, Int(g, "time-at-creation")));
    i.ulSize = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(std::max(0, Int(g, "job-k-octets"))) * 1024,
                                                        UINT32_MAX));
    i.pszDocument = Text(g, "job-name");
    i.pszQueue = std::string(queue);
    i.pszStatus = Text(g, "job-printer-state-message");
    ids.push_back(j.serverId);
    jobs.push_back(std::move(j));
  });
  if (extraId != 0 && std::find(ids.begin(), ids.end(), extraId) == ids.end()) ids.push_back(extraId);

  std::vector<uint32_t> others;
  bool needOthers = false;
  {
    std::lock_guard<std::mutex> g(numbersLock_);
    needOthers = numbers_.NeedsServerNumbers(ids);
  }
  if (needOthers) {
    // A number of our own must be free on the whole server.
    Ipp all = NewRequest(IPP_OP_GET_JOBS, "printer-uri", Uri("/"));
    ippAddString(all.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    AddKeywords(all.get(), "requested-attributes", {"job-id"});
    Ipp allAnswer;
    if (APIRET rc = Send(h, std::move(all), "/", Subject::Server, &allAnswer)) return rc;
    ForEachGroup(allAnswer.get(), IPP_TAG_JOB, [&](const Group& g) {
      int id = Int(g, "job-id");
      if (id > 0 && id <= 0xFFFF) others.push_back(static_cast<uint32_t>(id));
    });
  }
  std::vector<uint16_t> numbers;
  {
    std::lock_guard<std::mutex> g(numbersLock_);
    numbers = numbers_.Assign(queue, ids, others);
  }
  // A job left without a number (all 65535 in use) cannot be named by the
  // calls: it is not listed.
  size_t keep = 0;
  for (size_t n = 0; n < jobs.size(); ++n) {
    if (numbers[n] == 0) continue;
    jobs[n].info.uJobId = numbers[n];
    if (keep != n) jobs[keep] = std::move(jobs[n]);
    ++keep;
  }
  jobs.resize(keep);
  for (size_t n = 0; n < jobs.size(); ++n) jobs[n].info.uPosition = static_cast<uint16_t>(std::min<size_t>(n + 1, 0xFFFF));
  return NO_ERROR;
}

APIRET CupsSpooler::FindJob(http_t* h, std::string_view queue, uint32_t jobId, uint32_t& serverId, int& state) {
  serverId = 0;
  state = 0;
  // The number is looked up in a fresh reading of the queue: a job is
  // named by its queue and its number, and another process (or a reading
  // before) numbered it the same way.
  std::vector<Job> jobs;
  if (APIRET rc = ReadJobs(h, queue, jobs)) return rc;
  for (const Job& j : jobs)
    if (j.info.uJobId == jobId) {
      serverId = j.serverId;
      state = j.state;
      return NO_ERROR;
    }
  return NERR_JobNotFound;
}

APIRET CupsSpooler::SplEnumQueue(std::string_view, uint32_t buf, std::vector<PRQINFO3>& out, uint32_t& read,
                                 uint32_t& total) {
  out.clear();
  read = total = 0;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  Ipp r(ippNewRequest(IPP_OP_CUPS_GET_PRINTERS));
  ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, User().c_str());
  AddKeywords(r.get(), "requested-attributes",
              {"printer-name", "printer-info", "printer-state", "printer-state-reasons", "queued-job-count"});
  Ipp answer;
  rc = Send(h.get(), std::move(r), "/", Subject::Queue, &answer);
  // A server without queues answers "not found".
  if (rc == NERR_QNotFound) return NO_ERROR;
  if (rc) return rc;
  ForEachGroup(answer.get(), IPP_TAG_PRINTER, [&](const Group& g) {
    PRQINFO3 q;
    q.pszName = Text(g, "printer-name");
    if (q.pszName.empty()) return;
    q.pszComment = Text(g, "printer-info");
    if (Int(g, "printer-state") == PRINTER_STOPPED)
      q.fsStatus = HasKeyword(g, "printer-state-reasons", "paused") ? PRQ3_PAUSED : PRQ3_ERROR;
    q.cJobs = static_cast<uint16_t>(std::clamp(Int(g, "queued-job-count"), 0, 0xFFFF));
    out.push_back(std::move(q));
  });
  return NetFitRecords(out, buf, read, total);
}

APIRET CupsSpooler::SplEnumJob(std::string_view, std::string_view queue, uint32_t buf, std::vector<PRJINFO2>& out,
                               uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  std::vector<Job> jobs;
  if ((rc = ReadJobs(h.get(), queue, jobs))) return rc;
  for (Job& j : jobs) out.push_back(std::move(static_cast<PRJINFO2&>(j.info)));
  return NetFitRecords(out, buf, read, total);
}

APIRET CupsSpooler::SplQueryJob(std::string_view, std::string_view queue, uint32_t jobId, uint32_t buf, PRJINFO3& info,
                                uint32_t& needed) {
  needed = 0;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  std::vector<Job> jobs;
  if ((rc = ReadJobs(h.get(), queue, jobs))) return rc;
  for (Job& j : jobs)
    if (j.info.uJobId == jobId) return NetFitRecord(std::move(j.info), buf, info, needed);
  return NERR_JobNotFound;
}

APIRET CupsSpooler::SplQueueControl(std::string_view, std::string_view queue, int op) {
  if (!ValidQueueName(queue)) return NERR_QNotFound;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  ipp_op_t code = op == 0 ? IPP_OP_PAUSE_PRINTER : op == 1 ? IPP_OP_RESUME_PRINTER : IPP_OP_PURGE_JOBS;
  return Send(h.get(), QueueRequest(code, queue), "/admin/", Subject::Queue);
}

APIRET CupsSpooler::SplJobControl(std::string_view, std::string_view queue, uint32_t jobId, int op) {
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  uint32_t serverId = 0;
  int state = 0;
  if ((rc = FindJob(h.get(), queue, jobId, serverId, state))) return rc;
  // Holding a held job and releasing one that is not held change nothing.
  if ((op == 0 && state == JOB_HELD) || (op == 1 && state != JOB_HELD)) return NO_ERROR;
  ipp_op_t code = op == 0 ? IPP_OP_HOLD_JOB : op == 1 ? IPP_OP_RELEASE_JOB : IPP_OP_CANCEL_JOB;
  return Send(h.get(), JobRequest(code, serverId), "/jobs/", Subject::Job);
}

APIRET CupsSpooler::SplSetJobPosition(std::string_view, std::string_view queue, uint32_t jobId, uint16_t position) {
  if (position == 0) return ERROR_INVALID_PARAMETER;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  std::vector<Job> jobs;
  if ((rc = ReadJobs(h.get(), queue, jobs))) return rc;
  auto it = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.info.uJobId == jobId; });
  if (it == jobs.end()) return NERR_JobNotFound;
  uint32_t serverId = it->serverId;
  jobs.erase(it);
  // The server orders its jobs by priority (100 first, 1 last), then by
  // age.  The front is one above the highest priority of the others, the
  // end one below the lowest, a place between them the priority of the
  // job that holds that place now.  Only at 100 and 1 does age decide.
  size_t at = std::min<size_t>(position - 1u, jobs.size());
  int priority = 0;
  if (jobs.empty()) {
    priority = position == 1 ? PRIORITY_FIRST : PRIORITY_LAST;
  } else if (at == 0) {
    int top = PRIORITY_LAST;
    for (const Job& j : jobs) top = std::max(top, j.priority);
    priority = std::min(PRIORITY_FIRST, top + 1);
  } else if (at >= jobs.size()) {
    int bottom = PRIORITY_FIRST;
    for (const Job& j : jobs) bottom = std::min(bottom, j.priority);
    priority = std::max(PRIORITY_LAST, bottom - 1);
  } else {
    priority = jobs[at].priority;
  }
  Ipp r = JobRequest(IPP_OP_SET_JOB_ATTRIBUTES, serverId);
  ippAddInteger(r.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-priority", priority);
  return Send(h.get(), std::move(r), "/jobs/", Subject::Job);
}

APIRET CupsSpooler::SplCreateQueue(std::string_view, const PRQINFO3& queue, std::string_view sink) {
  if (!ValidQueueName(queue.pszName) || queue.pszName.size() > QNLEN ||
      queue.pszComment.size() > SPL_COMMENT_LEN || queue.uPriority < 1 || queue.uPriority > 9)
    return ERROR_INVALID_PARAMETER;
  // The sink of a print server's queue is its device: a URI the server
  // knows ("socket://printer:9100", "file:///dev/null").  A directory of
  // this machine means nothing there.
  std::string device(sink);
  if (!device.empty() && (device.find("://") == std::string::npos || device.find_first_of(" \t\r\n") != std::string::npos))
    return ERROR_INVALID_PARAMETER;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  bool exists = false;
  if ((rc = QueueExists(h.get(), queue.pszName, exists))) return rc;
  if (exists) return NERR_QExists;
  Ipp r = QueueRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue.pszName);
  ippAddString(r.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, queue.pszComment.c_str());
  if (!device.empty()) ippAddString(r.get(), IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
  ippAddBoolean(r.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddBoolean(r.get(), IPP_TAG_PRINTER, "printer-is-shared", 1);
  ippAddInteger(r.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  if ((rc = Send(h.get(), std::move(r), "/admin/", Subject::Queue))) return rc;
  if ((queue.fsStatus & 3) == PRQ3_PAUSED)
    return Send(h.get(), QueueRequest(IPP_OP_PAUSE_PRINTER, queue.pszName), "/admin/", Subject::Queue);
  return NO_ERROR;
}

APIRET CupsSpooler::SplDeleteQueue(std::string_view, std::string_view queue) {
  if (!ValidQueueName(queue)) return NERR_QNotFound;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  return Send(h.get(), QueueRequest(IPP_OP_CUPS_DELETE_PRINTER, queue), "/admin/", Subject::Queue);
}

APIRET CupsSpooler::SplSubmitJob(std::string_view, std::string_view queue, std::string_view document,
                                 std::string_view comment, const std::vector<uint8_t>& data, uint32_t& jobId) {
  jobId = 0;
  if (!ValidQueueName(queue)) return NERR_QNotFound;
  if (document.size() > SPL_DOCUMENT_LEN || comment.size() > SPL_COMMENT_LEN || data.size() > UINT32_MAX)
    return ERROR_INVALID_PARAMETER;
  APIRET rc = NO_ERROR;
  Http h = Connect(rc);
  if (!h) return rc;
  const std::string resource = QueueResource(queue);
  const std::string name = document.empty() ? std::string("untitled") : std::string(document);
  Ipp create = QueueRequest(IPP_OP_CREATE_JOB, queue);
  ippAddString(create.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
  Ipp answer;
  if ((rc = Send(h.get(), std::move(create), resource, Subject::NewJob, &answer))) return rc;
  ipp_attribute_t* idAttr = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
  int id = idAttr ? ippGetInteger(idAttr, 0) : 0;
  if (id <= 0) return NERR_InternalError;
  uint32_t serverId = static_cast<uint32_t>(id);

  // The document goes with a length the library does not announce: a
  // fixed length breaks the request on the server.
  Ipp send = QueueRequest(IPP_OP_SEND_DOCUMENT, queue);
  ippAddInteger(send.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  ippAddString(send.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, name.c_str());
  ippAddString(send.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/octet-stream");
  ippAddBoolean(send.get(), IPP_TAG_OPERATION, "last-document", 1);
  bool sent = cupsSendRequest(h.get(), send.get(), resource.c_str(), CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE;
  constexpr size_t CHUNK = 64 * 1024;
  for (size_t at = 0; sent && at < data.size(); at += CHUNK) {
    size_t n = std::min(CHUNK, data.size() - at);
    sent = cupsWriteRequestData(h.get(), reinterpret_cast<const char*>(data.data() + at), n) == HTTP_STATUS_CONTINUE;
  }
  Ipp done(sent ? cupsGetResponse(h.get(), resource.c_str()) : nullptr);
  rc = sent ? MapStatus(cupsLastError(), Subject::Queue, done != nullptr) : ERROR_NOT_READY;
  if (rc == NO_ERROR && done == nullptr) rc = ERROR_NOT_READY;
  if (rc) {
    // No job without its whole document: the one made is cancelled (on a
    // connection of its own, the first may be broken).
    APIRET again = NO_ERROR;
    if (Http h2 = Connect(again)) Send(h2.get(), JobRequest(IPP_OP_CANCEL_JOB, serverId), "/jobs/", Subject::Job);
    return rc;
  }
  if (!CupsJobNumbers::Large(serverId)) {
    jobId = serverId;
    return NO_ERROR;
  }
  std::vector<Job> jobs;
  if ((rc = ReadJobs(h.get(), queue, jobs, serverId))) return rc;
  std::lock_guard<std::mutex> g(numbersLock_);
  jobId = numbers_.NumberOf(serverId);
  return jobId != 0 ? NO_ERROR : NERR_QNoRoom;
}

}  // namespace

std::shared_ptr<SplBackend> CupsOpenSpooler(const CupsAddress& address, std::string_view user) {
  return std::make_shared<CupsSpooler>(address, std::string(user));
}
