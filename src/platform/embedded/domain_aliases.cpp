// Aliases and users' logon assignments of the embedded domain; the tables
// of the alias and application extensions; the calls' entry points.

#include "platform/embedded/domain_aliases.h"

namespace {

// Each statement says IF NOT EXISTS, so running the script at every opening keeps existing rows;
// by the same token, a column added here does not reach a table that already exists. Rows that
// refer to an account follow its renaming and go with its deletion. The alias columns of
// logon_assignment and app_dynamic carry no REFERENCES, so they may name an alias that is not in
// the alias table. The raw string keeps '\' as a single backslash.
constexpr const char* ALIAS_TABLES = R"(
CREATE TABLE IF NOT EXISTS alias(
  name TEXT PRIMARY KEY, remark TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL, ext_flags INTEGER NOT NULL DEFAULT 0,
  server TEXT NOT NULL DEFAULT '', when_shared INTEGER NOT NULL DEFAULT 0, max_users INTEGER NOT NULL DEFAULT 65535,
  share_name TEXT NOT NULL DEFAULT '', queue TEXT NOT NULL DEFAULT '', path TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL DEFAULT 1, device_pool TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS logon_assignment(
  account TEXT NOT NULL REFERENCES account(name) ON DELETE CASCADE ON UPDATE CASCADE, seq INTEGER NOT NULL,
  alias TEXT NOT NULL, type INTEGER NOT NULL, device TEXT NOT NULL, PRIMARY KEY(account, seq));
CREATE TABLE IF NOT EXISTS application(
  app_id TEXT PRIMARY KEY, remark TEXT NOT NULL DEFAULT '', command TEXT NOT NULL DEFAULT '',
  params TEXT NOT NULL DEFAULT '', prog_loc TEXT NOT NULL DEFAULT '', prog_drive INTEGER NOT NULL DEFAULT 0,
  prog_path TEXT NOT NULL DEFAULT '\', wd_loc TEXT NOT NULL DEFAULT '', wd_drive INTEGER NOT NULL DEFAULT 0,
  wd_path TEXT NOT NULL DEFAULT '\', prompt INTEGER NOT NULL DEFAULT 0, os2_type INTEGER NOT NULL DEFAULT 1,
  app_type INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS app_dynamic(
  app_id TEXT NOT NULL REFERENCES application(app_id) ON DELETE CASCADE ON UPDATE CASCADE, seq INTEGER NOT NULL,
  alias TEXT NOT NULL, device TEXT NOT NULL, PRIMARY KEY(app_id, seq));
CREATE TABLE IF NOT EXISTS app_selector(
  account TEXT NOT NULL REFERENCES account(name) ON DELETE CASCADE ON UPDATE CASCADE, seq INTEGER NOT NULL,
  app_id TEXT NOT NULL, app_type INTEGER NOT NULL, PRIMARY KEY(account, seq));
CREATE TABLE IF NOT EXISTS dcdb_user(
  account TEXT PRIMARY KEY REFERENCES account(name) ON DELETE CASCADE ON UPDATE CASCADE, created INTEGER NOT NULL);
)";

// Tests for equality, not bits: a stored alias has one kind, while the reading queries match the
// column against a mask with type & mask.
bool ValidType(uint16_t t) { return t == ALIAS_TYPE_FILE || t == ALIAS_TYPE_PRINTER || t == ALIAS_TYPE_SERIAL; }

// A device of an assignment of that type: files "C".."Z" or "*"; printer
// "LPT1".."LPT9"; serial "LPTn" or "COMn".
bool ValidDevice(uint16_t type, const std::string& dev) {
  // Only capitals pass, so the caller must upper-case first: "C" is accepted, "c" and "A" are not.
  // The size test keeps dev[0] from being read on an empty string.
  if (type == ALIAS_TYPE_FILE) return dev == "*" || (dev.size() == 1 && dev[0] >= 'C' && dev[0] <= 'Z');
  // The length is settled before dev[3] is read. "LPT1" goes on, "LPT10" fails on its length and
  // "COM0" on its digit.
  if (dev.size() != 4 || dev[3] < '1' || dev[3] > '9') return false;
  if (dev.compare(0, 3, "LPT") == 0) return true;
  // LPT names have already returned for both kinds, so only COM is left: "COM1" passes for a
  // serial alias and fails for a printer.
  return type == ALIAS_TYPE_SERIAL && dev.compare(0, 3, "COM") == 0;
}

// Reads by position, 0 to 11, so the order here must match the column list in ALIAS_COLUMNS; a
// column inserted in the middle there shifts every field after it.
ALIAS_INFO_2 ReadAliasRow(DomainStmt& q) {
  ALIAS_INFO_2 a;
  a.ai2_name = q.Text(0);
  a.ai2_remark = q.Text(1);
  a.ai2_type = static_cast<uint16_t>(q.Int(2));
  a.ai2_ext_flags = static_cast<uint16_t>(q.Int(3));
  a.ai2_server = q.Text(4);
  a.ai2_when_shared = static_cast<uint16_t>(q.Int(5));
  a.ai2_max_users = static_cast<uint16_t>(q.Int(6));
  a.ai2_share_name = q.Text(7);
  a.ai2_queue = q.Text(8);
  a.ai2_path = q.Text(9);
  a.ai2_priority = static_cast<uint16_t>(q.Int(10));
  a.ai2_device_pool = q.Text(11);
  return a;
}
// Ends right after the table name, so users append their own condition, which must begin with a
// space.
constexpr const char* ALIAS_COLUMNS =
    "SELECT name, remark, type, ext_flags, server, when_shared, max_users, share_name, queue, path, priority, "
    "device_pool FROM alias";

}  // namespace

// ---- Opening -----------------------------------------------------------------------

APIRET DomainOemOnOpen(DomainDb& db, const std::string& computer, bool isServer, const std::string& ibmlanDirectory,
                       std::string& message) {
  message.clear();
  // Comes before the server test, so a machine that is not a server gets the tables as well.
  if (APIRET rc = db.Exec(ALIAS_TABLES)) return rc;
  if (!isServer) return NO_ERROR;
  // Every server offers its resources directory to administrators.
  std::string ibmlan;
  if (APIRET rc = DcdbIbmlanPath(db, computer, ibmlanDirectory, ibmlan, message)) return rc;
  // Both flags outlive the block, so the SELECT is finished before the share table is written
  // below.
  bool have = false, move = false;
  {
    DomainStmt q(db, "SELECT path, type FROM share WHERE machine = ?1 AND netname = 'IBMLAN$'");
    q.Bind(1, computer);
    if (q.Step()) {
      have = true;
      // With D:\IBMLAN configured and C:\IBMLAN stored, the share moves. With nothing configured,
      // a stored path that still resolves to a host directory stays, even when it differs from
      // ibmlan. A share of this name that is not a disk share is left alone.
      std::string path = q.Text(0);
      std::string host;
      // A configured directory always wins; otherwise the share moves only
      // when its directory is not there (older domains pointed at C:\IBMLAN
      // also where C: is the host's root, in which nothing is made).
      move = q.Int(1) == STYPE_DISKTREE && path != ibmlan &&
             (!ibmlanDirectory.empty() || DcdbHostPath(db, computer, path, false, host) != NO_ERROR);
    }
  }
  // A path that does not resolve is an answer here, not a failure of the opening, so any status
  // the lookup left is cleared before the writes.
  db.status = 0;
  if (!have) {
    if (APIRET rc = DomainStmt(db, "INSERT INTO share(machine, netname, type, remark, path) "
                                   "VALUES(?1, 'IBMLAN$', 0, 'Server resources', ?2)")
                        .Bind(1, computer).Bind(2, ibmlan).Run())
      return rc;
  } else if (move) {
    // Only the path is replaced; the remark and the other settings of the share keep their values.
    if (APIRET rc = DomainStmt(db, "UPDATE share SET path = ?2 WHERE machine = ?1 AND netname = 'IBMLAN$'")
                        .Bind(1, computer).Bind(2, ibmlan).Run())
      return rc;
  }
  // The server starting shares its aliases that are shared at start-up,
  // where the share is not there yet.
  std::vector<ALIAS_INFO_2> startup;
  {
    // The rows are collected before anything is inserted, so this SELECT is not open while the
    // loop below runs its own statements. Rowid order settles which of two aliases with the same
    // share name is tried first.
    DomainStmt q(db, (std::string(ALIAS_COLUMNS) + " WHERE server = ?1 AND when_shared = 0 AND ext_flags = 0 ORDER BY rowid").c_str());
    q.Bind(1, computer);
    while (q.Step()) startup.push_back(ReadAliasRow(q));
  }
  // An alias that cannot be shared is skipped, so one bad record does not keep the server from
  // opening; only a failing INSERT ends the loop with an error.
  for (const ALIAS_INFO_2& a : startup) {
    SHARE_INFO_2 s = NetAliasShareRecord(a);
    if (!DomainValidName(s.shi2_netname, NNLEN)) continue;
    // The path means something different for each type: a directory for a disk share, a device
    // pool for a device share, and otherwise a queue, which is checked as a net name.
    if (s.shi2_type == STYPE_DISKTREE) {
      std::string host;
      if (DcdbHostPath(db, computer, s.shi2_path, false, host) != NO_ERROR) continue;   // the directory is gone
    } else if (s.shi2_type == STYPE_DEVICE ? !DomainValidDevicePool(s.shi2_path, ALIAS_PATHLEN)
                                           : !DomainValidName(s.shi2_path, NNLEN)) {
      continue;
    }
    // OR IGNORE leaves a share that is already there as it is, including settings changed since it
    // was made.
    if (APIRET rc = DomainStmt(db, "INSERT OR IGNORE INTO share(machine, netname, type, remark, max_uses, path) "
                                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
                        .Bind(1, computer).Bind(2, NetUpper(s.shi2_netname)).Bind(3, int64_t{s.shi2_type})
                        .Bind(4, s.shi2_remark).Bind(5, int64_t{s.shi2_max_uses}).Bind(6, s.shi2_path).Run())
      return rc;
  }
  // Skipped aliases may have left a status behind, and it must not pass for a failure of later
  // calls.
  db.status = 0;
  return NO_ERROR;
}

// The object is made on the first call and reused afterwards. oem_ keeps ownership, so the caller
// must not delete the pointer.
NetOemBackend* EmbeddedDomain::Oem() {
  if (!oem_) oem_ = std::make_shared<DomainOem>(*this);
  return oem_.get();
}

// ---- Aliases -------------------------------------------------------------------------

namespace {
// Checks an alias record and brings it to the stored form: names upper
// case, the server bare, the share name filled.
APIRET NormaliseAlias(DomainDb& db, const ALIAS_INFO_2& in, ALIAS_INFO_2& a) {
  // The output is filled step by step and is half normalised after an error, so callers use it
  // only on NO_ERROR.
  a = in;
  a.ai2_name = NetUpper(in.ai2_name);
  if (!DomainValidName(a.ai2_name, ALIASLEN)) return ERROR_INVALID_PARAMETER;
  if (!ValidType(a.ai2_type) || a.ai2_ext_flags > ALIAS_EXT_BOTH || a.ai2_when_shared > ALIAS_SHARED_USER)
    return ERROR_INVALID_PARAMETER;
  if (!DomainValidText(a.ai2_remark, ALIAS_REMARKLEN)) return ERROR_INVALID_PARAMETER;
  // The server field holds 15 characters with its backslashes.
  if (in.ai2_server.size() > ALIAS_SERVERLEN) return ERROR_INVALID_PARAMETER;
  a.ai2_server = NetBareServer(in.ai2_server);
  // An external alias may leave the server blank, but one that it does name must pass the same
  // checks as for an internal alias.
  if (a.ai2_ext_flags == ALIAS_EXT_NONE || !a.ai2_server.empty()) {
    if (!DomainValidName(a.ai2_server, CNLEN)) return ERROR_INVALID_PARAMETER;
    DomainStmt q(db, "SELECT 1 FROM machine WHERE name = ?1 AND is_server = 1");
    q.Bind(1, a.ai2_server);
    // No row can mean a failed query or an unknown server; the status tells them apart.
    if (!q.Step()) return db.status ? db.status : ERROR_BAD_NETPATH;
  }
  a.ai2_queue = NetUpper(in.ai2_queue);
  if (!a.ai2_queue.empty() && !DomainValidName(a.ai2_queue, NNLEN)) return ERROR_INVALID_PARAMETER;
  a.ai2_share_name = NetUpper(in.ai2_share_name);
  if (!a.ai2_share_name.empty() && !DomainValidName(a.ai2_share_name, NNLEN)) return ERROR_INVALID_PARAMETER;
  if (!DomainValidText(a.ai2_path, ALIAS_PATHLEN) || !DomainValidText(a.ai2_device_pool, ALIAS_PATHLEN))
    return ERROR_INVALID_PARAMETER;
  // A serial alias's pool becomes the path of its device share.
  if (a.ai2_type == ALIAS_TYPE_SERIAL && !DomainValidDevicePool(a.ai2_device_pool, ALIAS_PATHLEN))
    return ERROR_INVALID_PARAMETER;
  if (!a.ai2_path.empty()) {
    // A server path "C:\DIR": checked in form here; the directory itself
    // is made by whoever adds the alias.
    const std::string& p = a.ai2_path;
    // "C:" and "c:\DIR" pass; "C:DIR" fails for want of the backslash, and "C:\A\..\B" on its
    // parent step. The length test comes first because p[0] and p[1] are read after it, and the
    // search for a second colon starts at 2 to pass the drive's own. The cast is needed because
    // isalpha is undefined for negative char values.
    bool form = p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])) &&
                (p.size() == 2 || p[2] == '\\') && p.find('/') == std::string::npos &&
                p.find(':', 2) == std::string::npos && p.find("\\..") == std::string::npos &&
                p.find("\\.\\") == std::string::npos && p.find("\\\\") == std::string::npos;
    if (!form) return ERROR_BAD_PATHNAME;
    // Only the drive letter is raised; the rest keeps the caller's case, so "c:\Dir" is stored as
    // "C:\Dir".
    a.ai2_path = NetUpper(p.substr(0, 1)) + p.substr(1);
  }
  // The path or queue is demanded only of internal aliases; external ones may leave it blank.
  bool internal = a.ai2_ext_flags == ALIAS_EXT_NONE;
  if (internal && a.ai2_type == ALIAS_TYPE_FILE && a.ai2_path.empty()) return ERROR_BAD_PATHNAME;
  if (internal && a.ai2_type == ALIAS_TYPE_PRINTER && a.ai2_queue.empty()) return ERROR_INVALID_PARAMETER;
  // A serial alias takes 1 to 9, the others 0 to 9: priority 0 passes for a file alias and fails
  // for a serial one.
  if (a.ai2_type == ALIAS_TYPE_SERIAL ? (a.ai2_priority < 1 || a.ai2_priority > 9) : a.ai2_priority > 9)
    return ERROR_INVALID_PARAMETER;
  // Uses the queue and name already in upper case, and must come before the size check, since the
  // filled name counts too. An external printer alias without a queue keeps an empty share name.
  if (a.ai2_share_name.empty()) a.ai2_share_name = a.ai2_type == ALIAS_TYPE_PRINTER ? a.ai2_queue : a.ai2_name;
  // Every alias must fit the reader's 332-byte buffer with its texts.
  if (NetRecordSize(a) > ALIAS_INFO_2_MAX) return ERROR_INVALID_PARAMETER;
  return NO_ERROR;
}

APIRET ReadAliases(DomainDb& db, const std::string& one, uint16_t mask, std::vector<ALIAS_INFO_2>& out) {
  std::string sql = ALIAS_COLUMNS;
  // With a name given, the mask is not consulted. Each form has its own placeholder, and only that
  // one is bound below.
  sql += one.empty() ? " WHERE (type & ?1) <> 0 ORDER BY rowid" : " WHERE name = ?2";
  DomainStmt q(db, sql.c_str());
  if (one.empty()) q.Bind(1, int64_t{mask});
  else q.Bind(2, one);
  while (q.Step()) out.push_back(ReadAliasRow(q));
  // Finding nothing is not an error: the result is then empty and callers decide what that means.
  // The status reports a loop that ended on a failure.
  return db.status;
}

// False can also mean that the query failed, so callers look at the database status before they
// report an unknown user.
bool UserExists(DomainDb& db, const std::string& user) {
  return DomainHasRow(db, "SELECT 1 FROM account WHERE name = ?1", user);
}

// Binds an alias record as the INSERT and the UPDATE list it: the name,
// then remark to device_pool.
DomainStmt& BindAliasRecord(DomainStmt& q, const ALIAS_INFO_2& a) {
  // The numbered placeholders let one binding serve both statements, although the UPDATE uses ?1
  // last, in its WHERE. A new column must be added here, in both statements, in ALIAS_COLUMNS and
  // in ReadAliasRow together.
  return q.Bind(1, a.ai2_name).Bind(2, a.ai2_remark).Bind(3, int64_t{a.ai2_type}).Bind(4, int64_t{a.ai2_ext_flags})
      .Bind(5, a.ai2_server).Bind(6, int64_t{a.ai2_when_shared}).Bind(7, int64_t{a.ai2_max_users})
      .Bind(8, a.ai2_share_name).Bind(9, a.ai2_queue).Bind(10, a.ai2_path).Bind(11, int64_t{a.ai2_priority})
      .Bind(12, a.ai2_device_pool);
}
}  // namespace

APIRET DomainOem::NetAliasAdd(std::string_view server, const ALIAS_INFO_2& info, uint32_t buf) {
  std::string machine;
  // Only the return code matters to the alias calls; the machine name is not used further, because
  // the alias table is keyed by name alone.
  if (APIRET rc = Server(server, machine)) return rc;
  if (buf < ALIAS_INFO_2_SIZE) return NERR_BufTooSmall;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  ALIAS_INFO_2 a;
  if (APIRET rc = NormaliseAlias(Db(), info, a)) return rc;
  // The test for an existing name and the INSERT share one transaction, and an early return leaves
  // it uncommitted.
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  if (DomainHasRow(Db(), "SELECT 1 FROM alias WHERE name = ?1", a.ai2_name)) return NERR_AliasExists;
  {
    // The block ends the statement before the commit.
    DomainStmt ins(Db(), "INSERT INTO alias(name, remark, type, ext_flags, server, when_shared, max_users, "
                         "share_name, queue, path, priority, device_pool) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
    if (APIRET rc = BindAliasRecord(ins, a).Run()) return rc;
  }
  return txn.Commit();
}

APIRET DomainOem::NetAliasDel(std::string_view server, std::string_view alias) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // Assignments and dynamic assignments naming it stay: the screens show
  // them as no longer valid.
  return DomainDeleteOne(Db(), "DELETE FROM alias WHERE name = ?1", NetUpper(alias), NERR_AliasNotFound);
}

APIRET DomainOem::NetAliasGetInfo(std::string_view server, std::string_view alias, uint32_t buf, ALIAS_INFO_2& info,
                                  uint32_t& avail) {
  // Cleared first, so a call that fails early does not leave an old size with the caller. Reading
  // needs no administrator rights, unlike adding, changing and deleting.
  avail = 0;
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  std::vector<ALIAS_INFO_2> one;
  if (APIRET rc = ReadAliases(Db(), NetUpper(alias), ALIAS_TYPE_ALL, one)) return rc;
  if (one.empty()) return NERR_AliasNotFound;
  return NetFitRecord(std::move(one[0]), buf, info, avail);
}

APIRET DomainOem::NetAliasSetInfo(std::string_view server, std::string_view alias, const ALIAS_INFO_2& info, uint32_t buf,
                                  uint32_t parmnum) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  // Only the whole record can be set. Fields left empty in info are not filled from the stored
  // row, apart from the name, so a caller changing one field must supply the others too.
  if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
  if (buf < ALIAS_INFO_2_SIZE) return NERR_BufTooSmall;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  std::string name = NetUpper(alias);
  ALIAS_INFO_2 in = info;
  if (in.ai2_name.empty()) in.ai2_name = name;
  if (NetUpper(in.ai2_name) != name) return ERROR_INVALID_PARAMETER;   // an alias keeps its name
  ALIAS_INFO_2 a;
  if (APIRET rc = NormaliseAlias(Db(), in, a)) return rc;
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  // NormaliseAlias left the name as the caller named the alias.
  {
    DomainStmt up(Db(), "UPDATE alias SET remark=?2, type=?3, ext_flags=?4, server=?5, when_shared=?6, max_users=?7, "
                        "share_name=?8, queue=?9, path=?10, priority=?11, device_pool=?12 WHERE name=?1");
    // No separate existence test is needed: an UPDATE that matches no row comes back as
    // NERR_AliasNotFound.
    if (APIRET rc = BindAliasRecord(up, a).RunOne(NERR_AliasNotFound)) return rc;
  }
  return txn.Commit();
}

APIRET DomainOem::NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_2>& out,
                               uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  if (APIRET rc = ReadAliases(Db(), "", typeMask, out)) return rc;
  // Gets the complete list of matches, so the total can cover entries that do not fit in buf.
  return NetFitRecords(out, buf, read, total);
}

// ---- Logon assignments -----------------------------------------------------------------

APIRET DomainOem::NetUserGetLogonAsn(std::string_view server, std::string_view user, uint16_t typeMask, uint32_t buf,
                                     std::vector<LOGON_ASN>& out, uint32_t& avail) {
  out.clear();
  avail = 0;
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  std::string name = NetUpper(user);
  DomainCaller c = Caller();
  // Users may read their own list, administrators any. This stands before the existence test, so
  // an ordinary user asking about another name gets the same answer whether or not the account
  // exists.
  if (!c.IsAdmin() && c.name != name) return ERROR_ACCESS_DENIED;
  if (!UserExists(Db(), name)) return Db().status ? Db().status : NERR_UserNotFound;
  std::vector<LOGON_ASN> list;
  DomainStmt q(Db(), "SELECT alias, type, device FROM logon_assignment WHERE account = ?1 AND (type & ?2) <> 0 ORDER BY seq");
  q.Bind(1, name).Bind(2, int64_t{typeMask});
  while (q.Step()) list.push_back({q.Text(0), static_cast<uint16_t>(q.Int(1)), q.Text(2)});
  if (Db().status) return Db().status;
  // The size is set before the comparison, so a caller with too small a buffer learns what to
  // allocate: three entries need the header plus three times ASN_ENTRY_SIZE. The list is returned
  // whole or not at all.
  avail = ASN_LIST_HEADER + ASN_ENTRY_SIZE * static_cast<uint32_t>(list.size());
  if (avail > buf) return NERR_BufTooSmall;
  out = std::move(list);
  return NO_ERROR;
}

APIRET DomainOem::NetUserSetLogonAsn(std::string_view server, std::string_view user, const std::vector<LOGON_ASN>& list,
                                     uint32_t buf, uint32_t count) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // The count is believed only as far as the list and its buffer go.
  if (count > list.size() || count > 0xFFFF || uint64_t{ASN_LIST_HEADER} + uint64_t{ASN_ENTRY_SIZE} * count > buf)
    return ERROR_INVALID_PARAMETER;
  std::string name = NetUpper(user);
  std::vector<LOGON_ASN> clean;
  // Entries beyond count are ignored, and all that count are checked before the transaction
  // starts, so a bad one leaves the stored list untouched. A count of 0 clears the list.
  for (uint32_t i = 0; i < count; ++i) {
    // Raised to upper case before the tests, because ValidDevice accepts capitals only. Whether
    // the alias exists is not checked.
    LOGON_ASN e{NetUpper(list[i].la_alias), list[i].la_type, NetUpper(list[i].la_device)};
    if (!DomainValidName(e.la_alias, ALIASLEN) || !ValidType(e.la_type) || !ValidDevice(e.la_type, e.la_device))
      return ERROR_INVALID_PARAMETER;
    clean.push_back(std::move(e));
  }
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  if (!UserExists(Db(), name)) return Db().status ? Db().status : NERR_UserNotFound;
  // The old rows must go first: the key is account and seq, and the new numbering starts again at
  // 0.
  DomainStmt(Db(), "DELETE FROM logon_assignment WHERE account = ?1").Bind(1, name).Run();
  for (size_t i = 0; i < clean.size(); ++i)
    if (APIRET rc = DomainStmt(Db(), "INSERT INTO logon_assignment(account, seq, alias, type, device) VALUES(?1,?2,?3,?4,?5)")
                        .Bind(1, name).Bind(2, static_cast<int64_t>(i)).Bind(3, clean[i].la_alias)
                        .Bind(4, int64_t{clean[i].la_type}).Bind(5, clean[i].la_device).Run())
      return rc;
  if (Db().status) return Db().status;
  // LIST.U follows the stored list; when it cannot be written nothing changes.
  DcdbPending listU;
  // Receives the account name, not the list, so it belongs after the inserts; a failure here
  // returns before the commit.
  if (APIRET rc = PrepareListU(name, listU)) return rc;
  // The prepared file is put in place only after the commit succeeds, so a failed commit does not
  // bring the new list into LIST.U.
  if (APIRET rc = txn.Commit()) return rc;
  return DcdbCommitHostFile(listU);
}
