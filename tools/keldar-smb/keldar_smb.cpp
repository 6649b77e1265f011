// keldar-smb: the helper process of the real-server backend.  It answers
// NET requests for Samba servers over its standard input and output in the
// protocol of platform/samba/samba_wire.h, with the server library
// (libnetapi) for accounts, groups, shares, open files and server data,
// and keldar_smb_rpc.py (run by /usr/bin/python3) for sessions, disks,
// logons as a user and the security descriptors of shares and files.  It
// runs as a process of its own so that a fault of the library ends only
// the helper, which the console restarts.
//
// Every library call goes through the wrappers below: the result buffer
// starts as NULL and the counts at zero before each call (the library
// reallocates and adds to what it is given), account flags are written as
// the server's ACB bits and read as UF bits, and every code is mapped to
// the NET code the console handles.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <netapi.h>

#include "platform/samba/samba_wire.h"

extern "C" void set_dyn_CONFIGFILE(const char* path);

// The library's header lacks the workstation record of level 100.
struct WKSTA_INFO_100 {
  uint32_t wki100_platform_id;
  const char* wki100_computername;
  const char* wki100_langroup;
  uint32_t wki100_ver_major;
  uint32_t wki100_ver_minor;
};

namespace {

int protocolOut = 1;   // the reply pipe (standard output, moved away from fd 1)
std::string configFile;
std::string rpcScript;
libnetapi_ctx* ctx = nullptr;

struct Account {
  std::string domain, user, password;
};
std::map<std::string, Account> accounts;   // by host
std::string currentHost;                   // whose credentials the library holds

// ---- codes ---------------------------------------------------------------------
constexpr uint32_t NERR_USER_NOT_FOUND = 2221;
constexpr uint32_t NERR_GROUP_NOT_FOUND = 2220;
constexpr uint32_t NERR_NET_NAME_NOT_FOUND = 2310;
constexpr uint32_t NERR_FILE_ID_NOT_FOUND = 2314;
constexpr uint32_t NERR_NOT_SUPPORTED = 2142;
constexpr uint32_t NERR_INTERNAL = 2140;

// The NET code for a library result; notFound is the code of the object
// the call names (a user, a group, a share) when the server says it has
// no such thing.
uint32_t MapCode(NET_API_STATUS status, uint32_t notFound) {
  uint32_t s = static_cast<uint32_t>(status);
  if (s != 0 && std::getenv("KELDAR_SMB_DEBUG")) std::fprintf(stderr, "keldar-smb: library code %u\n", s);
  switch (s) {
    case 0: return 0;
    case 234: return 234;
    case 1332:              // ERROR_NONE_MAPPED
    case 1168:              // ERROR_NOT_FOUND
    case 2: return notFound ? notFound : 2;
    case 1317: return NERR_USER_NOT_FOUND;    // ERROR_NO_SUCH_USER
    case 1319: return NERR_GROUP_NOT_FOUND;   // ERROR_NO_SUCH_GROUP
    case 1376: return NERR_GROUP_NOT_FOUND;   // ERROR_NO_SUCH_ALIAS
    case 1316: return 2224;                   // ERROR_USER_EXISTS
    case 1318: return 2223;                   // ERROR_GROUP_EXISTS
    case 1320: return 2236;                   // ERROR_MEMBER_IN_GROUP
    case 1321: return 2237;                   // ERROR_MEMBER_NOT_IN_GROUP
    case 1323: return 86;                     // ERROR_WRONG_PASSWORD
    case 1324: case 1325: return 2245;        // ill-formed password, password restriction
    case 1326: return 86;                     // ERROR_LOGON_FAILURE
    case 1331: return 2238;                   // ERROR_ACCOUNT_DISABLED
    case 1793: return 2239;                   // ERROR_ACCOUNT_EXPIRED
    case 1330: case 1907: return 2242;        // password expired, must change
    case 1909: return 2702;                   // ERROR_ACCOUNT_LOCKED_OUT
    case 123: case 67: return notFound == NERR_NET_NAME_NOT_FOUND ? notFound : 123;
    case 50: case 1: case 124: return NERR_NOT_SUPPORTED;
    case 5: return 5;
    case 87: return 87;
    // The network paths, the connections and the calls the server broke off.
    case 53: case 51: case 59: case 64: case 121: case 1003: case 1225: case 1231: case 1232: case 1236: return 53;
    default: break;
  }
  if (s >= 2100 && s < 3000) return s;
  if (s < 1000) return s;
  return NERR_INTERNAL;
}

// ---- the library's buffers -----------------------------------------------------
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { Release(); }
  // The library's output pointer, NULL before every call.
  uint8_t** Out() {
    Release();
    return &p_;
  }
  template <typename T>
  T* As() const { return reinterpret_cast<T*>(p_); }

 private:
  void Release() {
    if (p_) NetApiBufferFree(p_);
    p_ = nullptr;
  }
  uint8_t* p_ = nullptr;
};

std::string S(const char* s) { return s ? std::string(s) : std::string(); }
std::string N(uint64_t v) { return std::to_string(v); }
std::string I(int64_t v) { return std::to_string(v); }

// ---- account flags -----------------------------------------------------------
constexpr uint32_t UF_SCRIPT_ = 0x0001, UF_ACCOUNTDISABLE_ = 0x0002, UF_PASSWD_NOTREQD_ = 0x0020,
                   UF_PASSWD_CANT_CHANGE_ = 0x0040, UF_DONT_EXPIRE_PASSWD_ = 0x10000;
constexpr uint32_t ACB_DISABLED_ = 0x0001, ACB_PWNOTREQ_ = 0x0004, ACB_NORMAL_ = 0x0010, ACB_PWNOEXP_ = 0x0200;

// The flags as the server's write paths take them.
uint32_t FlagsToAcb(uint32_t uf) {
  uint32_t acb = ACB_NORMAL_;
  if (uf & UF_ACCOUNTDISABLE_) acb |= ACB_DISABLED_;
  if (uf & UF_PASSWD_NOTREQD_) acb |= ACB_PWNOTREQ_;
  if (uf & UF_DONT_EXPIRE_PASSWD_) acb |= ACB_PWNOEXP_;
  return acb;
}
// The flags the console keeps (16 bits, the script bit always on).
uint32_t FlagsRead(uint32_t uf) {
  return UF_SCRIPT_ | (uf & (UF_ACCOUNTDISABLE_ | UF_PASSWD_NOTREQD_ | UF_PASSWD_CANT_CHANGE_));
}
// Times of the server: "never" is -1 for the console.  The servers say
// it as all ones, as zero, as the latest time they can store (early 2036),
// and the AD DC as 159663333: its largest NT time cut to 32 bits.
int64_t TimeRead(uint32_t t) {
  if (t == 0xFFFFFFFFu || t == 0 || t >= 2085923199u || t == 159663333u) return -1;
  return static_cast<int64_t>(t);
}
// Logon times: 0 when there was none.
uint32_t StampRead(uint32_t t) { return TimeRead(t) < 0 ? 0 : t; }
// Storage limits: all ones is unlimited.
int64_t LimitRead(uint32_t v) { return v == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(v); }
uint32_t TimeWrite(int64_t t) { return t < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(t); }

// ---- credentials ---------------------------------------------------------------
// Gives the library the account of host; false when none was sent.
bool UseHost(const std::string& host) {
  auto it = accounts.find(host);
  if (it == accounts.end()) return false;
  if (currentHost != host) {
    libnetapi_set_workgroup(ctx, it->second.domain.c_str());
    libnetapi_set_username(ctx, it->second.user.c_str());
    libnetapi_set_password(ctx, it->second.password.c_str());
    currentHost = host;
  }
  return true;
}

// ---- replies ---------------------------------------------------------------------
void Send(const WireMessage& m) {
  std::string bytes = WireEncode(m);
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(protocolOut, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    at += static_cast<size_t>(n);
  }
}
void Progress(uint64_t count) { Send({"P", N(count)}); }

struct Reply {
  WireMessage m{"R", "0"};
  void Code(uint32_t c) { m[1] = N(c); }
  Reply& operator<<(const std::string& v) {
    m.push_back(v);
    return *this;
  }
};

// ---- the operations ----------------------------------------------------------
using Args = std::vector<std::string>;   // after the operation and the host

void Wksta(const std::string& h, const Args&, Reply& r) {
  Buffer b;
  NET_API_STATUS s = NetWkstaGetInfo(h.c_str(), 100, b.Out());
  if (s) return r.Code(MapCode(s, 0));
  auto* w = b.As<WKSTA_INFO_100>();
  r << S(w->wki100_computername) << S(w->wki100_langroup) << N(w->wki100_ver_major) << N(w->wki100_ver_minor);
}

void Server(const std::string& h, const Args&, Reply& r) {
  Buffer b;
  NET_API_STATUS s = NetServerGetInfo(h.c_str(), 101, b.Out());
  if (s) return r.Code(MapCode(s, 0));
  auto* i = b.As<SERVER_INFO_101>();
  r << S(i->sv101_name) << N(i->sv101_version_major) << N(i->sv101_version_minor) << N(i->sv101_type)
    << S(i->sv101_comment);
}

// Calls an enumeration with a resume handle until the server has given
// everything; each entry goes to take.  Progress is reported per chunk.
template <typename T, typename Call, typename Take>
uint32_t EnumAll(Call call, Take take, uint32_t notFound) {
  uint32_t resume = 0;
  uint64_t count = 0;
  for (;;) {
    Buffer b;
    uint32_t read = 0, total = 0;
    NET_API_STATUS s = call(b.Out(), &read, &total, &resume);
    if (s != 0 && static_cast<uint32_t>(s) != 234) return MapCode(s, notFound);
    const T* e = b.As<T>();
    for (uint32_t i = 0; e && i < read; ++i) take(e[i]);
    count += read;
    if (s == 0 || read == 0) return 0;
    Progress(count);
  }
}

// Collects entries, then writes their count and fields.
struct Rows {
  uint64_t n = 0;
  WireMessage fields;
  void Into(Reply& r) {
    r << N(n);
    for (auto& f : fields) r.m.push_back(std::move(f));
  }
};

constexpr uint32_t CHUNK = 64 * 1024;

void Rpc(const std::string& op, const std::string& h, const Args& a, Reply& r);

// The user list with details goes by the python part, which needs two
// calls per account where the library needs four.
void UserEnum(const std::string& h, const Args& a, Reply& r) {
  bool details = !a.empty() && a[0] == "10";
  Rows rows;
  uint32_t c = EnumAll<USER_INFO_0>(
      [&](uint8_t** b, uint32_t* rd, uint32_t* t, uint32_t* res) {
        return NetUserEnum(h.c_str(), 0, FILTER_NORMAL_ACCOUNT, b, CHUNK, rd, t, res);
      },
      [&](const USER_INFO_0& u) {
        ++rows.n;
        rows.fields.push_back(S(u.usri0_name));
      },
      0);
  if (c) return r.Code(c);
  if (details) {
    Args names{accounts[h].domain};
    names.insert(names.end(), rows.fields.begin(), rows.fields.end());
    return Rpc("USERENUM10", h, names, r);
  }
  rows.Into(r);
}

void UserGet(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  Buffer b;
  NET_API_STATUS s = NetUserGetInfo(h.c_str(), a[0].c_str(), 3, b.Out());
  if (s) return r.Code(MapCode(s, NERR_USER_NOT_FOUND));
  auto* u = b.As<USER_INFO_3>();
  std::string hours;
  if (u->usri3_logon_hours) hours.assign(reinterpret_cast<const char*>(u->usri3_logon_hours), 21);
  r << S(u->usri3_name) << N(u->usri3_password_age) << N(u->usri3_priv) << S(u->usri3_home_dir)
    << S(u->usri3_comment) << N(FlagsRead(u->usri3_flags)) << S(u->usri3_script_path) << N(u->usri3_auth_flags)
    << S(u->usri3_full_name) << S(u->usri3_usr_comment) << S(u->usri3_parms) << S(u->usri3_workstations)
    << N(StampRead(u->usri3_last_logon)) << N(StampRead(u->usri3_last_logoff)) << I(TimeRead(u->usri3_acct_expires))
    << I(LimitRead(u->usri3_max_storage)) << N(u->usri3_units_per_week) << hours << N(u->usri3_bad_pw_count)
    << N(u->usri3_num_logons) << S(u->usri3_logon_server) << N(u->usri3_country_code) << N(u->usri3_code_page)
    << N(u->usri3_password_expired);
}

// The members an add or a set writes, in request order after the name:
// password, keep-password (1: leave it), home, comment, flags, script,
// full name, user comment, workstations, account expiry, max storage,
// logon hours (21 bytes or "").
struct UserFields {
  std::string password;
  bool keepPassword = true;
  std::string home, comment;
  uint32_t flags = UF_SCRIPT_;
  std::string script, fullName, usrComment, workstations;
  int64_t expires = -1, maxStorage = -1;
  std::string hours;
  bool Read(const Args& a) {
    if (a.size() < 13) return false;
    password = a[1];
    keepPassword = a[2] == "1";
    home = a[3];
    comment = a[4];
    flags = static_cast<uint32_t>(std::strtoul(a[5].c_str(), nullptr, 10));
    script = a[6];
    fullName = a[7];
    usrComment = a[8];
    workstations = a[9];
    expires = std::strtoll(a[10].c_str(), nullptr, 10);
    maxStorage = std::strtoll(a[11].c_str(), nullptr, 10);
    hours = a[12];
    return true;
  }
};

// Writes every member of f but the password over the account's record.
uint32_t UserWrite(const std::string& h, const std::string& name, const UserFields& f) {
  Buffer b;
  NET_API_STATUS s = NetUserGetInfo(h.c_str(), name.c_str(), 3, b.Out());
  if (s) return MapCode(s, NERR_USER_NOT_FOUND);
  USER_INFO_3 u = *b.As<USER_INFO_3>();
  uint8_t hours[21];
  u.usri3_home_dir = f.home.c_str();
  u.usri3_comment = f.comment.c_str();
  u.usri3_flags = FlagsToAcb(f.flags);
  u.usri3_script_path = f.script.c_str();
  u.usri3_full_name = f.fullName.c_str();
  u.usri3_usr_comment = f.usrComment.c_str();
  u.usri3_workstations = f.workstations.c_str();
  u.usri3_acct_expires = TimeWrite(f.expires);
  u.usri3_max_storage = TimeWrite(f.maxStorage);
  if (f.hours.size() == sizeof hours) {
    std::memcpy(hours, f.hours.data(), sizeof hours);
    u.usri3_logon_hours = hours;
    u.usri3_units_per_week = 168;
  }
  uint32_t err = 0;
  s = NetUserSetInfo(h.c_str(), name.c_str(), 3, reinterpret_cast<uint8_t*>(&u), &err);
  return MapCode(s, NERR_USER_NOT_FOUND);
}

uint32_t PasswordWrite(const std::string& h, const std::string& name, const std::string& password) {
  USER_INFO_1003 p{password.c_str()};
  uint32_t err = 0;
  return MapCode(NetUserSetInfo(h.c_str(), name.c_str(), 1003, reinterpret_cast<uint8_t*>(&p), &err),
                 NERR_USER_NOT_FOUND);
}

void UserAdd(const std::string& h, const Args& a, Reply& r) {
  UserFields f;
  if (!f.Read(a)) return r.Code(87);
  USER_INFO_1 u{};
  u.usri1_name = a[0].c_str();
  u.usri1_password = f.password.c_str();
  u.usri1_priv = 1;   // the server keeps rights in groups, not here
  u.usri1_home_dir = f.home.c_str();
  u.usri1_comment = f.comment.c_str();
  u.usri1_flags = FlagsToAcb(f.flags);
  u.usri1_script_path = f.script.c_str();
  uint32_t err = 0;
  NET_API_STATUS s = NetUserAdd(h.c_str(), 1, reinterpret_cast<uint8_t*>(&u), &err);
  if (s) return r.Code(MapCode(s, 0));
  // The rest of the record in a second step; an account that cannot take
  // it is removed again, so an add is whole or nothing.
  if (uint32_t c = UserWrite(h, a[0], f)) {
    NetUserDel(h.c_str(), a[0].c_str());
    return r.Code(c);
  }
}

void UserSet(const std::string& h, const Args& a, Reply& r) {
  UserFields f;
  if (!f.Read(a)) return r.Code(87);
  if (uint32_t c = UserWrite(h, a[0], f)) return r.Code(c);
  if (!f.keepPassword) r.Code(PasswordWrite(h, a[0], f.password));
}

void UserPassword(const std::string& h, const Args& a, Reply& r) {
  if (a.size() < 2) return r.Code(87);
  r.Code(PasswordWrite(h, a[0], a[1]));
}

void UserDel(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  r.Code(MapCode(NetUserDel(h.c_str(), a[0].c_str()), NERR_USER_NOT_FOUND));
}

void UserGroups(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  Buffer b;
  uint32_t read = 0, total = 0;
  NET_API_STATUS s = NetUserGetGroups(h.c_str(), a[0].c_str(), 0, b.Out(), 0xFFFFFFFFu, &read, &total);
  if (s) return r.Code(MapCode(s, NERR_USER_NOT_FOUND));
  r << N(read);
  auto* g = b.As<GROUP_USERS_INFO_0>();
  for (uint32_t i = 0; g && i < read; ++i) r << S(g[i].grui0_name);
}

void ModalsGet(const std::string& h, const Args&, Reply& r) {
  Buffer b;
  NET_API_STATUS s = NetUserModalsGet(h.c_str(), 0, b.Out());
  if (s) return r.Code(MapCode(s, 0));
  auto* m = b.As<USER_MODALS_INFO_0>();
  r << N(m->usrmod0_min_passwd_len) << N(m->usrmod0_max_passwd_age) << N(m->usrmod0_min_passwd_age)
    << N(m->usrmod0_force_logoff) << N(m->usrmod0_password_hist_len);
}

void ModalsSet(const std::string& h, const Args& a, Reply& r) {
  if (a.size() < 5) return r.Code(87);
  USER_MODALS_INFO_0 m{};
  uint32_t* v[] = {&m.usrmod0_min_passwd_len, &m.usrmod0_max_passwd_age, &m.usrmod0_min_passwd_age,
                   &m.usrmod0_force_logoff, &m.usrmod0_password_hist_len};
  for (size_t i = 0; i < 5; ++i) *v[i] = static_cast<uint32_t>(std::strtoul(a[i].c_str(), nullptr, 10));
  uint32_t err = 0;
  r.Code(MapCode(NetUserModalsSet(h.c_str(), 0, reinterpret_cast<uint8_t*>(&m), &err), 0));
}

// Groups are read by enumeration only: the library's single-group read
// hands back texts in memory it has already freed.
void GroupEnum(const std::string& h, const Args&, Reply& r) {
  Rows rows;
  uint32_t c = EnumAll<GROUP_INFO_1>(
      [&](uint8_t** b, uint32_t* rd, uint32_t* t, uint32_t* res) { return NetGroupEnum(h.c_str(), 1, b, CHUNK, rd, t, res); },
      [&](const GROUP_INFO_1& g) {
        ++rows.n;
        rows.fields.insert(rows.fields.end(), {S(g.grpi1_name), S(g.grpi1_comment)});
      },
      0);
  if (c) return r.Code(c);
  rows.Into(r);
}

void GroupAdd(const std::string& h, const Args& a, Reply& r) {
  if (a.size() < 2) return r.Code(87);
  GROUP_INFO_1 g{a[0].c_str(), a[1].c_str()};
  uint32_t err = 0;
  r.Code(MapCode(NetGroupAdd(h.c_str(), 1, reinterpret_cast<uint8_t*>(&g), &err), 0));
}

void GroupSet(const std::string& h, const Args& a, Reply& r) {
  if (a.size() < 2) return r.Code(87);
  GROUP_INFO_1002 g{a[1].c_str()};
  uint32_t err = 0;
  r.Code(MapCode(NetGroupSetInfo(h.c_str(), a[0].c_str(), 1002, reinterpret_cast<uint8_t*>(&g), &err),
                 NERR_GROUP_NOT_FOUND));
}

void GroupDel(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  r.Code(MapCode(NetGroupDel(h.c_str(), a[0].c_str()), NERR_GROUP_NOT_FOUND));
}

void GroupAddUser(const std::string& h, const Args& a, Reply& r) {
  if (a.size() < 2) return r.Code(87);
  r.Code(MapCode(NetGroupAddUser(h.c_str(), a[0].c_str(), a[1].c_str()), NERR_GROUP_NOT_FOUND));
}

void GroupDelUser(const std::string& h, const Args& a, Reply& r) {
  if (a.size() < 2) return r.Code(87);
  r.Code(MapCode(NetGroupDelUser(h.c_str(), a[0].c_str(), a[1].c_str()), NERR_GROUP_NOT_FOUND));
}

void GroupUsers(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  Rows rows;
  uint32_t c = EnumAll<GROUP_USERS_INFO_0>(
      [&](uint8_t** b, uint32_t* rd, uint32_t* t, uint32_t* res) {
        return NetGroupGetUsers(h.c_str(), a[0].c_str(), 0, b, CHUNK, rd, t, res);
      },
      [&](const GROUP_USERS_INFO_0& u) {
        ++rows.n;
        rows.fields.push_back(S(u.grui0_name));
      },
      NERR_GROUP_NOT_FOUND);
  if (c) return r.Code(c);
  rows.Into(r);
}

void ShareFields(const SHARE_INFO_2& s, WireMessage& f) {
  f.insert(f.end(), {S(s.shi2_netname), N(s.shi2_type), S(s.shi2_remark), N(s.shi2_permissions), I(static_cast<int32_t>(s.shi2_max_uses)),
                     N(s.shi2_current_uses), S(s.shi2_path)});
}

void ShareEnum(const std::string& h, const Args&, Reply& r) {
  Rows rows;
  uint32_t c = EnumAll<SHARE_INFO_2>(
      [&](uint8_t** b, uint32_t* rd, uint32_t* t, uint32_t* res) { return NetShareEnum(h.c_str(), 2, b, CHUNK, rd, t, res); },
      [&](const SHARE_INFO_2& s) {
        ++rows.n;
        ShareFields(s, rows.fields);
      },
      0);
  if (c) return r.Code(c);
  rows.Into(r);
}

void ShareGet(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  Buffer b;
  NET_API_STATUS s = NetShareGetInfo(h.c_str(), a[0].c_str(), 2, b.Out());
  if (s) return r.Code(MapCode(s, NERR_NET_NAME_NOT_FOUND));
  ShareFields(*b.As<SHARE_INFO_2>(), r.m);
}

// A share the server has just added or removed shows to the single-share
// calls only after one enumeration.
void ShareRefresh(const std::string& h) {
  Buffer b;
  uint32_t read = 0, total = 0, resume = 0;
  NetShareEnum(h.c_str(), 0, b.Out(), 0xFFFFFFFFu, &read, &total, &resume);
}

// Arguments: name, type, remark, max uses, path, password.
bool ShareRecord(const Args& a, SHARE_INFO_2& s) {
  if (a.size() < 6) return false;
  s = {};
  s.shi2_netname = a[0].c_str();
  s.shi2_type = static_cast<uint32_t>(std::strtoul(a[1].c_str(), nullptr, 10));
  s.shi2_remark = a[2].c_str();
  s.shi2_max_uses = static_cast<uint32_t>(std::strtol(a[3].c_str(), nullptr, 10));
  s.shi2_path = a[4].c_str();
  s.shi2_passwd = a[5].empty() ? nullptr : a[5].c_str();
  return true;
}

void ShareAdd(const std::string& h, const Args& a, Reply& r) {
  SHARE_INFO_2 s;
  if (!ShareRecord(a, s)) return r.Code(87);
  uint32_t err = 0;
  NET_API_STATUS st = NetShareAdd(h.c_str(), 2, reinterpret_cast<uint8_t*>(&s), &err);
  ShareRefresh(h);
  if (static_cast<uint32_t>(st) == 2) return r.Code(2116);   // the path does not exist on the server
  if (static_cast<uint32_t>(st) == 2118 || static_cast<uint32_t>(st) == 183) return r.Code(2118);
  r.Code(MapCode(st, 0));
}

void ShareSet(const std::string& h, const Args& a, Reply& r) {
  SHARE_INFO_2 s;
  if (!ShareRecord(a, s)) return r.Code(87);
  uint32_t err = 0;
  NET_API_STATUS st = NetShareSetInfo(h.c_str(), a[0].c_str(), 2, reinterpret_cast<uint8_t*>(&s), &err);
  r.Code(MapCode(st, NERR_NET_NAME_NOT_FOUND));
}

void ShareDel(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  NET_API_STATUS st = NetShareDel(h.c_str(), a[0].c_str(), 0);
  ShareRefresh(h);
  r.Code(MapCode(st, NERR_NET_NAME_NOT_FOUND));
}

void FileEnum(const std::string& h, const Args& a, Reply& r) {
  std::string base = a.size() > 0 ? a[0] : "", user = a.size() > 1 ? a[1] : "";
  Rows rows;
  uint32_t c = EnumAll<FILE_INFO_3>(
      [&](uint8_t** b, uint32_t* rd, uint32_t* t, uint32_t* res) {
        return NetFileEnum(h.c_str(), base.empty() ? nullptr : base.c_str(), user.empty() ? nullptr : user.c_str(), 3, b,
                           CHUNK, rd, t, res);
      },
      [&](const FILE_INFO_3& f) {
        ++rows.n;
        rows.fields.insert(rows.fields.end(), {N(f.fi3_id), N(f.fi3_permissions), N(f.fi3_num_locks),
                                               S(f.fi3_pathname), S(f.fi3_username)});
      },
      0);
  if (c) return r.Code(c);
  rows.Into(r);
}

void FileClose(const std::string& h, const Args& a, Reply& r) {
  if (a.empty()) return r.Code(87);
  uint32_t id = static_cast<uint32_t>(std::strtoul(a[0].c_str(), nullptr, 10));
  r.Code(MapCode(NetFileClose(h.c_str(), id), NERR_FILE_ID_NOT_FOUND));
}

// ---- the python part --------------------------------------------------------
// Runs keldar_smb_rpc.py with the request on its standard input; its reply
// is handed on as it stands.
void Rpc(const std::string& op, const std::string& h, const Args& a, Reply& r) {
  const Account& acc = accounts[h];
  WireMessage req{configFile, h, acc.domain, acc.user, acc.password, op};
  req.insert(req.end(), a.begin(), a.end());
  std::string input = WireEncode(req);
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) return r.Code(NERR_INTERNAL);
  pid_t pid = fork();
  if (pid < 0) return r.Code(NERR_INTERNAL);
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0 && !std::getenv("KELDAR_SMB_DEBUG")) dup2(null, 2);
    execl("/usr/bin/python3", "/usr/bin/python3", "-s", "-E", rpcScript.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  size_t at = 0;
  while (at < input.size()) {
    ssize_t n = write(in[1], input.data() + at, input.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  close(in[1]);
  // Progress messages are handed on as they come; the last message is
  // the reply.
  WireDecoder dec;
  WireMessage reply, m;
  char buf[8192];
  int got = 0;
  bool bad = false;
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    dec.Feed({buf, static_cast<size_t>(n)});
    while ((got = dec.Next(m)) == 1) {
      if (!m.empty() && m[0] == "P") {
        Send(m);
      } else {
        reply = std::move(m);
      }
    }
    bad = bad || got < 0;
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (bad || reply.empty()) return r.Code(NERR_INTERNAL);
  r.m = {"R"};
  r.m.insert(r.m.end(), reply.begin(), reply.end());
}

// ---- dispatch ----------------------------------------------------------------------
using Handler = void (*)(const std::string& host, const Args& args, Reply& r);
const std::map<std::string, Handler> HANDLERS = {
    {"WKSTA", Wksta},           {"SERVER", Server},          {"USERENUM", UserEnum},      {"USERGET", UserGet},
    {"USERADD", UserAdd},       {"USERSET", UserSet},        {"USERPASSWORD", UserPassword},
    {"USERDEL", UserDel},        {"USERGROUPS", UserGroups},  {"MODALSGET", ModalsGet},
    {"MODALSSET", ModalsSet},   {"GROUPENUM", GroupEnum},    {"GROUPADD", GroupAdd},      {"GROUPSET", GroupSet},
    {"GROUPDEL", GroupDel},     {"GROUPADDUSER", GroupAddUser}, {"GROUPDELUSER", GroupDelUser},
    {"GROUPUSERS", GroupUsers}, {"SHAREENUM", ShareEnum},    {"SHAREGET", ShareGet},      {"SHAREADD", ShareAdd},
    {"SHARESET", ShareSet},     {"SHAREDEL", ShareDel},      {"FILEENUM", FileEnum},      {"FILECLOSE", FileClose},
};
const char* const RPC_OPS[] = {"USERENUM10", "SESSENUM", "SESSDEL", "DISKENUM", "LOGON", "SHARESECGET", "SHARESECSET",
                               "FILESECGET", "FILESECSET", "USEREXPIRE"};

void Handle(const WireMessage& m) {
  Reply r;
  if (m.empty()) {
    r.Code(87);
  } else if (m[0] == "HELLO") {
    r << N(SAMBA_WIRE_VERSION);
    if (m.size() < 2 || m[1] != N(SAMBA_WIRE_VERSION)) r.Code(2140);
  } else if (m[0] == "ACCOUNT") {
    // [ACCOUNT, host, domain, user, password]: the account for a host.
    if (m.size() < 5) {
      r.Code(87);
    } else {
      accounts[m[1]] = {m[2], m[3], m[4]};
      if (currentHost == m[1]) currentHost.clear();
    }
  } else if (m.size() < 2) {
    r.Code(87);
  } else if (!UseHost(m[1])) {
    r.Code(5);   // no account was given for this host
  } else {
    Args args(m.begin() + 2, m.end());
    bool rpc = false;
    for (const char* op : RPC_OPS) rpc = rpc || m[0] == op;
    auto it = HANDLERS.find(m[0]);
    if (rpc) {
      Rpc(m[0], m[1], args, r);
    } else if (it != HANDLERS.end()) {
      it->second(m[1], args, r);
    } else {
      r.Code(NERR_NOT_SUPPORTED);
    }
  }
  Send(r.m);
}

std::string tempDir;
void RemoveTemp() {
  if (tempDir.empty()) return;
  for (const char* f : {"/smb.conf"}) unlink((tempDir + f).c_str());
  std::string cmd;
  // The library's cache and lock files.
  for (const char* d : {"/cache", "/lock", "/state", "/private"}) {
    std::string dir = tempDir + d;
    for (const char* f : {"/gencache.tdb", "/gencache_notrans.tdb", "/netsamlogon_cache.tdb", "/names.tdb", "/smbXcli.tdb",
                          "/mutex.tdb", "/msg.lock", "/secrets.tdb", "/serverid.tdb"})
      unlink((dir + f).c_str());
    rmdir((dir + "/msg.lock").c_str());
    rmdir(dir.c_str());
  }
  rmdir(tempDir.c_str());
}

// A private configuration: the library reads one and must not find the
// host's server settings, and its caches go to a directory of this run.
bool WriteConfig() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/keldar-smb.XXXXXX";
  std::vector<char> t(templ.begin(), templ.end());
  t.push_back('\0');
  if (!mkdtemp(t.data())) return false;
  tempDir = t.data();
  std::atexit(RemoveTemp);
  std::string conf = "[global]\n  client min protocol = SMB2\n  disable netbios = yes\n  log level = 0\n";
  for (const char* d : {"cache", "lock", "state", "private"}) {
    std::string dir = tempDir + "/" + d;
    mkdir(dir.c_str(), 0700);
    conf += std::string("  ") + d + (std::strcmp(d, "private") == 0 ? " dir = " : " directory = ") + dir + "\n";
  }
  configFile = tempDir + "/smb.conf";
  FILE* f = std::fopen(configFile.c_str(), "w");
  if (!f) return false;
  std::fputs(conf.c_str(), f);
  return std::fclose(f) == 0;
}

std::string OwnDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  size_t cut = p.rfind('/');
  return cut == std::string::npos ? "." : p.substr(0, cut);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("keldar-smb protocol %d\n", SAMBA_WIRE_VERSION);
    return 0;
  }
  signal(SIGPIPE, SIG_IGN);
  // The replies get a descriptor of their own; whatever the library prints
  // goes to standard error.
  protocolOut = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (protocolOut < 0) return 2;
  dup2(2, 1);
  const char* script = std::getenv("KELDAR_SMB_RPC");
  rpcScript = script && *script ? script : OwnDirectory() + "/keldar_smb_rpc.py";
  if (!WriteConfig()) return 2;
  set_dyn_CONFIGFILE(configFile.c_str());
  if (libnetapi_init(&ctx) != 0) return 2;
  libnetapi_set_debuglevel(ctx, "0");
  WireDecoder dec;
  char buf[65536];
  for (;;) {
    WireMessage m;
    int got;
    while ((got = dec.Next(m)) == 1) Handle(m);
    if (got < 0) break;
    ssize_t n = read(0, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    dec.Feed({buf, static_cast<size_t>(n)});
  }
  for (auto& [h, a] : accounts) std::fill(a.password.begin(), a.password.end(), '\0');
  libnetapi_free(ctx);
  return 0;
}
