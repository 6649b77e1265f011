// Shared set-up of the list window tests: a memory screen of 25 rows,
// scripted keys and mouse events, readers of screen cells.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/vio/vio.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"

inline void Key(int code) {
  if (code >= KEY_EXTENDED) PushKey(0, static_cast<uint8_t>(code - KEY_EXTENDED));
  else PushKey(static_cast<uint8_t>(code), 0);
}

inline void Keys(std::initializer_list<int> codes) {
  for (int c : codes) Key(c);
}

inline void Click(int row, int col, uint16_t fs = MOUSE_BN1_DOWN, uint32_t time = 1000) {
  MOUEVENTINFO ev;
  ev.fs = fs;
  ev.row = static_cast<int16_t>(row);
  ev.col = static_cast<int16_t>(col);
  ev.time = time;
  PushMouseEvent(ev);
}

inline std::string ScreenText(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(ReadChar(row, col + i));
  return s;
}

// Scripted input for list windows: a run flushes the mouse queue when it
// starts, and the input rings keep keys and mouse events apart, so the
// script hands the window one step per pass from its pre-key callback.
struct ScriptStep {
  bool mouse = false;
  int key = 0;
  MOUEVENTINFO event{};
};
inline std::deque<ScriptStep>& Script() {
  static std::deque<ScriptStep> steps;
  return steps;
}
inline void SKey(int code) { Script().push_back({false, code, {}}); }
inline void SKeys(std::initializer_list<int> codes) {
  for (int c : codes) SKey(c);
}
inline void SClick(int row, int col, uint16_t fs = MOUSE_BN1_DOWN, uint32_t time = 1000) {
  ScriptStep s;
  s.mouse = true;
  s.event.fs = fs;
  s.event.row = static_cast<int16_t>(row);
  s.event.col = static_cast<int16_t>(col);
  s.event.time = time;
  Script().push_back(s);
}
inline ListCallback& ScreenPreKey() {
  static ListCallback callback = nullptr;
  return callback;
}
inline void ScriptPreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  if (ScreenPreKey() != nullptr) ScreenPreKey()(w, key, ev);
  if (Script().empty()) return;
  ScriptStep s = Script().front();
  Script().pop_front();
  if (s.mouse) PushMouseEvent(s.event);
  else Key(s.key);
}
// Runs the window with the script; the screen's own pre-key still runs.
inline void RunScripted(ListWindow* w, int* key) {
  ListCallback own = w->preKey == ScriptPreKey ? ScreenPreKey() : w->preKey;
  ScreenPreKey() = own;
  w->preKey = ScriptPreKey;
  ListWindowRun(w, key);
  w->preKey = own;
  ScreenPreKey() = nullptr;
}

class ListScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VioOpenMemory(25);
    SetupPalette(false);
    FlushKeys();
    FlushMouse();
    CtrlDown = 0;
    LeftShiftDown = 0;
    Button1Down = 0;
    DoubleClick1 = 0;
    ResetUiSwitches();
    Script().clear();
  }
  void TearDown() override {
    Script().clear();
    FlushKeys();
    FlushMouse();
  }
};

// The screens' usual ending: Esc leaves the list.
inline void EscEnds(ListWindow* w, int* key, MOUEVENTINFO*) {
  if (*key == KEY_ESC) w->runState = LW_ENDED;
}

// A plain list: names in a text column and a number column.
struct NameRows {
  std::vector<std::string> names;
  std::vector<int32_t> numbers;
};

inline ListWindow* MakeNameList(NameRows& rows, int count, uint32_t options) {
  rows.names.clear();
  rows.numbers.clear();
  for (int i = 0; i < count; ++i) {
    rows.names.push_back("NAME" + std::to_string(i));
    rows.numbers.push_back(i * 10);
  }
  ListWindow* w = ListWindowCreate();
  w->frameTop = 2;
  w->frameLeft = 0;
  w->frameBottom = 22;
  w->frameRight = 79;
  w->headerRow = 3;
  w->listTop = 4;
  w->options = options;
  w->normalColour = 0x70;
  w->cursorColour = 0x1F;
  w->markColour = 0x7F;
  w->postKey = EscEnds;
  ListColumn* c = ListWindowAddColumn(w);
  c->type = LC_TEXT;
  c->width = 10;
  c->title = "Name";
  c = ListWindowAddColumn(w);
  c->type = LC_NUMBER;
  c->digits = 6;
  c->gap = 1;
  c->title = "Number";
  ListWindowAllocate(w);
  for (int i = 0; i < count; ++i) {
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, 2 * sizeof(void*)));
    e[0] = rows.names[i].c_str();
    e[1] = &rows.numbers[i];
    ListWindowPushEntry(w, e);
  }
  return w;
}
