// Running a piece of a test where file permissions count.  The tests may
// run as root, who may read and write everything: there the piece runs in
// a child process that became the user nobody, after the directories it
// works in were given to that user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// fn's result (0..199), or -1 when no unprivileged child could be made
// (the caller skips with a message).  As any other user fn runs here.
inline int AsUnprivileged(const std::vector<std::string>& dirs, const std::function<int()>& fn) {
  if (geteuid() != 0) return fn();
  constexpr uid_t NOBODY = 65534;
  for (const std::string& d : dirs) {
    if (lchown(d.c_str(), NOBODY, NOBODY) != 0) return -1;
    for (auto& e : std::filesystem::recursive_directory_iterator(d))
      if (lchown(e.path().c_str(), NOBODY, NOBODY) != 0) return -1;
  }
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(200);
    _exit(fn());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) >= 200) return -1;
  return WEXITSTATUS(status);
}
