/*
 * Shows the print queues of one server, or in summary mode of the servers named in the
 * configuration, and acts on the queue under the cursor. QueueList sets up the columns and
 * callbacks, then runs and refills the list in turn until a run ends without asking for a refill
 * or ReadQueues sets endNow. QueueState carries the job total and that flag out of the reading;
 * the pre-key callback has no parameter for it and reaches it through stateOf. The sort mode is
 * global and outlasts the screen.
 */
#include "net/resources/print_queues.h"

#include <algorithm>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "net/net_screen.h"
#include "platform/spl/spl.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/popup.h"
#include "ui/screen.h"

int QueueSortMode = QUEUE_SORT_NAME;
void ResetQueueSortMode() { QueueSortMode = QUEUE_SORT_NAME; }

namespace {

constexpr uint32_t SPL_BUFFER = 65000;
constexpr size_t COPY_MAX = 80;
constexpr size_t SERVER_CHARS = 15;
constexpr int CONFIG_LINE_MAX = 256;

struct QueueRow {
  std::string server, status, firstJob;
  uint16_t jobs = 0;
  std::string name, comment;
};
using QueueScreen = NetScreen<QueueRow>;

struct QueueState {
  bool summary = false;
  bool endNow = false;
  int total = 0;
  // A value no real total can have. Each reading sets it again, so the pre-key callback draws the
  // total anew even when the number is unchanged.
  int totalShown = -1;
};

std::string Upper(std::string_view s, size_t n) {
  std::string out(s.substr(0, std::min(n, s.size())));
  for (char& c : out) c = static_cast<char>(UpperChar(static_cast<uint8_t>(c)));
  return out;
}

bool Less(const QueueRow& a, const QueueRow& b) {
  switch (QueueSortMode) {
    // The fullest queues come first, and equal counts are ordered by server.
    case QUEUE_SORT_JOBS:
      if (a.jobs != b.jobs) return a.jobs > b.jobs;
      return Upper(a.server, SERVER_CHARS) < Upper(b.server, SERVER_CHARS);
    case QUEUE_SORT_SERVER: return Upper(a.server, SERVER_CHARS) < Upper(b.server, SERVER_CHARS);
    case QUEUE_SORT_STATUS: {
      std::string x = Upper(a.status, 20), y = Upper(b.status, 20);
      if (x != y) return x < y;
      return Upper(a.server, SERVER_CHARS) < Upper(b.server, SERVER_CHARS);
    }
    default: return Upper(a.name, SERVER_CHARS) < Upper(b.name, SERVER_CHARS);
  }
}

std::vector<std::string> Servers(const std::string& server, bool summary) {
  if (!summary) return {server};
  std::vector<std::string> out;
  // Entries are asked for by number from 1 until ConfigGet returns nonzero.
  for (int i = 1;; ++i) {
    std::string line;
    if (ConfigGet(ConfigText, "PrintServers", "", line, CONFIG_LINE_MAX, i)) break;
    // Only the text before the first comma is the name: " SRV1 ,Main office" ends as "\\SRV1". A
    // line without a comma is taken whole.
    std::string name = line.substr(0, line.find(','));
    // For a name of blanks find_first_not_of gives npos, and substr would throw on it; the minimum
    // turns it into the string's length.
    name = TrimRight(name.substr(std::min(name.size(), name.find_first_not_of(' '))));
    out.push_back("\\\\" + name.substr(0, SERVER_CHARS));
  }
  return out;
}

// The return value is 0 on every path. Failures are reported here, and endNow is what makes
// QueueList leave.
APIRET ReadQueues(const std::string& server, QueueState& st, std::vector<QueueRow>& rows) {
  st.total = 0;
  st.totalShown = -1;
  PleaseWait("", BoxColour);
  for (const std::string& computer : Servers(server, st.summary)) {
    std::vector<PRQINFO3> queues;
    uint32_t returned = 0, total = 0;
    APIRET rc = SplEnumQueue(computer, 3, SPL_BUFFER, queues, returned, total);
    if (rc != NO_ERROR) {
      if (!st.summary) {
        ReportError(rc, computer);
        st.endNow = true;
        return 0;
      }
      // In summary mode one failing server need not end the screen: 'Y' skips it and goes on with
      // the next, any other answer ends the reading.
      if (ReportError(rc, computer, ERR_ASK_CONTINUE) != 'Y') {
        st.endNow = true;
        return 0;
      }
      continue;
    }
    for (const PRQINFO3& q : queues) {
      QueueRow r;
      r.server = computer;
      r.status = QueueStatusText(q.fsStatus);
      r.jobs = q.cJobs;
      r.name = q.pszName.substr(0, COPY_MAX);
      r.comment = q.pszComment.substr(0, COPY_MAX);
      // Line breaks in a comment become blanks, so the text stays on its one row.
      std::replace(r.comment.begin(), r.comment.end(), '\r', ' ');
      std::replace(r.comment.begin(), r.comment.end(), '\n', ' ');
      if (q.cJobs > 0) {
        std::vector<PRJINFO2> jobs;
        uint32_t jr = 0, jt = 0;
        APIRET jrc = SplEnumJob(computer, q.pszName, 2, SPL_BUFFER, jobs, jr, jt);
        // Only the first job's status is shown, so a job list cut short serves as well as a whole
        // one. It can also be empty although cJobs was not 0, when the jobs finished between the
        // two calls; firstJob then stays blank.
        if (jrc == NO_ERROR || jrc == ERROR_MORE_DATA) {
          if (!jobs.empty()) r.firstJob = JobStatusText(jobs.front().fsStatus);
        } else {
          std::string context = computer.empty() ? q.pszName : computer + "||" + q.pszName;
          // With 'Y' the queue is still listed, with its first job left blank.
          if (ReportError(jrc, context, ERR_ASK_CONTINUE) != 'Y') {
            st.endNow = true;
            return 0;
          }
        }
      }
      st.total += q.cJobs;
      rows.push_back(std::move(r));
    }
  }
  return 0;
}

QueueState* stateOf = nullptr;

void QueuePreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  NetScreenPreKey<QueueRow>(w, key, ev);
  if (stateOf == nullptr) return;
  const int row = w->listBottom + 2;
  uint8_t old = SetAttr(ListColour);
  if (stateOf->total != stateOf->totalShown) {
    char text[32];
    std::snprintf(text, sizeof text, "Total Jobs:%5d", stateOf->total);
    WriteStrAt(text, row, w->listRight - 40);
    stateOf->totalShown = stateOf->total;
  }
  ShowRefreshInterval(row, w->listLeft + 1, w->refreshInterval);
  SetAttr(old);
}

// Sorts the shown rows again by the current mode and pushes them anew.
void Resort(QueueScreen& s) {
  std::string keep = s.Current() ? s.keyOf(*s.Current()) : std::string();
  // In server mode the queues of one server compare equal, and the stable sort keeps their earlier
  // order. Sorting by queue name and then by server therefore leaves the names in order within
  // each server.
  std::stable_sort(s.rows.begin(), s.rows.end(), Less);
  ListWindow* w = s.window;
  w->fillIndex = 0;
  ListWindowPushEntry(w, nullptr);
  for (const QueueRow& r : s.rows)
    if (!s.columns.Push(w, r)) break;
  // Sorting moves the row that was under the cursor, so it is looked up again by its server and
  // name.
  for (int i = 0; i < w->entryCount; ++i)
    if (s.keyOf(*s.columns.RowAt(w, i)) == keep) w->cursor = static_cast<int16_t>(i);
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
}

int SortPopup() {
  ChoicePopupSpec p;
  p.options = LW_SINGLE_BOX | LW_SHADOW | LW_TICK_COLUMN;
  p.title = " Sort Mode ";
  p.items = {"Job ~Count", "Server ~Name", "Queue ~Status", "~Queue Name"};
  p.keys = {'C', 'N', 'S', 'Q'};
  // The sort mode is used directly as an item index, so the items above must stay in the numeric
  // order of the QUEUE_SORT constants.
  p.tickIndex = static_cast<int16_t>(QueueSortMode);
  p.cursor = static_cast<int16_t>(QueueSortMode);
  switch (ChoicePopup(p)) {
    case 'C': return QUEUE_SORT_JOBS;
    case 'N': return QUEUE_SORT_SERVER;
    case 'S': return QUEUE_SORT_STATUS;
    case 'Q': return QUEUE_SORT_NAME;
    // Closing the popup without a choice gives -1, and QueueKey then leaves the order alone.
    default: return -1;
  }
}

NetKey QueueKey(QueueScreen& s, int key, const QueueRow* row) {
  // Letters are raised to upper case before the first comparison, so the cases below need only one
  // form.
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if (key == 'O') {
    ChoicePopupSpec p;
    p.title = " Queue Options ";
    p.items = {" ~Sort Items     S", " ~Print List     P", " Refresh ~Time   T"};
    p.keys = {'S', 'P', 'T'};
    // The popup's answer replaces the key and runs on into the switch below, so Sort and Refresh
    // Time behave the same from the menu and by their own letters. Print is handled at once,
    // before the row test, and so works on an empty list.
    key = ChoicePopup(p);
    if (key == 'P') {
      ListWindowPrint(s.window, false);
      return NetKey::Done;
    }
  }
  if (row == nullptr) return NetKey::Ignored;
  switch (key) {
    case 'J': {
      // The job list draws its own head over this screen's.
      ScreenBuffer saved;
      SaveScreen(saved);
      int rc = JobList(row->server, row->name);
      RestoreScreen(saved);
      return rc == 0 ? NetKey::Refill : NetKey::Done;
    }
    case 'H': ReportError(SplHoldQueue(row->server, row->name), ""); return NetKey::Refill;
    case 'R': ReportError(SplReleaseQueue(row->server, row->name), ""); return NetKey::Refill;
    case 'D':
      if (MessageBox(row->name + "||Delete all Jobs ?", 'N', BoxColour, 4) == 'Y') {
        PleaseWait("", BoxColour);
        ReportError(SplPurgeQueue(row->server, row->name), "");
      }
      return NetKey::Refill;
    case 'S': {
      int mode = SortPopup();
      if (mode >= 0) {
        QueueSortMode = mode;
        Resort(s);
      }
      return NetKey::Done;
    }
    case 'T': EditRefreshInterval(s.window->refreshInterval); return NetKey::Done;
    default: return NetKey::Ignored;
  }
}

}  // namespace

std::string QueueStatusText(uint16_t status) {
  // The mask leaves four values. Three have a case, so the default stands for the fourth one
  // alone.
  switch (status & 3) {
    case PRQ3_ACTIVE: return "Active";
    case PRQ3_PAUSED: return "Paused";
    case PRQ3_ERROR: return "Error occurred";
    default: return "Deletion pend.";
  }
}

std::string JobStatusText(uint16_t status) {
  // Bits 2 to 11 take precedence over the queue state in the two lowest bits, so a waiting job
  // whose printer is offline shows "Printer offline".
  if (status & 0x0FFC) {
    std::string text;
    const struct {
      uint16_t bit;
      const char* text;
    } order[] = {{PRJ_DESTOFFLINE, "Printer offline"}, {PRJ_DESTPAUSED, "Printer paused"},
                 {PRJ_DESTNOPAPER, "Out of paper"},     {PRJ_DESTFORMCHG, "Forms Mismatch"},
                 {PRJ_DESTCRTCHG, "Cartridge change"},  {PRJ_DESTPENCHG, "Pen change"},
                 {PRJ_DELETED, "Job deleted"}};
    // A later entry overwrites an earlier one, so the table runs from weakest to strongest:
    // offline together with out of paper shows "Out of paper", and a deleted job shows that
    // whatever else is set. The general error text is used only when no entry matched.
    for (const auto& o : order)
      if (status & o.bit) text = o.text;
    if (text.empty() && (status & PRJ_ERROR)) text = "Error occurred";
    return text;
  }
  switch (status & 3) {
    case PRJ_QS_QUEUED: return "Waiting";
    case PRJ_QS_PAUSED: return "Paused";
    case PRJ_QS_SPOOLING: return "Spooling";
    default: return "Printing";
  }
}

APIRET QueueList(const std::string& server, bool summary) {
  QueueScreen s;
  QueueState st;
  st.summary = summary;
  s.look.server = summary ? "Specified Servers" : server;
  s.look.title = summary ? "Queue Summary" : "Defined Queues";
  s.look.keys = {{"~RETURN~ Joblist", KEY_ENTER}, {"~Hold", 'H'},       {"~Release", 'R'},      {"~Del", 'D'},
                 {"~Find", 'F'},                  {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}, {"~Options", 'O'}};
  s.look.positionLabel = "Queue:";
  // Enter arrives in QueueKey as 'J', which has no case for Enter itself.
  s.look.enterKey = 'J';
  RefreshInterval(summary ? "QueueSummary" : "Queues", s.look.refreshInterval, summary ? 60000 : 15000);
  // For a single server this column would repeat the same name in each row.
  if (summary) s.columns.Text(&QueueRow::server, "  Server", 10).AutoWidth();
  s.columns.Text(&QueueRow::status, "Queue-Status", 12).AutoWidth().Gap(summary ? 1 : 0)
      .Text(&QueueRow::firstJob, "1st. Job", 8).AutoWidth().Gap(2)
      .Short(&QueueRow::jobs, "Jobs", 4).Gap(2)
      .Text(&QueueRow::name, "Queue", 8).AutoWidth().Gap(4)
      .Text(&QueueRow::comment, "Comment", 100).Gap(3);
  s.build = [&](std::vector<QueueRow>& rows) { return ReadQueues(server, st, rows); };
  s.less = Less;
  // Two servers can have queues of the same name, so the server is part of the key.
  s.keyOf = [](const QueueRow& r) { return r.server + "|" + r.name; };
  s.onKey = QueueKey;
  // The previous pointer is kept and put back at the end, so a queue list opened from within
  // another hands the callback its own state again.
  QueueState* outer = stateOf;
  stateOf = &st;
  NetScreenOpen(s);
  s.window->preKey = QueuePreKey;
  // Opening the screen already does the first reading, so endNow may be set before the list has
  // run once; it is tested ahead of each run.
  while (!st.endNow) {
    int key = 0;
    ListWindowRun(s.window, &key);
    if (s.window->runState != LW_REFILL) break;
    NetScreenFill(s);
  }
  NetScreenClose(s);
  stateOf = outer;
  return 0;
}
