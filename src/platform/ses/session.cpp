// Program execution: DosQueryAppType, DosExecPgm, DosStartSession.
#include "platform/ses/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/host_paths.h"
#include "platform/ses/child_process.h"
#include "platform/ses/ses_internal.h"
#include "platform/vio/vio.h"

extern char** environ;

namespace {

// Only program is folded to upper case, so COMMAND_PROCESSOR has to be written in capitals.
// "cmd.exe" matches; a name with a directory in front does not.
bool IsCommandProcessor(std::string_view program) {
  if (program.size() != COMMAND_PROCESSOR.size()) return false;
  for (size_t i = 0; i < program.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(program[i])) != COMMAND_PROCESSOR[i]) return false;
  return true;
}

std::string ShellPath() {
  const char* shell = std::getenv("SHELL");
  // A SHELL value that is relative or not executable falls back to /bin/sh.
  if (shell != nullptr && shell[0] == '/' && access(shell, X_OK) == 0) return shell;
  return "/bin/sh";
}

// The host file of a program, classified.
APIRET Classify(const std::string& host, uint32_t* flags) {
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return CodeOfExecErrno(errno);
  if (!S_ISREG(st.st_mode) || access(host.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return CodeOfExecErrno(errno);
  unsigned char head[4] = {};
  // n guards the comparisons against short files. An empty file matches neither signature, has no
  // NUL, and so counts as a shell script.
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
    *flags = FAPPTYP_WINDOWCOMPAT;
    return NO_ERROR;
  }
  if (n >= 2 && head[0] == '#' && head[1] == '!') {
    *flags = FAPPTYP_WINDOWCOMPAT;
    return NO_ERROR;
  }
  // What the shell runs itself: a text file without "#!".  Anything with
  // a NUL in its first bytes is a binary of another kind.
  for (ssize_t i = 0; i < n; ++i)
    if (head[i] == 0) return ERROR_BAD_EXE_FORMAT;
  *flags = FAPPTYP_WINDOWCOMPAT | FAPPTYP_SHELLSCRIPT;
  return NO_ERROR;
}

APIRET CurrentHostDir(std::string& host) {
  uint32_t drive = 0, logical = 0;
  std::string dir;
  if (DosQueryCurrentDisk(&drive, &logical) != NO_ERROR || DosQueryCurrentDir(0, dir) != NO_ERROR)
    return ERROR_PATH_NOT_FOUND;
  // Drive 1 is A, so drive 3 with the directory "WORK" gives "C:\WORK".
  std::string path = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir;
  return DosHostPathOf(path, host);
}

}  // namespace

// "it's" becomes 'it'\''s': the quote is closed, an escaped one added, and the quoting opened
// again. An empty name gives '', which the shell still takes as an argument.
std::string QuoteForShell(std::string_view name) {
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  out += '\'';
  return out;
}

APIRET DosQueryAppType(std::string_view program, uint32_t* flags) {
  *flags = FAPPTYP_NOTSPEC;
  if (IsCommandProcessor(program)) {
    *flags = FAPPTYP_WINDOWCOMPAT;
    return NO_ERROR;
  }
  std::string host;
  if (APIRET rc = DosHostPathOf(program, host)) return rc;
  return Classify(host, flags);
}

// Resolves the path arguments first, then builds argv in one of three ways: a command line for the
// shell, a script handed to /bin/sh, or the program itself. An argument or program that fails to
// resolve returns before anything is started.
APIRET DosExecPgm(std::string_view program, const std::vector<SESARG>& args, RESULTCODES& result) {
  result = RESULTCODES{};
  // The host's names of the path arguments.
  std::vector<std::string> given;
  // given gets one entry for each argument, in the same order; the command line below relies on
  // the shared index.
  for (const SESARG& a : args) {
    if (!a.path) {
      given.push_back(a.text);
      continue;
    }
    std::string host;
    if (APIRET rc = DosHostPathOf(a.text, host)) return rc;
    given.push_back(host);
  }
  std::vector<std::string> argv;
  std::string file;
  if (IsCommandProcessor(program)) {
    file = ShellPath();
    argv.push_back(file);
    const std::string first = args.empty() ? std::string() : args[0].text;
    // The switch must be typed text, so a file argument is not taken for it. /C and /K both become
    // -c.
    bool run = !args.empty() && !args[0].path && first.size() == 2 && first[0] == '/' &&
               (first[1] == 'C' || first[1] == 'c' || first[1] == 'K' || first[1] == 'k');
    if (run) {
      std::string line;
      for (size_t i = 1; i < args.size(); ++i) {
        // "/C", "ls -l" and a file resolved to "/tmp/a b" give the line: ls -l '/tmp/a b'. Quoting
        // the typed text too would make "ls -l" one word.
        std::string piece = args[i].path ? QuoteForShell(given[i]) : given[i];
        // Only typed text can be empty here, since a quoted name has at least its two quotes.
        if (piece.empty()) continue;
        if (!line.empty()) line += ' ';
        line += piece;
      }
      argv.push_back("-c");
      argv.push_back(line);
    } else {
      argv.insert(argv.end(), given.begin(), given.end());
    }
  } else {
    if (APIRET rc = DosHostPathOf(program, file)) return rc;
    uint32_t flags = 0;
    if (APIRET rc = Classify(file, &flags)) return rc;
    // execve refuses such a file with ENOEXEC. Under /bin/sh the file name comes first, so the
    // given arguments become $1, $2 and so on.
    if (flags & FAPPTYP_SHELLSCRIPT) {
      // As the shell runs a script without "#!": /bin/sh with its name.
      argv.push_back("/bin/sh");
      argv.push_back(file);
      file = "/bin/sh";
    } else {
      argv.push_back(file);
    }
    argv.insert(argv.end(), given.begin(), given.end());
  }
  std::string cwd;
  // An empty directory makes RunChild skip its chdir, and the child starts where this program
  // runs.
  if (CurrentHostDir(cwd) != NO_ERROR) cwd.clear();

  ChildStart start;
  start.file = file;
  start.argv = std::move(argv);
  start.directory = cwd;
  // foreground stays false, so the child shares this program's process group and a Ctrl+C at the
  // terminal reaches both. The flag makes the signal thread drop it, and has to be cleared on
  // failure as well, or later breaks would be lost.
  SesChildRunning(true);
  APIRET rc = RunChild(start, result);
  SesChildRunning(false);
  return rc;
}

// Of sd only pgmName and args are used. The screen is taken back even when the program could not
// be started.
APIRET DosStartSession(const STARTDATA& sd, RESULTCODES& result) {
  VioLeaveScreen(false);
  APIRET rc = DosExecPgm(sd.pgmName, sd.args, result);
  VioEnterScreen();
  return rc;
}
