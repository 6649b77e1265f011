// The NET command language over a NetBackend: the table of verbs, the
// one name lookup and the parsing every verb shares.
#include "platform/netcmd/net_command.h"

#include "platform/netcmd/net_kit.h"

namespace netcmd {

// A const object at namespace scope is private to its source file unless declared extern, so both
// these lines and the definitions in the verbs' own files carry the word.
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

// Declared ahead to break a circle: CmdHelp searches the table, the table holds HELP_VERB, and
// HELP_VERB points to CmdHelp.
const Verb* FindAnyVerb(std::string_view word);

// NET HELP [command]: the list of commands, or the syntax of one.
APIRET CmdHelp(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    Line(c, HELP);
    return NO_ERROR;
  }
  const Verb* v = a.pos.size() == 1 ? FindAnyVerb(NetUpper(a.pos[0])) : nullptr;
  if (v == nullptr) {
    c.io.usageError = true;
    Line(c, "There is no command NET " + NetUpper(a.pos[0]) + ".");
    Line(c, HELP);
    return ERROR_INVALID_PARAMETER;
  }
  Line(c, std::string("The syntax of this command is:\n\n") + v->usage);
  return NO_ERROR;
}

bool HelpReads(const Args&) { return true; }

// Names and aliases are in upper case because words are raised to it before the lookup; these
// aliases make NET /? work as NET HELP.
const Verb HELP_VERB = {"HELP", {"/?", "/HELP", "--HELP"}, HELP, &CmdHelp, false, "", &HelpReads};

// A word that asks for a command's syntax instead of running it.
bool AsksForHelp(const std::string& w) {
  std::string u = NetUpper(w);
  return u == "/?" || u == "/HELP" || u == "--HELP" || u == "-H";
}

// Run, ReadsOnly and NET HELP all search this table, so a verb that is declared but not entered
// here is unknown to them.
const Verb* const VERBS[] = {&USER_VERB, &GROUP_VERB, &SHARE_VERB, &USE_VERB, &SESSION_VERB, &FILE_VERB, &LOGON_VERB, &LOGOFF_VERB, &PASSWORD_VERB, &CONFIG_VERB, &WHO_VERB, &ADMIN_VERB, &OPEN_VERB, &ACCOUNTS_VERB, &ALIAS_VERB, &APP_VERB, &ACCESS_VERB, &PRINT_VERB, &DASD_VERB, &HELP_VERB};

const Verb* FindAnyVerb(std::string_view word) { return FindVerb(word); }

// The words of a command line as the verb sees them.  False, with the
// line that says why, when a word holds control characters.
bool ParseWords(NetCommandIo& io, std::string& out, const std::vector<std::string>& words, size_t first, Args& a) {
  for (size_t i = first + 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The unsigned type matters: as a signed char a byte from 0x80 up would be negative and be
    // refused as a control character.
    for (unsigned char ch : w) {
      if (ch < 0x20 || ch == 0x7F) {
        io.usageError = true;
        out += "The command line contains control characters.\n";
        return false;
      }
    }
    // A lone "/" is too short for a switch and stays a plain word.
    if (w.size() > 1 && w[0] == '/') {
      size_t colon = w.find(':');
      std::string name = NetUpper(w.substr(0, colon));
      // Only the first colon divides, so /PATH:C:\WP gives the name /PATH and the value C:\WP.
      // Without a colon the value is empty. A switch given twice keeps its last value.
      a.sw[name] = colon == std::string::npos ? std::string() : w.substr(colon + 1);
    } else {
      a.pos.push_back(w);
    }
  }
  return true;
}

// Gives the index of the verb. For the single word NET that is 1, equal to the number of words, so
// callers must compare it with the size before using it.
size_t FirstWord(const std::vector<std::string>& words) {
  return !words.empty() && NetUpper(words[0]) == "NET" ? 1 : 0;
}

}  // namespace

// Compares exactly, so the caller passes the word in upper case.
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
  size_t first = FirstWord(words);
  if (first >= words.size()) {
    io.usageError = true;
    Line(c, HELP);
    return ERROR_INVALID_PARAMETER;
  }
  std::string cmd = NetUpper(words[first]);
  const Verb* verb = FindVerb(cmd);
  if (verb == nullptr) {
    io.usageError = true;
    Line(c, "The command NET " + cmd + " is unknown.");
    Line(c, HELP);
    return ERROR_INVALID_PARAMETER;
  }
  // COMMAND /HELP, /? or --help: the syntax, and nothing run.
  if (verb != &HELP_VERB)
    for (size_t i = first + 1; i < words.size(); ++i)
      if (AsksForHelp(words[i])) {
        // Answered before the words are parsed, so a request for help works even beside a wrong
        // option.
        Line(c, std::string("The syntax of this command is:\n\n") + verb->usage);
        return NO_ERROR;
      }
  Args a;
  if (!ParseWords(io, out, words, first, a)) return ERROR_INVALID_PARAMETER;
  // Every switch must be one the verb knows: a misspelt one never runs
  // another form of the command.
  std::string known = std::string(" ") + verb->switches + (verb->domainCommand ? " /DOMAIN " : " ");
  for (const auto& [name, value] : a.sw) {
    // The blanks on both sides force a whole-word match: /ASSIGNMENT is not accepted because
    // /ASSIGNMENTS contains it.
    if (known.find(" " + name + " ") == std::string::npos) {
      Line(c, "The option " + name + " is unknown for NET " + verb->name + ".");
      return Usage(c, verb->usage);
    }
  }
  // /DOMAIN sends the domain commands to the domain controller.
  if (verb->domainCommand && a.Has("/DOMAIN")) {
    std::string dc;
    if (APIRET rc = backend.NetGetDCName("", a.Get("/DOMAIN"), ALL, dc)) return Fail(c, rc);
    // Only this command's context is redirected; io.server stays as the caller set it.
    c.server = NetBareServer(dc);
  }
  c.verb = verb->name;
  return verb->handler(c, a);
}

// Follows the same steps as Run without executing the verb. Each path that Run refuses or answers
// with the syntax returns true, since the domain is not touched there.
bool ReadsOnly(const std::vector<std::string>& words) {
  size_t first = FirstWord(words);
  if (first >= words.size()) return true;
  const Verb* verb = FindVerb(NetUpper(words[first]));
  if (verb == nullptr) return true;   // refused without a look at the domain
  for (size_t i = first + 1; i < words.size(); ++i)
    if (AsksForHelp(words[i])) return true;
  std::string ignored;
  // Throwaway objects: parsing may set usageError and write a message, which must not reach the
  // caller from a mere question.
  NetCommandIo io;
  Args a;
  if (!ParseWords(io, ignored, words, first, a)) return true;
  // A verb without a readsOnly function, such as ADMIN, counts as one that writes.
  return verb->readsOnly != nullptr && verb->readsOnly(a);
}

}  // namespace netcmd

// Quotes only switch the meaning of blanks and may open inside a word: /REMARK:"two words" X
// becomes the words /REMARK:two words and X.
bool NetCommandSplit(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::string cur;
  bool in = false, quoted = false;
  for (char ch : line) {
    if (ch == '"') {
      // A quote also starts a word, so "" yields an empty word instead of vanishing.
      quoted = !quoted;
      in = true;
      continue;
    }
    if ((ch == ' ' || ch == '\t') && !quoted) {
      // Several blanks in a row add nothing, because no word is open after the first.
      if (in) words.push_back(cur);
      cur.clear();
      in = false;
      continue;
    }
    cur += ch;
    in = true;
  }
  // On this return words holds only the words finished before the open quote.
  if (quoted) return false;
  if (in) words.push_back(cur);
  return true;
}

APIRET NetCommandRun(NetBackend& backend, const std::vector<std::string>& words, NetCommandIo& io, std::string& out) {
  return netcmd::Run(backend, words, io, out);
}

bool NetCommandReadsOnly(const std::vector<std::string>& words) { return netcmd::ReadsOnly(words); }

// Compares addresses of table entries, so an alias of either verb would count as well. An unknown
// word gives a null pointer, which matches neither.
bool NetCommandIsWorkstationLogon(const std::vector<std::string>& words) {
  size_t first = netcmd::FirstWord(words);
  if (first >= words.size()) return false;
  const netcmd::Verb* verb = netcmd::FindVerb(NetUpper(words[first]));
  return verb == &netcmd::LOGON_VERB || verb == &netcmd::LOGOFF_VERB;
}
