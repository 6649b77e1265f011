// Terminal side of the NET command line: passwords without echo and
// holding a file open until the user ends it.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/lan/lan_util.h"
#include "platform/netcmd/net_command.h"

namespace {
// One line of standard input, byte by byte (nothing beyond it is taken
// from the input), without its end; false when the input ended before
// any byte.
bool ReadInputLine(std::string& line) {
  bool got = false;
  char ch = 0;
  while (read(STDIN_FILENO, &ch, 1) == 1) {
    got = true;
    if (ch == '\n') break;
    if (ch != '\r') line += ch;
    if (line.size() > 256) break;
  }
  return got;
}
}  // namespace

bool NetReadPassword(const std::string& prompt, std::string& password) {
  password.clear();
  bool tty = isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (tty) {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    quiet.c_lflag |= ICANON;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return false;
  }
  bool got = ReadInputLine(password);
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  return got;
}

bool NetReadPasswordLine(const std::string&, std::string& password) {
  password.clear();
  return ReadInputLine(password);
}

APIRET NetHoldOpenFile(NetBackend& backend, const std::string& server, uint32_t fileId) {
  std::fputs("Press Enter (or end the input) to close the file.\n", stderr);
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n = poll(&p, 1, 500);
    if (n > 0) {
      char buf[256];
      ssize_t r = read(STDIN_FILENO, buf, sizeof buf);
      if (r <= 0) return NO_ERROR;
      for (ssize_t i = 0; i < r; ++i)
        if (buf[i] == '\n') return NO_ERROR;
    }
    if (!backend.OpenFileStillOpen(server, fileId)) return NO_ERROR;
  }
}
