// The small windows of the account screens: a progress window with a
// " ~Cancel~ " button (the criteria check, the deleting run) and the
// button rows of the Net dialogs.
#pragma once

#include <string_view>

#include "ui/boxes.h"

// A centred progress window; closed (and the screen under it restored) by
// its destructor.
class ProgressBox {
 public:
  ProgressBox(std::string_view title, int width, int height);
  ~ProgressBox();
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;
  // Writes text padded to the window's inside at (row, col).
  void Line(int row, int col, std::string_view text);
  // Esc typed ahead or a click on Cancel.
  bool CancelRequested() const;

 private:
  WindowPtr win_;
};

// " ~Execute~ ", " ~F2~ List ", " ~F4~ Retrieve Servers ", " ~Cancel~ "
// spread over row of a box whose inside starts at margin, drawn.
ButtonList ServerDialogButtons(int row, int margin);
// The refusal of a key: a short beep.
void RefuseKey();
