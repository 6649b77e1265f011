// Public applications of the embedded domain and the users' application
// selectors, whose USER.S and LIST.S follow every change.
#include "platform/embedded/domain_access.h"
#include "platform/embedded/domain_aliases.h"
#include "platform/embedded/embedded_switches.h"

namespace {

// A location: an alias name, or a drive "C" / "C:" (OS/2 programs).
bool ValidLocation(const std::string& loc) {
  // An empty location is allowed, and CheckProgramLocation then has nothing to look up.
  // NormaliseApp passes the text after NetUpper, so only capital letters are tested.
  if (loc.empty()) return true;
  // A single character is taken as a drive and never tried as an alias name: "C" and "C:" pass,
  // while "1" is refused.
  if ((loc.size() == 2 && loc[1] == ':') || loc.size() == 1) return loc[0] >= 'A' && loc[0] <= 'Z';
  return DomainValidName(loc, ALIASLEN);
}

// The remaining path below a location: "\" or "\DIR\SUB"; "" becomes "\".
bool NormalisePath(std::string& p) {
  // p is changed in place, so the caller stores "\" for a path left empty. This comes first
  // because the next test reads p[0].
  if (p.empty()) p.assign(1, '\\');
  if (p.size() > APP_TEXTLEN || p[0] != '\\' || !DomainValidText(p, APP_TEXTLEN)) return false;
  std::string cur;
  // The loop runs one step past the end and takes a backslash there, so the last component is
  // tested like those before it: for "\DIR\.." the step at i = 7 finds ".." in cur and refuses the
  // path.
  for (size_t i = 1; i <= p.size(); ++i) {
    char c = i < p.size() ? p[i] : '\\';
    if (c == '\\') {
      if (cur == "." || cur == "..") return false;
      // An empty component is accepted only at that added last step. "\" and "\DIR\" therefore
      // pass, while "\DIR\\SUB" and a path beginning with two backslashes fail.
      if (cur.empty() && i != p.size()) return false;
      cur.clear();
      continue;
    }
    if (c == '/' || c == ':' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"') return false;
    cur += c;
  }
  return true;
}

// Accepts 0 and '*' unchanged and turns a letter into its capital, so 'c' is stored as 'C'; a
// digit is refused. The cast to unsigned char is needed because std::toupper is undefined for
// negative values.
bool NormaliseDrive(char& d) {
  if (d == 0 || d == '*') return true;
  d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
  return d >= 'A' && d <= 'Z';
}

bool ValidDynamicDevice(const std::string& dev) {
  // Drive letters start at C and carry no colon: "D" passes, "A" and "D:" do not. The port form is
  // exactly four characters, so "LPT1" and "COM9" pass and "LPT10" fails.
  if (dev == "*" || (dev.size() == 1 && dev[0] >= 'C' && dev[0] <= 'Z')) return true;
  return dev.size() == 4 && dev[3] >= '1' && dev[3] <= '9' && (dev.compare(0, 3, "LPT") == 0 || dev.compare(0, 3, "COM") == 0);
}

// Builds in a the form of the record that is stored, leaving in as it was. a is filled before the
// tests run, so callers may use it only when NO_ERROR comes back. Bad locations, drives and paths
// give ERROR_BAD_PATHNAME, other bad fields ERROR_INVALID_PARAMETER.
APIRET NormaliseApp(const APP_INFO_3& in, APP_INFO_3& a) {
  a = in;
  a.app2_id = NetUpper(in.app2_id);
  if (!DomainValidName(a.app2_id, ALIASLEN)) return ERROR_INVALID_PARAMETER;
  if (a.app2_app_type != APP_TYPE_DOS && a.app2_app_type != APP_TYPE_OS2) return ERROR_INVALID_PARAMETER;
  if (a.app2_prompt > 1) return ERROR_INVALID_PARAMETER;
  if (a.app2_os2_type != 0 && a.app2_os2_type != APP_OS2_PM && a.app2_os2_type != APP_OS2_PROT && a.app2_os2_type != APP_OS2_VIO)
    return ERROR_INVALID_PARAMETER;
  if (!DomainValidText(a.app2_remark, ALIAS_REMARKLEN) || !DomainValidText(a.app2_command, APP_TEXTLEN) ||
      !DomainValidText(a.app2_params, APP_TEXTLEN))
    return ERROR_INVALID_PARAMETER;
  // The locations are folded before they are tested, since ValidLocation knows capital letters
  // only and CheckProgramLocation later looks up the alias by this text.
  a.app2_prog_loc = NetUpper(in.app2_prog_loc);
  a.app2_wd_loc = NetUpper(in.app2_wd_loc);
  if (!ValidLocation(a.app2_prog_loc) || !ValidLocation(a.app2_wd_loc)) return ERROR_BAD_PATHNAME;
  if (!NormaliseDrive(a.app2_prog_drive) || !NormaliseDrive(a.app2_wd_drive)) return ERROR_BAD_PATHNAME;
  if (!NormalisePath(a.app2_prog_path) || !NormalisePath(a.app2_wd_path)) return ERROR_BAD_PATHNAME;
  if (a.app3_dynamic.size() > 0xFFFF) return ERROR_INVALID_PARAMETER;
  // The entries are rewritten in place, hence the reference; one bad alias or device refuses the
  // whole record.
  for (APP_DYNAMIC& d : a.app3_dynamic) {
    d.ad_alias = NetUpper(d.ad_alias);
    d.ad_device = NetUpper(d.ad_device);
    if (!DomainValidName(d.ad_alias, ALIASLEN) || !ValidDynamicDevice(d.ad_device)) return ERROR_INVALID_PARAMETER;
  }
  return NO_ERROR;
}

// Looks only at the shape. ValidLocation has already limited these forms to the letters A to Z.
bool DriveLocation(const std::string& loc) { return loc.size() == 1 || (loc.size() == 2 && loc[1] == ':'); }

// A program on an alias lies on a files alias of the domain, and, where
// the domain holds the drives of the alias's server, in a directory that
// exists there.
APIRET CheckProgramLocation(DomainDb& db, const APP_INFO_3& a) {
  if (a.app2_prog_loc.empty() || DriveLocation(a.app2_prog_loc)) return NO_ERROR;
  int64_t type = 0;
  std::string server, path;
  {
    // The block ends the query before AccessHostPath works with the same database.
    DomainStmt q(db, "SELECT type, server, path FROM alias WHERE name = ?1");
    q.Bind(1, a.app2_prog_loc);
    // Step gives false for a failed query as well as for no row, so db.status is looked at first.
    // Without that a database error would be reported as a bad path.
    if (!q.Step()) return db.status ? db.status : ERROR_BAD_PATHNAME;
    type = q.Int(0);
    server = q.Text(1);
    path = q.Text(2);
  }
  if (type != ALIAS_TYPE_FILE) return ERROR_BAD_PATHNAME;
  while (!server.empty() && server.front() == '\\') server.erase(0, 1);
  if (server.empty()) return NO_ERROR;   // an external alias: its files are not the domain's to see
  while (!path.empty() && path.back() == '\\') path.pop_back();
  // Trailing backslashes were cut above, so joining gives a single one: alias path "C:\APPS\" and
  // program path "\BIN" become "C:\APPS\BIN". The program path "\" means the alias's own directory
  // and adds nothing.
  if (a.app2_prog_path != "\\") path += a.app2_prog_path;
  std::string host;
  APIRET rc = AccessHostPath(db, NetUpper(server), path, host);
  // Only a path that was looked for and not found refuses the program. Other results, such as a
  // drive the domain does not hold, let it through.
  return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND ? ERROR_BAD_PATHNAME : NO_ERROR;
}

// ReadApps reads these columns by position, 0 to 12, so a column added or moved here must be added
// or moved there too.
constexpr const char* APP_COLUMNS =
    "SELECT app_id, remark, command, params, prog_loc, prog_drive, prog_path, wd_loc, wd_drive, wd_path, prompt, "
    "os2_type, app_type FROM application";

// With an empty one, lists the applications whose type shares a bit with type; otherwise reads the
// application with that ID and ignores type. Rows are appended to out, so callers pass it empty:
// the second loop would also add entries again to records already there.
APIRET ReadApps(DomainDb& db, const std::string& one, uint16_t type, std::vector<APP_INFO_3>& out) {
  std::string sql = APP_COLUMNS;
  // The parameters are bound by number, not by place, so ?2 keeps its number in the text that has
  // no ?1.
  sql += one.empty() ? " WHERE (app_type & ?1) <> 0 ORDER BY rowid" : " WHERE app_id = ?2";
  {
    DomainStmt q(db, sql.c_str());
    if (one.empty()) q.Bind(1, int64_t{type});
    else q.Bind(2, one);
    while (q.Step()) {
      APP_INFO_3 a;
      a.app2_id = q.Text(0);
      a.app2_remark = q.Text(1);
      a.app2_command = q.Text(2);
      a.app2_params = q.Text(3);
      a.app2_prog_loc = q.Text(4);
      a.app2_prog_drive = static_cast<char>(q.Int(5));
      a.app2_prog_path = q.Text(6);
      a.app2_wd_loc = q.Text(7);
      a.app2_wd_drive = static_cast<char>(q.Int(8));
      a.app2_wd_path = q.Text(9);
      a.app2_prompt = static_cast<uint8_t>(q.Int(10));
      a.app2_os2_type = static_cast<uint8_t>(q.Int(11));
      a.app2_app_type = static_cast<uint8_t>(q.Int(12));
      out.push_back(std::move(a));
    }
  }
  // The dynamic entries are fetched after the first query has ended, with one query for each
  // application. ORDER BY seq restores the order in which WriteDynamic stored them.
  for (APP_INFO_3& a : out) {
    DomainStmt d(db, "SELECT alias, device FROM app_dynamic WHERE app_id = ?1 ORDER BY seq");
    d.Bind(1, a.app2_id);
    while (d.Step()) a.app3_dynamic.push_back({d.Text(0), d.Text(1)});
  }
  return db.status;
}

// Replaces the whole list of an application. It must run inside the caller's transaction, so that
// a failed insert does not leave the old entries deleted.
APIRET WriteDynamic(DomainDb& db, const APP_INFO_3& a) {
  // The delete also runs for a new application, so rows left under the same ID cannot mix with its
  // list. With an empty list this is the only step.
  DomainStmt(db, "DELETE FROM app_dynamic WHERE app_id = ?1").Bind(1, a.app2_id).Run();
  for (size_t i = 0; i < a.app3_dynamic.size(); ++i)
    if (APIRET rc = DomainStmt(db, "INSERT INTO app_dynamic(app_id, seq, alias, device) VALUES(?1,?2,?3,?4)")
                        .Bind(1, a.app2_id).Bind(2, static_cast<int64_t>(i)).Bind(3, a.app3_dynamic[i].ad_alias)
                        .Bind(4, a.app3_dynamic[i].ad_device).Run())
      return rc;
  return db.status;
}

// Binds an application record as the INSERT and the UPDATE list it: the
// ID, then remark to app_type.
DomainStmt& BindAppRecord(DomainStmt& q, const APP_INFO_3& a) {
  // Both statements number their parameters alike: ?1 is the new key in the INSERT and the WHERE
  // key in the UPDATE. A new field needs the same number in both texts and here.
  return q.Bind(1, a.app2_id).Bind(2, a.app2_remark).Bind(3, a.app2_command).Bind(4, a.app2_params)
      .Bind(5, a.app2_prog_loc).Bind(6, int64_t{a.app2_prog_drive}).Bind(7, a.app2_prog_path)
      .Bind(8, a.app2_wd_loc).Bind(9, int64_t{a.app2_wd_drive}).Bind(10, a.app2_wd_path)
      .Bind(11, int64_t{a.app2_prompt}).Bind(12, int64_t{a.app2_os2_type}).Bind(13, int64_t{a.app2_app_type});
}

// The users whose LIST.S shows the application (its remark may have changed).
std::vector<std::string> UsersWithApp(DomainDb& db, const std::string& id) {
  std::vector<std::string> users;
  // DISTINCT matters because a selector may name the same application more than once;
  // NetAppSetInfo prepares one menu file for each name returned.
  DomainStmt q(db, "SELECT DISTINCT account FROM app_selector WHERE app_id = ?1 AND app_type = 1 ORDER BY account");
  q.Bind(1, id);
  while (q.Step()) users.push_back(q.Text(0));
  return users;
}

}  // namespace

// ---- Applications -----------------------------------------------------------------------

APIRET DomainOem::NetAppAdd(std::string_view server, const APP_INFO_3& info, uint32_t buf) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  APP_INFO_3 a;
  if (APIRET rc = NormaliseApp(info, a)) return rc;
  // The size is taken from the normalised record, the form that is stored, not from the caller's
  // text.
  if (NetRecordSize(a) > buf) return NERR_BufTooSmall;
  if (APIRET rc = CheckProgramLocation(Db(), a)) return rc;
  // The test for an existing ID, the record and its dynamic entries share one transaction. A
  // return before Commit leaves it uncommitted, so an application is not stored without its
  // entries.
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  if (DomainHasRow(Db(), "SELECT 1 FROM application WHERE app_id = ?1", a.app2_id)) return NERR_AppExists;
  {
    DomainStmt ins(Db(), "INSERT INTO application(app_id, remark, command, params, prog_loc, prog_drive, prog_path, "
                         "wd_loc, wd_drive, wd_path, prompt, os2_type, app_type) "
                         "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
    if (APIRET rc = BindAppRecord(ins, a).Run()) return rc;
  }
  if (APIRET rc = WriteDynamic(Db(), a)) return rc;
  return txn.Commit();
}

APIRET DomainOem::NetAppDel(std::string_view server, std::string_view id) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // Selector entries naming it stay; readers drop them.
  return DomainDeleteOne(Db(), "DELETE FROM application WHERE app_id = ?1", NetUpper(id), NERR_AppNotFound);
}

APIRET DomainOem::NetAppGetInfo(std::string_view server, std::string_view id, uint32_t buf, APP_INFO_3& info,
                                uint32_t& avail) {
  // Set before the first return, so a call that fails early reports a size of 0.
  avail = 0;
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  std::vector<APP_INFO_3> one;
  // The type mask has no effect here, because ReadApps selects by ID alone when it is given one.
  if (APIRET rc = ReadApps(Db(), NetUpper(id), APP_TYPE_BOTH, one)) return rc;
  if (one.empty()) return NERR_AppNotFound;
  return NetFitRecord(std::move(one[0]), buf, info, avail);
}

APIRET DomainOem::NetAppSetInfo(std::string_view server, std::string_view id, const APP_INFO_3& info, uint32_t buf,
                                uint32_t parmnum) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  // Only whole records can be set; single fields are not supported.
  if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  std::string name = NetUpper(id);
  APP_INFO_3 in = info;
  // A record without an ID takes the one named in the call. One with an ID must name the same
  // application, ignoring case.
  if (in.app2_id.empty()) in.app2_id = name;
  if (NetUpper(in.app2_id) != name) return ERROR_INVALID_PARAMETER;   // an application keeps its ID
  APP_INFO_3 a;
  if (APIRET rc = NormaliseApp(in, a)) return rc;
  if (NetRecordSize(a) > buf) return NERR_BufTooSmall;
  if (APIRET rc = CheckProgramLocation(Db(), a)) return rc;
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  // NormaliseApp left the ID as the caller named the application.
  {
    DomainStmt up(Db(), "UPDATE application SET remark=?2, command=?3, params=?4, prog_loc=?5, prog_drive=?6, prog_path=?7, "
                        "wd_loc=?8, wd_drive=?9, wd_path=?10, prompt=?11, os2_type=?12, app_type=?13 WHERE app_id=?1");
    // RunOne gets the error for an update that matches no row, so no separate test for the
    // application is needed before it.
    if (APIRET rc = BindAppRecord(up, a).RunOne(NERR_AppNotFound)) return rc;
  }
  if (APIRET rc = WriteDynamic(Db(), a)) return rc;
  // The menus that show its remark follow.
  std::vector<std::string> users = UsersWithApp(Db(), name);
  // The vector gets its full size at once. DcdbPending removes its uncommitted file when
  // destroyed, so a growing vector, which copies its elements and destroys the old ones, would
  // lose files already prepared.
  std::vector<DcdbPending> menus(users.size());
  // The menus are prepared inside the transaction, so they are written from the new remark. If one
  // fails, the return comes before Commit and before a menu is moved into place.
  for (size_t i = 0; i < users.size(); ++i)
    if (APIRET rc = PrepareListS(users[i], menus[i])) return rc;
  // The database is committed before the files are moved: if Commit fails, the old menus stay and
  // still match the old record. An error after this point concerns a menu file, not the stored
  // application.
  if (APIRET rc = txn.Commit()) return rc;
  for (DcdbPending& m : menus)
    if (APIRET rc = DcdbCommitHostFile(m)) return rc;
  return NO_ERROR;
}

APIRET DomainOem::NetAppEnum(std::string_view server, uint16_t type, uint32_t buf, std::vector<APP_INFO_3>& out,
                             uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  // type is a mask and must name at least one kind; values above APP_TYPE_BOTH carry unknown bits.
  if (type == 0 || type > APP_TYPE_BOTH) return ERROR_INVALID_PARAMETER;
  if (APIRET rc = ReadApps(Db(), "", type, out)) return rc;
  return NetFitRecords(out, buf, read, total);
}

// ---- Selectors ------------------------------------------------------------------------------

APIRET DomainOem::NetUserGetAppSel(std::string_view server, std::string_view user, uint16_t kind, uint32_t buf,
                                   std::vector<USER_APP>& out, uint32_t& avail) {
  out.clear();
  avail = 0;
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  std::string name = NetUpper(user);
  DomainCaller c = Caller();
  // Users may read their own selector; another user's needs an administrator. This comes before
  // the account lookup, so other callers do not learn which names exist.
  if (!c.IsAdmin() && c.name != name) return ERROR_ACCESS_DENIED;
  // A test switch makes the call fail here, before the account is looked up.
  if (EmbeddedTestSwitches().selectorUnavailable) return NERR_AppSelNotAvail;
  if (!DomainHasRow(Db(), "SELECT 1 FROM account WHERE name = ?1", name))
    return Db().status ? Db().status : NERR_UserNotFound;
  std::vector<USER_APP> list;
  DomainStmt q(Db(), "SELECT app_id, app_type FROM app_selector WHERE account = ?1 ORDER BY seq");
  q.Bind(1, name);
  while (q.Step()) {
    USER_APP e{q.Text(0), static_cast<uint16_t>(q.Int(1))};
    // An entry that is not of the DOS type counts as OS/2, so each entry falls under exactly one
    // bit of kind.
    bool dos = e.ua_type == APP_TYPE_DOS;
    if ((dos && (kind & APP_TYPE_DOS)) || (!dos && (kind & APP_TYPE_OS2))) list.push_back(std::move(e));
  }
  if (Db().status) return Db().status;
  // avail is set before the comparison, so a caller whose buffer is too small learns the size to
  // ask for, while out stays empty.
  avail = APP_LIST_HEADER + APP_LIST_ENTRY_SIZE * static_cast<uint32_t>(list.size());
  if (avail > buf) return NERR_BufTooSmall;
  out = std::move(list);
  return NO_ERROR;
}

// Replaces the whole selector of a user with the first count entries of list; a count of 0 empties
// it. The size is worked out in 64 bits, so a large count cannot wrap round and seem to fit in
// buf.
APIRET DomainOem::NetUserSetAppSel(std::string_view server, std::string_view user, const std::vector<USER_APP>& list,
                                   uint32_t buf, uint32_t count) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // The count is believed only as far as the list and its buffer go.
  if (count > list.size() || count > 0xFFFF || uint64_t{APP_LIST_HEADER} + uint64_t{APP_LIST_ENTRY_SIZE} * count > buf)
    return ERROR_INVALID_PARAMETER;
  std::string name = NetUpper(user);
  // Declared outside the lambda so that they outlive the transaction in it. On an error the
  // transaction ends first, then the destructors remove the prepared files.
  DcdbPending userS, listS;
  APIRET rc = [&]() -> APIRET {
    DomainTxn txn(Db());
    if (txn.rc) return txn.rc;
    if (!DomainHasRow(Db(), "SELECT 1 FROM account WHERE name = ?1", name))
      return Db().status ? Db().status : NERR_UserNotFound;
    // The entries are all checked and folded into clean before the old selector is deleted.
    std::vector<USER_APP> clean;
    for (uint32_t i = 0; i < count; ++i) {
      USER_APP e{NetUpper(list[i].ua_id), list[i].ua_type};
      if (!DomainValidName(e.ua_id, ALIASLEN) || (e.ua_type != APP_TYPE_DOS && e.ua_type != APP_TYPE_OS2))
        return ERROR_INVALID_PARAMETER;
      // Only applications the domain defines can be selected.
      if (!DomainHasRow(Db(), "SELECT 1 FROM application WHERE app_id = ?1", e.ua_id))
        return Db().status ? Db().status : NERR_AppNotFound;
      clean.push_back(std::move(e));
    }
    // The old rows go first, then the new ones are numbered from 0. NetUserGetAppSel sorts by that
    // number, so the user's order is kept.
    DomainStmt(Db(), "DELETE FROM app_selector WHERE account = ?1").Bind(1, name).Run();
    for (size_t i = 0; i < clean.size(); ++i)
      if (APIRET r = DomainStmt(Db(), "INSERT INTO app_selector(account, seq, app_id, app_type) VALUES(?1,?2,?3,?4)")
                         .Bind(1, name).Bind(2, static_cast<int64_t>(i)).Bind(3, clean[i].ua_id)
                         .Bind(4, int64_t{clean[i].ua_type}).Run())
        return r;
    if (Db().status) return Db().status;
    // USER.S and LIST.S follow the stored selector; when either cannot be
    // written nothing changes.
    if (APIRET r = PrepareUserS(name, userS)) return r;
    if (APIRET r = PrepareListS(name, listS)) return r;
    // Both files are ready by now, so after Commit only the two renames remain.
    if (APIRET r = txn.Commit()) return r;
    if (APIRET r = DcdbCommitHostFile(userS)) return r;
    return DcdbCommitHostFile(listS);
  }();
  return rc;
}
