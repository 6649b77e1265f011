// NET DASD: the directory size limits of a server.
#include "platform/netcmd/net_kit.h"
#include "platform/lan/lan_access.h"

namespace netcmd {

namespace {

// Lists, shows, sets and removes directory size limits through the access part of the backend,
// which WithPart hands to RunDasd. The words choose the form: no directory gives the listing, a
// directory alone shows its limit, /DELETE removes it and /LIMIT sets it. Setting reads the
// current record first, because a threshold or delta that is not given is taken from it. Sizes are
// in KB throughout.
constexpr const char* DASD_USAGE =
    "NET DASD [directory]\n"
    "NET DASD directory /LIMIT:n[KB|MB] [/FORCE] [/THRESHOLD:percent] [/DELTA:percent]\n"
    "NET DASD directory /DELETE";

std::string Kb(uint32_t kb) { return std::to_string(kb) + " KB"; }

APIRET RunDasd(Ctx& c, const Args& args, NetAccessBackend& b) {
  const std::string& srv = c.server;
  if (args.pos.size() > 1) return Usage(c, DASD_USAGE);
  if (args.pos.empty()) {
    std::vector<DASD_INFO_0> all;
    uint32_t r = 0, t = 0;
    if (APIRET rc = b.NetDASDEnum(srv, "", ALL, all, r, t)) return Fail(c, rc);
    if (Scripted(c)) {
      Table tab{{"directory", "limit_kb", "used_kb", "enforced", "threshold", "delta"}, {}};
      for (const DASD_INFO_0& d : all)
        tab.rows.push_back({d.d0_resource_name, std::to_string(d.d0_max), std::to_string(d.d0_use), d.d0_flag ? "yes" : "no",
                            std::to_string(d.d0_thresh), std::to_string(d.d0_delta)});
      return Emit(c, tab);
    }
    for (const DASD_INFO_0& d : all)
      Line(c, d.d0_resource_name + "   limit " + Kb(d.d0_max) + ", used " + Kb(d.d0_use) +
                  (d.d0_flag ? ", enforced" : ", advisory"));
    return Done(c);
  }
  std::string dir = args.pos[0];
  if (args.Has("/DELETE")) {
    if (APIRET rc = b.NetDASDDel(srv, dir)) return Fail(c, rc);
    return Done(c);
  }
  DASD_INFO_0 cur;
  uint32_t avail = 0;
  if (APIRET rc = b.NetDASDGetInfo(srv, dir, false, ALL, cur, avail)) return Fail(c, rc);
  if (!args.Has("/LIMIT")) {
    // The remaining switches only qualify /LIMIT, so one given without it is a usage error and not
    // a plain display.
    if (!args.sw.empty()) return Usage(c, DASD_USAGE);
    Line(c, cur.d0_resource_name + "   limit " + (cur.d0_max ? Kb(cur.d0_max) : std::string("none")) + ", used " +
                Kb(cur.d0_use) + ", threshold " + std::to_string(cur.d0_thresh) + "%, delta " +
                std::to_string(cur.d0_delta) + "%" + (cur.d0_max ? (cur.d0_flag ? ", enforced" : ", advisory") : ""));
    return Done(c);
  }
  // Limits are counted in 64 bits; one the 32-bit KB field cannot hold is refused.
  std::string v = NetUpper(args.Get("/LIMIT"));
  uint64_t unit = 1;
  // The unit is cut off only when something stands before it, so a bare "MB" is left for Number to
  // refuse. "5MB" gives n = 5 and unit = 1024, a limit of 5120 KB; a plain "5" means 5 KB.
  if (v.size() > 2 && v.compare(v.size() - 2, 2, "MB") == 0) {
    unit = 1024;
    v.resize(v.size() - 2);
  } else if (v.size() > 2 && v.compare(v.size() - 2, 2, "KB") == 0) {
    v.resize(v.size() - 2);
  }
  // A directory that has a limit keeps its threshold and delta unless the switches replace them;
  // one without starts at 90 and 10.
  uint64_t n = 0, th = cur.d0_max ? cur.d0_thresh : 90, de = cur.d0_max ? cur.d0_delta : 10;
  if (!Number(v, 12, n) || n == 0) return Usage(c, DASD_USAGE);
  // Twelve digits times 1024 stay far below 2^64, so the product is exact here. 4194303MB passes
  // as 4,294,966,272 KB; 4194304MB is one KB too many.
  if (n * unit > UINT32_MAX) {
    Line(c, "The limit is larger than a size limit can hold (4,294,967,295 KB).");
    return ERROR_INVALID_PARAMETER;
  }
  if ((args.Has("/THRESHOLD") && (!Number(args.Get("/THRESHOLD"), 12, th) || th > 99)) ||
      (args.Has("/DELTA") && (!Number(args.Get("/DELTA"), 12, de) || de > 99)))
    return Usage(c, DASD_USAGE);
  // The enforced flag comes from /FORCE alone: unlike threshold and delta it is not carried over
  // from cur.
  DASD_INFO_0 rec{cur.d0_resource_name, static_cast<uint32_t>(n * unit), 0, static_cast<uint8_t>(args.Has("/FORCE") ? 1 : 0),
                  static_cast<uint8_t>(th), static_cast<uint8_t>(de)};
  // Set changes an existing limit. Only the answer that the directory has none leads to Add, so
  // any other error is reported as it came.
  APIRET rc = b.NetDASDSetInfo(srv, rec, ALL);
  if (rc == NERR_DasdNoLimit) rc = b.NetDASDAdd(srv, rec, ALL);
  if (rc) return Fail(c, rc);
  return Done(c);
}

bool DasdReads(const Args& a) { return OnlyThese(a, 1, ""); }

}  // namespace

extern const Verb DASD_VERB = {"DASD", {}, DASD_USAGE, &WithPart<NetAccessBackend, &NetBackend::Access, &RunDasd>, false,
                               "/DELETE /DELTA /FORCE /LIMIT /THRESHOLD", &DasdReads};

}  // namespace netcmd
