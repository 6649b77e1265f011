// The NET command language of keldar-net: any line is split into words and
// run as the administrator against a real embedded domain in a temporary
// directory.  The domain keeps what earlier inputs did, as a server would.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/netcmd/net_command.h"

namespace {
std::shared_ptr<EmbeddedDomain> Domain;
std::string Dir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Dir = FuzzTempDir();
  std::filesystem::create_directories(Dir + "/c/data");
  DomainOpenConfig cfg;
  cfg.database = Dir + "/domain.db";
  cfg.computerName = "SRV1";
  cfg.loginUser = "admin";
  cfg.domainName = "FUZZDOM";
  cfg.drives = {{'C', Dir + "/c"}};
  APIRET rc = 0;
  std::string msg;
  Domain = EmbeddedDomain::Open(cfg, rc, msg);
  FUZZ_SETUP(Domain);
  FUZZ_SETUP(Domain->NetUserPasswordSet("", "ADMIN", "", "ADM1NPW") == NO_ERROR);
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  FUZZ_SETUP(Domain->NetWkstaSetUID2("", "ADMIN", "ADM1NPW", WKSTA_FORCE, 4096, info, avail) == NO_ERROR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const std::string line(in.Part());
  const std::string password(in.Part());
  std::vector<std::string> words;
  if (!NetCommandSplit(line, words)) return 0;
  for (const std::string& w : words) FUZZ_CHECK(!w.empty() || line.find('"') != std::string::npos);
  // Never log the administrator off, nor lock it out: later inputs need it.
  for (const std::string& w : words) {
    std::string upper;
    for (char c : w) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (upper.find("ADMIN") != std::string::npos || upper == "LOGOFF" || upper == "LOGON" ||
        upper == "OPEN" || upper.find("PASSWORD") != std::string::npos)
      return 0;
  }
  NetCommandIo io;
  io.readPassword = [&password](const std::string&, std::string& pw) {
    pw = password;
    return true;
  };
  std::string out;
  NetCommandRun(*Domain, words, io, out);
  return 0;
}
