// The mouse side of long operations: a click on a progress window's
// Cancel button stops them as Esc does.
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"

bool MouseEscape(const ButtonNode* buttons) {
  MOUEVENTINFO ev;
  if (!TakeMouseEvent(ev)) return false;
  return ButtonHitTest(buttons, ev) == KEY_ESC;
}
