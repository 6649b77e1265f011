// What the files of the file services share among themselves: the drive
// table, the path resolver, the name codec, the attribute and EA store and
// the errno table.  Nothing outside src/platform/dos includes this header
// (the tests of this folder do).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"

namespace dosimpl {

// ---- Errors ----------------------------------------------------------------
// The one table from errno values to return codes.
APIRET ErrnoToRc(int err);

// ---- Name codec ---------------------------------------------------------------
// The CP437 name shown for a host name (UTF-8 or any bytes).  Names whose
// characters all exist in the code page come back exactly; others become a
// stand-in (see name_codec.cpp).
std::string HostToProgramName(std::string_view hostName);
// True when hostName is shown under a stand-in rather than its own name.
bool NeedsStandIn(std::string_view hostName);
// The host name for a CP437 name typed or chosen by the program: the exact
// UTF-8 form, or the real name behind a stand-in this process has shown.
std::string ProgramToHostName(std::string_view programName);
// True when a new name is a stand-in this process has shown (or its stem)
// in another case: such a name is refused (123), since it is no name the
// host has and the real name behind it cannot be told.
bool StandInInOtherCase(std::string_view programName);
// A host name in upper or lower case: ASCII letters and the code page's
// letters that have both cases, in their UTF-8 form; every other byte is
// kept as it is.
std::string ChangeHostCase(std::string_view host, bool upper);
// Case folding of the program's names: ASCII letters and the letters of the
// code page that have both cases in it; no other byte changes.
uint8_t FoldCase(uint8_t c);
bool EqualFolded(std::string_view a, std::string_view b);
// Whether a CP437 name may name a new file: no control bytes, no wildcards,
// no separators, not "." or "..", at most 255 characters.
bool ValidNewName(std::string_view programName);

// ---- Drive table -----------------------------------------------------------------
struct DriveInfo {
  bool exists = false;
  bool image = false;      // A:/B: mapped to a floppy image file
  std::string root;        // host directory (or image file), no trailing '/' except "/"
  std::string cwd;         // current directory: host components below root, '/'-joined
  // An attached network drive: no host root of its own; its paths go to
  // the share through the requester (root stays empty).
  bool remote = false;
  std::string server;      // bare server name
  std::string share;       // network name
};
// Copies of the drive table's records (0 = default drive; false when the
// drive does not exist).
bool GetDrive(uint32_t drive, DriveInfo& out, uint32_t* number = nullptr);
uint32_t DefaultDrive();
void SetDriveCwd(uint32_t drive, const std::string& rel);
// Host roots of every existing drive that is a directory (index 0 = A:;
// attached network drives have none).
std::vector<std::string> DriveRoots();
// Adds an attached drive to the table (false when the letter is taken) or
// removes one (false when the drive is not an attached drive).  Removing
// the default drive makes the boot drive the default.
// Code 85, "the local device name is already in use" (the LAN service's
// headers name it ERROR_ALREADY_ASSIGNED).
constexpr APIRET DRIVE_ALREADY_ASSIGNED = 85;
bool AddRemoteDrive(uint32_t drive, const std::string& server, const std::string& share);
bool RemoveRemoteDrive(uint32_t drive);

// ---- Path resolver -----------------------------------------------------------------
enum class LastPart {
  Lookup,   // an existing entry: exact name, else the one case-insensitive match
  Create,   // a name being created or renamed to: taken literally
};

struct Resolved {
  std::string host;        // absolute host path
  std::string parentHost;  // host directory that holds the last component
  std::string hostName;    // last component's host name ("" for a root)
  std::string program;     // canonical program path ("C:\DIR\FILE", "\\SRV\SHR\X")
  std::string shareRoot;   // for network paths (also of attached drives): the share's host directory
  // For network paths and paths of attached drives: the network form of
  // the path ("\\SRV\SHR\X", what the server's checks are asked about), the
  // bare server and the network name.
  std::string netProgram;
  std::string netServer;
  std::string netShare;
  std::string rel;         // host components below the drive or share root, '/'-joined
  uint32_t drive = 0;      // 1..26; 0 for a network path
  bool isRoot = false;     // names a drive or share root
  bool found = false;      // the last component exists (lstat)
  struct stat st {};       // lstat of host when found
};

// Resolves a program path.  Errors: 206 too long, 15 no such drive, 3 a
// directory on the way is missing, 123 bad characters or an ambiguous name,
// 53/67 network paths, 5 a share path leading out of its share.
APIRET ResolvePath(std::string_view path, LastPart mode, Resolved& out);
// Splits spec into its directory (resolved, must exist) and its last
// component (returned as given, CP437).
APIRET ResolveDirAndPattern(std::string_view spec, Resolved& dir, std::string& pattern);
// The program path of a host path, through the drive with the longest
// matching root ("" when none matches).
std::string HostToProgramPath(std::string_view hostPath);
// Joins a host directory and a name.
std::string JoinHost(std::string_view dir, std::string_view name);
// The LAN service's checks of an operation through a network path (0 for
// a path of a local drive or when no checks are registered).
APIRET NetFileCheck(const Resolved& r, uint32_t op);
// The same for the network form of a path ("\\SRV\SHR\DIR") known already.
APIRET NetRightsCheck(std::string_view netProgram, uint32_t op);
APIRET NetSpaceCheck(std::string_view programPath, uint64_t growBytes);
// The requester hooks the LAN service registered (nullptr when none).
const NetRequesterHooks* NetRequester();
// True when a handle is open on a file of the drive.
bool HandlesOpenOnDrive(uint32_t drive);
// Ends every open through the attached drive as a server that closed them
// would: the server forgets them, their reads and writes fail with
// ERROR_INVALID_HANDLE, DosClose still frees them.
void EndHandlesOnDrive(uint32_t drive);
// How often (ms) a read or write asks the server whether its file is still
// open (0 = every time).
uint32_t NetFileCheckIntervalMs();

// ---- Attributes, dates, EAs ---------------------------------------------------------------
// The private EA that holds the stored attribute bits and a set creation
// date.  Its name is short so that, with a small EA beside it, it stays in
// the inode of the common file systems instead of needing a block of its
// own.  Records under the long name of earlier versions are still read
// (the short one wins where both exist); writing one replaces it.
inline constexpr const char* PRIVATE_EA = "user.k2";
inline constexpr const char* PRIVATE_EA_OLD = "user.keldar.attr";
inline bool IsPrivateEa(std::string_view hostName) { return hostName == PRIVATE_EA || hostName == PRIVATE_EA_OLD; }

struct StoredAttr {
  bool present = false;
  int error = 0;               // errno of a read that failed (none stored is not a failure)
  uint32_t bits = 0;           // FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED
  bool hasCreation = false;
  int64_t creation = 0;        // seconds since the epoch
  bool oldName = false;        // read from PRIVATE_EA_OLD: removed once the record is written
};

// Extended attribute access by path (following links unless nofollow) or by
// descriptor (fd >= 0).  All respect the test switch that hides xattrs.
struct XattrTarget {
  std::string path;
  int fd = -1;
  bool nofollow = false;
};
// Names of the host's xattrs ("user.X" included); false with errno set.
bool XattrList(const XattrTarget& t, std::vector<std::string>& names);
bool XattrGet(const XattrTarget& t, const std::string& name, std::vector<uint8_t>& value);
bool XattrSet(const XattrTarget& t, const std::string& name, const std::vector<uint8_t>& value);
bool XattrRemove(const XattrTarget& t, const std::string& name);

StoredAttr ReadStoredAttr(const XattrTarget& t);
// The record's value and back (oldName: it was stored under PRIVATE_EA_OLD).
StoredAttr ParseStoredAttr(const uint8_t* v, size_t n, bool oldName);
std::vector<uint8_t> StoredAttrBytes(const StoredAttr& a);
APIRET WriteStoredAttr(const XattrTarget& t, const StoredAttr& a);

// The attribute word of an entry from its stat record (of the link's target
// for a link), its name and stored bits.
uint32_t AttrWord(const struct stat& st, std::string_view hostName, const StoredAttr& a);
// The program's EAs of an entry: (CP437 name, value) pairs.
bool ListProgramEas(const XattrTarget& t, std::vector<FEA2>& eas);
// The same from the host attribute names already listed.
bool ReadProgramEas(const XattrTarget& t, const std::vector<std::string>& names, std::vector<FEA2>& eas);
uint32_t EaListSize(const std::vector<FEA2>& eas);
// Sets (value non-empty) or removes (empty) the EAs of an FEA2 list.
APIRET ApplyFea2List(const XattrTarget& t, const FEA2LIST& list, uint32_t* oError);

// Fills the standard record from a stat record and the stored attributes.
struct StandardInfo {
  FDATE cDate{}; FTIME cTime{};
  FDATE aDate{}; FTIME aTime{};
  FDATE wDate{}; FTIME wTime{};
  uint64_t size = 0;
  uint64_t alloc = 0;
  uint32_t attr = 0;
};
// birth: the host's birth time (0 = unknown).
StandardInfo MakeStandardInfo(const struct stat& st, int64_t birth, std::string_view hostName,
                              const StoredAttr& a);
// The standard record of the path and file information calls.
void FillStatus(const StandardInfo& s, FILESTATUS3& info);
// One statx call: the stat record and the birth time (0 when unknown) of
// name in dirfd (AT_FDCWD for a path; "" with fd for the descriptor itself).
bool StatWithBirth(int dirfd, const char* name, bool nofollow, struct stat& st, int64_t& birth);

// Local packed date/time of epoch seconds, clamped to 1980..2107.
void ToPacked(int64_t t, FDATE& d, FTIME& tm);
// Epoch seconds of a local packed date/time; false for an invalid date.
bool FromPacked(FDATE d, FTIME tm, int64_t& t);
inline bool PackedIsZero(FDATE d, FTIME t) {
  return d.day == 0 && d.month == 0 && d.year == 0 && t.twosecs == 0 && t.minutes == 0 && t.hours == 0;
}

// ---- The directory reader's hot path ------------------------------------------------
// Local time one UTC day at a time, for converting many dates in a row: a
// day whose offset from UTC is the same at its start and its end, and whose
// local times at both ends are that offset away, converts by arithmetic;
// any other day (a change of summer time, leap seconds in the zone, a
// failed conversion) goes to the C library for every date.  Kept per
// reader, never shared between threads.
struct LocalTimeCache {
  struct Day {
    int64_t day = INT64_MIN;   // days since 1970-01-01 (UTC)
    long offset = 0;           // seconds east of UTC
    bool plain = false;        // the offset holds for the whole day
  };
  static constexpr size_t DAYS = 8;
  Day days[DAYS];
};
// ToPacked and MakeStandardInfo through a cache: the same results.
void ToPacked(int64_t t, FDATE& d, FTIME& tm, LocalTimeCache& cache);
StandardInfo MakeStandardInfo(const struct stat& st, int64_t birth, std::string_view hostName,
                              const StoredAttr& a, LocalTimeCache& cache);

// An entry of an open directory, for extended attribute calls made relative
// to the directory where the host has them, by the full path otherwise.
struct DirEntryRef {
  int dirfd = -1;
  const char* name = nullptr;   // the entry's host name
  const char* path = nullptr;   // its full host path
  bool nofollow = true;         // the link itself, not what it points to
};
// The stored attributes and the EA list size (4 = none) of an entry, as
// ReadStoredAttr and EaListSize(ListProgramEas) give them.  scratch holds
// the attribute names between calls, so that a run of entries allocates
// nothing.
void ReadEntryXattrs(const DirEntryRef& e, StoredAttr& stored, uint32_t& cbList, std::vector<char>& scratch);
// True when the file system of an open directory has no extended
// attributes at all (the directory's own list says so).
bool DirHasNoXattrs(int dirfd);

// HostToProgramName into a string the caller keeps (no allocation once its
// capacity suffices).
void HostToProgramNameInto(std::string_view hostName, std::string& out);

// What an open handle knows of its file, so that calls on the handle need
// not ask the host again.
struct HandleMemo {
  // The file's identity, taken when it was opened (it never changes).
  bool identity = false;
  dev_t dev = 0;
  ino_t ino = 0;
  // A file this open created: its private record as this open wrote it
  // (a file just made has no other writer that keeps to the share modes),
  // and its owner and group (only root could change them).
  bool recordKnown = false;
  StoredAttr record;
  bool ownerKnown = false;
  uid_t uid = 0;
  gid_t gid = 0;
  // A read-only open of an existing file: the host's record of it taken
  // by the open, for the first description through the handle.
  bool openStat = false;
  struct stat st {};
  int64_t birth = 0;
};

// Applies a standard record to a path (fd < 0) or a descriptor; memo (of
// the descriptor's handle, when given) is used and kept up to date.
APIRET ApplyStandardInfo(const std::string& path, int fd, const FILESTATUS3& info, HandleMemo* memo = nullptr);

// ---- Open files ----
// The descriptor, host path and access of an open handle; false for a bad
// handle or a device.  memo, when asked for, is the handle's own.
bool HandleFile(HFILE h, int& fd, std::string& hostPath, bool& writable, HandleMemo** memo = nullptr);
// The host path and identity of an open handle's file (as its open found
// it); false for a bad handle, a device, or a file that cannot be asked.
bool HandleIdentity(HFILE h, std::string& hostPath, dev_t& dev, ino_t& ino);
// True when another open of the file (in any instance) holds it with a deny
// mode or an access that conflicts with deleting or renaming it.
bool FileInUseByOthers(const std::string& hostPath);
// True when the host directory is the current directory of a drive or lies
// above one.
bool IsCurrentDirOfAnyDrive(const std::string& hostPath);
// FileInUseByOthers for the entry name of an open directory (never
// following a link).
bool FileInUseByOthersAt(int dirfd, const char* name);
// The process, system and device trees of the host (by path, canonical
// path, or the file system of fd when fd >= 0 else of the path).
bool InSystemTree(const std::string& host, int fd);
// The same for a path known to be canonical (no link, "." or ".." in it):
// no resolution of the path.
bool InSystemTreeCanonical(const std::string& real, int fd);
// The PATH_TYPE_* kind of a stat mode.
uint32_t PathTypeOf(mode_t mode);

// ---- Test switches (see dos_testing.h) --------------------------------------------------------
bool XattrsDisabled();
// Bytes a write may still take before it reports a full disk (-1 = no limit);
// Consume() takes them.
int64_t WriteBudget();
void ConsumeWriteBudget(uint64_t n);
uint32_t FsQueryDelayMs();
// The list of pending files open again after a test ran the way out.
void ReopenPendingFiles();
// The fault DosMoveReplace reports instead of renaming (0 = none).
APIRET MoveReplaceFault();
uint32_t FsQueryTimeoutMs();
// Any fault of the hook is armed.
bool FaultsArmed();
// The fault hook at one call: 0 to go on, else the code the call reports.
// Read and Write give the file offset and length of the transfer; a short
// write reports 0 and sets *allowed to the bytes it may still write.
APIRET FaultCheck(DosFaultCall call, const std::string& host, uint64_t offset = 0, uint32_t length = 0,
                  uint32_t* allowed = nullptr);

}  // namespace dosimpl
