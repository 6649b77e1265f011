// The spooler of the platform: print queues and their jobs on a server.
//
// The calls take the computer ("\\NAME" or "" for this workstation) first
// and are answered by the spooler registered for that server
// (SplSetServerBackends), else by the spooler of its LAN backend
// (NetBackend::Spooler()).  Buffers are counted
// as the NET API counts them (the fixed part of a level and each text with
// its zero).  A job is printed by handing its bytes to the queue's sink, a
// directory of files; nothing a job carries ever becomes a command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"

constexpr APIRET NERR_QNotFound = 2150;
constexpr APIRET NERR_JobNotFound = 2151;
constexpr APIRET NERR_QExists = 2154;
constexpr APIRET NERR_QNoRoom = 2155;
constexpr APIRET NERR_DestInvalidState = 2156;

// Queue status word: the two low bits.
constexpr uint16_t PRQ3_ACTIVE = 0;
constexpr uint16_t PRQ3_PAUSED = 1;
constexpr uint16_t PRQ3_ERROR = 2;
constexpr uint16_t PRQ3_PENDING = 3;   // deletion pending

// Job status word: the two low bits, then the printer's state.
constexpr uint16_t PRJ_QS_QUEUED = 0;
constexpr uint16_t PRJ_QS_PAUSED = 1;
constexpr uint16_t PRJ_QS_SPOOLING = 2;
constexpr uint16_t PRJ_QS_PRINTING = 3;
constexpr uint16_t PRJ_COMPLETE = 0x0004;
constexpr uint16_t PRJ_INTERV = 0x0008;
constexpr uint16_t PRJ_ERROR = 0x0010;
constexpr uint16_t PRJ_DESTOFFLINE = 0x0020;
constexpr uint16_t PRJ_DESTPAUSED = 0x0040;
constexpr uint16_t PRJ_NOTIFY = 0x0080;
constexpr uint16_t PRJ_DESTNOPAPER = 0x0100;
constexpr uint16_t PRJ_DESTFORMCHG = 0x0200;
constexpr uint16_t PRJ_DESTCRTCHG = 0x0400;
constexpr uint16_t PRJ_DESTPENCHG = 0x0800;
constexpr uint16_t PRJ_DELETED = 0x8000;

constexpr uint32_t PRQINFO3_SIZE = 44;
constexpr uint32_t PRJINFO2_SIZE = 28;
constexpr uint32_t PRJINFO3_SIZE = 56;
constexpr size_t QNLEN = 12;            // queue names
constexpr size_t SPL_COMMENT_LEN = 48;
constexpr size_t SPL_DOCUMENT_LEN = 255;

constexpr uint32_t PRJ_POSITION_PARMNUM = 6;
constexpr uint16_t PRJ_POSITION_LAST = 32000;

struct PRQINFO3 {
  std::string pszName;
  uint16_t uPriority = 5;
  std::string pszComment;
  uint16_t fsStatus = PRQ3_ACTIVE;
  uint16_t cJobs = 0;
};
struct PRJINFO2 {
  uint16_t uJobId = 0;
  uint16_t uPriority = 5;
  std::string pszUserName;   // the owner
  uint16_t uPosition = 0;    // 1 = next to print
  uint16_t fsStatus = PRJ_QS_QUEUED;
  uint32_t ulSubmitted = 0;  // seconds since 1970
  uint32_t ulSize = 0;       // bytes
  std::string pszComment;
  std::string pszDocument;
};
struct PRJINFO3 : PRJINFO2 {
  std::string pszQueue;
  std::string pszStatus;     // the printer's words for what holds the job up
};
uint32_t NetRecordSize(const PRQINFO3& r);
uint32_t NetRecordSize(const PRJINFO2& r);
uint32_t NetRecordSize(const PRJINFO3& r);

// Any user may read queues and jobs.  Holding, releasing and purging a
// queue, and creating or deleting one, needs a print operator or an
// administrator; a job may be changed by its owner as well.
APIRET SplEnumQueue(std::string_view computer, uint32_t level, uint32_t buf, std::vector<PRQINFO3>& out,
                    uint32_t& returned, uint32_t& total);
APIRET SplEnumJob(std::string_view computer, std::string_view queue, uint32_t level, uint32_t buf,
                  std::vector<PRJINFO2>& out, uint32_t& returned, uint32_t& total);
APIRET SplQueryJob(std::string_view computer, std::string_view queue, uint32_t jobId, uint32_t level, uint32_t buf,
                   PRJINFO3& info, uint32_t& needed);
APIRET SplHoldQueue(std::string_view computer, std::string_view queue);
APIRET SplReleaseQueue(std::string_view computer, std::string_view queue);
APIRET SplPurgeQueue(std::string_view computer, std::string_view queue);
APIRET SplHoldJob(std::string_view computer, std::string_view queue, uint32_t jobId);
APIRET SplReleaseJob(std::string_view computer, std::string_view queue, uint32_t jobId);
APIRET SplDeleteJob(std::string_view computer, std::string_view queue, uint32_t jobId);
// Only parameter 6 (the position: 1 = next, 32000 or more = last) is kept.
APIRET SplSetJob(std::string_view computer, std::string_view queue, uint32_t jobId, uint32_t level, uint16_t value,
                 uint32_t buf, uint32_t parmnum);
// Creates a queue; sink is the directory its jobs are printed into (""
// = the spool directory of the domain).  Deleting a queue deletes its jobs.
APIRET SplCreateQueue(std::string_view computer, const PRQINFO3& queue, std::string_view sink);
APIRET SplDeleteQueue(std::string_view computer, std::string_view queue);
// Adds a job of data; jobId gets its number.
APIRET SplSubmitJob(std::string_view computer, std::string_view queue, std::string_view document,
                    std::string_view comment, const std::vector<uint8_t>& data, uint32_t& jobId);

// The printer devices of the file service: what is written to LPTn goes to
// the queue behind this workstation's use of LPTn, else the first queue of
// its server.
APIRET SplPrintDevice(uint32_t lpt, const std::vector<uint8_t>& data);
// Makes the file service's printer devices print through SplPrintDevice.
// A backend calls it once it answers for this workstation; LanShutdown
// takes the devices away again.
void SplRegisterPrintDevice();

// ---- The backend's side ---------------------------------------------------------------
// What a NetBackend answers through Spooler(); server is the bare name.
class SplBackend {
 public:
  virtual ~SplBackend() = default;

  virtual APIRET SplEnumQueue(std::string_view server, uint32_t buf, std::vector<PRQINFO3>& out, uint32_t& read,
                              uint32_t& total) = 0;
  virtual APIRET SplEnumJob(std::string_view server, std::string_view queue, uint32_t buf, std::vector<PRJINFO2>& out,
                            uint32_t& read, uint32_t& total) = 0;
  virtual APIRET SplQueryJob(std::string_view server, std::string_view queue, uint32_t jobId, uint32_t buf,
                             PRJINFO3& info, uint32_t& needed) = 0;
  // op: 0 hold, 1 release, 2 purge (queue); 0 hold, 1 release, 2 delete (job).
  virtual APIRET SplQueueControl(std::string_view server, std::string_view queue, int op) = 0;
  virtual APIRET SplJobControl(std::string_view server, std::string_view queue, uint32_t jobId, int op) = 0;
  virtual APIRET SplSetJobPosition(std::string_view server, std::string_view queue, uint32_t jobId, uint16_t position) = 0;
  virtual APIRET SplCreateQueue(std::string_view server, const PRQINFO3& queue, std::string_view sink) = 0;
  virtual APIRET SplDeleteQueue(std::string_view server, std::string_view queue) = 0;
  virtual APIRET SplSubmitJob(std::string_view server, std::string_view queue, std::string_view document,
                              std::string_view comment, const std::vector<uint8_t>& data, uint32_t& jobId) = 0;
  // The queue that LPTn of this workstation prints to ("\\SERVER", queue).
  virtual APIRET SplDeviceQueue(uint32_t lpt, std::string& server, std::string& queue) = 0;
};

// ---- Print servers of their own -------------------------------------------------------
// A print server whose spooler is not part of a LAN backend: the spooler
// calls for its name go to the spooler given here, whether or not a LAN
// backend answers for the same name.  Names are bare ("PRT1"), compared
// without regard to case; the first of two equal names counts.  The list
// replaces the one before; an empty list removes them all.  Any thread may
// make spooler calls meanwhile: a call keeps the spooler it started with.
using SplServer = std::pair<std::string, std::shared_ptr<SplBackend>>;
void SplSetServerBackends(std::vector<SplServer> servers);
// The spooler registered for computer ("\\NAME" or "NAME"), or nullptr.
std::shared_ptr<SplBackend> SplServerBackend(std::string_view computer);
