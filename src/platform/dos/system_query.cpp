// The host facts of the system information box and the application type.
#include "platform/dos/system_query.h"

#include "platform/dos/dos_internal.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Reads facts about the host and about program files, each query on its own with no shared state.
// Kernel version, character set and swap come from the C library and /proc. The application type
// is judged from a file's first 20 bytes, helped by its name, and the program directories are
// derived from the running binary's link. Pointer results are checked for null first.
APIRET DosQueryKernelLevel(uint32_t* major, uint32_t* minor) {
  if (!major || !minor) return ERROR_INVALID_PARAMETER;
  struct utsname u {};
  if (uname(&u) != 0) return ERROR_INVALID_FUNCTION;
  char* end = nullptr;
  *major = static_cast<uint32_t>(std::strtoul(u.release, &end, 10));
  *minor = (end && *end == '.') ? static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10)) : 0;
  return NO_ERROR;
}

APIRET DosQueryTerminalCharset(std::string& name) {
  const char* set = nl_langinfo(CODESET);
  // A missing or empty name becomes ASCII, so the caller gets a usable name in any case.
  name = set != nullptr && *set ? set : "ASCII";
  return NO_ERROR;
}

APIRET DosQuerySwapInUse(uint64_t* bytes) {
  if (!bytes) return ERROR_INVALID_PARAMETER;
  *bytes = 0;
  std::ifstream in("/proc/swaps");
  // A swap list that cannot be opened counts as no swap, not as an error.
  if (!in) return NO_ERROR;
  std::string line;
  std::getline(in, line);  // the column titles
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, type;
    uint64_t size = 0, used = 0;
    // The kernel lists KiB: 512 used adds 524288 bytes. A line without all four fields is skipped.
    if (fields >> file >> type >> size >> used) *bytes += used * 1024;
  }
  return NO_ERROR;
}

APIRET DosQueryFileAppType(std::string_view path, uint32_t* flags) {
  if (!flags) return ERROR_INVALID_PARAMETER;
  *flags = 0;
  HFILE h = 0;
  uint32_t action = 0;
  if (APIRET rc = DosOpen(path, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr))
    return rc;
  uint8_t head[20] = {};
  uint32_t got = 0;
  APIRET rc = DosRead(h, head, sizeof head, &got);
  // Closed before the read's code is tested, so a failed read leaves no handle open.
  DosClose(h);
  if (rc) return rc;
  if (got >= 20 && std::memcmp(head, "\x7f" "ELF", 4) == 0) {
    // The type is read low byte first: bytes 3 and 0 give 3, ET_DYN. Bytes 16 and 17 are why a
    // shorter file is not taken as ELF.
    const uint16_t type = static_cast<uint16_t>(head[16] | (head[17] << 8));
    // A position-independent executable is ET_DYN too; a library's name
    // says which it is.
    const bool library = type == 3 && path.find(".so") != std::string_view::npos;
    *flags = library ? FAPPTYP_DLL : FAPPTYP_WINDOWCOMPAT;
    if (head[4] == 1) *flags |= FAPPTYP_32BIT;
  } else if (got >= 2 && head[0] == '#' && head[1] == '!') {
    *flags = FAPPTYP_WINDOWCOMPAT;
  } else if (got >= 2 && head[0] == 'M' && head[1] == 'Z') {
    *flags = FAPPTYP_DOS;
  }
  return NO_ERROR;
}

APIRET DosQueryProgramDirectories(std::vector<std::string>& dirs) {
  dirs.clear();
  char buf[PATH_MAX];
  // readlink writes no terminator, so the string is built from the length n.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ERROR_FILE_NOT_FOUND;
  std::string exe(buf, static_cast<size_t>(n));
  std::string dir = exe.substr(0, exe.rfind('/'));
  if (dir.empty()) dir = "/";
  // /usr/bin/app gives /usr/bin and the parent /usr. For /bin the parent is empty, and the data
  // directory becomes /share/keldar.
  std::string parent = dir.substr(0, dir.rfind('/'));
  for (const std::string& host : {dir, parent + "/share/keldar"}) {
    struct stat st {};
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    std::string program = dosimpl::HostToProgramPath(host);
    if (!program.empty()) dirs.push_back(program);
  }
  return NO_ERROR;
}
