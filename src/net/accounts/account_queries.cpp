#include "net/accounts/account_queries.h"

#include <unordered_set>

#include "ui/boxes.h"

namespace {

constexpr uint32_t USER_ENUM_BUFFER = 65000;
constexpr uint32_t USER_10_BUFFER = 181;

}  // namespace

APIRET ReadAllAccounts(std::string_view target, std::vector<USER_INFO_10>& out) {
  out.clear();
  // The calls below are one run that reads one state of the accounts; it
  // ends before any box waits for the user.
  NetReadBatch batch(target);
  uint32_t read = 0, total = 0;
  APIRET rc = NetUserEnum(target, USER_ENUM_BUFFER, out, read, total);
  if (rc == 0) return 0;
  if (rc != ERROR_MORE_DATA) {
    batch.End();
    ReportError(rc, target);
    return rc;
  }
  // The last record received may stand for one the server cut; it is read
  // again with the rest.
  if (!out.empty()) out.pop_back();
  std::vector<USER_INFO_0> names;
  uint32_t buf = USER_ENUM_BUFFER;
  for (;;) {
    rc = NetUserEnum(target, buf, names, read, total);
    if (rc != ERROR_MORE_DATA) break;
    uint64_t need = static_cast<uint64_t>(total + 64) * USER_INFO_0_SIZE;
    if (need <= buf || need > UINT32_MAX) break;   // the server keeps growing: report it
    buf = static_cast<uint32_t>(need);
  }
  if (rc != 0) {
    batch.End();
    ReportError(rc, "NetUserEnum()");
    return rc;
  }
  std::unordered_set<std::string> have;
  have.reserve(out.size() * 2);
  for (const USER_INFO_10& u : out) have.insert(u.usri10_name);
  for (const USER_INFO_0& n : names) {
    if (have.count(n.usri0_name)) continue;
    USER_INFO_10 info;
    uint32_t avail = 0;
    rc = NetUserGetInfo(target, n.usri0_name, USER_10_BUFFER, info, avail);
    if (rc == NERR_UserNotFound) continue;   // deleted since the names were read
    if (rc != 0) {
      batch.End();
      if (ReportError(rc, n.usri0_name, ERR_ASK_CONTINUE) == 'Y') continue;
      return rc;
    }
    out.push_back(std::move(info));
  }
  return 0;
}

APIRET MakeServerDirectory(const std::string& server, const std::string& dollarPath) {
  std::string base = "\\\\" + server + "\\";
  size_t share = dollarPath.find('\\');
  if (share == std::string::npos) return 0;   // the share itself
  for (size_t at = dollarPath.find('\\', share + 1);; at = dollarPath.find('\\', at + 1)) {
    std::string dir = base + dollarPath.substr(0, at);
    FILESTATUS3 st;
    if (DosQueryPathInfo(dir, 1, st) != 0) {
      if (APIRET rc = DosCreateDir(dir, nullptr)) return ReportError(rc, dir), rc;
    }
    if (at == std::string::npos) return 0;
  }
}
