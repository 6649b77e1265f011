// The screens around one account: its details page, cloning parts of it
// onto another account, its restrictions and logon hours, the wide list of
// every account of a server and the server accounts of a domain.
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// ---- Times of the account record ----------------------------------------------------
// The record's times are unsigned 32-bit seconds on the wire; the value
// 0xFFFFFFFF (-1 in the record's signed field) means never, so years past
// 2038 are ordinary dates.  Conversions go through 64 bits.
constexpr int32_t NET_TIME_NEVER = -1;
int64_t NetTimeSeconds(int32_t wire);
// false when the seconds do not fit the field (or would read as never).
bool NetTimeFromSeconds(int64_t seconds, int32_t& wire);
// "DD.MM.YY HH:MM:SS" of the unsigned value.
std::string NetTimeText(int32_t wire);

// ---- Logon hours --------------------------------------------------------------------
// 21 bytes, bit 24 x day + hour (Sunday 0 h first), least significant bit
// first.  A record without a bitmap allows every hour.
std::string LogonHoursOf(const std::string& stored);
bool HourAllowed(const std::string& bits, int day, int hour);
void SetHour(std::string& bits, int day, int hour, bool allowed);
bool AllHoursAllowed(const std::string& bits);

// ---- The details screen -------------------------------------------------------------
// One line of the page and the editor (EditModeMenu choice) Enter opens.
struct DetailLine {
  std::string text;
  int section = 0;
};
// Reads the account and builds its page: 0 or the code of the account's
// read (reported by the caller).
APIRET BuildUserDetails(std::string_view server, std::string_view user, std::vector<DetailLine>& lines);
// The screen until Esc: 0, or the failing code of the first read (reported).
int UserDetails(std::string_view server, std::string_view user);

// ---- Cloning ------------------------------------------------------------------------
constexpr int CLONE_PART_GROUPS = 1;
constexpr int CLONE_PART_APPS = 2;
constexpr int CLONE_PART_FILES = 4;
constexpr int CLONE_PART_PRINTERS = 8;
constexpr int CLONE_PART_COMMS = 16;
constexpr int CLONE_PART_ACCOUNT = 32;
constexpr int CLONE_PART_ALL = 63;
// Copies the chosen parts of source onto target (both exist); failures are
// reported and end only their own part.  0 when every part succeeded, else
// the code of the last failure.
APIRET CloneParts(std::string_view server, std::string_view source, std::string_view target, int parts);
// The cloning dialog until Esc: 0 after at least one complete clone, else
// CANCELLED.
int CloneUser(std::string_view server, std::string_view source, std::string_view comment);

// ---- Restrictions and logon hours ---------------------------------------------------
// 0 after a store, CANCELLED, or the code of the failed read.
int RestrictionsDialog(std::string_view server, std::string_view user);
// 0 after a store, CANCELLED, or the failing code (reported).
int LogonHoursEditor(std::string_view server, std::string_view user);
// Asks for a server (in: the editor's target; out: the target chosen) and a
// user ID: 0 or CANCELLED.
int SampleUserDialog(std::string& server, std::string& user, std::string_view title);

// ---- The wide user list -------------------------------------------------------------
constexpr uint16_t WIDE_SORT_ID = 0;
constexpr uint16_t WIDE_SORT_PRIV = 1;
constexpr uint16_t WIDE_SORT_LOGONS = 2;
constexpr uint16_t WIDE_SORT_LOGOFF = 3;
constexpr uint16_t WIDE_SORT_EXPIRES = 4;
constexpr uint16_t WIDE_SORT_HOME = 5;
// The screen until Esc: the last NET code.
APIRET WideUserList(std::string_view server);

// ---- Server accounts ----------------------------------------------------------------
// The Net options' screen: the server prompt, then the members of SERVERS,
// until the prompt is left.
void ServerAccounts(const std::string& entryPath);
// Adds (empty name) or edits a server's account: 0 after a store and the
// group set, CANCELLED, or the failing code (reported).
int ServerAccountDialog(std::string_view server, std::string_view name);

// Fills the account editor hooks (details, clone, restrictions, logon
// hours) and registers the wide user list and the server accounts with the
// Net menu.  Called once from the program's start.
void RegisterAccountDetailScreens();
