// Scenario tests of the file panel: a temporary drive D:, the memory
// screen, and passes of the loop driven by queued keys.
#pragma once

#include <string>
#include <vector>

#include "core/filelist/file_list_fixture.h"
#include "core/panel/file_panel.h"
#include "core/panel/panel_state.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/screen.h"

class FilePanelTest : public DriveDTest {
 protected:
  void SetUp() override {
    DriveDTest::SetUp();
    ResetListSwitches();
    ResetPanelState();
    FilePanelReset();
    ResetInputState();
    FlushMouse();
  }
  void TearDown() override {
    ResetInputState();
    FlushMouse();
    DriveDTest::TearDown();
  }

  // Key codes as the keyboard gives them.
  static void Push(int key) {
    if (key >= KEY_EXTENDED)
      PushKey(0, static_cast<uint8_t>(key - KEY_EXTENDED));
    else
      PushKey(static_cast<uint8_t>(key), 0);
  }
  // The first pass: reads and draws, then takes the dummy key.
  static void Start() {
    Push(KEY_DUMMY);
    FilePanelPass();
  }
  // One pass per key, then one more that draws the result.
  static void Keys(const std::vector<int>& keys) {
    for (int k : keys) {
      Push(k);
      FilePanelPass();
    }
    Push(KEY_DUMMY);
    FilePanelPass();
  }
  // A mouse press handled by one pass, then the drawing pass.
  static void Click(int row, int col, uint16_t bits = MOUSE_BN1_DOWN) {
    MOUEVENTINFO ev;
    ev.fs = bits;
    ev.row = static_cast<int16_t>(row);
    ev.col = static_cast<int16_t>(col);
    PointerRow = row;
    PointerCol = col;
    PushMouseEvent(ev);
    FilePanelPass();
    Push(KEY_DUMMY);
    FilePanelPass();
  }

  static std::string RowText(int row, int col = 0, int width = 80) {
    std::string s;
    for (int c = col; c < col + width; ++c) s += static_cast<char>(ReadChar(row, c));
    return s;
  }
  // The list line of a row, trailing blanks cut.
  static std::string LineAt(int row) { return TrimRight(RowText(row, 0, 58)); }
  static bool RowShows(int row, const std::string& name) {
    std::string line = LineAt(row);
    return line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
  }
  // Rows of the list area whose first cell carries the cursor bar colour.
  static std::vector<int> BarRows() {
    std::vector<int> rows;
    for (int r = 3; r <= ScreenRows - 5; ++r)
      if (ReadAttr(r, 1) == WarnColour) rows.push_back(r);
    return rows;
  }
  PanelState& Active() { return ActivePanelState(); }
  std::string CurrentName() {
    PanelState& p = Active();
    return p.cursorIndex >= 1 ? std::string(EntryName(p.list[p.cursorIndex])) : std::string();
  }
  // Files F01..Fnn.
  void MakeFiles(int n) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d.TXT", i);
      MakeFile(name);
    }
  }
};
