// Quick format of a floppy: every FAT copy cleared (bad clusters kept) and
// the root directory zeroed, through the disk IOCtls of the drive opened
// for direct access.
#include <vector>

#include "core/runtime/messages.h"
#include "platform/dos/disk_ioctl.h"
#include "system/drives.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t BAD_CLUSTER = 0xFF7;

// Reads or writes logical sector s (counted from the boot sector) as the
// drive addresses it: head, cylinder and an index into the track table.
APIRET SectorIo(HFILE h, uint32_t function, const BIOSPARAMETERBLOCK& b, uint32_t s, uint8_t* buf) {
  TRACKLAYOUT t;
  const uint32_t perCylinder = static_cast<uint32_t>(b.cHeads) * b.usSectorsPerTrack;
  t.bCommand = 1;
  t.usHead = static_cast<uint16_t>((s % perCylinder) / b.usSectorsPerTrack);
  t.usCylinder = static_cast<uint16_t>(s / perCylinder);
  t.usFirstSector = static_cast<uint16_t>(s % b.usSectorsPerTrack);
  t.cSectors = 1;
  for (uint32_t i = 0; i < b.usSectorsPerTrack && i < 64; ++i) {
    t.TrackTable[i].usSectorNumber = static_cast<uint16_t>(i + 1);
    t.TrackTable[i].usSectorSize = b.usBytesPerSector;
  }
  return DosDevIOCtl(h, IOCTL_DISK, function, &t, sizeof t, buf, b.usBytesPerSector);
}

uint32_t FatEntry(const std::vector<uint8_t>& fat, uint32_t n) {
  size_t at = n + n / 2;
  uint32_t v = fat[at] | (fat[at + 1] << 8);
  return (n & 1) ? v >> 4 : v & 0xFFF;
}

void SetFatEntry(std::vector<uint8_t>& fat, uint32_t n, uint32_t value) {
  size_t at = n + n / 2;
  if (n & 1) {
    fat[at] = static_cast<uint8_t>((fat[at] & 0x0F) | ((value << 4) & 0xF0));
    fat[at + 1] = static_cast<uint8_t>(value >> 4);
  } else {
    fat[at] = static_cast<uint8_t>(value);
    fat[at + 1] = static_cast<uint8_t>((fat[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
  }
}

// The format itself on the open, locked drive.  The first FAT starts after
// the reserved sectors, the root directory after every FAT copy.
APIRET ClearFatAndRoot(HFILE h) {
  BIOSPARAMETERBLOCK b;
  uint8_t command = 1;
  if (APIRET rc = DosDevIOCtl(h, IOCTL_DISK, DSK_GETDEVICEPARAMS, &command, 1, &b, sizeof b)) {
    ReportError(rc, "GetDeviceParameters()");
    return rc;
  }
  const uint32_t bps = b.usBytesPerSector, spf = b.usSectorsPerFAT;
  std::vector<uint8_t> fat(static_cast<size_t>(bps) * spf * b.cFATs);
  for (uint32_t i = 0; i < spf; ++i) {
    if (APIRET rc = SectorIo(h, DSK_READTRACK, b, b.usReservedSectors + i, &fat[i * bps])) {
      ReportError(rc, "Read Sector");
      return rc;
    }
  }
  // Entries that fit whole into the FAT's bytes; entries 0 and 1 hold the
  // media byte.
  const uint32_t entries = bps * spf * 2 / 3;
  for (uint32_t n = 2; n < entries; ++n)
    if (FatEntry(fat, n) != BAD_CLUSTER) SetFatEntry(fat, n, 0);
  for (uint32_t copy = 0; copy < b.cFATs; ++copy) {
    for (uint32_t i = 0; i < spf; ++i) {
      if (APIRET rc = SectorIo(h, DSK_WRITETRACK, b, b.usReservedSectors + spf * copy + i, &fat[i * bps])) {
        ReportError(rc, "Write Sector");
        return rc;
      }
    }
  }
  std::vector<uint8_t> zero(bps, 0);
  const uint32_t rootStart = b.usReservedSectors + spf * b.cFATs;
  for (uint32_t i = 0; i < b.cRootEntries * 32u / bps; ++i) {
    if (APIRET rc = SectorIo(h, DSK_WRITETRACK, b, rootStart + i, zero.data())) {
      ReportError(rc, "Write Sector");
      return rc;
    }
  }
  return NO_ERROR;
}

}  // namespace

int QuickFormat(uint32_t drive) {
  if (drive == 0) {
    uint32_t map = 0;
    DosQueryCurrentDisk(&drive, &map);
  }
  if (drive != 1 && drive != 2) {
    ShowMessage(2122, "", ErrorColour);
    return -1;
  }
  const std::string device = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
  if (MessageBox("Quick Format Drive " + device, 'N', BoxColour, 1) != 'Y') return -1;
  ScreenBuffer saved;
  SaveScreen(saved);
  PleaseWait("Quick Formatting", BusyColour);
  HFILE h = 0;
  uint32_t action = 0;
  APIRET rc = DosOpen(device, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_FLAGS_DASD | OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_FAIL_ON_ERROR,
                      nullptr);
  if (rc != NO_ERROR) {
    RestoreScreen(saved);
    ReportError(rc, "DosOpen( " + device + " )");
    return static_cast<int>(rc);
  }
  rc = DosDevIOCtl(h, IOCTL_DISK, DSK_LOCKDRIVE, nullptr, 0, nullptr, 0);
  if (rc != NO_ERROR) {
    ReportError(rc, "Lock Drive");
  } else {
    rc = ClearFatAndRoot(h);
    DosDevIOCtl(h, IOCTL_DISK, DSK_REDETERMINEMEDIA, nullptr, 0, nullptr, 0);
    DosDevIOCtl(h, IOCTL_DISK, DSK_UNLOCKDRIVE, nullptr, 0, nullptr, 0);
  }
  DosClose(h);
  RestoreScreen(saved);
  return static_cast<int>(rc);
}
