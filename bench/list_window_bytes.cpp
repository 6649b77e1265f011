// The demonstration list of 16,000 rows on the real terminal, driven by
// the keyboard until Esc: bench/list_window_bytes.sh runs it under a
// pseudo-terminal and counts the bytes each key makes it send.

#include <cstdio>

#include "list_window_demo.h"
#include "platform/vio/vio.h"

int main() {
  if (VioOpenTerminal() != NO_ERROR) {
    std::fprintf(stderr, "list_window_bytes needs a terminal (standard input and output on a tty).\n");
    return 1;
  }
  ReadScreenGeometry();
  ShowCursor(false);
  SetupPalette(false);
  ClearScreen(PanelColour);
  StartInput();
  DemoScreen s;
  DemoScreenCreate(s, DEMO_ROWS);
  ListWindow* w = DemoListCreate(s);
  int key = 0;
  ListWindowRun(w, &key);
  ListWindowDestroy(w);
  DemoScreenDestroy(s);
  StopInput();
  VioRestoreTerminal();
  return 0;
}
