// The queue chooser: a server's queues sorted by name, each with the
// printer alias that points at it (the later of two, compared without
// regard to case), the name handed back, and a computer that does not
// answer.
#include "net/queue_chooser.h"
#include "net_context_fixture.h"
#include "platform/lan/lan_alias.h"
#include "platform/spl/spl.h"

namespace {

using QueueChooserTest = NetContextTest;

// A failed ASSERT leaves only this helper; the test that called it carries on.
void AddQueue(const std::string& name, const std::string& comment) {
  PRQINFO3 q;
  q.pszName = name;
  q.pszComment = comment;
  ASSERT_EQ(SplCreateQueue("\\\\SRV1", q, ""), 0u) << name;
}
// The server and queue are stored as given, so a test can mix spellings of the same name.
void AddPrinterAlias(const std::string& alias, const std::string& server, const std::string& queue) {
  ALIAS_INFO_2 al;
  al.ai2_name = alias;
  al.ai2_type = ALIAS_TYPE_PRINTER;
  al.ai2_server = server;
  al.ai2_queue = queue;
  ASSERT_EQ(NetAliasAdd("", 2, al, 4096), 0u) << alias;
}

TEST_F(QueueChooserTest, QueuesWithTheirAliasesAndTheChosenName) {
  // Created in reverse order, so the list is right only if it is sorted.
  AddQueue("LASER", "second floor");
  AddQueue("ink", "");
  AddPrinterAlias("PRN1", "SRV1", "LASER");
  // Names the same server and queue as PRN1 in another spelling, so both aliases match LASER and
  // the later one is shown.
  AddPrinterAlias("PRN2", "\\\\srv1", "laser");
  ActiveTarget = "\\\\SRV1";
  std::vector<std::string> rows;
  std::string queue = "before";
  int key = 0;
  {
    ScreenWatch watch("Queues on \\\\SRV1", [&rows] {
      int r, c;
      if (!FindOnScreen("Assigned Alias", r, c)) return;
      // The alias column starts 52 cells into a row (16 for the name, 36 for the comment), so c -
      // 52 is the row's left edge. The width of 66 adds the 14 cells of the heading.
      for (int i = r + 2; i < r + 4; ++i) rows.push_back(TrimRight(RowText(i, c - 52, 66)));
    }, {KEY_DOWN, KEY_ENTER});
    key = QueueChooser("\\\\SRV1", queue);
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{PadRight("INK", 52) + "-- none --",
                                            PadRight("LASER", 16) + PadRight("second floor", 36) + "PRN2"}));
  EXPECT_EQ(key, KEY_ENTER);
  EXPECT_EQ(queue, "LASER");

  // Here queue still holds LASER from the first choice, and Esc must not change it.
  ScreenWatch esc("Queues on \\\\SRV1", [] {}, {KEY_ESC});
  EXPECT_EQ(QueueChooser("\\\\SRV1", queue), KEY_ESC);
  EXPECT_EQ(queue, "LASER");
}

TEST_F(QueueChooserTest, ComputerThatDoesNotAnswerIsReportedAndNothingIsChosen) {
  std::string queue = "kept";
  // Two boxes follow each other, the error and then the empty list, and each needs its own Enter.
  // The result is still KEY_ESC, as nothing was chosen.
  ScreenWatch failed("The network path was not found.", [] {}, {KEY_ENTER});
  ScreenWatch empty("No list entries available", [] {}, {KEY_ENTER});
  int key = QueueChooser("\\\\NOWHERE", queue);
  EXPECT_EQ(key, KEY_ESC);
  EXPECT_EQ(queue, "kept");
  EXPECT_TRUE(failed.Seen());
  EXPECT_TRUE(empty.Seen());
}

}  // namespace
