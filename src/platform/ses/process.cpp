#include "platform/ses/process.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

SignalHandlerFn CurrentHandler = nullptr;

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
    if (CurrentHandler != nullptr) CurrentHandler(SignalFor(sig));
  }
}

}  // namespace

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
  _exit(static_cast<int>(code));
}
