// The embedded domain: a LAN server domain kept in one SQLite database
// that every instance of the program and the keldar-net command on this
// machine share.  Each instance is one workstation (its computer name);
// the account logged on at that workstation is the caller of its calls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/lan/lan.h"

// Registers the embedded domain with the LAN seam as the backend that
// LanInitialise opens for this workstation.  Start-up, tools and tests call
// it before LanInitialise; calling it again changes nothing.
void UseEmbeddedDomain();

struct DomainOpenConfig {
  std::string database;       // file of the domain; "" = the default place
  std::string computerName;   // this workstation; "" = the host name
  std::vector<std::pair<char, std::string>> drives;   // this machine's drives as a server
  // true: drives replace the server's drives (the program that serves them
  // starts).  false: they are used only when the server has none yet.
  bool setDrives = false;
  std::string ibmlanDirectory = {};   // host directory of its IBMLAN$ share; "" = the default
  std::string loginUser;      // administrator created with a new domain; "" = the login user
  std::string domainName;     // name of a new domain; "" = from the host name
  // Only reads: nothing is written to the file (this workstation is not
  // registered, the drives and the schema stay as they are; every change
  // answers ERROR_WRITE_PROTECT).  A new file, or one of an older schema,
  // is opened for writing after all when this account may write it.
  bool readOnly = false;
};

// The default database: $XDG_DATA_HOME/keldar/domain.db, else
// ~/.local/share/keldar/domain.db.
std::string DomainDefaultPath();

struct DomainCaller {
  std::string name;   // "" for a guest
  uint16_t priv = USER_PRIV_GUEST;
  uint32_t authFlags = 0;
  bool IsAdmin() const { return priv == USER_PRIV_ADMIN; }
  bool IsGuest() const { return name.empty(); }
  bool Can(uint32_t op) const { return IsAdmin() || (!IsGuest() && (authFlags & op) != 0); }
};

class DomainDb;
class DomainTxn;
class DomainOem;      // aliases and applications
class DomainAccess;   // access control, size limits, spooler, NetBIOS

class EmbeddedDomain : public NetBackend {
 public:
  // Opens (or creates) the domain.  On failure returns nullptr, rc and a
  // message naming the file.
  static std::shared_ptr<EmbeddedDomain> Open(const DomainOpenConfig& config, APIRET& rc, std::string& message);
  ~EmbeddedDomain() override;

  const std::string& ComputerName() const { return computer_; }
  // When the computer name was made from a host name that is no name as
  // it stands: a sentence that says what it became; else "".
  const std::string& ComputerNameNote() const { return nameNote_; }
  // When the database file or its directory is open to other accounts
  // (any group or other bits): what to tell the user, else "".
  const std::string& AccessWarning() const { return accessWarning_; }
  const std::string& DomainName() const { return domain_; }
  const std::string& DcName() const { return dc_; }
  // The caller of the next call: the account logged on here, or a guest.
  DomainCaller Caller();

  // Replaces this server's drives (C: is "/" unless given): an
  // administrator's act.  The same drives again change nothing and need no
  // right; 5 for anyone else, 2114 when this machine is no server.
  APIRET SetServerDrives(const std::vector<std::pair<char, std::string>>& drives);

  bool AnswersFor(std::string_view server) override;
  APIRET NetWkstaGetInfo(std::string_view server, uint32_t buf, WKSTA_INFO_10& info, uint32_t& avail) override;
  APIRET NetServerGetInfo(std::string_view server, uint32_t buf, SERVER_INFO_2& info, uint32_t& avail) override;
  APIRET NetServerEnum2(std::string_view server, uint32_t buf, uint32_t typeMask, std::string_view domain,
                        std::vector<SERVER_INFO_2>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetGetDCName(std::string_view server, std::string_view domain, uint32_t buf, std::string& dc) override;
  APIRET NetServerDiskEnum(std::string_view server, uint32_t buf, std::vector<std::string>& drives, uint32_t& read,
                           uint32_t& total) override;

  APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_0>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_10>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_10& info, uint32_t& avail) override;
  APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_2& info, uint32_t& avail) override;
  APIRET NetUserAdd(std::string_view server, const USER_INFO_2& info, uint32_t buf) override;
  APIRET NetUserLockoutGet(std::string_view server, USER_LOCKOUT_INFO& info) override;
  APIRET NetUserLockoutSet(std::string_view server, const USER_LOCKOUT_INFO& info) override;
  APIRET NetUserAddMany(std::string_view server, const std::vector<USER_INFO_2>& users,
                        const std::vector<std::vector<std::string>>& groups, size_t& failed) override;
  APIRET NetUserSetInfo(std::string_view server, std::string_view user, const USER_INFO_2& info, uint32_t buf, uint32_t parmnum) override;
  APIRET NetUserSetInfo(std::string_view server, std::string_view user, uint32_t parmnum, uint32_t value) override;
  APIRET NetUserDel(std::string_view server, std::string_view user) override;
  APIRET NetUserGetGroups(std::string_view server, std::string_view user, uint32_t buf, std::vector<GROUP_INFO_0>& out,
                          uint32_t& read, uint32_t& total) override;
  APIRET NetUserSetGroups(std::string_view server, std::string_view user, const std::vector<GROUP_INFO_0>& groups,
                          uint32_t buf, uint32_t count) override;
  APIRET NetUserPasswordSet(std::string_view server, std::string_view user, std::string_view oldPassword,
                            std::string_view newPassword) override;
  APIRET NetUserModalsGet(std::string_view server, uint32_t buf, USER_MODALS_INFO_0& info, uint32_t& avail) override;
  APIRET NetUserModalsSet(std::string_view server, const USER_MODALS_INFO_0& info, uint32_t buf) override;

  APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_0>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_1>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetGroupGetInfo(std::string_view server, std::string_view group, uint32_t buf, GROUP_INFO_1& info, uint32_t& avail) override;
  APIRET NetGroupAdd(std::string_view server, const GROUP_INFO_1& info, uint32_t buf) override;
  APIRET NetGroupSetInfo(std::string_view server, std::string_view group, const GROUP_INFO_1& info, uint32_t buf, uint32_t parmnum) override;
  APIRET NetGroupDel(std::string_view server, std::string_view group) override;
  APIRET NetGroupAddUser(std::string_view server, std::string_view group, std::string_view user) override;
  APIRET NetGroupDelUser(std::string_view server, std::string_view group, std::string_view user) override;
  APIRET NetGroupGetUsers(std::string_view server, std::string_view group, uint32_t buf, std::vector<USER_INFO_0>& out,
                          uint32_t& read, uint32_t& total) override;
  APIRET NetGroupSetUsers(std::string_view server, std::string_view group, const std::vector<USER_INFO_0>& users,
                          uint32_t buf, uint32_t count) override;

  APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_0>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_1>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_2>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_0& info, uint32_t& avail) override;
  APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_1& info, uint32_t& avail) override;
  APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_2& info, uint32_t& avail) override;
  APIRET NetShareAdd(std::string_view server, const SHARE_INFO_2& info, uint32_t buf) override;
  APIRET NetShareSetInfo(std::string_view server, std::string_view netname, const SHARE_INFO_2& info, uint32_t buf, uint32_t parmnum) override;
  APIRET NetShareDel(std::string_view server, std::string_view netname, uint32_t reserved) override;

  APIRET NetSessionEnum(std::string_view server, uint32_t buf, std::vector<SESSION_INFO_2>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetSessionDel(std::string_view server, std::string_view client, uint32_t reserved) override;
  APIRET NetConnectionEnum(std::string_view server, std::string_view qualifier, uint32_t buf,
                           std::vector<CONNECTION_INFO_1>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetFileEnum2(std::string_view server, std::string_view basePath, std::string_view user, uint32_t buf,
                      std::vector<FILE_INFO_2>& out, uint32_t& read, uint32_t& total, FRK& resume) override;
  APIRET NetFileGetInfo2(std::string_view server, uint32_t fileId, uint32_t buf, FILE_INFO_3& info, uint32_t& avail) override;
  APIRET NetFileClose2(std::string_view server, uint32_t fileId) override;

  APIRET NetUseAdd(std::string_view server, const USE_INFO_1& info, uint32_t buf) override;
  APIRET NetUseDel(std::string_view server, std::string_view name, uint16_t force) override;
  APIRET NetUseEnum(std::string_view server, uint32_t buf, std::vector<USE_INFO_1>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_0& info, uint32_t& avail) override;
  APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_1& info, uint32_t& avail) override;

  APIRET NetWkstaSetUID2(std::string_view domain, std::string_view user, std::string_view password, uint16_t force,
                         uint32_t buf, USER_LOGON_INFO_1& info, uint32_t& avail) override;
  APIRET NetServerAdminCommand(std::string_view server, std::string_view command, uint16_t& result, uint32_t buf,
                               std::string& output, uint32_t& outLen, uint32_t& totalLen) override;
  APIRET UpmLogon(std::string_view user, std::string_view password, std::string_view remoteName, uint16_t remoteType,
                  uint16_t flags) override;
  APIRET UpmLogoff(std::string_view user, std::string_view remoteName, uint16_t remoteType) override;
  APIRET UpmGetLogons(uint16_t query, uint32_t buf, std::vector<UPM_USER_LOGON>& out, uint32_t& count, uint32_t& avail) override;

  APIRET ResolveUnc(std::string_view server, std::string_view share, std::string& hostRoot) override;
  APIRET OpenFileAdd(std::string_view server, std::string_view share, std::string_view path, uint16_t perms,
                     uint32_t& fileId) override;
  APIRET OpenFileRemove(std::string_view server, uint32_t fileId) override;
  bool OpenFileStillOpen(std::string_view server, uint32_t fileId) override;

  // A run holds one read transaction (DomainDb::BatchBegin); in it the
  // caller is read once, and level-10 queries beyond the first few are
  // answered from one scan of the accounts.
  void ReadBatchBegin(std::string_view server) override;
  void ReadBatchEnd(std::string_view server) override;

  NetOemBackend* Oem() override;
  // One part answers access control, size limits, print queues and NetBIOS.
  NetAccessBackend* Access() override;
  SplBackend* Spooler() override;
  NetbiosBackend* Netbios() override;

 private:
  EmbeddedDomain() = default;
  APIRET ServerMachine(std::string_view server, std::string& machine);
  APIRET Connect(const std::string& machine, const std::string& netname, const DomainCaller& caller,
                 std::string_view password, bool checkPassword, int64_t& connection);
  APIRET CheckLogon(std::string_view user, std::string_view password, bool& expired, DomainCaller& who);
  // The workstation's logon: its user and the domain that user is of
  // (another domain's when a real server checked the logon).
  struct WkstaLogon {
    std::string user, domain;
    // Somebody is logged on, and not user of domain.
    bool Other(const std::string& name, const std::string& at) const {
      return !user.empty() && (user != name || domain != at);
    }
  };
  WkstaLogon CurrentLogon();
  std::string LogonServerOf(const std::string& domain);
  void EndLogon(const WkstaLogon& w, uint16_t force);
  void CountLogon(const std::string& name);
  // The lockout policy for an account: NERR_AccountLockedOut while it is
  // locked; restart tells that its failures count from one again.
  APIRET Locked(const std::string& name, bool& restart);
  // Counts a wrong password, waits a moment; ERROR_INVALID_PASSWORD.
  APIRET BadPassword(const std::string& name, bool restart);

  friend class DomainOem;
  std::shared_ptr<DomainOem> oem_;
  friend class DomainAccess;
  std::shared_ptr<DomainAccess> access_;

  // Network paths: the shares resolved lately, each valid while the
  // domain is as it was then (no change by this connection or another).
  struct UncEntry {
    int64_t dataVersion = -1;    // the database's data_version then
    int64_t changes = -1;        // the changes this connection had made then
    std::string host;            // the share's directory, checked
    uint64_t dev = 0, ino = 0;   // and the directory that was
    int64_t session = 0;         // the session that serves it
    int64_t refreshed = 0;       // its last_active as last written
  };
  std::map<std::string, UncEntry, std::less<>> unc_;
  int64_t DataVersion();
  bool UncCached(const std::string& key, std::string& hostRoot);
  // For a write that leaves every resolution as it was (an open file
  // noted or ended): taken when the transaction began, then its commit.
  std::pair<int64_t, int64_t> UncStamp();
  APIRET UncKeepCommit(DomainTxn& txn, std::pair<int64_t, int64_t> stamp);

  // What a run of reading calls keeps from the state it reads: valid
  // while DomainDb::BatchId() is still batch.
  struct BatchKept {
    uint64_t batch = 0;
    DomainCaller caller;          // when callerKept
    bool callerKept = false;
    uint32_t user10Queries = 0;   // level-10 queries of the run so far
    bool usersScanned = false;    // users10 holds every account
    std::unordered_map<std::string, USER_INFO_10> users10;
  };
  BatchKept kept_;
  // kept_ for the state read now, emptied when that is another one; nullptr
  // outside a run.
  BatchKept* Kept();
  // The level-10 record of name from the run's scan; nullptr when the run
  // reads query by query (yet).
  const USER_INFO_10* KeptUser10(const std::string& name, bool& scanned);

  std::unique_ptr<DomainDb> db_;
  std::string computer_;
  std::string nameNote_;
  std::string accessWarning_;
  std::string domain_;
  std::string dc_;
};
