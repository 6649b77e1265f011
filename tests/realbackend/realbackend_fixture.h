// The backends of the conformance suite behind the LAN seam: a fresh
// embedded domain (\\SRV1) and, where the test servers run, the classic
// PDC (\\PDC1) and the AD DC (\\KDC1) through keldar-smb.  The real ones
// are found through scripts/realbackends.sh's state directory
// (KBK_STATE_DIR, else /run/kbk-realbackends) and must be reached from
// the client namespace: ip netns exec kbk-cli ctest -L realbackend.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/embedded/embedded_domain.h"
#include "platform/embedded/embedded_switches.h"
#include "platform/lan/lan_util.h"
#include "platform/samba/samba_backend.h"

enum class Kind { Embedded, Nt4, Ad };

inline const char* KindName(Kind k) { return k == Kind::Embedded ? "Embedded" : k == Kind::Nt4 ? "ClassicPdc" : "AdDc"; }

// One server as the tests address it.
struct Target {
  Kind kind;
  std::string server;     // "\\\\NAME"
  std::string host;       // address for clients; "" for the embedded domain
  std::string domain;
  std::string shareDir;   // a directory on the server for a new share
  std::string share;      // a share a client may open files on
  std::string sharePath;  // that share's directory as the server names it
  std::string shareHost;  // and as this machine reaches it
  std::string admin;      // the administrator account the backend uses
};

inline std::string StateDir() {
  const char* s = std::getenv("KBK_STATE_DIR");
  return s && *s ? s : "/run/kbk-realbackends";
}

// The server-side path of a host directory as Samba shows it.
inline std::string ServerPath(const std::string& hostDir) {
  std::string p = "C:" + hostDir;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The workstation's logon as user@domain ("@" when nobody is logged on).
inline std::string WorkstationLogon() {
  WKSTA_INFO_10 w;
  uint32_t avail = 0;
  EXPECT_EQ(NetWkstaGetInfo("", 10, 4096, w, avail), 0u);
  return w.wki10_username + "@" + w.wki10_logon_domain;
}

// The backends, made once per test binary: the embedded domain in a
// temporary directory, the real servers as configured by the script.
class Backends {
 public:
  static Backends& Get() {
    static Backends b;
    return b;
  }
  // The target of a kind, or nullptr with why it cannot run.
  const Target* For(Kind k, std::string& why) {
    if (k == Kind::Embedded) return &embedded_;
    why = realWhy_;
    if (!realWhy_.empty()) return nullptr;
    return k == Kind::Nt4 ? &nt4_ : &ad_;
  }
  std::shared_ptr<EmbeddedDomain> domain;
  std::string dir;
  std::string password;   // the real servers' administrator password
  static constexpr const char* ADMIN_PW = "ADM1NPW";

  std::shared_ptr<EmbeddedDomain> OpenAs(const std::string& computer) {
    DomainOpenConfig cfg;
    cfg.database = dir + "/domain.db";
    cfg.computerName = computer;
    cfg.loginUser = "admin";
    cfg.domainName = "TESTDOM";
    cfg.drives = {{'C', dir + "/c"}};
    APIRET rc = 0;
    std::string msg;
    return EmbeddedDomain::Open(cfg, rc, msg);
  }

 private:
  Backends() {
    EmbeddedResetSwitches();
    EmbeddedTestSwitches().logonFailureDelayMs = 0;
    UseEmbeddedDomain();
    char tmpl[] = "/tmp/keldar-conf-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    dir = tmpl;
    std::filesystem::create_directories(dir + "/c/data");
    std::filesystem::create_directories(dir + "/c/more");
    domain = OpenAs("SRV1");
    if (!domain || domain->NetUserPasswordSet("", "ADMIN", "", ADMIN_PW) != 0) std::abort();
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    if (domain->NetWkstaSetUID2("", "ADMIN", ADMIN_PW, WKSTA_FORCE, 4096, info, avail) != 0) std::abort();
    SHARE_INFO_2 data;
    data.shi2_netname = "DATA";
    data.shi2_path = "C:\\DATA";
    domain->NetShareAdd("", data, 4096);
    embedded_ = {Kind::Embedded, "\\\\SRV1", "", "TESTDOM", "C:\\MORE", "DATA", "C:\\DATA", dir + "/c/data", "ADMIN"};

    std::string state = StateDir();
    std::string creds = state + "/credentials";
    nt4_ = {Kind::Nt4, "\\\\PDC1", "10.77.1.1", "KBKNT4", ServerPath(state + "/nt4/data"), "public",
            ServerPath(state + "/nt4/data/public"), state + "/nt4/data/public", "root"};
    ad_ = {Kind::Ad, "\\\\KDC1", "10.77.2.1", "KBKAD", ServerPath(state + "/ad/t"), "public",
           ServerPath(state + "/ad/t/share"), state + "/ad/t/share", "Administrator"};
    SambaConfig cfg;
    cfg.helper = KELDAR_SMB_PATH;
    cfg.timeoutMs = 8000;
    cfg.servers.push_back({"PDC1", nt4_.host, nt4_.domain, nt4_.admin, creds});
    cfg.servers.push_back({"KDC1", ad_.host, ad_.domain, ad_.admin, creds});
    LanSetBackends({SambaBackendOpen(cfg), domain});
    std::string message;
    if (access(creds.c_str(), F_OK) != 0) {
      realWhy_ = "the test servers are not up (no " + creds + "): run `sudo bash scripts/realbackends.sh up`, then "
                 "`sudo ip netns exec kbk-cli ctest -L realbackend`";
    } else if (access(KELDAR_SMB_PATH, X_OK) != 0) {
      realWhy_ = "keldar-smb was not built (samba-dev missing)";
    } else if (SambaReadCredentials(creds, password, message) != 0) {
      realWhy_ = message;
    } else {
      SERVER_INFO_2 s;
      uint32_t avail2 = 0;
      APIRET rc = NetServerGetInfo("\\\\PDC1", 2, 4096, s, avail2);
      if (rc != 0)
        realWhy_ = "the test servers do not answer here (error " + std::to_string(rc) +
                   "): run the suite inside the client namespace, `ip netns exec kbk-cli ctest -L realbackend`";
    }
  }
  ~Backends() {
    LanSetBackends({});
    domain.reset();
    std::filesystem::remove_all(dir);
  }
  Target embedded_, nt4_, ad_;
  std::string realWhy_;
};

// A directory NAME with a file f.txt and a directory SUB in the target's
// share (t.shareHost + "/" + name on this machine): made by the server's
// administrator through SMB on a real server, so that they get the
// descriptors the server gives new objects.  0, or why it failed.
inline int MakeTree(const Target& t, const std::string& name) {
  if (t.kind == Kind::Embedded) {
    std::filesystem::create_directories(t.shareHost + "/" + name + "/SUB");
    std::ofstream(t.shareHost + "/" + name + "/f.txt") << "data";
    return 0;
  }
  int in[2];
  if (pipe2(in, O_CLOEXEC)) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  std::string script = std::string(KELDAR_SOURCE_DIR) + "/tests/realbackend/make_tree.py";
  std::string conf = StateDir() + "/client.conf";
  std::vector<std::string> args{"/usr/bin/python3", "-s", "-E", script, conf, t.host, t.domain, t.admin, t.share, name};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  extern char** environ;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  std::string line = Backends::Get().password + "\n";
  bool sent = write(in[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(in[1]);
  int st = -1;
  if (pid > 0) waitpid(pid, &st, 0);
  return sent && pid > 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class Conformance : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    std::string why;
    t = Backends::Get().For(GetParam(), why);
    if (!t) GTEST_SKIP() << KindName(GetParam()) << " skipped: " << why;
  }
  bool Real() const { return t->kind != Kind::Embedded; }
  // The value of the table's column for this backend.
  template <typename V>
  V Pick(V embedded, V nt4, V ad) const {
    return t->kind == Kind::Embedded ? embedded : t->kind == Kind::Nt4 ? nt4 : ad;
  }
  static APIRET AddUser(const Target& t, const std::string& name, const std::string& pw, uint16_t flags = UF_SCRIPT) {
    USER_INFO_2 u;
    u.usri2_name = name;
    u.usri2_password = pw;
    u.usri2_flags = flags;
    u.usri2_comment = "conformance";
    u.usri2_full_name = "Test " + name;
    return NetUserAdd(t.server, u, 4096);
  }
  const Target* t = nullptr;
};

// A client of a real server holding one file open on a share (the
// python client beside this header), or a second embedded workstation.
class Client {
 public:
  Client(const Target& t, const std::string& user, const std::string& pw, const std::string& file) {
    if (t.kind == Kind::Embedded) {
      ws_ = Backends::Get().OpenAs("WS2");
      std::ofstream(Backends::Get().dir + "/c/data/" + file) << "held";
      USER_LOGON_INFO_1 info;
      uint32_t avail = 0;
      std::string host;
      rc_ = ws_ ? ws_->NetWkstaSetUID2("", user, pw, WKSTA_FORCE, 4096, info, avail) : NERR_InternalError;
      if (!rc_) rc_ = ws_->ResolveUnc("SRV1", t.share, host);
      if (!rc_) rc_ = ws_->OpenFileAdd("SRV1", t.share, file, PERM_FILE_READ | PERM_FILE_WRITE, fileId_);
      return;
    }
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::string script = std::string(KELDAR_SOURCE_DIR) + "/tests/realbackend/hold_open.py";
    std::string conf = StateDir() + "/client.conf";
    std::vector<std::string> args{"/usr/bin/python3", "-s", "-E", script, conf, t.host, t.domain, user, t.share, file};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    extern char** environ;
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    std::string line = pw + "\n";
    if (write(toChild_, line.data(), line.size()) < 0) rc_ = NERR_InternalError;
    std::string got;
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (got.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 && read(out[0], &c, 1) == 1) got += c;
    close(out[0]);
    rc_ = got == "ready\n" ? NO_ERROR : NERR_InternalError;
    said_ = got;
  }
  ~Client() {
    if (toChild_ >= 0) close(toChild_);
    if (pid_ > 0) {
      int st = 0;
      waitpid(pid_, &st, 0);
    }
  }
  APIRET rc() const { return rc_; }
  const std::string& said() const { return said_; }
  bool StillOpen() { return ws_ && ws_->OpenFileStillOpen("SRV1", fileId_); }

 private:
  std::shared_ptr<EmbeddedDomain> ws_;
  uint32_t fileId_ = 0;
  pid_t pid_ = -1;
  int toChild_ = -1;
  APIRET rc_ = NERR_InternalError;
  std::string said_;
};
