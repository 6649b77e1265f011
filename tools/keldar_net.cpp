// keldar-net: the NET command language against the embedded domain.
//
//   keldar-net [--config FILE] [--database FILE] [--computer NAME] [--drive X=DIR]... [NET] COMMAND [ARGS...]
//
// Exit codes: 0 done, 1 the command line was not understood, 2 the command
// or the domain refused it, 3 the domain could not be opened.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <cstdlib>

#include "core/runtime/config.h"   // QEV.INI, found and read as the program does
#include "platform/cups/cups_spooler.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/lan/lan_util.h"
#include "platform/netcmd/net_command.h"
#include "platform/samba/samba_backend.h"

namespace {

constexpr const char* VERSION = "5.0";   // the program's version

constexpr const char* USAGE =
    "usage: keldar-net [OPTIONS] [NET] COMMAND [ARGS...]\n"
    "       keldar-net [NET] COMMAND /HELP     the syntax of a command\n"
    "  --config FILE     the program's configuration (default: QEV.INI found as the program finds it:\n"
    "                    the current directory, then DPATH, then PATH)\n"
    "  --database FILE   the domain database (default: [Net] Database of QEV.INI, else\n"
    "                    $XDG_DATA_HOME/keldar/domain.db)\n"
    "  --computer NAME   act as the workstation NAME (default: [Net] ComputerName, else the host name)\n"
    "  --drive X=DIR     change drive X: of this machine as a server to the host directory DIR\n"
    "                    (repeatable; an administrator's act; C: is / unless given)\n"
    "  --format=F        listings as text (the default), tsv (a heading line, then one record a\n"
    "                    line, tab-separated) or json (an array of objects); sorted by name\n"
    "  -q, --quiet       a change that succeeds prints nothing\n"
    "  --password-stdin  passwords are lines of standard input (no prompt, terminal or not); a\n"
    "                    password a command may take but was not given is read too (USER /ADD, USE)\n"
    "  --help, --version\n"
    "Commands: ACCESS ACCOUNTS ADMIN ALIAS APP CONFIG DASD FILE GROUP HELP LOGOFF LOGON PASSWORD PRINT\n"
    "          SESSION SHARE USE USER WHO,\n"
    "          OPEN \\\\SERVER\\SHARE\\PATH (holds a file open), DEMO (fills a new domain with samples).\n"
    "A password given as * is asked for without echo (read from standard input when it is no terminal).\n"
    "\\\\SERVER before the command, as one of its words, or /DOMAIN:NAME sends it to a real server of\n"
    "[RealServers] in QEV.INI; LOGON and LOGOFF stay with this workstation.\n"
    "Exit codes: 0 done, 1 the command line was not understood, 2 the command or the domain refused it,\n"
    "3 the domain could not be opened.\n";

// A value of QEV.INI without the blanks an editor does not show.
std::string Trimmed(std::string v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
  return v;
}

// The settings of QEV.INI that name the domain, as the program reads
// them.  false when a file named by --config cannot be read.
bool ReadProgramConfig(const std::string& configFile, DomainOpenConfig& cfg, uint64_t& printLimit, SambaConfig& real,
                       std::string& realMessage) {
  std::string text;
  std::string name = configFile.empty() ? std::string(CONFIG_FILE_NAME) : configFile;
  if (!configFile.empty() && configFile[0] != '/') {
    // The program's search takes a name with a directory as it stands:
    // a relative one is made absolute here.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) name = std::string(cwd) + "/" + configFile;
  }
  APIRET rc = LoadConfig(name, text);
  if (rc != NO_ERROR) return configFile.empty();   // no QEV.INI found: the defaults
  ConfigGet(text, "Net", "Database", cfg.database, 1024, 0);
  ConfigGet(text, "Net", "ComputerName", cfg.computerName, 64, 0);
  ConfigGet(text, "Net", "IbmlanDirectory", cfg.ibmlanDirectory, 1024, 0);
  cfg.database = Trimmed(cfg.database);
  cfg.computerName = Trimmed(cfg.computerName);
  cfg.ibmlanDirectory = Trimmed(cfg.ibmlanDirectory);
  ConfigDriveLines(text, cfg.drives);
  // The print servers of their own ("NAME,ipp://host:port") answer NET
  // PRINT \\NAME\QUEUE.
  std::vector<std::string> problems;
  CupsUsePrintServers(ConfigSectionLines(text, "PrintServers", 256), problems);
  for (const std::string& p : problems) std::fprintf(stderr, "keldar-net: %s\n", p.c_str());
  SambaReadConfig([&](int n, std::string& line) { return !ConfigGet(text, "RealServers", "", line, 1024, n); }, real,
                  realMessage);
  std::string limit;
  ConfigGet(text, "Net", "PrintFileLimit", limit, 32, 0);
  limit = Trimmed(limit);
  if (!limit.empty()) {
    char* end = nullptr;
    unsigned long long kb = std::strtoull(limit.c_str(), &end, 10);
    if (end != limit.c_str() && *end == '\0' && kb > 0 && kb < (uint64_t{1} << 32)) printLimit = kb * 1024;
  }
  return true;
}

// "X=DIR" of --drive: a letter and an absolute host directory.
bool ParseDrive(const std::string& text, std::pair<char, std::string>& drive) {
  if (text.size() < 3 || text[1] != '=' || text[2] != '/') return false;
  char l = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (l < 'A' || l > 'Z') return false;
  drive = {l, text.substr(2)};
  return true;
}

// 1 only for words that were not understood; anything the domain or the
// command refused is 2.
int ExitCode(APIRET rc, bool usageError) {
  if (usageError) return 1;
  return rc == NO_ERROR ? 0 : 2;
}

// Fills a new domain with sample accounts, groups, shares and sessions
// from two other workstations.  The administrator's first password is
// asked for.
APIRET Demo(const DomainOpenConfig& cfg, EmbeddedDomain& d) {
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  USER_INFO_2 admin;
  uint32_t avail = 0;
  std::string adminName;
  {
    std::vector<USER_INFO_0> all;
    d.NetUserEnum("", 0xFFFFFFFFu, all, read, total);
    if (all.size() != 1) {
      std::fputs("DEMO fills a new domain only; this one has accounts already.\n", stderr);
      return ERROR_INVALID_PARAMETER;
    }
    adminName = all[0].usri0_name;
  }
  std::string pw, again;
  if (!NetReadPassword("Type a first password for " + adminName + ": ", pw) ||
      !NetReadPassword("Retype the password: ", again) || pw != again || pw.empty()) {
    std::fputs("The passwords are empty or do not match.\n", stderr);
    return ERROR_INVALID_PASSWORD;
  }
  NetWipe(again);
  if (APIRET rc = d.NetUserPasswordSet("", adminName, "", pw)) return rc;
  USER_LOGON_INFO_1 li;
  if (APIRET rc = d.NetWkstaSetUID2("", adminName, pw, WKSTA_FORCE, 0xFFFFFFFFu, li, avail)) return rc;
  NetWipe(pw);
  const char* groups[][2] = {{"STAFF", "Everybody at the office"}, {"SALES", "Sales team"}, {"DEVELOP", "Developers"}};
  for (auto& g : groups) d.NetGroupAdd("", GROUP_INFO_1{g[0], g[1]}, 0xFFFFFFFFu);
  const char* first[] = {"ANNA", "BERT", "CARLA", "DIRK", "EVA", "FRANK", "GRETA", "HANS", "INGA", "JAN"};
  for (int i = 0; i < 30; ++i) {
    USER_INFO_2 u;
    u.usri2_name = std::string(first[i % 10]) + std::to_string(i / 10 + 1);
    u.usri2_full_name = std::string(first[i % 10]) + " Example " + std::to_string(i + 1);
    u.usri2_usr_comment = i % 3 == 0 ? "Sales" : i % 3 == 1 ? "Development" : "Office";
    u.usri2_comment = "Sample account";
    u.usri2_password = "";
    d.NetUserAdd("", u, 0xFFFFFFFFu);
    d.NetGroupAddUser("", "STAFF", u.usri2_name);
    d.NetGroupAddUser("", i % 3 == 0 ? "SALES" : "DEVELOP", u.usri2_name);
  }
  SHARE_INFO_2 s;
  s.shi2_netname = "TEMP";
  s.shi2_path = "C:\\TMP";
  s.shi2_remark = "Scratch space";
  s.shi2_permissions = ACCESS_READ;
  APIRET rc = d.NetShareAdd("", s, 0xFFFFFFFFu);
  if (rc) std::fprintf(stderr, "The sample share TEMP (C:\\TMP) could not be added: error %u.\n", rc);
  // Two other workstations connect as guests.
  for (const char* ws : {"WS-SALES", "WS-LAB"}) {
    DomainOpenConfig other = cfg;
    other.computerName = ws;
    APIRET orc = 0;
    std::string msg;
    auto o = EmbeddedDomain::Open(other, orc, msg);
    if (!o || rc != NO_ERROR) continue;
    USE_INFO_1 use;
    use.ui1_local = "T:";
    use.ui1_remote = "\\\\" + d.ComputerName() + "\\TEMP";
    o->NetUseAdd("", use, 0xFFFFFFFFu);
  }
  // ACLs on C:\TMP and \PRINT, a 10 MB limit on C:\TMP, queues LASER
  // (held, with jobs) and COLOR.
  if (rc == NO_ERROR)
    if (APIRET arc = NetDemoAccess(d, "C:\\TMP"))
      std::fprintf(stderr, "Some sample ACLs, limits or queues could not be added: error %u.\n", arc);
  if (APIRET arc = NetDemoAliases(d, d.ComputerName(), "C:\\TMP"))
    std::fprintf(stderr, "Some sample aliases, applications or assignments could not be added: error %u.\n", arc);
  std::fputs("The sample domain is ready.\n", stdout);
  return NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  // The options first: --config decides what the others override.
  std::string configFile, database, computer;
  bool haveDatabase = false, haveComputer = false;
  std::vector<std::pair<char, std::string>> drives;
  bool driveOptions = false;
  bool quiet = false, passwordStdin = false;
  NetFormat format = NetFormat::Text;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    std::string option = a.substr(0, a.find('='));
    bool inlineValue = a.find('=') != std::string::npos && a.rfind("--", 0) == 0;
    if (option == "--database" || option == "--computer" || option == "--config" || option == "--drive" ||
        option == "--format") {
      if (!inlineValue && i + 1 >= argc) {
        std::fprintf(stderr, "keldar-net: %s needs a value\n%s", option.c_str(), USAGE);
        return 1;
      }
      std::string value = inlineValue ? a.substr(option.size() + 1) : std::string(argv[++i]);
      if (option == "--database") {
        database = value;
        haveDatabase = true;
      } else if (option == "--computer") {
        computer = value;
        haveComputer = true;
      } else if (option == "--format") {
        if (value == "text") format = NetFormat::Text;
        else if (value == "tsv") format = NetFormat::Tsv;
        else if (value == "json") format = NetFormat::Json;
        else {
          std::fprintf(stderr, "keldar-net: --format is text, tsv or json, not %s\n%s", value.c_str(), USAGE);
          return 1;
        }
      } else if (option == "--config") {
        configFile = value;
        if (configFile.empty()) {
          std::fprintf(stderr, "keldar-net: --config needs a file\n%s", USAGE);
          return 1;
        }
      } else {
        std::pair<char, std::string> drive;
        if (!ParseDrive(value, drive)) {
          std::fprintf(stderr, "keldar-net: --drive %s is not a letter and an absolute directory (X=DIR)\n%s",
                       value.c_str(), USAGE);
          return 1;
        }
        driveOptions = true;
        drives.push_back(std::move(drive));
      }
    } else if (a == "-q" || a == "--quiet") {
      quiet = true;
    } else if (a == "--password-stdin") {
      passwordStdin = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("keldar-net %s\n", VERSION);
      return 0;
    } else if (a.rfind("--", 0) == 0 || (a.size() > 1 && a[0] == '-')) {
      std::fprintf(stderr, "keldar-net: unknown option %s\n%s", a.c_str(), USAGE);
      return 1;
    } else {
      break;
    }
  }
  std::vector<std::string> words;
  for (; i < argc; ++i) {
    words.emplace_back(argv[i]);
    // What the command line gives goes into the domain: UTF-8 without
    // control characters, so no name or remark can later play tricks on
    // the terminal that lists it.
    if (!NetCleanUtf8(words.back())) {
      std::fprintf(stderr, "keldar-net: the word %s holds control characters or is no UTF-8 text\n",
                   NetDisplayText(words.back()).c_str());
      return 1;
    }
  }
  if (words.empty()) {
    std::fputs(USAGE, stderr);
    return 1;
  }
  // QEV.INI names the domain the program uses; the options override it.
  DomainOpenConfig cfg;
  uint64_t printLimit = NET_PRINT_FILE_LIMIT;
  SambaConfig real;
  std::string realMessage;
  if (!ReadProgramConfig(configFile, cfg, printLimit, real, realMessage)) {
    std::fprintf(stderr, "keldar-net: the configuration %s cannot be read\n", configFile.c_str());
    return 1;
  }
  if (haveDatabase) cfg.database = database;
  if (haveComputer) cfg.computerName = computer;
  if (driveOptions) cfg.drives = drives;
  // \\NAME before the command names a real server of [RealServers]; the
  // command is the words after it.
  std::string realPrefix;
  if (words.size() > 1 && words[0].rfind("\\\\", 0) == 0)
    for (const SambaServer& rs : real.servers)
      if (NetUpper(NetBareServer(words[0])) == rs.name) {
        realPrefix = words[0];
        words.erase(words.begin());
        break;
      }
  size_t first = (NetUpper(words[0]) == "NET" && words.size() > 1) ? 1 : 0;
  bool demo = NetUpper(words[first]) == "DEMO";
  // A command that only reads opens the domain for reading: it writes
  // nothing and works on a file nobody may write.
  cfg.readOnly = !demo && !driveOptions && NetCommandReadsOnly(words);
  APIRET rc = 0;
  std::string message;
  auto domain = EmbeddedDomain::Open(cfg, rc, message);
  if (!domain) {
    std::fprintf(stderr, "keldar-net: %s (error %u)\n", message.c_str(), rc);
    return rc == NERR_InvalidComputer ? 2 : 3;   // a name refused, or no domain to work on
  }
  if (!domain->AccessWarning().empty()) std::fprintf(stderr, "keldar-net: warning: %s\n", domain->AccessWarning().c_str());
  if (!domain->ComputerNameNote().empty()) std::fprintf(stderr, "keldar-net: %s\n", domain->ComputerNameNote().c_str());
  // --drive is an administrator's change of this server's drives; the
  // same drives again change nothing.  A new domain took them already.
  if (driveOptions) {
    if (APIRET drc = domain->SetServerDrives(cfg.drives)) {
      std::fprintf(stderr, "keldar-net: the drives of \\\\%s cannot be changed: error %u%s\n", domain->ComputerName().c_str(),
                   drc, drc == ERROR_ACCESS_DENIED ? " (only an administrator logged on here may change them)" : "");
      return 2;
    }
  }
  if (demo) {
    rc = Demo(cfg, *domain);
    if (rc) std::fprintf(stderr, "keldar-net: DEMO failed with error %u\n", rc);
    return ExitCode(rc, false);
  }
  NetCommandIo io;
  io.readPassword = passwordStdin ? NetReadPasswordLine : NetReadPassword;
  // The real servers of [RealServers] answer through the same seam: a
  // command goes to one when it names it (\\NAME before the command, or
  // as one of its words) or, for a domain command, its domain
  // (/DOMAIN:NAME).  NET LOGON and NET LOGOFF stay here whatever they
  // name: the workstation records the logon the domain's server checks.
  NetBackend* target = domain.get();
  std::shared_ptr<NetBackend> realBackend;
  if (!realMessage.empty()) std::fprintf(stderr, "keldar-net: %s\n", realMessage.c_str());
  if (!real.servers.empty()) {
    std::string refused = SambaCheckCredentials(real);
    if (!refused.empty()) std::fprintf(stderr, "keldar-net: %s\n", refused.c_str());
    SambaSetPasswordPrompt([&io](const SambaServer& s, std::string& pw) {
      return io.readPassword(("Password of " + s.domain + "\\" + s.account + " on \\\\" + s.name + ": ").c_str(), pw);
    });
    LanSetBackends({domain});
    UseSambaServers(real);
    realBackend = LanBackendFor("\\\\" + real.servers[0].name);
    bool named = !realPrefix.empty();
    if (named) io.server = realPrefix;
    for (const std::string& w : words) {
      std::string up = NetUpper(w);
      named = named ||
              (up.rfind("\\\\", 0) == 0 && realBackend && realBackend->AnswersFor(NetBareServer(up.substr(0, up.find('\\', 2)))));
      for (const SambaServer& rs : real.servers) named = named || up == "/DOMAIN:" + rs.domain;
    }
    if (named && !NetCommandIsWorkstationLogon(words)) target = realBackend.get();
  }
  io.passwordsFromInput = passwordStdin;
  io.format = format;
  io.printFileLimit = printLimit;
  EmbeddedDomain& d = *domain;
  io.holdOpenFile = [&d](uint32_t id) {
    // The file belongs to the server named in the OPEN path; the domain
    // answers the question for any of its servers.
    return NetHoldOpenFile(d, "", id);
  };
  std::string out;
  rc = NetCommandRun(*target, words, io, out);
  // Every text of the domain reaches the terminal with its controls shown
  // as stand-ins.
  // -q: a change that succeeded says nothing; what a command lists is
  // still shown.
  if (!(quiet && rc == NO_ERROR && !NetCommandReadsOnly(words)))
    std::fputs(NetDisplayText(out).c_str(), rc == NO_ERROR ? stdout : stderr);
  return ExitCode(rc, io.usageError);
}
