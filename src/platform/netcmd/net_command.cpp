// The NET command language over a NetBackend: the table of verbs, the
// one name lookup and the parsing every verb shares.
#include "platform/netcmd/net_command.h"

#include "platform/netcmd/net_kit.h"

namespace netcmd {

extern const Verb USER_VERB;
extern const Verb GROUP_VERB;
extern const Verb SHARE_VERB;
extern const Verb USE_VERB;
extern const Verb SESSION_VERB;
extern const Verb FILE_VERB;
extern const Verb LOGON_VERB;
extern const Verb LOGOFF_VERB;
extern const Verb PASSWORD_VERB;
extern const Verb CONFIG_VERB;
extern const Verb WHO_VERB;
extern const Verb ADMIN_VERB;
extern const Verb OPEN_VERB;
extern const Verb ACCOUNTS_VERB;
extern const Verb ALIAS_VERB;
extern const Verb APP_VERB;
extern const Verb ACCESS_VERB;
extern const Verb PRINT_VERB;
extern const Verb DASD_VERB;

namespace {

constexpr const char* HELP =
    "The syntax of this command is:\n\n"
    "NET [ ACCESS | ACCOUNTS | ADMIN | ALIAS | APP | CONFIG | DASD | FILE | GROUP |\n"
    "      HELP | LOGOFF | LOGON | OPEN | PASSWORD | PRINT | SESSION | SHARE | USE |\n"
    "      USER | WHO ]";

APIRET CmdHelp(Ctx& c, const Args&) {
  Line(c, HELP);
  return NO_ERROR;
}

const Verb HELP_VERB = {"HELP", {"/?", "/HELP"}, HELP, &CmdHelp};

const Verb* const VERBS[] = {&USER_VERB, &GROUP_VERB, &SHARE_VERB, &USE_VERB, &SESSION_VERB, &FILE_VERB, &LOGON_VERB, &LOGOFF_VERB, &PASSWORD_VERB, &CONFIG_VERB, &WHO_VERB, &ADMIN_VERB, &OPEN_VERB, &ACCOUNTS_VERB, &ALIAS_VERB, &APP_VERB, &ACCESS_VERB, &PRINT_VERB, &DASD_VERB, &HELP_VERB};

}  // namespace

const Verb* FindVerb(std::string_view word) {
  for (const Verb* v : VERBS) {
    if (word == v->name) return v;
    for (const char* alias : v->aliases)
      if (word == alias) return v;
  }
  return nullptr;
}

APIRET Run(NetBackend& backend, const std::vector<std::string>& words, NetCommandIo& io, std::string& out) {
  Ctx c{backend, io, out, NetBareServer(io.server)};
  size_t first = 0;
  if (first < words.size() && NetUpper(words[first]) == "NET") ++first;
  if (first >= words.size()) {
    io.usageError = true;
    Line(c, HELP);
    return ERROR_INVALID_PARAMETER;
  }
  std::string cmd = NetUpper(words[first]);
  Args a;
  for (size_t i = first + 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    for (unsigned char ch : w) {
      if (ch < 0x20 || ch == 0x7F) {
        io.usageError = true;
        Line(c, "The command line contains control characters.");
        return ERROR_INVALID_PARAMETER;
      }
    }
    if (w.size() > 1 && w[0] == '/') {
      size_t colon = w.find(':');
      std::string name = NetUpper(w.substr(0, colon));
      a.sw[name] = colon == std::string::npos ? std::string() : w.substr(colon + 1);
    } else {
      a.pos.push_back(w);
    }
  }
  const Verb* verb = FindVerb(cmd);
  if (verb == nullptr) {
    io.usageError = true;
    Line(c, "The command NET " + cmd + " is unknown.");
    Line(c, HELP);
    return ERROR_INVALID_PARAMETER;
  }
  // /DOMAIN sends the domain commands to the domain controller.
  if (verb->domainCommand && a.Has("/DOMAIN")) {
    std::string dc;
    if (APIRET rc = backend.NetGetDCName("", a.Get("/DOMAIN"), ALL, dc)) return Fail(c, rc);
    c.server = NetBareServer(dc);
  }
  c.verb = verb->name;
  return verb->handler(c, a);
}

}  // namespace netcmd

bool NetCommandSplit(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::string cur;
  bool in = false, quoted = false;
  for (char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      in = true;
      continue;
    }
    if ((ch == ' ' || ch == '\t') && !quoted) {
      if (in) words.push_back(cur);
      cur.clear();
      in = false;
      continue;
    }
    cur += ch;
    in = true;
  }
  if (quoted) return false;
  if (in) words.push_back(cur);
  return true;
}

APIRET NetCommandRun(NetBackend& backend, const std::vector<std::string>& words, NetCommandIo& io, std::string& out) {
  return netcmd::Run(backend, words, io, out);
}
