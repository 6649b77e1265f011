// The queue and job lists against the embedded domain's spooler (SRV1,
// this machine).
#include <gtest/gtest.h>

#include <filesystem>

#include "core/runtime/config.h"
#include "net/accounts/accounts_fixture.h"
#include "net/resources/print_queues.h"
#include "platform/spl/spl.h"

namespace {

// Checks the texts for status words by table, then runs the queue and job lists against a real
// spooler. Queue and Submit prepare the data, Answers types the keys for each expected screen and
// keeps a copy of it, and the tests read those copies or ask the spooler again. Tests that count
// jobs mostly use a paused queue, so that the jobs aren't printed in the meantime. The sort mode
// and ConfigText are global, and are reset both before and after each test.
TEST(PrintStatusTexts, JobAndQueueWords) {
  const struct {
    uint16_t word;
    const char* text;
  } jobs[] = {
      {PRJ_QS_QUEUED, "Waiting"},
      {PRJ_QS_PAUSED, "Paused"},
      {PRJ_QS_SPOOLING, "Spooling"},
      {PRJ_QS_PRINTING, "Printing"},
      {PRJ_QS_PAUSED | PRJ_DESTNOPAPER, "Out of paper"},     // held while the printer has no paper
      {PRJ_COMPLETE, ""},                                    // no text of its own
      {PRJ_QS_PAUSED | PRJ_INTERV, ""},
      {PRJ_ERROR, "Error occurred"},
      {PRJ_ERROR | PRJ_DESTOFFLINE, "Printer offline"},      // the printer's state wins
      {PRJ_DESTOFFLINE | PRJ_DESTNOPAPER, "Out of paper"},   // a later bit wins
      {PRJ_DESTPENCHG | PRJ_DELETED, "Job deleted"},
      {PRJ_DELETED, "Waiting"},                              // 0x8000 alone: the low bits
      {PRJ_NOTIFY | PRJ_QS_PRINTING, ""},
  };
  // A failing case prints its word in hex, where the combined bits are easier to tell apart.
  for (const auto& c : jobs) EXPECT_EQ(JobStatusText(c.word), c.text) << std::hex << c.word;
  const char* queues[] = {"Active", "Paused", "Error occurred", "Deletion pend."};
  // The extra bit 0x10 must not change the text: 0x11 still reads "Paused", as 1 does.
  for (uint16_t w = 0; w < 4; ++w) EXPECT_EQ(QueueStatusText(static_cast<uint16_t>(w | 0x10)), queues[w]);
}

class QueuesTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    ResetQueueSortMode();
    ConfigText.clear();
    sink = dir + "/sink";
    // Made before any queue is created, since Queue passes this path to SplCreateQueue.
    std::filesystem::create_directories(sink);
  }
  void TearDown() override {
    ConfigText.clear();
    ResetQueueSortMode();
    AccountsTest::TearDown();
  }
  // Jobs are named DOC1, DOC2 and so on in the order they are submitted. Pass PRQ3_PAUSED when
  // they have to stay in the queue.
  void Queue(const std::string& name, uint16_t status, int jobs) {
    PRQINFO3 q;
    q.pszName = name;
    q.pszComment = "Room 12";
    q.fsStatus = status;
    ASSERT_EQ(SplCreateQueue("", q, sink), 0u);
    for (int i = 0; i < jobs; ++i) Submit(name, "DOC" + std::to_string(i + 1));
  }
  uint32_t Submit(const std::string& queue, const std::string& doc) {
    uint32_t id = 0;
    EXPECT_EQ(SplSubmitJob("", queue, doc, "", {'x', 'y'}, id), 0u);
    return id;
  }
  // Keeps the spooler's order, which the test that moves a job relies on.
  std::vector<PRJINFO2> Jobs(const std::string& queue) {
    std::vector<PRJINFO2> j;
    uint32_t r = 0, t = 0;
    EXPECT_EQ(SplEnumJob("", queue, 2, 65000, j, r, t), 0u);
    return j;
  }
  // The row of the screen that holds text, "" when none does.
  static std::string LineWith(const std::string& screen, const std::string& text) {
    size_t at = screen.find(text);
    if (at == std::string::npos) return "";
    // Looks backwards for the line break before the match; without one the row starts at 0. In
    // "AB\nCD\nEF" a search for "D" matches at 4, the break is at 2 and the row starts at 3.
    size_t start = screen.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    // The break at 5 gives a length of 2, "CD". On the last row find returns npos, and substr cuts
    // the huge length off at the end of the text.
    return screen.substr(start, screen.find('\n', at) - start);
  }
  std::string sink;
};

TEST_F(QueuesTest, DefinedQueuesShowStatusFirstJobCountAndTotal) {
  Queue("LASER", PRQ3_PAUSED, 2);
  Queue("INK", PRQ3_ACTIVE, 0);
  Answers answers({{"Defined Queues", {KEY_ESC}}});
  EXPECT_EQ(QueueList("", false), 0u);
  // An ASSERT, because the copy of the first screen is read next.
  ASSERT_EQ(answers.Seen(), 1);
  const std::string& screen = answers.ScreenAt(0);
  std::string laser = LineWith(screen, "LASER");
  EXPECT_NE(laser.find("Paused"), std::string::npos) << laser;
  EXPECT_NE(laser.find("Waiting"), std::string::npos) << laser;
  EXPECT_NE(laser.find("Room 12"), std::string::npos) << laser;
  EXPECT_NE(LineWith(screen, "INK").find("Active"), std::string::npos);
  EXPECT_NE(screen.find("Total Jobs:    2"), std::string::npos);
  // Sorted by queue name.
  EXPECT_LT(screen.find("INK"), screen.find("LASER"));
}

TEST_F(QueuesTest, SummaryWithoutPrintServersListsNothing) {
  Queue("LASER", PRQ3_ACTIVE, 1);
  Answers answers({{"Queue Summary", {KEY_ESC}}});
  // ConfigText is empty here, so no print server is named and even this machine's own queue stays
  // out of the summary.
  QueueList("", true);
  ASSERT_EQ(answers.Seen(), 1);
  EXPECT_EQ(answers.ScreenAt(0).find("LASER"), std::string::npos);
}

TEST_F(QueuesTest, SummarySkipsAFailingServerOnYesAndTheSortModeIsShared) {
  Queue("AAA", PRQ3_ACTIVE, 0);
  Queue("BBB", PRQ3_PAUSED, 2);
  // The sort mode chosen in one list (job count) ...
  Answers first({{"Defined Queues", {'S'}}, {" Sort Mode ", {'C'}}, {"Defined Queues", {KEY_ESC}}});
  QueueList("", false);
  ASSERT_EQ(first.Seen(), 3);
  EXPECT_EQ(QueueSortMode, QUEUE_SORT_JOBS);
  // BBB has two jobs and AAA none, so the order by job count is the reverse of the order by name.
  EXPECT_LT(first.ScreenAt(2).find("BBB"), first.ScreenAt(2).find("AAA"));
  // ... orders the summary too.
  ConfigText = "[PrintServers]\nNOSUCH, gone\nSRV1, main\n";
  // Y passes over the server that can't be reached, and the summary goes on with SRV1.
  Answers second({{"NOSUCH", {'Y'}}, {"Queue Summary", {KEY_ESC}}});
  QueueList("", true);
  ASSERT_EQ(second.Seen(), 2);
  const std::string& screen = second.ScreenAt(1);
  EXPECT_NE(LineWith(screen, "BBB").find("\\\\SRV1"), std::string::npos);
  EXPECT_LT(screen.find("BBB"), screen.find("AAA"));
}

TEST_F(QueuesTest, MarksSurviveARefillAndDeleteTakesOnlyTheMarkedJobs) {
  Queue("LASER", PRQ3_PAUSED, 3);
  auto before = Jobs("LASER");
  ASSERT_EQ(before.size(), 3u);
  // Mark the second job; move the third to the front (a refill that
  // reorders the jobs); delete with the mark.
  Answers answers({{"Queue: LASER", {KEY_DOWN, ' ', 'X', 'D'}}, {"Delete marked Jobs", {'Y'}}, {"Queue: LASER", {KEY_ESC}}});
  // With jobs 1, 2, 3, Down goes to 2, Space marks it and steps on to 3, and X moves 3 to the
  // front: 3, 1, 2. D then deletes the marked 2 and not the job under the cursor, which leaves 3,
  // 1.
  EXPECT_EQ(JobList("", "LASER"), 0);
  EXPECT_EQ(answers.Seen(), 3);
  auto after = Jobs("LASER");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].uJobId, before[2].uJobId);   // moved to the front, kept (the cursor job)
  EXPECT_EQ(after[1].uJobId, before[0].uJobId);
}

TEST_F(QueuesTest, HoldAndReleaseTheCursorJob) {
  Queue("LASER", PRQ3_PAUSED, 1);
  // Each later marker is the status that the key before it must bring, so a key without effect
  // leaves its step waiting.
  Answers answers({{"Queue: LASER", {'H'}}, {"Paused", {'R'}}, {"Waiting", {KEY_ESC}}});
  JobList("", "LASER");
  EXPECT_EQ(answers.Seen(), 3);
  // The low two bits hold the job's queue state; the mask leaves out the others.
  EXPECT_EQ(Jobs("LASER")[0].fsStatus & 3, PRJ_QS_QUEUED);
}

TEST_F(QueuesTest, QueueHoldReleaseAndPurge) {
  Queue("LASER", PRQ3_PAUSED, 2);
  // Purged while held (so no job printed), then released and held again.
  Answers answers({{"Defined Queues", {'D'}},
                   {"Delete all Jobs", {'Y'}},
                   {"Defined Queues", {'R'}},
                   {"Active", {'H'}},
                   {"Paused", {KEY_ESC}}});
  QueueList("", false);
  EXPECT_EQ(answers.Seen(), 5);
  std::vector<PRQINFO3> queues;
  uint32_t r = 0, t = 0;
  ASSERT_EQ(SplEnumQueue("", 3, 65000, queues, r, t), 0u);
  ASSERT_EQ(queues.size(), 1u);
  EXPECT_EQ(queues[0].fsStatus & 3, PRQ3_PAUSED);
  // The purge removed the jobs before R released the queue, so there was nothing to print.
  EXPECT_EQ(queues[0].cJobs, 0);
}

TEST_F(QueuesTest, AQueueThatIsGoneEndsTheJobListWhenAnsweredNo) {
  Answers answers({{"Continue ?", {'N'}}});
  // The answer itself is returned, which tells this end apart from the 0 given when the user
  // leaves with Esc.
  EXPECT_EQ(JobList("", "GONE"), 'N');
  EXPECT_EQ(answers.Seen(), 1);
  EXPECT_NE(answers.ScreenAt(0).find("02150"), std::string::npos);
}

}  // namespace
