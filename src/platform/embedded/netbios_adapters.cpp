// The NetBIOS adapters of the embedded domain's machines: reset and the
// adapter status with the name table.  Each machine has two adapters; its
// names are its computer name (<00>, <03> messenger, <20> on a server),
// the user logged on there (<03>) and the domain (<00>, a group name).
#include <cstring>

#include "platform/embedded/domain_access.h"

namespace {

// Answers two NetBIOS commands from the domain database and reports each outcome in ncb_retcode. A
// reset writes this machine's adapter row, which a later status call must find before it goes on.
// The status call builds a name table per machine from the machine rows, picks the one asked for,
// and lays it out byte by byte in the caller's buffer.
struct NameEntry {
  uint8_t name[16];
  uint8_t status;
};

// Low byte first whatever the host's order: 0x1234 is stored as 34 12. Higher bits are dropped, so
// callers clamp first.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Pads with blanks and cuts at 15 characters, with no terminator: "SRV1" becomes four letters,
// eleven blanks and the suffix. Case is kept, and lookups compare all 16 bytes.
NameEntry MakeName(const std::string& text, uint8_t suffix, uint8_t status) {
  NameEntry e{};
  std::memset(e.name, ' ', 15);
  for (size_t i = 0; i < text.size() && i < 15; ++i) e.name[i] = static_cast<uint8_t>(text[i]);
  e.name[15] = suffix;
  e.status = status;
  return e;
}

}  // namespace

void DomainAccess::NetbiosRequest(NCB& ncb) {
  DomainDb& db = Db();
  const std::string& self = d_.computer_;
  ncb.ncb_retcode = NRC_GOODRET;
  if (ncb.ncb_lana_num >= NCB_ADAPTERS) {
    ncb.ncb_retcode = NRC_BRIDGE;
    return;
  }
  if (ncb.ncb_command == NCBRESET) {
    // The second byte of the call name carries the wanted command count; zero selects 16.
    uint8_t commands = ncb.ncb_callname[1] == 0 ? 16 : ncb.ncb_callname[1];
    DomainTxn txn(db);
    if (txn.rc == NO_ERROR) {
      DomainStmt(db, "INSERT OR REPLACE INTO nb_adapter(machine, number, reset_at, commands, requests) VALUES(?1, ?2, ?3, ?4, 0)")
          .Bind(1, self).Bind(2, int64_t{ncb.ncb_lana_num}).Bind(3, DomainNow()).Bind(4, int64_t{commands}).Run();
    }
    // The order matters: Commit runs only when the transaction began and the insert succeeded.
    if (txn.rc || db.status || txn.Commit()) ncb.ncb_retcode = NRC_SYSTEM;
    return;
  }
  if (ncb.ncb_command != NCBASTAT) {
    ncb.ncb_retcode = NRC_ILLCMD;
    return;
  }
  int64_t resetAt = 0, commands = 0, requests = 0;
  {
    DomainStmt q(db, "SELECT reset_at, commands, requests FROM nb_adapter WHERE machine = ?1 AND number = ?2");
    q.Bind(1, self).Bind(2, int64_t{ncb.ncb_lana_num});
    if (!q.Step()) {
      ncb.ncb_retcode = NRC_ENVNOTDEF;
      return;
    }
    resetAt = q.Int(0);
    commands = q.Int(1);
    requests = q.Int(2);
  }
  if (ncb.ncb_buffer == nullptr || ncb.ncb_length < NCB_STATUS_MIN) {
    ncb.ncb_retcode = NRC_BUFLEN;
    return;
  }
  // The machine whose status is asked for: this one for "*", else the one
  // that has the name in its table.
  std::vector<std::pair<std::string, std::vector<NameEntry>>> machines;
  {
    DomainStmt q(db, "SELECT name, is_server, wksta_user, online FROM machine ORDER BY is_dc DESC, rowid");
    while (q.Step()) {
      // Offline machines are left out, but this one stays whatever its online flag says, so that
      // "*" can find it.
      if (q.Int(3) == 0 && q.Text(0) != self) continue;
      std::vector<NameEntry> names;
      std::string m = q.Text(0);
      names.push_back(MakeName(m, 0x00, NCB_REGISTERED));
      names.push_back(MakeName(m, 0x03, NCB_REGISTERED));
      if (q.Int(1) != 0) names.push_back(MakeName(m, 0x20, NCB_REGISTERED));
      if (!q.Text(2).empty()) names.push_back(MakeName(q.Text(2), 0x03, NCB_REGISTERED));
      names.push_back(MakeName(d_.domain_, 0x00, NCB_GROUP_NAME | NCB_REGISTERED));
      machines.emplace_back(m, std::move(names));
    }
  }
  const std::vector<NameEntry>* table = nullptr;
  std::string answering;
  if (ncb.ncb_callname[0] == '*') {
    for (auto& [m, names] : machines)
      if (m == self) {
        table = &names;
        answering = m;
      }
  } else {
    // The first match wins. The domain name is in every table, so the query's order lets a listed
    // domain controller answer for it.
    for (auto& [m, names] : machines) {
      for (const NameEntry& e : names)
        if (std::memcmp(e.name, ncb.ncb_callname, 16) == 0) {
          table = &names;
          answering = m;
          break;
        }
      if (table) break;
    }
  }
  if (table == nullptr) {
    ncb.ncb_retcode = NRC_NAMERR;
    return;
  }
  std::vector<uint8_t>& b = *ncb.ncb_buffer;
  // The buffer grows but never shrinks; zeroing the reported length leaves the fields not set
  // below at 0.
  if (b.size() < ncb.ncb_length) b.resize(ncb.ncb_length);
  std::fill(b.begin(), b.begin() + ncb.ncb_length, 0);
  // Adapter address: stands for the machine, the same every time.
  uint32_t h = 2166136261u;
  // An FNV-1a hash of the machine name, wrapping at 32 bits, fills the last four address bytes.
  for (char c : answering) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  b[0] = 0x02;
  b[1] = 0x00;
  Put32(b, 2, h);
  b[6] = 3;   // protocol level
  // Whole minutes since the reset, 150 seconds giving 2; a clock set back gives 0, and the field
  // stops at 65535.
  int64_t minutes = std::max<int64_t>(0, (DomainNow() - resetAt) / 60);
  Put16(b, 10, static_cast<uint32_t>(std::min<int64_t>(minutes, 0xFFFF)));
  // The count before this call, so the first status after a reset reports 0. It belongs to this
  // machine's adapter even when another machine's names are returned.
  Put32(b, 20, static_cast<uint32_t>(std::min<int64_t>(requests, UINT32_MAX)));
  Put16(b, 40, static_cast<uint32_t>(commands));
  Put16(b, 42, static_cast<uint32_t>(commands));
  // The length check above keeps this subtraction from wrapping. A buffer of exactly the minimum
  // has room for 0 names and ends in NRC_INCOMP.
  size_t room = (ncb.ncb_length - NCB_STATUS_MIN) / NCB_NAME_ENTRY;
  size_t count = std::min(room, table->size());
  Put16(b, 58, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    size_t at = NCB_STATUS_MIN + i * NCB_NAME_ENTRY;
    std::memcpy(&b[at], (*table)[i].name, 16);
    b[at + 16] = static_cast<uint8_t>(i + 1);
    b[at + 17] = (*table)[i].status;
  }
  if (count < table->size()) ncb.ncb_retcode = NRC_INCOMP;
  // A failure to count leaves the return code alone, as the status is already in the buffer.
  DomainTxn txn(db);
  if (txn.rc == NO_ERROR) {
    DomainStmt(db, "UPDATE nb_adapter SET requests = requests + 1 WHERE machine = ?1 AND number = ?2")
        .Bind(1, self).Bind(2, int64_t{ncb.ncb_lana_num}).Run();
    txn.Commit();
  }
}
