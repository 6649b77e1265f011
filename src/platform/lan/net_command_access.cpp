// NET ACCESS, NET PRINT and NET DASD of the NET command language, and the
// access, size-limit and print samples of the demo domain.
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/lan/domain_access.h"
#include "platform/msg/msg.h"

namespace {

// Carries out three LAN administration commands through NetAccessBackend and writes their results
// as text for the user. NetCommandAccessRun wraps the backend, the parsed command and the output
// string in a Cmd, then hands it to the handler for that command. The handlers share one pattern:
// check the words and switches, call the backend, and leave through Done, Fail or Usage, which
// write the closing text and supply the return code. Changes to an access list or a size limit
// first read the current record, because the new one is built from it. NetDemoAccess works apart
// from this and fills a domain with sample records directly.
constexpr uint32_t ALL = 0xFFFFFFFFu;

struct Cmd {
  // All three members are references, so a Cmd must not outlive the call that built it; text
  // written through out reaches the caller directly.
  NetAccessBackend& b;
  const NetAccessCommand& c;
  std::string& out;
  bool Has(const char* n) const {
    for (auto& [k, v] : c.sw)
      if (k == n) return true;
    return false;
  }
  // The first match wins when a switch is repeated. A missing switch also gives an empty string,
  // so code that must tell the two cases apart asks Has first.
  std::string Get(const char* n) const {
    for (auto& [k, v] : c.sw)
      if (k == n) return v;
    return {};
  }
};

void Line(Cmd& m, const std::string& t) { m.out += t + "\n"; }

// Looks for the text in the network messages first, then in the system messages, and falls back to
// a plain phrase when both give null. The code comes back unchanged so that a handler can end with
// return Fail(m, rc).
APIRET Fail(Cmd& m, APIRET rc) {
  const char* t = NetMessageText(rc);
  if (t == nullptr) t = SystemMessageText(rc);
  Line(m, "Error " + std::to_string(rc) + (t ? std::string(": ") + t : std::string(" has occurred.")));
  return rc;
}
APIRET Done(Cmd& m) {
  Line(m, "The command completed successfully.");
  return NO_ERROR;
}
APIRET Usage(Cmd& m, const char* text) {
  Line(m, std::string("The syntax of this command is:\n\n") + text);
  return ERROR_INVALID_PARAMETER;
}

// Bit i of the mask stands for letter i of the string, so 3 (bits 0 and 1) gives "RW". Bits from 7
// up are not shown, and a mask with none of the seven bits set gives "N".
std::string Rights(uint16_t a) {
  std::string s;
  const char* letters = "RWCXDAP";
  for (int i = 0; i < 7; ++i)
    if (a & (1u << i)) s += letters[i];
  return s.empty() ? "N" : s;
}

// The inverse of Rights: "RW" sets bits 0 and 1 and gives 3. An N clears what was gathered and
// ends the scan, so "RN" gives 0, and empty text also succeeds with 0.
bool ParseRights(const std::string& text, uint16_t& out) {
  out = 0;
  for (char ch : DomainUpper(text)) {
    const char* p = std::strchr("RWCXDAP", ch);
    if (ch == 'N') {
      out = 0;
      return true;
    }
    // strchr finds the terminating zero as well, at index 7, so without the test for 0 an embedded
    // zero character would set bit 7.
    if (p == nullptr || ch == 0) return false;
    out |= static_cast<uint16_t>(1u << (p - "RWCXDAP"));
  }
  return true;
}

bool Number(const std::string& s, uint64_t& v) {
  // Twelve digits keep the value below 10^12, so neither the sum here nor the later multiplication
  // by 1024 in CmdDasd can overflow 64 bits.
  if (s.empty() || s.size() > 12) return false;
  v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  return true;
}

void ShowAcl(Cmd& m, const std::string& name, const ACCESS_INFO_1& r) {
  Line(m, name + (r.acc1_attr ? "   (audit " + std::to_string(r.acc1_attr) + ")" : ""));
  // An asterisk before the name marks a group entry; the padding keeps users and groups in the
  // same column.
  for (const ACCESS_LIST& e : r.acc1_list)
    Line(m, std::string((e.acl_access & ACCESS_GROUP) ? "   *" : "    ") + e.acl_ugname + ":" + Rights(e.acl_access));
}

const char* ACCESS_USAGE =
    "NET ACCESS [resource [/TREE]]\n"
    "NET ACCESS resource /ADD [name:rights ...]\n"
    "NET ACCESS resource /GRANT name:rights ... | /REVOKE name ...\n"
    "NET ACCESS resource /AUDIT:ALL|NONE\n"
    "NET ACCESS resource /DELETE\n"
    "  resource: C:, C:\\DIR\\..., \\PRINT\\QUEUE, \\PIPE\\..., \\COMM\\...; rights: RWCXDAP or N";

APIRET CmdAccess(Cmd& m) {
  const std::string& srv = m.c.server;
  if (m.c.pos.empty()) {
    std::vector<ACCESS_INFO_1> all;
    uint32_t r = 0, t = 0;
    if (APIRET rc = m.b.NetAccessEnum(srv, "", true, ALL, all, r, t)) return Fail(m, rc);
    for (const ACCESS_INFO_1& a : all) ShowAcl(m, a.acc1_resource_name, a);
    return Done(m);
  }
  // Extra words are name entries, and these three switches are the ones that take them; with other
  // switches they are a syntax error.
  if (m.c.pos.size() > 1 && !m.Has("/ADD") && !m.Has("/GRANT") && !m.Has("/REVOKE")) return Usage(m, ACCESS_USAGE);
  std::string res = m.c.pos[0];
  std::vector<ACCESS_LIST> entries;
  for (size_t i = 1; i < m.c.pos.size(); ++i) {
    const std::string& w = m.c.pos[i];
    size_t colon = w.find(':');
    uint16_t rights = 0;
    // For /REVOKE the whole word is the name, so it needs no colon and no rights; the 0 is a
    // filler, since removal compares names alone.
    if (m.Has("/REVOKE")) {
      entries.push_back({DomainUpper(w), 0});
      continue;
    }
    if (colon == std::string::npos || !ParseRights(w.substr(colon + 1), rights)) return Usage(m, ACCESS_USAGE);
    entries.push_back({DomainUpper(w.substr(0, colon)), rights});
  }
  if (m.Has("/DELETE")) {
    if (APIRET rc = m.b.NetAccessDel(srv, res)) return Fail(m, rc);
    return Done(m);
  }
  ACCESS_INFO_1 cur;
  uint32_t avail = 0;
  // The result is not tested yet because its meaning depends on the switch: /ADD and /TREE
  // overwrite it, /GRANT, /REVOKE and /AUDIT accept a record that is not found, and the plain
  // display reports it as an error.
  APIRET rc = m.b.NetAccessGetInfo(srv, res, ALL, cur, avail);
  if (m.Has("/ADD")) {
    ACCESS_INFO_1 rec{res, 0, entries};
    if ((rc = m.b.NetAccessAdd(srv, rec, ALL))) return Fail(m, rc);
    return Done(m);
  }
  if (m.Has("/GRANT") || m.Has("/REVOKE") || m.Has("/AUDIT")) {
    bool exists = rc == NO_ERROR;
    if (rc && rc != NERR_ACFNotFound) return Fail(m, rc);
    // Without a stored record the edit starts from an empty one, and exists later decides between
    // adding and updating.
    if (!exists) cur = ACCESS_INFO_1{res, 0, {}};
    if (m.Has("/AUDIT")) {
      std::string v = DomainUpper(m.Get("/AUDIT"));
      if (v != "ALL" && v != "NONE") return Usage(m, ACCESS_USAGE);
      cur.acc1_attr = v == "ALL" ? ACCESS_AUDIT_ALL : 0;
    }
    for (const ACCESS_LIST& e : entries) {
      // The old entry of the same name goes first, so a grant replaces rights and does not merge
      // them: STAFF:RW followed by /GRANT STAFF:R leaves one entry, STAFF:R. For /REVOKE the
      // removal is the whole job.
      std::erase_if(cur.acc1_list, [&](const ACCESS_LIST& x) { return x.acl_ugname == e.acl_ugname; });
      if (m.Has("/GRANT")) cur.acc1_list.push_back(e);
    }
    rc = exists ? m.b.NetAccessSetInfo(srv, res, cur, ALL, 0) : m.b.NetAccessAdd(srv, cur, ALL);
    if (rc) return Fail(m, rc);
    return Done(m);
  }
  if (m.Has("/TREE")) {
    std::vector<ACCESS_INFO_1> all;
    uint32_t r = 0, t = 0;
    if ((rc = m.b.NetAccessEnum(srv, res, true, ALL, all, r, t))) return Fail(m, rc);
    // The names found below the resource are appended to it for display, whereas the full listing
    // above prints them as they come.
    for (const ACCESS_INFO_1& a : all) ShowAcl(m, DomainUpper(res) + a.acc1_resource_name, a);
    return Done(m);
  }
  // A switch still present here matched none of the branches above.
  if (!m.c.sw.empty()) return Usage(m, ACCESS_USAGE);
  if (rc) return Fail(m, rc);
  ShowAcl(m, cur.acc1_resource_name, cur);
  return Done(m);
}

const char* DASD_USAGE =
    "NET DASD [directory]\n"
    "NET DASD directory /LIMIT:n[KB|MB] [/FORCE] [/THRESHOLD:percent] [/DELTA:percent]\n"
    "NET DASD directory /DELETE";

std::string Kb(uint32_t kb) { return std::to_string(kb) + " KB"; }

APIRET CmdDasd(Cmd& m) {
  const std::string& srv = m.c.server;
  if (m.c.pos.size() > 1) return Usage(m, DASD_USAGE);
  if (m.c.pos.empty()) {
    std::vector<DASD_INFO_0> all;
    uint32_t r = 0, t = 0;
    if (APIRET rc = m.b.NetDASDEnum(srv, "", ALL, all, r, t)) return Fail(m, rc);
    for (const DASD_INFO_0& d : all)
      Line(m, d.d0_resource_name + "   limit " + Kb(d.d0_max) + ", used " + Kb(d.d0_use) +
                  (d.d0_flag ? ", enforced" : ", advisory"));
    return Done(m);
  }
  std::string dir = m.c.pos[0];
  if (m.Has("/DELETE")) {
    if (APIRET rc = m.b.NetDASDDel(srv, dir)) return Fail(m, rc);
    return Done(m);
  }
  DASD_INFO_0 cur;
  uint32_t avail = 0;
  // Both the display and the change need this record: d0_max of 0 is shown as no limit, and the
  // change takes the resource name, threshold and delta from it.
  if (APIRET rc = m.b.NetDASDGetInfo(srv, dir, false, ALL, cur, avail)) return Fail(m, rc);
  if (!m.Has("/LIMIT")) {
    if (!m.c.sw.empty()) return Usage(m, DASD_USAGE);
    Line(m, cur.d0_resource_name + "   limit " + (cur.d0_max ? Kb(cur.d0_max) : std::string("none")) + ", used " +
                Kb(cur.d0_use) + ", threshold " + std::to_string(cur.d0_thresh) + "%, delta " +
                std::to_string(cur.d0_delta) + "%" + (cur.d0_max ? (cur.d0_flag ? ", enforced" : ", advisory") : ""));
    return Done(m);
  }
  // Limits are counted in 64 bits; one the 32-bit KB field cannot hold is refused.
  std::string v = DomainUpper(m.Get("/LIMIT"));
  // The limit is stored in KB, so "10MB" becomes 10 times 1024 = 10240, while "500KB" and "500"
  // both give 500. A bare "MB" is too short to lose its suffix and fails in Number.
  uint64_t unit = 1;
  if (v.size() > 2 && v.compare(v.size() - 2, 2, "MB") == 0) {
    unit = 1024;
    v.resize(v.size() - 2);
  } else if (v.size() > 2 && v.compare(v.size() - 2, 2, "KB") == 0) {
    v.resize(v.size() - 2);
  }
  // An existing limit keeps its threshold and delta unless switches replace them; a new one starts
  // with 90 and 10.
  uint64_t n = 0, th = cur.d0_max ? cur.d0_thresh : 90, de = cur.d0_max ? cur.d0_delta : 10;
  if (!Number(v, n) || n == 0) return Usage(m, DASD_USAGE);
  // The test must come before the cast to 32 bits below. 4194303MB is 4,294,966,272 KB and fits;
  // 4194304MB is 4,294,967,296 KB, one too many.
  if (n * unit > UINT32_MAX) {
    Line(m, "The limit is larger than a size limit can hold (4,294,967,295 KB).");
    return ERROR_INVALID_PARAMETER;
  }
  // Number writes straight into th and de, so the values chosen above survive only when the switch
  // is absent. The accepted range is 0 to 99, which also fits the 8-bit casts.
  if ((m.Has("/THRESHOLD") && (!Number(m.Get("/THRESHOLD"), th) || th > 99)) ||
      (m.Has("/DELTA") && (!Number(m.Get("/DELTA"), de) || de > 99)))
    return Usage(m, DASD_USAGE);
  // The enforcement flag follows /FORCE alone and is not taken from the current record, so a
  // change without /FORCE makes the limit advisory.
  DASD_INFO_0 rec{cur.d0_resource_name, static_cast<uint32_t>(n * unit), 0, static_cast<uint8_t>(m.Has("/FORCE") ? 1 : 0),
                  static_cast<uint8_t>(th), static_cast<uint8_t>(de)};
  // An update is tried first; the answer that no limit exists turns the same record into an add,
  // so one command serves both cases.
  APIRET rc = m.b.NetDASDSetInfo(srv, rec, ALL);
  if (rc == NERR_DasdNoLimit) rc = m.b.NetDASDAdd(srv, rec, ALL);
  if (rc) return Fail(m, rc);
  return Done(m);
}

const char* PRINT_USAGE =
    "NET PRINT [queue]\n"
    "NET PRINT queue /ADD [/REMARK:text] [/SINK:directory] [/HOLD] | /DELETE\n"
    "NET PRINT queue /HOLD | /RELEASE | /PURGE\n"
    "NET PRINT queue job# /HOLD | /RELEASE | /DELETE | /FIRST | /LAST\n"
    "NET PRINT queue /FILE:path [/DOCUMENT:name] [/COMMENT:text]";

// The error bit outranks the rest. Otherwise the low two bits pick the text, so 2 gives
// "Spooling", and the mask keeps the index inside the four entries.
std::string JobStatus(uint16_t s) {
  if (s & PRJ_ERROR) return "Error";
  static const char* low[] = {"Waiting", "Held", "Spooling", "Printing"};
  return low[s & 3];
}

APIRET CmdPrint(Cmd& m) {
  const std::string& srv = m.c.server;
  if (m.c.pos.empty()) {
    std::vector<PRQINFO3> qs;
    uint32_t r = 0, t = 0;
    if (APIRET rc = m.b.SplEnumQueue(srv, ALL, qs, r, t)) return Fail(m, rc);
    static const char* st[] = {"Active", "Paused", "Error", "Deleting"};
    for (const PRQINFO3& q : qs)
      Line(m, q.pszName + "   " + st[q.fsStatus & 3] + ", " + std::to_string(q.cJobs) + " job(s)" +
                  (q.pszComment.empty() ? "" : "   " + q.pszComment));
    return Done(m);
  }
  std::string queue = m.c.pos[0];
  // "\\SERVER\QUEUE" names the queue of another server.
  std::string server = srv;
  // The second search starts at index 2 to skip the leading pair. In "\\SRV1\LASER" the cut is at
  // 6, giving server SRV1 and queue LASER; without a further backslash there is no queue name and
  // the usage is shown.
  if (queue.size() > 2 && queue[0] == '\\' && queue[1] == '\\') {
    size_t cut = queue.find('\\', 2);
    if (cut == std::string::npos) return Usage(m, PRINT_USAGE);
    server = DomainUpper(queue.substr(2, cut - 2));
    queue = queue.substr(cut + 1);
  }
  if (m.c.pos.size() == 2) {
    uint64_t id = 0;
    // Job numbers must lie between 1 and 65535.
    if (!Number(m.c.pos[1], id) || id == 0 || id > 0xFFFF) return Usage(m, PRINT_USAGE);
    uint32_t j = static_cast<uint32_t>(id);
    // The first matching switch decides. ERROR_INVALID_FUNCTION stands for no matching switch, so
    // the same code from the backend also leads to the usage text.
    APIRET rc = m.Has("/HOLD")      ? m.b.SplJobControl(server, queue, j, 0)
                : m.Has("/RELEASE") ? m.b.SplJobControl(server, queue, j, 1)
                : m.Has("/DELETE")  ? m.b.SplJobControl(server, queue, j, 2)
                : m.Has("/FIRST")   ? m.b.SplSetJobPosition(server, queue, j, 1)
                : m.Has("/LAST")    ? m.b.SplSetJobPosition(server, queue, j, PRJ_POSITION_LAST)
                                    : ERROR_INVALID_FUNCTION;
    if (rc == ERROR_INVALID_FUNCTION) return Usage(m, PRINT_USAGE);
    if (rc) return Fail(m, rc);
    return Done(m);
  }
  if (m.c.pos.size() > 2) return Usage(m, PRINT_USAGE);
  APIRET rc = NO_ERROR;
  // This must be tested before /HOLD and before /RELEASE: together with /ADD, /HOLD means that the
  // new queue starts paused.
  if (m.Has("/ADD")) {
    PRQINFO3 q;
    q.pszName = queue;
    q.pszComment = m.Get("/REMARK");
    q.fsStatus = m.Has("/HOLD") ? PRQ3_PAUSED : PRQ3_ACTIVE;
    rc = m.b.SplCreateQueue(server, q, m.Get("/SINK"));
  } else if (m.Has("/DELETE")) {
    rc = m.b.SplDeleteQueue(server, queue);
  } else if (m.Has("/HOLD")) {
    rc = m.b.SplQueueControl(server, queue, 0);
  } else if (m.Has("/RELEASE")) {
    rc = m.b.SplQueueControl(server, queue, 1);
  } else if (m.Has("/PURGE")) {
    rc = m.b.SplQueueControl(server, queue, 2);
  } else if (m.Has("/FILE")) {
    // A file of this machine is read by the command line only, never
    // through the remote admin command.
    if (m.c.remote) {
      Line(m, "NET PRINT /FILE cannot be used through the admin command.");
      return ERROR_ACCESS_DENIED;
    }
    // Binary mode keeps the print data byte for byte. The whole file is then read into memory
    // before the job is submitted.
    std::ifstream in(m.Get("/FILE"), std::ios::binary);
    if (!in) return Fail(m, ERROR_FILE_NOT_FOUND);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string doc = m.Has("/DOCUMENT") ? m.Get("/DOCUMENT") : m.Get("/FILE");
    // Keeps the part after the last slash, so /tmp/REPORT.TXT is queued as REPORT.TXT. This
    // applies to a /DOCUMENT name too.
    if (size_t s = doc.find_last_of('/'); s != std::string::npos) doc = doc.substr(s + 1);
    uint32_t id = 0;
    if ((rc = m.b.SplSubmitJob(server, queue, doc, m.Get("/COMMENT"), data, id))) return Fail(m, rc);
    Line(m, "Job " + std::to_string(id) + " was queued.");
    return Done(m);
  } else {
    if (!m.c.sw.empty()) return Usage(m, PRINT_USAGE);
    std::vector<PRJINFO2> jobs;
    uint32_t r = 0, t = 0;
    if ((rc = m.b.SplEnumJob(server, queue, ALL, jobs, r, t))) return Fail(m, rc);
    for (const PRJINFO2& j : jobs)
      Line(m, std::to_string(j.uJobId) + "   " + j.pszUserName + "   " + JobStatus(j.fsStatus) + "   " +
                  std::to_string(j.ulSize) + " bytes   " + j.pszDocument);
    return Done(m);
  }
  if (rc) return Fail(m, rc);
  return Done(m);
}

}  // namespace

// Text is appended to out, not assigned. The command name is compared as it stands, in capitals,
// and anything other than ACCESS or PRINT runs as DASD, so the caller must pass just the names
// handled here.
APIRET NetCommandAccessRun(NetBackend& backend, const NetAccessCommand& command, std::string& out) {
  NetAccessBackend* b = backend.Access();
  if (b == nullptr) {
    out += "NET " + command.cmd + " is not available on this server.\n";
    return ERROR_NOT_SUPPORTED;
  }
  Cmd m{*b, command, out};
  if (command.cmd == "ACCESS") return CmdAccess(m);
  if (command.cmd == "PRINT") return CmdPrint(m);
  return CmdDasd(m);
}

APIRET NetDemoAccess(NetBackend& backend, const std::string& tmpShareDir) {
  NetAccessBackend* b = backend.Access();
  if (b == nullptr) return ERROR_NOT_SUPPORTED;
  APIRET first = NO_ERROR;
  // Later steps still run after a failure, and the caller gets the first error.
  auto keep = [&](APIRET rc) {
    if (rc && !first) first = rc;
  };
  keep(b->NetAccessAdd("", ACCESS_INFO_1{tmpShareDir, ACCESS_AUDIT_ALL,
                                         {{"STAFF", ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE | ACCESS_DELETE},
                                          {"GUESTS", ACCESS_READ}}},
                       ALL));
  keep(b->NetAccessAdd("", ACCESS_INFO_1{"\\PRINT", 0, {{"USERS", ACCESS_CREATE}}}, ALL));
  // 10 MB more than the directory holds now, so that the share stays usable.
  DASD_INFO_0 now;
  uint32_t avail = 0;
  uint64_t limit = 10240;
  // If the current use cannot be read, the limit stays at 10240 KB; with 2048 KB in use it becomes
  // 12288 KB.
  if (b->NetDASDGetInfo("", tmpShareDir, false, ALL, now, avail) == NO_ERROR) limit += now.d0_use;
  // Clamping comes before the cast to 32 bits, which would otherwise wrap a large sum to a small
  // limit.
  if (limit > UINT32_MAX) limit = UINT32_MAX;
  keep(b->NetDASDAdd("", DASD_INFO_0{tmpShareDir, static_cast<uint32_t>(limit), 0, 1, 90, 5}, ALL));
  PRQINFO3 laser;
  laser.pszName = "LASER";
  laser.pszComment = "Laser printer, second floor";
  laser.fsStatus = PRQ3_PAUSED;
  keep(b->SplCreateQueue("", laser, ""));
  PRQINFO3 color;
  color.pszName = "COLOR";
  color.pszComment = "Colour printer";
  keep(b->SplCreateQueue("", color, ""));
  const char* docs[] = {"REPORT.TXT", "BUDGET.XLS", "LETTER.DOC", "INVOICE.TXT"};
  uint32_t id = 0, firstLaser = 0;
  for (const char* d : docs) {
    std::string text = std::string("Sample print job ") + d + "\r\n";
    keep(b->SplSubmitJob("", "LASER", d, "Sample", std::vector<uint8_t>(text.begin(), text.end()), id));
    // Takes the first nonzero job number, so a failed first submission that leaves id at 0 does
    // not stop a later job from being the one held below.
    if (firstLaser == 0) firstLaser = id;
  }
  if (firstLaser) keep(b->SplJobControl("", "LASER", firstLaser, 0));
  return first;
}
