/*
 * Asks servers small questions through single NET API calls, and turns names and paths as the user
 * knows them into server names and server-local paths. The Query helpers copy fields out of the
 * returned record only after a successful call. ResolveServerPath uses QuerySharePath to translate
 * both UNC paths and redirected drives, then joins the remaining directories by name.
 * ApplyServerNickname puts its result through NetServerName, so nicknames and typed names meet the
 * same checks.
 */
#include "net/net_query.h"

#include <vector>

#include "core/runtime/config.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t WKSTA_BUFFER = 4000;
constexpr uint32_t VERSION_BUFFER = 4096;
constexpr uint32_t COMMENT_BUFFER = 2000;
constexpr uint32_t SHARE_BUFFER = 65000;
constexpr uint32_t USE_BUFFER = 8196;
// A nickname value is read whole, so that one too long for a server name
// is refused instead of cut.
constexpr int NICKNAME_VALUE_MAX = 1024;

std::string Trimmed(std::string_view text) { return TrimLeft(TrimRight(text)); }

bool IsUnc(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

// Appends the components of dir to root: "." is dropped and ".." takes
// back the last component added, never one of root's own.
std::string JoinResolved(std::string root, std::string_view dir) {
  // With root "C:\DATA", the dir "A\.\B\..\C" gives "C:\DATA\A\C" and "..\..\X" gives "C:\DATA\X".
  if (root.empty() || root.back() != '\\') root += '\\';
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets an empty dir or a trailing separator produce one last empty part, which is
  // skipped; start then moves past the end and the loop stops.
  while (start <= dir.size()) {
    size_t end = dir.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dir.size();
    std::string_view part = dir.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  std::string out = root;
  for (const std::string& p : parts) out += p + '\\';
  // The trailing backslash goes except at a drive root ("C:\").
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

APIRET QueryWkstaString(std::string_view target, int selector, std::string& out) {
  WKSTA_INFO_10 info;
  uint32_t avail = 0;
  APIRET rc = NetWkstaGetInfo(target, 10, WKSTA_BUFFER, info, avail);
  if (rc != NO_ERROR) return rc;
  // A selector outside these four leaves out unchanged and still returns NO_ERROR.
  switch (selector) {
    case WKSTA_USER_NAME: out = info.wki10_username; break;
    case WKSTA_COMPUTER_NAME: out = info.wki10_computername; break;
    case WKSTA_LOGON_DOMAIN: out = info.wki10_logon_domain; break;
    case WKSTA_LAN_GROUP: out = info.wki10_langroup; break;
    default: break;
  }
  return NO_ERROR;
}

APIRET QueryRequesterVersion(std::string_view target, int& major, int& minor) {
  WKSTA_INFO_10 info;
  uint32_t avail = 0;
  // Cleared before the call, so a failure cannot leave the caller's old numbers looking like an
  // answer.
  major = minor = 0;
  APIRET rc = NetWkstaGetInfo(target, 10, VERSION_BUFFER, info, avail);
  if (rc != NO_ERROR) return rc;
  major = info.wki10_ver_major;
  minor = info.wki10_ver_minor;
  return NO_ERROR;
}

APIRET QueryServerVersion(std::string_view target, int& major, int& minor, uint32_t& type, std::string* text) {
  SERVER_INFO_2 info;
  uint32_t avail = 0;
  major = minor = 0;
  type = 0;
  if (text != nullptr) text->clear();
  APIRET rc = NetServerGetInfo(target, 2, VERSION_BUFFER, info, avail);
  if (rc != NO_ERROR) return rc;
  // A raw major of 0x24 gives 4, so with minor 0 the text reads "4.0".
  major = info.sv2_version_major & 0x0F;
  minor = info.sv2_version_minor;
  type = info.sv2_type;
  if (text != nullptr) *text = std::to_string(major) + "." + std::to_string(minor);
  return NO_ERROR;
}

APIRET QueryUserComment(std::string_view target, std::string_view user, std::string& out) {
  USER_INFO_10 info;
  uint32_t avail = 0;
  out.clear();
  APIRET rc = NetUserGetInfo(target, user, COMMENT_BUFFER, info, avail);
  if (rc == NO_ERROR) out = info.usri10_usr_comment;
  return rc;
}

APIRET QueryGroupComment(std::string_view target, std::string_view group, std::string& out) {
  GROUP_INFO_1 info;
  uint32_t avail = 0;
  out.clear();
  APIRET rc = NetGroupGetInfo(target, group, COMMENT_BUFFER, info, avail);
  if (rc == NO_ERROR) out = info.grpi1_comment;
  return rc;
}

APIRET QuerySharePath(std::string_view target, std::string_view netname, std::string& out) {
  SHARE_INFO_2 info;
  uint32_t avail = 0;
  APIRET rc = NetShareGetInfo(target, netname, SHARE_BUFFER, info, avail);
  if (rc != NO_ERROR) {
    // The box is shown here, so callers in this file only pass the code on.
    ReportError(rc, "NetShareGetInfo()");
    return rc;
  }
  out = info.shi2_path;
  return NO_ERROR;
}

// A UNC path is settled by its share alone. Otherwise root comes from the drive and dir from the
// path or the drive's current directory, and the two are joined at the end. In that second part
// most failures are noted in last and the work goes on, so localPath can be filled although the
// returned code is not 0.
APIRET ResolveServerPath(std::string& server, std::string_view path, std::string& localPath) {
  localPath.clear();
  if (IsUnc(path)) {
    // The search starts after the leading "\\": "\\SRV\DATA\A\B" splits into server "\\SRV",
    // netname "DATA" and rest "A\B". Without a third backslash the whole path is the server and
    // the netname is empty.
    size_t third = path.find('\\', 2);
    server = std::string(path.substr(0, third));
    std::string_view after = third == std::string_view::npos ? std::string_view() : path.substr(third + 1);
    size_t end = after.find('\\');
    std::string_view netname = after.substr(0, end);
    std::string_view rest = end == std::string_view::npos ? std::string_view() : after.substr(end + 1);
    std::string share;
    if (APIRET rc = QuerySharePath(server, netname, share)) return rc;
    // For a share at C:\DATA, "\\SRV\DATA" gives "C:\DATA\", but "\\SRV\DATA\A" gives "C:\DATA\A"
    // without a closing backslash.
    if (rest.empty()) {
      // The share itself: its path as a directory, with its "\".
      localPath = share;
      if (localPath.empty() || localPath.back() != '\\') localPath += '\\';
      return NO_ERROR;
    }
    localPath = JoinResolved(share, rest);
    return NO_ERROR;
  }

  APIRET last = NO_ERROR;
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  char letter = 0;
  if (hasDrive) {
    letter = static_cast<char>(UpperChar(static_cast<uint8_t>(path[0])));
  } else {
    uint32_t drive = 0, logical = 0;
    if (APIRET rc = DosQueryCurrentDisk(&drive, &logical)) return rc;
    // Drives are numbered from 1, so 3 gives 'C'; the current-directory call below turns the
    // letter back into that number.
    letter = static_cast<char>('A' + drive - 1);
  }
  const std::string driveName = std::string(1, letter) + ":";

  std::string root;
  FSQBUFFER2 attach;
  APIRET rc = DosQueryFSAttach(driveName, 0, FSAIL_QUERYNAME, attach);
  // On failure root stays empty and server keeps the caller's value, so the function ends below
  // with the code and no localPath.
  if (rc != NO_ERROR) {
    last = rc;
  } else if (attach.iType != FSAT_REMOTEDRV) {
    server.clear();
    root = driveName + "\\";
  } else {
    USE_INFO_0 use;
    uint32_t avail = 0;
    rc = NetUseGetInfo("", driveName, USE_BUFFER, use, avail);
    if (rc != NO_ERROR) {
      ReportError(rc, driveName);
      last = rc;
    } else {
      // The last backslash separates server and share: "\\SRV\DATA" is cut at index 5 into "\\SRV"
      // and "DATA".
      size_t cut = use.ui0_remote.rfind('\\');
      server = use.ui0_remote.substr(0, cut);
      std::string share;
      rc = QuerySharePath(server, cut == std::string::npos ? std::string() : use.ui0_remote.substr(cut + 1), share);
      if (rc != NO_ERROR) last = rc;
      else root = share;
    }
  }

  // The directory part: after a leading "\" or "X:\", else relative to
  // the current directory of the drive.
  std::string dir;
  std::string_view tail = hasDrive ? path.substr(2) : path;
  if (!tail.empty() && (tail[0] == '\\' || tail[0] == '/')) {
    dir = std::string(tail.substr(1));
  } else {
    std::string current;
    rc = DosQueryCurrentDir(static_cast<uint32_t>(letter - 'A' + 1), current);
    if (rc != NO_ERROR) last = rc;
    // The current directory comes without drive or leading backslash and is empty at the root.
    // With "A\B" current on C:, "C:X" gives "A\B\X"; for a bare "C:" the trailing backslash is
    // dropped in the join.
    dir = current.empty() ? std::string(tail) : current + "\\" + std::string(tail);
  }
  if (root.empty()) return last;
  localPath = JoinResolved(root, dir);
  return last;
}

APIRET NetServerName(std::string_view given, std::string& bare) {
  std::string name = Trimmed(given);
  // At most two backslashes are taken off, so "\SRV" and "\\SRV" both give "SRV", while a third
  // one stays and is refused below.
  size_t lead = 0;
  while (lead < 2 && lead < name.size() && name[lead] == '\\') ++lead;
  name.erase(0, lead);
  if (name.size() > SERVER_NAME_MAX) return NERR_InvalidComputer;
  // Read as unsigned, so characters above 0x7F do not turn negative and count as control
  // characters.
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7F || c == '\\' || c == '/') return NERR_InvalidComputer;
  bare = std::move(name);
  return NO_ERROR;
}

APIRET ApplyServerNickname(std::string& server, bool report) {
  std::string name = Trimmed(server);
  // Goes in as the name to look up and comes back as the nickname's value; name keeps the original
  // for the message.
  std::string value = name;
  bool isNickname = NicknameFor(value, NICKNAME_VALUE_MAX) == 0;
  std::string candidate = name;
  if (isNickname) {
    // A network path stands for its server.
    candidate = Trimmed(value);
    // Skipping the leading "\\" makes the search find the end of the server: "\\SRV\DATA" is cut
    // to "\\SRV", and NetServerName then removes the backslashes.
    size_t start = IsUnc(candidate) ? 2 : 0;
    size_t end = candidate.find('\\', start);
    if (end != std::string::npos) candidate.resize(end);
  }
  // A separate result, so that server changes only after every check has passed.
  std::string bare;
  // A nickname that names no server never means this workstation.
  if (NetServerName(candidate, bare) != NO_ERROR || (isNickname && bare.empty())) {
    if (report) ReportError(NERR_InvalidComputer, isNickname ? name + " = " + Trimmed(value) : name);
    return NERR_InvalidComputer;
  }
  server = std::move(bare);
  return NO_ERROR;
}
