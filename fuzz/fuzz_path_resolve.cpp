// The path resolver and the name codec: any program path against drive C:
// (a temporary directory with a few entries) and any other drive letter, and
// any host name through the codec and back.
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "platform/dos/dos.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {
std::string Root;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Root = FuzzTempDir();
  std::filesystem::create_directories(Root + "/Data/sub");
  std::filesystem::create_directories(Root + "/data2");
  std::ofstream(Root + "/Data/File.txt") << "x";
  std::ofstream(Root + "/Data/\xc3\xa4rger.txt") << "x";   // a name with a CP437 letter
  std::ofstream(Root + "/Data/\xe2\x82\xac.txt") << "x";   // one without: a stand-in
  std::filesystem::create_symlink("/", Root + "/Data/out");
  FUZZ_SETUP(DosConfigureDrives({{'C', Root}}) == NO_ERROR);
  DosSetDefaultDisk(3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const std::string path(in.Part());

  Resolved r;
  const APIRET rc = ResolvePath(path, mode & 1 ? LastPart::Create : LastPart::Lookup, r);
  if (rc == NO_ERROR && r.drive == 3) {
    // A path of a drive never leads out of its root.
    FUZZ_CHECK(r.host.compare(0, Root.size(), Root) == 0);
    FUZZ_CHECK(!r.program.empty());
  }
  Resolved dir;
  std::string pattern;
  ResolveDirAndPattern(path, dir, pattern);

  // A name is shown the same way every time, and what is shown turns back
  // into the host name (a stand-in through the names this process showed),
  // or, for a stand-in that another shown name reads like, into its own text.
  const std::string host(in.Rest());
  const std::string shown = HostToProgramName(host);
  FUZZ_CHECK(HostToProgramName(host) == shown);
  const std::string back = ProgramToHostName(shown);
  FUZZ_CHECK(back == host || (NeedsStandIn(host) && back == Cp437ToUtf8(shown)));
  FUZZ_CHECK(NeedsStandIn(host) == (shown != host && Cp437ToUtf8(shown) != host));
  FUZZ_CHECK(EqualFolded(shown, shown));
  ValidNewName(path);
  HostToProgramPath(host);
  return 0;
}
