#include "platform/ses/run_program.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/host_paths.h"
#include "platform/vio/vio.h"

extern char** environ;

namespace {

bool Executable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

APIRET FindProgram(std::string_view program, std::string& host) {
  if (program.empty()) return ERROR_FILE_NOT_FOUND;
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
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string dir = list.substr(start, end - start);
      // An empty or relative entry would be the current directory.
      if (!dir.empty() && dir[0] == '/') {
        std::string candidate = dir + "/" + std::string(program);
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

APIRET RcOfErrno(int e) {
  switch (e) {
    case ENOENT: case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES: case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: case ELIBBAD: return ERROR_BAD_FORMAT;
    case E2BIG: case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_FUNCTION;
  }
}

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string entry = *e;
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
    if (i < 32 && (pathArgs & (1u << i))) {
      std::string file;
      if (APIRET rc = DosHostPathOf(args[i], file)) return rc;
      words.push_back(file);
    } else {
      words.push_back(args[i]);
    }
  }
  std::vector<std::string> envWords = Environment(env);
  // Everything the child needs is built before fork: after it the child
  // calls only what is safe in a copy of a threaded process.
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : envWords) envp.push_back(e.data());
  envp.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return ERROR_TOO_MANY_OPEN_FILES;
  const int tty = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;

  VioLeaveScreen(false);
  if (!banner.empty() && isatty(STDOUT_FILENO)) {
    std::string text = "\r\n";
    for (char c : banner) text += static_cast<unsigned char>(c) >= 0x20 && c != 0x7f ? c : ' ';
    text += "\r\n\r\n";
    ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
  }
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    setpgid(0, 0);
    if (tty >= 0) tcsetpgrp(tty, getpid());
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(host.c_str(), argv.data(), envp.data());
    int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  APIRET rc = NO_ERROR;
  if (pid < 0) {
    rc = RcOfErrno(errno);
  } else {
    setpgid(pid, pid);
    if (tty >= 0) tcsetpgrp(tty, pid);
    int status = 0;
    for (;;) {
      pid_t got = waitpid(pid, &status, WUNTRACED);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      // A child stopped from its terminal has nobody to continue it: go on.
      if (WIFSTOPPED(status)) {
        if (tty >= 0) tcsetpgrp(tty, pid);
        kill(-pid, SIGCONT);
        continue;
      }
      break;
    }
    int e = 0;
    if (read(report[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e)) {
      rc = RcOfErrno(e);
    } else if (WIFSIGNALED(status)) {
      result.codeTerminate = 1;
      result.codeResult = static_cast<uint32_t>(WTERMSIG(status));
    } else {
      result.codeResult = static_cast<uint32_t>(WEXITSTATUS(status));
    }
    if (tty >= 0) tcsetpgrp(tty, getpgrp());
  }
  close(report[0]);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  VioEnterScreen();
  return rc;
}
