// The alias and application extensions of the embedded domain, and the
// DCDB files it keeps under the domain controller's IBMLAN$ directory.
// Only the files of this folder include it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/embedded/domain_db.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/lan/lan_alias.h"

// Run by EmbeddedDomain::Open inside its transaction: creates the tables
// when they are missing, gives a server its IBMLAN$ share (DcdbIbmlanPath)
// and shares the aliases of this server that are shared at start-up.  On
// failure message says why.
APIRET DomainOemOnOpen(DomainDb& db, const std::string& computer, bool isServer, const std::string& ibmlanDirectory,
                       std::string& message);

struct DcdbPending;

class DomainOem : public NetOemBackend {
 public:
  explicit DomainOem(EmbeddedDomain& d) : d_(d) {}

  APIRET NetAliasAdd(std::string_view server, const ALIAS_INFO_2& info, uint32_t buf) override;
  APIRET NetAliasDel(std::string_view server, std::string_view alias) override;
  APIRET NetAliasGetInfo(std::string_view server, std::string_view alias, uint32_t buf, ALIAS_INFO_2& info,
                         uint32_t& avail) override;
  APIRET NetAliasSetInfo(std::string_view server, std::string_view alias, const ALIAS_INFO_2& info, uint32_t buf,
                         uint32_t parmnum) override;
  APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_2>& out,
                      uint32_t& read, uint32_t& total) override;
  APIRET NetUserGetLogonAsn(std::string_view server, std::string_view user, uint16_t typeMask, uint32_t buf,
                            std::vector<LOGON_ASN>& out, uint32_t& avail) override;
  APIRET NetUserSetLogonAsn(std::string_view server, std::string_view user, const std::vector<LOGON_ASN>& list,
                            uint32_t buf, uint32_t count) override;
  APIRET NetUserGetAppSel(std::string_view server, std::string_view user, uint16_t kind, uint32_t buf,
                          std::vector<USER_APP>& out, uint32_t& avail) override;
  APIRET NetUserSetAppSel(std::string_view server, std::string_view user, const std::vector<USER_APP>& list,
                          uint32_t buf, uint32_t count) override;
  APIRET NetUserDCDBInit(std::string_view server, std::string_view user) override;
  APIRET NetAppAdd(std::string_view server, const APP_INFO_3& info, uint32_t buf) override;
  APIRET NetAppDel(std::string_view server, std::string_view id) override;
  APIRET NetAppGetInfo(std::string_view server, std::string_view id, uint32_t buf, APP_INFO_3& info,
                       uint32_t& avail) override;
  APIRET NetAppSetInfo(std::string_view server, std::string_view id, const APP_INFO_3& info, uint32_t buf,
                       uint32_t parmnum) override;
  APIRET NetAppEnum(std::string_view server, uint16_t type, uint32_t buf, std::vector<APP_INFO_3>& out, uint32_t& read,
                    uint32_t& total) override;

  // The host directory of the domain's DCDB (the controller's
  // C:\IBMLAN\DCDB), created when missing unless create is false.
  APIRET DcdbRoot(std::string& host, bool create = true);
  // Moves the DCDB entry of an account that is gone (or of a name that is
  // new) aside to DCDB\USERS.DELETED, so that no account finds another's
  // files.  0 when there is none.
  APIRET DcdbUserGone(const std::string& user);
  // The host directory of a user's DCDB entry, created with its USER.S
  // when create is set.
  APIRET DcdbUserDir(const std::string& user, bool create, std::string& host);
  // Prepares the DCDB files of a user from the database (in the caller's
  // transaction): written beside their place, moved there by
  // DcdbCommitHostFile.
  APIRET PrepareUserS(const std::string& user, DcdbPending& file);
  APIRET PrepareListS(const std::string& user, DcdbPending& file);
  APIRET PrepareListU(const std::string& user, DcdbPending& file);

  DomainDb& Db() { return *d_.db_; }
  DomainCaller Caller() { return d_.Caller(); }
  APIRET Server(std::string_view server, std::string& machine) { return d_.ServerMachine(server, machine); }
  const std::string& Computer() const { return d_.computer_; }
  const std::string& Dc() const { return d_.dc_; }

 private:
  EmbeddedDomain& d_;
};

// Host-side file writing of the DCDB (dcdb_files.cpp).  A file is written
// whole into a temporary file beside it (every write checked: a short
// write is a full disk) and then renamed into place; no link is followed.
struct DcdbPending {
  std::string dir, name, temp;
  ~DcdbPending();   // a file never committed is removed
};
APIRET DcdbPrepareHostFile(const std::string& dir, const std::string& name, std::string_view bytes, DcdbPending& file);
APIRET DcdbCommitHostFile(DcdbPending& file);
APIRET DcdbWriteHostFile(const std::string& dir, const std::string& name, std::string_view bytes);
// Resolves a server path "C:\\DIR\\SUB" of machine to its host directory
// (each component found exactly, else ignoring case), inside the drive's
// directory after links are resolved; missing directories are made when
// create is set.
APIRET DcdbHostPath(DomainDb& db, const std::string& machine, std::string_view serverPath, bool create,
                    std::string& host);
// The server path of machine's IBMLAN$ directory, made when missing:
// the configured host directory, else C:\IBMLAN, else (C: is the host's
// root, where nothing is made) the user's data directory
// ($XDG_DATA_HOME/keldar/IBMLAN, else ~/.local/share/keldar/IBMLAN, mode
// 0700); a host directory is named by the drive that holds it.  On
// failure message names the directory.
APIRET DcdbIbmlanPath(DomainDb& db, const std::string& machine, const std::string& configured, std::string& serverPath,
                      std::string& message);
// The default IBMLAN data directory of this user (not made).
std::string DcdbDefaultIbmlanDir();
