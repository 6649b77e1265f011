// User accounts, groups and their membership in the embedded domain.
#include <algorithm>
#include <atomic>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/embedded/domain_aliases.h"
#include "platform/embedded/domain_db.h"
#include "platform/embedded/embedded_domain.h"

namespace {

// The members of user_info_2 in the order ReadUserRow reads them.
constexpr const char* USER_BY_NAME =
    "SELECT name, priv, home_dir, comment, flags, script_path, auth_flags, full_name, usr_comment, parms, workstations, "
    "last_logon, last_logoff, acct_expires, max_storage, logon_hours, bad_pw_count, num_logons, country_code, "
    "code_page, pwd_last_set FROM account WHERE name = ?1";

// Number of accounts, for the total of an enumeration whose buffer filled.
uint64_t AccountCount(DomainDb& db) {
  // A failed read also gives 0, so the number means something only while db.status is clear;
  // EnumAccounts tests that right after calling this.
  DomainStmt q(db, "SELECT count(*) FROM account");
  return q.Step() ? static_cast<uint64_t>(q.Int(0)) : 0;
}

// Columns are taken by position, so the order here must match USER_BY_NAME: a column inserted
// there shifts every later index. The password member gets the USER_PASSWORD_KEEP marker instead
// of the hash, which lets a caller read a record, edit it and hand it to NetUserSetInfo without
// touching the password.
void ReadUserRow(DomainStmt& q, USER_INFO_2& u, const std::string& dc) {
  u.usri2_name = q.Text(0);
  u.usri2_password = std::string(USER_PASSWORD_KEEP);
  u.usri2_priv = static_cast<uint16_t>(q.Int(1));
  u.usri2_home_dir = q.Text(2);
  u.usri2_comment = q.Text(3);
  u.usri2_flags = static_cast<uint16_t>(q.Int(4));
  u.usri2_script_path = q.Text(5);
  u.usri2_auth_flags = static_cast<uint32_t>(q.Int(6));
  u.usri2_full_name = q.Text(7);
  u.usri2_usr_comment = q.Text(8);
  u.usri2_parms = q.Text(9);
  u.usri2_workstations = q.Text(10);
  u.usri2_last_logon = static_cast<int32_t>(q.Int(11));
  u.usri2_last_logoff = static_cast<int32_t>(q.Int(12));
  u.usri2_acct_expires = static_cast<int32_t>(q.Int(13));
  u.usri2_max_storage = static_cast<int32_t>(q.Int(14));
  // A NULL column means no restriction and becomes all bits set. The resize below then fixes the
  // length: a shorter stored value is padded with zero bits, which are hours not allowed, and a
  // longer one is cut.
  u.usri2_logon_hours = q.IsNull(15) ? std::string(LOGON_HOURS_BYTES, '\xFF') : q.Text(15);
  u.usri2_logon_hours.resize(LOGON_HOURS_BYTES, '\0');
  u.usri2_bad_pw_count = static_cast<uint16_t>(q.Int(16));
  u.usri2_num_logons = static_cast<uint16_t>(q.Int(17));
  u.usri2_country_code = static_cast<uint16_t>(q.Int(18));
  u.usri2_code_page = static_cast<uint16_t>(q.Int(19));
  // The age is the distance from the stored time to now: set at 1000 and read at 1600 gives 600. A
  // stored 0, as InsertAccount writes for an account without a password, gives age 0, and a clock
  // that has moved back is held at 0 rather than going negative.
  int64_t set = q.Int(20);
  u.usri2_password_age = set > 0 ? static_cast<int32_t>(std::max<int64_t>(0, DomainNow() - set)) : 0;
  // 7 days of 24 hours: one unit for each hour of the week.
  u.usri2_units_per_week = 168;
  u.usri2_logon_server = "\\\\" + dc;
}

// Membership in these groups is not stored; it follows from the privilege alone. Whatever is
// neither admin nor user falls to GUESTS. NetGroupGetUsers holds the reverse mapping, and the two
// must stay in step.
const char* SpecialGroupOf(uint16_t priv) {
  return priv == USER_PRIV_ADMIN ? "ADMINS" : priv == USER_PRIV_USER ? "USERS" : "GUESTS";
}
// The comparison ignores case. The calls that take a list of groups for a user skip these names
// instead of refusing them, so a list obtained from NetUserGetGroups, which begins with such a
// group, can be written back as it is.
bool IsSpecialGroup(std::string_view g) {
  std::string u = NetUpper(g);
  return u == "USERS" || u == "ADMINS" || u == "GUESTS" || u == "LOCAL";
}

// The list is names separated by white space, at most 8 of them; the length limit leaves room for
// 8 names of CNLEN characters with one separator each. An empty list passes and stands for no
// restriction, as CanEverLogOn reads it.
bool ValidWorkstations(std::string_view list) {
  if (!DomainValidText(list, 8 * (CNLEN + 1))) return false;
  std::istringstream in{std::string(list)};
  std::string name;
  int n = 0;
  while (in >> name) {
    if (!DomainValidName(name, CNLEN) || ++n > 8) return false;
  }
  return true;
}

// Checks the members of a user record that a caller writes.
APIRET CheckUserRecord(const USER_INFO_2& u) {
  // Privileges are compared as ordered numbers with admin the highest, so one comparison refuses
  // every undefined level above it.
  if (u.usri2_priv > USER_PRIV_ADMIN) return ERROR_INVALID_PARAMETER;
  // Bits outside this set are refused rather than dropped, so a caller learns that a flag it asked
  // for would not be kept.
  constexpr uint16_t known = UF_SCRIPT | UF_ACCOUNTDISABLE | UF_NODELETE | UF_PASSWD_NOTREQD | UF_PASSWD_CANT_CHANGE;
  if ((u.usri2_flags & ~known) != 0) return ERROR_INVALID_PARAMETER;
  // Only the four lowest bits are accepted as operator rights; 0x10, for example, is refused.
  if ((u.usri2_auth_flags & ~0xFu) != 0) return ERROR_INVALID_PARAMETER;
  if (!DomainValidText(u.usri2_comment, MAXCOMMENTSZ) || !DomainValidText(u.usri2_usr_comment, MAXCOMMENTSZ) ||
      !DomainValidText(u.usri2_full_name, MAXCOMMENTSZ) || !DomainValidText(u.usri2_home_dir, PATHLEN) ||
      !DomainValidText(u.usri2_script_path, PATHLEN) || !DomainValidText(u.usri2_parms, MAXCOMMENTSZ) ||
      !ValidWorkstations(u.usri2_workstations))
    return ERROR_INVALID_PARAMETER;
  // Empty is allowed and later stored as all hours by BindUserRecord. Any other length is refused,
  // because the value is read as a bit map of fixed size.
  if (!u.usri2_logon_hours.empty() && u.usri2_logon_hours.size() != LOGON_HOURS_BYTES) return ERROR_INVALID_PARAMETER;
  // The keep marker is let through before the length and character tests, since it is no password.
  // The minimum length is not tested here because it lives in the database; the callers compare it
  // themselves.
  if (u.usri2_password != USER_PASSWORD_KEEP &&
      (u.usri2_password.size() > PWLEN || !DomainValidText(u.usri2_password, PWLEN)))
    return NERR_BadPassword;
  return NO_ERROR;
}

// An accounts operator manages plain accounts only.
bool MayManage(const DomainCaller& c, uint16_t targetPriv, uint32_t targetAuth) {
  // For an operator both conditions must hold: a user with no operator rights passes, while the
  // same user with one bit set in targetAuth is refused. Callers that write a privilege must pass
  // the new values through here as well, or an operator could create or raise an account above its
  // own reach.
  if (c.IsAdmin()) return true;
  if (!c.Can(AF_OP_ACCOUNTS)) return false;
  return targetPriv != USER_PRIV_ADMIN && targetAuth == 0;
}

// True when an account with these restrictions can log on somewhere at
// some time: enabled, not expired, some hour allowed and, with a
// workstation list, one workstation the domain knows on it.
bool CanEverLogOn(DomainDb& db, uint16_t flags, int64_t acctExpires, std::string_view workstations, std::string_view hours,
                  int64_t now) {
  if ((flags & UF_ACCOUNTDISABLE) != 0) return false;
  // -1 means the account does not expire. An expiry equal to now already counts as past.
  if (acctExpires != -1 && acctExpires <= now) return false;
  // Only a map of full length whose bytes are all zero shuts the account out; one set bit anywhere
  // is enough to pass.
  if (hours.size() >= LOGON_HOURS_BYTES && hours.substr(0, LOGON_HOURS_BYTES).find_first_not_of('\0') == std::string_view::npos)
    return false;
  // The first listed name found in the machine table settles the answer. With "WS1 WS2" and only
  // WS2 known, the second turn returns true; with neither known the loop ends with listed set and
  // the result is false. An empty list leaves listed false and so allows the logon.
  std::istringstream in{std::string(workstations)};
  std::string name;
  bool listed = false;
  while (in >> name) {
    listed = true;
    if (DomainHasRow(db, "SELECT 1 FROM machine WHERE name = ?1", NetUpper(name))) return true;
  }
  return !listed;
}

// The administrators other than except who can log on.
int64_t OtherAdminsAbleToLogOn(DomainDb& db, const std::string& except) {
  struct Row {
    uint16_t flags;
    int64_t expires;
    std::string ws, hours;
  };
  // The rows are collected first and the statement's scope closed before the loop below, because
  // CanEverLogOn runs queries of its own on the same database for each row.
  std::vector<Row> rows;
  {
    // The 2 in the SQL text has to agree with USER_PRIV_ADMIN. The name is compared exactly, so
    // except must be in the upper case form in which accounts are stored.
    DomainStmt q(db, "SELECT flags, acct_expires, workstations, logon_hours FROM account WHERE priv = 2 AND name <> ?1");
    q.Bind(1, except);
    while (q.Step())
      rows.push_back({static_cast<uint16_t>(q.Int(0)), q.Int(1), q.Text(2),
                      q.IsNull(3) ? std::string(LOGON_HOURS_BYTES, '\xFF') : q.Text(3)});
  }
  int64_t n = 0, now = DomainNow();
  for (const Row& r : rows) n += CanEverLogOn(db, r.flags, r.expires, r.ws, r.hours, now) ? 1 : 0;
  return n;
}

// The shortest password the domain accepts (0 when it sets none).
int64_t MinPasswordLength(DomainDb& db) {
  // No row and a failed read both give 0, which lets any length pass.
  DomainStmt m(db, "SELECT min_pwd_len FROM modals");
  return m.Step() ? m.Int(0) : 0;
}

// What decides who may manage an account.
struct AccountRights {
  uint16_t priv = 0;
  uint32_t auth = 0;
  uint16_t flags = 0;
};

// Reads the rights of an account the caller wants to change; the account
// must be there and the caller allowed to manage it.
APIRET ManagedAccount(DomainDb& db, const DomainCaller& c, const std::string& name, AccountRights& r) {
  // Callers open their transaction before calling this, so the rights judged here are those of the
  // row they go on to change. The flags are handed back for NetUserDel, which needs them for its
  // own test.
  DomainStmt q(db, "SELECT priv, auth_flags, flags FROM account WHERE name = ?1");
  q.Bind(1, name);
  // Step is false both for no row and for a failed read; db.status tells them apart, so that a
  // database error is not reported as a missing user.
  if (!q.Step()) return db.status ? db.status : NERR_UserNotFound;
  r.priv = static_cast<uint16_t>(q.Int(0));
  r.auth = static_cast<uint32_t>(q.Int(1));
  r.flags = static_cast<uint16_t>(q.Int(2));
  return MayManage(c, r.priv, r.auth) ? NO_ERROR : ERROR_ACCESS_DENIED;
}

// Binds the members of a user record a caller writes, priv to code_page,
// from parameter first on: the INSERT and the UPDATE list them alike.
void BindUserRecord(DomainStmt& q, int first, const USER_INFO_2& u) {
  // Fills 15 consecutive parameters, first to first + 14. InsertAccount starts at 5 and so ends at
  // ?19; the UPDATE in NetUserSetInfo starts at 2 and ends at ?16. A new member must go into both
  // SQL texts at the same place. UF_SCRIPT is added whatever the caller sent, and empty logon
  // hours are stored as all bits set.
  q.Bind(first, int64_t{u.usri2_priv})
      .Bind(first + 1, int64_t{static_cast<uint16_t>(u.usri2_flags | UF_SCRIPT)})
      .Bind(first + 2, int64_t{u.usri2_auth_flags})
      .Bind(first + 3, u.usri2_home_dir)
      .Bind(first + 4, u.usri2_comment)
      .Bind(first + 5, u.usri2_usr_comment)
      .Bind(first + 6, u.usri2_full_name)
      .Bind(first + 7, u.usri2_script_path)
      .Bind(first + 8, u.usri2_parms)
      .Bind(first + 9, u.usri2_workstations)
      .BindBlob(first + 10, u.usri2_logon_hours.empty() ? std::string(LOGON_HOURS_BYTES, '\xFF') : u.usri2_logon_hours)
      .Bind(first + 11, int64_t{u.usri2_acct_expires})
      .Bind(first + 12, int64_t{u.usri2_max_storage})
      .Bind(first + 13, int64_t{u.usri2_country_code})
      .Bind(first + 14, int64_t{u.usri2_code_page});
}

// Inserts a new account: hash "" = no password.
APIRET InsertAccount(DomainDb& db, const std::string& name, const std::string& hash, bool expired, const USER_INFO_2& u,
                     int64_t now) {
  // The caller has checked the record and made sure inside the same transaction that the name is
  // free. The name must already be in upper case, because the lookups compare it with NetUpper's
  // result.
  DomainStmt ins(db,
                 "INSERT INTO account(name, pwd_hash, pwd_last_set, pwd_expired, priv, flags, auth_flags, home_dir, comment, "
                 "usr_comment, full_name, script_path, parms, workstations, logon_hours, acct_expires, max_storage, "
                 "country_code, code_page) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19)");
  ins.Bind(1, name);
  // NULL is the stored form of no password: NetUserPasswordSet then accepts just an empty old
  // password. The set time is 0 in that case, which ReadUserRow turns into age 0.
  if (!hash.empty()) ins.Bind(2, hash); else ins.BindNull(2);
  ins.Bind(3, hash.empty() ? int64_t{0} : now).Bind(4, int64_t{expired});
  BindUserRecord(ins, 5, u);
  return ins.Run();
}

// Expects the columns name, comment, usr_comment, full_name in that order; each level 10 query
// selects them so.
USER_INFO_10 ReadUserInfo10(DomainStmt& q) { return {q.Text(0), q.Text(1), q.Text(2), q.Text(3)}; }

// An enumeration of accounts that stops reading at the buffer: the
// records that fit, then only the number of the others, from one state of
// the domain.
template <typename R, typename Row>
APIRET EnumAccounts(DomainDb& db, const char* sql, Row row, uint32_t buf, std::vector<R>& out, uint32_t& read,
                    uint32_t& total) {
  // The snapshot has to span both the scan and the count. Without it an account added in between
  // could make the total disagree with the records returned.
  DomainRead snapshot(db);
  NetFitter<R> fit(out, buf);
  {
    DomainStmt q(db, sql);
    // Add returns false at the first record that does not fit, and the scan ends there. The block
    // closes the statement before the count runs.
    while (q.Step() && fit.Add(row(q))) {
    }
  }
  // The total comes from the whole account table, so the query passed in must not filter accounts:
  // a WHERE clause would make the total too high once the buffer fills. With 1000 accounts and
  // room for 300, Finish is given 1000; when all fit, the size of out is the total and no count is
  // needed.
  uint64_t all = fit.Full() ? AccountCount(db) : out.size();
  if (db.status) return db.status;
  return fit.Finish(all, read, total);
}

// A record for each row the query brings, kept as far as they fit in buf
// bytes.
template <typename R, typename Row>
APIRET FitRows(DomainDb& db, DomainStmt& q, Row row, uint32_t buf, std::vector<R>& out, uint32_t& read, uint32_t& total) {
  while (q.Step()) out.push_back(row(q));
  // The loop ends alike after the last row and on a failed read. Without this test a list broken
  // off half way would be returned as complete. Unlike EnumAccounts, every row is read here even
  // when the buffer is small, and rows are added behind whatever out already holds.
  if (db.status) return db.status;
  return NetFitRecords(out, buf, read, total);
}
template <typename R>
R ReadName(DomainStmt& q) {
  return {q.Text(0)};
}
GROUP_INFO_1 ReadGroupInfo1(DomainStmt& q) { return {q.Text(0), q.Text(1)}; }

}  // namespace

// ---- Users ------------------------------------------------------------------------

APIRET EmbeddedDomain::NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_0>& out, uint32_t& read,
                                   uint32_t& total) {
  // The outputs are reset before the first test that can fail, so an error leaves an empty list
  // and zero counts instead of an earlier call's result.
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  return EnumAccounts(*db_, "SELECT name FROM account ORDER BY rowid", ReadName<USER_INFO_0>, buf, out, read, total);
}

APIRET EmbeddedDomain::NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_10>& out, uint32_t& read,
                                   uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  return EnumAccounts(*db_, "SELECT name, comment, usr_comment, full_name FROM account ORDER BY rowid", ReadUserInfo10,
                      buf, out, read, total);
}

// A run that asks for this many level-10 records is taken to be reading
// the list: the rest come from one scan of every account.  Fewer are
// read one by one, so a short run never pays for the scan.
constexpr uint32_t USER10_SCAN_AFTER = 64;

// There are three outcomes. scanned false means nothing is known and the caller must ask the
// database; scanned true with a null pointer means the account does not exist; otherwise the
// record is returned. The pointer refers into the kept map, so use it before that map can change.
const USER_INFO_10* EmbeddedDomain::KeptUser10(const std::string& name, bool& scanned) {
  scanned = false;
  BatchKept* kept = Kept();
  if (!kept) return nullptr;
  if (!kept->usersScanned) {
    // The count rises first, so requests 1 to 64 return here and number 65 runs the scan. Later
    // ones are answered from the map.
    if (++kept->user10Queries <= USER10_SCAN_AFTER) return nullptr;
    DomainStmt q(*db_, "SELECT name, comment, usr_comment, full_name FROM account");
    while (q.Step()) {
      USER_INFO_10 r = ReadUserInfo10(q);
      // The key is copied out before r is moved into the map; using r.usri10_name in the same call
      // as the move could read an emptied string.
      std::string key = r.usri10_name;
      kept->users10.emplace(std::move(key), std::move(r));
    }
    // A partly filled map must not be used, since a missing entry would be taken for a missing
    // account. The status is cleared so that the caller's own query starts clean, and the counter
    // starts again from 0, so a later scan needs another 65 requests.
    if (db_->status != 0) {   // read query by query for the rest of the run
      kept->users10.clear();
      kept->user10Queries = 0;
      db_->status = 0;
      return nullptr;
    }
    // Set only after a complete scan, because from here on a name not in the map is reported as
    // not found without asking the database.
    kept->usersScanned = true;
  }
  scanned = true;
  auto it = kept->users10.find(name);
  return it == kept->users10.end() ? nullptr : &it->second;
}

APIRET EmbeddedDomain::NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_10& info,
                                      uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::string name = NetUpper(user);
  bool scanned = false;
  // The kept records are tried first. A miss after a complete scan is final; without a scan the
  // single query below decides.
  if (const USER_INFO_10* r = KeptUser10(name, scanned)) return NetFitRecord(*r, buf, info, avail);
  if (scanned) return NERR_UserNotFound;
  DomainStmt q(*db_, "SELECT name, comment, usr_comment, full_name FROM account WHERE name = ?1");
  q.Bind(1, name);
  if (!q.Step()) return db_->status ? db_->status : NERR_UserNotFound;
  return NetFitRecord(ReadUserInfo10(q), buf, info, avail);
}

APIRET EmbeddedDomain::NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_2& info,
                                      uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainRead snapshot(*db_);   // the caller's rights and the record from one state
  DomainCaller c = Caller();
  std::string name = NetUpper(user);
  // A caller without the accounts right may read just its own record, and a guest has none. The
  // test stands before the lookup, so a refused caller gets the same answer whether or not the
  // account exists.
  if (!c.Can(AF_OP_ACCOUNTS) && (c.IsGuest() || c.name != name)) return ERROR_ACCESS_DENIED;
  DomainStmt q(*db_, USER_BY_NAME);
  q.Bind(1, name);
  if (!q.Step()) return db_->status ? db_->status : NERR_UserNotFound;
  USER_INFO_2 r;
  ReadUserRow(q, r, dc_);
  return NetFitRecord(std::move(r), buf, info, avail);
}

APIRET EmbeddedDomain::NetUserAdd(std::string_view server, const USER_INFO_2& info, uint32_t buf) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (buf < USER_INFO_2_SIZE) return NERR_BufTooSmall;
  DomainCaller c = Caller();
  // Judged on the privilege and rights asked for, as there is no old record yet: an operator
  // cannot add an administrator or another operator.
  if (!MayManage(c, info.usri2_priv, info.usri2_auth_flags)) return ERROR_ACCESS_DENIED;
  if (!DomainValidName(info.usri2_name, UNLEN)) return NERR_BadUsername;
  if (APIRET rc = CheckUserRecord(info)) return rc;
  std::string name = NetUpper(info.usri2_name);
  // An empty password and the keep marker both mean that none was given, as a new account has
  // nothing to keep. The minimum length is then not applied; the expired mark set further down
  // takes its place.
  bool hasPassword = !info.usri2_password.empty() && info.usri2_password != USER_PASSWORD_KEEP;
  std::string hash;
  if (hasPassword) {
    if (static_cast<int64_t>(info.usri2_password.size()) < MinPasswordLength(*db_)) return NERR_PasswordTooShort;
    // The hash is made before the transaction opens, so the slow work does not hold it open. An
    // empty result is a failure and must stop the call, because InsertAccount would store it as no
    // password.
    hash = DomainHashPassword(info.usri2_password);
    if (hash.empty()) return NERR_InternalError;
  }
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // The test and the insert share one transaction, so the name is still free when the row is
  // written.
  if (DomainHasRow(*db_, "SELECT 1 FROM account WHERE name = ?1", name)) return NERR_UserExists;
  // An account added without a password must get one at its first logon,
  // unless it needs none.
  bool expired = !hasPassword && (info.usri2_flags & UF_PASSWD_NOTREQD) == 0;
  if (APIRET rc = InsertAccount(*db_, name, hash, expired, info, DomainNow())) return rc;
  if (APIRET rc = txn.Commit()) return rc;
  // A new account starts without DCDB files, whatever an older account of
  // its name left.
  static_cast<void>(Oem());
  // Done after the commit has succeeded, so that a failed add leaves existing files alone. Oem()
  // is called first, as oem_ is used directly here.
  oem_->DcdbUserGone(name);
  return NO_ERROR;
}

// Works in three stages: check every record, hash the passwords in parallel, then write all
// accounts and memberships in one transaction. A failure at any record returns before the commit.
// failed is the index of the record at fault, or users.size() when the error belongs to no single
// record, as with a bad server name or a failed commit.
APIRET EmbeddedDomain::NetUserAddMany(std::string_view server, const std::vector<USER_INFO_2>& users,
                                      const std::vector<std::vector<std::string>>& groups, size_t& failed) {
  failed = users.size();
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  // groups runs parallel to users: groups[i] lists the groups of users[i], and may be empty.
  if (groups.size() != users.size()) return ERROR_INVALID_PARAMETER;
  DomainCaller c = Caller();
  int64_t minLen = MinPasswordLength(*db_);
  // Every record is checked before anything is hashed or written.
  std::set<std::string> names;
  for (size_t i = 0; i < users.size(); ++i) {
    failed = i;
    const USER_INFO_2& u = users[i];
    if (!MayManage(c, u.usri2_priv, u.usri2_auth_flags)) return ERROR_ACCESS_DENIED;
    if (!DomainValidName(u.usri2_name, UNLEN)) return NERR_BadUsername;
    if (APIRET rc = CheckUserRecord(u)) return rc;
    // Catches a name given twice in the same call, whatever its case: "anna" followed by "ANNA"
    // fails at the second index. Names already in the domain are found later, inside the
    // transaction.
    if (!names.insert(NetUpper(u.usri2_name)).second) return NERR_UserExists;
    bool hasPassword = !u.usri2_password.empty() && u.usri2_password != USER_PASSWORD_KEEP;
    if (hasPassword && static_cast<int64_t>(u.usri2_password.size()) < minLen) return NERR_PasswordTooShort;
  }
  failed = users.size();
  // yescrypt is slow by design: the hashes are made on every core.
  std::vector<std::string> hashes(users.size());
  {
    // next hands each index to exactly one worker, so the threads write to different elements of
    // hashes and need no lock; users is only read. The vector has its full size before they start
    // and must not grow while they run.
    std::atomic<size_t> next{0};
    std::atomic<bool> broken{false};
    // hardware_concurrency may return 0, so at least one worker is started; 64 is the upper bound.
    // Workers beyond the number of users find no index left and end at once.
    unsigned n = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 64));
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < n; ++w)
      workers.emplace_back([&] {
        // broken is looked at before each record, so one failure keeps the others from starting
        // more work; a hash already begun is finished.
        for (size_t i = next++; i < users.size() && !broken; i = next++) {
          const std::string& pw = users[i].usri2_password;
          // The element stays empty, which the write stage takes as no password.
          if (pw.empty() || pw == USER_PASSWORD_KEEP) continue;
          hashes[i] = DomainHashPassword(pw);
          if (hashes[i].empty()) broken = true;
        }
      });
    // All workers must be joined before hashes is read, and also before the vector goes away,
    // since destroying a running std::thread ends the program.
    for (std::thread& t : workers) t.join();
    if (broken) return NERR_InternalError;
  }
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  int64_t now = DomainNow();
  for (size_t i = 0; i < users.size(); ++i) {
    failed = i;
    const USER_INFO_2& u = users[i];
    std::string name = NetUpper(u.usri2_name);
    if (DomainHasRow(*db_, "SELECT 1 FROM account WHERE name = ?1", name)) return NERR_UserExists;
    // A failed hash has already ended the call above, so empty here can only mean that no password
    // was given. The expiry rule is the one NetUserAdd uses.
    bool hasPassword = !hashes[i].empty();
    bool expired = !hasPassword && (u.usri2_flags & UF_PASSWD_NOTREQD) == 0;
    if (APIRET rc = InsertAccount(*db_, name, hashes[i], expired, u, now)) return rc;
    for (const std::string& g : groups[i]) {
      if (IsSpecialGroup(g)) continue;   // derived from the privilege
      DomainStmt q(*db_, "SELECT special FROM grp WHERE name = ?1");
      // The group must exist and be an ordinary one. The special column is asked as well as the
      // fixed names, so a group marked special under another name is refused too.
      q.Bind(1, NetUpper(g));
      if (!q.Step()) return db_->status ? db_->status : NERR_GroupNotFound;
      if (q.Int(0) != 0) return NERR_SpeGroupOp;
      // OR IGNORE lets the same group appear twice in a user's list without an error.
      if (APIRET rc = DomainStmt(*db_, "INSERT OR IGNORE INTO membership(grp, account) VALUES(?1, ?2)")
                          .Bind(1, NetUpper(g)).Bind(2, name).Run())
        return rc;
    }
  }
  for (std::string& h : hashes) NetWipe(h);
  failed = users.size();
  if (APIRET rc = txn.Commit()) return rc;
  static_cast<void>(Oem());
  // names holds the upper case forms gathered during the check, the same under which the accounts
  // were stored.
  for (const std::string& name : names) oem_->DcdbUserGone(name);
  return NO_ERROR;
}

// Replaces the whole record of an existing account. The name inside info is not used, so an
// account cannot be renamed this way, and the counters and logon times keep their values because
// the UPDATE does not list them.
APIRET EmbeddedDomain::NetUserSetInfo(std::string_view server, std::string_view user, const USER_INFO_2& info,
                                      uint32_t buf, uint32_t parmnum) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
  if (buf < USER_INFO_2_SIZE) return NERR_BufTooSmall;
  if (APIRET rc = CheckUserRecord(info)) return rc;
  DomainCaller c = Caller();
  std::string name = NetUpper(user);
  std::string hash;
  // Three cases: the marker keeps the password, an empty string clears it, and anything else sets
  // a new one.
  bool setPassword = info.usri2_password != USER_PASSWORD_KEEP;
  bool clearPassword = setPassword && info.usri2_password.empty();
  // Clearing counts as length 0: with a minimum of 6 it is refused unless the new record carries
  // UF_PASSWD_NOTREQD. A password that is kept is not measured, so a raised minimum does not block
  // other changes to the account.
  if (setPassword && static_cast<int64_t>(info.usri2_password.size()) < MinPasswordLength(*db_) &&
      !(clearPassword && (info.usri2_flags & UF_PASSWD_NOTREQD) != 0))
    return NERR_PasswordTooShort;
  if (setPassword && !clearPassword) {
    hash = DomainHashPassword(info.usri2_password);
    if (hash.empty()) return NERR_InternalError;
  }
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  AccountRights old;
  if (APIRET rc = ManagedAccount(*db_, c, name, old)) return rc;
  // ManagedAccount judged the account as it is; this judges it as it would become. Both are
  // needed: the first keeps an operator away from administrators, the second keeps it from raising
  // a plain account.
  if (!MayManage(c, info.usri2_priv, info.usri2_auth_flags)) return ERROR_ACCESS_DENIED;
  // The domain always keeps one administrator who can log on: no change
  // may demote, disable, expire or shut out the last one.
  int64_t now = DomainNow();
  // Judged on the new values, with empty logon hours read as all hours just as BindUserRecord will
  // store them.
  bool staysAdmin = info.usri2_priv == USER_PRIV_ADMIN &&
                    CanEverLogOn(*db_, info.usri2_flags, info.usri2_acct_expires, info.usri2_workstations,
                                 info.usri2_logon_hours.empty() ? std::string(LOGON_HOURS_BYTES, '\xFF') : info.usri2_logon_hours,
                                 now);
  // If ANNA is the one administrator able to log on, giving her an expiry in the past makes
  // staysAdmin false and the count of others 0, so the change is refused. A second administrator
  // who is disabled does not count.
  if (old.priv == USER_PRIV_ADMIN && !staysAdmin && OtherAdminsAbleToLogOn(*db_, name) == 0) return NERR_LastAdmin;
  DomainStmt up(*db_,
                "UPDATE account SET priv=?2, flags=?3, auth_flags=?4, home_dir=?5, comment=?6, usr_comment=?7, full_name=?8, "
                "script_path=?9, parms=?10, workstations=?11, logon_hours=?12, acct_expires=?13, max_storage=?14, "
                "country_code=?15, code_page=?16 WHERE name=?1");
  up.Bind(1, name);
  BindUserRecord(up, 2, info);
  if (APIRET rc = up.Run()) return rc;
  // A separate statement, so that keeping the password also leaves its hash, set time and expired
  // mark as they were. Setting or clearing it restarts the age and removes the mark.
  if (setPassword) {
    DomainStmt pw(*db_, "UPDATE account SET pwd_hash=?2, pwd_last_set=?3, pwd_expired=0 WHERE name=?1");
    pw.Bind(1, name);
    if (clearPassword) pw.BindNull(2); else pw.Bind(2, hash);
    pw.Bind(3, DomainNow());
    if (APIRET rc = pw.Run()) return rc;
  }
  return txn.Commit();
}

// This form changes just the expired mark, 0 or 1, and leaves the password and its set time alone.
APIRET EmbeddedDomain::NetUserSetInfo(std::string_view server, std::string_view user, uint32_t parmnum, uint32_t value) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (parmnum != USER_PASSWORD_EXPIRED_PARMNUM || value > 1) return ERROR_INVALID_PARAMETER;
  DomainCaller c = Caller();
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string name = NetUpper(user);
  AccountRights r;
  if (APIRET rc = ManagedAccount(*db_, c, name, r)) return rc;
  if (APIRET rc = DomainStmt(*db_, "UPDATE account SET pwd_expired=?2 WHERE name=?1").Bind(1, name).Bind(2, int64_t{value}).Run())
    return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetUserDel(std::string_view server, std::string_view user) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainCaller c = Caller();
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string name = NetUpper(user);
  AccountRights r;
  if (APIRET rc = ManagedAccount(*db_, c, name, r)) return rc;
  // Holds for administrators too: the flag must first be taken off with NetUserSetInfo.
  if ((r.flags & UF_NODELETE) != 0) return ERROR_ACCESS_DENIED;
  // Tested inside the transaction and before the DELETE, on the same rule as in NetUserSetInfo:
  // another administrator able to log on must remain.
  if (r.priv == USER_PRIV_ADMIN && OtherAdminsAbleToLogOn(*db_, name) == 0) return NERR_LastAdmin;
  if (APIRET rc = DomainStmt(*db_, "DELETE FROM account WHERE name = ?1").Bind(1, name).Run()) return rc;
  // A workstation where the account was logged on now has a guest.
  DomainStmt(*db_, "UPDATE machine SET wksta_user='', wksta_domain='' WHERE wksta_user = ?1 AND wksta_domain = ?2")
      .Bind(1, name).Bind(2, domain_).Run();
  if (APIRET rc = txn.Commit()) return rc;
  // Its DCDB files go with it, once it is gone for good.
  static_cast<void>(Oem());
  oem_->DcdbUserGone(name);
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetUserGetGroups(std::string_view server, std::string_view user, uint32_t buf,
                                        std::vector<GROUP_INFO_0>& out, uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::string name = NetUpper(user);
  DomainStmt a(*db_, "SELECT priv FROM account WHERE name = ?1");
  a.Bind(1, name);
  if (!a.Step()) return db_->status ? db_->status : NERR_UserNotFound;
  // The group that follows from the privilege comes first and is there for every account, so the
  // list is not empty before fitting. A plain user who is a member of DEV gets USERS, then DEV.
  // FitRows adds the stored memberships behind it.
  out.push_back({SpecialGroupOf(static_cast<uint16_t>(a.Int(0)))});
  DomainStmt q(*db_, "SELECT g.name FROM grp g JOIN membership m ON m.grp = g.name WHERE m.account = ?1 ORDER BY g.rowid");
  q.Bind(1, name);
  return FitRows(*db_, q, ReadName<GROUP_INFO_0>, buf, out, read, total);
}

APIRET EmbeddedDomain::NetUserSetGroups(std::string_view server, std::string_view user,
                                        const std::vector<GROUP_INFO_0>& groups, uint32_t buf, uint32_t count) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  // The product is formed in 64 bits, since count times the record size could wrap in 32 bits and
  // pass as small. A count of 0 is valid and removes all stored memberships.
  if (count > groups.size() || uint64_t{count} * GROUP_INFO_0_SIZE > buf) return ERROR_INVALID_PARAMETER;
  DomainCaller c = Caller();
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string name = NetUpper(user);
  AccountRights r;
  if (APIRET rc = ManagedAccount(*db_, c, name, r)) return rc;
  // The list replaces the old one: everything is deleted and the given groups inserted anew. An
  // unknown group returns before the commit, so the deletion is not committed on its own.
  DomainStmt(*db_, "DELETE FROM membership WHERE account = ?1").Bind(1, name).Run();
  for (uint32_t i = 0; i < count; ++i) {
    const std::string& g = groups[i].grpi0_name;
    if (IsSpecialGroup(g)) continue;   // derived from the privilege
    if (!DomainHasRow(*db_, "SELECT 1 FROM grp WHERE name = ?1", NetUpper(g))) return NERR_GroupNotFound;
    DomainStmt(*db_, "INSERT OR IGNORE INTO membership(grp, account) VALUES(?1, ?2)").Bind(1, NetUpper(g)).Bind(2, name).Run();
  }
  return txn.Commit();
}

// No caller rights are asked for; knowing the old password is what allows the change. The order is
// lock test, old password, account flags, length of the new password, then the write.
APIRET EmbeddedDomain::NetUserPasswordSet(std::string_view server, std::string_view user, std::string_view oldPassword,
                                          std::string_view newPassword) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::string name = NetUpper(user);
  if (newPassword.size() > PWLEN || !DomainValidText(newPassword, PWLEN)) return NERR_PasswordTooShort;
  std::string hash;
  uint16_t flags = 0;
  bool ok = false, restart = false;
  // Comes before the password is compared, so a refusal here applies to the right password as
  // well. The restart value it fills in is passed on to BadPassword.
  if (APIRET rc = Locked(name, restart)) return rc;
  {
    DomainStmt q(*db_, "SELECT pwd_hash, flags FROM account WHERE name = ?1");
    q.Bind(1, name);
    if (!q.Step()) return db_->status ? db_->status : NERR_UserNotFound;
    flags = static_cast<uint16_t>(q.Int(1));
    // A NULL hash is an account without a password, and then only an empty old password matches.
    ok = q.IsNull(0) ? oldPassword.empty() : DomainCheckPassword(oldPassword, q.Text(0));
  }
  if (!ok) return BadPassword(name, restart);
  {
    // Tested after the old password, so a caller who does not know it is not told about the flag
    // or the minimum length.
    if ((flags & UF_PASSWD_CANT_CHANGE) != 0) return NERR_PasswordCantChange;
    int64_t minLen = MinPasswordLength(*db_);
    // An account that needs a password must not end up with an empty one even when the domain sets
    // no minimum: 0 is raised to 1 for it. UF_PASSWD_NOTREQD just skips this raise; with a minimum
    // of 6 an empty password is still too short.
    if (newPassword.empty() && (flags & UF_PASSWD_NOTREQD) == 0) minLen = std::max<int64_t>(minLen, 1);
    if (static_cast<int64_t>(newPassword.size()) < minLen) return NERR_PasswordTooShort;
  }
  if (!newPassword.empty()) {
    hash = DomainHashPassword(newPassword);
    if (hash.empty()) return NERR_InternalError;
  }
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // A successful change also clears the expired mark and the count of bad passwords.
  DomainStmt up(*db_, "UPDATE account SET pwd_hash=?2, pwd_last_set=?3, pwd_expired=0, bad_pw_count=0 WHERE name=?1");
  up.Bind(1, name);
  if (hash.empty()) up.BindNull(2); else up.Bind(2, hash);
  up.Bind(3, DomainNow());
  if (APIRET rc = up.Run()) return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetUserModalsGet(std::string_view server, uint32_t buf, USER_MODALS_INFO_0& info, uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  USER_MODALS_INFO_0 r;
  DomainStmt q(*db_, "SELECT min_pwd_len, max_pwd_age FROM modals");
  // Without a row the defaults of the structure are returned. A negative stored age means no limit
  // and is given out as TIMEQ_FOREVER, matching what NetUserModalsSet stores.
  if (q.Step()) {
    r.usrmod0_min_passwd_len = static_cast<uint16_t>(q.Int(0));
    r.usrmod0_max_passwd_age = q.Int(1) < 0 ? TIMEQ_FOREVER : static_cast<uint32_t>(q.Int(1));
  }
  if (db_->status) return db_->status;
  return NetFitRecord(std::move(r), buf, info, avail);
}

APIRET EmbeddedDomain::NetUserLockoutGet(std::string_view server, USER_LOCKOUT_INFO& info) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainStmt q(*db_, "SELECT lockout_threshold, lockout_duration FROM modals");
  // A missing row is an error here, unlike in NetUserModalsGet, because there are no defaults to
  // fall back on.
  if (!q.Step()) return db_->status ? db_->status : NERR_InternalError;
  info.threshold = static_cast<uint32_t>(q.Int(0));
  info.duration = static_cast<uint32_t>(q.Int(1));
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetUserLockoutSet(std::string_view server, const USER_LOCKOUT_INFO& info) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // The threshold may be 0 to 999 and the duration 60 to 5,999,940 (99999 times 60); both ends are
  // allowed.
  if (info.threshold > 999 || info.duration < 60 || info.duration > 99999u * 60) return ERROR_INVALID_PARAMETER;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // There is no WHERE clause: the settings are read as a single row for the whole domain.
  if (APIRET rc = DomainStmt(*db_, "UPDATE modals SET lockout_threshold = ?1, lockout_duration = ?2")
                      .Bind(1, int64_t{info.threshold}).Bind(2, int64_t{info.duration}).Run())
    return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetUserModalsSet(std::string_view server, const USER_MODALS_INFO_0& info, uint32_t buf) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (buf < USER_MODALS_INFO_0_SIZE) return NERR_BufTooSmall;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // The members that the table does not hold must equal the structure's defaults. A record from
  // NetUserModalsGet carries exactly these, so it can be changed and written back, while a request
  // for a setting that would be lost is refused. A limited password age must be at least 86400,
  // one day in seconds.
  USER_MODALS_INFO_0 defaults;
  if (info.usrmod0_min_passwd_len > PWLEN || info.usrmod0_min_passwd_age != defaults.usrmod0_min_passwd_age ||
      info.usrmod0_force_logoff != defaults.usrmod0_force_logoff ||
      info.usrmod0_password_hist_len != defaults.usrmod0_password_hist_len ||
      (info.usrmod0_max_passwd_age != TIMEQ_FOREVER && info.usrmod0_max_passwd_age < 86400))
    return ERROR_INVALID_PARAMETER;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // -1 is the stored form of no limit; any other value is stored unchanged.
  int64_t age = info.usrmod0_max_passwd_age == TIMEQ_FOREVER ? -1 : int64_t{info.usrmod0_max_passwd_age};
  if (APIRET rc = DomainStmt(*db_, "UPDATE modals SET min_pwd_len = ?1, max_pwd_age = ?2")
                      .Bind(1, int64_t{info.usrmod0_min_passwd_len}).Bind(2, age).Run())
    return rc;
  return txn.Commit();
}

// ---- Groups -----------------------------------------------------------------------

APIRET EmbeddedDomain::NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_0>& out, uint32_t& read,
                                    uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainStmt q(*db_, "SELECT name FROM grp ORDER BY rowid");
  return FitRows(*db_, q, ReadName<GROUP_INFO_0>, buf, out, read, total);
}

APIRET EmbeddedDomain::NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_1>& out, uint32_t& read,
                                    uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainStmt q(*db_, "SELECT name, comment FROM grp ORDER BY rowid");
  return FitRows(*db_, q, ReadGroupInfo1, buf, out, read, total);
}

APIRET EmbeddedDomain::NetGroupGetInfo(std::string_view server, std::string_view group, uint32_t buf, GROUP_INFO_1& info,
                                       uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainStmt q(*db_, "SELECT name, comment FROM grp WHERE name = ?1");
  // Groups are stored in upper case, so the name is folded before the comparison and callers may
  // use any case.
  q.Bind(1, NetUpper(group));
  if (!q.Step()) return db_->status ? db_->status : NERR_GroupNotFound;
  return NetFitRecord(ReadGroupInfo1(q), buf, info, avail);
}

APIRET EmbeddedDomain::NetGroupAdd(std::string_view server, const GROUP_INFO_1& info, uint32_t buf) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (buf < GROUP_INFO_1_SIZE) return NERR_BufTooSmall;
  if (!Caller().Can(AF_OP_ACCOUNTS)) return ERROR_ACCESS_DENIED;
  if (!DomainValidName(info.grpi1_name, GNLEN)) return NERR_BadUsername;
  if (!DomainValidText(info.grpi1_comment, MAXCOMMENTSZ)) return ERROR_INVALID_PARAMETER;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string name = NetUpper(info.grpi1_name);
  if (DomainHasRow(*db_, "SELECT 1 FROM grp WHERE name = ?1", name)) return NERR_GroupExists;
  if (APIRET rc = DomainStmt(*db_, "INSERT INTO grp(name, comment) VALUES(?1, ?2)").Bind(1, name).Bind(2, info.grpi1_comment).Run())
    return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetGroupSetInfo(std::string_view server, std::string_view group, const GROUP_INFO_1& info,
                                       uint32_t buf, uint32_t parmnum) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  // Either the whole record or member 2 alone. Both write just the comment; the name in info is
  // ignored, so a group cannot be renamed. The buffer size matters for the whole record only.
  if (parmnum != PARMNUM_ALL && parmnum != 2) return ERROR_INVALID_PARAMETER;
  if (buf < GROUP_INFO_1_SIZE && parmnum == PARMNUM_ALL) return NERR_BufTooSmall;
  if (!Caller().Can(AF_OP_ACCOUNTS)) return ERROR_ACCESS_DENIED;
  if (!DomainValidText(info.grpi1_comment, MAXCOMMENTSZ)) return ERROR_INVALID_PARAMETER;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // No lookup is made first: RunOne is given the error to report when no row matches the name.
  if (APIRET rc = DomainStmt(*db_, "UPDATE grp SET comment = ?2 WHERE name = ?1")
                      .Bind(1, NetUpper(group)).Bind(2, info.grpi1_comment).RunOne(NERR_GroupNotFound))
    return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetGroupDel(std::string_view server, std::string_view group) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().Can(AF_OP_ACCOUNTS)) return ERROR_ACCESS_DENIED;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string name = NetUpper(group);
  DomainStmt q(*db_, "SELECT special FROM grp WHERE name = ?1");
  q.Bind(1, name);
  if (!q.Step()) return db_->status ? db_->status : NERR_GroupNotFound;
  // The special groups stand for privileges and not for stored rows of membership, so they cannot
  // be removed.
  if (q.Int(0) != 0) return NERR_SpeGroupOp;
  if (APIRET rc = DomainStmt(*db_, "DELETE FROM grp WHERE name = ?1").Bind(1, name).Run()) return rc;
  return txn.Commit();
}

namespace {
// Looks up an ordinary group and an account for a membership change.
APIRET MembershipTargets(DomainDb& db, const std::string& group, const std::string& user) {
  DomainStmt g(db, "SELECT special FROM grp WHERE name = ?1");
  g.Bind(1, group);
  if (!g.Step()) return db.status ? db.status : NERR_GroupNotFound;
  // Refused because membership of a special group follows from the account's privilege; to change
  // it, change the privilege with NetUserSetInfo.
  if (g.Int(0) != 0) return NERR_SpeGroupOp;
  // An empty user asks for the group test alone, as NetGroupSetUsers does before it clears the old
  // members.
  if (user.empty()) return NO_ERROR;
  if (!DomainHasRow(db, "SELECT 1 FROM account WHERE name = ?1", user)) return db.status ? db.status : NERR_UserNotFound;
  return NO_ERROR;
}
}  // namespace

APIRET EmbeddedDomain::NetGroupAddUser(std::string_view server, std::string_view group, std::string_view user) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().Can(AF_OP_ACCOUNTS)) return ERROR_ACCESS_DENIED;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string g = NetUpper(group), u = NetUpper(user);
  if (APIRET rc = MembershipTargets(*db_, g, u)) return rc;
  // OR IGNORE changes no row when the membership already exists, and RunOne turns that into
  // NERR_UserInGroup. A plain INSERT would give a database error instead.
  if (APIRET rc = DomainStmt(*db_, "INSERT OR IGNORE INTO membership(grp, account) VALUES(?1, ?2)")
                      .Bind(1, g).Bind(2, u).RunOne(NERR_UserInGroup))
    return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetGroupDelUser(std::string_view server, std::string_view group, std::string_view user) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().Can(AF_OP_ACCOUNTS)) return ERROR_ACCESS_DENIED;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string g = NetUpper(group), u = NetUpper(user);
  if (APIRET rc = MembershipTargets(*db_, g, u)) return rc;
  // The group and the account are known to exist by now, so no deleted row means just that the
  // user was not a member.
  if (APIRET rc = DomainStmt(*db_, "DELETE FROM membership WHERE grp = ?1 AND account = ?2")
                      .Bind(1, g).Bind(2, u).RunOne(NERR_UserNotInGroup))
    return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetGroupGetUsers(std::string_view server, std::string_view group, uint32_t buf,
                                        std::vector<USER_INFO_0>& out, uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::string g = NetUpper(group);
  DomainStmt s(*db_, "SELECT special FROM grp WHERE name = ?1");
  s.Bind(1, g);
  if (!s.Step()) return db_->status ? db_->status : NERR_GroupNotFound;
  // Members of a special group are found by privilege in the account table; those of an ordinary
  // group come from the membership table below. This is the reverse of SpecialGroupOf.
  if (s.Int(0) != 0) {
    int64_t priv = g == "ADMINS" ? USER_PRIV_ADMIN : g == "USERS" ? USER_PRIV_USER : USER_PRIV_GUEST;
    DomainStmt q(*db_, "SELECT name FROM account WHERE priv = ?1 ORDER BY rowid");
    q.Bind(1, priv);
    return FitRows(*db_, q, ReadName<USER_INFO_0>, buf, out, read, total);
  }
  DomainStmt q(*db_, "SELECT a.name FROM account a JOIN membership m ON m.account = a.name WHERE m.grp = ?1 ORDER BY a.rowid");
  q.Bind(1, g);
  return FitRows(*db_, q, ReadName<USER_INFO_0>, buf, out, read, total);
}

APIRET EmbeddedDomain::NetGroupSetUsers(std::string_view server, std::string_view group,
                                        const std::vector<USER_INFO_0>& users, uint32_t buf, uint32_t count) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (count > users.size() || uint64_t{count} * USER_INFO_0_SIZE > buf) return ERROR_INVALID_PARAMETER;
  if (!Caller().Can(AF_OP_ACCOUNTS)) return ERROR_ACCESS_DENIED;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string g = NetUpper(group);
  // The group is checked once before the deletion, so that a count of 0, for which the loop does
  // not run, still reports an unknown or special group. For a valid group it empties the
  // membership.
  if (APIRET rc = MembershipTargets(*db_, g, "")) return rc;
  DomainStmt(*db_, "DELETE FROM membership WHERE grp = ?1").Bind(1, g).Run();
  for (uint32_t i = 0; i < count; ++i) {
    std::string u = NetUpper(users[i].usri0_name);
    // Each user is checked before the insert. The first unknown name returns before the commit, so
    // the new list is committed whole or not at all; a name given twice is stored once.
    if (APIRET rc = MembershipTargets(*db_, g, u)) return rc;
    DomainStmt(*db_, "INSERT OR IGNORE INTO membership(grp, account) VALUES(?1, ?2)").Bind(1, g).Bind(2, u).Run();
  }
  return txn.Commit();
}
