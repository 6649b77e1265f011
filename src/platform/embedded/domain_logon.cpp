// Logon and logoff at a workstation of the embedded domain (the
// requester's own logon and the UPM calls), and the remote admin command.
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/embedded/domain_db.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/embedded/embedded_switches.h"
#include "platform/netcmd/net_command.h"

namespace {

bool HourAllowed(const std::string& hours, int64_t now) {
  if (hours.size() < LOGON_HOURS_BYTES) return true;
  time_t t = static_cast<time_t>(now);
  tm local{};
  localtime_r(&t, &local);
  int bit = 24 * local.tm_wday + local.tm_hour;
  return (static_cast<unsigned char>(hours[static_cast<size_t>(bit / 8)]) & (1u << (bit % 8))) != 0;
}

bool WorkstationAllowed(const std::string& list, const std::string& computer) {
  if (list.find_first_not_of(' ') == std::string::npos) return true;
  size_t i = 0;
  while (i < list.size()) {
    size_t j = list.find(' ', i);
    if (j == std::string::npos) j = list.size();
    if (NetUpper(list.substr(i, j - i)) == computer) return true;
    i = j + 1;
  }
  return false;
}

// Ends the uses of a workstation with their connections (and sessions
// left without a connection).
void DropUses(DomainDb& db, const std::string& workstation) {
  DomainStmt(db, "DELETE FROM connection WHERE id IN (SELECT connection FROM use WHERE workstation = ?1)")
      .Bind(1, workstation).Run();
  DomainStmt(db, "DELETE FROM use WHERE workstation = ?1").Bind(1, workstation).Run();
  DomainStmt(db, "DELETE FROM session WHERE client = ?1 AND id NOT IN (SELECT session FROM connection)")
      .Bind(1, workstation).Run();
}

}  // namespace

APIRET EmbeddedDomain::Locked(const std::string& name, bool& restart) {
  restart = false;
  DomainStmt q(*db_, "SELECT m.lockout_threshold > 0 AND bad_pw_count >= m.lockout_threshold, "
                     "?2 - last_bad_pw < m.lockout_duration FROM account, modals m WHERE name = ?1");
  q.Bind(1, name).Bind(2, DomainNow());
  if (!q.Step()) return NO_ERROR;   // no such account: the caller says so
  bool tooMany = q.Int(0) != 0, recent = q.Int(1) != 0;
  if (tooMany && recent) return NERR_AccountLockedOut;
  restart = tooMany;
  return NO_ERROR;
}

APIRET EmbeddedDomain::BadPassword(const std::string& name, bool restart) {
  {
    DomainTxn txn(*db_);
    DomainStmt(*db_, "UPDATE account SET bad_pw_count = CASE WHEN ?3 THEN 1 ELSE bad_pw_count + 1 END, last_bad_pw = ?2 "
                     "WHERE name = ?1")
        .Bind(1, name).Bind(2, DomainNow()).Bind(3, int64_t{restart}).Run();
    txn.Commit();
  }
  // A pause after every failure: a logon is no free guessing oracle.
  if (uint32_t ms = EmbeddedTestSwitches().logonFailureDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return ERROR_INVALID_PASSWORD;
}

// Verifies a logon: the password first (a failure counts), then the
// account's restrictions.  expired tells that the password must change.
APIRET EmbeddedDomain::CheckLogon(std::string_view user, std::string_view password, bool& expired, DomainCaller& who) {
  expired = false;
  std::string name = NetUpper(user);
  bool ok = false, disabled = false, restart = false;
  // A locked account is not even tried: no guess counts while it lasts.
  // Once the time is over, the count starts again.
  if (APIRET rc = Locked(name, restart)) return rc;
  int64_t acctExpires = -1;
  std::string workstations, hours;
  {
    DomainStmt q(*db_, "SELECT pwd_hash, flags, acct_expires, workstations, logon_hours, "
                       "pwd_expired OR (m.max_pwd_age >= 0 AND pwd_hash IS NOT NULL AND ?2 - pwd_last_set > m.max_pwd_age), "
                       "priv, auth_flags FROM account, modals m WHERE name = ?1");
    q.Bind(1, name).Bind(2, DomainNow());
    if (!q.Step()) return db_->status ? db_->status : NERR_UserNotFound;
    ok = q.IsNull(0) ? password.empty() : DomainCheckPassword(password, q.Text(0));
    disabled = (q.Int(1) & UF_ACCOUNTDISABLE) != 0;
    acctExpires = q.Int(2);
    workstations = q.Text(3);
    hours = q.IsNull(4) ? std::string(LOGON_HOURS_BYTES, '\xFF') : q.Text(4);
    expired = q.Int(5) != 0;
    who.name = name;
    who.priv = static_cast<uint16_t>(q.Int(6));
    who.authFlags = static_cast<uint32_t>(q.Int(7));
  }
  // An empty password given for an account that has one is no guess: it
  // fails without counting (a command line tries it to find a first logon).
  if (!ok && password.empty()) return ERROR_INVALID_PASSWORD;
  if (!ok) {
    expired = false;
    return BadPassword(name, restart);
  }
  int64_t now = DomainNow();
  if (disabled) return NERR_AccountDisabled;
  // The expiry is an unsigned 32-bit time (-1 never): dates past 2038 are
  // stored as negative numbers of the signed field.
  if (acctExpires != -1 && now >= static_cast<int64_t>(static_cast<uint32_t>(acctExpires))) return NERR_AccountExpired;
  if (!WorkstationAllowed(workstations, computer_)) return NERR_InvalidWorkstation;
  if (!HourAllowed(hours, now)) return NERR_InvalidLogonHours;
  return NO_ERROR;
}

// Who is logged on at this workstation, and at which domain.
EmbeddedDomain::WkstaLogon EmbeddedDomain::CurrentLogon() {
  WkstaLogon w;
  DomainStmt q(*db_, "SELECT wksta_user, wksta_domain FROM machine WHERE name = ?1");
  q.Bind(1, computer_);
  if (q.Step()) {
    w.user = q.Text(0);
    w.domain = w.user.empty() ? "" : q.Text(1);
  }
  return w;
}

// The server that checked the logon of another domain's user, for the
// logoff's record; "" when it cannot be named any more.
std::string EmbeddedDomain::LogonServerOf(const std::string& domain) {
  if (domain.empty() || domain == domain_) return "\\\\" + dc_;
  std::shared_ptr<NetBackend> checker = LanLogonCheckerFor(domain);
  std::string dc;
  if (!checker || checker.get() == this || checker->NetGetDCName("", domain, 256, dc) != NO_ERROR) return "";
  return dc;
}

// A good logon of an account of this domain (in a transaction of the
// caller's): its time and count, and the failures forgotten.
void EmbeddedDomain::CountLogon(const std::string& name) {
  DomainStmt(*db_, "UPDATE account SET last_logon = ?2, num_logons = num_logons + 1, bad_pw_count = 0 WHERE name = ?1")
      .Bind(1, name).Bind(2, DomainNow()).Run();
}

// Ends the logon of the workstation's user (in a transaction of the
// caller's): the account's logoff time when it is one of this domain.
void EmbeddedDomain::EndLogon(const WkstaLogon& w, uint16_t force) {
  if (w.domain == domain_)
    DomainStmt(*db_, "UPDATE account SET last_logoff = ?2 WHERE name = ?1").Bind(1, w.user).Bind(2, DomainNow()).Run();
  if (force >= WKSTA_LOTS_OF_FORCE) DropUses(*db_, computer_);
}

APIRET EmbeddedDomain::NetWkstaSetUID2(std::string_view domain, std::string_view user, std::string_view password,
                                       uint16_t force, uint32_t buf, USER_LOGON_INFO_1& info, uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine("", machine)) return rc;
  if (user.size() > UNLEN || password.size() > PWLEN) return user.size() > UNLEN ? NERR_BadUsername : NERR_BadPassword;
  WkstaLogon current = CurrentLogon();
  if (user.empty()) {   // logoff of the current user, whatever domain the call names
    if (current.user.empty()) return NERR_NotLoggedOn;
    DomainTxn txn(*db_);
    if (txn.rc) return txn.rc;
    EndLogon(current, force);
    DomainStmt(*db_, "UPDATE machine SET wksta_user = '', wksta_domain = '' WHERE name = ?1").Bind(1, computer_).Run();
    DomainStmt(*db_, "DELETE FROM upm_logon WHERE workstation = ?1 AND remote_type = 3").Bind(1, computer_).Run();
    APIRET rc = txn.Commit();
    if (rc == NO_ERROR) {
      USER_LOGON_INFO_1 r;
      r.usrlog1_eff_name = current.user;
      r.usrlog1_logon_server = LogonServerOf(current.domain);
      avail = NetRecordSize(r);
      if (avail <= buf) info = r;
    }
    return rc;
  }
  const std::string at = domain.empty() ? domain_ : NetUpper(domain);
  std::shared_ptr<NetBackend> checker;
  if (at != domain_) {
    // Another domain's logon is checked by the backend that checks its
    // logons (a real server's), and recorded here.
    checker = LanLogonCheckerFor(at);
    if (!checker || checker.get() == this) return NERR_LogonServerNotFound;
  }
  if (!DomainValidName(user, UNLEN)) return NERR_BadUsername;
  std::string name = NetUpper(user);
  if (current.Other(name, at) && force == WKSTA_NOFORCE) return NERR_AlreadyLoggedOn;
  USER_LOGON_INFO_1 r;
  if (checker) {
    // No transaction while the server answers: it may take seconds.
    USER_LOGON_INFO_1 checked;
    APIRET rc = checker->NetWkstaSetUID2(at, name, password, force, buf, checked, avail);
    if (rc != NO_ERROR) {
      info = checked;
      return rc;
    }
    r = checked;
  } else {
    bool expired = false;
    DomainCaller who;
    APIRET rc = CheckLogon(name, password, expired, who);
    r.usrlog1_eff_name = name;
    r.usrlog1_logon_server = "\\\\" + dc_;
    if (rc == NO_ERROR && expired) rc = NERR_PasswordExpired;
    r.usrlog1_code = static_cast<uint16_t>(rc);
    avail = NetRecordSize(r);
    if (rc != NO_ERROR) {
      if (avail <= buf) info = r;
      return rc;
    }
    if (avail > buf) return NERR_BufTooSmall;
  }
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // Asked again inside the transaction: somebody may have logged on here
  // while the server answered.
  current = CurrentLogon();
  if (current.Other(name, at)) {
    if (force == WKSTA_NOFORCE) return NERR_AlreadyLoggedOn;
    EndLogon(current, force);
  }
  if (!checker) CountLogon(name);
  DomainStmt(*db_, "UPDATE machine SET wksta_user = ?2, wksta_domain = ?3 WHERE name = ?1")
      .Bind(1, computer_).Bind(2, name).Bind(3, at).Run();
  APIRET rc = txn.Commit();
  if (rc != NO_ERROR) return rc;
  if (!checker) {
    DomainStmt q(*db_, "SELECT priv, auth_flags, num_logons, bad_pw_count, last_logon FROM account WHERE name = ?1");
    q.Bind(1, name);
    if (q.Step()) {
      r.usrlog1_priv = static_cast<uint16_t>(q.Int(0));
      r.usrlog1_auth_flags = static_cast<uint32_t>(q.Int(1));
      r.usrlog1_num_logons = static_cast<uint16_t>(q.Int(2));
      r.usrlog1_bad_pw_count = static_cast<uint16_t>(q.Int(3));
      r.usrlog1_last_logon = static_cast<int32_t>(q.Int(4));
    }
  }
  info = r;
  return NO_ERROR;
}

APIRET EmbeddedDomain::UpmLogon(std::string_view user, std::string_view password, std::string_view remoteName,
                                uint16_t remoteType, uint16_t flags) {
  std::string machine;
  if (ServerMachine("", machine) != NO_ERROR) return UPM_UNAVAIL;
  if (user.empty() || user.size() > UPM_UIDLEN || !DomainValidName(user, UPM_UIDLEN) || password.size() > PWLEN)
    return UPM_BAD_PARAMETER;
  if (remoteType != UPM_LOCAL && remoteType != UPM_DOMAIN) return UPM_BAD_TYPE;
  if (flags != UPM_FL_LOCVER && flags != UPM_FL_NOVER && flags != UPM_FL_DOMVER) return UPM_BAD_PARAMETER;
  std::string name = NetUpper(user);
  std::string remote = NetUpper(remoteName);
  std::shared_ptr<NetBackend> checker;
  if (remoteType == UPM_DOMAIN) {
    if (remote.empty()) remote = domain_;
    if (remote != domain_) {
      // Another domain's logon is always checked, by its checker.
      checker = LanLogonCheckerFor(remote);
      if (!checker || checker.get() == this) return UPM_UNAVAIL;
    }
  } else {
    remote.clear();
  }
  bool verified = false;
  if (checker) {
    // No transaction while the server answers: it may take seconds.
    if (APIRET rc = checker->UpmLogon(name, password, remote, UPM_DOMAIN, UPM_FL_DOMVER)) return rc;
    verified = true;
  } else if (flags != UPM_FL_NOVER) {
    bool expired = false;
    DomainCaller who;
    APIRET rc = CheckLogon(name, password, expired, who);
    if (rc != NO_ERROR) return UPM_BAD_PASSWORD;
    if (expired) return UPM_PASSWORD_EXP;
    verified = true;
  }
  DomainTxn txn(*db_);
  if (txn.rc) return UPM_UNAVAIL;
  {
    DomainStmt q(*db_, "SELECT 1 FROM upm_logon WHERE workstation = ?1 AND userid = ?2 AND remote_type = ?3 AND remote_name = ?4");
    q.Bind(1, computer_).Bind(2, name).Bind(3, int64_t{remoteType}).Bind(4, remote);
    if (q.Step()) return remoteType == UPM_DOMAIN ? UPM_ALREADY_ON_DOMAIN : UPM_BASE + 37;
  }
  if (remoteType == UPM_DOMAIN && verified) {
    // A verified domain logon is this workstation's identity.
    WkstaLogon w = CurrentLogon();
    if (w.Other(name, remote)) return UPM_ACTIVE;
    if (!checker) CountLogon(name);
    DomainStmt(*db_, "UPDATE machine SET wksta_user = ?2, wksta_domain = ?3 WHERE name = ?1")
        .Bind(1, computer_).Bind(2, name).Bind(3, remote).Run();
  }
  // An unverified logon is listed, but grants nothing: the workstation
  // stays a guest for the domain.
  DomainStmt(*db_, "INSERT INTO upm_logon(workstation, userid, remote_type, remote_name, verified, started) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
      .Bind(1, computer_).Bind(2, name).Bind(3, int64_t{remoteType}).Bind(4, remote).Bind(5, int64_t{verified})
      .Bind(6, DomainNow()).Run();
  return txn.Commit() == NO_ERROR ? NO_ERROR : UPM_UNAVAIL;
}

APIRET EmbeddedDomain::UpmLogoff(std::string_view user, std::string_view remoteName, uint16_t remoteType) {
  std::string machine;
  if (ServerMachine("", machine) != NO_ERROR) return UPM_UNAVAIL;
  if (user.size() > UPM_UIDLEN) return UPM_BAD_PARAMETER;
  bool forced = remoteType == UPM_DOMAIN_MAX_FORCE;
  uint16_t type = forced ? UPM_DOMAIN : remoteType;
  if (type != UPM_LOCAL && type != UPM_DOMAIN) return UPM_BAD_TYPE;
  std::string name = NetUpper(user);
  std::string remote = type == UPM_DOMAIN ? NetUpper(remoteName) : std::string();
  if (type == UPM_DOMAIN && remote.empty()) remote = domain_;
  DomainTxn txn(*db_);
  if (txn.rc) return UPM_UNAVAIL;
  DomainStmt(*db_, "DELETE FROM upm_logon WHERE workstation = ?1 AND userid = ?2 AND remote_type = ?3 AND remote_name = ?4")
      .Bind(1, computer_).Bind(2, name).Bind(3, int64_t{type}).Bind(4, remote).Run();
  bool removed = db_->Changes() > 0;
  if (type == UPM_DOMAIN && removed) {
    if (remote == domain_)
      DomainStmt(*db_, "UPDATE account SET last_logoff = ?2 WHERE name = ?1").Bind(1, name).Bind(2, DomainNow()).Run();
    DomainStmt(*db_, "UPDATE machine SET wksta_user = '', wksta_domain = '' WHERE name = ?1 AND wksta_user = ?2 "
                     "AND wksta_domain = ?3")
        .Bind(1, computer_).Bind(2, name).Bind(3, remote).Run();
    if (forced) DropUses(*db_, computer_);
  }
  if (txn.Commit() != NO_ERROR) return UPM_UNAVAIL;
  // A forced domain logoff after the requester's own logoff has nothing
  // left to undo.
  if (!removed && !forced) return UPM_NOT_LOGGED;
  return NO_ERROR;
}

APIRET EmbeddedDomain::UpmGetLogons(uint16_t query, uint32_t buf, std::vector<UPM_USER_LOGON>& out, uint32_t& count,
                                    uint32_t& avail) {
  out.clear();
  count = avail = 0;
  std::string machine;
  if (ServerMachine("", machine) != NO_ERROR) return UPM_UNAVAIL;
  if (query != UPM_ACTIVE_QUERY) return UPM_BAD_PARAMETER;
  DomainStmt q(*db_, "SELECT id, userid, remote_type, remote_name FROM upm_logon WHERE workstation = ?1 ORDER BY id");
  q.Bind(1, computer_);
  while (q.Step()) {
    UPM_USER_LOGON e;
    e.sessionid = static_cast<uint16_t>(q.Int(0));
    e.userid = q.Text(1);
    e.remotetype = static_cast<uint16_t>(q.Int(2));
    e.remotename = q.Text(3);
    out.push_back(std::move(e));
  }
  avail = static_cast<uint32_t>(out.size()) * UPM_LOGON_ENTRY_SIZE;
  uint32_t read = 0, total = 0;
  APIRET rc = NetFitRecords(out, buf, read, total);
  count = read;
  return rc == NO_ERROR ? NO_ERROR : UPM_MORE_DATA;
}

APIRET EmbeddedDomain::NetServerAdminCommand(std::string_view server, std::string_view command, uint16_t& result,
                                             uint32_t buf, std::string& output, uint32_t& outLen, uint32_t& totalLen) {
  result = 0;
  outLen = totalLen = 0;
  output.clear();
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  if (command.size() > 255) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> words;
  std::string text;
  APIRET rc;
  if (!NetCommandSplit(command, words)) {
    text = "The command line has an unclosed quote.\n";
    rc = ERROR_INVALID_PARAMETER;
  } else {
    NetCommandIo io;   // no terminal: passwords cannot be prompted for
    io.server = "\\\\" + machine;
    io.remote = true;
    rc = NetCommandRun(*this, words, io, text);
  }
  result = static_cast<uint16_t>(rc);
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += "\r\n"; else crlf += c;
  }
  totalLen = static_cast<uint32_t>(crlf.size());
  if (crlf.size() > buf) {
    crlf.resize(buf);
    output = std::move(crlf);
    outLen = buf;
    return NERR_TooMuchData;
  }
  output = std::move(crlf);
  outLen = totalLen;
  return NO_ERROR;
}
