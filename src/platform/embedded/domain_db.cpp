// Statements, transactions, name checks and password hashing of the
// embedded domain.
#include "platform/embedded/domain_db.h"

#include <sqlite3.h>

#include <crypt.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/embedded/embedded_switches.h"

namespace {

// The one point where the test switch makes a statement fail before it
// runs: its SQLite code, or SQLITE_OK to run it.
int StatementFault() {
  EmbeddedSwitches& s = EmbeddedTestSwitches();
  if (s.dbFault.load() == static_cast<int>(DomainDbFault::None)) return SQLITE_OK;
  if (s.dbFaultSkip.load() > 0) {
    --s.dbFaultSkip;
    return SQLITE_OK;
  }
  if (s.dbFaultCount.load() <= 0) return SQLITE_OK;
  --s.dbFaultCount;
  ++s.dbFaultHits;
  return s.dbFault.load() == static_cast<int>(DomainDbFault::Busy) ? SQLITE_BUSY : SQLITE_FULL;
}

int StepStatement(sqlite3_stmt* stmt) {
  if (int fault = StatementFault()) return fault;
  return sqlite3_step(stmt);
}

}  // namespace

APIRET DomainSqliteCode(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return NO_ERROR;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_NETWORK_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return NERR_BadDatabase;
    case SQLITE_CANTOPEN:
      return NERR_ACFNotLoaded;
    case SQLITE_IOERR:
    case SQLITE_FULL:
      return NERR_ACFFileIOFail;
    default:
      return NERR_InternalError;
  }
}

DomainStmt::DomainStmt(DomainDb& db, const char* sql) : db_(db) {
  auto it = db.cache.find(std::string_view(sql));
  if (it != db.cache.end() && !it->second.inUse) {
    stmt_ = it->second.stmt;
    it->second.inUse = true;
    inUse_ = &it->second.inUse;
    return;
  }
  int rc = sqlite3_prepare_v3(db.handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    db_.status = DomainSqliteCode(rc);
    stmt_ = nullptr;
    return;
  }
  if (it == db.cache.end()) {
    auto added = db.cache.emplace(sql, DomainDb::Cached{stmt_, true});
    inUse_ = &added.first->second.inUse;
  }
}
DomainStmt::~DomainStmt() {
  if (inUse_ == nullptr) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  *inUse_ = false;
}
DomainStmt& DomainStmt::Bind(int i, std::string_view text) {
  if (stmt_) sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}
DomainStmt& DomainStmt::Bind(int i, int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, i, value);
  return *this;
}
DomainStmt& DomainStmt::BindNull(int i) {
  if (stmt_) sqlite3_bind_null(stmt_, i);
  return *this;
}
DomainStmt& DomainStmt::BindBlob(int i, std::string_view bytes) {
  if (stmt_) sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}
bool DomainStmt::Step() {
  if (!stmt_) return false;
  int rc = StepStatement(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) db_.status = DomainSqliteCode(rc);
  return false;
}
APIRET DomainStmt::Run() {
  if (!stmt_) return db_.status ? db_.status : NERR_InternalError;
  int rc = StepStatement(stmt_);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return NO_ERROR;
  if ((rc & 0xFF) == SQLITE_CONSTRAINT) return ERROR_INVALID_PARAMETER;
  db_.status = DomainSqliteCode(rc);
  return db_.status;
}
APIRET DomainStmt::RunOne(APIRET none) {
  APIRET rc = Run();
  if (db_.Changes() == 0) return db_.status ? db_.status : none;
  return rc;
}
std::string DomainStmt::Text(int col) {
  const unsigned char* t = sqlite3_column_text(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}
int64_t DomainStmt::Int(int col) { return sqlite3_column_int64(stmt_, col); }
bool DomainStmt::IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

bool DomainHasRow(DomainDb& db, const char* sql, std::string_view key) {
  DomainStmt q(db, sql);
  q.Bind(1, key);
  return q.Step();
}

APIRET DomainDeleteOne(DomainDb& db, const char* sql, std::string_view key, APIRET none) {
  DomainTxn txn(db);
  if (txn.rc) return txn.rc;
  if (APIRET rc = DomainStmt(db, sql).Bind(1, key).RunOne(none)) return rc;
  return txn.Commit();
}

DomainDb::~DomainDb() {
  for (auto& [sql, c] : cache) sqlite3_finalize(c.stmt);
  if (handle) sqlite3_close(handle);
}

namespace {

// "dir/name" with the directories above resolved (they may be links: a
// home under /home -> /var/home), the name itself left as given.
bool RealDirectoryOf(const std::string& file, std::string& out) {
  size_t slash = file.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return false;
  out = std::string(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + name;
  std::free(real);
  return true;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

APIRET DomainDb::Open(const std::string& file, bool readOnlyUse, std::string& message) {
  path = file;
  readOnly = readOnlyUse;
  created = false;
  std::string real;
  if (!RealDirectoryOf(file, real)) {
    message = "The domain database " + file + " cannot be opened: its directory is not there.";
    return NERR_ACFNotLoaded;
  }
  // The file itself is never followed through a symbolic link (the
  // directories above it may be links).  A new file is made by us so that
  // it is never readable by others, whatever the umask.  An existing one
  // is only looked at: closing a descriptor of it would drop the locks
  // that other connections of this process hold on it.
  struct stat st {};
  bool present = ::lstat(real.c_str(), &st) == 0;
  if (!present) {
    int err = errno;
    int fd = -1;
    if (err == ENOENT && !readOnly) {
      fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) err = errno;
      // Another instance made the file between the look and the create: it
      // is opened as the existing file it now is.
      if (fd < 0 && err == EEXIST && ::lstat(real.c_str(), &st) == 0) present = true;
    }
    if (fd >= 0) {
      ::close(fd);   // a file nobody else has open
      created = true;
    } else if (!present) {
      message = err == ENOENT ? "The domain database " + file + " does not exist."
                              : "The domain database " + file + " cannot be made.";
      return err == EACCES ? ERROR_ACCESS_DENIED : NERR_ACFNotLoaded;
    }
  }
  if (!created && S_ISLNK(st.st_mode)) {
    message = "The domain database " + file + " is a symbolic link; it is not followed.";
    return NERR_ACFNotLoaded;
  } else if (!created && !S_ISREG(st.st_mode)) {
    message = "The domain database " + file + " is no regular file.";
    return NERR_BadDatabase;
  }
  // SQLite's count of the memory it uses costs a global lock on every
  // allocation, and it is never read here.  Only possible before the
  // library's first use; later calls change nothing.
  static const bool noMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)noMemoryCount;
  // A connection belongs to one domain object, whose calls come from one
  // thread at a time: it needs no lock of its own.
  const int common = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
  std::string uri = "file:";
  for (char c : real) {
    if (c == '?' || c == '#' || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  bool writable = ::access(real.c_str(), W_OK) == 0;
  int rc = SQLITE_CANTOPEN;
  if (writable) {
    // A reader that may write the file opens it for writing too, but with
    // every change refused: so its journal files go with its connection.
    rc = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READWRITE | common, nullptr);
    if (rc != SQLITE_OK && handle) {
      sqlite3_close(handle);
      handle = nullptr;
    }
  }
  if (rc != SQLITE_OK) {
    // A file this account cannot write.  With no write-ahead log beside it
    // its content is all in the file: read as it stands, so that no log
    // files are left behind that this account could not remove.
    bool noLog = !Exists(real + "-wal");
    std::string ro = uri + (noLog && readOnly ? "?immutable=1" : "");
    rc = sqlite3_open_v2(ro.c_str(), &handle, SQLITE_OPEN_READONLY | common, nullptr);
    readOnly = true;
  }
  if (rc != SQLITE_OK) {
    message = "The domain database " + file + " cannot be opened.";
    APIRET code = DomainSqliteCode(rc);
    if (handle) sqlite3_close(handle);
    handle = nullptr;
    return code;
  }
  sqlite3_busy_timeout(handle, 5000);
  sqlite3_extended_result_codes(handle, 0);
  if (readOnlyUse) sqlite3_exec(handle, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  return NO_ERROR;
}

void DomainDb::RemoveIfCreated() {
  if (!created) return;
  created = false;
  // Only a file that still holds nothing goes: one that another process
  // made a domain of meanwhile stays.
  bool empty = true;
  if (handle) {
    RollbackOpen();
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM sqlite_master", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      empty = sqlite3_column_int64(q, 0) == 0;
    else
      empty = false;
    sqlite3_finalize(q);
  }
  for (auto& [sql, c] : cache) sqlite3_finalize(c.stmt);
  cache.clear();
  if (handle) sqlite3_close(handle);
  handle = nullptr;
  std::string real;
  if (!empty || !RealDirectoryOf(path, real)) return;
  ::unlink(real.c_str());
  ::unlink((real + "-wal").c_str());
  ::unlink((real + "-shm").c_str());
}

APIRET DomainDb::Exec(const char* sql) {
  int rc = StatementFault();
  if (rc == SQLITE_OK) rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
  status = DomainSqliteCode(rc);
  return status;
}
int64_t DomainDb::LastInsertId() { return sqlite3_last_insert_rowid(handle); }
int DomainDb::Changes() { return sqlite3_changes(handle); }
int64_t DomainDb::TotalChanges() { return sqlite3_total_changes(handle); }
bool DomainDb::InTransaction() { return sqlite3_get_autocommit(handle) == 0; }
void DomainDb::RollbackOpen() {
  batchOpen_ = false;
  if (InTransaction()) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

void DomainDb::BatchBegin() {
  if (batchDepth_++ > 0 || handle == nullptr || InTransaction()) return;
  // A deferred BEGIN: the state is the one the run's first statement
  // finds.  Without it the calls simply read one by one.
  APIRET kept = status;
  batchOpen_ = DomainStmt(*this, "BEGIN").Run() == NO_ERROR;
  if (batchOpen_) ++batchId_;
  status = kept;
}
void DomainDb::BatchEnd() {
  if (batchDepth_ == 0) return;
  if (--batchDepth_ == 0) BatchClose();
}
void DomainDb::BatchClose() {
  if (!batchOpen_) return;
  batchOpen_ = false;
  if (!InTransaction()) return;
  APIRET kept = status;
  if (DomainStmt(*this, "COMMIT").Run() != NO_ERROR) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  status = kept;
}

DomainTxn::DomainTxn(DomainDb& db) : db_(db) {
  db_.status = 0;
  if (db_.readOnly) {   // opened for reading: nothing is ever written
    rc = ERROR_WRITE_PROTECT;
    return;
  }
  // A write sees and makes the newest state, never a run's older one.
  db_.BatchClose();
  rc = db_.Exec("BEGIN IMMEDIATE");
  open_ = rc == NO_ERROR;
}
DomainTxn::~DomainTxn() {
  if (open_) sqlite3_exec(db_.handle, "ROLLBACK", nullptr, nullptr, nullptr);
}
APIRET DomainTxn::Commit() {
  if (!open_) return rc ? rc : NERR_InternalError;
  if (db_.status != 0) return db_.status;   // a statement failed: the destructor rolls back
  APIRET r = db_.Exec("COMMIT");
  if (r == NO_ERROR) open_ = false;
  return r;
}

DomainRead::DomainRead(DomainDb& db) : db_(db) {
  if (db_.handle == nullptr || sqlite3_get_autocommit(db_.handle) == 0) return;   // inside a transaction already
  // Without it the statements simply run one by one, as they would.
  APIRET status = db_.status;
  open_ = DomainStmt(db_, "BEGIN").Run() == NO_ERROR;
  db_.status = status;
}
DomainRead::~DomainRead() {
  if (!open_) return;
  // A read transaction has nothing to commit; this only lets the lock go.
  APIRET status = db_.status;
  if (DomainStmt(db_, "COMMIT").Run() != NO_ERROR) sqlite3_exec(db_.handle, "ROLLBACK", nullptr, nullptr, nullptr);
  db_.status = status;
}

bool DomainValidName(std::string_view name, size_t max) {
  if (name.empty() || name.size() > max || name == "." || name == "..") return false;
  if (NetHasHiddenControls(name)) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return false;
    if (std::strchr("\"/\\[]:|<>+=;,?* ", c) != nullptr) return false;
  }
  return true;
}

// A computer, domain or user name made from a host or login name: upper
// case, each character a name may not hold a '-'; one that does not fit
// keeps its start and ends in "-" and four hex digits of a hash of the
// whole, so two long names that share their start stay two names.
std::string DomainNameFrom(std::string_view text, size_t max, std::string_view fallback) {
  std::string out;
  for (char c : NetUpper(text)) out += DomainValidName(std::string(1, c), 1) ? c : '-';
  if (out.empty()) return std::string(fallback);
  if (out.size() > max) {
    uint32_t h = 2166136261u;
    for (char c : out) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    char tail[8];
    std::snprintf(tail, sizeof tail, "-%04X", h & 0xFFFFu);
    out = out.substr(0, max - 5) + tail;
  }
  return out;
}

bool DomainValidText(std::string_view text, size_t max) {
  if (text.size() > max || NetHasHiddenControls(text)) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool DomainValidDevicePool(std::string_view pool, size_t max) {
  if (!DomainValidText(pool, max)) return false;
  size_t start = 0;
  for (size_t i = 0; i <= pool.size(); ++i) {
    if (i < pool.size() && pool[i] != ' ' && pool[i] != ',') continue;
    std::string_view name = pool.substr(start, i - start);
    start = i + 1;
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos || name == ".")
      return false;
    size_t colon = name.find(':');
    if (colon != std::string_view::npos && colon + 1 != name.size()) return false;
  }
  return true;
}

std::string DomainHashPassword(std::string_view password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  if (crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt) == nullptr) return {};
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  std::string pw(password);
  const char* h = crypt_r(pw.c_str(), salt, data.get());
  std::string hash = (h != nullptr && h[0] == '$') ? std::string(h) : std::string();
  NetWipe(pw);
  explicit_bzero(data.get(), sizeof(crypt_data));
  return hash;
}

bool DomainCheckPassword(std::string_view password, std::string_view hash) {
  if (hash.empty() || hash[0] != '$') return false;
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  std::string pw(password);
  std::string setting(hash);
  const char* h = crypt_r(pw.c_str(), setting.c_str(), data.get());
  bool same = false;
  if (h != nullptr && std::strlen(h) == hash.size()) {
    unsigned char diff = 0;
    for (size_t i = 0; i < hash.size(); ++i) diff |= static_cast<unsigned char>(h[i] ^ hash[i]);
    same = diff == 0;
  }
  NetWipe(pw);
  explicit_bzero(data.get(), sizeof(crypt_data));
  return same;
}

int64_t DomainNow() { return static_cast<int64_t>(std::time(nullptr)); }
