// The services the file commands use from other parts of the program that
// register themselves when they start: access control lists and directory
// size limits of the LAN server, the path list of recent targets, and the
// directory tree navigator.  Until a service is registered the commands run
// without it: no ACL is copied, the size-limit check box is not offered, no
// path is remembered, Alt-T and F4 do nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// Copies the ACL of source onto target; 0 or a network code.
using AclCopyFn = APIRET (*)(std::string_view source, std::string_view target);

// The size-limit functions: a local path to its server and the server's own
// path; the limit record of a server path; storing a record for a server
// path.  All three must be there for size limits to be offered.
struct DirLimitRecord {
  std::string path;      // the server's own path of the directory
  uint32_t limit = 0;    // KB; 0 = no limit
  uint32_t threshold = 0;
  uint32_t increment = 0;
  uint8_t force = 0;     // 1 enforced, 0 advisory: a copy keeps it
};
using ResolveServerPathFn = APIRET (*)(std::string_view localPath, std::string& server, std::string& serverPath);
using DasdGetInfoFn = APIRET (*)(std::string_view server, std::string_view serverPath, DirLimitRecord& record);
using DasdAddFn = APIRET (*)(std::string_view server, const DirLimitRecord& record);

struct FileopsNetHooks {
  AclCopyFn aclCopy = nullptr;
  ResolveServerPathFn resolveServerPath = nullptr;
  DasdGetInfoFn dasdGetInfo = nullptr;
  DasdAddFn dasdAdd = nullptr;
};
void SetFileopsNetHooks(const FileopsNetHooks& hooks);
const FileopsNetHooks& NetHooks();
// The size-limit functions are all present.
bool SizeLimitsAvailable();

// Adds a target directory to the list of recent paths.
using PathListAddFn = void (*)(std::string_view path);
// The path list window: true with the chosen path.
using PathListPickFn = bool (*)(std::string& path);
// The tree navigator: true with the chosen directory ("X:\DIR").
using TreePickFn = bool (*)(std::string& path);
struct FileopsUiHooks {
  PathListAddFn pathListAdd = nullptr;
  PathListPickFn pathListPick = nullptr;
  TreePickFn treePick = nullptr;
};
void SetFileopsUiHooks(const FileopsUiHooks& hooks);
const FileopsUiHooks& UiHooks();
void AddToPathList(std::string_view path);
// Every service unregistered again.
void ResetFileopsHooks();
