// The job list of one queue.
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/net_query.h"
#include "net/net_screen.h"
#include "net/resources/print_queues.h"
#include "platform/spl/spl.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t SPL_BUFFER = 65000;
constexpr int MSG_NO_DATA = 2124;
constexpr uint16_t HELD_UP_BITS = 0x0FFC;   // bits 0x0004 to 0x0800
constexpr uint16_t POSITION_NEXT = 1;

// Each row carries its own server and queue, so a job call needs nothing but the row. printer
// stays empty unless the second query in ReadJobs brings a text.
struct JobRow {
  std::string server, queue;
  uint16_t id = 0;
  int32_t size = 0;
  int32_t submitted = 0;
  std::string owner, status, printer, comment, document;
};
using JobScreen = NetScreen<JobRow>;

// Links ReadJobs, which the screen calls through its build callback, with the loop in JobList.
// result stays 0 until a reading error is answered with No or Esc; endNow then ends the loop.
struct JobState {
  std::string server, queue;
  int result = 0;
  bool endNow = false;
};

// Rows are added only after a successful enumeration, so a retry after Yes lists nothing twice.
// The return value is 0 even when the reading was given up; that outcome travels through st alone.
APIRET ReadJobs(JobState& st, std::vector<JobRow>& rows) {
  for (;;) {
    PleaseWait("", BoxColour);
    std::vector<PRJINFO2> jobs;
    uint32_t returned = 0, total = 0;
    APIRET rc = SplEnumJob(st.server, st.queue, 2, SPL_BUFFER, jobs, returned, total);
    // More data is no error: the jobs that came are listed.
    if (rc != NO_ERROR && rc != ERROR_MORE_DATA) {
      int answer = ReportError(rc, st.server, ERR_ASK_CONTINUE);
      if (answer != 'Y') {
        // An answer other than Yes or No counts as Esc, so result becomes 'N' (78) or KEY_ESC
        // (27).
        st.result = answer == 'N' ? 'N' : KEY_ESC;
        st.endNow = true;
        return 0;
      }
      continue;
    }
    for (const PRJINFO2& j : jobs) {
      JobRow r;
      r.server = st.server;
      r.queue = st.queue;
      r.id = j.uJobId;
      r.size = static_cast<int32_t>(j.ulSize);
      r.submitted = static_cast<int32_t>(j.ulSubmitted);
      r.owner = j.pszUserName;
      r.status = JobStatusText(j.fsStatus);
      r.comment = j.pszComment;
      r.document = j.pszDocument;
      // The detail query is one more call per job, made only when one of these bits is set. If it
      // fails or brings no text, the job is still listed, with its printer column empty.
      if (j.fsStatus & HELD_UP_BITS) {
        PRJINFO3 info;
        uint32_t needed = 0;
        if (SplQueryJob(st.server, st.queue, j.uJobId, 3, SPL_BUFFER, info, needed) == NO_ERROR &&
            !info.pszStatus.empty())
          r.printer = "-> " + info.pszStatus;
      }
      rows.push_back(std::move(r));
    }
    return 0;
  }
}

// The result follows list order and points at the rows the list holds, not at copies. Use it
// before the next fill; JobList takes the IDs out of it first.
std::vector<const JobRow*> MarkedJobs(const JobScreen& s) {
  std::vector<const JobRow*> out;
  for (int i = 0; i < s.window->entryCount; ++i)
    if (ListWindowIsMarked(s.window, i)) out.push_back(s.columns.RowAt(s.window, i));
  return out;
}

using JobCall = APIRET (*)(std::string_view, std::string_view, uint32_t);

// The call for every marked job in list order (a failure asks whether to
// go on), else for the cursor job.
void ForJobs(JobScreen& s, const JobRow& cursor, JobCall call, std::string_view question) {
  std::vector<const JobRow*> marked = MarkedJobs(s);
  // Without marks the cursor job is handled at once and no question is asked.
  if (marked.empty()) {
    ReportError(call(cursor.server, cursor.queue, cursor.id), "");
    return;
  }
  if (MessageBox(question, 'N', BoxColour, 4) != 'Y') return;
  PleaseWait("", BoxColour);
  for (const JobRow* j : marked) {
    APIRET rc = call(j->server, j->queue, j->id);
    // rc is tested first, so the question whether to go on comes up only after a failure. Jobs
    // already handled stay handled when the user stops here.
    if (rc != NO_ERROR && ReportError(rc, "", ERR_ASK_CONTINUE) != 'Y') break;
  }
}

// Unlike ForJobs, this asks before it touches a single job too. The ID is set in five columns, so
// job 42 is shown as "Job ID:    42".
void DeleteJobs(JobScreen& s, const JobRow& cursor) {
  std::vector<const JobRow*> marked = MarkedJobs(s);
  char id[8];
  // The largest 16-bit ID, 65535, needs five digits and the closing zero, which fit the eight
  // bytes.
  std::snprintf(id, sizeof id, "%5u", static_cast<unsigned>(cursor.id));
  std::string question = marked.empty() ? "Job ID: " + std::string(id) + "||Delete Job ?" : "Delete marked Jobs ?";
  if (MessageBox(question, 'N', BoxColour, 4) != 'Y') return;
  PleaseWait("", BoxColour);
  if (marked.empty()) {
    ReportError(SplDeleteJob(cursor.server, cursor.queue, cursor.id), "");
    return;
  }
  for (const JobRow* j : marked) {
    APIRET rc = SplDeleteJob(j->server, j->queue, j->id);
    if (rc != NO_ERROR && ReportError(rc, "", ERR_ASK_CONTINUE) != 'Y') break;
  }
}

NetKey JobKey(JobScreen& s, int key, const JobRow* row) {
  if (key == KEY_CTRL_D) key = 'D';
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  // Handled ahead of the null test, so the interval can be changed while the queue is empty.
  if (key == 'T') {
    EditRefreshInterval(s.window->refreshInterval);
    return NetKey::Done;
  }
  // The cases below dereference row, so an empty list has to stop here.
  if (row == nullptr) {
    DosBeep(1000, 10);
    return NetKey::Done;
  }
  switch (key) {
    case KEY_CTRL_T: ListWindowSetAllMarks(s.window, 1); break;
    case KEY_CTRL_U:
    case 'U': ListWindowSetAllMarks(s.window, 0); break;
    case 'D': DeleteJobs(s, *row); return NetKey::Refill;
    case 'H': ForJobs(s, *row, &SplHoldJob, "Hold marked Jobs ?"); return NetKey::Refill;
    case 'R': ForJobs(s, *row, &SplReleaseJob, "Release marked Jobs ?"); return NetKey::Refill;
    case 'X':
    case 'L': {
      // X moves the job to position 1, L to the end of the queue. The 2 passed below is the size
      // in bytes of this 16-bit value.
      const uint16_t position = key == 'X' ? POSITION_NEXT : PRJ_POSITION_LAST;
      APIRET rc = SplSetJob(row->server, row->queue, row->id, 3, position, 2, PRJ_POSITION_PARMNUM);
      if (rc != NO_ERROR) {
        ReportError(rc, "");
        return NetKey::Done;
      }
      return NetKey::Refill;
    }
    case 'V': {
      if (row->owner.empty()) {
        ShowMessage(MSG_NO_DATA, "", 0);
        return NetKey::Done;
      }
      std::string comment;
      QueryUserComment(row->server, row->owner, comment);
      OkBox("Owner Info||" + row->owner + "||" + comment, BoxColour);
      return NetKey::Done;
    }
    default: return NetKey::Ignored;
  }
  // Only the marking keys leave the switch by break. They change nothing in the spooler, so
  // drawing the list again is enough.
  s.window->redraw = static_cast<uint16_t>(s.window->redraw | LW_DRAW_LIST);
  return NetKey::Done;
}

// Marks again, after a refill, the first job of each ID that was marked.
void Remark(JobScreen& s, const std::vector<uint16_t>& ids) {
  for (uint16_t id : ids)
    for (int i = 0; i < s.window->entryCount; ++i)
      if (s.columns.RowAt(s.window, i)->id == id) {
        // The index is checked against marks itself and not just against entryCount, so the write
        // stays within the vector.
        if (static_cast<size_t>(i) < s.window->marks.size()) s.window->marks[static_cast<size_t>(i)] = 1;
        break;
      }
}

}  // namespace

int JobList(const std::string& server, const std::string& queue) {
  JobScreen s;
  JobState st{server, queue};
  s.look.server = server;
  s.look.title = "Queue: " + queue;
  s.look.keys = {{"~Unmark", 'U'}, {"~View Owner", 'V'}, {"~Print", 'P'}, {"~Hold", 'H'},         {"~Release", 'R'},
                 {"~Del", 'D'},    {"Ne~xt", 'X'},       {"~Last", 'L'},  {"~F5~ Refresh", KEY_F5}, {"~Time", 'T'}};
  s.look.positionLabel = "Job:";
  s.look.options = LW_HBAR | LW_VBAR | LW_MARKABLE | LW_CLICK_MARKS;
  s.look.refuseOnEmpty = false;
  RefreshInterval("Jobs", s.look.refreshInterval, 10000);
  s.columns.Short(&JobRow::id, " ID", 4)
      .Number(&JobRow::size, "     Size", 9).Groups()
      .DateTime(&JobRow::submitted, "   Date/Time").Gap(2)
      .Text(&JobRow::owner, "Owner", 8).AutoWidth().Gap(1)
      .Text(&JobRow::status, "Status", 8).AutoWidth().Gap(2)
      .Text(&JobRow::printer, "", 1).AutoWidth().Gap(2)
      .Text(&JobRow::comment, "Comment", 10).AutoWidth().Gap(2)
      .Text(&JobRow::document, "Doc. Name", 30).Gap(1);
  s.build = [&st](std::vector<JobRow>& rows) { return ReadJobs(st, rows); };
  s.keyOf = [](const JobRow& r) { return std::to_string(r.id); };
  s.onKey = JobKey;
  NetScreenOpen(s);
  // Tested before the list first runs, so a reading already given up does not bring up the list.
  while (!st.endNow) {
    int key = 0;
    ListWindowRun(s.window, &key);
    if (s.window->runState != LW_REFILL) break;
    // Marks sit at row positions, not on jobs, so the IDs are copied out before the fill and the
    // old marks cleared. If job 7 is marked at index 2 and the job ahead of it finishes, job 7 is
    // found again at index 1; a mark left at index 2 would belong to another job.
    std::vector<uint16_t> marked;
    for (const JobRow* j : MarkedJobs(s)) marked.push_back(j->id);
    ListWindowSetAllMarks(s.window, 0);
    NetScreenFill(s);
    Remark(s, marked);
  }
  NetScreenClose(s);
  return st.result;
}
