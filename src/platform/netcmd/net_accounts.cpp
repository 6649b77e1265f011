// NET ACCOUNTS: the password rules of the domain.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Shows or changes the password and lockout rules of a server. CmdAccounts reads both sets of
// rules, lets each switch alter the copies in memory, and writes back only the set that was
// touched; without a change it prints them. Because all switches are checked before the first
// write, a usage error leaves the server as it was.
constexpr const char* ACCOUNTS_USAGE =
    "NET ACCOUNTS [/MINPWLEN:length] [/MAXPWAGE:days | /MAXPWAGE:UNLIMITED]\n"
    "             [/LOCKOUT:failures | /LOCKOUT:NO] [/LOCKDURATION:minutes] [/DOMAIN]";

APIRET CmdAccounts(Ctx& c, const Args& a) {
  if (!a.pos.empty()) return Usage(c, ACCOUNTS_USAGE);
  USER_MODALS_INFO_0 m;
  uint32_t avail = 0;
  // Read even for a change, since the set call takes the whole structure and would otherwise
  // overwrite rules not named.
  if (APIRET rc = c.b.NetUserModalsGet(c.server, ALL, m, avail)) return Fail(c, rc);
  USER_LOCKOUT_INFO lock;
  // A failure here does not end the command; the display just leaves out the two lockout lines.
  bool haveLockout = c.b.NetUserLockoutGet(c.server, lock) == NO_ERROR;
  bool change = false, lockChange = false;
  for (const auto& [name, value] : a.sw) {
    char* end = nullptr;
    if (name == "/LOCKOUT" || name == "/LOCKDURATION") {
      long v = NetUpper(value) == "NO" && name == "/LOCKOUT" ? 0 : std::strtol(value.c_str(), &end, 10);
      // For NO, strtol may not have run and end may still be null, so the word is tested before
      // *end is read. NO is valid for /LOCKOUT only, where it means 0.
      bool number = NetUpper(value) == "NO" ? name == "/LOCKOUT" : !value.empty() && *end == 0;
      // /LOCKOUT takes 0 to 999, /LOCKDURATION 1 to 99999 minutes; the latter is at most 5,999,940
      // seconds.
      if (!number || v < (name == "/LOCKOUT" ? 0 : 1) || v > (name == "/LOCKOUT" ? 999 : 99999)) return Usage(c, ACCOUNTS_USAGE);
      if (name == "/LOCKOUT") lock.threshold = static_cast<uint32_t>(v);
      else lock.duration = static_cast<uint32_t>(v) * 60u;
      lockChange = true;
      continue;
    }
    if (name == "/MINPWLEN") {
      long v = std::strtol(value.c_str(), &end, 10);
      // *end must be 0 so that trailing characters are refused: "8x" would otherwise pass as 8.
      if (value.empty() || *end != 0 || v < 0 || v > static_cast<long>(PWLEN)) return Usage(c, ACCOUNTS_USAGE);
      m.usrmod0_min_passwd_len = static_cast<uint16_t>(v);
      change = true;
    } else if (name == "/MAXPWAGE") {
      if (NetUpper(value) == "UNLIMITED") {
        m.usrmod0_max_passwd_age = TIMEQ_FOREVER;
      } else {
        long v = std::strtol(value.c_str(), &end, 10);
        // 49710 days are 4,294,944,000 seconds, the last whole day that fits 32 bits; 49711 would
        // wrap.
        if (value.empty() || *end != 0 || v < 1 || v > 49710) return Usage(c, ACCOUNTS_USAGE);
        m.usrmod0_max_passwd_age = static_cast<uint32_t>(v) * 86400u;
      }
      change = true;
    } else if (name != "/DOMAIN") {
      return Usage(c, ACCOUNTS_USAGE);
    }
  }
  if (change || lockChange) {
    // The password rules go first; if that write fails, the lockout rules are not sent.
    if (change)
      if (APIRET rc = c.b.NetUserModalsSet(c.server, m, ALL)) return Fail(c, rc);
    if (lockChange)
      if (APIRET rc = c.b.NetUserLockoutSet(c.server, lock)) return Fail(c, rc);
    return Done(c);
  }
  Line(c, Pad("Minimum password length", 40) + std::to_string(m.usrmod0_min_passwd_len));
  // Ages are stored in seconds and shown in whole days, rounded down: 129,600 prints as 1.
  Line(c, Pad("Maximum password age (days)", 40) +
              (m.usrmod0_max_passwd_age == TIMEQ_FOREVER ? std::string("Unlimited")
                                                         : std::to_string(m.usrmod0_max_passwd_age / 86400)));
  if (haveLockout) {
    Line(c, Pad("Lockout after failed logons", 40) + (lock.threshold == 0 ? std::string("Never") : std::to_string(lock.threshold)));
    Line(c, Pad("Lockout duration (minutes)", 40) + std::to_string(lock.duration / 60));
  }
  return Done(c);
}

bool AccountsReads(const Args& a) { return OnlyThese(a, 0, "/DOMAIN"); }

}  // namespace

extern const Verb ACCOUNTS_VERB = {"ACCOUNTS", {}, ACCOUNTS_USAGE, &CmdAccounts, true,
                                   "/LOCKDURATION /LOCKOUT /MAXPWAGE /MINPWLEN", &AccountsReads};

}  // namespace netcmd
