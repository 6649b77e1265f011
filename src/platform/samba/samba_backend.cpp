// The NET calls for configured Samba servers, each sent to that server's
// keldar-smb and its reply turned into the records and codes of the seam.
// Buffer sizes are applied here, after the whole list has come: a real
// server answers enumerations in chunks of its own.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>

#include "platform/lan/lan_access.h"
#include "platform/lan/lan_util.h"
#include "platform/samba/samba_backend.h"
#include "platform/samba/samba_helper.h"

namespace {

std::mutex hooksLock;
SambaPasswordPrompt passwordPrompt;
SambaProgress progressHook;

std::string Num(int64_t v) { return std::to_string(v); }

bool SameName(std::string_view a, std::string_view b) { return NetUpper(a) == NetUpper(b); }

// "KBKAD\Administrator" as the server names a session's user: the account.
std::string AccountPart(const std::string& name) {
  size_t cut = name.rfind('\\');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The program beside the running one.
std::string DefaultHelper() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "keldar-smb";
  std::string p(buf, static_cast<size_t>(n));
  size_t cut = p.rfind('/');
  return (cut == std::string::npos ? std::string(".") : p.substr(0, cut)) + "/keldar-smb";
}

uint16_t Clamp16(uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); }

constexpr uint32_t NT_READ = 0x00120089;      // read data, EAs and attributes; read control; synchronize
constexpr uint32_t NT_WRITE = 0x00000006;     // write and append data (add file, add directory)
constexpr uint32_t NT_EXECUTE = 0x00000020;
constexpr uint32_t NT_DELETE = 0x00010040;    // delete; delete child
constexpr uint32_t NT_ATTRIB = 0x00000110;    // write EAs and attributes
constexpr uint32_t NT_PERM = 0x000C0000;      // write DAC, write owner
constexpr uint32_t NT_FULL = 0x001F01FF;
constexpr uint32_t NT_GENERIC_ALL = 0x10000000, NT_GENERIC_EXECUTE = 0x20000000, NT_GENERIC_WRITE = 0x40000000,
                   NT_GENERIC_READ = 0x80000000;
// Everyone, full control: the descriptor of a share nobody has set one
// for, which the server also answers when it keeps none.
const char* const EVERYONE_SID = "S-1-1-0";

// A directory as the server's share paths name it, for comparing.
std::string ServerDir(std::string_view path) {
  std::string p = NetUpper(path);
  for (char& c : p)
    if (c == '/') c = '\\';
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  return p;
}

// Split at '\\' (after '/' became '\\'); false when a component could
// leave the directory it is in or names a stream.
bool PathParts(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string_view::npos) j = path.size();
    std::string part(path.substr(i, j - i));
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
        return false;
    }
    parts.push_back(std::move(part));
    i = j + 1;
  }
  return true;
}

// Records read at a full level (rc is the reading's code), fitted to the
// caller's buffer at a lower level.
template <class Full, class Out, class To>
APIRET FitLowered(APIRET rc, std::vector<Full>& all, To to, uint32_t buf, std::vector<Out>& out, uint32_t& read,
                  uint32_t& total) {
  out.clear();
  read = total = 0;
  if (rc) return rc;
  for (Full& r : all) out.push_back(to(r));
  return NetFitRecords(out, buf, read, total);
}

}  // namespace

APIRET SambaSharePlace(const std::vector<SHARE_INFO_2>& shares, std::string_view resource, std::string& share,
                       std::string& inside) {
  share.clear();
  inside.clear();
  std::string r(resource);
  for (char& c : r)
    if (c == '/') c = '\\';
  while (r.size() > 3 && r.back() == '\\') r.pop_back();
  if (r.size() < 2 || r[1] != ':') return ERROR_NOT_SUPPORTED;
  if (!std::isalpha(static_cast<unsigned char>(r[0]))) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> parts;
  if (r.size() > 2 && r[2] != '\\') return ERROR_INVALID_PARAMETER;
  if (r.size() > 3 && !PathParts(std::string_view(r).substr(3), parts)) return ERROR_INVALID_PARAMETER;
  size_t best = 0;
  bool found = false;
  for (const SHARE_INFO_2& s : shares) {
    if ((s.shi2_type & 0xFF) != STYPE_DISKTREE || s.shi2_path.empty()) continue;
    std::string dir = ServerDir(s.shi2_path);
    if (dir.size() < 2 || dir[1] != ':' || std::toupper(static_cast<unsigned char>(r[0])) != dir[0]) continue;
    std::vector<std::string> own;
    if (dir.size() > 3 && !PathParts(std::string_view(dir).substr(3), own)) continue;
    if (own.size() > parts.size() || (found && own.size() <= best)) continue;
    bool match = true;
    for (size_t i = 0; i < own.size() && match; ++i) match = NetUpper(parts[i]) == own[i];
    if (!match) continue;
    found = true;
    best = own.size();
    share = s.shi2_netname;
    inside.clear();
    for (size_t i = own.size(); i < parts.size(); ++i) inside += (inside.empty() ? "" : "\\") + parts[i];
  }
  return found ? NO_ERROR : ERROR_NOT_SUPPORTED;
}

uint32_t SambaMaskFromRights(uint16_t rights) {
  uint32_t m = 0;
  if (rights & ACCESS_READ) m |= NT_READ;
  if (rights & (ACCESS_WRITE | ACCESS_CREATE)) m |= NT_WRITE;
  if (rights & ACCESS_EXEC) m |= NT_EXECUTE;
  if (rights & ACCESS_DELETE) m |= NT_DELETE;
  if (rights & ACCESS_ATRIB) m |= NT_ATTRIB;
  if (rights & ACCESS_PERM) m |= NT_PERM;
  return m;
}

uint16_t SambaRightsFromMask(uint32_t mask) {
  if (mask & NT_GENERIC_ALL) mask |= NT_FULL;
  if (mask & NT_GENERIC_READ) mask |= NT_READ | NT_EXECUTE;
  if (mask & NT_GENERIC_WRITE) mask |= NT_WRITE | NT_ATTRIB;
  if (mask & NT_GENERIC_EXECUTE) mask |= NT_EXECUTE;
  uint16_t r = 0;
  if (mask & 0x1) r |= ACCESS_READ;
  if (mask & 0x2) r |= ACCESS_WRITE | ACCESS_CREATE;
  if (mask & 0x20) r |= ACCESS_EXEC;
  if (mask & 0x10000) r |= ACCESS_DELETE;
  if (mask & 0x100) r |= ACCESS_ATRIB;
  if (mask & 0x40000) r |= ACCESS_PERM;
  return r;
}

namespace {

class SambaBackend : public NetBackend, public NetAccessBackend {
 public:
  explicit SambaBackend(SambaConfig config) : config_(std::move(config)) {
    if (config_.helper.empty()) config_.helper = DefaultHelper();
  }

  bool AnswersFor(std::string_view server) override { return Find(server) != nullptr; }
  // The logons to a configured server's domain are checked by that server.
  bool ChecksLogonsFor(std::string_view domain) override {
    for (const SambaServer& c : config_.servers)
      if (SameName(c.domain, domain)) return true;
    return false;
  }

  // ---- server and workstation ----
  APIRET NetWkstaGetInfo(std::string_view server, uint32_t buf, WKSTA_INFO_10& info, uint32_t& avail) override {
    WireMessage r;
    if (APIRET rc = Ask(server, {"WKSTA"}, r)) return rc;
    WireReader v(r, 2);
    WKSTA_INFO_10 w;
    w.wki10_computername = v.Text();
    w.wki10_langroup = v.Text();
    w.wki10_ver_major = static_cast<uint8_t>(v.Number());
    w.wki10_ver_minor = static_cast<uint8_t>(v.Number());
    w.wki10_logon_domain = w.wki10_langroup;
    if (!v.ok()) return NERR_InternalError;
    return NetFitRecord(std::move(w), buf, info, avail);
  }
  APIRET NetServerGetInfo(std::string_view server, uint32_t buf, SERVER_INFO_2& info, uint32_t& avail) override {
    SERVER_INFO_2 s;
    if (APIRET rc = ServerInfo(server, s)) return rc;
    return NetFitRecord(std::move(s), buf, info, avail);
  }
  // No browsing: the servers of the configuration in the domain asked for.
  APIRET NetServerEnum2(std::string_view server, uint32_t buf, uint32_t typeMask, std::string_view domain,
                        std::vector<SERVER_INFO_2>& out, uint32_t& read, uint32_t& total) override {
    out.clear();
    read = total = 0;
    const SambaServer* self = Find(server);
    if (!self) return ERROR_BAD_NETPATH;
    std::string want = domain.empty() ? self->domain : NetUpper(domain);
    for (const SambaServer& s : config_.servers) {
      if (s.domain != want) continue;
      SERVER_INFO_2 i;
      if (ServerInfo(s.name, i) != NO_ERROR) continue;
      if (typeMask != 0 && typeMask != 0xFFFFFFFFu && (i.sv2_type & typeMask) == 0) continue;
      out.push_back(std::move(i));
    }
    return NetFitRecords(out, buf, read, total);
  }
  // Every configured server is a domain controller of its domain.  Asked
  // of no server, the domain is looked for among all of them.
  APIRET NetGetDCName(std::string_view server, std::string_view domain, uint32_t buf, std::string& dc) override {
    const SambaServer* self = Find(server);
    if (!self && !NetBareServer(server).empty()) return ERROR_BAD_NETPATH;
    if (!self && domain.empty()) return NERR_DCNotFound;
    std::string want = domain.empty() ? self->domain : NetUpper(domain);
    for (const SambaServer& s : config_.servers) {
      if (s.domain != want) continue;
      std::string name = "\\\\" + s.name;
      if (name.size() + 1 > buf) return NERR_BufTooSmall;
      dc = name;
      return NO_ERROR;
    }
    return NERR_DCNotFound;
  }
  APIRET NetServerDiskEnum(std::string_view server, uint32_t buf, std::vector<std::string>& drives, uint32_t& read,
                           uint32_t& total) override {
    drives.clear();
    read = total = 0;
    WireMessage r;
    if (APIRET rc = Ask(server, {"DISKENUM"}, r)) return rc;
    WireReader v(r, 2);
    uint32_t n = v.Number();
    for (uint32_t i = 0; i < n && v.ok(); ++i) drives.push_back(v.Text());
    if (!v.ok()) return NERR_InternalError;
    total = n;
    uint64_t used = 0;
    size_t keep = 0;
    for (; keep < drives.size(); ++keep) {
      used += drives[keep].size() + 1;
      if (used > buf) break;
    }
    drives.resize(keep);
    read = static_cast<uint32_t>(keep);
    return read < total ? ERROR_MORE_DATA : NO_ERROR;
  }

  // ---- users ----
  APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_0>& out, uint32_t& read,
                     uint32_t& total) override {
    out.clear();
    read = total = 0;
    WireMessage r;
    if (APIRET rc = Ask(server, {"USERENUM", "0"}, r)) return rc;
    WireReader v(r, 2);
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) out.push_back({v.Text()});
    if (!v.ok()) return NERR_InternalError;
    return NetFitRecords(out, buf, read, total);
  }
  APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_10>& out, uint32_t& read,
                     uint32_t& total) override {
    out.clear();
    read = total = 0;
    WireMessage r;
    if (APIRET rc = Ask(server, {"USERENUM", "10"}, r)) return rc;
    WireReader v(r, 2);
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) {
      USER_INFO_10 u;
      u.usri10_name = v.Text();
      u.usri10_comment = v.Text();
      u.usri10_usr_comment = v.Text();
      u.usri10_full_name = v.Text();
      out.push_back(std::move(u));
    }
    if (!v.ok()) return NERR_InternalError;
    Remember(server, out);
    return NetFitRecords(out, buf, read, total);
  }
  APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_10& info,
                        uint32_t& avail) override {
    USER_INFO_10 known;
    if (Recall(server, user, known)) return NetFitRecord(std::move(known), buf, info, avail);
    USER_INFO_2 u;
    if (APIRET rc = UserRead(server, user, u)) return rc;
    USER_INFO_10 t{u.usri2_name, u.usri2_comment, u.usri2_usr_comment, u.usri2_full_name};
    return NetFitRecord(std::move(t), buf, info, avail);
  }
  APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_2& info,
                        uint32_t& avail) override {
    USER_INFO_2 u;
    if (APIRET rc = UserRead(server, user, u)) return rc;
    return NetFitRecord(std::move(u), buf, info, avail);
  }
  APIRET NetUserAdd(std::string_view server, const USER_INFO_2& info, uint32_t buf) override {
    if (buf < USER_INFO_2_SIZE) return NERR_BufTooSmall;
    if (info.usri2_name.empty() || info.usri2_name.size() > UNLEN) return NERR_BadUsername;
    std::string password = info.usri2_password == USER_PASSWORD_KEEP ? std::string() : info.usri2_password;
    WireMessage req{"USERADD", info.usri2_name};
    UserFields(info, password, false, req);
    WireMessage r;
    APIRET rc = Ask(server, req, r);
    NetWipe(password);
    for (auto& f : req) NetWipe(f);
    if (rc) return rc;
    // The server keeps an administrator's rights in its group.
    if (info.usri2_priv == USER_PRIV_ADMIN) {
      if (APIRET g = Ask(server, {"GROUPADDUSER", "Domain Admins", info.usri2_name}, r)) {
        Ask(server, {"USERDEL", info.usri2_name}, r);
        return g;
      }
    }
    return NO_ERROR;
  }
  APIRET NetUserSetInfo(std::string_view server, std::string_view user, const USER_INFO_2& info, uint32_t buf,
                        uint32_t parmnum) override {
    if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
    if (buf < USER_INFO_2_SIZE) return NERR_BufTooSmall;
    bool keep = info.usri2_password == USER_PASSWORD_KEEP;
    std::string password = keep ? std::string() : info.usri2_password;
    WireMessage req{"USERSET", std::string(user)};
    UserFields(info, password, keep, req);
    WireMessage r;
    APIRET rc = Ask(server, req, r);
    NetWipe(password);
    for (auto& f : req) NetWipe(f);
    return rc;
  }
  APIRET NetUserSetInfo(std::string_view server, std::string_view user, uint32_t parmnum, uint32_t value) override {
    if (parmnum != USER_PASSWORD_EXPIRED_PARMNUM || value > 1) return ERROR_INVALID_PARAMETER;
    WireMessage r;
    return Ask(server, {"USEREXPIRE", std::string(user), Num(value)}, r);
  }
  APIRET NetUserDel(std::string_view server, std::string_view user) override {
    WireMessage r;
    return Ask(server, {"USERDEL", std::string(user)}, r);
  }
  APIRET NetUserGetGroups(std::string_view server, std::string_view user, uint32_t buf, std::vector<GROUP_INFO_0>& out,
                          uint32_t& read, uint32_t& total) override {
    return NamesAs(server, {"USERGROUPS", std::string(user)}, buf, out, read, total);
  }
  // The server refuses a whole new list (it would drop the primary group),
  // so the difference is added and removed group by group; the primary
  // group stays.
  APIRET NetUserSetGroups(std::string_view server, std::string_view user, const std::vector<GROUP_INFO_0>& groups,
                          uint32_t buf, uint32_t count) override {
    return SetMembers(server, std::string(user), groups, buf, count, true);
  }
  // The old password is proved by a logon as the user (one that must
  // change its password has proved it too); the new one is then set.
  APIRET NetUserPasswordSet(std::string_view server, std::string_view user, std::string_view oldPassword,
                            std::string_view newPassword) override {
    const SambaServer* s = Find(server);
    if (!s) return ERROR_BAD_NETPATH;
    WireMessage r;
    APIRET rc = Ask(server, {"LOGON", s->domain, std::string(user), std::string(oldPassword)}, r);
    if (rc != NO_ERROR && rc != NERR_PasswordExpired) return rc;
    return Ask(server, {"USERPASSWORD", std::string(user), std::string(newPassword)}, r);
  }
  APIRET NetUserModalsGet(std::string_view server, uint32_t buf, USER_MODALS_INFO_0& info, uint32_t& avail) override {
    WireMessage r;
    if (APIRET rc = Ask(server, {"MODALSGET"}, r)) return rc;
    WireReader v(r, 2);
    USER_MODALS_INFO_0 m;
    m.usrmod0_min_passwd_len = Clamp16(v.Number());
    m.usrmod0_max_passwd_age = v.Number();
    m.usrmod0_min_passwd_age = v.Number();
    m.usrmod0_force_logoff = v.Number();
    m.usrmod0_password_hist_len = Clamp16(v.Number());
    if (!v.ok()) return NERR_InternalError;
    return NetFitRecord(std::move(m), buf, info, avail);
  }
  APIRET NetUserModalsSet(std::string_view server, const USER_MODALS_INFO_0& info, uint32_t buf) override {
    if (buf < USER_MODALS_INFO_0_SIZE) return NERR_BufTooSmall;
    WireMessage r;
    return Ask(server, {"MODALSSET", Num(info.usrmod0_min_passwd_len), Num(info.usrmod0_max_passwd_age),
                        Num(info.usrmod0_min_passwd_age), Num(info.usrmod0_force_logoff),
                        Num(info.usrmod0_password_hist_len)},
               r);
  }

  // ---- groups ----
  APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_0>& out, uint32_t& read,
                      uint32_t& total) override {
    std::vector<GROUP_INFO_1> all;
    return FitLowered(Groups(server, all), all, [](GROUP_INFO_1& g) { return GROUP_INFO_0{std::move(g.grpi1_name)}; }, buf,
                      out, read, total);
  }
  APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_1>& out, uint32_t& read,
                      uint32_t& total) override {
    out.clear();
    read = total = 0;
    if (APIRET rc = Groups(server, out)) return rc;
    return NetFitRecords(out, buf, read, total);
  }
  APIRET NetGroupGetInfo(std::string_view server, std::string_view group, uint32_t buf, GROUP_INFO_1& info,
                         uint32_t& avail) override {
    std::vector<GROUP_INFO_1> all;
    if (APIRET rc = Groups(server, all)) return rc;
    for (auto& g : all)
      if (SameName(g.grpi1_name, group)) return NetFitRecord(std::move(g), buf, info, avail);
    return NERR_GroupNotFound;
  }
  APIRET NetGroupAdd(std::string_view server, const GROUP_INFO_1& info, uint32_t buf) override {
    if (buf < GROUP_INFO_1_SIZE) return NERR_BufTooSmall;
    if (info.grpi1_name.empty() || info.grpi1_name.size() > GNLEN) return ERROR_INVALID_PARAMETER;
    WireMessage r;
    return Ask(server, {"GROUPADD", info.grpi1_name, info.grpi1_comment}, r);
  }
  APIRET NetGroupSetInfo(std::string_view server, std::string_view group, const GROUP_INFO_1& info, uint32_t buf,
                         uint32_t parmnum) override {
    if (parmnum != PARMNUM_ALL && parmnum != 2) return ERROR_INVALID_PARAMETER;
    if (buf < GROUP_INFO_1_SIZE && parmnum == PARMNUM_ALL) return NERR_BufTooSmall;
    WireMessage r;
    return Ask(server, {"GROUPSET", std::string(group), info.grpi1_comment}, r);
  }
  APIRET NetGroupDel(std::string_view server, std::string_view group) override {
    WireMessage r;
    return Ask(server, {"GROUPDEL", std::string(group)}, r);
  }
  APIRET NetGroupAddUser(std::string_view server, std::string_view group, std::string_view user) override {
    WireMessage r;
    return Ask(server, {"GROUPADDUSER", std::string(group), std::string(user)}, r);
  }
  APIRET NetGroupDelUser(std::string_view server, std::string_view group, std::string_view user) override {
    WireMessage r;
    return Ask(server, {"GROUPDELUSER", std::string(group), std::string(user)}, r);
  }
  APIRET NetGroupGetUsers(std::string_view server, std::string_view group, uint32_t buf, std::vector<USER_INFO_0>& out,
                          uint32_t& read, uint32_t& total) override {
    return NamesAs(server, {"GROUPUSERS", std::string(group)}, buf, out, read, total);
  }
  APIRET NetGroupSetUsers(std::string_view server, std::string_view group, const std::vector<USER_INFO_0>& users,
                          uint32_t buf, uint32_t count) override {
    return SetMembers(server, std::string(group), users, buf, count, false);
  }

  // ---- shares ----
  APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_0>& out, uint32_t& read,
                      uint32_t& total) override {
    std::vector<SHARE_INFO_2> all;
    return FitLowered(Shares(server, all), all, [](SHARE_INFO_2& s) { return SHARE_INFO_0{std::move(s.shi2_netname)}; }, buf,
                      out, read, total);
  }
  APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_1>& out, uint32_t& read,
                      uint32_t& total) override {
    std::vector<SHARE_INFO_2> all;
    return FitLowered(
        Shares(server, all), all,
        [](SHARE_INFO_2& s) { return SHARE_INFO_1{std::move(s.shi2_netname), s.shi2_type, std::move(s.shi2_remark)}; }, buf,
        out, read, total);
  }
  APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_2>& out, uint32_t& read,
                      uint32_t& total) override {
    out.clear();
    read = total = 0;
    if (APIRET rc = Shares(server, out)) return rc;
    return NetFitRecords(out, buf, read, total);
  }
  APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_0& info,
                         uint32_t& avail) override {
    SHARE_INFO_2 s;
    if (APIRET rc = ShareRead(server, netname, s)) return rc;
    return NetFitRecord(SHARE_INFO_0{s.shi2_netname}, buf, info, avail);
  }
  APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_1& info,
                         uint32_t& avail) override {
    SHARE_INFO_2 s;
    if (APIRET rc = ShareRead(server, netname, s)) return rc;
    return NetFitRecord(SHARE_INFO_1{s.shi2_netname, s.shi2_type, s.shi2_remark}, buf, info, avail);
  }
  APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_2& info,
                         uint32_t& avail) override {
    SHARE_INFO_2 s;
    if (APIRET rc = ShareRead(server, netname, s)) return rc;
    return NetFitRecord(std::move(s), buf, info, avail);
  }
  APIRET NetShareAdd(std::string_view server, const SHARE_INFO_2& info, uint32_t buf) override {
    if (buf < SHARE_INFO_2_SIZE) return NERR_BufTooSmall;
    if (info.shi2_netname.empty() || info.shi2_netname.size() > NNLEN) return ERROR_INVALID_PARAMETER;
    if (info.shi2_type != STYPE_DISKTREE) return NERR_NotSupported;
    WireMessage r;
    return Ask(server, ShareRequest("SHAREADD", info), r);
  }
  APIRET NetShareSetInfo(std::string_view server, std::string_view netname, const SHARE_INFO_2& info, uint32_t buf,
                         uint32_t parmnum) override {
    if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
    if (buf < SHARE_INFO_2_SIZE) return NERR_BufTooSmall;
    SHARE_INFO_2 s = info;
    s.shi2_netname = std::string(netname);
    WireMessage r;
    return Ask(server, ShareRequest("SHARESET", s), r);
  }
  APIRET NetShareDel(std::string_view server, std::string_view netname, uint32_t) override {
    WireMessage r;
    return Ask(server, {"SHAREDEL", std::string(netname)}, r);
  }

  // ---- sessions and open files ----
  APIRET NetSessionEnum(std::string_view server, uint32_t buf, std::vector<SESSION_INFO_2>& out, uint32_t& read,
                        uint32_t& total) override {
    out.clear();
    read = total = 0;
    WireMessage r;
    if (APIRET rc = Ask(server, {"SESSENUM"}, r)) return rc;
    WireReader v(r, 2);
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) {
      SESSION_INFO_2 s;
      s.sesi2_cname = v.Text();
      s.sesi2_username = AccountPart(v.Text());
      s.sesi2_num_opens = Clamp16(v.Number());
      uint32_t t = v.Number();
      s.sesi2_time = t == 0xFFFFFFFFu ? 0 : t;   // a server that does not count says all ones
      uint32_t idle = v.Number();
      s.sesi2_idle_time = idle == 0xFFFFFFFFu ? 0 : idle;
      s.sesi2_user_flags = v.Number();
      out.push_back(std::move(s));
    }
    if (!v.ok()) return NERR_InternalError;
    return NetFitRecords(out, buf, read, total);
  }
  APIRET NetSessionDel(std::string_view server, std::string_view client, uint32_t) override {
    WireMessage r;
    APIRET rc = Ask(server, {"SESSDEL", std::string(client)}, r);
    return rc == ERROR_INVALID_PARAMETER ? NERR_ClientNameNotFound : rc;
  }
  // Samba answers placeholders for connections: there is nothing true to show.
  APIRET NetConnectionEnum(std::string_view server, std::string_view, uint32_t, std::vector<CONNECTION_INFO_1>& out,
                           uint32_t& read, uint32_t& total) override {
    out.clear();
    read = total = 0;
    return Find(server) ? NERR_NotSupported : ERROR_BAD_NETPATH;
  }
  APIRET NetFileEnum2(std::string_view server, std::string_view basePath, std::string_view user, uint32_t buf,
                      std::vector<FILE_INFO_2>& out, uint32_t& read, uint32_t& total, FRK& resume) override {
    out.clear();
    read = total = 0;
    std::vector<FILE_INFO_3> all;
    if (APIRET rc = Files(server, basePath, user, all)) return rc;
    std::sort(all.begin(), all.end(), [](const FILE_INFO_3& a, const FILE_INFO_3& b) { return a.fi3_id < b.fi3_id; });
    for (const auto& f : all)
      if (f.fi3_id > resume.value) out.push_back({f.fi3_id});
    APIRET rc = NetFitRecords(out, buf, read, total);
    if (!out.empty()) resume.value = out.back().fi2_id;
    return rc;
  }
  // The server has no single-file read: the file is found in the list.
  APIRET NetFileGetInfo2(std::string_view server, uint32_t fileId, uint32_t buf, FILE_INFO_3& info,
                         uint32_t& avail) override {
    avail = 0;
    std::vector<FILE_INFO_3> all;
    if (APIRET rc = Files(server, "", "", all)) return rc;
    for (auto& f : all)
      if (f.fi3_id == fileId) return NetFitRecord(std::move(f), buf, info, avail);
    return NERR_FileIdNotFound;
  }
  // The server closes the file in the process that serves the client,
  // a moment later: the call returns once the list no longer has it (or
  // after two seconds), so the next list is right.
  APIRET NetFileClose2(std::string_view server, uint32_t fileId) override {
    WireMessage r;
    if (APIRET rc = Ask(server, {"FILECLOSE", Num(fileId)}, r)) return rc;
    for (int i = 0; i < 20; ++i) {
      std::vector<FILE_INFO_3> all;
      if (Files(server, "", "", all) != NO_ERROR) break;
      if (std::none_of(all.begin(), all.end(), [&](const FILE_INFO_3& f) { return f.fi3_id == fileId; })) break;
      usleep(100 * 1000);
    }
    return NO_ERROR;
  }

  // ---- what belongs to the workstation, or has no counterpart ----
  APIRET NetUseAdd(std::string_view server, const USE_INFO_1&, uint32_t) override { return Unsupported(server); }
  APIRET NetUseDel(std::string_view server, std::string_view, uint16_t) override { return Unsupported(server); }
  APIRET NetUseEnum(std::string_view server, uint32_t, std::vector<USE_INFO_1>& out, uint32_t& read,
                    uint32_t& total) override {
    out.clear();
    read = total = 0;
    return Unsupported(server);
  }
  APIRET NetUseGetInfo(std::string_view server, std::string_view, uint32_t, USE_INFO_0&, uint32_t& avail) override {
    avail = 0;
    return Unsupported(server);
  }
  APIRET NetUseGetInfo(std::string_view server, std::string_view, uint32_t, USE_INFO_1&, uint32_t& avail) override {
    avail = 0;
    return Unsupported(server);
  }
  // Checks the user's logon at a server of the domain (an SMB session set
  // up as the user) and reports the account.  Nothing is kept here: the
  // workstation's own backend asks this and records the logon (and ends
  // it at a logoff).
  APIRET NetWkstaSetUID2(std::string_view domain, std::string_view user, std::string_view password, uint16_t,
                         uint32_t buf, USER_LOGON_INFO_1& info, uint32_t& avail) override {
    avail = 0;
    const SambaServer* s = nullptr;
    for (const SambaServer& c : config_.servers)
      if (SameName(c.domain, domain)) {
        s = &c;
        break;
      }
    if (!s) return NERR_DCNotFound;
    if (user.empty()) return NERR_NotSupported;
    WireMessage r;
    APIRET rc = Ask(s->name, {"LOGON", s->domain, std::string(user), std::string(password)}, r);
    USER_LOGON_INFO_1 l;
    l.usrlog1_eff_name = NetUpper(user);
    l.usrlog1_logon_server = "\\\\" + s->name;
    if (rc == NERR_PasswordExpired) {
      l.usrlog1_code = static_cast<uint16_t>(NERR_PasswordExpired);
      info = l;
      return rc;
    }
    if (rc) return rc;
    USER_INFO_2 u;
    if (UserRead(s->name, user, u) == NO_ERROR) {
      l.usrlog1_priv = u.usri2_priv;
      l.usrlog1_auth_flags = u.usri2_auth_flags;
      l.usrlog1_num_logons = u.usri2_num_logons;
      l.usrlog1_bad_pw_count = u.usri2_bad_pw_count;
      l.usrlog1_last_logon = u.usri2_last_logon;
    }
    return NetFitRecord(std::move(l), buf, info, avail);
  }
  APIRET NetServerAdminCommand(std::string_view server, std::string_view, uint16_t& result, uint32_t, std::string& output,
                               uint32_t& outLen, uint32_t& totalLen) override {
    result = 0;
    output.clear();
    outLen = totalLen = 0;
    return Unsupported(server);
  }
  // A domain logon is checked as NetWkstaSetUID2 checks it and answered
  // in the logon manager's codes; the server keeps no logon list for it.
  APIRET UpmLogon(std::string_view user, std::string_view password, std::string_view remoteName, uint16_t remoteType,
                  uint16_t) override {
    if (remoteType != UPM_DOMAIN || user.empty()) return UPM_BAD_TYPE;
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    APIRET rc = NetWkstaSetUID2(remoteName, user, password, WKSTA_FORCE, UINT32_MAX, info, avail);
    if (rc == NO_ERROR) return NO_ERROR;
    if (rc == NERR_PasswordExpired) return UPM_PASSWORD_EXP;
    if (rc == ERROR_BAD_NETPATH || rc == NERR_DCNotFound || rc == NERR_InternalError || rc == ERROR_INTERRUPT)
      return UPM_UNAVAIL;
    return UPM_BAD_PASSWORD;
  }
  APIRET UpmLogoff(std::string_view, std::string_view, uint16_t) override { return NERR_NotSupported; }
  APIRET UpmGetLogons(uint16_t, uint32_t, std::vector<UPM_USER_LOGON>& out, uint32_t& count, uint32_t& avail) override {
    out.clear();
    count = avail = 0;
    return NERR_NotSupported;
  }
  // The file service does not reach a real server's shares through this
  // backend: they are the requester's business.
  APIRET ResolveUnc(std::string_view, std::string_view, std::string&) override { return ERROR_BAD_NETPATH; }
  APIRET OpenFileAdd(std::string_view, std::string_view, std::string_view, uint16_t, uint32_t& fileId) override {
    fileId = 0;
    return NERR_NotSupported;
  }
  APIRET OpenFileRemove(std::string_view, uint32_t) override { return NERR_NotSupported; }
  bool OpenFileStillOpen(std::string_view, uint32_t) override { return false; }

  // ---- permissions of shares, files and directories ----
  // A resource is reached when it lies in a disk share's directory tree.
  // The share's own directory has the share's descriptor as its ACL (a
  // descriptor that lets everyone do everything is no ACL, as the server
  // keeps none then).  A file or directory below it has its own
  // descriptor, reached through the share: its ACL is the explicit
  // allowing entries that apply to it, and one without such entries has
  // none.  Anything else (a directory no share holds, the \\PRINT, \\PIPE
  // and \\COMM resources) and the size limits are not reached.
  NetAccessBackend* Access() override { return this; }

  APIRET NetAccessGetInfo(std::string_view server, std::string_view resource, uint32_t buf, ACCESS_INFO_1& info,
                          uint32_t& avail) override {
    avail = 0;
    Place at;
    if (APIRET rc = PlaceOf(server, resource, at)) return rc;
    ACCESS_INFO_1 a;
    if (APIRET rc = ReadAcl(server, at, a)) return rc;
    a.acc1_resource_name = std::string(resource);
    return NetFitRecord(std::move(a), buf, info, avail);
  }
  APIRET NetAccessSetInfo(std::string_view server, std::string_view resource, const ACCESS_INFO_1& info, uint32_t,
                          uint32_t parmnum) override {
    if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
    Place at;
    if (APIRET rc = PlaceOf(server, resource, at)) return rc;
    ACCESS_INFO_1 old;
    if (APIRET rc = ReadAcl(server, at, old)) return rc;
    return WriteAcl(server, at, info.acc1_list);
  }
  // A file that is not there cannot hold an ACL: its path's code.
  APIRET NetAccessAdd(std::string_view server, const ACCESS_INFO_1& info, uint32_t) override {
    Place at;
    if (APIRET rc = PlaceOf(server, info.acc1_resource_name, at)) return rc;
    ACCESS_INFO_1 old;
    APIRET rc = ReadAcl(server, at, old, true);
    if (rc == NO_ERROR) return NERR_ResourceExists;
    if (rc != NERR_ACFNotFound) return rc;
    return WriteAcl(server, at, info.acc1_list);
  }
  // A share gets the descriptor of a share nobody set one for back; a file
  // or directory loses its explicit allowing entries and keeps what it
  // inherits (or, with nothing inherited, gets what its directory passes
  // on to new files).
  APIRET NetAccessDel(std::string_view server, std::string_view resource) override {
    Place at;
    if (APIRET rc = PlaceOf(server, resource, at)) return rc;
    ACCESS_INFO_1 old;
    if (APIRET rc = ReadAcl(server, at, old)) return rc;
    WireMessage r;
    if (at.inside.empty()) return Ask(server, {"SHARESECSET", at.share, "1", EVERYONE_SID, Num(NT_FULL)}, r);
    return Ask(server, {"FILESECSET", at.share, at.inside, "del", "0"}, r);
  }
  // The shared directories at and below base that have an ACL; names
  // relative to base ("" for base itself, else "\\" and the rest).  Files
  // and directories inside the shares are not listed: finding those with
  // entries of their own would read the descriptor of every one.
  APIRET NetAccessEnum(std::string_view server, std::string_view base, bool recursive, uint32_t buf,
                       std::vector<ACCESS_INFO_1>& out, uint32_t& read, uint32_t& total) override {
    out.clear();
    read = total = 0;
    std::vector<SHARE_INFO_2> shares;
    if (APIRET rc = Shares(server, shares)) return rc;
    const std::string root = ServerDir(base);
    std::vector<std::string> seen;
    for (const SHARE_INFO_2& s : shares) {
      if ((s.shi2_type & 0xFF) != STYPE_DISKTREE || s.shi2_path.empty()) continue;
      std::string dir = ServerDir(s.shi2_path);
      if (std::find(seen.begin(), seen.end(), dir) != seen.end()) continue;
      std::string rel;
      if (dir == root) {
        rel = "";
      } else if (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 &&
                 (dir[root.size()] == '\\' || root.back() == '\\' || root.back() == ':')) {
        rel = dir.substr(root.size());
        if (rel[0] != '\\') rel.insert(rel.begin(), '\\');
        if (!recursive && rel.find('\\', 1) != std::string::npos) continue;
      } else {
        continue;
      }
      seen.push_back(dir);
      ACCESS_INFO_1 a;
      APIRET rc = ShareAcl(server, s.shi2_netname, a);
      if (rc == NERR_ACFNotFound) continue;
      if (rc) return rc;
      a.acc1_resource_name = rel;
      out.push_back(std::move(a));
    }
    return NetFitRecords(out, buf, read, total);
  }
  // The user's own entry, else the union of the entries of its groups
  // (Everyone among them).  A share without an ACL lets everyone in; a
  // file or directory counts its inherited entries with its own.
  APIRET NetAccessGetUserPerms(std::string_view server, std::string_view user, std::string_view resource,
                               uint16_t& perms) override {
    perms = 0;
    Place at;
    if (APIRET rc = PlaceOf(server, resource, at)) return rc;
    ACCESS_INFO_1 a;
    if (at.inside.empty()) {
      APIRET rc = ShareAcl(server, at.share, a);
      if (rc == NERR_ACFNotFound) {
        perms = ACCESS_RIGHTS;
        return NO_ERROR;
      }
      if (rc) return rc;
    } else if (APIRET rc = FileAcl(server, at, a, true)) {
      return rc;
    }
    for (const ACCESS_LIST& e : a.acc1_list)
      if (!(e.acl_access & ACCESS_GROUP) && SameName(e.acl_ugname, user)) {
        perms = e.acl_access & ACCESS_RIGHTS;
        return NO_ERROR;
      }
    WireMessage g;
    if (APIRET grc = Ask(server, {"USERGROUPS", std::string(user)}, g)) return grc;
    WireReader v(g, 2);
    std::vector<std::string> groups{"Everyone"};
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) groups.push_back(v.Text());
    for (const ACCESS_LIST& e : a.acc1_list)
      if (e.acl_access & ACCESS_GROUP)
        for (const std::string& name : groups)
          if (SameName(e.acl_ugname, name)) perms |= e.acl_access & ACCESS_RIGHTS;
    return NO_ERROR;
  }
  APIRET NetDASDGetInfo(std::string_view server, std::string_view, bool, uint32_t, DASD_INFO_0&, uint32_t& avail) override {
    avail = 0;
    return NoPart(server);
  }
  APIRET NetDASDSetInfo(std::string_view server, const DASD_INFO_0&, uint32_t) override { return NoPart(server); }
  APIRET NetDASDAdd(std::string_view server, const DASD_INFO_0&, uint32_t) override { return NoPart(server); }
  APIRET NetDASDDel(std::string_view server, std::string_view) override { return NoPart(server); }
  APIRET NetDASDEnum(std::string_view server, std::string_view, uint32_t, std::vector<DASD_INFO_0>& out, uint32_t& read,
                     uint32_t& total) override {
    out.clear();
    read = total = 0;
    return NoPart(server);
  }
  // The file service reaches no share of a real server (ResolveUnc), so
  // it never asks these.
  APIRET FileRightsCheck(std::string_view server, std::string_view, std::string_view, uint32_t) override {
    return NoPart(server);
  }
  APIRET FileSpaceCheck(std::string_view server, std::string_view, std::string_view, uint64_t) override {
    return NoPart(server);
  }

 private:
  struct Link {
    std::unique_ptr<SambaHelper> helper;
    std::string password;   // kept for restarts of the helper
    bool havePassword = false;
  };

  const SambaServer* Find(std::string_view server) const {
    std::string bare = NetUpper(NetBareServer(server));
    for (const SambaServer& s : config_.servers)
      if (s.name == bare) return &s;
    return nullptr;
  }

  // The last list with details of each server, for a few seconds: a list
  // that did not fit its buffer is completed with one query per account,
  // which the list just read answers.  Any change sent to the server
  // forgets it.
  static constexpr auto LIST_KEPT = std::chrono::seconds(5);
  struct KnownUsers {
    std::map<std::string, USER_INFO_10> byName;   // upper-case names
    std::chrono::steady_clock::time_point at;
  };
  void Remember(std::string_view server, const std::vector<USER_INFO_10>& users) {
    std::lock_guard<std::mutex> g(knownLock_);
    KnownUsers& k = known_[NetUpper(NetBareServer(server))];
    k.byName.clear();
    for (const USER_INFO_10& u : users) k.byName[NetUpper(u.usri10_name)] = u;
    k.at = std::chrono::steady_clock::now();
  }
  bool Recall(std::string_view server, std::string_view user, USER_INFO_10& out) {
    std::lock_guard<std::mutex> g(knownLock_);
    auto it = known_.find(NetUpper(NetBareServer(server)));
    if (it == known_.end() || std::chrono::steady_clock::now() - it->second.at > LIST_KEPT) return false;
    auto u = it->second.byName.find(NetUpper(user));
    if (u == it->second.byName.end()) return false;
    out = u->second;
    return true;
  }
  void Forget(const std::string& name) {
    std::lock_guard<std::mutex> g(knownLock_);
    known_.erase(name);
  }
  static bool OnlyReads(const std::string& op) {
    for (const char* r : {"WKSTA", "SERVER", "USERENUM", "USERGET", "USERGROUPS", "MODALSGET", "GROUPENUM", "GROUPUSERS",
                          "SHAREENUM", "SHAREGET", "FILEENUM", "SESSENUM", "DISKENUM", "LOGON", "SHARESECGET",
                          "FILESECGET"})
      if (op == r) return true;
    return false;
  }

  APIRET Unsupported(std::string_view server) const { return Find(server) ? NERR_NotSupported : ERROR_BAD_NETPATH; }
  // What the seam answers for a part a backend does not have.
  APIRET NoPart(std::string_view server) const { return Find(server) ? ERROR_NOT_SUPPORTED : ERROR_BAD_NETPATH; }

  // Where a resource lies: a share, and the path inside it ("" for the
  // share's own directory).
  struct Place {
    std::string share;
    std::string inside;
  };
  APIRET PlaceOf(std::string_view server, std::string_view resource, Place& at) {
    if (!Find(server)) return ERROR_BAD_NETPATH;
    // A name that could leave a share, or one of no drive, is answered
    // before anything is asked.
    if (APIRET rc = SambaSharePlace({}, resource, at.share, at.inside);
        rc == ERROR_INVALID_PARAMETER || resource.size() < 2 || resource[1] != ':')
      return rc;
    std::vector<SHARE_INFO_2> shares;
    if (APIRET rc = Shares(server, shares)) return rc;
    return SambaSharePlace(shares, resource, at.share, at.inside);
  }

  // The ACL of a place: NERR_ACFNotFound when it has none, also for a
  // file that is not there (missing: its own code instead).
  APIRET ReadAcl(std::string_view server, const Place& at, ACCESS_INFO_1& a, bool missing = false) {
    if (at.inside.empty()) return ShareAcl(server, at.share, a);
    APIRET rc = FileAcl(server, at, a, false);
    if (!missing && (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)) return NERR_ACFNotFound;
    if (rc == NO_ERROR && a.acc1_list.empty()) return NERR_ACFNotFound;
    return rc;
  }

  // The allowing entries that apply to a file or directory: its own, and
  // with inherited those it inherits as well.
  APIRET FileAcl(std::string_view server, const Place& at, ACCESS_INFO_1& a, bool inherited) {
    WireMessage r;
    if (APIRET rc = Ask(server, {"FILESECGET", at.share, at.inside}, r)) return rc;
    WireReader v(r, 2);
    a = ACCESS_INFO_1{};
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) {
      ACCESS_LIST e;
      e.acl_ugname = v.Text();
      bool group = v.Number() != 0;
      e.acl_access = static_cast<uint16_t>(SambaRightsFromMask(v.Number()) | (group ? ACCESS_GROUP : 0));
      if (v.Number() == 0 || inherited) a.acc1_list.push_back(std::move(e));
    }
    return v.ok() ? NO_ERROR : NERR_InternalError;
  }

  // The allowing entries of a share's descriptor; NERR_ACFNotFound
  // when it lets everyone do everything (or allows nothing at all).
  APIRET ShareAcl(std::string_view server, const std::string& share, ACCESS_INFO_1& a) {
    WireMessage r;
    if (APIRET rc = Ask(server, {"SHARESECGET", share}, r)) return rc;
    WireReader v(r, 2);
    a = ACCESS_INFO_1{};
    bool everyoneFull = false;
    uint32_t n = v.Number();
    for (uint32_t i = 0; i < n && v.ok(); ++i) {
      ACCESS_LIST e;
      e.acl_ugname = v.Text();
      bool group = v.Number() != 0;
      uint32_t mask = v.Number();
      e.acl_access = static_cast<uint16_t>(SambaRightsFromMask(mask) | (group ? ACCESS_GROUP : 0));
      if ((SameName(e.acl_ugname, "Everyone") || e.acl_ugname == EVERYONE_SID) &&
          (e.acl_access & ACCESS_RIGHTS) == ACCESS_RIGHTS)
        everyoneFull = true;
      a.acc1_list.push_back(std::move(e));
    }
    if (!v.ok()) return NERR_InternalError;
    if (a.acc1_list.empty() || (everyoneFull && a.acc1_list.size() == 1)) return NERR_ACFNotFound;
    return NO_ERROR;
  }

  // Replaces the allowing entries of a share's descriptor (an empty list
  // lets nobody in), or the explicit ones of a file or directory.
  APIRET WriteAcl(std::string_view server, const Place& at, const std::vector<ACCESS_LIST>& list) {
    if (list.size() > ACCESS_MAX_ENTRIES) return ERROR_INVALID_PARAMETER;
    WireMessage req{"SHARESECSET", at.share};
    if (!at.inside.empty()) req = {"FILESECSET", at.share, at.inside, "set"};
    req.push_back(Num(static_cast<int64_t>(list.size())));
    for (const ACCESS_LIST& e : list) {
      if (e.acl_ugname.empty()) return NERR_BadUsername;
      req.push_back(e.acl_ugname);
      req.push_back(Num(SambaMaskFromRights(e.acl_access & ACCESS_RIGHTS)));
    }
    WireMessage r;
    return Ask(server, req, r);
  }

  // The helper of a server, started with its account when it is not
  // running.
  APIRET Ready(const SambaServer& s, Link& link) {
    if (!link.havePassword) {
      std::string message;
      if (!s.credentials.empty()) {
        if (APIRET rc = SambaReadCredentials(s.credentials, link.password, message)) return rc;
      } else {
        SambaPasswordPrompt prompt;
        {
          std::lock_guard<std::mutex> g(hooksLock);
          prompt = passwordPrompt;
        }
        if (!prompt || !prompt(s, link.password)) return ERROR_INVALID_PASSWORD;
      }
      link.havePassword = true;
    }
    if (!link.helper) link.helper = std::make_unique<SambaHelper>(config_.helper);
    if (link.helper->Running()) return NO_ERROR;
    if (APIRET rc = link.helper->Start()) return rc;
    WireMessage r;
    WireMessage account{"ACCOUNT", s.host, s.domain, s.account, link.password};
    APIRET rc = link.helper->Call(account, r, config_.timeoutMs, nullptr);
    NetWipe(account[4]);
    if (rc) return rc;
    return Code(r);
  }

  static APIRET Code(const WireMessage& r) { return static_cast<APIRET>(std::strtoul(r[1].c_str(), nullptr, 10)); }

  // Sends [op, host, args...] to the server's helper; the reply's code, or
  // the helper's own failure.
  APIRET Ask(std::string_view server, const WireMessage& request, WireMessage& reply) {
    const SambaServer* s = Find(server);
    if (!s) return ERROR_BAD_NETPATH;
    if (!OnlyReads(request[0])) Forget(s->name);
    std::lock_guard<std::mutex> g(lock_);
    Link& link = links_[s->name];
    if (APIRET rc = Ready(*s, link)) return rc;
    WireMessage req;
    req.reserve(request.size() + 1);
    req.push_back(request[0]);
    req.push_back(s->host);
    req.insert(req.end(), request.begin() + 1, request.end());
    SambaProgress hook;
    {
      std::lock_guard<std::mutex> h(hooksLock);
      hook = progressHook;
    }
    SambaWait wait;
    wait.server = s->name;
    bool told = false;
    const auto sent = std::chrono::steady_clock::now();
    std::function<bool(uint64_t)> progress;
    if (hook)
      progress = [&](uint64_t records) {
        if (records != UINT64_MAX) wait.records = records;
        wait.waitedMs = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count());
        told = true;
        return hook(wait);
      };
    APIRET rc = link.helper->Call(req, reply, config_.timeoutMs, progress);
    if (told) {
      wait.done = true;
      hook(wait);
    }
    for (auto& f : req) NetWipe(f);
    if (rc) return rc;
    // A password the server refuses for the administrator is asked again
    // next time.
    APIRET code = Code(reply);
    if (code == ERROR_INVALID_PASSWORD && request[0] != "LOGON" && s->credentials.empty()) {
      NetWipe(link.password);
      link.havePassword = false;
      link.helper->Stop();
    }
    return code;
  }

  APIRET ServerInfo(std::string_view server, SERVER_INFO_2& s) {
    WireMessage r;
    if (APIRET rc = Ask(server, {"SERVER"}, r)) return rc;
    WireReader v(r, 2);
    s.sv2_name = v.Text();
    s.sv2_version_major = static_cast<uint8_t>(v.Number());
    s.sv2_version_minor = static_cast<uint8_t>(v.Number());
    // The AD DC leaves its controller bit out; every configured server is
    // the controller its domain's NetGetDCName names.
    s.sv2_type = v.Number() | SV_TYPE_DOMAIN_CTRL;
    s.sv2_comment = v.Text();
    return v.ok() ? NO_ERROR : NERR_InternalError;
  }

  APIRET NameList(std::string_view server, const WireMessage& request, std::vector<std::string>& names) {
    WireMessage r;
    if (APIRET rc = Ask(server, request, r)) return rc;
    WireReader v(r, 2);
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) names.push_back(v.Text());
    return v.ok() ? NO_ERROR : NERR_InternalError;
  }

  // A list of names (groups of a user, members of a group) as records of
  // one name each, fitted to the buffer.
  template <typename R>
  APIRET NamesAs(std::string_view server, const WireMessage& request, uint32_t buf, std::vector<R>& out, uint32_t& read,
                 uint32_t& total) {
    out.clear();
    read = total = 0;
    std::vector<std::string> names;
    if (APIRET rc = NameList(server, request, names)) return rc;
    for (auto& n : names) out.push_back(R{std::move(n)});
    return NetFitRecords(out, buf, read, total);
  }

  // The first count records of list become the groups of a user (byUser)
  // or the members of a group.
  template <typename R>
  APIRET SetMembers(std::string_view server, const std::string& who, const std::vector<R>& list, uint32_t buf,
                    uint32_t count, bool byUser) {
    if (count > list.size()) return ERROR_INVALID_PARAMETER;
    if (static_cast<uint64_t>(count) * NetRecordSize(R{}) > buf) return NERR_BufTooSmall;
    std::vector<std::string> now;
    if (APIRET rc = NameList(server, {byUser ? "USERGROUPS" : "GROUPUSERS", who}, now)) return rc;
    std::vector<std::string> want;
    for (uint32_t i = 0; i < count; ++i) want.push_back(NameOf(list[i]));
    return Reconcile(server, who, now, want, byUser);
  }
  static const std::string& NameOf(const GROUP_INFO_0& g) { return g.grpi0_name; }
  static const std::string& NameOf(const USER_INFO_0& u) { return u.usri0_name; }

  // Adds and removes memberships until who (a user, or a group when
  // byUser is false) has exactly want.  The primary group of a user is
  // never removed.
  APIRET Reconcile(std::string_view server, const std::string& who, const std::vector<std::string>& now,
                   const std::vector<std::string>& want, bool byUser) {
    auto has = [](const std::vector<std::string>& list, const std::string& n) {
      return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return SameName(x, n); });
    };
    WireMessage r;
    for (const std::string& w : want) {
      if (has(now, w)) continue;
      APIRET rc = byUser ? Ask(server, {"GROUPADDUSER", w, who}, r) : Ask(server, {"GROUPADDUSER", who, w}, r);
      if (rc) return rc;
    }
    for (const std::string& n : now) {
      if (has(want, n) || (byUser && SameName(n, "Domain Users"))) continue;
      APIRET rc = byUser ? Ask(server, {"GROUPDELUSER", n, who}, r) : Ask(server, {"GROUPDELUSER", who, n}, r);
      if (rc) return rc;
    }
    return NO_ERROR;
  }

  // The members of a user record as USERADD and USERSET send them.
  static void UserFields(const USER_INFO_2& u, const std::string& password, bool keep, WireMessage& req) {
    req.insert(req.end(), {password, keep ? "1" : "0", u.usri2_home_dir, u.usri2_comment, Num(u.usri2_flags),
                           u.usri2_script_path, u.usri2_full_name, u.usri2_usr_comment, u.usri2_workstations,
                           Num(u.usri2_acct_expires), Num(u.usri2_max_storage),
                           u.usri2_logon_hours.size() == LOGON_HOURS_BYTES ? u.usri2_logon_hours : std::string()});
  }

  APIRET UserRead(std::string_view server, std::string_view user, USER_INFO_2& u) {
    WireMessage r;
    if (APIRET rc = Ask(server, {"USERGET", std::string(user)}, r)) return rc;
    WireReader v(r, 2);
    u.usri2_name = v.Text();
    u.usri2_password = std::string(USER_PASSWORD_KEEP);
    u.usri2_password_age = static_cast<int32_t>(std::min<uint32_t>(v.Number(), INT32_MAX));
    u.usri2_priv = Clamp16(v.Number());
    u.usri2_home_dir = v.Text();
    u.usri2_comment = v.Text();
    u.usri2_flags = Clamp16(v.Number());
    u.usri2_script_path = v.Text();
    u.usri2_auth_flags = v.Number();
    u.usri2_full_name = v.Text();
    u.usri2_usr_comment = v.Text();
    u.usri2_parms = v.Text();
    u.usri2_workstations = v.Text();
    u.usri2_last_logon = static_cast<int32_t>(v.Number());
    u.usri2_last_logoff = static_cast<int32_t>(v.Number());
    u.usri2_acct_expires = v.Signed();
    u.usri2_max_storage = v.Signed();
    u.usri2_units_per_week = Clamp16(v.Number());
    u.usri2_logon_hours = v.Text();
    u.usri2_bad_pw_count = Clamp16(v.Number());
    u.usri2_num_logons = Clamp16(v.Number());
    u.usri2_logon_server = v.Text();
    u.usri2_country_code = Clamp16(v.Number());
    u.usri2_code_page = Clamp16(v.Number());
    if (!v.ok()) return NERR_InternalError;
    if (u.usri2_logon_hours.size() != LOGON_HOURS_BYTES) u.usri2_logon_hours.assign(LOGON_HOURS_BYTES, '\xFF');
    if (u.usri2_logon_server == "\\\\*") u.usri2_logon_server = "\\\\" + Find(server)->name;
    return NO_ERROR;
  }

  APIRET Groups(std::string_view server, std::vector<GROUP_INFO_1>& out) {
    WireMessage r;
    if (APIRET rc = Ask(server, {"GROUPENUM"}, r)) return rc;
    WireReader v(r, 2);
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) {
      GROUP_INFO_1 g;
      g.grpi1_name = v.Text();
      g.grpi1_comment = v.Text();
      out.push_back(std::move(g));
    }
    return v.ok() ? NO_ERROR : NERR_InternalError;
  }

  static bool ShareFrom(WireReader& v, SHARE_INFO_2& s) {
    s.shi2_netname = v.Text();
    uint32_t type = v.Number();
    s.shi2_type = static_cast<uint16_t>(type & 0xFF);   // the special-share bit is not kept
    s.shi2_remark = v.Text();
    s.shi2_permissions = Clamp16(v.Number());
    int32_t max = v.Signed();
    s.shi2_max_uses = static_cast<int16_t>(max < 0 || max > 0x7FFF ? -1 : max);
    s.shi2_current_uses = Clamp16(v.Number());
    s.shi2_path = v.Text();
    return v.ok();
  }

  APIRET Shares(std::string_view server, std::vector<SHARE_INFO_2>& out) {
    WireMessage r;
    if (APIRET rc = Ask(server, {"SHAREENUM"}, r)) return rc;
    WireReader v(r, 2);
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) {
      SHARE_INFO_2 s;
      if (ShareFrom(v, s)) out.push_back(std::move(s));
    }
    return v.ok() ? NO_ERROR : NERR_InternalError;
  }

  APIRET ShareRead(std::string_view server, std::string_view netname, SHARE_INFO_2& s) {
    WireMessage r;
    if (APIRET rc = Ask(server, {"SHAREGET", std::string(netname)}, r)) return rc;
    WireReader v(r, 2);
    return ShareFrom(v, s) ? NO_ERROR : NERR_InternalError;
  }

  static WireMessage ShareRequest(const char* op, const SHARE_INFO_2& s) {
    return {op, s.shi2_netname, Num(s.shi2_type), s.shi2_remark, Num(s.shi2_max_uses), s.shi2_path, s.shi2_passwd};
  }

  APIRET Files(std::string_view server, std::string_view basePath, std::string_view user, std::vector<FILE_INFO_3>& out) {
    WireMessage r;
    // The servers filter by a user name of their own form (the AD DC by
    // none at all), so the whole list comes and is filtered here.
    if (APIRET rc = Ask(server, {"FILEENUM", "", ""}, r)) return rc;
    WireReader v(r, 2);
    std::string base = NetUpper(basePath), who = NetUpper(user);
    for (uint32_t i = 0, n = v.Number(); i < n && v.ok(); ++i) {
      FILE_INFO_3 f;
      f.fi3_id = v.Number();
      f.fi3_permissions = Clamp16(v.Number());
      f.fi3_num_locks = Clamp16(v.Number());
      f.fi3_pathname = v.Text();
      f.fi3_username = AccountPart(v.Text());
      if (!base.empty() && NetUpper(f.fi3_pathname).compare(0, base.size(), base) != 0) continue;
      if (!who.empty() && NetUpper(f.fi3_username) != who) continue;
      out.push_back(std::move(f));
    }
    return v.ok() ? NO_ERROR : NERR_InternalError;
  }

  SambaConfig config_;
  std::mutex lock_;   // one request at a time; the helpers and passwords
  std::map<std::string, Link> links_;
  std::mutex knownLock_;
  std::map<std::string, KnownUsers> known_;
};

}  // namespace

void SambaSetPasswordPrompt(SambaPasswordPrompt prompt) {
  std::lock_guard<std::mutex> g(hooksLock);
  passwordPrompt = std::move(prompt);
}

void SambaSetProgress(SambaProgress progress) {
  std::lock_guard<std::mutex> g(hooksLock);
  progressHook = std::move(progress);
}

std::shared_ptr<NetBackend> SambaBackendOpen(const SambaConfig& config) {
  return std::make_shared<SambaBackend>(config);
}

std::string SambaCheckCredentials(const SambaConfig& config) {
  std::string all;
  for (const SambaServer& s : config.servers) {
    if (s.credentials.empty()) continue;
    std::string password, message;
    if (SambaReadCredentials(s.credentials, password, message) != NO_ERROR)
      all += (all.empty() ? "" : "\n") + std::string("\\\\") + s.name + ": " + message;
    NetWipe(password);
  }
  return all;
}

void UseSambaServers(const SambaConfig& config) {
  if (config.servers.empty()) return;
  std::vector<std::shared_ptr<NetBackend>> list{SambaBackendOpen(config)};
  if (std::shared_ptr<NetBackend> local = LanBackendFor("")) list.push_back(local);
  LanSetBackends(std::move(list));
}
