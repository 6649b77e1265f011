// Drive-level commands of the file panel and the tree navigator: the
// drive popup, changing drives, volume labels, quick format of the floppy
// images, and attaching and detaching network drives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The description of a drive as the popup and tree files show it: the
// driver's name in parentheses padded to 7 characters, then the network
// path of an attached drive (28 characters at most, " ..." when cut) or
// the volume label.  A drive that is not ready gives "       Not Ready ?",
// a general failure "       General Failure"; either code is stored in
// the drive's record.  Other errors are shown and give "".
std::string DriveDescription(char letter);
// The driver name of a drive ("" when it cannot be asked).
std::string DriverName(char letter);
// The server part of an attached drive's network path ("\\SERVER"); empty
// for a local drive.
std::string ServerOfDrive(char letter);

// The drive popup over the existing drives from first ('A', or 'C' to
// leave out the floppy letters): the chosen letter, or 27.
int DrivePopup(std::string_view title, char first);

// The popup " Set Current Drive ": 0 with drive set to the new current
// drive, an error code (shown, the old drive current again) or CANCELLED.
int SetCurrentDrive(uint32_t& drive);
// "Rename Volume Label" for drive (0: the current one): 0, an error code
// (shown) or 27.
int RenameVolumeLabel(uint32_t drive);
// Clears the FAT and root directory of the current drive when it is A: or
// B: (a FAT12 image): 0, an error code (shown), -1 when the drive is not
// a floppy letter or the user declined.
int QuickFormat(uint32_t drive);
// "Assign Drive To Remote File System": 0 with drive the attached (now
// current) drive, or an error code.
int AttachRemoteDrive(uint32_t& drive);
// The popup " Detach Drive " until Esc; drive (in/out) is the current
// drive, the boot drive after the current one was detached.  0 or the
// last error.
int DetachDrive(uint32_t& drive);

// What the attach dialog keeps for the run.
struct AttachSettings {
  std::string driverName = "LAN";   // up to 40 characters
  std::string sharedName;           // up to 60 characters
};
extern AttachSettings Attach;
