/*
 * Finds a program's host file, builds its arguments and environment, and runs it through RunChild
 * with the user's screen showing. Names and path arguments are resolved before VioLeaveScreen, so
 * an error in them returns without the screen changing. Once the screen is left, the code runs
 * straight through to VioEnterScreen, whatever RunChild returns.
 */
#include "platform/ses/run_program.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/host_paths.h"
#include "platform/ses/child_process.h"
#include "platform/vio/vio.h"

extern char** environ;

namespace {

// Directories can carry execute permission too, hence the check for a regular file.
bool Executable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

APIRET FindProgram(std::string_view program, std::string& host) {
  if (program.empty()) return ERROR_FILE_NOT_FOUND;
  // PATH_MAX counts the closing NUL, so a name of exactly that length is already too long.
  if (program.size() >= PATH_MAX) return ERROR_FILENAME_EXCED_RANGE;
  if (program[0] == '/') {
    host = std::string(program);
  } else if (program.find_first_of(":\\") != std::string_view::npos) {
    if (APIRET rc = DosHostPathOf(program, host)) return rc;
  } else {
    if (program.find('/') != std::string_view::npos) return ERROR_FILE_NOT_FOUND;
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // start passes the size after the last entry: "/bin:/usr/bin" has 13 characters, its entries
    // start at 0 and 5, and then start is 14.
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string dir = list.substr(start, end - start);
      // An empty or relative entry would be the current directory.
      if (!dir.empty() && dir[0] == '/') {
        std::string candidate = dir + "/" + std::string(program);
        // A candidate that cannot be executed is passed over and the search goes on, so a bare
        // name ends in "not found" and not in "access denied".
        if (Executable(candidate)) {
          host = candidate;
          return NO_ERROR;
        }
      }
      start = end + 1;
    }
    return ERROR_FILE_NOT_FOUND;
  }
  struct stat st {};
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  if (access(host.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;
  return NO_ERROR;
}

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string entry = *e;
    // The '=' stays in the name, so a change to "PATH=" does not remove "PATHEXT=".
    std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& c : changes)
      if (c.compare(0, name.size(), name) == 0) replaced = true;
    if (!replaced) out.push_back(entry);
  }
  for (const std::string& c : changes) out.push_back(c);
  return out;
}

}  // namespace

APIRET DosRunProgram(std::string_view program, const std::vector<std::string>& args, uint32_t pathArgs,
                     const std::vector<std::string>& env, RESULTCODES& result, std::string_view banner) {
  result = RESULTCODES{};
  std::string host;
  if (APIRET rc = FindProgram(program, host)) return rc;
  std::vector<std::string> words = {std::string(program)};
  for (size_t i = 0; i < args.size(); ++i) {
    // pathArgs has 32 bits, and shifting by 32 or more would be undefined. A value of 5 converts
    // args[0] and args[2].
    if (i < 32 && (pathArgs & (1u << i))) {
      std::string file;
      if (APIRET rc = DosHostPathOf(args[i], file)) return rc;
      words.push_back(file);
    } else {
      words.push_back(args[i]);
    }
  }
  ChildStart start;
  start.file = host;
  start.argv = std::move(words);
  start.environment = Environment(env);
  // Environment already merged the inherited entries with the changes.
  start.inheritEnvironment = false;
  start.foreground = true;

  VioLeaveScreen(false);
  if (!banner.empty() && isatty(STDOUT_FILENO)) {
    std::string text = "\r\n";
    // Control characters become blanks, so the banner cannot send escape sequences to the
    // terminal. The cast keeps bytes from 0x80 up, which may be negative as char, and so UTF-8
    // text survives.
    for (char c : banner) text += static_cast<unsigned char>(c) >= 0x20 && c != 0x7f ? c : ' ';
    text += "\r\n\r\n";
    ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
  }
  APIRET rc = RunChild(start, result);
  VioEnterScreen();
  return rc;
}
