// The database under the embedded domain: statements, transactions and
// the checks on names, texts and passwords that every call shares.
// Only the files of this folder include it; only domain_db.cpp sees SQLite.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/lan/lan_util.h"

struct sqlite3;
struct sqlite3_stmt;

class DomainDb;

// One prepared statement; parameters are bound by position (1-based) and
// never pasted into the SQL text.
class DomainStmt {
 public:
  DomainStmt(DomainDb& db, const char* sql);
  ~DomainStmt();
  DomainStmt(const DomainStmt&) = delete;
  DomainStmt& operator=(const DomainStmt&) = delete;
  DomainStmt& Bind(int i, std::string_view text);
  DomainStmt& Bind(int i, int64_t value);
  DomainStmt& BindNull(int i);
  DomainStmt& BindBlob(int i, std::string_view bytes);
  // True while a row is there; false at the end.  A failure is recorded in
  // the database's status.
  bool Step();
  // Runs a statement that returns no rows; 0 or a return code.
  APIRET Run();
  // Runs an UPDATE or DELETE of one keyed row: none when it changed no row
  // (or the database's failure when it had one), else 0 or Run's code.
  APIRET RunOne(APIRET none);
  std::string Text(int col);
  int64_t Int(int col);
  bool IsNull(int col);

 private:
  DomainDb& db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool* inUse_ = nullptr;   // the cache slot when the statement is kept
};

// One connection to the domain's file, used by one thread at a time.
class DomainDb {
 public:
  ~DomainDb();
  // Opens the file (creating it with mode 0600 when it is missing).
  // readOnly: the file must be there, and nothing is ever written to it
  // (every write transaction answers ERROR_WRITE_PROTECT).  A file this
  // account cannot write is opened for reading only either way.
  APIRET Open(const std::string& path, bool readOnly, std::string& message);
  // After a failed open: removes the file if this open made it and it is
  // still empty.
  void RemoveIfCreated();
  bool readOnly = false;   // nothing may be written
  bool created = false;    // this open made the file
  // Runs SQL text that has no parameters (schema, pragmas).
  APIRET Exec(const char* sql);
  // Status of the last statement: 0, or the code it failed with.
  APIRET status = 0;
  std::string path;
  int64_t LastInsertId();
  int Changes();
  // Rows changed by this connection since it opened: equal counts mean
  // this connection wrote nothing in between.
  int64_t TotalChanges();
  // True while a transaction is open on this connection.
  bool InTransaction();
  // Ends an open transaction without its changes; nothing when none is open.
  void RollbackOpen();

  // A run of reading calls (NetBackend::ReadBatchBegin): one read
  // transaction from the run's first statement to its end, unless a write
  // ends it first (the calls after that read as they would alone).  Runs
  // nest; only the outermost one counts.
  void BatchBegin();
  void BatchEnd();
  // The state the open run reads, or 0 when none is read (also when a
  // failed statement ended its transaction): what a call kept from one
  // state may serve another call only while this is the same.
  uint64_t BatchId() { return batchOpen_ && InTransaction() ? batchId_ : 0; }

  // Prepared statements kept for reuse, by their SQL text; a statement
  // that is in use is not handed out twice.
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  struct SqlHash {
    using is_transparent = void;
    size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
  };
  std::unordered_map<std::string, Cached, SqlHash, std::equal_to<>> cache;

 private:
  // The connection itself: only the wrapper's own classes use it.
  friend class DomainStmt;
  friend class DomainTxn;
  friend class DomainRead;
  sqlite3* handle = nullptr;
  // Ends the run's read transaction (its end, or a write).
  void BatchClose();
  int batchDepth_ = 0;
  bool batchOpen_ = false;
  uint64_t batchId_ = 0;
};

// A write transaction: BEGIN IMMEDIATE now, ROLLBACK unless committed.
class DomainTxn {
 public:
  explicit DomainTxn(DomainDb& db);
  ~DomainTxn();
  APIRET Commit();
  APIRET rc = 0;   // nonzero when BEGIN failed

 private:
  DomainDb& db_;
  bool open_ = false;
};

// A read transaction: the statements of one call see one state of the
// domain, and take the file's read lock once instead of once each.  Inside
// a transaction that is already open it does nothing.
class DomainRead {
 public:
  explicit DomainRead(DomainDb& db);
  ~DomainRead();
  DomainRead(const DomainRead&) = delete;
  DomainRead& operator=(const DomainRead&) = delete;

 private:
  DomainDb& db_;
  bool open_ = false;
};

// The code for an SQLite failure: busy or locked → network busy, read-only
// → access denied, corrupt or foreign file → bad database, else internal.
APIRET DomainSqliteCode(int sqliteRc);

// ---- Checks -----------------------------------------------------------------
// A user, group, share, computer or domain name: 1..max characters,
// printable, none of  " / \ [ ] : | < > + = ; , ? *  and not "." or "..";
// no hidden control (NetHasHiddenControls).
bool DomainValidName(std::string_view name, size_t max);
// A name made from a host or login name (see domain_db.cpp): always valid,
// the same for the same text, different for texts that differ.
std::string DomainNameFrom(std::string_view text, size_t max, std::string_view fallback);
// A remark or comment: at most max bytes, no control characters (C0, DEL,
// and the hidden ones of NetHasHiddenControls).
bool DomainValidText(std::string_view text, size_t max);
// A serial device pool ("COM1 COM2", "LPT1,COM3:"): at most max bytes of
// device names separated by blanks or commas; no control characters and
// nothing that walks a path ("/", "\\", "..", a ':' other than a name's last).
bool DomainValidDevicePool(std::string_view pool, size_t max);

// ---- Passwords ----------------------------------------------------------------
// yescrypt hash of a password with a fresh salt; "" when hashing failed.
std::string DomainHashPassword(std::string_view password);
// Constant-time check of a password against a stored hash.
bool DomainCheckPassword(std::string_view password, std::string_view hash);

// True when the query, given key as ?1, brings a row ("SELECT 1 FROM
// account WHERE name = ?1").  A failure is left in the database's status.
bool DomainHasRow(DomainDb& db, const char* sql, std::string_view key);
// Deletes one row by its key (?1) in a transaction of its own; none when
// there is no such row.
APIRET DomainDeleteOne(DomainDb& db, const char* sql, std::string_view key, APIRET none);

int64_t DomainNow();
