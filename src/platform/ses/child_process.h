// Starting a child program and waiting for its end: the one place that
// forks and execs for the process services.
#pragma once

#include <string>
#include <vector>

#include "platform/ses/session.h"

struct ChildStart {
  std::string file;               // the host file that is executed
  std::vector<std::string> argv;  // argv[0] included
  // The child's whole environment ("NAME=value"); this program's own when
  // inheritEnvironment is set.
  std::vector<std::string> environment;
  bool inheritEnvironment = true;
  std::string directory;          // "" : the directory this program runs in
  // The child gets a process group of its own and the terminal's
  // foreground (when standard input is a terminal); a child stopped from
  // the terminal is continued, as nobody else could.
  bool foreground = false;
};

// Runs the child to its end.  0 once it ran (result says how it ended), or
// the code of why it could not be started (CodeOfExecErrno).
APIRET RunChild(const ChildStart& start, RESULTCODES& result);

// The code for a failed start: 2 no such file, 3 a directory of the path
// missing, 5 no permission, 193 not a format the host runs, 8 no memory,
// 32 the file is being written, 206 a name too long.
APIRET CodeOfExecErrno(int err);
