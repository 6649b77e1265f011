// Whether the terminfo database describes a terminal type.  Kept apart:
// <term.h> defines a macro for every capability name.
#include <ncurses.h>
#include <term.h>

#include "platform/vio/render.h"

bool VioTerminfoKnows(const char* term, int fd) {
  int found = 0;
  TERMINAL* old = cur_term;
  if (setupterm(term, fd, &found) != OK || found != 1) {
    set_curterm(old);
    return false;
  }
  TERMINAL* probe = set_curterm(old);
  del_curterm(probe);
  return true;
}
