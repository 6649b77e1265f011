// The small questions several Net screens ask of a server, the names of
// servers as the user gives them, and where a program path lives on its
// server.
//
// Failed NET calls: a screen reports a non-zero code with ReportError and
// a short context text (often empty, sometimes the call's name with "()"
// or the object concerned), then goes on with what it has: a failed
// enumeration shows an empty or partial list, a failed change leaves the
// list as it was.  Codes of 0 or less and 18 are never shown.  The Query*
// helpers below report nothing (QuerySharePath excepted): their callers
// treat a failure as no information.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// A computer name is at most 15 characters; its NET API form ("\\" + the
// name) at most 17.
constexpr size_t SERVER_NAME_MAX = 15;
constexpr size_t TARGET_NAME_MAX = 17;

// The strings of the workstation record QueryWkstaString gives.
constexpr int WKSTA_USER_NAME = 1;
constexpr int WKSTA_COMPUTER_NAME = 2;
constexpr int WKSTA_LOGON_DOMAIN = 3;
constexpr int WKSTA_LAN_GROUP = 4;   // the primary domain

// NetWkstaGetInfo of the target: the selected string into out (left alone
// on failure).  Not reported.
APIRET QueryWkstaString(std::string_view target, int selector, std::string& out);
// The requester's version; both 0 on failure.  Not reported.
APIRET QueryRequesterVersion(std::string_view target, int& major, int& minor);
// The server's version (major masked to its low four bits) and type bits;
// text (when given) "4.0".  All 0 and text empty on failure.  Not reported.
APIRET QueryServerVersion(std::string_view target, int& major, int& minor, uint32_t& type, std::string* text);
// The user comment of an account, the comment of a group; "" on failure.
// Not reported.
APIRET QueryUserComment(std::string_view target, std::string_view user, std::string& out);
APIRET QueryGroupComment(std::string_view target, std::string_view group, std::string& out);
// The local path of a share on its server ("C:\DATA").  A failure is
// reported ("NetShareGetInfo()") and leaves out alone.
APIRET QuerySharePath(std::string_view target, std::string_view netname, std::string& out);

// Which server owns a program path and how that server names it: server
// "\\NAME" ("" for this machine), localPath the server's own path.  UNC
// paths name their server; a drive attached to a share goes to that
// share's server; a local drive is this machine's.  "." and ".." resolve
// by name and never climb above the drive's root or the share's path.  A
// failed NetUseGetInfo is reported with the drive as context, a failed
// share look-up as QuerySharePath reports it.  The code of the last step
// that failed, 0 when none did.
APIRET ResolveServerPath(std::string& server, std::string_view path, std::string& localPath);

// A server name as the user gave it: blanks around it and the leading
// "\\" of the NET API form go; 0 with the bare name (possibly "", this
// workstation), or NERR_InvalidComputer for a name longer than 15
// characters or one holding a blank, a control character or a backslash.
APIRET NetServerName(std::string_view given, std::string& bare);
// The [Nicknames] look-up for a server: a name that is a nickname is
// replaced by the server of the network path it stands for ("\\SRV\DATA"
// gives SRV); the result is a server name as NetServerName checks it.  0
// with server replaced (or only tidied), else NERR_InvalidComputer with
// server left as it was and, when report is set, the box naming the name
// and what it stands for.  A value is never cut to fit.
APIRET ApplyServerNickname(std::string& server, bool report);
