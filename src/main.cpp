// Entry point: registers the subsystems' commands and hands the command
// line to the start-up sequence.
#include "core/startup.h"
#include "inspect/archive_ea_commands.h"

int main(int argc, char** argv) {
  RegisterEaArchiveCommands();
  return KeldarMain(argc, argv);
}
