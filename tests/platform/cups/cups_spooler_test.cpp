// Print servers of their own: the [PrintServers] lines, the 16-bit job
// numbers of a server that counts with 32 bits, the spooler calls going
// to a registered print server before the LAN backend, and a server that
// is gone or does not answer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "platform/cups/cups_spooler.h"
#include "platform/embedded/domain_fixture.h"

namespace {

TEST(CupsPrintServerLineTest, NamesAddressesAndRefusals) {
  struct Case {
    const char* line;
    bool names;
    const char* name;
    const char* host;
    uint16_t port;
    bool refused;   // why is set
  } cases[] = {
      {"PRT1,ipp://10.77.1.1:631", true, "PRT1", "10.77.1.1", 631, false},
      {"  prt2 , IPP://printhost/", true, "PRT2", "printhost", 631, false},
      {"\\\\PRT3,ipp://[fd00::1]:8631", true, "PRT3", "fd00::1", 8631, false},
      {"AVERYLONGSERVERNAME1,ipp://h:1", true, "AVERYLONGSERVER", "h", 1, false},
      // Not a print server of its own: left to the LAN backends.
      {"SRV1", false, "", "", 0, false},
      {"SRV1,Second floor", false, "", "", 0, false},
      // Malformed addresses are refused with a reason.
      {",ipp://h:631", false, "", "", 0, true},
      {"PRT1,ipp://:631", false, "", "", 0, true},
      {"PRT1,ipp://h:0", false, "", "", 0, true},
      {"PRT1,ipp://h:65536", false, "", "", 0, true},
      {"PRT1,ipp://h:63x", false, "", "", 0, true},
      {"PRT1,ipp://h/printers/LASER", false, "", "", 0, true},
      {"PRT1,ipp://user@h", false, "", "", 0, true},
      {"PRT1,ipp://[fd00::1", false, "", "", 0, true},
  };
  for (const Case& c : cases) {
    std::string name, why;
    CupsAddress a;
    EXPECT_EQ(CupsPrintServerLine(c.line, name, a, why), c.names) << c.line;
    EXPECT_EQ(!why.empty(), c.refused) << c.line << ": " << why;
    if (!c.names) continue;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(a.host, c.host) << c.line;
    EXPECT_EQ(a.port, c.port) << c.line;
  }
}

TEST(CupsJobNumbersTest, SmallNumbersStandForThemselvesLargeOnesGetFreeNumbersThatNeverCollide) {
  CupsJobNumbers n;
  // 1 is taken by a job of another queue, 3 by one of this queue.
  std::vector<uint32_t> ids = {3, 70000, 70001};
  EXPECT_TRUE(n.NeedsServerNumbers(ids));
  std::vector<uint16_t> got = n.Assign("LASER", ids, {1});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], 3);
  std::set<uint16_t> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_EQ(distinct.count(1), 0u);
  EXPECT_EQ(distinct.count(0), 0u);
  // The number depends on the server's number alone: another process
  // reading the same queue names the jobs alike.
  EXPECT_EQ(got[1], (70000 - 1) % 65535 + 1);
  EXPECT_EQ(CupsJobNumbers().Assign("LASER", ids, {1}), got);
  EXPECT_EQ(n.ServerId("laser", got[1]), 70000u);
  EXPECT_EQ(n.ServerId("LASER", got[2]), 70001u);
  // The same queue read again keeps the numbers; no server list is needed.
  EXPECT_FALSE(n.NeedsServerNumbers(ids));
  EXPECT_EQ(n.Assign("LASER", ids, {}), got);
  // Another queue's number is not one of ours.
  EXPECT_EQ(n.ServerId("PLOTTER", got[1]), got[1]);

  // A job that really has the number given to 70000 turns up: 70000 gets
  // another number, and the real job keeps its own.
  uint16_t taken = got[1];
  std::vector<uint16_t> plot = n.Assign("PLOTTER", {taken}, {});
  EXPECT_EQ(plot[0], taken);
  std::vector<uint16_t> again = n.Assign("LASER", ids, {taken});
  EXPECT_NE(again[1], taken);
  EXPECT_EQ(again[2], got[2]);
  EXPECT_EQ(n.ServerId("LASER", again[1]), 70000u);

  // A finished job gives its number back.
  n.Assign("LASER", {3, 70001}, {});
  EXPECT_EQ(n.ServerId("LASER", again[1]), again[1]);
  EXPECT_EQ(n.NumberOf(70000), 0);
}

TEST(CupsJobNumbersTest, ServerNumbersThatFoldOntoOneAnotherOrOntoASmallOneGetDistinctNumbers) {
  CupsJobNumbers n;
  // 70000, 70000 + 65535 and the small 4465 all fold onto 4465.
  std::vector<uint16_t> got = n.Assign("LASER", {4465, 70000, 135535}, {});
  EXPECT_EQ(got[0], 4465);
  std::set<uint16_t> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_EQ(n.ServerId("LASER", got[1]), 70000u);
  EXPECT_EQ(n.ServerId("LASER", got[2]), 135535u);
}

TEST(CupsJobNumbersTest, AJobThatMovesToAnotherQueueKeepsItsNumber) {
  CupsJobNumbers n;
  uint16_t first = n.Assign("LASER", {100000}, {})[0];
  EXPECT_EQ(n.Assign("PLOTTER", {100000}, {})[0], first);
  EXPECT_EQ(n.ServerId("PLOTTER", first), 100000u);
  EXPECT_EQ(n.ServerId("LASER", first), first);
}

// A socket of this machine that takes connections but never answers, or
// (closed) refuses them.
class Listener {
 public:
  explicit Listener(bool keepOpen) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (keepOpen) {
      listen(fd_, 4);
    } else {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  uint16_t port = 0;

 private:
  int fd_ = -1;
};

class CupsDispatchTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    PRQINFO3 q;
    q.pszName = "LASER";
    ASSERT_EQ(SplCreateQueue("", q, ""), 0u);
  }
  void TearDown() override {
    SplSetServerBackends({});
    LanShutdown();
    DomainTest::TearDown();
  }
  static APIRET Queues(const std::string& computer) {
    std::vector<PRQINFO3> out;
    uint32_t r = 0, t = 0;
    return SplEnumQueue(computer, 3, 65000, out, r, t);
  }
};

TEST_F(CupsDispatchTest, ARegisteredPrintServerAnswersBeforeTheLanBackendAndAGoneOneAnswersAtOnce) {
  Listener closed(false);
  EXPECT_EQ(Queues("\\\\SRV1"), 0u);
  std::vector<std::string> problems;
  ASSERT_EQ(CupsUsePrintServers({"srv1,ipp://127.0.0.1:" + std::to_string(closed.port), "PRT9,Second floor",
                                 "PRT8,ipp://bad host"},
                                problems),
            1u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("line 3"), std::string::npos) << problems[0];
  // SRV1 is now the print server at the closed port, though the embedded
  // domain answers for SRV1; this workstation's spooler is unchanged.
  EXPECT_EQ(Queues("\\\\SRV1"), ERROR_BAD_NETPATH);
  EXPECT_EQ(SplHoldQueue("\\\\srv1", "LASER"), ERROR_BAD_NETPATH);
  uint32_t id = 0;
  EXPECT_EQ(SplSubmitJob("\\\\SRV1", "LASER", "A", "", {'x'}, id), ERROR_BAD_NETPATH);
  EXPECT_EQ(Queues(""), 0u);
  EXPECT_EQ(SplHoldQueue("", "LASER"), 0u);
  SplSetServerBackends({});
  EXPECT_EQ(Queues("\\\\SRV1"), 0u);
}

TEST(CupsTimeoutTest, AServerThatTakesTheConnectionButNeverAnswersEndsTheCallWithNotReady) {
  Listener silent(true);
  CupsAddress a;
  a.host = "127.0.0.1";
  a.port = silent.port;
  a.timeoutMs = 300;
  std::shared_ptr<SplBackend> s = CupsOpenSpooler(a);
  std::vector<PRQINFO3> out;
  uint32_t r = 0, t = 0;
  EXPECT_EQ(s->SplEnumQueue("PRT1", 65000, out, r, t), ERROR_NOT_READY);
  EXPECT_EQ(s->SplQueueControl("PRT1", "LASER", 0), ERROR_NOT_READY);
}

}  // namespace
