/*
 * Shows the sessions of a server, its open files, and the connections of one machine or share,
 * each as a list screen that reads itself again. For each kind a SetUp function fills the screen
 * object with columns, build, order and key callbacks; Open puts it on the screen, and List does
 * both and runs it until it is left. The callbacks hold a reference to the screen object, so it
 * must stay in place while the window lives. From sessions the user goes on to connections or open
 * files, from connections to open files, and the list below is read again on return. The sort
 * modes are globals and therefore outlast a single screen.
 */
#include "net/net_query.h"
#include "net/resources/sessions_list.h"

#include <map>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/resources_common.h"
#include "ui/boxes.h"
#include "ui/screen.h"

// The value is the index of the chosen item in the popup of SessionsKey, and SessionLess switches
// on the same number. Change the order of items, keys and cases together.
int SessionSortMode = 0;
// Index into the popup of OpenFilesKey, matched by the cases of OpenFileLess; 0 sorts by user.
int OpenFileSortMode = 0;

namespace {

constexpr uint32_t DEFAULT_FILES_MS = 10000;
constexpr uint32_t DEFAULT_CONNECTIONS_MS = 10000;
constexpr uint32_t FILE_INFO_BUFFER = 512;
constexpr uint16_t FILE_LIST_CAPACITY = LW_DEFAULT_CAPACITY;

// Case-insensitive comparison over the first n characters (no copies:
// the sorts of 16,000 rows call it often).
int CompareUpper(std::string_view a, std::string_view b, size_t n) {
  // Both lengths are cut to n first, so "ANN" and "ann2" are equal for n = 3, while for n = 20 the
  // shorter one comes first.
  size_t la = std::min(n, a.size()), lb = std::min(n, b.size());
  for (size_t i = 0; i < la && i < lb; ++i) {
    int x = std::toupper(static_cast<unsigned char>(a[i])), y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

// ---- Sessions -----------------------------------------------------------------------

bool SessionLess(const SessionRow& a, const SessionRow& b) {
  // Breaks ties between equal numbers, so that sessions with, say, 3 opens each stand in user
  // order. The comparisons must stay strict (< and not <=), because std::stable_sort requires that
  // equal rows are not less than each other.
  auto byUser = [&] { return CompareUpper(a.user, b.user, 20) < 0; };
  switch (SessionSortMode) {
    case 1: return CompareUpper(a.machine, b.machine, 20) < 0;
    case 2: return a.conns != b.conns ? a.conns < b.conns : byUser();
    case 3: return a.opens != b.opens ? a.opens < b.opens : byUser();
    case 4: return a.idle != b.idle ? a.idle < b.idle : byUser();
    case 5: return a.time != b.time ? a.time < b.time : byUser();
    case 6: return CompareUpper(a.clientType, b.clientType, 30) < 0;
    default: return CompareUpper(a.user, b.user, 8) < 0;
  }
}

std::string AccountType(uint32_t flags) {
  if (flags == SESS_GUEST) return "Guest Account";
  if (flags == SESS_NOENCRYPTION) return "No Password";
  return "Normal";
}

void SessionsPreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  // screenData must hold the SessionsScreen this window was opened for; the totals shown below
  // were summed by its last build.
  auto& s = *static_cast<SessionsScreen*>(w->screenData);
  NetScreenPreKey<SessionRow>(w, key, ev);
  ResourceShowInterval(w);
  // These two rows exist only because the screen is opened with two extra status rows, which moves
  // hBarRow up by two. The numbers are padded to 8 columns so that a shorter one covers all digits
  // of the one drawn before.
  ResourceStatusRight(w, w->hBarRow + 2, "Opens: " + PadLeft(std::to_string(s.totalOpens), 8));
  ResourceStatusRight(w, w->hBarRow + 3, "Connections: " + PadLeft(std::to_string(s.totalConns), 8));
}

// Logs off the sessions concerned: the marked ones, else the current one.
// Open files are closed only after the user agreed.
void DeleteSessions(SessionsScreen& s, const SessionRow& current) {
  // Collects the sessions first, then asks once for the deletion and, if files are open, a second
  // time before anything is deleted. The row pointers stay usable because the list is refilled
  // only after the caller returns.
  ListWindow* w = s.window;
  std::vector<const SessionRow*> chosen;
  bool marked = ListWindowAnyMarked(w);
  if (marked) {
    for (int i = 0; i < w->entryCount; ++i)
      if (ListWindowIsMarked(w, i)) chosen.push_back(s.columns.RowAt(w, i));
    if (!ResourceAsk("Delete marked Sessions ?")) return;
  } else {
    chosen.push_back(&current);
    // An empty server means the local machine, which has no name in the target to show.
    std::string server = s.look.server.empty() ? "This Machine" : s.look.server;
    if (!ResourceAsk("\\\\" + current.machine + "  <-->  " + server + "||Delete Session ?")) return;
  }
  uint32_t opens = 0;
  // The sum over the chosen sessions decides on the second question: two sessions with 0 and 3
  // opens ask about 3 open files, and a sum of 0 asks nothing more.
  for (const SessionRow* r : chosen) opens += r->opens;
  if (opens > 0) {
    std::string what = marked ? std::to_string(chosen.size()) + " Sessions" : "\\\\" + current.machine + "  " + current.user;
    if (!ResourceAskCloseFiles(what, opens)) return;
  }
  for (const SessionRow* r : chosen) {
    // Rows hold the bare machine name, so the two leading backslashes are added for the call.
    APIRET rc = NetSessionDel(s.look.server, "\\\\" + r->machine, 0);
    if (rc == 0) continue;
    // A single session only gets its error reported. With marks the user may go on to the next
    // session, and No or Esc ends the run; the sessions deleted up to then stay deleted.
    if (!marked) {
      ReportError(rc, "");
      break;
    }
    int answer = ReportError(rc, "\\\\" + r->machine, ERR_ASK_CONTINUE);
    if (answer == 'N' || answer == KEY_ESC) break;
  }
}

NetKey SessionsKey(SessionsScreen& s, int key, const SessionRow* current) {
  ListWindow* w = s.window;
  // Must stay ahead of the switch: the cases below, apart from T, use current without a null test.
  if (ResourceRefuseOnEmpty(w, key, "T")) return NetKey::Done;
  switch (key) {
    case 't': case 'T':
      ResourceEditInterval(w);
      return NetKey::Done;
    case 'c': case 'C': {
      // Copied from the row before another screen takes over, so the call does not depend on the
      // list's storage.
      std::string machine = current->machine;
      ResourceOver(w, [&] { ConnectionsList(s.look.server, machine, CONNECTIONS_OF_MACHINE); });
      // The sessions may have changed while the other screen was open, so they are read again.
      return NetKey::Refill;
    }
    case 'o': case 'O': {
      std::string user = current->user;
      ResourceOver(w, [&] { OpenFilesList(s.look.server, user, ""); });
      return NetKey::Refill;
    }
    case KEY_CTRL_T:
      ListWindowSetAllMarks(w, 1);
      w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
      return NetKey::Done;
    case KEY_CTRL_U:
      ListWindowSetAllMarks(w, 0);
      w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
      return NetKey::Done;
    case 's': case 'S': {
      // The index that comes back becomes the sort mode, so items and keys stand in the order of
      // the cases in SessionLess, with User ID at 0.
      int mode = ResourceSortPopup({"~User ID", "~Machine", "~Connections", "~Opens", "~Idle Time", "~Session Time",
                            "~Type of Session"},
                           {'U', 'M', 'C', 'O', 'I', 'S', 'T'}, SessionSortMode);
      if (mode >= 0) {
        SessionSortMode = mode;
        ResourceResort(s);
        // Marks belong to positions, and after the new order they would point at other sessions.
        ListWindowSetAllMarks(w, 0);
      }
      // Also needed after Esc, since the popup covered part of the window.
      w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);
      return NetKey::Done;
    }
    case 'd': case 'D':
      DeleteSessions(s, *current);
      // Read again whatever the answer was, as some of the sessions may be gone even if the run
      // was broken off.
      return NetKey::Refill;
    default:
      return NetKey::Ignored;
  }
}

// ---- Open files ---------------------------------------------------------------------

bool OpenFileLess(const OpenFileRow& a, const OpenFileRow& b) {
  // Computed once, as the default order and as the tie-breaker of the other modes.
  int byUser = CompareUpper(a.user, b.user, 20);
  int c = 0;
  switch (OpenFileSortMode) {
    // Compares at most the first 300 characters and, unlike the user comparison, tells upper from
    // lower case.
    case 1: c = a.path.compare(0, 300, b.path, 0, 300); break;
    case 2: c = a.locks == b.locks ? 0 : (a.locks < b.locks ? -1 : 1); break;
    // The mode text has fixed places in which a blank sorts before a letter, so a file open for
    // reading only comes before one open for reading and writing.
    case 3: c = a.mode.compare(0, 7, b.mode, 0, 7); break;
    default: return byUser < 0;
  }
  return c != 0 ? c < 0 : byUser < 0;
}

void OpenFilesPreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  NetScreenPreKey<OpenFileRow>(w, key, ev);
  // Drawn after the common pre-key work; this screen needs no status rows beyond the usual one.
  ResourceShowInterval(w);
}

// Reads the IDs, then each file.  Rows beyond the window's capacity are
// not read: one more than fits is enough for the window to note that the
// list was cut.
APIRET ReadOpenFiles(OpenFilesScreen& s, std::vector<OpenFileRow>& rows) {
  // Follows the capacity in look, so OpenFilesSetUp has to set it before the first reading. A
  // capacity of 100 makes the limit 101.
  const size_t limit = static_cast<size_t>(s.look.capacity) + 1;
  NetReadBatch batch(s.look.server);   // one run of reads; ended before a box waits
  FRK resume;   // cleared for every reading
  std::vector<FILE_INFO_2> ids;
  for (;;) {
    std::vector<FILE_INFO_2> part;
    uint32_t read = 0, total = 0;
    APIRET rc = NetFileEnum2(s.look.server, s.basePath, s.userFilter, RES_ENUM_BUFFER, part, read, total, resume);
    // ERROR_MORE_DATA only means that another round follows. A real failure ends the reading
    // before a single row has been added.
    if (rc != 0 && rc != ERROR_MORE_DATA) return rc;
    ids.insert(ids.end(), part.begin(), part.end());
    // The test for an empty part ends the loop if more data is announced but nothing arrives;
    // without it the same call could repeat forever.
    if (rc == 0 || part.empty() || ids.size() >= limit) break;
  }
  rows.reserve(std::min(ids.size(), limit));
  for (const FILE_INFO_2& f : ids) {
    if (rows.size() >= limit) break;
    FILE_INFO_3 info;
    uint32_t avail = 0;
    // The enumeration brings only IDs, so user, path, mode and locks cost one call per file.
    APIRET rc = NetFileGetInfo2(s.look.server, f.fi2_id, FILE_INFO_BUFFER, info, avail);
    // A file closed between the two calls is no error and just drops out of the list.
    if (rc == NERR_FileIdNotFound) continue;   // closed meanwhile
    if (rc != 0) {
      // The batch has to end before ReportError puts up its box and waits for the user. The rows
      // read so far are kept and listed, since the function still returns 0.
      batch.End();
      ReportError(rc, "");
      break;
    }
    OpenFileRow r;
    r.id = static_cast<int32_t>(info.fi3_id);
    r.user = info.fi3_username;
    r.mode = OpenModeText(info.fi3_permissions);
    r.locks = info.fi3_num_locks;
    r.path = info.fi3_pathname;
    rows.push_back(std::move(r));
  }
  return 0;
}

NetKey OpenFilesKey(OpenFilesScreen& s, int key, const OpenFileRow* current) {
  ListWindow* w = s.window;
  // Keeps the cases below, which use current directly, from running on an empty list; only T
  // passes.
  if (ResourceRefuseOnEmpty(w, key, "T")) return NetKey::Done;
  switch (key) {
    case 't': case 'T':
      ResourceEditInterval(w);
      return NetKey::Done;
    case 'v': case 'V': {
      std::string comment;
      QueryUserComment(s.look.server, current->user, comment);
      OkBox(current->user + "||" + comment, BoxColour);
      return NetKey::Done;
    }
    case 's': case 'S': {
      int mode = ResourceSortPopup({"~User ID", "~Path Name", "~Locks", "~Open Mode"}, {'U', 'P', 'L', 'O'}, OpenFileSortMode);
      if (mode >= 0) {
        OpenFileSortMode = mode;
        ResourceResort(s);
      }
      w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);
      return NetKey::Done;
    }
    case 'c': case 'C': {
      // The row holds the ID as a signed number for its column; casting it back gives the same 32
      // bits the server sent.
      uint32_t id = static_cast<uint32_t>(current->id);
      // Unless the answer is Yes nothing has changed, so the list is not read again.
      if (!ResourceAsk("File-ID: " + std::to_string(id) + "||Close File ?")) return NetKey::Done;
      APIRET rc = NetFileClose2(s.look.server, id);
      // Closed by its owner meanwhile: the list read again shows it gone.
      if (rc == 0 || rc == NERR_FileIdNotFound) return NetKey::Refill;
      ReportError(rc, "");
      return NetKey::Done;
    }
    default:
      return NetKey::Ignored;
  }
}

// ---- Connections --------------------------------------------------------------------

void ConnectionsPreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  // screenData must hold the ConnectionsScreen of this window; its kind and ended choose the text
  // at the right.
  auto& s = *static_cast<ConnectionsScreen*>(w->screenData);
  NetScreenPreKey<ConnectionRow>(w, key, ev);
  ResourceShowInterval(w);
  ResourceStatusRight(w, w->hBarRow + 1, "Connections: " + PadLeft(std::to_string(w->entryCount), 5));
  // ended is set by the build callback in ConnectionsSetUp. The note is drawn after the count and
  // on the same row, so it comes out on top.
  if (s.ended) ResourceStatusRight(w, w->hBarRow + 1, s.kind == CONNECTIONS_OF_MACHINE ? "Session ended   " : "Share ended   ");
}

}  // namespace

std::string OpenModeText(uint16_t permissions) {
  // Each right has its own place, so the letters line up down the column: read and write give four
  // blanks and "RW", create alone gives three blanks, "C" and two blanks. OpenFileLess sorts on
  // these places.
  std::string t(6, ' ');
  if (permissions & PERM_FILE_CREATE) t[3] = 'C';
  if (permissions & PERM_FILE_READ) t[4] = 'R';
  if (permissions & PERM_FILE_WRITE) t[5] = 'W';
  return t;
}

void SessionsSetUp(SessionsScreen& s, std::string_view server) {
  s.look.server = std::string(server);
  s.look.title = "Sessions";
  s.look.keys = {{"~Print", 'P'}, {"~Sort", 'S'}, {"~Connections", 'C'}, {"~Opens", 'O'}, {"~Find", 'F'},
                 {"~Next Find", 'N'}, {"~Delete", 'D'}, {"~F5~ Refresh", KEY_F5}, {"~Time", 'T'}};
  s.look.positionLabel = "Session:";
  s.look.options = LW_HBAR | LW_VBAR | LW_MARKABLE;
  // The refusal is left to SessionsKey, which lets T through on an empty list.
  s.look.refuseOnEmpty = false;
  s.look.endOnFailure = true;
  // The default here is 0, which means no automatic refresh; the other two lists start from 10
  // seconds.
  RefreshInterval("Sessions", s.look.refreshInterval, 0);
  s.columns.Text(&SessionRow::machine, "Machine", 8)
      .Text(&SessionRow::user, "UserID", 8)
      .Text(&SessionRow::comment, "User Comment", 14)
      .Short(&SessionRow::opens, "Opens", 6)
      .Short(&SessionRow::conns, "Conn.", 6)
      .Duration(&SessionRow::time, "  Time").Gap(1)
      .Duration(&SessionRow::idle, "  Idle").Gap(1)
      .Text(&SessionRow::clientType, "Session Type", 20).Gap(1)
      .Short(&SessionRow::users, "Sessions", 9)
      .Text(&SessionRow::account, "Account Type", 15).Gap(1);
  s.build = [&s](std::vector<SessionRow>& rows) -> APIRET {
    std::vector<SESSION_INFO_2> all;
    uint32_t read = 0, total = 0;
    APIRET rc = NetSessionEnum(s.look.server, RES_ENUM_BUFFER, all, read, total);
    // The build runs again on each refresh, so the totals start from zero or they would grow every
    // time.
    s.totalOpens = s.totalConns = 0;
    std::map<std::string, std::string> comments;   // one query per user
    for (const SESSION_INFO_2& e : all) {
      SessionRow r;
      r.machine = e.sesi2_cname;
      r.user = e.sesi2_username;
      auto it = comments.find(r.user);
      // A user with several sessions is looked up once. The result is stored even when it is
      // empty, so a failed lookup is not repeated within this build.
      if (it == comments.end()) {
        std::string c;
        QueryUserComment(s.look.server, r.user, c);
        it = comments.emplace(r.user, c).first;
      }
      r.comment = it->second;
      r.opens = e.sesi2_num_opens;
      r.conns = e.sesi2_num_conns;
      r.users = e.sesi2_num_users;
      r.time = e.sesi2_time;
      r.idle = e.sesi2_idle_time;
      r.clientType = e.sesi2_cltype_name;
      r.account = AccountType(e.sesi2_user_flags);
      s.totalOpens += r.opens;
      s.totalConns += r.conns;
      rows.push_back(std::move(r));
    }
    // The window may not exist yet when the build runs. Old marks are cleared because they go by
    // position and could fall on other sessions after the new reading.
    if (s.window != nullptr) {
      ListWindowSetAllMarks(s.window, 0);
      // A cut list says so in the status, for example "120 of 300 sessions"; a complete one clears
      // an older note.
      s.window->status = rc == ERROR_MORE_DATA ? std::to_string(read) + " of " + std::to_string(total) + " sessions" : "";
    }
    // Part of the list is better than none, so more data counts as success. Other codes go back to
    // the screen.
    return rc == ERROR_MORE_DATA ? 0 : rc;
  };
  s.less = SessionLess;
  s.keyOf = [](const SessionRow& r) { return r.machine + "\\" + r.user; };
  // The callback type only knows the NetScreen base, so the capture brings in the SessionsScreen
  // that SessionsKey needs.
  s.onKey = [&s](NetScreen<SessionRow>&, int key, const SessionRow* current) { return SessionsKey(s, key, current); };
}

// The 2 must match the rows SessionsPreKey writes to and the value in SessionsList below.
bool SessionsOpen(SessionsScreen& s) { return ResourceOpen(s, SessionsPreKey, 2); }

APIRET SessionsList(std::string_view server) {
  // Set before the screen is built, so the program-wide target already names this server while the
  // list runs.
  ActiveTarget = std::string(server);
  SessionsScreen s;
  SessionsSetUp(s, server);
  return ResourceRun(s, SessionsPreKey, 2);
}

void OpenFilesSetUp(OpenFilesScreen& s, std::string_view server, std::string_view user, std::string_view basePath) {
  s.look.server = std::string(server);
  s.userFilter = std::string(user);
  s.basePath = std::string(basePath);
  // An empty user means that the list is not restricted to one user; the title then names nobody
  // and the user column is shown.
  s.look.title = "Open Files " + (user.empty() ? std::string() : "for UserId " + std::string(user));
  s.look.keys = {{"~Print", 'P'}, {"~View User", 'V'}, {"~Sort", 'S'}, {"~Find", 'F'}, {"~Next Find", 'N'},
                 {"~Close File", 'C'}, {"~F5~ Refresh", KEY_F5}, {"~Time", 'T'}};
  s.look.positionLabel = "File:";
  // Enter does the same as V.
  s.look.enterKey = 'V';
  s.look.refuseOnEmpty = false;
  s.look.endOnFailure = true;
  s.look.capacity = FILE_LIST_CAPACITY;
  RefreshInterval("Files", s.look.refreshInterval, DEFAULT_FILES_MS);
  s.columns.Number(&OpenFileRow::id, "  File-ID", 10);
  // With a user filter the column would repeat one name, so it is hidden. The field stays in the
  // row, where V and the sort still use it.
  if (user.empty()) s.columns.Text(&OpenFileRow::user, "UserId", 12);
  else s.columns.Hidden(&OpenFileRow::user);
  s.columns.Text(&OpenFileRow::mode, "Open Mode", 9).Gap(1)
      .Short(&OpenFileRow::locks, "  Locks", 8)
      .Text(&OpenFileRow::path, "Path Name", 260).Gap(1);
  // basePath and userFilter are read from s at each refresh, so the filters hold for as long as
  // the screen is open.
  s.build = [&s](std::vector<OpenFileRow>& rows) { return ReadOpenFiles(s, rows); };
  s.less = OpenFileLess;
  s.keyOf = [](const OpenFileRow& r) { return std::to_string(r.id); };
  s.onKey = [&s](NetScreen<OpenFileRow>&, int key, const OpenFileRow* current) { return OpenFilesKey(s, key, current); };
}

bool OpenFilesOpen(OpenFilesScreen& s) { return ResourceOpen(s, OpenFilesPreKey); }

APIRET OpenFilesList(std::string_view server, std::string_view user, std::string_view basePath) {
  // Also set when this list is opened from the sessions or the connections screen, with the server
  // of that screen.
  ActiveTarget = std::string(server);
  OpenFilesScreen s;
  OpenFilesSetUp(s, server, user, basePath);
  return ResourceRun(s, OpenFilesPreKey);
}

void ConnectionsSetUp(ConnectionsScreen& s, std::string_view server, std::string_view name, int kind) {
  // One screen serves both directions: the connections made by a machine, or those made to a
  // share. The flag picks title, column heading and whether the user column is shown.
  bool machine = kind == CONNECTIONS_OF_MACHINE;
  s.look.server = std::string(server);
  s.name = std::string(name);
  s.kind = kind;
  s.look.title = "Connections for " + std::string(machine ? "Machine: " : "Netname: ") + std::string(name);
  s.look.keys = {{"~Opens", 'O'}, {"~Print", 'P'}, {"~Time", 'T'}, {"~F5~ Refresh", KEY_F5}};
  s.look.positionLabel = "";
  s.look.endOnFailure = true;
  RefreshInterval("Connections", s.look.refreshInterval, DEFAULT_CONNECTIONS_MS);
  // The netname field holds the other end of the connection: the share when a machine was asked
  // about, the machine when a share was.
  s.columns.Text(&ConnectionRow::netname, machine ? "Netname" : "Machine", 13);
  if (machine) s.columns.Hidden(&ConnectionRow::user);
  else s.columns.Text(&ConnectionRow::user, "UserID", 10);
  s.columns.Text(&ConnectionRow::type, "Type", 5)
      .Short(&ConnectionRow::opens, "Opens", 6)
      .Duration(&ConnectionRow::time, "Duration").Gap(1);
  s.build = [&s](std::vector<ConnectionRow>& rows) -> APIRET {
    std::vector<CONNECTION_INFO_1> all;
    uint32_t read = 0, total = 0;
    // The backslashes tell the call which kind is meant: "WS1" as a machine goes out as "\\WS1", a
    // share name goes out bare.
    std::string qualifier = s.kind == CONNECTIONS_OF_MACHINE ? "\\\\" + s.name : s.name;
    APIRET rc = NetConnectionEnum(s.look.server, qualifier, RES_ENUM_BUFFER, all, read, total);
    // The session (or share) ended while its connections were shown: the
    // list empties and says so once, and stops reading itself again.
    bool gone = rc == NERR_ClientNameNotFound || rc == NERR_NetNameNotFound;
    // Applies only once the window exists. If the name is already unknown at the first reading,
    // the code goes back at the end like any other failure.
    if (gone && s.window != nullptr) {
      bool first = !s.ended;
      s.ended = true;
      // Without this the timer would go on asking for a session or share that no longer exists.
      s.window->refreshInterval = 0;
      // The first time the code is passed on so that it is reported; a later F5 gets 0 and an
      // empty list.
      return first ? rc : 0;
    }
    for (const CONNECTION_INFO_1& c : all)
      rows.push_back({c.coni1_netname, c.coni1_username, ResourceTypeText(c.coni1_type), c.coni1_num_opens, c.coni1_time});
    return rc == ERROR_MORE_DATA ? 0 : rc;
  };
  s.keyOf = [](const ConnectionRow& r) { return r.netname + "\\" + r.user; };
  s.onKey = [&s](NetScreen<ConnectionRow>&, int key, const ConnectionRow* current) -> NetKey {
    switch (key) {
      case 't': case 'T':
        ResourceEditInterval(s.window);
        return NetKey::Done;
      case 'o': case 'O': {
        // Copied before the other screen opens. That list shows the user's open files on the whole
        // server, not only those of this connection, and an empty user leaves it unfiltered.
        std::string user = current->user.empty() ? std::string() : current->user;
        ResourceOver(s.window, [&] { OpenFilesList(s.look.server, user, ""); });
        return NetKey::Refill;
      }
      default:
        return NetKey::Ignored;
    }
  };
}

// No extra status rows: the count shares the usual row with the interval, and the position label
// is left empty for it.
bool ConnectionsOpen(ConnectionsScreen& s) { return ResourceOpen(s, ConnectionsPreKey); }

// Runs until the user leaves and returns the code of the last build. Unlike the other two lists it
// does not set ActiveTarget.
APIRET ConnectionsList(std::string_view server, std::string_view name, int kind) {
  ConnectionsScreen s;
  ConnectionsSetUp(s, server, name, kind);
  return ResourceRun(s, ConnectionsPreKey);
}
