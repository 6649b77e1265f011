// What the queue screens rely on of a spooler, as one table of cases run
// against every spooler backend: the embedded domain's always, a CUPS
// print server when KBK_CUPS_SERVER names one ("ipp://host:port" or
// "host:port").  Where a print server cannot behave as the embedded
// spooler does, the case says so in its column and checks what it does
// instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/cups/cups_spooler.h"
#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_util.h"

namespace {

// Runs one list of spooler checks against two backends through the same Spl calls. Each check is a
// free function that takes the fixture. The single parameterised test picks it out of CASES by
// index, after SetUp has chosen the server and created a paused queue for that test alone. Because
// that queue is paused, submitted jobs stay listed until a check releases or deletes them. Queue
// names gather in one list as they are created, and TearDown deletes them while the server can
// still be reached.
enum class Backend { Embedded, Cups };

class SplConformance;
struct Case {
  const char* name;
  // A plain function is no member of the fixture, so whatever the checks use must be public there.
  void (*run)(SplConformance& t);
  // Must not be null, because the test body dereferences it to see whether it is empty.
  const char* cupsDiffers;   // what a CUPS server does otherwise, or ""
};

// The parameter pairs a backend with an index into CASES. WithParamInterface adds only the
// parameter, since DomainTest already brings the gtest base class.
class SplConformance : public DomainTest, public ::testing::WithParamInterface<std::tuple<Backend, size_t>> {
 public:
  bool cups = false;
  // SetUp builds the queue name from the case index and the process id modulo 100000: case 4 in
  // process 1234567 gets KBK4P34567.
  std::string computer, queue;

  // Submits DOC1 to DOCn in that order, each filled with its own digit. A failed submission is
  // recorded but its id is still pushed, so callers may index the result up to n - 1.
  std::vector<uint32_t> Submit(int n, size_t bytes = 5) {
    std::vector<uint32_t> ids;
    for (int i = 1; i <= n; ++i) {
      uint32_t id = 0;
      std::vector<uint8_t> data(bytes, static_cast<uint8_t>('0' + i));
      EXPECT_EQ(SplSubmitJob(computer, queue, "DOC" + std::to_string(i), "", data, id), 0u);
      ids.push_back(id);
    }
    return ids;
  }
  // An empty name means the queue of this case. The list must fit in 65000 bytes, because
  // ERROR_MORE_DATA would fail the expectation too.
  std::vector<PRJINFO2> Jobs(const std::string& q = "") {
    std::vector<PRJINFO2> out;
    uint32_t r = 0, t = 0;
    EXPECT_EQ(SplEnumJob(computer, q.empty() ? queue : q, 2, 65000, out, r, t), 0u);
    return out;
  }
  std::vector<uint32_t> JobIds() {
    std::vector<uint32_t> ids;
    for (const PRJINFO2& j : Jobs()) ids.push_back(j.uJobId);
    return ids;
  }
  // Lists the queue afresh on each call, so the result shows the state after the latest change. A
  // job that is not listed fails the test and gives an empty record, so the caller carries on.
  PRJINFO2 Job(uint32_t id) {
    for (const PRJINFO2& j : Jobs())
      if (j.uJobId == id) return j;
    ADD_FAILURE() << "job " << id << " is not listed";
    return {};
  }
  // Only the listed name is put in upper case, so the name passed in must already be upper case to
  // match.
  PRQINFO3 Queue(const std::string& name) {
    std::vector<PRQINFO3> out;
    uint32_t r = 0, t = 0;
    EXPECT_EQ(SplEnumQueue(computer, 3, 65000, out, r, t), 0u);
    for (const PRQINFO3& q : out)
      if (NetUpper(q.pszName) == name) return q;
    ADD_FAILURE() << "queue " << name << " is not listed";
    return {};
  }
  APIRET MakeQueue(const std::string& name, uint16_t status, const std::string& comment = "") {
    PRQINFO3 q;
    q.pszName = name;
    q.pszComment = comment;
    q.fsStatus = status;
    // Noted before the call, so that TearDown tries to delete the queue whatever the call returns.
    // A name can therefore be in the list twice.
    made.push_back(name);
    return SplCreateQueue(computer, q, sink);
  }
  // A print server prints on its own time: waits until the list is what
  // is expected, or some seconds have passed.
  void WaitForJobs(const std::vector<uint32_t>& expected) {
    // At most 100 waits of 100 ms, so about ten seconds plus the time the listings take. The order
    // of the ids counts as well.
    for (int i = 0; i < 100 && JobIds() != expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(JobIds(), expected);
  }

 protected:
  void SetUp() override {
    // The base class goes first, because the configuration below uses its database and directory.
    DomainTest::SetUp();
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    cups = std::get<0>(GetParam()) == Backend::Cups;
    // One queue of its own for each case: the cases of several processes
    // may share one print server.
    queue = "KBK" + std::to_string(std::get<1>(GetParam())) + "P" + std::to_string(getpid() % 100000);
    if (!cups) {
      computer = "\\\\SRV1";
      // For the embedded spooler the sink is a directory, made before the first queue refers to
      // it.
      sink = dir + "/sink";
      std::filesystem::create_directories(sink);
    } else {
      const char* env = std::getenv("KBK_CUPS_SERVER");
      // The skip leaves SetUp here. TearDown still runs, but finds no queue to delete.
      if (env == nullptr || *env == 0) GTEST_SKIP() << "KBK_CUPS_SERVER is not set: no CUPS print server to test";
      std::string text = env;
      if (text.find("://") == std::string::npos) text = "ipp://" + text;
      CupsAddress a;
      std::string why;
      ASSERT_TRUE(CupsParseAddress(text, a, why)) << "KBK_CUPS_SERVER=" << env << ": " << why;
      // Ties the name KBKCUPS to the CUPS spooler. This has to come before the first Spl call that
      // names the computer.
      SplSetServerBackends({{"KBKCUPS", CupsOpenSpooler(a)}});
      computer = "\\\\KBKCUPS";
      sink = "file:///dev/null";
      std::vector<PRQINFO3> out;
      uint32_t r = 0, t = 0;
      // A first listing tells a server that cannot be reached, which skips the test, from one that
      // answers with an error, which fails it.
      APIRET rc = SplEnumQueue(computer, 3, 65000, out, r, t);
      if (rc == ERROR_BAD_NETPATH || rc == ERROR_NOT_READY)
        GTEST_SKIP() << "the CUPS print server at " << text << " does not answer (" << rc << ")";
      ASSERT_EQ(rc, 0u);
    }
    ASSERT_EQ(MakeQueue(queue, PRQ3_PAUSED, "Conformance"), 0u);
  }
  // Queues are deleted first, while the backend is still registered and the LAN layer is up, and
  // the base class comes last. Deletion results are ignored, since a queue may never have been
  // created or may be listed twice.
  void TearDown() override {
    for (const std::string& q : made) SplDeleteQueue(computer, q);
    SplSetServerBackends({});
    LanShutdown();
    DomainTest::TearDown();
  }
  std::string sink;
  std::vector<std::string> made;
};

void QueuesAreListedWithStatusCommentAndJobs(SplConformance& t) {
  t.Submit(2);
  PRQINFO3 q = t.Queue(t.queue);
  // Only the two low bits are compared here and in the other checks; any further status bits are
  // left open.
  EXPECT_EQ(q.fsStatus & 3, PRQ3_PAUSED);
  EXPECT_EQ(q.pszComment, "Conformance");
  EXPECT_EQ(q.cJobs, 2);
  // 234: the records that fit, with the total.
  ASSERT_EQ(t.MakeQueue(t.queue + "B", PRQ3_ACTIVE), 0u);
  std::vector<PRQINFO3> all, some;
  uint32_t r = 0, total = 0;
  ASSERT_EQ(SplEnumQueue(t.computer, 3, 65000, all, r, total), 0u);
  ASSERT_GE(all.size(), 2u);
  // The buffer holds exactly the first record, so one entry comes back while the total still
  // counts those left out.
  EXPECT_EQ(SplEnumQueue(t.computer, 3, NetRecordSize(all[0]), some, r, total), ERROR_MORE_DATA);
  EXPECT_EQ(r, 1u);
  EXPECT_GE(total, 2u);   // other processes may add and remove queues meanwhile
  EXPECT_EQ(t.Queue(t.queue + "B").fsStatus & 3, PRQ3_ACTIVE);
}

void SubmittedJobsAreListedInOrder(SplConformance& t) {
  std::vector<uint32_t> ids = t.Submit(3);
  std::vector<PRJINFO2> jobs = t.Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(jobs[i].uJobId, ids[i]);
    // Positions count from 1, whereas the index starts at 0.
    EXPECT_EQ(jobs[i].uPosition, i + 1);
    EXPECT_EQ(jobs[i].pszDocument, "DOC" + std::to_string(i + 1));
    EXPECT_EQ(jobs[i].fsStatus & 3, PRJ_QS_QUEUED);
    EXPECT_FALSE(jobs[i].pszUserName.empty());
    if (t.cups) EXPECT_EQ(jobs[i].ulSize, 1024u);
    else EXPECT_EQ(jobs[i].ulSize, 5u);
  }
  std::vector<PRJINFO2> some;
  uint32_t r = 0, total = 0;
  EXPECT_EQ(SplEnumJob(t.computer, t.queue, 2, NetRecordSize(jobs[0]), some, r, total), ERROR_MORE_DATA);
  EXPECT_EQ(r, 1u);
  EXPECT_EQ(total, 3u);
}

void AJobIsHeldAndReleased(SplConformance& t) {
  std::vector<uint32_t> ids = t.Submit(2);
  ASSERT_EQ(SplHoldJob(t.computer, t.queue, ids[1]), 0u);
  EXPECT_EQ(t.Job(ids[1]).fsStatus & 3, PRJ_QS_PAUSED);
  // The neighbouring job must be untouched, which shows that the hold went to the job named and
  // not to the whole queue.
  EXPECT_EQ(t.Job(ids[0]).fsStatus & 3, PRJ_QS_QUEUED);
  PRJINFO3 info;
  uint32_t needed = 0;
  ASSERT_EQ(SplQueryJob(t.computer, t.queue, ids[1], 3, 65000, info, needed), 0u);
  EXPECT_EQ(info.uJobId, ids[1]);
  EXPECT_EQ(NetUpper(info.pszQueue), t.queue);
  EXPECT_EQ(info.fsStatus & 3, PRJ_QS_PAUSED);
  ASSERT_EQ(SplReleaseJob(t.computer, t.queue, ids[1]), 0u);
  EXPECT_EQ(t.Job(ids[1]).fsStatus & 3, PRJ_QS_QUEUED);
  // Releasing a job that is not held changes nothing.
  EXPECT_EQ(SplReleaseJob(t.computer, t.queue, ids[1]), 0u);
}

void AJobMovesToTheFrontAndTheEnd(SplConformance& t) {
  std::vector<uint32_t> ids = t.Submit(3);
  // The fifth argument is the new position, 1 being the front.
  ASSERT_EQ(SplSetJob(t.computer, t.queue, ids[2], 3, 1, 2, PRJ_POSITION_PARMNUM), 0u);
  EXPECT_EQ(t.JobIds(), (std::vector<uint32_t>{ids[2], ids[0], ids[1]}));
  ASSERT_EQ(SplSetJob(t.computer, t.queue, ids[2], 3, PRJ_POSITION_LAST, 2, PRJ_POSITION_PARMNUM), 0u);
  EXPECT_EQ(t.JobIds(), (std::vector<uint32_t>{ids[0], ids[1], ids[2]}));
  // The last one moved is the one at that end.
  ASSERT_EQ(SplSetJob(t.computer, t.queue, ids[0], 3, PRJ_POSITION_LAST, 2, PRJ_POSITION_PARMNUM), 0u);
  EXPECT_EQ(t.JobIds(), (std::vector<uint32_t>{ids[1], ids[2], ids[0]}));
  // From 1, 2, 0 (indexes into ids), moving 2 to the front gives 2, 1, 0, and then moving 0 gives
  // 0, 2, 1.
  ASSERT_EQ(SplSetJob(t.computer, t.queue, ids[2], 3, 1, 2, PRJ_POSITION_PARMNUM), 0u);
  ASSERT_EQ(SplSetJob(t.computer, t.queue, ids[0], 3, 1, 2, PRJ_POSITION_PARMNUM), 0u);
  EXPECT_EQ(t.JobIds(), (std::vector<uint32_t>{ids[0], ids[2], ids[1]}));
}

void AJobIsDeleted(SplConformance& t) {
  std::vector<uint32_t> ids = t.Submit(2);
  ASSERT_EQ(SplDeleteJob(t.computer, t.queue, ids[0]), 0u);
  EXPECT_EQ(t.JobIds(), (std::vector<uint32_t>{ids[1]}));
  EXPECT_EQ(SplDeleteJob(t.computer, t.queue, ids[0]), NERR_JobNotFound);
}

void ReleasingTheQueuePrintsWhatIsNotHeld(SplConformance& t) {
  std::vector<uint32_t> ids = t.Submit(2);
  // The hold must come before the queue is released, or this job could print as well.
  ASSERT_EQ(SplHoldJob(t.computer, t.queue, ids[1]), 0u);
  ASSERT_EQ(SplReleaseQueue(t.computer, t.queue), 0u);
  EXPECT_EQ(t.Queue(t.queue).fsStatus & 3, PRQ3_ACTIVE);
  t.WaitForJobs({ids[1]});
  ASSERT_EQ(SplHoldQueue(t.computer, t.queue), 0u);
  EXPECT_EQ(t.Queue(t.queue).fsStatus & 3, PRQ3_PAUSED);
  EXPECT_EQ(t.Queue(t.queue).cJobs, 1);
}

void PurgingEmptiesTheQueue(SplConformance& t) {
  t.Submit(2);
  ASSERT_EQ(SplPurgeQueue(t.computer, t.queue), 0u);
  EXPECT_TRUE(t.JobIds().empty());
  EXPECT_EQ(t.Queue(t.queue).cJobs, 0);
}

void MissingNamesGiveTheSpoolerCodes(SplConformance& t) {
  uint32_t id = t.Submit(1)[0];
  // The queue holds a single job, so a neighbouring number is absent from it. The number stays
  // within 16 bits: 65535 gives 65534, not 65536.
  uint32_t absent = id == 65535 ? 65534 : id + 1;
  const std::string nq = "NOQUEUE" + std::to_string(getpid() % 1000);
  std::vector<PRJINFO2> jobs;
  PRJINFO3 info;
  uint32_t r = 0, total = 0, newId = 0;
  // The calls run while the table is being initialised, from top to bottom, and the results are
  // compared only afterwards. A new row must therefore not disturb the queue or the job that later
  // rows rely on.
  struct {
    const char* what;
    APIRET got, expected;
  } cases[] = {
      {"jobs of a missing queue", SplEnumJob(t.computer, nq, 2, 65000, jobs, r, total), NERR_QNotFound},
      {"hold a missing queue", SplHoldQueue(t.computer, nq), NERR_QNotFound},
      {"release a missing queue", SplReleaseQueue(t.computer, nq), NERR_QNotFound},
      {"purge a missing queue", SplPurgeQueue(t.computer, nq), NERR_QNotFound},
      {"delete a missing queue", SplDeleteQueue(t.computer, nq), NERR_QNotFound},
      {"submit to a missing queue", SplSubmitJob(t.computer, nq, "D", "", {'x'}, newId), NERR_QNotFound},
      {"hold a job of a missing queue", SplHoldJob(t.computer, nq, id), NERR_QNotFound},
      {"hold a missing job", SplHoldJob(t.computer, t.queue, absent), NERR_JobNotFound},
      {"release a missing job", SplReleaseJob(t.computer, t.queue, absent), NERR_JobNotFound},
      {"delete a missing job", SplDeleteJob(t.computer, t.queue, absent), NERR_JobNotFound},
      {"query a missing job", SplQueryJob(t.computer, t.queue, absent, 3, 65000, info, r), NERR_JobNotFound},
      {"move a missing job", SplSetJob(t.computer, t.queue, absent, 3, 1, 2, PRJ_POSITION_PARMNUM), NERR_JobNotFound},
      {"create a queue that exists", t.MakeQueue(t.queue, PRQ3_ACTIVE), NERR_QExists},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // A job is named by its queue: the same number in another queue is no job.
  ASSERT_EQ(t.MakeQueue(t.queue + "B", PRQ3_PAUSED), 0u);
  EXPECT_EQ(SplHoldJob(t.computer, t.queue + "B", id), NERR_JobNotFound);
}

void JobNumbersAreDistinctAndNameTheirJobs(SplConformance& t) {
  std::vector<uint32_t> ids = t.Submit(8);
  std::set<uint32_t> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), ids.size());
  // Zero is also what Submit leaves in place when a submission sets no id.
  EXPECT_EQ(distinct.count(0), 0u);
  for (uint32_t id : ids) EXPECT_LE(id, 0xFFFFu);
  // Holds indexes 0, 2, 4 and 6 only. The alternating states checked next would show a number that
  // reached the wrong job.
  for (size_t i = 0; i < ids.size(); i += 2) ASSERT_EQ(SplHoldJob(t.computer, t.queue, ids[i]), 0u);
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(t.Job(ids[i]).fsStatus & 3, i % 2 == 0 ? PRJ_QS_PAUSED : PRJ_QS_QUEUED) << "job " << ids[i];
  for (uint32_t id : ids) ASSERT_EQ(SplDeleteJob(t.computer, t.queue, id), 0u);
  EXPECT_TRUE(t.JobIds().empty());
}

// The position in this table is the test parameter and goes into the queue name. The instantiation
// takes its range from the table's size, so a new entry is run without further changes.
const Case CASES[] = {
    {"QueuesAreListedWithStatusCommentAndJobs", &QueuesAreListedWithStatusCommentAndJobs,
     "the server lists its other queues too"},
    {"SubmittedJobsAreListedInOrder", &SubmittedJobsAreListedInOrder,
     "sizes in whole kilobytes (5 bytes list as 1024); the comment is not kept; the owner is the requesting user"},
    {"AJobIsHeldAndReleased", &AJobIsHeldAndReleased, ""},
    {"AJobMovesToTheFrontAndTheEnd", &AJobMovesToTheFrontAndTheEnd,
     "positions become job priorities (1 to 100): the front one above the highest, the end one below the lowest; at 100 and 1 age decides"},
    {"AJobIsDeleted", &AJobIsDeleted, ""},
    {"ReleasingTheQueuePrintsWhatIsNotHeld", &ReleasingTheQueuePrintsWhatIsNotHeld,
     "printing takes its time: the list empties within seconds, not at once"},
    {"PurgingEmptiesTheQueue", &PurgingEmptiesTheQueue, ""},
    {"MissingNamesGiveTheSpoolerCodes", &MissingNamesGiveTheSpoolerCodes, ""},
    {"JobNumbersAreDistinctAndNameTheirJobs", &JobNumbersAreDistinctAndNameTheirJobs,
     "server numbers above 65535 get 16-bit numbers of this program's own (not the ones lpstat shows)"},
};

TEST_P(SplConformance, Case) {
  const Case& c = CASES[std::get<1>(GetParam())];
  // The note on what differs goes into the test's recorded properties, for CUPS runs only; it does
  // not alter the outcome.
  if (cups && *c.cupsDiffers) RecordProperty("cups_differs", c.cupsDiffers);
  c.run(*this);
}

// Gives names such as Cups_AJobIsDeleted. They must be unique and hold only letters, digits and
// underscores, so the names in CASES must too.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Backend, size_t>>& info) {
  return std::string(std::get<0>(info.param) == Backend::Cups ? "Cups_" : "Embedded_") +
         CASES[std::get<1>(info.param)].name;
}

// Two backends times nine cases make 18 tests. The CUPS ones exist even without a server and are
// then skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Spooler, SplConformance,
                         ::testing::Combine(::testing::Values(Backend::Embedded, Backend::Cups),
                                            ::testing::Range<size_t>(0, std::size(CASES))),
                         CaseName);

}  // namespace
