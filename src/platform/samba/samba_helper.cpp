/*
 * Runs a helper program as a child process and exchanges framed messages with it over a socket
 * pair. Start spawns the child and at once uses Call for the version exchange; Call writes one
 * encoded request, then feeds received bytes to decoder_ until a reply comes out. When an exchange
 * fails, Call ends in Stop, so a stream left in the middle of a message is not used again and a
 * new Start is needed.
 */
#include "platform/samba/samba_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/lan/lan.h"

extern char** environ;

APIRET SambaHelper::Start() {
  Stop();
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return NERR_InternalError;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // One socket serves both directions, as the child's standard input and output. The copies made
  // here stay open across exec, while SOCK_CLOEXEC closes the originals.
  posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
  posix_spawn_file_actions_adddup2(&fa, sv[1], 1);
  // Whatever the server library writes must not reach the console's screen.
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  // A signal mask survives exec, so signals blocked in this thread would stay blocked in the
  // child.
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t dflt;
  sigemptyset(&dflt);
  sigaddset(&dflt, SIGPIPE);
  sigaddset(&dflt, SIGINT);
  sigaddset(&dflt, SIGTERM);
  posix_spawnattr_setsigdefault(&attr, &dflt);
  // Its own process group: a Ctrl+C at the console's terminal is the
  // console's to handle.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char* argv[] = {const_cast<char*>(program_.c_str()), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program_.c_str(), &fa, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // With this copy left open, recv would not see the end of the stream when the child exits.
  close(sv[1]);
  if (rc != 0) {
    close(sv[0]);
    return NERR_InternalError;
  }
  pid_ = pid;
  fd_ = sv[0];
  // A fresh decoder drops bytes left over from an earlier child.
  decoder_ = WireDecoder();
  WireMessage reply;
  APIRET hello = Call({"HELLO", std::to_string(SAMBA_WIRE_VERSION)}, reply, 5000, nullptr);
  // With version 1 the accepted reply begins "R", "0", "1".
  if (hello != NO_ERROR || reply.size() < 3 || reply[1] != "0" || reply[2] != std::to_string(SAMBA_WIRE_VERSION)) {
    Stop();
    return NERR_InternalError;
  }
  return NO_ERROR;
}

// Calling this twice is harmless, as both fields are reset. The pid_ check matters: kill with -1
// would signal every process it may reach. waitpid then collects the child, which would otherwise
// stay a zombie.
void SambaHelper::Stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

APIRET SambaHelper::Call(const WireMessage& request, WireMessage& reply, uint32_t timeoutMs,
                         const std::function<bool(uint64_t)>& progress) {
  reply.clear();
  if (!Running()) return NERR_InternalError;
  std::string bytes = WireEncode(request);
  size_t at = 0;
  while (at < bytes.size()) {
    // send may take part of the bytes, so the loop goes on from at. MSG_NOSIGNAL turns a vanished
    // child into an error return instead of SIGPIPE.
    ssize_t n = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Stop();
      return NERR_InternalError;
    }
    at += static_cast<size_t>(n);
  }
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[65536];
  for (;;) {
    WireMessage m;
    // The decoder is emptied before any wait: one recv can bring several messages, and polling
    // first would wait for bytes that are already here.
    int got = decoder_.Next(m);
    if (got < 0) {
      Stop();
      return NERR_InternalError;
    }
    if (got == 1) {
      if (!m.empty() && m[0] == "P") {
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (progress && m.size() > 1 && !progress(std::strtoull(m[1].c_str(), nullptr, 10))) {
          Stop();
          return ERROR_INTERRUPT;
        }
        continue;
      }
      if (m.size() < 2 || m[0] != "R") {
        Stop();
        return NERR_InternalError;
      }
      reply = std::move(m);
      return NO_ERROR;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      Stop();
      return ERROR_BAD_NETPATH;
    }
    // Short waits, so that a progress hook can end the request while the
    // server is still silent.
    pollfd p{fd_, POLLIN, 0};
    // With 5000 ms left this waits 200, with 120 left it waits 120.
    int r = poll(&p, 1, static_cast<int>(left < 200 ? left : 200));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      // UINT64_MAX tells the hook that no count came. Unlike a progress message, this call leaves
      // the deadline where it is.
      if (progress && !progress(UINT64_MAX)) {
        Stop();
        return ERROR_INTERRUPT;
      }
      continue;
    }
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Stop();
      return NERR_InternalError;
    }
    decoder_.Feed({buf, static_cast<size_t>(n)});
  }
}
