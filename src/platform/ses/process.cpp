/*
 * Takes the break and kill signals on a thread of their own and passes them to one handler as
 * XCPT_SIGNAL numbers. DosSetSignalHandler blocks the signals and, at the first installation,
 * starts SignalThread, which collects them with sigwait.
 */
#include "platform/ses/process.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/ses/ses_internal.h"

namespace {

SignalHandlerFn CurrentHandler = nullptr;
std::atomic<bool> ChildRunning{false};

// Blocking and sigwait share this set; a signal waited for but not blocked could take its default
// action and end the process.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGQUIT);
  return set;
}

uint32_t SignalFor(int sig) {
  switch (sig) {
    case SIGINT: return XCPT_SIGNAL_INTR;
    case SIGTERM: return XCPT_SIGNAL_KILLPROC;
    default: return XCPT_SIGNAL_BREAK;  // SIGHUP, SIGQUIT
  }
}

void SignalThread() {
  sigset_t set = HandledSignals();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    // Ctrl-C and Ctrl-\ in the terminal are the child's while it runs.
    if (ChildRunning.load() && (sig == SIGINT || sig == SIGQUIT)) continue;
    // SIGTERM and SIGHUP get here even while a child runs.
    if (CurrentHandler != nullptr) CurrentHandler(SignalFor(sig));
  }
}

}  // namespace

void SesChildRunning(bool running) { ChildRunning.store(running); }

APIRET DosSetSignalHandler(SignalHandlerFn handler) {
  sigset_t set = HandledSignals();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return ERROR_INVALID_FUNCTION;
  bool first = CurrentHandler == nullptr;
  CurrentHandler = handler;
  if (first) {
    try {
      std::thread(SignalThread).detach();
    } catch (...) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  return NO_ERROR;
}

void DosExit(uint32_t code) {
  std::fflush(nullptr);
  // The parent process sees the low eight bits: 256 arrives as 0.
  _exit(static_cast<int>(code));
}
