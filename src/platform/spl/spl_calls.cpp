// The spooler calls of the program: each goes to the spooler registered
// for its target computer, else to the spooler of the backend that answers
// for it.
#include <mutex>

#include "platform/spl/spl.h"

#include "platform/lan/lan_util.h"

namespace {

// The print servers of their own, set by start-up (or a test) and read by
// every thread that makes a spooler call.
std::mutex serversLock;
// Guarded by serversLock. The names are kept bare and in upper case, so a lookup is a plain
// comparison; the order matters, because the search stops at the first match.
std::vector<SplServer> servers;

}  // namespace

// The call goes to the spooler registered for the computer, else to the
// spooler part of its LAN backend.
#define SPL_FORWARD(computer, call)                                               \
  if (std::shared_ptr<SplBackend> own = SplServerBackend(computer)) return own->call; \
  LAN_PART_FORWARD(computer, Spooler, call)

void SplSetServerBackends(std::vector<SplServer> list) {
  // Names are brought to the same form that SplServerBackend gives its argument; without this an
  // entry given as "prt1" would never match. It works on the caller's own list, so it needs no
  // lock yet.
  for (SplServer& s : list) s.first = NetUpper(NetBareServer(s.first));
  std::lock_guard<std::mutex> g(serversLock);
  servers = std::move(list);
}

// Returns a copy of the shared pointer made under the lock. SPL_FORWARD holds that copy until the
// call returns, so replacing the list meanwhile cannot destroy a spooler in use.
std::shared_ptr<SplBackend> SplServerBackend(std::string_view computer) {
  std::string bare = NetUpper(NetBareServer(computer));
  // No name means this workstation, which goes to the LAN backend; an entry registered under an
  // empty name is thus never found.
  if (bare.empty()) return nullptr;
  std::lock_guard<std::mutex> g(serversLock);
  for (const SplServer& s : servers)
    if (s.first == bare) return s.second;
  return nullptr;
}

uint32_t NetRecordSize(const PRQINFO3& r) { return PRQINFO3_SIZE + NetTextSize(r.pszName) + NetTextSize(r.pszComment); }
uint32_t NetRecordSize(const PRJINFO2& r) {
  return PRJINFO2_SIZE + NetTextSize(r.pszUserName) + NetTextSize(r.pszComment) + NetTextSize(r.pszDocument);
}
// PRJINFO3 needs its own overload: through the PRJINFO2 one, the larger fixed part and the queue
// and status texts would go uncounted. A text added to the struct must be added here too.
uint32_t NetRecordSize(const PRJINFO3& r) {
  return PRJINFO3_SIZE + NetTextSize(r.pszUserName) + NetTextSize(r.pszComment) + NetTextSize(r.pszDocument) + NetTextSize(r.pszQueue) + NetTextSize(r.pszStatus);
}

void SplRegisterPrintDevice() { DosSetPrintSpooler(&SplPrintDevice); }

APIRET SplEnumQueue(std::string_view computer, uint32_t level, uint32_t buf, std::vector<PRQINFO3>& out,
                    uint32_t& returned, uint32_t& total) {
  // The results are emptied before the level is checked, so a refused call does not leave the
  // caller with records of an earlier one.
  out.clear();
  returned = total = 0;
  if (level != 3) return ERROR_INVALID_LEVEL;
  // SPL_FORWARD holds the return statements, so nothing placed after it would run once a
  // registered spooler is found. The level ends here: the backend's method has no parameter for
  // it.
  SPL_FORWARD(computer, SplEnumQueue(NetBareServer(computer), buf, out, returned, total));
}
APIRET SplEnumJob(std::string_view computer, std::string_view queue, uint32_t level, uint32_t buf,
                  std::vector<PRJINFO2>& out, uint32_t& returned, uint32_t& total) {
  out.clear();
  returned = total = 0;
  if (level != 2) return ERROR_INVALID_LEVEL;
  SPL_FORWARD(computer, SplEnumJob(NetBareServer(computer), queue, buf, out, returned, total));
}
APIRET SplQueryJob(std::string_view computer, std::string_view queue, uint32_t jobId, uint32_t level, uint32_t buf,
                   PRJINFO3& info, uint32_t& needed) {
  needed = 0;
  // On a wrong level only needed is reset; info keeps what the caller had in it.
  if (level != 3) return ERROR_INVALID_LEVEL;
  SPL_FORWARD(computer, SplQueryJob(NetBareServer(computer), queue, jobId, buf, info, needed));
}
APIRET SplHoldQueue(std::string_view computer, std::string_view queue) {
  // Hold, release and purge share one backend method and differ in the last argument: 0, 1 and 2.
  SPL_FORWARD(computer, SplQueueControl(NetBareServer(computer), queue, 0));
}
APIRET SplReleaseQueue(std::string_view computer, std::string_view queue) {
  SPL_FORWARD(computer, SplQueueControl(NetBareServer(computer), queue, 1));
}
APIRET SplPurgeQueue(std::string_view computer, std::string_view queue) {
  SPL_FORWARD(computer, SplQueueControl(NetBareServer(computer), queue, 2));
}
APIRET SplHoldJob(std::string_view computer, std::string_view queue, uint32_t jobId) {
  SPL_FORWARD(computer, SplJobControl(NetBareServer(computer), queue, jobId, 0));
}
APIRET SplReleaseJob(std::string_view computer, std::string_view queue, uint32_t jobId) {
  SPL_FORWARD(computer, SplJobControl(NetBareServer(computer), queue, jobId, 1));
}
APIRET SplDeleteJob(std::string_view computer, std::string_view queue, uint32_t jobId) {
  // For a job, 2 means delete, while the same number purges in SplQueueControl.
  SPL_FORWARD(computer, SplJobControl(NetBareServer(computer), queue, jobId, 2));
}
APIRET SplSetJob(std::string_view computer, std::string_view queue, uint32_t jobId, uint32_t level, uint16_t value,
                 uint32_t buf, uint32_t parmnum) {
  if (level != 3) return ERROR_INVALID_LEVEL;
  // Positions count from 1, so 0 is refused, and buf must have room for the two bytes of a
  // uint16_t. A value such as 40000 passes unchanged; taking it as "last" is left to the spooler.
  if (parmnum != PRJ_POSITION_PARMNUM || buf < 2 || value == 0) return ERROR_INVALID_PARAMETER;
  SPL_FORWARD(computer, SplSetJobPosition(NetBareServer(computer), queue, jobId, value));
}
APIRET SplCreateQueue(std::string_view computer, const PRQINFO3& queue, std::string_view sink) {
  SPL_FORWARD(computer, SplCreateQueue(NetBareServer(computer), queue, sink));
}
APIRET SplDeleteQueue(std::string_view computer, std::string_view queue) {
  SPL_FORWARD(computer, SplDeleteQueue(NetBareServer(computer), queue));
}
APIRET SplSubmitJob(std::string_view computer, std::string_view queue, std::string_view document,
                    std::string_view comment, const std::vector<uint8_t>& data, uint32_t& jobId) {
  // A call that fails before a spooler sets the number leaves 0 here, not the number of an earlier
  // job.
  jobId = 0;
  SPL_FORWARD(computer, SplSubmitJob(NetBareServer(computer), queue, document, comment, data, jobId));
}

// Works in two steps: asks this workstation's LAN spooler which queue LPTn stands for, then
// submits through the ordinary call. The second step routes by server name again, so the queue may
// belong to a registered print server.
APIRET SplPrintDevice(uint32_t lpt, const std::vector<uint8_t>& data) {
  std::string server, queue;
  {
    // keep holds the backend while the raw pointer a is in use; the block ends before the submit,
    // which finds its own spooler.
    std::shared_ptr<NetBackend> keep;
    APIRET why = 0;
    SplBackend* a = LanPartFor("", &NetBackend::Spooler, keep, why);
    if (!a) return ERROR_NOT_READY;
    // Any failure to find the queue is reported as not ready, whatever the cause; an error of the
    // submit below is passed on as it is.
    if (a->SplDeviceQueue(lpt, server, queue) != NO_ERROR) return ERROR_NOT_READY;
  }
  uint32_t id = 0;
  // Device 1 gives a job with the document name "LPT1" and no comment. The job number is dropped,
  // since a device write has nowhere to return it.
  return SplSubmitJob(server, queue, "LPT" + std::to_string(lpt), "", data, id);
}
