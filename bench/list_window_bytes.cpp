// The demonstration screen with 16,000 rows on the real terminal, driven by
// the keyboard until Esc: bench/list_window_bytes.sh runs it under a
// pseudo-terminal and counts the bytes each key makes it send.

#include <cstdio>

#include "core/runtime/input.h"
#include "net/net_demo_screen.h"
#include "platform/vio/vio.h"
#include "ui/screen.h"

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
  std::vector<DemoRow> source = DemoRows(DEMO_ROWS);
  DemoScreen s;
  DemoScreenSetUp(s, &source);
  NetScreenRun(s);
  StopInput();
  VioRestoreTerminal();
  return 0;
}
