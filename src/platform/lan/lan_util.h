// Helpers every part of the NET services shares: server and account
// names, secrets, and the buffer accounting of the NET API.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/lan/lan.h"

// Upper-cases a name (ASCII; the dialogs send upper case).
std::string NetUpper(std::string_view text);
// Bare server name from "\\NAME", "NAME" or "".
std::string NetBareServer(std::string_view server);
// Overwrites a string that held a secret.
void NetWipe(std::string& secret);

// Texts of the domain on a terminal.  The domain's texts are bytes: CP437
// from the program's screens, UTF-8 from the command line.
// True when text holds a character that changes how a terminal shows what
// follows though it shows nothing itself: a C1 control in UTF-8
// (U+0080..U+009F, U+0085 among them) or a bidirectional embedding,
// override or isolate (U+202A..U+202E, U+2066..U+2069).
bool NetHasHiddenControls(std::string_view text);
// True when text is UTF-8 with no control character at all (C0, DEL, C1
// or the bidirectional ones above): what a command line may give.
bool NetCleanUtf8(std::string_view text);
// The text as UTF-8 safe for a terminal: UTF-8 characters as they are,
// a byte that begins no UTF-8 character read as CP437, and every control
// character (C0 but for line feed and tab, DEL, C1, bidirectional) shown
// as U+FFFD.
std::string NetDisplayText(std::string_view text);

// ---- The optional parts of a backend ----------------------------------------------
// The part (Oem(), Access(), Spooler(), Netbios()) of the backend that
// answers for server; keep holds the backend while the part is used.
// nullptr with rc ERROR_BAD_NETPATH when no backend answers, or
// ERROR_NOT_SUPPORTED when it lacks the part.
template <typename Part>
Part* LanPartFor(std::string_view server, Part* (NetBackend::*part)(), std::shared_ptr<NetBackend>& keep, APIRET& rc) {
  keep = LanBackendFor(server);
  rc = ERROR_BAD_NETPATH;
  if (!keep) return nullptr;
  Part* p = (keep.get()->*part)();
  if (!p) rc = ERROR_NOT_SUPPORTED;
  return p;
}
// Forwards a call to a part of the target's backend, or returns why not.
#define LAN_PART_FORWARD(server, part, call)                            \
  std::shared_ptr<NetBackend> keep;                                     \
  APIRET why = 0;                                                       \
  auto* target = LanPartFor(server, &NetBackend::part, keep, why);      \
  if (!target) return why;                                              \
  return target->call

// ---- Buffer accounting ----------------------------------------------------------
// A text as buffers count it: its bytes and the terminating zero.
inline uint32_t NetTextSize(const std::string& s) { return static_cast<uint32_t>(s.size() + 1); }
// Keeps the records that fit in buf bytes; returns ERROR_MORE_DATA when
// some did not, else 0.  read and total are set.
template <typename R>
APIRET NetFitRecords(std::vector<R>& records, uint32_t buf, uint32_t& read, uint32_t& total) {
  total = static_cast<uint32_t>(records.size());
  uint64_t used = 0;
  size_t n = 0;
  for (; n < records.size(); ++n) {
    used += NetRecordSize(records[n]);
    if (used > buf) break;
  }
  records.resize(n);
  read = static_cast<uint32_t>(n);
  return n < total ? ERROR_MORE_DATA : NO_ERROR;
}
// The same accounting record by record, for enumerations that stop
// reading texts once the buffer is full: Add keeps a record while it fits
// and returns false from the first one that does not.
template <typename R>
class NetFitter {
 public:
  NetFitter(std::vector<R>& out, uint32_t buf) : out_(out), buf_(buf) {}
  bool Add(R&& record) {
    if (full_) return false;
    used_ += NetRecordSize(record);
    if (used_ > buf_) {
      full_ = true;
      return false;
    }
    out_.push_back(std::move(record));
    return true;
  }
  bool Full() const { return full_; }
  // total is the number of records there are; read the number kept.
  APIRET Finish(uint64_t all, uint32_t& read, uint32_t& total) const {
    read = static_cast<uint32_t>(out_.size());
    total = static_cast<uint32_t>(all);
    return read < total ? ERROR_MORE_DATA : NO_ERROR;
  }

 private:
  std::vector<R>& out_;
  uint32_t buf_;
  uint64_t used_ = 0;
  bool full_ = false;
};
template <typename R>
APIRET NetFitRecord(const R& record, uint32_t buf, uint32_t& avail) {
  avail = NetRecordSize(record);
  return avail > buf ? NERR_BufTooSmall : NO_ERROR;
}
// The same, handing the record over to info when it fits.
template <typename R>
APIRET NetFitRecord(R&& record, uint32_t buf, std::remove_cvref_t<R>& info, uint32_t& avail) {
  if (APIRET rc = NetFitRecord(record, buf, avail)) return rc;
  info = std::forward<R>(record);
  return NO_ERROR;
}
