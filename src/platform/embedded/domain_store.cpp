// Opening and creating the embedded domain; workstation, server and
// domain controller information.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <map>

#include "platform/embedded/domain_access.h"
#include "platform/embedded/domain_aliases.h"
#include "platform/embedded/domain_db.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/spl/spl.h"

namespace {

constexpr int SCHEMA_VERSION = 3;   // 2: aliases, applications, ACLs, limits, queues and adapters; 3: lockout

// Version 1 of the domain.  Names are stored upper case; the order of
// rowids is the order of enumerations.
constexpr const char* SCHEMA_V1 = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE machine(
  name TEXT PRIMARY KEY, is_server INTEGER NOT NULL, is_dc INTEGER NOT NULL DEFAULT 0,
  comment TEXT NOT NULL DEFAULT '', ver_major INTEGER NOT NULL DEFAULT 4, ver_minor INTEGER NOT NULL DEFAULT 0,
  type_bits INTEGER NOT NULL DEFAULT 1, online INTEGER NOT NULL DEFAULT 1,
  wksta_user TEXT NOT NULL DEFAULT '', wksta_domain TEXT NOT NULL DEFAULT '',
  client_type TEXT NOT NULL DEFAULT 'KELDAR-NET');
CREATE TABLE drive_root(
  machine TEXT NOT NULL REFERENCES machine(name) ON DELETE CASCADE, letter TEXT NOT NULL,
  host_dir TEXT NOT NULL, dasd_enabled INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(machine, letter));
CREATE TABLE account(
  name TEXT PRIMARY KEY, pwd_hash TEXT, pwd_last_set INTEGER NOT NULL DEFAULT 0,
  pwd_expired INTEGER NOT NULL DEFAULT 0, priv INTEGER NOT NULL, flags INTEGER NOT NULL,
  auth_flags INTEGER NOT NULL DEFAULT 0, home_dir TEXT NOT NULL DEFAULT '', comment TEXT NOT NULL DEFAULT '',
  usr_comment TEXT NOT NULL DEFAULT '', full_name TEXT NOT NULL DEFAULT '', script_path TEXT NOT NULL DEFAULT '',
  parms TEXT NOT NULL DEFAULT '', workstations TEXT NOT NULL DEFAULT '', logon_hours BLOB,
  acct_expires INTEGER NOT NULL DEFAULT -1, max_storage INTEGER NOT NULL DEFAULT -1,
  last_logon INTEGER NOT NULL DEFAULT 0, last_logoff INTEGER NOT NULL DEFAULT 0,
  bad_pw_count INTEGER NOT NULL DEFAULT 0, num_logons INTEGER NOT NULL DEFAULT 0,
  country_code INTEGER NOT NULL DEFAULT 0, code_page INTEGER NOT NULL DEFAULT 0);
CREATE TABLE grp(name TEXT PRIMARY KEY, comment TEXT NOT NULL DEFAULT '', special INTEGER NOT NULL DEFAULT 0);
CREATE TABLE membership(
  grp TEXT NOT NULL REFERENCES grp(name) ON DELETE CASCADE,
  account TEXT NOT NULL REFERENCES account(name) ON DELETE CASCADE, PRIMARY KEY(grp, account));
CREATE TABLE share(
  machine TEXT NOT NULL REFERENCES machine(name) ON DELETE CASCADE, netname TEXT NOT NULL,
  type INTEGER NOT NULL, remark TEXT NOT NULL DEFAULT '', permissions INTEGER NOT NULL DEFAULT 0,
  max_uses INTEGER NOT NULL DEFAULT -1, path TEXT NOT NULL DEFAULT '', pwd_hash TEXT,
  PRIMARY KEY(machine, netname));
CREATE TABLE session(
  id INTEGER PRIMARY KEY, machine TEXT NOT NULL, client TEXT NOT NULL, account TEXT NOT NULL,
  started INTEGER NOT NULL, last_active INTEGER NOT NULL, user_flags INTEGER NOT NULL, client_type TEXT NOT NULL);
CREATE TABLE connection(
  id INTEGER PRIMARY KEY, session INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,
  machine TEXT NOT NULL, netname TEXT NOT NULL, type INTEGER NOT NULL, started INTEGER NOT NULL);
CREATE TABLE open_file(
  id INTEGER PRIMARY KEY, connection INTEGER NOT NULL REFERENCES connection(id) ON DELETE CASCADE,
  path TEXT NOT NULL, perms INTEGER NOT NULL, num_locks INTEGER NOT NULL DEFAULT 0);
CREATE TABLE use(
  id INTEGER PRIMARY KEY, workstation TEXT NOT NULL, local TEXT NOT NULL, remote TEXT NOT NULL,
  asg_type INTEGER NOT NULL, status INTEGER NOT NULL DEFAULT 0, fsd TEXT NOT NULL DEFAULT 'LAN',
  connection INTEGER);
CREATE INDEX use_by_workstation ON use(workstation, local);
CREATE TABLE upm_logon(
  id INTEGER PRIMARY KEY, workstation TEXT NOT NULL, userid TEXT NOT NULL, remote_type INTEGER NOT NULL,
  remote_name TEXT NOT NULL, verified INTEGER NOT NULL, started INTEGER NOT NULL);
CREATE TABLE modals(min_pwd_len INTEGER NOT NULL, max_pwd_age INTEGER NOT NULL);
-- A use whose connection is gone shows as disconnected.
CREATE TRIGGER connection_gone AFTER DELETE ON connection BEGIN
  UPDATE use SET status = 2, connection = NULL WHERE connection = OLD.id;
END;
)";

// Indexes for the lookups of sessions, connections, open files and uses
// by their owner; made on every open, so older files get them too.
constexpr const char* INDEXES = R"(
CREATE INDEX IF NOT EXISTS session_by_client ON session(machine, client, account);
CREATE INDEX IF NOT EXISTS connection_by_session ON connection(session);
CREATE INDEX IF NOT EXISTS connection_by_share ON connection(machine, netname);
CREATE INDEX IF NOT EXISTS open_file_by_connection ON open_file(connection);
CREATE INDEX IF NOT EXISTS use_by_connection ON use(connection);
)";

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "KELDAR";
  std::string h(buf);
  size_t dot = h.find('.');
  if (dot != std::string::npos) h.resize(dot);
  return h;
}

// The name of the configuration, or the name derived from the host or
// login name.  A configured name that a name may not be is refused, never
// changed.
bool ConfiguredName(const std::string& configured, const std::string& from, size_t max, std::string_view fallback,
                    std::string& name) {
  if (configured.empty()) {
    name = DomainNameFrom(from, max, fallback);
    return true;
  }
  name = NetUpper(configured);
  return DomainValidName(name, max);
}

std::string NameRule(size_t max) {
  return "a name has 1 to " + std::to_string(max) +
         " characters, none of them a blank, a control character or one of \" / \\ [ ] : | < > + = ; , ? *";
}

std::string LoginUser() {
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  if (const char* u = std::getenv("USER")) return u;
  return "ADMIN";
}

APIRET MakeDirs(const std::string& dir) {
  if (dir.empty()) return NO_ERROR;
  std::string part;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || (dir[i] == '/' && i > 0)) {
      part = dir.substr(0, i);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return ERROR_PATH_NOT_FOUND;
    }
  }
  return NO_ERROR;
}

// Adds a column to a table of an older file (names are the store's own).
APIRET AddColumnIfMissing(DomainDb& db, const char* table, const char* column, const char* declaration) {
  {
    DomainStmt q(db, (std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = ?1").c_str());
    q.Bind(1, column);
    if (q.Step()) return NO_ERROR;
  }
  std::string sql = std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration;
  return db.Exec(sql.c_str());
}

// Replaces the drives of a server (C: is "/" unless given) and gives
// every drive its administrative share.
void WriteServerDrives(DomainDb& db, const std::string& computer, const std::vector<std::pair<char, std::string>>& drives) {
  DomainStmt(db, "DELETE FROM drive_root WHERE machine = ?1").Bind(1, computer).Run();
  bool haveC = false;
  for (const auto& [letter, dir] : drives) {
    char l = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (l < 'A' || l > 'Z' || dir.empty() || dir[0] != '/') continue;
    haveC = haveC || l == 'C';
    DomainStmt(db, "INSERT OR REPLACE INTO drive_root(machine, letter, host_dir) VALUES(?1, ?2, ?3)")
        .Bind(1, computer).Bind(2, std::string(1, l)).Bind(3, dir).Run();
  }
  if (!haveC)
    DomainStmt(db, "INSERT OR REPLACE INTO drive_root(machine, letter, host_dir) VALUES(?1, 'C', '/')").Bind(1, computer).Run();
  DomainStmt(db, "INSERT OR IGNORE INTO share(machine, netname, type, remark, path) "
                 "SELECT machine, letter || '$', 0, 'Default share', letter || ':\\' FROM drive_root WHERE machine = ?1")
      .Bind(1, computer).Run();
}

// The drives as the table holds them, letter order, C: filled in.
std::vector<std::pair<char, std::string>> NormalDrives(const std::vector<std::pair<char, std::string>>& drives) {
  std::map<char, std::string> m{{'C', "/"}};
  for (const auto& [letter, dir] : drives) {
    char l = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (l >= 'A' && l <= 'Z' && !dir.empty() && dir[0] == '/') m[l] = dir;
  }
  return {m.begin(), m.end()};
}

// A warning when the file or its directory lets other accounts in: the
// domain's secrets (password hashes) are then theirs to read.
std::string OpenToOthers(const std::string& path) {
  std::string warning;
  char mode[8];
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    warning = "The domain database " + path + " is open to other accounts (mode " + mode + "): chmod 600 " + path + ".";
  }
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    if (!warning.empty()) warning += "\n";
    warning += "The directory " + dir + " of the domain database is open to other accounts (mode " + mode + "): chmod 700 " +
               dir + ".";
  }
  return warning;
}

}  // namespace

std::string DomainDefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string h = home != nullptr && home[0] == '/' ? home : "";
    if (h.empty())
      if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) h = pw->pw_dir;
    base = h + "/.local/share";
  }
  return base + "/keldar/domain.db";
}

EmbeddedDomain::~EmbeddedDomain() = default;

std::shared_ptr<EmbeddedDomain> EmbeddedDomain::Open(const DomainOpenConfig& config, APIRET& rc, std::string& message) {
  std::string computer;
  if (!ConfiguredName(config.computerName, HostName(), CNLEN, "KELDAR", computer)) {
    rc = NERR_InvalidComputer;
    message = "The computer name " + config.computerName + " cannot be used: " + NameRule(CNLEN) + ".";
    return nullptr;
  }
  std::shared_ptr<EmbeddedDomain> d(new EmbeddedDomain());
  d->computer_ = computer;
  if (config.computerName.empty() && computer != NetUpper(HostName()))
    d->nameNote_ = "This computer is " + computer + " in the domain (made from the host name " + HostName() + ").";
  d->db_ = std::make_unique<DomainDb>();
  std::string path = config.database.empty() ? DomainDefaultPath() : config.database;
  if (config.database.empty()) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) MakeDirs(path.substr(0, slash));
  }
  if (config.readOnly) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {   // a new domain is made by an open that writes
      DomainOpenConfig writing = config;
      writing.readOnly = false;
      return Open(writing, rc, message);
    }
  }
  rc = d->db_->Open(path, config.readOnly, message);
  if (rc != NO_ERROR) return nullptr;
  d->accessWarning_ = OpenToOthers(path);
  DomainDb& db = *d->db_;
  // A file this open made and could not make a domain of goes again.
  struct RemoveUnlessDone {
    DomainDb& db;
    bool done = false;
    ~RemoveUnlessDone() {
      if (!done) db.RemoveIfCreated();
    }
  } guard{db};
  const std::string damaged = "The domain database " + path + " is damaged or is not a domain database.";

  // Nothing is written to a file before it is known to be a domain
  // database: empty (a new domain), or one with the domain's schema.
  int64_t tables = 0;
  bool isDomain = false;
  std::string schema;
  {
    DomainRead look(db);
    db.status = 0;
    {
      DomainStmt q(db, "SELECT count(*) FROM sqlite_master");
      if (q.Step()) tables = q.Int(0);
    }
    if (tables > 0 && db.status == 0) {
      DomainStmt q(db, "SELECT value FROM meta WHERE key = 'schema'");
      if (q.Step()) {
        isDomain = true;
        schema = q.Text(0);
      }
      db.status = 0;   // no meta table: not a domain database
    }
  }
  if (db.status != 0) {
    rc = db.status;
    message = rc == NERR_BadDatabase ? damaged : "The domain database " + path + " cannot be used.";
    return nullptr;
  }
  if (tables > 0 && !isDomain) {
    rc = NERR_BadDatabase;
    message = damaged;
    return nullptr;
  }
  if (isDomain && std::atoi(schema.c_str()) > SCHEMA_VERSION) {
    rc = NERR_BadDatabase;
    message = "The domain database " + path + " was written by a newer version.";
    return nullptr;
  }
  if (config.readOnly) {
    if (!isDomain || std::atoi(schema.c_str()) < SCHEMA_VERSION) {
      // A new or older file is made or brought up to date by an open that
      // may write; a file nobody may write stays as it is.
      if (db.readOnly && ::access(path.c_str(), W_OK) != 0) {
        rc = ERROR_ACCESS_DENIED;
        message = "The domain database " + path + " is read-only and " +
                  (isDomain ? "was written by an older version." : "holds no domain yet.");
        return nullptr;
      }
      DomainOpenConfig writing = config;
      writing.readOnly = false;
      guard.done = true;
      d.reset();
      return Open(writing, rc, message);
    }
    DomainRead look(db);
    DomainStmt q(db, "SELECT (SELECT value FROM meta WHERE key='domain'), (SELECT value FROM meta WHERE key='dc')");
    if (q.Step()) {
      d->domain_ = q.Text(0);
      d->dc_ = q.Text(1);
    }
    if (db.status != 0) {
      rc = db.status;
      message = damaged;
      return nullptr;
    }
    guard.done = true;
    return d;
  }

  db.Exec("PRAGMA foreign_keys = ON");
  // WAL lets the program, other instances and keldar-net read while one writes.
  // The switch needs the file to itself for a moment, and answers busy at
  // once (without the busy timeout) while another instance opens the same
  // new file: it is tried again for as long as that timeout would wait.
  for (int tries = 0;; ++tries) {
    db.status = 0;
    DomainStmt wal(db, "PRAGMA journal_mode = WAL");
    if (wal.Step() || db.status == 0) break;
    if (db.status == ERROR_NETWORK_BUSY && tries < 100) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    rc = db.status == NERR_BadDatabase ? NERR_BadDatabase : db.status;
    message = rc == NERR_BadDatabase ? damaged : "The domain database " + path + " cannot be used.";
    return nullptr;
  }
  db.status = 0;


  DomainTxn txn(db);
  if (txn.rc != NO_ERROR) {
    rc = txn.rc == ERROR_WRITE_PROTECT ? ERROR_ACCESS_DENIED : txn.rc;
    message = rc == ERROR_ACCESS_DENIED ? "The domain database " + path + " is read-only."
              : rc == NERR_BadDatabase  ? damaged
                                        : "The domain database " + path + " is locked or cannot be used.";
    return nullptr;
  }
  // Another instance may have made the domain since the look above.
  {
    DomainStmt q(db, "SELECT count(*) FROM sqlite_master");
    if (q.Step()) tables = q.Int(0);
  }
  if (db.status != 0) {
    rc = db.status;
    message = damaged;
    return nullptr;
  }
  if (tables == 0) {
    // A new domain: this machine is its controller and first server, and
    // the login user its administrator, whose password is set at the
    // first logon.
    std::string domain, admin;
    if (!ConfiguredName(config.domainName, HostName(), DNLEN, "DOMAIN", domain) ||
        !ConfiguredName(config.loginUser, LoginUser(), UNLEN, "ADMIN", admin)) {
      rc = ERROR_INVALID_PARAMETER;
      message = "The name of the new domain or its administrator cannot be used: " + NameRule(UNLEN) + ".";
      return nullptr;
    }
    if (db.Exec(SCHEMA_V1) != NO_ERROR) {
      rc = db.status;
      message = "The domain database " + path + " cannot be created.";
      return nullptr;
    }
    DomainStmt(db, "INSERT INTO meta VALUES('schema', ?1)").Bind(1, std::to_string(SCHEMA_VERSION)).Run();
    DomainStmt(db, "INSERT INTO meta VALUES('domain', ?1)").Bind(1, domain).Run();
    DomainStmt(db, "INSERT INTO meta VALUES('dc', ?1)").Bind(1, computer).Run();
    DomainStmt(db, "INSERT INTO modals VALUES(0, -1)").Run();
    DomainStmt(db, "INSERT INTO machine(name, is_server, is_dc, type_bits, comment) VALUES(?1, 1, 1, ?2, 'Domain controller')")
        .Bind(1, computer)
        .Bind(2, int64_t{SV_TYPE_WORKSTATION | SV_TYPE_SERVER | SV_TYPE_DOMAIN_CTRL})
        .Run();
    const char* groups[][3] = {{"USERS", "Users of the domain", "1"},
                               {"ADMINS", "Administrators of the domain", "1"},
                               {"GUESTS", "Guests of the domain", "1"},
                               {"SERVERS", "Servers of the domain", "0"}};
    for (auto& g : groups)
      DomainStmt(db, "INSERT INTO grp(name, comment, special) VALUES(?1, ?2, ?3)")
          .Bind(1, g[0]).Bind(2, g[1]).Bind(3, int64_t{g[2][0] - '0'}).Run();
    DomainStmt(db, "INSERT INTO account(name, pwd_hash, pwd_expired, priv, flags, comment, logon_hours) "
                   "VALUES(?1, NULL, 1, 2, ?2, 'Administrator of the domain', ?3)")
        .Bind(1, admin)
        .Bind(2, int64_t{UF_SCRIPT | UF_NODELETE})
        .BindBlob(3, std::string(LOGON_HOURS_BYTES, '\xFF'))
        .Run();
  } else if (!DomainHasRow(db, "SELECT 1 FROM meta WHERE key = ?1", "schema")) {
    rc = NERR_BadDatabase;
    message = damaged;
    return nullptr;
  }
  if (db.Exec(INDEXES) != NO_ERROR) {
    rc = db.status;
    message = rc == NERR_BadDatabase ? damaged : "The domain database " + path + " cannot be written.";
    return nullptr;
  }
  // Version 3: the lockout policy and the time of an account's last failed logon.
  AddColumnIfMissing(db, "modals", "lockout_threshold", "INTEGER NOT NULL DEFAULT 0");
  AddColumnIfMissing(db, "modals", "lockout_duration", "INTEGER NOT NULL DEFAULT 1800");
  AddColumnIfMissing(db, "account", "last_bad_pw", "INTEGER NOT NULL DEFAULT 0");
  if (db.status != 0) {
    rc = db.status;
    message = "The domain database " + path + " cannot be brought up to date.";
    return nullptr;
  }
  DomainStmt(db, "INSERT OR IGNORE INTO machine(name, is_server) VALUES(?1, 0)").Bind(1, computer).Run();
  bool isServer = false;
  {
    DomainStmt q(db, "SELECT is_server FROM machine WHERE name = ?1");
    q.Bind(1, computer);
    isServer = q.Step() && q.Int(0) != 0;
  }
  if (isServer) {
    // The drives of this machine as a server: set by the program that
    // serves them (its configuration), and by whoever makes the server,
    // never by any other open.
    bool none = !DomainHasRow(db, "SELECT 1 FROM drive_root WHERE machine = ?1", computer);
    if (config.setDrives || none) WriteServerDrives(db, computer, config.drives);
  }
  {
    DomainStmt q(db, "SELECT (SELECT value FROM meta WHERE key='domain'), (SELECT value FROM meta WHERE key='dc')");
    if (q.Step()) {
      d->domain_ = q.Text(0);
      d->dc_ = q.Text(1);
    }
  }
  // Aliases and applications: their tables (created when missing),
  // the IBMLAN$ share of a server and the aliases shared at start-up.
  if (APIRET arc = DomainOemOnOpen(db, computer, isServer, config.ibmlanDirectory, message)) {
    rc = arc;
    if (message.empty()) message = "The domain database " + path + " cannot be brought up to date.";
    return nullptr;
  }
  // Access control, size limits, spooler and NetBIOS: their tables
  // (created when missing) and the triggers that mark changes of rights.
  if (APIRET brc = DomainAccessOnOpen(db)) {
    rc = brc;
    message = "The domain database " + path + " cannot be brought up to date.";
    return nullptr;
  }
  // Older databases are brought up to this version by the steps above.
  DomainStmt(db, "UPDATE meta SET value = ?1 WHERE key = 'schema' AND CAST(value AS INTEGER) < ?2")
      .Bind(1, std::to_string(SCHEMA_VERSION)).Bind(2, int64_t{SCHEMA_VERSION}).Run();
  rc = txn.Commit();
  if (rc != NO_ERROR) {
    message = rc == NERR_BadDatabase ? damaged : "The domain database " + path + " cannot be written.";
    return nullptr;
  }
  guard.done = true;
  return d;
}

DomainCaller EmbeddedDomain::Caller() {
  BatchKept* kept = Kept();
  if (kept && kept->callerKept) return kept->caller;
  DomainCaller c;
  // Only a user of this domain has its account's rights: one logged on
  // at another domain (checked by its server) is a guest here.
  DomainStmt q(*db_, "SELECT a.name, a.priv, a.auth_flags, a.flags FROM machine m JOIN account a ON a.name = m.wksta_user "
                     "WHERE m.name = ?1 AND m.wksta_domain = ?2");
  q.Bind(1, computer_).Bind(2, domain_);
  bool found = q.Step();
  if (found && (q.Int(3) & UF_ACCOUNTDISABLE) == 0) {
    c.name = q.Text(0);
    c.priv = static_cast<uint16_t>(q.Int(1));
    c.authFlags = static_cast<uint32_t>(q.Int(2));
  }
  // A guest may be one only because the statement failed: asked again.
  if (kept && found) {
    kept->caller = c;
    kept->callerKept = true;
  }
  return c;
}

void EmbeddedDomain::ReadBatchBegin(std::string_view server) {
  (void)server;   // one database answers for every machine of the domain
  db_->BatchBegin();
}
void EmbeddedDomain::ReadBatchEnd(std::string_view server) {
  (void)server;
  db_->BatchEnd();
  if (db_->BatchId() == 0) kept_ = BatchKept{};
}

EmbeddedDomain::BatchKept* EmbeddedDomain::Kept() {
  uint64_t batch = db_->BatchId();
  if (batch == 0) return nullptr;
  if (kept_.batch != batch) {
    kept_ = BatchKept{};
    kept_.batch = batch;
  }
  return &kept_;
}

bool EmbeddedDomain::AnswersFor(std::string_view server) {
  std::string bare = NetBareServer(server);
  if (bare.empty() || bare == computer_) return true;
  DomainStmt q(*db_, "SELECT 1 FROM machine WHERE name = ?1");
  q.Bind(1, bare);
  return q.Step();
}

// The machine a call is for: this workstation for "", else a machine of
// the domain that is on line.
APIRET EmbeddedDomain::ServerMachine(std::string_view server, std::string& machine) {
  db_->status = 0;
  machine = NetBareServer(server);
  if (machine.empty()) machine = computer_;
  if (machine == computer_) return NO_ERROR;   // registered when the domain was opened
  DomainStmt q(*db_, "SELECT online FROM machine WHERE name = ?1");
  q.Bind(1, machine);
  if (!q.Step()) return db_->status ? db_->status : ERROR_BAD_NETPATH;
  return q.Int(0) != 0 ? NO_ERROR : ERROR_BAD_NETPATH;
}

APIRET EmbeddedDomain::NetWkstaGetInfo(std::string_view server, uint32_t buf, WKSTA_INFO_10& info, uint32_t& avail) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainStmt q(*db_, "SELECT wksta_user, wksta_domain, ver_major, ver_minor FROM machine WHERE name = ?1");
  q.Bind(1, machine);
  WKSTA_INFO_10 r;
  r.wki10_computername = machine;
  r.wki10_langroup = domain_;
  r.wki10_ver_major = 4;
  if (q.Step()) {
    r.wki10_username = q.Text(0);
    r.wki10_logon_domain = r.wki10_username.empty() ? "" : q.Text(1);
    r.wki10_ver_major = static_cast<uint8_t>(q.Int(2));
    r.wki10_ver_minor = static_cast<uint8_t>(q.Int(3));
  } else if (db_->status != 0 || machine != computer_) {
    // This workstation is known once it opened the domain for writing;
    // until then it has nobody logged on.
    return db_->status ? db_->status : ERROR_BAD_NETPATH;
  }
  if (APIRET rc = NetFitRecord(r, buf, avail)) return rc;
  info = r;
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetServerGetInfo(std::string_view server, uint32_t buf, SERVER_INFO_2& info, uint32_t& avail) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainStmt q(*db_, "SELECT is_server, ver_major, ver_minor, type_bits, comment FROM machine WHERE name = ?1");
  q.Bind(1, machine);
  if (!q.Step()) return ERROR_BAD_NETPATH;
  if (q.Int(0) == 0) return NERR_ServerNotStarted;
  SERVER_INFO_2 r;
  r.sv2_name = machine;
  r.sv2_version_major = static_cast<uint8_t>(q.Int(1));
  r.sv2_version_minor = static_cast<uint8_t>(q.Int(2));
  r.sv2_type = static_cast<uint32_t>(q.Int(3));
  r.sv2_comment = q.Text(4);
  if (APIRET rc = NetFitRecord(r, buf, avail)) return rc;
  info = r;
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetServerEnum2(std::string_view server, uint32_t buf, uint32_t typeMask, std::string_view domain,
                                      std::vector<SERVER_INFO_2>& out, uint32_t& read, uint32_t& total) {
  read = total = 0;
  out.clear();
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!domain.empty() && NetUpper(domain) != domain_) return NO_ERROR;   // no servers of another domain here
  DomainStmt q(*db_, "SELECT name, ver_major, ver_minor, type_bits, comment FROM machine WHERE is_server = 1 ORDER BY rowid");
  while (q.Step()) {
    SERVER_INFO_2 r;
    r.sv2_name = q.Text(0);
    r.sv2_version_major = static_cast<uint8_t>(q.Int(1));
    r.sv2_version_minor = static_cast<uint8_t>(q.Int(2));
    r.sv2_type = static_cast<uint32_t>(q.Int(3));
    r.sv2_comment = q.Text(4);
    if ((r.sv2_type & typeMask) != 0) out.push_back(std::move(r));
  }
  if (db_->status) return db_->status;
  return NetFitRecords(out, buf, read, total);
}

APIRET EmbeddedDomain::NetGetDCName(std::string_view server, std::string_view domain, uint32_t buf, std::string& dc) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!domain.empty() && NetUpper(domain) != domain_) return NERR_DCNotFound;
  std::string name = "\\\\" + dc_;
  if (name.size() + 1 > buf) return NERR_BufTooSmall;
  dc = name;
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetServerDiskEnum(std::string_view server, uint32_t buf, std::vector<std::string>& drives,
                                         uint32_t& read, uint32_t& total) {
  read = total = 0;
  drives.clear();
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  DomainStmt q(*db_, "SELECT letter FROM drive_root WHERE machine = ?1 ORDER BY letter");
  q.Bind(1, machine);
  while (q.Step()) drives.push_back(q.Text(0) + ":");
  total = static_cast<uint32_t>(drives.size());
  size_t fit = buf / 3;
  if (drives.size() > fit) drives.resize(fit);
  read = static_cast<uint32_t>(drives.size());
  return read < total ? ERROR_MORE_DATA : NO_ERROR;
}

APIRET EmbeddedDomain::SetServerDrives(const std::vector<std::pair<char, std::string>>& drives) {
  std::string machine;
  if (APIRET rc = ServerMachine("", machine)) return rc;
  std::vector<std::pair<char, std::string>> wanted = NormalDrives(drives), now;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  if (!DomainHasRow(*db_, "SELECT 1 FROM machine WHERE name = ?1 AND is_server = 1", computer_))
    return db_->status ? db_->status : NERR_ServerNotStarted;
  {
    DomainStmt q(*db_, "SELECT letter, host_dir FROM drive_root WHERE machine = ?1 ORDER BY letter");
    q.Bind(1, computer_);
    while (q.Step()) now.emplace_back(q.Text(0)[0], q.Text(1));
  }
  if (now == wanted) return NO_ERROR;   // nothing to change: nothing written
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  WriteServerDrives(*db_, computer_, wanted);
  return txn.Commit();
}

void UseEmbeddedDomain() {
  LanSetWorkstationOpener([](const LanConfig& config, APIRET& rc, std::string& message) -> std::shared_ptr<NetBackend> {
    DomainOpenConfig dc;
    dc.database = config.database;
    dc.computerName = config.computerName;
    dc.drives = config.drives;
    dc.setDrives = true;   // the program serves its configured drives
    dc.ibmlanDirectory = config.ibmlanDirectory;
    std::shared_ptr<EmbeddedDomain> d = EmbeddedDomain::Open(dc, rc, message);
    if (d) {
      SplRegisterPrintDevice();
      // For the start-up message: what the computer name became, and a
      // database open to other accounts.
      message = d->ComputerNameNote();
      if (!d->AccessWarning().empty()) message += (message.empty() ? "" : "\n") + d->AccessWarning();
    }
    return d;
  });
}
