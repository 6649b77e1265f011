// The NetBIOS status report: name encodings, the report's lines, and the
// screen against the embedded domain's adapters.
#include <gtest/gtest.h>

#include "net/accounts/accounts_fixture.h"
#include "net/netbios/netbios_status.h"
#include "platform/netbios/modules.h"

namespace {

// Checks the status report from the inside out: first how a typed name becomes 16 bytes, then how
// a raw status answer becomes text lines, then the whole dialog driven by scripted keys. The
// formatting tests need no adapter, since they build their answer bytes by hand. The screen tests
// share adapter state with each other, so their fixture resets it around each one.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(NetbiosNames, EncodedByTheirType) {
  const struct {
    std::string typed;
    int type;
    // Terminating zeros are built as counted strings, because a "\0" literal would be appended as
    // an empty string and leave the name a byte short.
    std::string bytes;
  } cases[] = {
      {"*", 2, "*" + std::string(14, ' ') + std::string(1, '\0')},
      {"abc", 4, "abc" + std::string(13, '\0')},
      {"server1", 1, "SERVER1" + std::string(8, ' ') + "\x20"},
      {"msg", 3, "MSG" + std::string(12, ' ') + "\x03"},
      {"abc", 0, "abc" + std::string(13, ' ')},
      {"abc", 9, "abc" + std::string(13, ' ')},
      {"", 4, " " + std::string(15, '\0')},   // position 1 stays
      {"a b", 4, "a b" + std::string(13, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(NetbiosName(c.typed, c.type), Bytes(c.bytes)) << c.typed << " " << c.type;
}

// A 60-byte header followed by 18 bytes per name, with 16-bit values low byte first: 1501 minutes
// is stored as DD 05. The claimed name count is separate from the entries present, so a test can
// make them disagree.
std::vector<uint8_t> Status(uint16_t minutes, uint16_t names, size_t entries) {
  std::vector<uint8_t> b(60 + 18 * entries, 0);
  b[6] = 3;
  b[10] = minutes & 0xFF;
  b[11] = minutes >> 8;
  b[42] = 12;
  b[40] = 9;
  b[58] = names & 0xFF;
  b[59] = names >> 8;
  for (size_t i = 0; i < entries; ++i) {
    std::string n = "NAME" + std::to_string(i);
    n.resize(16, ' ');
    n[15] = '\0';
    std::copy(n.begin(), n.end(), b.begin() + static_cast<long>(60 + 18 * i));
    b[60 + 18 * i + 16] = static_cast<uint8_t>(i + 1);
    // Only the first entry has bit 0x80, so one answer covers both a group and a unique name.
    b[60 + 18 * i + 17] = i == 0 ? 0x84 : 0x04;
  }
  return b;
}

TEST(NetbiosReport, PeriodCountersAndNameTable) {
  // 1501 minutes = 1440 + 60 + 1, so days, hours and minutes each come out as 1.
  auto lines = NetbiosReportLines(Status(1501, 2, 2));
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], " Netbios Level              3");
  EXPECT_EQ(lines[1], " Report Period               1 (days)     1 (hours)     1 (minutes)  ");
  EXPECT_EQ(lines[4], " Max / Free NCBs           12 /   9");
  EXPECT_EQ(lines[8], " Names in Table                   2");
  EXPECT_EQ(lines[11], std::string(80, '-'));
  // Status 0x84: a group name (bit 0x80), shown with its status bits.
  EXPECT_EQ(lines[12], "NAME0            Group  01  4E 41 4D 45 30 20 20 20 20 20 20 20 20 20 20 00  84");
  EXPECT_EQ(lines[13].substr(17, 6), "Unique");
}

TEST(NetbiosReport, NamesBeyondTheAnswersBytesAreNotRead) {
  // 78 bytes hold (78 - 60) / 18 = 1 entry, which overrides the claimed 500. That gives 12 lines
  // before the table plus one name; with no entries the table heading goes too, leaving 9.
  auto lines = NetbiosReportLines(Status(0, 500, 1));
  EXPECT_EQ(lines[8], " Names in Table                   1");
  EXPECT_EQ(lines.size(), 13u);
  EXPECT_EQ(NetbiosReportLines(Status(0, 3, 0)).size(), 9u);
}

class NetbiosTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    ResetNetbiosState();
  }
  void TearDown() override {
    ResetNetbiosState();
    AccountsTest::TearDown();
  }
};

TEST_F(NetbiosTest, DefaultRequestReportsThisAdaptersNamesAndResetsOnce) {
  // The order is dialog, report, report again after F5, dialog, report for the changed request,
  // dialog. Index 1 is therefore the first report.
  Answers answers({{"Netbios Name", {KEY_ENTER}},
                   {"Names in Table", {KEY_F5}},
                   {"Names in Table", {KEY_ESC}},
                   {"Netbios Name", {KEY_UP, KEY_UP, '1', KEY_ENTER}},
                   {"Names in Table", {KEY_ESC}},
                   {"Netbios Name", {KEY_ESC}}});
  NetbiosStatusScreen();
  ASSERT_EQ(answers.Seen(), 6);
  const std::string& report = answers.ScreenAt(1);
  EXPECT_NE(report.find("Netbios Status Report for: *"), std::string::npos);
  EXPECT_NE(report.find("SRV1"), std::string::npos);
  EXPECT_NE(report.find("TESTDOM          Group "), std::string::npos);
  EXPECT_EQ(ResetAdapters, 3u);
}

TEST_F(NetbiosTest, AnUnknownNameShowsItsNetbiosErrorAndTheDialogComesBack) {
  Answers answers({{"Netbios Name", {KEY_ENTER}, "NOBODY"}, {"NCBStatus()", {KEY_ENTER}}, {"Netbios Name", {KEY_ESC}}});
  NetbiosStatusScreen();
  EXPECT_EQ(answers.Seen(), 3);
}

TEST_F(NetbiosTest, WithoutTheEntryPointTheScreenSaysSo) {
  DosSetEntryAbsent("ACSNETB", "NETBIOS", true);
  // One answer is enough because the message comes instead of the name dialog.
  Answers answers({{"Netbios is not available", {KEY_ENTER}}});
  NetbiosStatusScreen();
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_EQ(NetbiosEntry, nullptr);
}

}  // namespace
