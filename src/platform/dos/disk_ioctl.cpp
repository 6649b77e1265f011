// The disk IOCtls on a floppy image opened for direct access.  The image's
// boot sector is its BIOS parameter block; sectors are addressed as the
// drive would address them, by head, cylinder and sector number.
#include "platform/dos/disk_ioctl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

// The image behind a direct-access handle: its descriptor, and whether it
// was opened for writing.  False for every other handle.
bool ImageHandle(HFILE h, int& fd, bool& writable) {
  std::string host;
  if (!HandleFile(h, fd, host, writable)) return false;
  for (uint32_t drive : {1u, 2u}) {
    DriveInfo d;
    if (GetDrive(drive, d) && d.image && d.root == host) return true;
  }
  return false;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The boot sector's parameter block, checked for a FAT12 medium that the
// image holds whole.
APIRET ReadParameters(int fd, BIOSPARAMETERBLOCK& b) {
  uint8_t s[64];
  ssize_t n = pread(fd, s, sizeof s, 0);
  if (n < 0) return ERROR_READ_FAULT;
  if (n < static_cast<ssize_t>(sizeof s)) return ERROR_NOT_DOS_DISK;
  b.usBytesPerSector = U16(s + 11);
  b.bSectorsPerCluster = s[13];
  b.usReservedSectors = U16(s + 14);
  b.cFATs = s[16];
  b.cRootEntries = U16(s + 17);
  b.cSectors = U16(s + 19);
  b.bMedia = s[21];
  b.usSectorsPerFAT = U16(s + 22);
  b.usSectorsPerTrack = U16(s + 24);
  b.cHeads = U16(s + 26);
  b.cHiddenSectors = U32(s + 28);
  b.cLargeSectors = U32(s + 32);
  const uint32_t bps = b.usBytesPerSector;
  if (bps < 512 || bps > 4096 || !PowerOfTwo(bps) || !PowerOfTwo(b.bSectorsPerCluster) ||
      b.usReservedSectors == 0 || b.cFATs == 0 || b.cFATs > 2 || b.cRootEntries == 0 ||
      (b.cRootEntries * 32u) % bps != 0 || b.usSectorsPerFAT == 0 || b.usSectorsPerTrack == 0 ||
      b.usSectorsPerTrack > 64 || b.cHeads == 0 || b.bMedia < 0xF0)
    return ERROR_NOT_DOS_DISK;
  // A floppy has the 16-bit sector count; a large count means a bigger medium.
  const uint32_t total = b.cSectors;
  const uint32_t meta = b.usReservedSectors + b.cFATs * b.usSectorsPerFAT + b.cRootEntries * 32u / bps;
  if (total == 0 || total <= meta) return ERROR_NOT_DOS_DISK;
  const uint32_t clusters = (total - meta) / b.bSectorsPerCluster;
  // FAT12: fewer than 4085 clusters, and a FAT long enough for all of them.
  if (clusters >= 4085 || (clusters + 2) * 3 / 2 > b.usSectorsPerFAT * bps) return ERROR_NOT_DOS_DISK;
  struct stat st {};
  if (fstat(fd, &st) != 0) return ErrnoToRc(errno);
  if (static_cast<uint64_t>(st.st_size) < static_cast<uint64_t>(total) * bps) return ERROR_NOT_DOS_DISK;
  return NO_ERROR;
}

APIRET Track(int fd, bool writable, bool write, const TRACKLAYOUT& t, uint8_t* data, uint32_t dataLen) {
  if (write && !writable) return ERROR_ACCESS_DENIED;
  BIOSPARAMETERBLOCK b;
  if (APIRET rc = ReadParameters(fd, b)) return rc;
  const uint32_t spt = b.usSectorsPerTrack;
  const uint32_t bps = b.usBytesPerSector;
  if (t.cSectors == 0 || t.usFirstSector + t.cSectors > spt || t.usHead >= b.cHeads) return ERROR_SECTOR_NOT_FOUND;
  if (static_cast<uint64_t>(t.cSectors) * bps > dataLen) return ERROR_INVALID_PARAMETER;
  for (uint32_t i = 0; i < t.cSectors; ++i) {
    const TRACKLAYOUT::Entry& e = t.TrackTable[t.usFirstSector + i];
    if (e.usSectorNumber < 1 || e.usSectorNumber > spt || e.usSectorSize != bps) return ERROR_SECTOR_NOT_FOUND;
    const uint64_t sector = (static_cast<uint64_t>(t.usCylinder) * b.cHeads + t.usHead) * spt + e.usSectorNumber - 1;
    if (sector >= b.cSectors) return ERROR_SECTOR_NOT_FOUND;
    const off_t at = static_cast<off_t>(sector * bps);
    uint8_t* p = data + static_cast<size_t>(i) * bps;
    ssize_t n = write ? pwrite(fd, p, bps, at) : pread(fd, p, bps, at);
    if (n != static_cast<ssize_t>(bps)) return write ? ERROR_WRITE_FAULT : ERROR_READ_FAULT;
  }
  if (write && fdatasync(fd) != 0) return ERROR_WRITE_FAULT;
  return NO_ERROR;
}

}  // namespace

APIRET DosDevIOCtl(HFILE h, uint32_t category, uint32_t function, void* param, uint32_t paramLen,
                   void* data, uint32_t dataLen) {
  int fd = -1;
  bool writable = false;
  if (!ImageHandle(h, fd, writable)) return ERROR_INVALID_HANDLE;
  if (category != IOCTL_DISK) return ERROR_INVALID_FUNCTION;
  switch (function) {
    // The direct-access open already denies every other open of the image.
    case DSK_LOCKDRIVE: case DSK_UNLOCKDRIVE: case DSK_REDETERMINEMEDIA:
      return NO_ERROR;
    case DSK_GETDEVICEPARAMS:
      if (param == nullptr || paramLen < 1 || data == nullptr || dataLen < sizeof(BIOSPARAMETERBLOCK))
        return ERROR_INVALID_PARAMETER;
      return ReadParameters(fd, *static_cast<BIOSPARAMETERBLOCK*>(data));
    case DSK_READTRACK: case DSK_WRITETRACK:
      if (param == nullptr || paramLen < sizeof(TRACKLAYOUT) || data == nullptr) return ERROR_INVALID_PARAMETER;
      return Track(fd, writable, function == DSK_WRITETRACK, *static_cast<const TRACKLAYOUT*>(param),
                   static_cast<uint8_t*>(data), dataLen);
    default:
      return ERROR_INVALID_FUNCTION;
  }
}
