// NET ACCESS, NET DASD and NET PRINT of the command language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_access.h"
#include "platform/netcmd/net_command.h"
#include "platform/spl/spl.h"

namespace {

// Runs command lines inside the test process, against the fixture's domain, and checks the return
// code and the text written. Run splits the line into words and clears the text first, so a search
// sees the last command's output alone. The commands of a test build on one another, since the
// domain keeps what the earlier ones set.
class AccessCommandTest : public DomainTest {
 protected:
  APIRET Run(const std::string& line, std::string& out, bool remote = false) {
    std::vector<std::string> words;
    EXPECT_TRUE(NetCommandSplit(line, words));
    NetCommandIo io;
    io.remote = remote;
    out.clear();
    return NetCommandRun(*a, words, io, out);
  }
};

TEST_F(AccessCommandTest, AccessGrantRevokeShowAndDelete) {
  std::string out;
  AddUser("JOE", "PW1");
  ASSERT_EQ(Run("ACCESS C:\\DATA /GRANT JOE:RW USERS:R", out), 0u) << out;
  ASSERT_EQ(Run("ACCESS C:\\DATA", out), 0u);
  EXPECT_NE(out.find("JOE:RW"), std::string::npos) << out;
  // The asterisk marks a group in the listing; JOE, a user, has none.
  EXPECT_NE(out.find("*USERS:R"), std::string::npos) << out;
  ASSERT_EQ(Run("ACCESS C:\\DATA /REVOKE JOE", out), 0u) << out;
  ASSERT_EQ(Run("ACCESS", out), 0u);
  EXPECT_EQ(out.find("JOE"), std::string::npos) << out;
  EXPECT_EQ(Run("ACCESS C:\\DATA /GRANT JOE:RZ", out), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Run("ACCESS C:\\DATA /GRANT NOBODY:R", out), NERR_UserNotFound);
  ASSERT_EQ(Run("ACCESS C:\\DATA /DELETE", out), 0u);
  EXPECT_EQ(Run("ACCESS C:\\DATA", out), NERR_ACFNotFound);
}

TEST_F(AccessCommandTest, DasdLimitsInKbAndMbAndTooLargeLimitsRefused) {
  std::string out;
  ASSERT_EQ(Run("DASD C:\\DATA /LIMIT:2MB /FORCE", out), 0u) << out;
  ASSERT_EQ(Run("DASD C:\\DATA", out), 0u);
  // Limits are shown in KB whatever unit was typed: 2 MB is 2 * 1024 = 2048 KB.
  EXPECT_NE(out.find("limit 2048 KB"), std::string::npos) << out;
  EXPECT_NE(out.find("enforced"), std::string::npos) << out;
  // A number without a unit is KB, and it replaces the limit set above.
  ASSERT_EQ(Run("DASD C:\\DATA /LIMIT:1500", out), 0u) << out;
  // 4,194,304 MB is 2^32 KB: one more than the field holds.
  EXPECT_EQ(Run("DASD C:\\DATA /LIMIT:4194304MB", out), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(Run("DASD", out), 0u);
  EXPECT_NE(out.find("limit 1500 KB"), std::string::npos) << out;
  ASSERT_EQ(Run("DASD C:\\DATA /DELETE", out), 0u);
  EXPECT_EQ(Run("DASD C:\\DATA /DELETE", out), NERR_DasdNoLimit);
}

TEST_F(AccessCommandTest, PrintQueuesJobsAndFilesButNoFilesThroughTheAdminCommand) {
  std::string out;
  std::string file = dir + "/doc.txt";
  std::ofstream(file) << "page one";
  // The queue is held, so job 1 is still there for the commands below.
  ASSERT_EQ(Run("PRINT LASER /ADD /HOLD /REMARK:\"Second floor\"", out), 0u) << out;
  ASSERT_EQ(Run("PRINT LASER /FILE:" + file, out), 0u) << out;
  EXPECT_EQ(Run("PRINT LASER /FILE:" + file, out, true), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Run("PRINT LASER", out), 0u);
  EXPECT_NE(out.find("doc.txt"), std::string::npos) << out;
  ASSERT_EQ(Run("PRINT LASER 1 /HOLD", out), 0u) << out;
  EXPECT_EQ(Run("PRINT LASER 99 /DELETE", out), NERR_JobNotFound);
  ASSERT_EQ(Run("PRINT", out), 0u);
  // One job, not two: the refused remote print queued nothing.
  EXPECT_NE(out.find("LASER   Paused, 1 job(s)"), std::string::npos) << out;
  // Job 0 is refused as a value, while 99 above is a possible number that is merely not found.
  EXPECT_EQ(Run("PRINT LASER 0 /HOLD", out), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(Run("PRINT LASER /DELETE", out), 0u);
}

}  // namespace
