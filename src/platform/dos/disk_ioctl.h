// The disk IOCtls of category 8 on a drive opened for direct access
// (DosOpen of "A:" or "B:" with OPEN_FLAGS_DASD).  Only the floppy letters
// mapped to a FAT12 image file open that way, so these calls read and
// write the image and never a device of the host.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

constexpr uint32_t IOCTL_DISK = 8;
constexpr uint32_t DSK_LOCKDRIVE = 0x00;
constexpr uint32_t DSK_UNLOCKDRIVE = 0x01;
constexpr uint32_t DSK_REDETERMINEMEDIA = 0x02;
constexpr uint32_t DSK_WRITETRACK = 0x44;
constexpr uint32_t DSK_GETDEVICEPARAMS = 0x63;
constexpr uint32_t DSK_READTRACK = 0x64;

constexpr APIRET ERROR_NOT_DOS_DISK = 26;
constexpr APIRET ERROR_SECTOR_NOT_FOUND = 27;

// The medium's BIOS parameter block as DSK_GETDEVICEPARAMS returns it (the
// record's 36 bytes, fields at the offsets of the disk's own block).
struct BIOSPARAMETERBLOCK {
  uint16_t usBytesPerSector = 0;
  uint8_t bSectorsPerCluster = 0;
  uint16_t usReservedSectors = 0;
  uint8_t cFATs = 0;
  uint16_t cRootEntries = 0;
  uint16_t cSectors = 0;
  uint8_t bMedia = 0;
  uint16_t usSectorsPerFAT = 0;
  uint16_t usSectorsPerTrack = 0;
  uint16_t cHeads = 0;
  uint32_t cHiddenSectors = 0;
  uint32_t cLargeSectors = 0;
};

// The parameter block of DSK_READTRACK and DSK_WRITETRACK: the track
// (head, cylinder), the index of the first sector in the table and the
// number of sectors; the table lists the track's sector numbers (1 ..
// sectors per track) with their size.
struct TRACKLAYOUT {
  uint8_t bCommand = 1;
  uint16_t usHead = 0;
  uint16_t usCylinder = 0;
  uint16_t usFirstSector = 0;
  uint16_t cSectors = 0;
  struct Entry {
    uint16_t usSectorNumber = 0;
    uint16_t usSectorSize = 0;
  };
  Entry TrackTable[64];
};

// DSK_LOCKDRIVE, DSK_UNLOCKDRIVE, DSK_REDETERMINEMEDIA: param and data
// unused.  DSK_GETDEVICEPARAMS: param a uint8_t (1: the medium in the
// drive), data a BIOSPARAMETERBLOCK; a medium that is not FAT12, or an
// image shorter than its boot sector says, gives ERROR_NOT_DOS_DISK.
// DSK_READTRACK / DSK_WRITETRACK: param a TRACKLAYOUT, data the sectors'
// bytes (cSectors × the sector size); a sector beyond the medium gives
// ERROR_SECTOR_NOT_FOUND.  A handle that is not a direct-access drive
// gives ERROR_INVALID_HANDLE; another category or function
// ERROR_INVALID_FUNCTION.
APIRET DosDevIOCtl(HFILE h, uint32_t category, uint32_t function, void* param, uint32_t paramLen,
                   void* data, uint32_t dataLen);
