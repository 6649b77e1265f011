// NetBIOS: the entry found by name, adapter reset and the adapter status
// with its name table, for the local adapter and for other machines.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_access.h"
#include "platform/netbios/modules.h"
#include "platform/netbios/netbios.h"

namespace {

class NetbiosTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    HMODULE h = 0;
    std::string fail;
    ASSERT_EQ(DosLoadModule(fail, "ACSNETB", h), 0u);
    PFN fn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 0, "NETBIOS", fn), 0u);
    entry = reinterpret_cast<NetbiosFn>(fn);
  }
  void TearDown() override {
    LanShutdown();
    DomainTest::TearDown();
  }
  uint16_t Reset(uint8_t adapter) {
    NCB n;
    n.ncb_command = NCBRESET;
    n.ncb_lana_num = adapter;
    n.ncb_callname[0] = 2;
    n.ncb_callname[1] = 2;
    n.ncb_callname[2] = 1;
    return entry(&n);
  }
  uint16_t Status(const uint8_t name[16], std::vector<uint8_t>& buf, uint16_t len = 4668, uint8_t adapter = 0) {
    NCB n;
    n.ncb_command = NCBASTAT;
    n.ncb_lana_num = adapter;
    n.ncb_buffer = &buf;
    n.ncb_length = len;
    std::memcpy(n.ncb_callname, name, 16);
    return entry(&n);
  }
  static std::vector<std::string> Names(const std::vector<uint8_t>& b) {
    std::vector<std::string> out;
    uint16_t n = static_cast<uint16_t>(b[58] | (b[59] << 8));
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t* e = &b[60 + 18 * i];
      char tail[8];
      std::snprintf(tail, sizeof tail, "<%02X>%02X", e[15], e[17]);
      out.push_back(std::string(reinterpret_cast<const char*>(e), 15) + tail);
    }
    return out;
  }
  NetbiosFn entry = nullptr;
};

TEST_F(NetbiosTest, TheEntryCanBeMadeAbsent) {
  DosSetEntryAbsent("ACSNETB", "NETBIOS", true);
  HMODULE h = 0;
  std::string fail;
  ASSERT_EQ(DosLoadModule(fail, "ACSNETB", h), 0u);
  PFN fn = nullptr;
  EXPECT_EQ(DosQueryProcAddr(h, 0, "NETBIOS", fn), ERROR_PROC_NOT_FOUND);
  DosSetEntryAbsent("ACSNETB", "NETBIOS", false);
}

TEST_F(NetbiosTest, LocalStatusListsComputerUserAndDomainNames) {
  std::vector<uint8_t> buf(9336, 0xEE);
  uint8_t star[16];
  std::memset(star, ' ', 16);
  star[0] = '*';
  star[15] = 0;
  EXPECT_EQ(Status(star, buf), NRC_ENVNOTDEF);   // not reset yet
  ASSERT_EQ(Reset(0), 0);
  EXPECT_EQ(Reset(2), NRC_BRIDGE);
  ASSERT_EQ(Status(star, buf), 0);
  EXPECT_EQ(buf[6], 3);
  EXPECT_EQ(buf[42], 2);   // the commands asked for at the reset
  EXPECT_EQ(Names(buf), (std::vector<std::string>{"SRV1           <00>04", "SRV1           <03>04", "SRV1           <20>04",
                                                   "ADMIN          <03>04", "TESTDOM        <00>84"}));
  EXPECT_EQ(buf[4668], 0xEE);   // nothing past the length given
  // A buffer with room for two names gets two and says it was cut.
  std::vector<uint8_t> small(200, 0);
  EXPECT_EQ(Status(star, small, 60 + 2 * 18), NRC_INCOMP);
  EXPECT_EQ(small[58], 2);
  EXPECT_EQ(Status(star, small, 20), NRC_BUFLEN);
}

TEST_F(NetbiosTest, AnotherMachinesNameIsAnsweredByThatMachineAndUnknownNamesGive0x14) {
  auto ws = OpenAs("WS-LAB");
  ASSERT_TRUE(ws);
  ASSERT_EQ(Reset(0), 0);
  std::vector<uint8_t> buf(9336, 0);
  uint8_t name[16];
  std::memset(name, ' ', 16);
  std::memcpy(name, "WS-LAB", 6);
  name[15] = 0x00;
  ASSERT_EQ(Status(name, buf), 0);
  auto names = Names(buf);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "WS-LAB         <00>04");
  EXPECT_EQ(names.size(), 3u);   // no <20> name: not a server
  // Every byte value in an unknown name is only a name that is not there.
  for (int v = 0; v < 256; ++v) {
    std::memset(name, v, 16);
    if (v == '*') continue;
    EXPECT_EQ(Status(name, buf), NRC_NAMERR) << v;
  }
}

}  // namespace
