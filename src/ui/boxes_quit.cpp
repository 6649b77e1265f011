// The quit question of the file panel.
#include "core/runtime/exit.h"
#include "ui/boxes.h"

void QuitCommand(int ask) {
  if (ask == 0) ExitProgram();
  std::string question = ProductName + "   ?";
  if (MessageBoxSized("Quit " + question, 'N', BoxColour, 1, 42, 9) == 'Y') ExitProgram();
}
