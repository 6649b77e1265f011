// The spooler: queues, the life of a job, its status words, the print
// sink, the rights of owners and print operators, and printing to LPTn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_access.h"
#include "platform/spl/spl.h"

namespace {

// Drives the spooler calls against one queue, LASER, which starts held so that a submitted job
// stays listed until a test releases it. The queue prints into the directory sink: a job that
// prints leaves the job list and appears there as a .PRN file. Submit hands back the new job's id,
// and Jobs takes a fresh snapshot in queue order, so tests fetch it again after each change. The
// base set-up must run first, since the LAN configuration uses its db and dir, and the LAN is shut
// down before the base is torn down.
class SpoolTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    sink = dir + "/sink";
    std::filesystem::create_directories(sink);
    PRQINFO3 q;
    q.pszName = "LASER";
    q.pszComment = "Second floor";
    // Held from the start: the tests count and reorder waiting jobs, which a running queue would
    // send on to the sink.
    q.fsStatus = PRQ3_PAUSED;
    ASSERT_EQ(SplCreateQueue("", q, sink), 0u);
  }
  void TearDown() override {
    LanShutdown();
    DomainTest::TearDown();
  }
  uint32_t Submit(const std::string& text) {
    uint32_t id = 0;
    EXPECT_EQ(SplSubmitJob("", "LASER", "REPORT.TXT", "", std::vector<uint8_t>(text.begin(), text.end()), id), 0u);
    return id;
  }
  std::vector<PRJINFO2> Jobs() {
    std::vector<PRJINFO2> j;
    uint32_t r = 0, t = 0;
    EXPECT_EQ(SplEnumJob("", "LASER", 2, 65000, j, r, t), 0u);
    return j;
  }
  size_t Printed() {
    size_t n = 0;
    // The comparison adds 0 or 1, so other files are not counted. The iterator throws if sink is
    // not a directory.
    for (auto& e : std::filesystem::directory_iterator(sink)) n += e.path().extension() == ".PRN";
    return n;
  }
  std::string sink;
};

TEST_F(SpoolTest, JobsWaitInAHeldQueueAndPrintIntoTheSinkWhenReleased) {
  uint32_t j1 = Submit("first"), j2 = Submit("second"), j3 = Submit("third");
  std::vector<PRQINFO3> queues;
  uint32_t r = 0, t = 0;
  ASSERT_EQ(SplEnumQueue("", 3, 65000, queues, r, t), 0u);
  ASSERT_EQ(queues.size(), 1u);
  EXPECT_EQ(queues[0].fsStatus & 3, PRQ3_PAUSED);
  EXPECT_EQ(queues[0].cJobs, 3);
  // 234 with whole records and the total.
  std::vector<PRJINFO2> some;
  // Room for exactly one record: its fixed part and 18 bytes of strings, among them ADMIN (6 with
  // its zero) and REPORT.TXT (11 with its zero). The second record does not fit, so one is
  // returned and three are counted.
  EXPECT_EQ(SplEnumJob("", "LASER", 2, PRJINFO2_SIZE + 6 + 1 + 11, some, r, t), ERROR_MORE_DATA);
  EXPECT_EQ(r, 1u);
  EXPECT_EQ(t, 3u);
  ASSERT_EQ(SplHoldJob("", "LASER", j2), 0u);
  // Position 1 is the head of the queue: the order 1, 2, 3 becomes 3, 1, 2. The hold on the second
  // job does not move it.
  ASSERT_EQ(SplSetJob("", "LASER", j3, 3, 1, 2, PRJ_POSITION_PARMNUM), 0u);
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].uJobId, j3);
  EXPECT_EQ(jobs[1].uJobId, j1);
  EXPECT_EQ(jobs[2].fsStatus & 3, PRJ_QS_PAUSED);
  EXPECT_EQ(jobs[0].pszUserName, "ADMIN");
  EXPECT_EQ(jobs[0].ulSize, 5u);
  ASSERT_EQ(SplSetJob("", "LASER", j3, 3, PRJ_POSITION_LAST, 2, PRJ_POSITION_PARMNUM), 0u);
  EXPECT_EQ(Jobs().back().uJobId, j3);
  // Releasing the queue prints what is not held.
  ASSERT_EQ(SplReleaseQueue("", "LASER"), 0u);
  jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].uJobId, j2);
  // The sink is read without waiting, so the release must have finished printing when it returns.
  EXPECT_EQ(Printed(), 2u);
  std::ifstream in(sink + "/JOB" + std::to_string(j1) + ".PRN");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first");
  // The queue is running by now, so a job let go prints at once and its id is no longer known.
  ASSERT_EQ(SplReleaseJob("", "LASER", j2), 0u);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(SplDeleteJob("", "LASER", j2), NERR_JobNotFound);
  EXPECT_EQ(SplHoldQueue("", "NOQUEUE"), NERR_QNotFound);
}

TEST_F(SpoolTest, AnUnwritableSinkLeavesTheJobWithTheErrorBitAndAStatusText) {
  ASSERT_EQ(SplHoldQueue("", "LASER"), 0u);
  uint32_t id = Submit("data");
  std::filesystem::remove_all(sink);
  // A plain file at this path keeps job files from being created below it, and keeps the directory
  // from being made again.
  std::ofstream(sink) << "a file where the directory was";
  // The release itself succeeds; the failure is reported on the job, which stays in the queue.
  ASSERT_EQ(SplReleaseQueue("", "LASER"), 0u);
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs[0].fsStatus & PRJ_ERROR, 0);
  PRJINFO3 info;
  uint32_t needed = 0;
  ASSERT_EQ(SplQueryJob("", "LASER", id, 3, 65000, info, needed), 0u);
  EXPECT_FALSE(info.pszStatus.empty());
  EXPECT_EQ(SplQueryJob("", "LASER", id + 100, 3, 65000, info, needed), NERR_JobNotFound);
}

TEST_F(SpoolTest, OwnersAndPrintOperatorsChangeJobsOthersDoNot) {
  AddUser("JOE", "PW1");
  AddUser("ANN", "PW2");
  AddUser("OPER", "PW3", USER_PRIV_USER, AF_OP_PRINT);
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  uint32_t id = Submit("joe's");
  EXPECT_EQ(SplHoldJob("", "LASER", id), 0u);
  // Owning a job gives no rights over the queue it waits in.
  EXPECT_EQ(SplReleaseQueue("", "LASER"), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Logon(*a, "ANN", "PW2"), 0u);
  EXPECT_EQ(SplDeleteJob("", "LASER", id), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SplSetJob("", "LASER", id, 3, 1, 2, PRJ_POSITION_PARMNUM), ERROR_ACCESS_DENIED);
  // OPER is an ordinary user by privilege; the print operator flag alone lets it purge and delete.
  ASSERT_EQ(Logon(*a, "OPER", "PW3"), 0u);
  EXPECT_EQ(SplPurgeQueue("", "LASER"), 0u);
  EXPECT_TRUE(Jobs().empty());
  // Deleting a queue takes its jobs along.
  Submit("left");
  EXPECT_EQ(SplDeleteQueue("", "LASER"), 0u);
  std::vector<PRJINFO2> j;
  uint32_t r = 0, t = 0;
  // Called directly because Jobs expects success, and here the queue itself is gone.
  EXPECT_EQ(SplEnumJob("", "LASER", 2, 65000, j, r, t), NERR_QNotFound);
}

TEST_F(SpoolTest, WritingToLptMakesAJobOfTheServersFirstQueue) {
  HFILE h = 0;
  uint32_t action = 0, done = 0;
  ASSERT_EQ(DosOpen("LPT1", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY, nullptr), 0u);
  ASSERT_EQ(DosWrite(h, "hello", 5, &done), 0u);
  // The job is looked for only after the close, when the whole document has been written.
  ASSERT_EQ(DosClose(h), 0u);
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].pszDocument, "LPT1");
  EXPECT_EQ(jobs[0].ulSize, 5u);
}

}  // namespace
