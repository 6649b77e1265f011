/*
 * Forks and executes a program, waits for its end and turns the outcome into a code and a
 * RESULTCODES. A pipe that closes on exec tells a failed start from a program that ran: the parent
 * reads either the child's errno or end of file. Only then does it wait for the child, and at the
 * end it takes the terminal back.
 */
#include "platform/ses/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

APIRET CodeOfExecErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOEXEC: case ELIBBAD: return ERROR_BAD_EXE_FORMAT;
    case ENOMEM: case E2BIG: case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_GEN_FAILURE;
  }
}

APIRET RunChild(const ChildStart& start, RESULTCODES& result) {
  result = RESULTCODES{};
  // Everything the child needs is built before fork: after it the child
  // makes only calls that are safe in the copy of a threaded process.
  std::vector<std::string> words = start.argv;
  std::vector<std::string> envWords = start.environment;
  std::vector<char*> argv, envp;
  // The pointers lead into words and envWords, so neither may change from here to the exec.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : envWords) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* const* childEnv = start.inheritEnvironment ? environ : envp.data();
  // -1 switches off every terminal hand-over below.
  const int tty = start.foreground && isatty(STDIN_FILENO) ? STDIN_FILENO : -1;

  // The child reports a failed exec through this pipe (closed on exec).
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return ERROR_TOO_MANY_OPEN_FILES;
  // Handing the terminal's foreground back and forth from a background
  // group would stop this program.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    // Parent and child both set the group, so it exists whichever of them runs first.
    if (start.foreground) setpgid(0, 0);
    if (tty >= 0) tcsetpgrp(tty, getpid());
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // Ignored signals would stay ignored across exec. The mask is emptied after tcsetpgrp, which
    // needs SIGTTOU blocked.
    for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!start.directory.empty() && chdir(start.directory.c_str()) != 0) {
      // The directory went away: the child runs where this program runs.
    }
    execve(start.file.c_str(), argv.data(), childEnv);
    int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    // _exit leaves the output buffers copied from the parent unflushed, so nothing is written
    // twice.
    _exit(127);
  }
  // While the parent held this end, the read below would not reach end of file.
  close(report[1]);
  APIRET rc = NO_ERROR;
  if (pid < 0) {
    rc = CodeOfExecErrno(errno);
  } else {
    if (start.foreground) setpgid(pid, pid);
    if (tty >= 0) tcsetpgrp(tty, pid);
    int err = 0;
    ssize_t got;
    do {
      got = read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    int status = 0;
    pid_t waited;
    for (;;) {
      // WUNTRACED reports a stop as well; without it a foreground child stopped by Ctrl+Z would
      // leave this wait hanging.
      waited = waitpid(pid, &status, start.foreground ? WUNTRACED : 0);
      if (waited < 0 && errno == EINTR) continue;
      if (waited > 0 && WIFSTOPPED(status)) {
        if (tty >= 0) tcsetpgrp(tty, pid);
        // The negative number continues the whole group, not just its leader.
        kill(-pid, SIGCONT);
        continue;
      }
      break;
    }
    // This comes before the status checks, because a child whose exec failed exits with 127 and
    // would look like a program that ran.
    if (got == static_cast<ssize_t>(sizeof err)) {
      rc = CodeOfExecErrno(err);
    } else if (waited < 0) {
      rc = ERROR_GEN_FAILURE;
    } else if (WIFSIGNALED(status)) {
      result.codeTerminate = TC_KILLPROCESS;
      result.codeResult = static_cast<uint32_t>(WTERMSIG(status));
    } else {
      result.codeResult = static_cast<uint32_t>(WEXITSTATUS(status));
    }
    // SIGTTOU must still be blocked here, so the old mask is restored afterwards.
    if (tty >= 0) tcsetpgrp(tty, getpgrp());
  }
  close(report[0]);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return rc;
}
