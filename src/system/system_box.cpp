/*
 * Fills in a window's size, frame flags, colour and buttons before opening and drawing it, then
 * passes ownership to the caller.
 */
#include "system/system_box.h"

WindowPtr OpenSystemBox(std::string_view title, int width, int height, ButtonList buttons) {
  WindowPtr w = WinAlloc();
  w->title = std::string(title);
  w->width = width;
  w->height = height;
  w->flags = WIN_DOUBLE | WIN_SHADOW | WIN_CENTRE;
  w->attr = BoxColour;
  w->buttons = std::move(buttons);
  WinOpen(w.get());
  WinDraw(w.get());
  return w;
}
