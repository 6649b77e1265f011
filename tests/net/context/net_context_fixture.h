// The Net context against a real embedded domain (server SRV1 of domain
// TESTDOM, ADMIN logged on): a memory screen, an empty QEV.INI the test
// fills, no Net screen registered, and recorders a test registers in
// place of the Manage screens and commands.
#pragma once

#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "net/net_context.h"
#include "platform/embedded/domain_fixture.h"
#include "ui/boxes_fixture.h"
#include "ui/screen.h"

// What the recorders saw: one line per call ("target|entry path").
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
inline void RecordManage(const std::string& target, const std::string& entryPath) {
  Calls().push_back(target + "|" + entryPath);
}
inline void RecordCommand(const std::string& entryPath) { Calls().push_back("|" + entryPath); }

class NetContextTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    ClearScreen(PanelColour);
    FlushKeys();
    FlushMouse();
    ResetUiSwitches();
    LanSetBackends({a});
    ConfigText.clear();
    CurrentServer.clear();
    NetResetRegistrations();
    Calls().clear();
  }
  void TearDown() override {
    NetResetRegistrations();
    CurrentServer.clear();
    ConfigText.clear();
    LanSetBackends({});
    FlushKeys();
    FlushMouse();
    DomainTest::TearDown();
  }
  // The cells of row `row` from col on, trailing blanks cut.
  static std::string Row(int row, int col = 0, int len = 80) { return TrimRight(RowText(row, col, len)); }
};
