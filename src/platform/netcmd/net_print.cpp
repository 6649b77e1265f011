// NET PRINT: the print queues of a server and their jobs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/netcmd/net_kit.h"
#include "platform/spl/spl.h"

namespace netcmd {

namespace {

// Lists and manages print queues and their jobs, and prints local files. RunPrint first settles
// which server and which spooler backend are meant, then goes by the words: no queue lists the
// queues, a second word is a job number, and a queue alone is changed, printed to or listed
// according to the switches. ReadPrintFile loads and checks the file before a job is submitted.
// Both helpers, ReadPrintFile and ListQueues, write their own error lines.
constexpr const char* PRINT_USAGE =
    "NET PRINT [queue | \\\\server]\n"
    "NET PRINT queue /ADD [/REMARK:text] [/SINK:directory] [/HOLD] | /DELETE\n"
    "NET PRINT queue /HOLD | /RELEASE | /PURGE\n"
    "NET PRINT queue job# /HOLD | /RELEASE | /DELETE | /FIRST | /LAST\n"
    "NET PRINT queue /FILE:path [/DOCUMENT:name] [/COMMENT:text]";

// The error bit comes before the state in the low two bits, so a held job with an error shows as
// "Error".
std::string JobStatus(uint16_t s) {
  if (s & PRJ_ERROR) return "Error";
  static const char* low[] = {"Waiting", "Held", "Spooling", "Printing"};
  return low[s & 3];
}

// Reads a file of this machine to print: a regular file of at most the
// limit of the command's settings.  A directory, device, pipe or socket is
// refused before anything is read from it (a pipe is opened without
// waiting for a writer).
APIRET ReadPrintFile(Ctx& c, const std::string& path, std::vector<uint8_t>& data) {
  // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling one, and O_CLOEXEC
  // keeps the descriptor out of programs started meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Line(c, "The file " + path + " cannot be opened.");
    return errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_OPEN_FAILED;
  }
  struct stat st {};
  uint64_t limit = c.io.printFileLimit;
  APIRET rc = NO_ERROR;
  // The open descriptor is examined, not the path, so the file checked is the one that is read
  // even if the path is replaced.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Line(c, "The file " + path + " is no regular file; only regular files are printed.");
    rc = ERROR_INVALID_PARAMETER;
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    Line(c, "The file " + path + " is larger than " + std::to_string(limit) + " bytes, the most a print job holds.");
    rc = ERROR_INVALID_PARAMETER;
  } else {
    // The file may grow while it is read: no more than the limit is taken.
    data.resize(static_cast<size_t>(st.st_size) + 1);
    // The buffer is one byte larger than the file. A file of 100 bytes thus ends with a read of 0
    // bytes and no resizing, and an empty file still gives read a buffer of one byte.
    size_t got = 0;
    while (got < data.size()) {
      ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      // A read interrupted by a signal has taken nothing and is simply repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        rc = ERROR_READ_FAULT;
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
      if (got > limit) {
        Line(c, "The file " + path + " grew past " + std::to_string(limit) + " bytes, the most a print job holds.");
        rc = ERROR_INVALID_PARAMETER;
        break;
      }
      // A full buffer means the file has grown. Doubling stops at limit + 1: that one byte more is
      // enough for the test above to see that the limit was passed.
      if (got == data.size()) data.resize(std::min<uint64_t>(limit + 1, data.size() * 2));
    }
    // Cuts off the unused end, so that the job holds only bytes that were read.
    data.resize(got);
  }
  ::close(fd);
  // The other errors have written their line where they were found; only the read fault still
  // needs one.
  if (rc == ERROR_READ_FAULT) return Fail(c, rc);
  return rc;
}

// The queues of a server.
APIRET ListQueues(Ctx& c, const std::string& srv, SplBackend& b) {
  std::vector<PRQINFO3> qs;
  uint32_t r = 0, t = 0;
  if (APIRET rc = b.SplEnumQueue(srv, ALL, qs, r, t)) return Fail(c, rc);
  // Indexed by the low two bits of the status, which the mask keeps within the four texts.
  static const char* st[] = {"Active", "Paused", "Error", "Deleting"};
  if (Scripted(c)) {
    Table tab{{"name", "status", "jobs", "remark"}, {}};
    for (const PRQINFO3& q : qs) tab.rows.push_back({q.pszName, st[q.fsStatus & 3], std::to_string(q.cJobs), q.pszComment});
    return Emit(c, tab);
  }
  for (const PRQINFO3& q : qs)
    Line(c, q.pszName + "   " + st[q.fsStatus & 3] + ", " + std::to_string(q.cJobs) + " job(s)" +
                (q.pszComment.empty() ? "" : "   " + q.pszComment));
  return Done(c);
}

APIRET RunPrint(Ctx& c, const Args& args, SplBackend& domain) {
  const std::string& srv = c.server;
  if (args.pos.empty()) return ListQueues(c, srv, domain);
  std::string queue = args.pos[0];
  // "\\SERVER\QUEUE" names the queue of another server, "\\SERVER" its
  // queues.  A print server of its own answers for its name.
  std::string server = srv;
  // "\\SRV1\LASER" gives server SRV1 and queue LASER; "\\SRV1" leaves the queue empty, which leads
  // to the listing below. A plain name stays on the server of the context.
  if (queue.size() > 2 && queue[0] == '\\' && queue[1] == '\\') {
    size_t cut = queue.find('\\', 2);
    server = NetUpper(queue.substr(2, cut == std::string::npos ? std::string::npos : cut - 2));
    queue = cut == std::string::npos ? std::string() : queue.substr(cut + 1);
  }
  // b may refer to the object that own holds, so own must live until the function returns.
  std::shared_ptr<SplBackend> own = SplServerBackend(server);
  SplBackend& b = own ? *own : domain;
  if (queue.empty()) {
    if (args.pos.size() != 1 || !args.sw.empty()) return Usage(c, PRINT_USAGE);
    return ListQueues(c, server, b);
  }
  if (args.pos.size() == 2) {
    uint64_t id = 0;
    // Job numbers run from 1 to 65535; 0 and anything larger is refused before the cast.
    if (!Number(args.pos[1], 12, id) || id == 0 || id > 0xFFFF) return Usage(c, PRINT_USAGE);
    uint32_t j = static_cast<uint32_t>(id);
    // The first switch that matches in this order decides. ERROR_INVALID_FUNCTION stands for no
    // matching switch and leads to the usage text, as it also does when the backend returns it.
    APIRET rc = args.Has("/HOLD")      ? b.SplJobControl(server, queue, j, 0)
                : args.Has("/RELEASE") ? b.SplJobControl(server, queue, j, 1)
                : args.Has("/DELETE")  ? b.SplJobControl(server, queue, j, 2)
                : args.Has("/FIRST")   ? b.SplSetJobPosition(server, queue, j, 1)
                : args.Has("/LAST")    ? b.SplSetJobPosition(server, queue, j, PRJ_POSITION_LAST)
                                    : ERROR_INVALID_FUNCTION;
    if (rc == ERROR_INVALID_FUNCTION) return Usage(c, PRINT_USAGE);
    if (rc) return Fail(c, rc);
    return Done(c);
  }
  if (args.pos.size() > 2) return Usage(c, PRINT_USAGE);
  APIRET rc = NO_ERROR;
  // /ADD must be tested before /HOLD: together they create a queue that starts paused, while /HOLD
  // alone pauses one that exists.
  if (args.Has("/ADD")) {
    PRQINFO3 q;
    q.pszName = queue;
    q.pszComment = args.Get("/REMARK");
    q.fsStatus = args.Has("/HOLD") ? PRQ3_PAUSED : PRQ3_ACTIVE;
    rc = b.SplCreateQueue(server, q, args.Get("/SINK"));
  } else if (args.Has("/DELETE")) {
    rc = b.SplDeleteQueue(server, queue);
  } else if (args.Has("/HOLD")) {
    // The operation numbers of a queue are 0 for hold, 1 for release and 2 for purge; for a job, 2
    // deletes it.
    rc = b.SplQueueControl(server, queue, 0);
  } else if (args.Has("/RELEASE")) {
    rc = b.SplQueueControl(server, queue, 1);
  } else if (args.Has("/PURGE")) {
    rc = b.SplQueueControl(server, queue, 2);
  } else if (args.Has("/FILE")) {
    // A file of this machine is read by the command line only, never
    // through the remote admin command.
    if (c.io.remote) {
      Line(c, "NET PRINT /FILE cannot be used through the admin command.");
      return ERROR_ACCESS_DENIED;
    }
    std::vector<uint8_t> data;
    // ReadPrintFile has reported the error already, so the code is passed on without Fail.
    if (APIRET frc = ReadPrintFile(c, args.Get("/FILE"), data)) return frc;
    std::string doc = args.Has("/DOCUMENT") ? args.Get("/DOCUMENT") : args.Get("/FILE");
    // The document name is what follows the last slash: /tmp/REPORT.TXT becomes REPORT.TXT. A name
    // given with /DOCUMENT is cut in the same way.
    if (size_t s = doc.find_last_of('/'); s != std::string::npos) doc = doc.substr(s + 1);
    uint32_t id = 0;
    if ((rc = b.SplSubmitJob(server, queue, doc, args.Get("/COMMENT"), data, id))) return Fail(c, rc);
    Line(c, "Job " + std::to_string(id) + " was queued.");
    return Done(c);
  } else {
    // Only the plain queue name may reach the job listing; switches that fit none of the forms
    // above end in the usage text.
    if (!args.sw.empty()) return Usage(c, PRINT_USAGE);
    std::vector<PRJINFO2> jobs;
    uint32_t r = 0, t = 0;
    if ((rc = b.SplEnumJob(server, queue, ALL, jobs, r, t))) return Fail(c, rc);
    if (Scripted(c)) {
      Table tab{{"id", "user", "status", "bytes", "document"}, {}};
      for (const PRJINFO2& j : jobs)
        tab.rows.push_back({std::to_string(j.uJobId), j.pszUserName, JobStatus(j.fsStatus), std::to_string(j.ulSize), j.pszDocument});
      return Emit(c, tab);
    }
    for (const PRJINFO2& j : jobs)
      Line(c, std::to_string(j.uJobId) + "   " + j.pszUserName + "   " + JobStatus(j.fsStatus) + "   " +
                  std::to_string(j.ulSize) + " bytes   " + j.pszDocument);
    return Done(c);
  }
  // Common end of the five branches that change a queue; printing and listing have returned
  // before.
  if (rc) return Fail(c, rc);
  return Done(c);
}

// A queue or server name without switches only lists. Each form that changes something needs a
// switch, which makes this false.
bool PrintReads(const Args& a) { return OnlyThese(a, 1, ""); }

}  // namespace

extern const Verb PRINT_VERB = {"PRINT", {}, PRINT_USAGE, &WithPart<SplBackend, &NetBackend::Spooler, &RunPrint>, false,
                                "/ADD /COMMENT /DELETE /DOCUMENT /FILE /FIRST /HOLD /LAST /PURGE /RELEASE /REMARK /SINK",
                                &PrintReads};

}  // namespace netcmd
