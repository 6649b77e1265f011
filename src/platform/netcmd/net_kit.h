// What every verb of the NET command language shares: its context, its
// parsed words, output lines, errors and the common switch values.  Only
// the files of this folder include it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lan/lan_util.h"
#include "platform/netcmd/net_command.h"

namespace netcmd {

constexpr uint32_t ALL = 0xFFFFFFFFu;   // a buffer that holds everything

struct Args {
  std::vector<std::string> pos;                 // words that are no switches
  std::map<std::string, std::string> sw;        // "/NAME" or "/NAME:value", name upper case
  bool Has(const char* n) const { return sw.count(n) != 0; }
  std::string Get(const char* n) const {
    auto it = sw.find(n);
    return it == sw.end() ? std::string() : it->second;
  }
};

struct Ctx {
  NetBackend& b;
  NetCommandIo& io;
  std::string& out;
  std::string server;   // bare
  const char* verb = "";   // the name of the verb that runs
};

// One verb: its name, the other names it answers to, its usage text and
// its handler.  domainCommand: /DOMAIN sends it to the domain controller.
struct Verb {
  const char* name;
  std::vector<const char*> aliases;
  const char* usage;
  APIRET (*handler)(Ctx& c, const Args& a);
  bool domainCommand = false;
  // The switches the verb knows, blank-separated ("/ADD /DELETE"); any
  // other is refused before the handler runs.  /DOMAIN goes with
  // domainCommand.
  const char* switches = "";
  // True for the forms that only read: they run on a domain opened for
  // reading.  Not set: every form may write.
  bool (*readsOnly)(const Args& a) = nullptr;
};
// For readsOnly: no positional word beyond max and no switch but those
// named (blank-separated).
bool OnlyThese(const Args& a, size_t maxPos, const char* switches);
// The verb that answers to a command word (upper case), nullptr if none.
const Verb* FindVerb(std::string_view word);

void Line(Ctx& c, const std::string& text);
std::string Pad(std::string s, size_t w);
// One row of a listing: each text in its column of the width given (the
// last one's width does not count).  A text that reaches the next column
// ends its line there, and the row goes on below in that column, so the
// columns stay under their headings.
void Row(Ctx& c, const std::vector<std::pair<std::string, size_t>>& cells);
// "\\NAME" of the server the command works on.
std::string ServerLabel(Ctx& c);
// The error line of rc; returns rc.
APIRET Fail(Ctx& c, APIRET rc);
// A listing for scripts: named columns, one row a record.
struct Table {
  std::vector<const char*> columns;
  std::vector<std::vector<std::string>> rows;
};
// True when listings are written for scripts (--format).
bool Scripted(const Ctx& c);
// Writes the table as the format asks, rows sorted by the first column
// (numbers as numbers), and nothing else; returns 0.
APIRET Emit(Ctx& c, Table t);
// The usage text; returns ERROR_INVALID_PARAMETER.
APIRET Usage(Ctx& c, const char* text);
APIRET Done(Ctx& c);
// The line for a verb whose part the backend lacks; ERROR_NOT_SUPPORTED.
APIRET NotAvailable(Ctx& c);
// The handler of a verb that needs a part of the backend (Oem(), Access(),
// Spooler()): run runs with the part, or the verb is not available.
template <typename Part, Part* (NetBackend::*Get)(), APIRET (*Run)(Ctx&, const Args&, Part&)>
APIRET WithPart(Ctx& c, const Args& a) {
  Part* part = (c.b.*Get)();
  return part ? Run(c, a, *part) : NotAvailable(c);
}

// A password argument: "*" asks for it without echo.  False, with its
// line, when it cannot be asked for or the input ended.
bool PasswordArg(Ctx& c, const std::string& arg, const std::string& prompt, std::string& pw);
// Asks twice for a new password of user.  False, with the line that says
// why (input ended, the two differ), when there is none.
bool AskNewPassword(Ctx& c, const std::string& user, std::string& pw);
// Asks twice for a new password of user and sets it; 0 or the code, whose
// line is written already.  newPw, when given, gets the new password.
APIRET ChangePassword(Ctx& c, const std::string& server, const std::string& user, std::string oldPw,
                      std::string* newPw = nullptr);
// Rights as letters RWCXDAP ("N" for none), and back.
std::string RightsText(uint16_t p);
bool RightsBits(const std::string& v, uint16_t& out);
// A decimal number of at most maxDigits digits.
bool Number(const std::string& s, size_t maxDigits, uint64_t& v);

}  // namespace netcmd
