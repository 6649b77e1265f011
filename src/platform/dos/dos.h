// File, directory, disk and system services of the platform.
//
// The program above src/platform/ sees drives, program paths ("X:\DIR\FILE",
// "\DIR", relative forms, "\\SERVER\SHARE\..."), names in code page 437,
// the platform's records and its return codes.  Host paths, errno and file
// descriptors never leave this layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using APIRET = uint32_t;
using HFILE = uint32_t;
using HDIR = uint32_t;

// ---- Return codes -------------------------------------------------------
constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_INVALID_FUNCTION = 1;
constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
constexpr APIRET ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_BAD_FORMAT = 11;
constexpr APIRET ERROR_INVALID_DRIVE = 15;
constexpr APIRET ERROR_CURRENT_DIRECTORY = 16;
constexpr APIRET ERROR_NOT_SAME_DEVICE = 17;
constexpr APIRET ERROR_NO_MORE_FILES = 18;
constexpr APIRET ERROR_WRITE_PROTECT = 19;
constexpr APIRET ERROR_NOT_READY = 21;
constexpr APIRET ERROR_SEEK = 25;
constexpr APIRET ERROR_WRITE_FAULT = 29;
constexpr APIRET ERROR_READ_FAULT = 30;
constexpr APIRET ERROR_GEN_FAILURE = 31;
constexpr APIRET ERROR_SHARING_VIOLATION = 32;
constexpr APIRET ERROR_LOCK_VIOLATION = 33;
constexpr APIRET ERROR_HANDLE_EOF = 38;
constexpr APIRET ERROR_HANDLE_DISK_FULL = 39;
constexpr APIRET ERROR_NOT_SUPPORTED = 50;
constexpr APIRET ERROR_NETWORK_ACCESS_DENIED = 65;
constexpr APIRET ERROR_FILE_EXISTS = 80;
constexpr APIRET ERROR_CANNOT_MAKE = 82;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_INTERRUPT = 95;
constexpr APIRET ERROR_DEVICE_IN_USE = 99;
constexpr APIRET ERROR_DRIVE_LOCKED = 108;
constexpr APIRET ERROR_BROKEN_PIPE = 109;
constexpr APIRET ERROR_OPEN_FAILED = 110;
constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
constexpr APIRET ERROR_DISK_FULL = 112;
constexpr APIRET ERROR_NO_MORE_SEARCH_HANDLES = 113;
constexpr APIRET ERROR_INVALID_NAME = 123;
constexpr APIRET ERROR_INVALID_LEVEL = 124;
constexpr APIRET ERROR_NO_VOLUME_LABEL = 125;
constexpr APIRET ERROR_NEGATIVE_SEEK = 131;
constexpr APIRET ERROR_LABEL_TOO_LONG = 154;
constexpr APIRET ERROR_ENVVAR_NOT_FOUND = 203;
constexpr APIRET ERROR_DIR_NOT_EMPTY = 145;
constexpr APIRET ERROR_PATH_BUSY = 148;
constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;
constexpr APIRET ERROR_META_EXPANSION_TOO_LONG = 208;
constexpr APIRET ERROR_MORE_DATA = 234;
constexpr APIRET ERROR_INVALID_EA_NAME = 254;
constexpr APIRET ERROR_EA_LIST_INCONSISTENT = 255;
constexpr APIRET ERROR_EAS_DIDNT_FIT = 275;
constexpr APIRET ERROR_EA_FILE_CORRUPT = 276;
constexpr APIRET ERROR_EAS_NOT_SUPPORTED = 282;
constexpr APIRET ERROR_MOUSE_NO_DEVICE = 385;
constexpr APIRET ERROR_INVALID_FREQUENCY = 395;

// ---- Attributes, dates ---------------------------------------------------
constexpr uint32_t FILE_NORMAL = 0x0000;
constexpr uint32_t FILE_READONLY = 0x0001;
constexpr uint32_t FILE_HIDDEN = 0x0002;
constexpr uint32_t FILE_SYSTEM = 0x0004;
constexpr uint32_t FILE_DIRECTORY = 0x0010;
constexpr uint32_t FILE_ARCHIVED = 0x0020;
// Find: entries must carry these attributes (in addition to being selected).
constexpr uint32_t MUST_HAVE_READONLY = 0x0100;
constexpr uint32_t MUST_HAVE_HIDDEN = 0x0200;
constexpr uint32_t MUST_HAVE_SYSTEM = 0x0400;
constexpr uint32_t MUST_HAVE_DIRECTORY = 0x1000;
constexpr uint32_t MUST_HAVE_ARCHIVED = 0x2000;

// Packed date: day bits 0-4, month bits 5-8, years since 1980 bits 9-15.
struct FDATE {
  uint16_t day : 5;
  uint16_t month : 4;
  uint16_t year : 7;
};
// Packed time: 2-second units bits 0-4, minutes 5-10, hours 11-15.
struct FTIME {
  uint16_t twosecs : 5;
  uint16_t minutes : 6;
  uint16_t hours : 5;
};
static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2);

// ---- Records of the path and file information calls ----------------------
constexpr uint32_t FIL_STANDARD = 1;      // FILESTATUS3
constexpr uint32_t FIL_QUERYEASIZE = 2;   // FILESTATUS4 (with EA list size); set: EAs
constexpr uint32_t FIL_QUERYALLEAS = 4;   // every EA as an FEA2 list

constexpr uint32_t DSPI_WRTTHRU = 0x10;   // write-through (accepted, always the case)

// Level 1 ("standard information"): the three date/time pairs, sizes and the
// attribute word.  Sizes are 64-bit here.
struct FILESTATUS3 {
  FDATE fdateCreation{};
  FTIME ftimeCreation{};
  FDATE fdateLastAccess{};
  FTIME ftimeLastAccess{};
  FDATE fdateLastWrite{};
  FTIME ftimeLastWrite{};
  uint64_t cbFile = 0;
  uint64_t cbFileAlloc = 0;
  uint32_t attrFile = 0;
};

// Level 2: level 1 plus the size of the EA list (4 = no EAs).
struct FILESTATUS4 : FILESTATUS3 {
  uint32_t cbList = 0;
};

// An FEA2 list in its byte layout: the list length (32 bits, including
// itself), then per EA the offset of the next entry (32 bits, 0 for the
// last), the flags byte (0x80 = critical), the name length (8 bits), the
// value length (16 bits), the name with its zero byte and the value; each
// entry is padded to a multiple of 4 bytes.
using FEA2LIST = std::vector<uint8_t>;
// A GEA2 list: the names to read.  An empty list means every EA.
using GEA2LIST = std::vector<std::string>;

struct EAOP2 {
  const GEA2LIST* fpGEA2List = nullptr;
  FEA2LIST* fpFEA2List = nullptr;
  uint32_t oError = 0;
};

// One EA of an FEA2 list, as the program reads it.
struct FEA2 {
  uint8_t fEA = 0;
  std::string name;
  std::vector<uint8_t> value;
};
FEA2LIST Fea2ListBuild(const std::vector<FEA2>& eas);
// Returns false when the list is malformed (lengths running past its end).
bool Fea2ListParse(const FEA2LIST& list, std::vector<FEA2>& eas);

// ---- Find ------------------------------------------------------------------
constexpr HDIR HDIR_CREATE = 0xFFFFFFFF;
constexpr HDIR HDIR_SYSTEM = 1;

// Level 1 find record.
struct FILEFINDBUF3 {
  FDATE fdateCreation{};
  FTIME ftimeCreation{};
  FDATE fdateLastAccess{};
  FTIME ftimeLastAccess{};
  FDATE fdateLastWrite{};
  FTIME ftimeLastWrite{};
  uint64_t cbFile = 0;
  uint64_t cbFileAlloc = 0;
  uint32_t attrFile = 0;
  uint8_t cchName = 0;
  char achName[256] = {};
};

// Level 2 find record: with the EA list size.  The fields from
// fdateCreation to cchName form the block a file list copies in one piece.
struct FILEFINDBUF4 {
  FDATE fdateCreation{};
  FTIME ftimeCreation{};
  FDATE fdateLastAccess{};
  FTIME ftimeLastAccess{};
  FDATE fdateLastWrite{};
  FTIME ftimeLastWrite{};
  uint64_t cbFile = 0;
  uint64_t cbFileAlloc = 0;
  uint32_t attrFile = 0;
  uint32_t cbList = 0;
  uint8_t cchName = 0;
  char achName[256] = {};
};

// Find: spec is a program path whose last component may hold '*' and '?'.
// attr selects the hidden, system and directory entries to return besides
// the normal ones.  One entry per call (*pcFound is 1 on success).  "." and
// ".." are returned first in a subdirectory, never at a drive root.
APIRET DosFindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, FILEFINDBUF3& buf, uint32_t* pcFound);
APIRET DosFindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, FILEFINDBUF4& buf, uint32_t* pcFound);
APIRET DosFindNext(HDIR hdir, FILEFINDBUF3& buf, uint32_t* pcFound);
APIRET DosFindNext(HDIR hdir, FILEFINDBUF4& buf, uint32_t* pcFound);
APIRET DosFindClose(HDIR hdir);

// ---- Path and file information --------------------------------------------
APIRET DosQueryPathInfo(std::string_view path, uint32_t level, FILESTATUS3& info);  // level 1
APIRET DosQueryPathInfo(std::string_view path, uint32_t level, FILESTATUS4& info);  // level 2
APIRET DosQueryPathInfo(std::string_view path, uint32_t level, EAOP2& eaop);        // level 4
APIRET DosSetPathInfo(std::string_view path, uint32_t level, const FILESTATUS3& info, uint32_t flags);  // level 1
APIRET DosSetPathInfo(std::string_view path, uint32_t level, EAOP2& eaop, uint32_t flags);  // level 2: set EAs
APIRET DosQueryFileInfo(HFILE h, uint32_t level, FILESTATUS3& info);
APIRET DosQueryFileInfo(HFILE h, uint32_t level, FILESTATUS4& info);
APIRET DosSetFileInfo(HFILE h, uint32_t level, const FILESTATUS3& info);

// ---- Open, read, write -----------------------------------------------------
// openFlags
constexpr uint32_t OPEN_ACTION_FAIL_IF_EXISTS = 0x0000;
constexpr uint32_t OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
constexpr uint32_t OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
constexpr uint32_t OPEN_ACTION_FAIL_IF_NEW = 0x0000;
constexpr uint32_t OPEN_ACTION_CREATE_IF_NEW = 0x0010;
// With OPEN_ACTION_CREATE_IF_NEW: the name is taken exactly as given, and
// no entry that differs only in case is looked for (for a directory whose
// entries the caller made itself).
constexpr uint32_t OPEN_ACTION_EXACT_NAME = 0x0100;
// With OPEN_ACTION_CREATE_IF_NEW: a created file may be read and written
// by its owner only until the caller gives it its final mode (a copy whose
// source nobody else may read is never readable by others meanwhile).
constexpr uint32_t OPEN_ACTION_PRIVATE = 0x0200;
// openMode
constexpr uint32_t OPEN_ACCESS_READONLY = 0x0000;
constexpr uint32_t OPEN_ACCESS_WRITEONLY = 0x0001;
constexpr uint32_t OPEN_ACCESS_READWRITE = 0x0002;
constexpr uint32_t OPEN_SHARE_DENYREADWRITE = 0x0010;
constexpr uint32_t OPEN_SHARE_DENYWRITE = 0x0020;
constexpr uint32_t OPEN_SHARE_DENYREAD = 0x0030;
constexpr uint32_t OPEN_SHARE_DENYNONE = 0x0040;
constexpr uint32_t OPEN_FLAGS_NOINHERIT = 0x0080;
constexpr uint32_t OPEN_FLAGS_SEQUENTIAL = 0x0100;
constexpr uint32_t OPEN_FLAGS_FAIL_ON_ERROR = 0x2000;
constexpr uint32_t OPEN_FLAGS_WRITE_THROUGH = 0x4000;
constexpr uint32_t OPEN_FLAGS_DASD = 0x8000;   // whole drive (image drives only)
// *pulAction
constexpr uint32_t FILE_EXISTED = 1;
constexpr uint32_t FILE_CREATED = 2;
constexpr uint32_t FILE_TRUNCATED = 3;

// peaop, when given, holds EAs (FEA2 list) to set on a created file.
APIRET DosOpen(std::string_view path, HFILE* ph, uint32_t* pulAction, uint64_t cbFile, uint32_t attr,
               uint32_t openFlags, uint32_t openMode, EAOP2* peaop);
APIRET DosRead(HFILE h, void* buf, uint32_t cb, uint32_t* pcbActual);
// A full disk is a short write: NO_ERROR with *pcbActual < cb.
APIRET DosWrite(HFILE h, const void* buf, uint32_t cb, uint32_t* pcbActual);
constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t FILE_CURRENT = 1;
constexpr uint32_t FILE_END = 2;
APIRET DosSetFilePtr(HFILE h, int64_t offset, uint32_t method, uint64_t* pNewPos);
APIRET DosSetFileSize(HFILE h, uint64_t size);
APIRET DosResetBuffer(HFILE h);
APIRET DosClose(HFILE h);

// ---- Names -------------------------------------------------------------------
APIRET DosDelete(std::string_view path);
APIRET DosDeleteDir(std::string_view path);
APIRET DosCreateDir(std::string_view path, EAOP2* peaop);
// Renames or moves within one drive; never replaces an existing target.
APIRET DosMove(std::string_view oldPath, std::string_view newPath);
// Changes the case of the last component of path on the host name's own
// characters (ASCII and the code page's letters with both cases, in their
// UTF-8 form; any other byte stays), never on the name shown for it, so a
// name shown under a stand-in keeps its characters.  newName gets the name
// now shown.  Errors as DosMove.
APIRET DosChangeCase(std::string_view path, bool upper, std::string& newName);
// Renames within one drive and replaces an existing target in one step:
// nobody ever sees the target missing.  A read-only target or a directory
// target gives 5, one that another open holds 32; a link as target is
// replaced itself (never what it points to).  A directory as source moves
// as DosMove moves it (never replacing).  Otherwise as DosMove.
APIRET DosMoveReplace(std::string_view oldPath, std::string_view newPath);
// Applies the wildcards of edit ('*', '?') to source (level 1).
APIRET DosEditName(uint32_t level, std::string_view source, std::string_view edit, std::string& target);

// ---- Drives and current directories -----------------------------------------
// Drive numbers: 1 = A:, 3 = C:, ...; 0 in the calls below means the default.
APIRET DosQueryCurrentDisk(uint32_t* pDrive, uint32_t* pLogical);
APIRET DosSetDefaultDisk(uint32_t drive);
// The current directory of a drive, without drive and leading '\' ("" at
// the root).
APIRET DosQueryCurrentDir(uint32_t drive, std::string& dir);
APIRET DosSetCurrentDir(std::string_view path);
// A path typed the Linux way: an absolute path with '/' ("/srv/data/x")
// becomes the same path on the drive whose [Drives] root holds it, the
// longest root winning (C: is "/"), in the program's form ("D:\x").
// "." and ".." are taken apart first; roots match exactly, else ignoring
// case (an upper-casing field).  Any other text comes back as it is.
std::string DosPathFromLinuxForm(std::string_view text);

// ---- Path search --------------------------------------------------------------
constexpr uint32_t SEARCH_PATH = 0x0000;
constexpr uint32_t SEARCH_CUR_DIRECTORY = 0x0001;
constexpr uint32_t SEARCH_ENVIRONMENT = 0x0002;
constexpr uint32_t SEARCH_IGNORENETERRS = 0x0004;
// With SEARCH_ENVIRONMENT, pathOrName names an environment variable whose
// value is a ';'-separated list of program paths.
APIRET DosSearchPath(uint32_t control, std::string_view pathOrName, std::string_view file, std::string& result);

// ---- File systems ---------------------------------------------------------------
constexpr uint32_t FSIL_ALLOC = 1;
constexpr uint32_t FSIL_VOLSER = 2;
struct FSALLOCATE {
  uint32_t idFileSystem = 0;
  uint32_t cSectorUnit = 0;
  uint64_t cUnit = 0;
  uint64_t cUnitAvail = 0;
  uint32_t cbSector = 0;
};
struct FSINFO {
  uint32_t ulVSN = 0;         // volume serial number
  std::string szVolLabel;     // at most 11 characters
};
APIRET DosQueryFSInfo(uint32_t drive, uint32_t level, FSALLOCATE& info);
APIRET DosQueryFSInfo(uint32_t drive, uint32_t level, FSINFO& info);
APIRET DosSetFSInfo(uint32_t drive, uint32_t level, const FSINFO& info);

constexpr uint32_t FSAIL_QUERYNAME = 1;
constexpr uint32_t FSAT_LOCALDRV = 3;
constexpr uint32_t FSAT_REMOTEDRV = 4;
struct FSQBUFFER2 {
  uint32_t iType = 0;
  std::string szName;      // "C:"
  std::string szFSDName;   // file-system driver name, e.g. "EXT4"
  std::string rgFSAData;   // attach data: "\\SERVER\SHARE" for a remote drive
};
APIRET DosQueryFSAttach(std::string_view device, uint32_t ordinal, uint32_t level, FSQBUFFER2& info);

// ---- System -------------------------------------------------------------------
constexpr uint32_t QSV_MAX_PATH_LENGTH = 1;
constexpr uint32_t QSV_BOOT_DRIVE = 5;
constexpr uint32_t QSV_VERSION_MAJOR = 11;
constexpr uint32_t QSV_VERSION_MINOR = 12;
constexpr uint32_t QSV_MS_COUNT = 14;
constexpr uint32_t QSV_TOTPHYSMEM = 17;
constexpr uint32_t QSV_TOTRESMEM = 18;
constexpr uint32_t QSV_TOTAVAILMEM = 19;
constexpr uint32_t QSV_MAX_COMP_LENGTH = 23;
constexpr uint32_t QSV_MAX = 26;
// Fills values[0 .. last-first] with the indexes first..last.
APIRET DosQuerySysInfo(uint32_t first, uint32_t last, uint64_t* values, uint32_t count);
APIRET DosSleep(uint32_t ms);
// Sounds a tone of frequency Hz (37..32767) for ms milliseconds.  The tone
// itself belongs to the screen, which registers a hook; without one the
// call only waits for the duration, so the caller's timing stays the same.
APIRET DosBeep(uint32_t frequency, uint32_t ms);
using BeepFn = void (*)(uint32_t frequency, uint32_t ms);
void DosSetBeepHook(BeepFn fn);
// Environment look-up by exact name (the platform's environment block).
APIRET DosScanEnv(std::string_view name, std::string& value);

// ---- Drive table (set at start-up) ------------------------------------------
// Maps drive letters to host directories ("[Drives]" of the configuration:
// lines "D = /srv/data").  C: is "/" unless replaced.  The process's own
// directory becomes the current directory of the drive with the longest
// matching root.  Returns the first error (a letter or directory that is not
// usable); usable lines still take effect.
APIRET DosConfigureDrives(const std::vector<std::pair<char, std::string>>& mappings);

// ---- Network paths ------------------------------------------------------------
// "\\SERVER\SHARE\..." paths are resolved through the LAN service, which
// registers itself here when it starts: it maps a share to the host
// directory it stands for (after checking the caller may use it) and
// returns 0, or a return code (67 bad net name, 5 access denied, ...).
// Without a resolver every network path gives ERROR_BAD_NETPATH.
constexpr APIRET ERROR_BAD_NETPATH = 53;
constexpr APIRET ERROR_BAD_NET_NAME = 67;
using UncResolveFn = APIRET (*)(std::string_view server, std::string_view share, std::string& hostRoot);
void DosSetUncResolver(UncResolveFn fn);

// ---- Rights and space on network paths ------------------------------------------
// The LAN service also decides what the caller may do through a network
// path (its access control lists) and how far a file there may grow (the
// size limits of its directories).  path is the program path
// ("\\SERVER\SHARE\DIR\FILE") of the object; op what is done to it.  A
// nonzero code refuses the operation (5 access denied, 112 disk full).
// Without registered checks only the share's own rules apply.
constexpr uint32_t NET_FILE_READ = 1;     // open for reading
constexpr uint32_t NET_FILE_WRITE = 2;    // open for writing, or replace
constexpr uint32_t NET_FILE_CREATE = 3;   // create a file or directory
constexpr uint32_t NET_FILE_DELETE = 4;   // delete or rename away
constexpr uint32_t NET_FILE_LIST = 5;     // list a directory
using NetFileCheckFn = APIRET (*)(std::string_view path, uint32_t op);
// Called before a write makes the file at path grow by growBytes.
using NetSpaceCheckFn = APIRET (*)(std::string_view path, uint64_t growBytes);
void DosSetNetFileChecks(NetFileCheckFn rights, NetSpaceCheckFn space);

// ---- Attached network drives and open files on servers -------------------------
// DosFSAttach attaches (FS_ATTACH) the drive device ("X:") to a remote file
// system, or detaches it again (FS_DETACH).  The only driver is "LAN"; its
// attach data is a 16-bit count of 1 followed by the network name
// ("\\SERVER\SHARE") and its zero byte.  An attached drive is a use of
// this workstation on the LAN service; every path of it ("X:\DIR\FILE")
// is the network path "\\SERVER\SHARE\DIR\FILE" for rights and space.
// Errors: 85 the letter is in use, 252 no such driver (or no LAN service),
// 53 a malformed network name, 87 malformed attach data, 15 detaching a
// drive that is not attached, 99 detaching a drive with files open on it;
// the LAN service's own codes otherwise.  A drive whose use the server
// ended (session or share deleted) answers 64 until it is detached.
constexpr uint32_t FS_ATTACH = 0;
constexpr uint32_t FS_DETACH = 1;
// Detaches even with files open through the drive: they are ended as a
// server ends them (their handles then fail with ERROR_INVALID_HANDLE).
constexpr uint32_t FS_DETACH_FORCE = 2;
constexpr APIRET ERROR_NETNAME_DELETED = 64;
constexpr APIRET ERROR_INVALID_FSD_NAME = 252;
APIRET DosFSAttach(std::string_view device, std::string_view fsdName, const void* data, uint32_t cbData, uint32_t flag);

// The requester: what the LAN service does for this workstation when the
// file service attaches a drive, resolves a path of an attached drive, or
// opens and closes a file through a network path.  server is the bare
// name, share the network name, path the file's host name below the
// share's directory with '\' between its parts.  A file the server closed
// (fileStillOpen false) fails every further read and write of its handle
// with ERROR_INVALID_HANDLE, as a requester sees a file id the server no
// longer knows.
constexpr uint32_t NET_OPEN_READ = 0x1;     // the open reads
constexpr uint32_t NET_OPEN_WRITE = 0x2;    // the open writes
constexpr uint32_t NET_OPEN_CREATE = 0x4;   // the open created the file
struct NetRequesterHooks {
  APIRET (*attach)(std::string_view device, std::string_view server, std::string_view share) = nullptr;
  APIRET (*detach)(std::string_view device) = nullptr;
  // The host directory an attached drive stands for now (its use still
  // connected, the caller allowed on the share).
  APIRET (*resolve)(std::string_view device, std::string_view server, std::string_view share,
                    std::string& hostRoot) = nullptr;
  APIRET (*fileOpened)(std::string_view server, std::string_view share, std::string_view path, uint32_t perms,
                       uint32_t& fileId) = nullptr;
  void (*fileClosed)(std::string_view server, uint32_t fileId) = nullptr;
  bool (*fileStillOpen)(std::string_view server, uint32_t fileId) = nullptr;
};
// hooks must stay valid until replaced; nullptr removes them (attaching
// then gives 252, and open files are no longer reported).
void DosSetNetRequester(const NetRequesterHooks* hooks);

// ---- Printer devices ------------------------------------------------------------
// "LPT1".."LPT9" (also "LPTn:" and "\DEV\LPTn") open as print devices: what
// is written is collected and handed to the spooler when the handle closes
// (one job per open).  The spooler registers itself here; without it an open
// of a printer gives ERROR_NOT_READY, so nothing printed is silently lost.
using PrintSpoolFn = APIRET (*)(uint32_t lpt, const std::vector<uint8_t>& data);
void DosSetPrintSpooler(PrintSpoolFn fn);
// The names DosOpen opens as devices: "NUL", "PRN", "LPT1".."LPT9",
// "COM1".."COM9" (in any case, also with a final ':' or behind "\DEV\").
bool DosIsDeviceName(std::string_view path);

// ---- Walks ------------------------------------------------------------------------
// Every walk over a directory tree (tree scan, find, delete tree, space
// management, copying a tree) asks before it enters a subdirectory.  A walk
// stays on the file system it started on, never enters the host's process,
// system and device trees, and never follows a symbolic link: a link is
// handled as the entry itself (deleted or copied as a link, not entered).
constexpr uint32_t WALK_ENTER = 0;             // a real directory on the start's file system
constexpr uint32_t WALK_IS_LINK = 1;           // a symbolic link: do not enter
constexpr uint32_t WALK_OTHER_FILE_SYSTEM = 2; // a mount point of another file system
constexpr uint32_t WALK_SYSTEM_TREE = 3;       // the process, system or device tree
constexpr uint32_t WALK_NOT_DIRECTORY = 4;     // missing, or not a directory
uint32_t DosWalkCheck(std::string_view startDir, std::string_view dir);
// True when the walk that started at startDir may enter dir.
inline bool DosWalkMayEnter(std::string_view startDir, std::string_view dir) {
  return DosWalkCheck(startDir, dir) == WALK_ENTER;
}

// ---- What an entry is ---------------------------------------------------------------
// The kind of an entry itself (a final symbolic link is not followed).
constexpr uint32_t PATH_TYPE_FILE = 0;
constexpr uint32_t PATH_TYPE_DIRECTORY = 1;
constexpr uint32_t PATH_TYPE_LINK = 2;
constexpr uint32_t PATH_TYPE_FIFO = 3;
constexpr uint32_t PATH_TYPE_SOCKET = 4;
constexpr uint32_t PATH_TYPE_DEVICE = 5;   // a character or block device
// True for the kinds that hold no data of their own to copy.
inline bool PathTypeIsSpecial(uint32_t type) { return type >= PATH_TYPE_FIFO; }
APIRET DosQueryPathType(std::string_view path, uint32_t* pType);

// The identity of a file: equal for two names of one file (another drive
// mapped onto the same directory, a hard link, a link followed), different
// for different files.  Only comparable within one run of the program.
struct FILEID {
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const FILEID&) const = default;
};
// Of what the path names (a final link is followed; a dangling link gives
// its own identity).
APIRET DosQueryPathId(std::string_view path, FILEID& id);
APIRET DosQueryFileId(HFILE h, FILEID& id);

// Copies a symbolic link as a link: the new entry points where the old one
// does, with the old one's dates.  The target name must not exist (5).  A
// source that is not a link gives 87.
APIRET DosCopyLink(std::string_view source, std::string_view target);

// What the host keeps of a file beyond the attribute word and the packed
// dates, carried from source to target: the last-write and last-access
// times at full resolution, the permission bits and, where the process
// may (root), the owner and group, with the set-user and set-group bits
// only then.  `replaced` names the file the target is about to take the
// place of ("" for a new file): the target keeps that file's owner, group
// and mode, narrowed to the source's bits where the source is more
// restrictive.  The mode is never wider than the source's.
APIRET DosCopyFileMeta(HFILE hSource, HFILE hTarget, std::string_view replaced);
// The same between two directories of a tree copy, after the target's
// contents are written.  With keepMode the target keeps its own mode and
// owner (a directory that existed before the copy) and only the times are
// carried.
APIRET DosCopyDirMeta(std::string_view source, std::string_view target, bool keepMode);

// ---- Data between two open files -------------------------------------------------------
// Every EA of an open file as an FEA2 list (level 4).
APIRET DosQueryFileInfo(HFILE h, uint32_t level, EAOP2& eaop);
// Level 1 and level 4 together, from one look at the file and one listing
// of its extended attributes: what a copy reads of its source.
APIRET DosQueryFileInfoWithEas(HFILE h, FILESTATUS3& info, FEA2LIST& eas);
// Moves up to cb bytes from the current position of hSrc to the current
// position of hDst, inside the system where it can (no copy through the
// caller), else through a buffer of the platform; both positions advance
// by what was copied.  Nothing left to read: NO_ERROR with cbCopied 0.  A
// full disk: NO_ERROR with `full` set (cbCopied tells how far it got).  An
// error gives its code, with `writeSide` set when writing failed; the
// positions are then undefined, and a caller that tries again sets both.
struct FILECOPYDATA {
  uint32_t cbCopied = 0;
  bool full = false;
  bool writeSide = false;
};
APIRET DosCopyFileData(HFILE hSrc, HFILE hDst, uint32_t cb, FILECOPYDATA& result);

// ---- Directories by handle -----------------------------------------------------------
// A walk that deletes (or copies) a tree holds its directories open and
// names entries relative to them: no path is resolved twice, the current
// directory never matters, and a directory renamed or replaced by a link
// meanwhile cannot send the walk elsewhere.  An open directory remembers
// the file system its walk started on.
using HDIRH = uint32_t;
struct DIRENTRYH {
  std::string name;       // CP437, as DosFindFirst shows it
  uint32_t type = PATH_TYPE_FILE;
  uint32_t attrFile = 0;  // FILE_DIRECTORY, FILE_READONLY; FILE_HIDDEN for a dot name
  uint64_t cbFile = 0;    // the entry's own size (of a link: the link, not its target)
};
// Opens a directory by path as the start of a walk.  *pWalk (when given)
// is the walk answer: WALK_ENTER with the handle, else the reason it was
// not opened (WALK_IS_LINK for a final link, WALK_SYSTEM_TREE,
// WALK_NOT_DIRECTORY) and the return code 5 (3 when missing).
APIRET DosOpenDir(std::string_view path, HDIRH* ph, uint32_t* pWalk);
// Opens the subdirectory name of an open directory, never through a link
// and never onto another file system: WALK_IS_LINK, WALK_OTHER_FILE_SYSTEM,
// WALK_SYSTEM_TREE and WALK_NOT_DIRECTORY come back with 5 and no handle.
APIRET DosOpenDirAt(HDIRH parent, std::string_view name, HDIRH* ph, uint32_t* pWalk);
// Every entry of an open directory except "." and "..", in the host's order.
// With READDIR_TYPES_ONLY the entries carry their type and the directory
// and dot-name bits but neither FILE_READONLY nor their size: the directory is read without
// looking at each entry (a walk that needs the rest asks for the entries
// it keeps).
constexpr uint32_t READDIR_TYPES_ONLY = 1;
APIRET DosReadDir(HDIRH h, std::vector<DIRENTRYH>& entries, uint32_t flags = 0);
// The level-2 information (FILESTATUS4) of the entry name of an open
// directory, as DosQueryPathInfo gives it for its path (a link described by
// what it points to, a dangling one by itself), without resolving a path.
APIRET DosQueryPathInfoAt(HDIRH h, std::string_view name, FILESTATUS4& info);
// Deletes the entry name of an open directory: a file, link or other
// non-directory, or with DELETE_AT_DIRECTORY an empty directory (145 when
// not empty, 16 the current directory of a drive).  A read-only entry
// gives 5 unless DELETE_AT_READONLY says the user agreed; another open
// holding a file gives 32.  A link is removed itself.
constexpr uint32_t DELETE_AT_DIRECTORY = 1;
constexpr uint32_t DELETE_AT_READONLY = 2;
APIRET DosDeleteAt(HDIRH h, std::string_view name, uint32_t flags);
APIRET DosCloseDir(HDIRH h);
// The size of the EA list (4 = none) of an open directory itself.
APIRET DosQueryDirEaSize(HDIRH h, uint32_t* pcbList);
