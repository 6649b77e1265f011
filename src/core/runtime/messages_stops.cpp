// The stops: running out of memory and internal errors end the program
// after one box, with a non-zero exit code.
#include <atomic>

#include "core/runtime/exit.h"
#include "core/runtime/messages.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// A stop that fails again while it shows its box (memory is gone, after
// all) must not loop: the second one ends at once.
std::atomic<int> Stopping{0};

[[noreturn]] void Stop(std::string_view headline, std::string_view info, int exitCode) {
  if (Stopping.exchange(1) != 0) ExitProgramWithCode(exitCode);
  std::string text(headline);
  text += "||Info: ";
  text += info;
  text += "||";
  text += ProductTitle;  // ends in a blank: two blanks stand before "Stopped"
  text += " Stopped";
  OkBox(text, ErrorColour);
  ExitProgramWithCode(exitCode);
}

}  // namespace

void OutOfMemory(std::string_view text) { Stop("*** OUT OF MEMORY ***", text, EXIT_OUT_OF_MEMORY); }

void InternalError(std::string_view text) { Stop("*** Internal Error ***", text, EXIT_INTERNAL_ERROR); }
