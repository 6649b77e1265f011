// Opening the domain's file: where links are followed and where not, what
// a failed open leaves, and that nothing is written to a file that is not
// a domain database.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_db.h"
#include "platform/embedded/domain_fixture.h"

namespace {

class DomainOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/keldar-open-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::shared_ptr<EmbeddedDomain> Open(const std::string& path, APIRET& rc, std::string& msg, bool readOnly = false,
                                       const std::string& ibmlan = "") {
    DomainOpenConfig cfg;
    cfg.database = path;
    cfg.computerName = "SRV1";
    cfg.loginUser = "admin";
    cfg.readOnly = readOnly;
    cfg.ibmlanDirectory = ibmlan;
    cfg.drives = {{'C', dir}};
    return EmbeddedDomain::Open(cfg, rc, msg);
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir;
};

TEST_F(DomainOpenTest, LinkedDirectoriesAreFollowedTheFileItselfIsNot) {
  // A home under a linked directory (/home -> /var/home).
  std::filesystem::create_directories(dir + "/var/home/ann");
  std::filesystem::create_directory_symlink(dir + "/var/home", dir + "/home");
  APIRET rc = 0;
  std::string msg;
  auto d = Open(dir + "/home/ann/domain.db", rc, msg);
  ASSERT_TRUE(d) << msg;
  EXPECT_EQ(d->DomainName().empty(), false);
  d.reset();
  struct stat st {};
  ASSERT_EQ(stat((dir + "/var/home/ann/domain.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The database file as a link is refused, and its target left alone.
  std::string target = Bytes(dir + "/var/home/ann/domain.db");
  std::filesystem::create_symlink(dir + "/var/home/ann/domain.db", dir + "/link.db");
  for (bool readOnly : {false, true}) {
    EXPECT_FALSE(Open(dir + "/link.db", rc, msg, readOnly));
    EXPECT_NE(msg.find("symbolic link"), std::string::npos) << msg;
    EXPECT_NE(msg.find(dir + "/link.db"), std::string::npos) << msg;
  }
  EXPECT_EQ(Bytes(dir + "/var/home/ann/domain.db"), target);
  // A dangling link is not followed to make a file either.
  std::filesystem::create_symlink(dir + "/nowhere.db", dir + "/dangling.db");
  EXPECT_FALSE(Open(dir + "/dangling.db", rc, msg));
  EXPECT_FALSE(std::filesystem::exists(dir + "/nowhere.db"));
}

TEST_F(DomainOpenTest, AFailedOpenLeavesNoFileBehind) {
  APIRET rc = 0;
  std::string msg;
  // A directory that is not there, and a configuration the open refuses
  // after it made the file.
  EXPECT_FALSE(Open(dir + "/missing/domain.db", rc, msg));
  EXPECT_FALSE(Open(dir + "/domain.db", rc, msg, false, "relative/ibmlan"));
  EXPECT_NE(msg.find("relative/ibmlan"), std::string::npos) << msg;
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << std::filesystem::directory_iterator(dir)->path();
  // The next open makes the domain as if nothing had happened.
  EXPECT_TRUE(Open(dir + "/domain.db", rc, msg)) << msg;
}

TEST_F(DomainOpenTest, AForeignSqliteFileIsRefusedUnwritten) {
  std::string path = dir + "/other.db";
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE notes(x); INSERT INTO notes VALUES('mine');", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
  }
  std::string before = Bytes(path);
  for (bool readOnly : {false, true}) {
    APIRET rc = 0;
    std::string msg;
    EXPECT_FALSE(Open(path, rc, msg, readOnly));
    EXPECT_EQ(rc, NERR_BadDatabase);
    EXPECT_NE(msg.find(path), std::string::npos);
  }
  // Still a rollback-journal file, byte for byte, and nothing beside it.
  EXPECT_EQ(Bytes(path), before);
  EXPECT_EQ(before[18], 1) << "the file was switched to WAL";
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
}

TEST_F(DomainOpenTest, AComputerNameIsTakenAsGivenOrRefusedNeverCut) {
  struct Case {
    const char* name;
    const char* becomes;   // nullptr: refused
  } cases[] = {
      {"ws5", "WS5"},
      {"WORKST-SALES-15", "WORKST-SALES-15"},
      {"WORKSTATION-SALES-1", nullptr},
      {"WS 1", nullptr},
      {"WS/1", nullptr},
      {"A*", nullptr},
      {"..", nullptr},
  };
  for (const Case& c : cases) {
    DomainOpenConfig cfg;
    cfg.database = dir + "/domain.db";
    cfg.computerName = c.name;
    cfg.loginUser = "admin";
    APIRET rc = 0;
    std::string msg;
    auto d = EmbeddedDomain::Open(cfg, rc, msg);
    if (c.becomes) {
      ASSERT_TRUE(d) << c.name << msg;
      EXPECT_EQ(d->ComputerName(), c.becomes);
      EXPECT_EQ(d->ComputerNameNote(), "");
    } else {
      EXPECT_FALSE(d) << c.name;
      EXPECT_EQ(rc, NERR_InvalidComputer) << c.name;
      EXPECT_NE(msg.find(c.name), std::string::npos) << msg;
      EXPECT_NE(msg.find("1 to 15 characters"), std::string::npos) << msg;
    }
  }
  // Nothing of a refused name reached the file.
  std::string bytes = Bytes(dir + "/domain.db");
  EXPECT_EQ(bytes.find("WORKSTATION-SAL"), std::string::npos);
}

TEST_F(DomainOpenTest, AReadingOpenReadsAndRefusesEveryChange) {
  APIRET rc = 0;
  std::string msg;
  ASSERT_TRUE(Open(dir + "/domain.db", rc, msg)) << msg;
  auto d = Open(dir + "/domain.db", rc, msg, true);
  ASSERT_TRUE(d) << msg;
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  EXPECT_EQ(d->NetUserEnum("", 4096, users, read, total), 0u);
  EXPECT_EQ(total, 1u);
  EXPECT_EQ(d->NetUserPasswordSet("", "ADMIN", "", "NEWPW"), ERROR_WRITE_PROTECT);
  // A file that is not there yet is made by a reading open too (there is
  // nothing to read before).
  EXPECT_TRUE(Open(dir + "/new.db", rc, msg, true)) << msg;
  EXPECT_TRUE(std::filesystem::exists(dir + "/new.db"));
}

TEST(DomainNames, NamesMadeFromHostNamesAreValidStableAndDistinct) {
  struct Case {
    const char* from;
    const char* becomes;
  } cases[] = {
      {"build-7", "BUILD-7"},
      {"my_host", "MY_HOST"},
      {"odd+name=x", "ODD-NAME-X"},
      {"", "KELDAR"},
  };
  for (const Case& c : cases) EXPECT_EQ(DomainNameFrom(c.from, CNLEN, "KELDAR"), c.becomes) << c.from;
  std::string one = DomainNameFrom("workstation-sales-1", CNLEN, "K");
  std::string two = DomainNameFrom("workstation-sales-2", CNLEN, "K");
  EXPECT_NE(one, two);
  EXPECT_EQ(one, DomainNameFrom("workstation-sales-1", CNLEN, "K"));
  for (const std::string& n : {one, two}) {
    EXPECT_EQ(n.size(), CNLEN) << n;
    EXPECT_TRUE(DomainValidName(n, CNLEN)) << n;
    EXPECT_EQ(n.rfind("WORKSTATIO-", 0), 0u) << n;
  }
}

}  // namespace
