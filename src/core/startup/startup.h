// The start-up sequence of the program.
#pragma once

// What the composition root (src/main.cpp) hands the start-up sequence:
// the registrations that can only be made once a service is open.
struct StartupHooks {
  // Runs once the LAN service has opened: registers the subsystems'
  // LAN-backed services.  Not run when the domain could not be opened.
  void (*domainStarted)() = nullptr;
};

// Runs the program: the start-up sequence, then the file panel.  Returns the
// process's exit code for the ways out that return (--help, --version).
int KeldarMain(int argc, char** argv, const StartupHooks& hooks);
