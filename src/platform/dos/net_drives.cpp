// DosFSAttach: drive letters attached to shares of the LAN service.
//
// The file service keeps only the letter and the network name; the use
// itself (the session and connection on the server) belongs to the LAN
// service, which registers itself as the requester.  Every path of an
// attached drive asks the requester for the share's directory, so a use
// the server ended, a share deleted or a right taken away is seen at the
// next operation.
#include <atomic>

#include "platform/dos/dos_internal.h"

namespace {

std::atomic<const NetRequesterHooks*> requester{nullptr};

// "X:" (also "x:" or "X:\") to the drive number; 0 for anything else.
uint32_t DriveOfDevice(std::string_view device) {
  if (device.size() < 2 || device[1] != ':' || (device.size() > 2 && device.substr(2) != "\\")) return 0;
  char c = static_cast<char>(dosimpl::FoldCase(static_cast<uint8_t>(device[0])));
  if (c < 'A' || c > 'Z') return 0;
  return static_cast<uint32_t>(c - 'A' + 1);
}

bool IsLanDriver(std::string_view fsd) {
  return fsd.size() == 3 && dosimpl::EqualFolded(fsd, "LAN");
}

bool ValidNetPart(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || c == '\\' || c == '/' || c == '*' || c == '?') return false;
  }
  return part != "." && part != "..";
}

// The attach data: a count of 1, then "\\SERVER\SHARE" with its zero byte.
APIRET ParseAttachData(const void* data, uint32_t cbData, std::string& server, std::string& share) {
  if (!data || cbData < 3) return ERROR_INVALID_PARAMETER;
  const auto* p = static_cast<const uint8_t*>(data);
  if ((p[0] | (p[1] << 8)) != 1) return ERROR_INVALID_PARAMETER;
  std::string name;
  uint32_t i = 2;
  for (; i < cbData && p[i] != 0; ++i) name += static_cast<char>(p[i]);
  if (i == cbData) return ERROR_INVALID_PARAMETER;   // no zero byte inside the data
  for (char& c : name)
    if (c == '/') c = '\\';
  while (name.size() > 2 && name.back() == '\\') name.pop_back();
  if (name.size() < 5 || name[0] != '\\' || name[1] != '\\') return ERROR_BAD_NETPATH;
  std::string_view rest = std::string_view(name).substr(2);
  size_t cut = rest.find('\\');
  if (cut == std::string_view::npos) return ERROR_BAD_NETPATH;
  server = std::string(rest.substr(0, cut));
  share = std::string(rest.substr(cut + 1));
  if (!ValidNetPart(server) || !ValidNetPart(share)) return ERROR_BAD_NETPATH;
  return NO_ERROR;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(dosimpl::FoldCase(static_cast<uint8_t>(c)));
  return s;
}

}  // namespace

namespace dosimpl {
const NetRequesterHooks* NetRequester() { return requester.load(); }
}  // namespace dosimpl

void DosSetNetRequester(const NetRequesterHooks* hooks) { requester = hooks; }

APIRET DosFSAttach(std::string_view device, std::string_view fsdName, const void* data, uint32_t cbData, uint32_t flag) {
  using namespace dosimpl;
  if (flag != FS_ATTACH && flag != FS_DETACH && flag != FS_DETACH_FORCE) return ERROR_INVALID_PARAMETER;
  uint32_t drive = DriveOfDevice(device);
  if (drive == 0) return ERROR_INVALID_DRIVE;
  if (!IsLanDriver(fsdName)) return ERROR_INVALID_FSD_NAME;
  std::string letter = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
  const NetRequesterHooks* hooks = NetRequester();

  if (flag == FS_DETACH || flag == FS_DETACH_FORCE) {
    DriveInfo d;
    if (!GetDrive(drive, d) || !d.remote) return ERROR_INVALID_DRIVE;
    if (flag == FS_DETACH_FORCE) EndHandlesOnDrive(drive);
    if (HandlesOpenOnDrive(drive)) return ERROR_DEVICE_IN_USE;
    // Without the LAN service there is no use left to end.
    if (hooks && hooks->detach)
      if (APIRET rc = hooks->detach(letter)) return rc;
    return RemoveRemoteDrive(drive) ? NO_ERROR : ERROR_INVALID_DRIVE;
  }

  std::string server, share;
  if (APIRET rc = ParseAttachData(data, cbData, server, share)) return rc;
  if (!hooks || !hooks->attach || !hooks->resolve) return ERROR_INVALID_FSD_NAME;
  DriveInfo existing;
  if (GetDrive(drive, existing)) return DRIVE_ALREADY_ASSIGNED;
  server = Upper(server);
  share = Upper(share);
  if (APIRET rc = hooks->attach(letter, server, share)) return rc;
  if (!AddRemoteDrive(drive, server, share)) {
    // Taken meanwhile by another thread: the use just made goes again.
    if (hooks->detach) hooks->detach(letter);
    return DRIVE_ALREADY_ASSIGNED;
  }
  return NO_ERROR;
}
