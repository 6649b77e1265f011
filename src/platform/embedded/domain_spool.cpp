// Print queues and jobs of the embedded domain.  A job waits in its queue
// while the queue or the job is held; otherwise it is printed at once:
// its bytes go into a new file of the queue's sink directory (by default
// "spool/<SERVER>/<QUEUE>" beside the database), written under a temporary
// name and renamed into place.  A sink that cannot be written leaves the
// job in the queue with the error bit and the reason as its status text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/embedded/domain_access.h"

namespace {

// The name later becomes a directory component of the default sink path as well as a database key,
// so it must pass the name rules first.
bool ValidQueueName(const std::string& name) { return DomainValidName(name, QNLEN); }

// Creates dir and its missing parents one prefix at a time: "/a/b" is tried as "/a", then "/a/b".
// Starting at index 1 keeps a leading slash from producing an empty prefix.
APIRET MakeDirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      std::string part = dir.substr(0, i);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return ERROR_PATH_NOT_FOUND;
    }
  }
  // EEXIST is also returned when the name belongs to a plain file, so the final path is checked
  // again. lstat does not follow a link, so a symbolic link as the last component is refused.
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return NO_ERROR;
}

// Writes data as a new file of dir: the name is taken only once the whole
// file is there.
APIRET WriteSinkFile(const std::string& dir, uint32_t jobId, const std::string& data, std::string& why) {
  // Job 7 is written as JOB7.tmp and ends up as JOB7.PRN, or JOB7-1.PRN, JOB7-2.PRN and so on up
  // to JOB7-999.PRN when earlier names are taken.
  std::string base = dir + "/JOB" + std::to_string(jobId);
  std::string tmp = base + ".tmp";
  // O_EXCL makes the open fail if the temporary name already exists, so the bytes never go into
  // somebody else's file. Mode 0600 keeps the output readable by the owning account only.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "The printer output directory cannot be written.";
    return ERROR_WRITE_FAULT;
  }
  size_t done = 0;
  // write may take only part of the data, so the loop goes on from done. An interrupted call is
  // repeated; a result of 0 ends the loop like an error, which prevents spinning without progress.
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // fsync comes before the final name is given, so a .PRN file does not appear ahead of its
  // contents reaching the disk.
  bool ok = done == data.size() && fsync(fd) == 0;
  // close stands first in the expression so that it runs even when ok is already false; otherwise
  // the descriptor would leak. Its own failure counts as a failed write too.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(tmp.c_str());
    why = "The printer output directory is full.";
    return ERROR_DISK_FULL;
  }
  // link fails with EEXIST where rename would silently replace the target, so earlier output is
  // kept. Repeats do happen: printed jobs are deleted and their numbers are given out again by
  // SplSubmitJob.
  for (int n = 0; n < 1000; ++n) {
    std::string name = base + (n == 0 ? "" : "-" + std::to_string(n)) + ".PRN";
    if (link(tmp.c_str(), name.c_str()) == 0) {
      unlink(tmp.c_str());
      return NO_ERROR;
    }
    if (errno != EEXIST) break;
  }
  unlink(tmp.c_str());
  why = "The printer output file cannot be created.";
  return ERROR_WRITE_FAULT;
}

}  // namespace

// Lists the queues of one machine in order of creation, with the job count computed by a subquery
// for each row. Nothing is read from the sink directories.
APIRET DomainAccess::SplEnumQueue(std::string_view server, uint32_t buf, std::vector<PRQINFO3>& out, uint32_t& read,
                                  uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  DomainStmt q(Db(), "SELECT q.name, q.priority, q.comment, q.status, (SELECT count(*) FROM print_job j WHERE j.queue = q.id) "
                     "FROM print_queue q WHERE q.machine = ?1 ORDER BY q.id");
  q.Bind(1, machine);
  while (q.Step()) {
    PRQINFO3 r;
    r.pszName = q.Text(0);
    r.uPriority = static_cast<uint16_t>(q.Int(1));
    r.pszComment = q.Text(2);
    r.fsStatus = static_cast<uint16_t>(q.Int(3));
    // The record field has 16 bits, so a larger count is reported as 65535 instead of wrapping
    // round to a small number.
    r.cJobs = static_cast<uint16_t>(std::min<int64_t>(q.Int(4), 0xFFFF));
    out.push_back(std::move(r));
  }
  // Step returns false both at the end of the rows and on a database error; only the status tells
  // a complete list from a broken one.
  if (Db().status) return Db().status;
  return NetFitRecords(out, buf, read, total);
}

// Lists the jobs of one queue in printing order. SplQueryJob and SplSetJobPosition build on this
// list, so a change of its order or numbering reaches them as well.
APIRET DomainAccess::SplEnumJob(std::string_view server, std::string_view queue, uint32_t buf,
                                std::vector<PRJINFO2>& out, uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  int64_t qid = 0;
  {
    DomainStmt q(Db(), "SELECT id FROM print_queue WHERE machine = ?1 AND name = ?2");
    q.Bind(1, machine).Bind(2, NetUpper(queue));
    // No row means an unknown queue only if the database reports no error; the error takes
    // precedence.
    if (!q.Step()) return Db().status ? Db().status : NERR_QNotFound;
    qid = q.Int(0);
  }
  DomainStmt q(Db(), "SELECT job_id, owner, status, submitted, size, comment, document FROM print_job WHERE queue = ?1 "
                     "ORDER BY position, id");
  q.Bind(1, qid);
  uint16_t pos = 0;
  while (q.Step()) {
    PRJINFO2 r;
    r.uJobId = static_cast<uint16_t>(q.Int(0));
    r.pszUserName = q.Text(1);
    r.fsStatus = static_cast<uint16_t>(q.Int(2));
    r.ulSubmitted = static_cast<uint32_t>(q.Int(3));
    r.ulSize = static_cast<uint32_t>(std::min<int64_t>(q.Int(4), UINT32_MAX));
    r.pszComment = q.Text(5);
    r.pszDocument = q.Text(6);
    // The reported position is counted from the sorted rows, not read from the table, so gaps left
    // by deleted jobs vanish: stored positions 2 and 5 are reported as 1 and 2.
    r.uPosition = ++pos;
    out.push_back(std::move(r));
  }
  if (Db().status) return Db().status;
  return NetFitRecords(out, buf, read, total);
}

// Finds the job by listing the whole queue, because its position exists only as a result of that
// count. info is assigned only on success.
APIRET DomainAccess::SplQueryJob(std::string_view server, std::string_view queue, uint32_t jobId, uint32_t buf,
                                 PRJINFO3& info, uint32_t& needed) {
  std::vector<PRJINFO2> all;
  uint32_t read = 0, total = 0;
  // The largest possible buffer size is passed so that the caller's own limit does not apply to
  // this inner list; buf is applied to the single record further down.
  if (APIRET rc = SplEnumJob(server, queue, UINT32_MAX, all, read, total)) return rc;
  for (const PRJINFO2& j : all) {
    if (j.uJobId != jobId) continue;
    PRJINFO3 r;
    static_cast<PRJINFO2&>(r) = j;
    r.pszQueue = NetUpper(queue);
    std::string machine;
    if (APIRET rc = Machine(server, machine)) return rc;
    // The status text is not part of the list records and needs its own query. Machine and job
    // number suffice as the key, since job numbers are unique per server.
    DomainStmt q(Db(), "SELECT status_text FROM print_job WHERE machine = ?1 AND job_id = ?2");
    q.Bind(1, machine).Bind(2, int64_t{jobId});
    if (q.Step()) r.pszStatus = q.Text(0);
    if (APIRET rc = NetFitRecord(r, buf, needed)) return rc;
    info = std::move(r);
    return NO_ERROR;
  }
  return NERR_JobNotFound;
}

// Prints whatever is ready in one queue. It opens a transaction for each job, so callers finish
// their own first. A job that cannot be written is recorded in its row and still gives NO_ERROR;
// error codes returned here come from the database.
APIRET DomainAccess::PrintReady(const std::string& machine, int64_t queueId) {
  DomainDb& db = Db();
  std::string sink, name;
  int64_t status = 0;
  {
    DomainStmt q(db, "SELECT sink, name, status FROM print_queue WHERE id = ?1");
    q.Bind(1, queueId);
    if (!q.Step()) return db.status;
    sink = q.Text(0);
    name = q.Text(1);
    status = q.Int(2);
  }
  // Only the two low bits hold the queue state compared here. A held queue is no error: its jobs
  // simply stay until SplQueueControl releases it.
  if ((status & 3) != PRQ3_ACTIVE) return NO_ERROR;
  // An empty sink selects the default directory. With the database at /var/dom/net.db, machine SRV
  // and queue LASER it is /var/dom/spool/SRV/LASER; a database path without a slash gives
  // ./spool/SRV/LASER.
  if (sink.empty()) {
    std::string base = db.path;
    size_t slash = base.rfind('/');
    base = slash == std::string::npos ? std::string(".") : base.substr(0, slash);
    sink = base + "/spool/" + machine + "/" + name;
  }
  struct Job {
    int64_t row;
    uint32_t id;
    std::string data;
  };
  // The jobs are collected before the first one is printed, so the query is finished by the time
  // the loop below deletes or updates rows of the same table.
  std::vector<Job> ready;
  {
    // Held and failed jobs are passed over, not waited for. A failed job is picked up again only
    // after SplJobControl has cleared its error bit.
    DomainStmt q(db, "SELECT id, job_id, data FROM print_job WHERE queue = ?1 AND (status & ?2) = 0 ORDER BY position, id");
    q.Bind(1, queueId).Bind(2, int64_t{PRJ_QS_PAUSED | PRJ_ERROR});
    while (q.Step()) ready.push_back({q.Int(0), static_cast<uint32_t>(q.Int(1)), q.Text(2)});
  }
  for (const Job& j : ready) {
    std::string why;
    APIRET rc = MakeDirs(sink);
    if (rc) why = "The printer output directory cannot be created.";
    else rc = WriteSinkFile(sink, j.id, j.data, why);
    // The file is written before the transaction begins, so a job's row is deleted only after its
    // output is in place, and slow disk work does not hold the transaction open.
    DomainTxn txn(db);
    if (txn.rc) return txn.rc;
    if (rc == NO_ERROR) {
      DomainStmt(db, "DELETE FROM print_job WHERE id = ?1").Bind(1, j.row).Run();
    } else {
      // The printer stops at this job; the rest wait behind it.
      DomainStmt(db, "UPDATE print_job SET status = status | ?2, status_text = ?3 WHERE id = ?1")
          .Bind(1, j.row).Bind(2, int64_t{PRJ_ERROR | PRJ_DESTOFFLINE}).Bind(3, why).Run();
    }
    if (APIRET crc = txn.Commit()) return crc;
    if (rc) return NO_ERROR;
  }
  return NO_ERROR;
}

// op 0 holds the queue, 1 releases it and 2 deletes all its jobs, held ones included. Only print
// operators may do this, whoever owns the jobs.
APIRET DomainAccess::SplQueueControl(std::string_view server, std::string_view queue, int op) {
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!d_.Caller().Can(AF_OP_PRINT)) return ERROR_ACCESS_DENIED;
  int64_t qid = 0;
  {
    DomainStmt q(Db(), "SELECT id FROM print_queue WHERE machine = ?1 AND name = ?2");
    q.Bind(1, machine).Bind(2, NetUpper(queue));
    if (!q.Step()) return Db().status ? Db().status : NERR_QNotFound;
    qid = q.Int(0);
  }
  {
    // The block ends the transaction's lifetime before PrintReady starts its own transactions.
    DomainTxn txn(Db());
    if (txn.rc) return txn.rc;
    if (op == 2) DomainStmt(Db(), "DELETE FROM print_job WHERE queue = ?1").Bind(1, qid).Run();
    else DomainStmt(Db(), "UPDATE print_queue SET status = ?2 WHERE id = ?1").Bind(1, qid).Bind(2, int64_t{op == 0 ? PRQ3_PAUSED : PRQ3_ACTIVE}).Run();
    if (Db().status) return Db().status;
    if (APIRET rc = txn.Commit()) return rc;
  }
  return op == 1 ? PrintReady(machine, qid) : NO_ERROR;
}

// op 0 holds the job, 1 releases it and 2 deletes it. A released job is printed at once if its
// queue is active. PrintReady works on the whole queue, so other ready jobs go out with it.
APIRET DomainAccess::SplJobControl(std::string_view server, std::string_view queue, uint32_t jobId, int op) {
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  DomainCaller c = d_.Caller();
  int64_t row = 0, qid = 0;
  {
    DomainStmt q(Db(), "SELECT j.id, j.queue, j.owner FROM print_job j JOIN print_queue q ON q.id = j.queue "
                       "WHERE q.machine = ?1 AND q.name = ?2 AND j.job_id = ?3");
    q.Bind(1, machine).Bind(2, NetUpper(queue)).Bind(3, int64_t{jobId});
    if (!q.Step()) {
      if (Db().status) return Db().status;
      // The join finds nothing for a missing queue as well as for a missing job; this second query
      // decides which of the two to report.
      DomainStmt e(Db(), "SELECT 1 FROM print_queue WHERE machine = ?1 AND name = ?2");
      e.Bind(1, machine).Bind(2, NetUpper(queue));
      return e.Step() ? NERR_JobNotFound : NERR_QNotFound;
    }
    row = q.Int(0);
    qid = q.Int(1);
    // The owner, a print operator or an administrator.
    if (!c.Can(AF_OP_PRINT) && (c.IsGuest() || q.Text(2) != c.name)) return ERROR_ACCESS_DENIED;
  }
  {
    DomainTxn txn(Db());
    if (txn.rc) return txn.rc;
    if (op == 2) DomainStmt(Db(), "DELETE FROM print_job WHERE id = ?1").Bind(1, row).Run();
    else if (op == 0) DomainStmt(Db(), "UPDATE print_job SET status = status | ?2 WHERE id = ?1").Bind(1, row).Bind(2, int64_t{PRJ_QS_PAUSED}).Run();
    // Releasing also lets a job that failed be tried again.
    else DomainStmt(Db(), "UPDATE print_job SET status = status & ~?2, status_text = '' WHERE id = ?1").Bind(1, row)
        .Bind(2, int64_t{PRJ_QS_PAUSED | PRJ_ERROR | PRJ_DESTOFFLINE}).Run();
    if (Db().status) return Db().status;
    if (APIRET rc = txn.Commit()) return rc;
  }
  return op == 1 ? PrintReady(machine, qid) : NO_ERROR;
}

// Moves a job by rebuilding the order in memory and storing it again as 1 to n. With jobs 5, 6, 7,
// moving 7 to position 1 gives 7, 5, 6 with positions 1, 2, 3.
APIRET DomainAccess::SplSetJobPosition(std::string_view server, std::string_view queue, uint32_t jobId,
                                       uint16_t position) {
  std::vector<PRJINFO2> jobs;
  uint32_t read = 0, total = 0;
  if (APIRET rc = SplEnumJob(server, queue, UINT32_MAX, jobs, read, total)) return rc;
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  DomainCaller c = d_.Caller();
  auto it = std::find_if(jobs.begin(), jobs.end(), [&](const PRJINFO2& j) { return j.uJobId == jobId; });
  if (it == jobs.end()) return NERR_JobNotFound;
  if (!c.Can(AF_OP_PRINT) && (c.IsGuest() || it->pszUserName != c.name)) return ERROR_ACCESS_DENIED;
  // A copy is needed because erase invalidates the iterator.
  PRJINFO2 moved = *it;
  jobs.erase(it);
  // position counts from 1. Values beyond the end are cut to the end, and 0 wraps to the largest
  // unsigned value and so also means last.
  size_t at = std::min<size_t>(position - 1u, jobs.size());
  jobs.insert(jobs.begin() + static_cast<std::ptrdiff_t>(at), moved);
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  for (size_t i = 0; i < jobs.size(); ++i)
    DomainStmt(Db(), "UPDATE print_job SET position = ?3 WHERE machine = ?1 AND job_id = ?2")
        .Bind(1, machine).Bind(2, int64_t{jobs[i].uJobId}).Bind(3, static_cast<int64_t>(i + 1)).Run();
  if (Db().status) return Db().status;
  return txn.Commit();
}

// Creates a queue under its upper-case name, the form in which the other methods look it up. An
// empty sink is stored as such, and PrintReady works out the default directory when it prints.
APIRET DomainAccess::SplCreateQueue(std::string_view server, const PRQINFO3& queue, std::string_view sink) {
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!d_.Caller().Can(AF_OP_PRINT)) return ERROR_ACCESS_DENIED;
  std::string name = NetUpper(queue.pszName);
  if (!ValidQueueName(name) || !DomainValidText(queue.pszComment, SPL_COMMENT_LEN)) return ERROR_INVALID_PARAMETER;
  if (queue.uPriority < 1 || queue.uPriority > 9) return ERROR_INVALID_PARAMETER;
  std::string dir(sink);
  if (!dir.empty()) {
    // The sink is a directory of this machine named by its full path.
    struct stat st{};
    if (dir[0] != '/' || !DomainValidText(dir, PATHLEN) || lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return ERROR_PATH_NOT_FOUND;
  }
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  {
    // The check for an existing name runs in the same transaction as the insert, and gives a
    // duplicate its own error code.
    DomainStmt q(Db(), "SELECT 1 FROM print_queue WHERE machine = ?1 AND name = ?2");
    q.Bind(1, machine).Bind(2, name);
    if (q.Step()) return NERR_QExists;
  }
  if (APIRET rc = DomainStmt(Db(), "INSERT INTO print_queue(machine, name, comment, priority, status, sink) VALUES(?1,?2,?3,?4,?5,?6)")
                      .Bind(1, machine).Bind(2, name).Bind(3, queue.pszComment).Bind(4, int64_t{queue.uPriority})
                      .Bind(5, int64_t{queue.fsStatus & 1u}).Bind(6, dir).Run())
    return rc;
  return txn.Commit();
}

APIRET DomainAccess::SplDeleteQueue(std::string_view server, std::string_view queue) {
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!d_.Caller().Can(AF_OP_PRINT)) return ERROR_ACCESS_DENIED;
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  DomainStmt(Db(), "DELETE FROM print_queue WHERE machine = ?1 AND name = ?2").Bind(1, machine).Bind(2, NetUpper(queue)).Run();
  // No changed row means either an unknown queue or a failed statement, so the status is looked at
  // before reporting the queue as missing.
  if (Db().Changes() == 0) return Db().status ? Db().status : NERR_QNotFound;
  return txn.Commit();
}

// Stores the job first and then lets PrintReady try to print it, so a held queue or a failing sink
// still leaves the job accepted. jobId stays 0 until the insert is committed.
APIRET DomainAccess::SplSubmitJob(std::string_view server, std::string_view queue, std::string_view document,
                                  std::string_view comment, const std::vector<uint8_t>& data, uint32_t& jobId) {
  jobId = 0;
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!DomainValidText(document, SPL_DOCUMENT_LEN) || !DomainValidText(comment, SPL_COMMENT_LEN)) return ERROR_INVALID_PARAMETER;
  // The size is reported to clients in a 32-bit field.
  if (data.size() > UINT32_MAX) return ERROR_INVALID_PARAMETER;
  std::string name = NetUpper(queue);
  DomainCaller c = d_.Caller();
  // Where an ACL protects the queue, printing needs the right to create.
  if (!c.IsAdmin()) {
    // An empty result means that no ACL applies and printing is open to the caller. Otherwise
    // either the create or the write right is enough.
    std::optional<uint16_t> r = EffectiveRights(machine, c.name, c.priv, "\\PRINT\\" + name);
    if (r && (*r & (ACCESS_CREATE | ACCESS_WRITE)) == 0) return ERROR_ACCESS_DENIED;
  }
  int64_t qid = 0;
  {
    DomainTxn txn(Db());
    if (txn.rc) return txn.rc;
    {
      DomainStmt q(Db(), "SELECT id FROM print_queue WHERE machine = ?1 AND name = ?2");
      q.Bind(1, machine).Bind(2, name);
      if (!q.Step()) return Db().status ? Db().status : NERR_QNotFound;
      qid = q.Int(0);
    }
    // Job numbers are unique on the server: the next free one after the
    // highest, wrapping at 65535.
    int64_t next = 1;
    {
      // Jobs 3 and 8 give 9; a server without jobs starts again at 1.
      DomainStmt q(Db(), "SELECT coalesce(max(job_id), 0) + 1 FROM print_job WHERE machine = ?1");
      q.Bind(1, machine);
      if (q.Step()) next = q.Int(0);
    }
    if (next > 0xFFFF) {
      next = 0;
      // Once 65535 is in use, the lowest gap is taken by walking the sorted numbers: with 1, 2, 4
      // and 65535 the walk stops at 4 and yields 3. Without a gap expect reaches 65536 and the job
      // is refused.
      DomainStmt q(Db(), "SELECT job_id FROM print_job WHERE machine = ?1 ORDER BY job_id");
      q.Bind(1, machine);
      int64_t expect = 1;
      while (q.Step() && q.Int(0) == expect) ++expect;
      if (expect > 0xFFFF) return NERR_QNoRoom;
      next = expect;
    }
    int64_t pos = 1;
    {
      // A new job goes behind the last one of its queue, whatever the state of the jobs before it.
      DomainStmt q(Db(), "SELECT coalesce(max(position), 0) + 1 FROM print_job WHERE queue = ?1");
      q.Bind(1, qid);
      if (q.Step()) pos = q.Int(0);
    }
    std::string bytes(data.begin(), data.end());
    // A guest's job is stored under the owner GUEST. SplJobControl and SplSetJobPosition refuse
    // guests without the print operator right, so this name gives no control over the job.
    if (APIRET rc = DomainStmt(Db(), "INSERT INTO print_job(queue, machine, job_id, owner, status, submitted, size, comment, "
                                     "document, position, data) VALUES(?1,?2,?3,?4,0,?5,?6,?7,?8,?9,?10)")
                        .Bind(1, qid).Bind(2, machine).Bind(3, next).Bind(4, c.IsGuest() ? std::string("GUEST") : c.name)
                        .Bind(5, DomainNow()).Bind(6, static_cast<int64_t>(data.size())).Bind(7, comment)
                        .Bind(8, document).Bind(9, pos).BindBlob(10, bytes).Run())
      return rc;
    if (APIRET rc = txn.Commit()) return rc;
    jobId = static_cast<uint32_t>(next);
  }
  return PrintReady(machine, qid);
}

// Resolves a printer port, LPT1 to LPT9, to a server and queue. A connection made for the port
// comes first; if there is none, or its print share no longer exists, a default queue is used.
APIRET DomainAccess::SplDeviceQueue(uint32_t lpt, std::string& server, std::string& queue) {
  server.clear();
  queue.clear();
  if (lpt < 1 || lpt > 9) return ERROR_INVALID_PARAMETER;
  DomainDb& db = Db();
  // This workstation's use of the device names a print share, whose path
  // is its queue.
  {
    DomainStmt q(db, "SELECT remote FROM use WHERE workstation = ?1 AND local = ?2");
    q.Bind(1, d_.computer_).Bind(2, "LPT" + std::to_string(lpt));
    if (q.Step()) {
      std::string remote = q.Text(0);
      // The search starts behind the two leading backslashes: in \\SRV\LASER the separator is
      // found at index 5, giving server SRV and share LASER.
      size_t cut = remote.find('\\', 2);
      if (remote.size() > 2 && cut != std::string::npos) {
        std::string srv = remote.substr(2, cut - 2), share = remote.substr(cut + 1);
        DomainStmt s(db, "SELECT path FROM share WHERE machine = ?1 AND netname = ?2 AND type = 1");
        s.Bind(1, srv).Bind(2, share);
        if (s.Step()) {
          server = "\\\\" + srv;
          // A share without a path is taken to have the same name as its queue.
          queue = s.Text(0).empty() ? share : s.Text(0);
          return NO_ERROR;
        }
      }
    }
  }
  // Else the first queue of this machine, or of the domain controller.
  for (const std::string& m : {d_.computer_, d_.dc_}) {
    // The lowest id is the default queue. This machine is asked first, so the domain controller's
    // queue is used only when there is no local one.
    DomainStmt q(db, "SELECT name FROM print_queue WHERE machine = ?1 ORDER BY id");
    q.Bind(1, m);
    if (q.Step()) {
      server = "\\\\" + m;
      queue = q.Text(0);
      return NO_ERROR;
    }
  }
  return NERR_QNotFound;
}
