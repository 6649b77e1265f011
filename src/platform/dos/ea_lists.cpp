// Extended attributes of the program: EA "N" is the host attribute
// "user.N" holding the EA's value as the program stores it (type word and
// data).  The private attribute of the stored bits is never one of them.
#include <cerrno>
#include <cstddef>

#include "platform/dos/dos_internal.h"

namespace {

// Packs EAs into the byte list that programs exchange, unpacks it, and moves EAs between such
// lists and host attributes. The list is a 4-byte total followed by entries: a 4-byte distance to
// the next entry, a flag byte, a name length byte, a 2-byte value length, the name, a zero byte
// and the value, numbers low byte first. ApplyFea2List parses a whole list before it writes
// anything, while ListProgramEas gets the names and leaves the values to ReadProgramEas. The host
// calls report failures through errno, which must be read before another call can change it.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[at + i];
  return v;
}

constexpr std::string_view USER_PREFIX = "user.";
constexpr size_t MAX_EA_VALUE = 65535;

}  // namespace

FEA2LIST Fea2ListBuild(const std::vector<FEA2>& eas) {
  FEA2LIST out(4, 0);
  size_t prevEntry = 0;
  for (size_t i = 0; i < eas.size(); ++i) {
    const FEA2& ea = eas[i];
    size_t nameLen = std::min<size_t>(ea.name.size(), 255);
    size_t valueLen = std::min<size_t>(ea.value.size(), MAX_EA_VALUE);
    size_t at = out.size();
    // A name of 2 and a value of 3 bytes take 8 + 2 + 1 + 3 = 14 bytes, padded to 16 when another
    // entry follows. The zero fill of resize supplies the name's terminator and the padding.
    size_t entry = 8 + nameLen + 1 + valueLen;
    size_t padded = (entry + 3) & ~static_cast<size_t>(3);
    out.resize(at + (i + 1 < eas.size() ? padded : entry), 0);
    Put32(out, at, 0);
    out[at + 4] = ea.fEA;
    out[at + 5] = static_cast<uint8_t>(nameLen);
    out[at + 6] = static_cast<uint8_t>(valueLen);
    out[at + 7] = static_cast<uint8_t>(valueLen >> 8);
    std::copy_n(ea.name.begin(), nameLen, out.begin() + static_cast<ptrdiff_t>(at + 8));
    std::copy_n(ea.value.begin(), valueLen, out.begin() + static_cast<ptrdiff_t>(at + 9 + nameLen));
    // The distance is known only once the next entry has its place, so it is patched in
    // afterwards; the last entry keeps 0.
    if (i) Put32(out, prevEntry, static_cast<uint32_t>(at - prevEntry));
    prevEntry = at;
  }
  Put32(out, 0, static_cast<uint32_t>(out.size()));
  return out;
}

// On false, eas may still hold the entries read before the bad one.
bool Fea2ListParse(const FEA2LIST& list, std::vector<FEA2>& eas) {
  eas.clear();
  if (list.size() < 4) return false;
  size_t total = Get32(list, 0);
  // The list may be shorter than its buffer; all further bounds go by total, and bytes after it
  // are ignored.
  if (total < 4 || total > list.size()) return false;
  size_t at = 4;
  while (at < total) {
    if (at + 8 > total) return false;
    uint32_t next = Get32(list, at);
    size_t nameLen = list[at + 5];
    size_t valueLen = list[at + 6] | (static_cast<size_t>(list[at + 7]) << 8);
    if (at + 9 + nameLen + valueLen > total) return false;
    FEA2 ea;
    ea.fEA = list[at + 4];
    ea.name.assign(reinterpret_cast<const char*>(&list[at + 8]), nameLen);
    ea.value.assign(list.begin() + static_cast<ptrdiff_t>(at + 9 + nameLen),
                    list.begin() + static_cast<ptrdiff_t>(at + 9 + nameLen + valueLen));
    eas.push_back(std::move(ea));
    if (next == 0) break;
    // The next entry must start past this one, which rules out overlaps and endless loops.
    if (next < 9 + nameLen + valueLen) return false;
    at += next;
  }
  return true;
}

namespace dosimpl {

bool ListProgramEas(const XattrTarget& t, std::vector<FEA2>& eas) {
  eas.clear();
  std::vector<std::string> names;
  if (!XattrList(t, names)) return errno == ENOTSUP;   // no EAs on this file system
  return ReadProgramEas(t, names, eas);
}

bool ReadProgramEas(const XattrTarget& t, const std::vector<std::string>& names, std::vector<FEA2>& eas) {
  eas.clear();
  for (const std::string& n : names) {
    if (!n.starts_with(USER_PREFIX) || IsPrivateEa(n)) continue;
    FEA2 ea;
    ea.name = HostToProgramName(std::string_view(n).substr(USER_PREFIX.size()));
    // The limit applies to the converted name, as its length must fit one byte.
    if (ea.name.empty() || ea.name.size() > 255) continue;
    if (!XattrGet(t, n, ea.value)) {
      if (errno == ENODATA) continue;   // removed meanwhile
      return false;
    }
    if (ea.value.size() > MAX_EA_VALUE) continue;   // not one an EA list can carry
    eas.push_back(std::move(ea));
  }
  return true;
}

uint32_t EaListSize(const std::vector<FEA2>& eas) {
  uint64_t size = 4;
  // Counts flag, two lengths and terminator (5 bytes) but neither distance nor padding: the 2 and
  // 3 byte example gives 14 in all, where Fea2ListBuild makes 18.
  for (const FEA2& ea : eas) size += 5 + ea.name.size() + ea.value.size();
  return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

// EAs are written one after another and not rolled back: those before a failing one stay changed.
APIRET ApplyFea2List(const XattrTarget& t, const FEA2LIST& list, uint32_t* oError) {
  std::vector<FEA2> eas;
  if (oError) *oError = 0;
  if (!Fea2ListParse(list, eas)) return ERROR_EA_LIST_INCONSISTENT;
  size_t offset = 4;
  for (const FEA2& ea : eas) {
    // Set before the checks, so every error return below points at the entry at fault.
    if (oError) *oError = static_cast<uint32_t>(offset);
    offset += (8 + ea.name.size() + 1 + ea.value.size() + 3) & ~static_cast<size_t>(3);
    if (ea.name.empty()) return ERROR_INVALID_EA_NAME;
    for (char c : ea.name) {
      if (static_cast<uint8_t>(c) < 0x20) return ERROR_INVALID_EA_NAME;
    }
    std::string hostName = std::string(USER_PREFIX) + ProgramToHostName(ea.name);
    if (IsPrivateEa(hostName)) return ERROR_INVALID_EA_NAME;
    // An empty value deletes the EA; deleting one that is not there succeeds.
    bool ok = ea.value.empty() ? XattrRemove(t, hostName) : XattrSet(t, hostName, ea.value);
    if (ok) continue;
    switch (errno) {
      case ENOTSUP: return ERROR_EAS_NOT_SUPPORTED;
      // Caught here because ErrnoToRc would call ENOSPC and EDQUOT a full disk.
      case ENOSPC: case E2BIG: case ERANGE: case EDQUOT: return ERROR_EAS_DIDNT_FIT;
      default: return ErrnoToRc(errno);
    }
  }
  if (oError) *oError = 0;
  return NO_ERROR;
}

}  // namespace dosimpl
