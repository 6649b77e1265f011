// The configuration file QEV.INI: its search and load, and every look-up
// into it; the environment and nickname look-ups and the boot drive.
//
// QEV.INI is plain text: a section starts with a line holding its name in
// square brackets, entries are "key = value" lines, ';' starts a comment
// line, blank lines and leading blanks are ignored.  Section names and keys
// compare without regard to case.  List sections are read by position.
// Nothing is ever written back to the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"

// The file's name as searched for.
inline constexpr const char* CONFIG_FILE_NAME = "QEV.INI";
// At most this many bytes of the file are read.
constexpr uint64_t CONFIG_MAX_BYTES = 65000;

// The whole of QEV.INI as read (any bytes, NUL bytes included).  Empty when
// there is no file: every look-up then gives the empty result.
extern std::string ConfigText;

// Frees the previous text, searches fileName along DPATH and then PATH
// (current directory first, network errors ignored) and reads at most
// CONFIG_MAX_BYTES of it into text.  A search failure is silent; an open or
// read failure shows "Error loading QEV.INI !" for 3 seconds.  Returns the
// first failing return code (text then stays empty), 0 on success.
APIRET LoadConfig(std::string_view fileName, std::string& text);
// Before the terminal is open a file that was found but could not be read
// can show no box (nobody would see it): with DeferConfigLoadError(true)
// LoadConfig keeps the message instead of showing it, and start-up takes
// it with TakeConfigLoadError to show it once the screen is up, or to
// write it to standard error when the screen cannot start ("" when none).
void DeferConfigLoadError(bool defer);
std::string TakeConfigLoadError();

// With a non-empty key: the value of the first line of the section that
// begins with the key followed by blanks and '='.  With an empty key: the
// whole lineNo-th entry line of the section (1 = first).  out holds at most
// maxLen - 1 characters.  Returns true when the result is empty.
bool ConfigGet(std::string_view text, std::string_view section, std::string_view key,
               std::string& out, int maxLen, int lineNo);

// The entry lines of a section from the first up to the first empty one,
// each of at most maxLen - 1 characters.
std::vector<std::string> ConfigSectionLines(std::string_view text, std::string_view section, int maxLen);

// 1 for "ON" or "YES", 2 for "OFF" or "NO" (any case), 0 for anything else
// (missing included).  Only the first 19 characters of the value count.
constexpr int SWITCH_UNSET = 0;
constexpr int SWITCH_ON = 1;
constexpr int SWITCH_OFF = 2;
int ConfigGetSwitch(std::string_view text, std::string_view section, std::string_view key);

// The refresh interval of a list window: [Refresh] key in seconds, returned
// in milliseconds, or defaultMs when the key is absent.  The result is also
// left in CurrentRefreshInterval for ShowRefreshInterval.
void RefreshInterval(std::string_view key, uint32_t& ms, uint32_t defaultMs);
// The interval of the list window that runs now, in milliseconds (0 = none).
extern uint32_t CurrentRefreshInterval;
// Writes "Auto Refresh:" and the interval in seconds, or " No" for none, at
// row, col in the current attribute.
void ShowRefreshInterval(int row, int col, uint32_t ms);
void ShowRefreshInterval(int row, int col);

// Replaces name by its [Nicknames] entry (at most maxLen characters) and
// returns 0; returns 1 and leaves name alone when there is none.
int NicknameFor(std::string& name, int maxLen);

// The value of an environment variable, compared by exact name (case
// matters).  Returns 0 when found.
APIRET GetEnvValue(std::string_view name, std::string& out);

// Drive number of the boot drive (3 = C:), 0 when the system cannot say.
uint32_t BootDrive();

// Hands the [Drives] lines of text ("D = /srv/data") to the drive table.
// Returns 0, or the first error: a malformed line (87) or a mapping the
// drive table refused; the usable lines take effect either way.
// The "[Drives]" lines as (letter, host directory) pairs; returns 87 when a
// line is malformed (the good lines are still given).
APIRET ConfigDriveLines(std::string_view text, std::vector<std::pair<char, std::string>>& mappings);
APIRET ConfigureDrives(std::string_view text);
