// QEV.INI: search, load and look-ups.

#include "core/runtime/config.h"

#include <string>
#include <utility>
#include <vector>

#include "ui/boxes.h"
#include "ui/screen.h"

std::string ConfigText;
uint32_t CurrentRefreshInterval = 0;

namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

bool SameFolded(uint8_t a, uint8_t b) { return UpperChar(a) == UpperChar(b); }

// First position of what in text, without regard to case; npos when absent.
size_t FindFolded(std::string_view text, std::string_view what) {
  if (what.empty() || what.size() > text.size()) return std::string_view::npos;
  const size_t last = text.size() - what.size();
  for (size_t pos = 0; pos <= last; ++pos) {
    size_t i = 0;
    while (i < what.size() && SameFolded(static_cast<uint8_t>(text[pos + i]), static_cast<uint8_t>(what[i]))) ++i;
    if (i == what.size()) return pos;
  }
  return std::string_view::npos;
}

bool StartsFolded(std::string_view line, std::string_view prefix) {
  if (prefix.size() > line.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (!SameFolded(static_cast<uint8_t>(line[i]), static_cast<uint8_t>(prefix[i]))) return false;
  return true;
}

// The value of line for key, or false when the line is not the key's: the
// key must be followed by blanks and '='; the value starts behind the run of
// blanks and '=' and ends before a CR (trailing blanks belong to it).
bool KeyValue(std::string_view line, std::string_view key, std::string_view& value) {
  if (!StartsFolded(line, key)) return false;
  size_t pos = key.size();
  while (pos < line.size() && IsBlank(static_cast<uint8_t>(line[pos]))) ++pos;
  if (pos >= line.size() || line[pos] != '=') return false;
  while (pos < line.size() && (line[pos] == '=' || IsBlank(static_cast<uint8_t>(line[pos])))) ++pos;
  size_t end = pos;
  while (end < line.size() && line[end] != '\r') ++end;
  value = line.substr(pos, end - pos);
  return true;
}

void CopyCut(std::string_view from, std::string& out, int maxLen) {
  const size_t room = maxLen > 1 ? static_cast<size_t>(maxLen - 1) : 0;
  out.assign(from.substr(0, room));
}

std::string PendingLoadError;
bool DeferLoadError = false;

}  // namespace

void DeferConfigLoadError(bool defer) { DeferLoadError = defer; }

std::string TakeConfigLoadError() { return std::exchange(PendingLoadError, std::string()); }

APIRET LoadConfig(std::string_view fileName, std::string& text) {
  text.clear();
  text.shrink_to_fit();

  std::string path;
  const uint32_t control = SEARCH_ENVIRONMENT | SEARCH_CUR_DIRECTORY | SEARCH_IGNORENETERRS;
  APIRET rc = DosSearchPath(control, "DPATH", fileName, path);
  // The current directory was searched with DPATH already.
  if (rc != NO_ERROR) rc = DosSearchPath(control & ~SEARCH_CUR_DIRECTORY, "PATH", fileName, path);
  if (rc != NO_ERROR) return rc;

  HFILE file = 0;
  uint32_t action = 0;
  rc = DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
               OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr);
  std::string read;
  if (rc == NO_ERROR) {
    uint64_t size = 0;
    uint64_t start = 0;
    rc = DosSetFilePtr(file, 0, FILE_END, &size);
    if (rc == NO_ERROR) rc = DosSetFilePtr(file, 0, FILE_BEGIN, &start);
    if (size > CONFIG_MAX_BYTES) size = CONFIG_MAX_BYTES;
    // The file may shrink while it is read: what arrived is what counts.
    read.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (rc == NO_ERROR && got < read.size()) {
      uint32_t n = 0;
      rc = DosRead(file, read.data() + got, static_cast<uint32_t>(read.size() - got), &n);
      if (n == 0) break;
      got += n;
    }
    read.resize(got);
    DosClose(file);
  }
  if (rc != NO_ERROR && DeferLoadError) {
    PendingLoadError = "Error loading QEV.INI !";
    return rc;
  }
  if (rc != NO_ERROR) {
    InfoBox("Error loading QEV.INI !", PanelColour, 0, 0);
    DosSleep(3000);
    ClearScreen(PanelColour);
    return rc;
  }
  text = std::move(read);
  return NO_ERROR;
}

bool ConfigGet(std::string_view text, std::string_view section, std::string_view key,
               std::string& out, int maxLen, int lineNo) {
  out.clear();
  std::string header;
  header.reserve(section.size() + 2);
  header += '[';
  header += section;
  header += ']';
  size_t pos = FindFolded(text, header);
  if (pos == std::string_view::npos) return true;
  pos += header.size();

  int lines = 0;
  for (;;) {
    // Blanks, control bytes, empty lines and comment lines lie between entries.
    while (pos < text.size()) {
      const uint8_t c = static_cast<uint8_t>(text[pos]);
      if (c <= ' ') {
        ++pos;
      } else if (c == ';') {
        const size_t lf = text.find('\n', pos);
        pos = lf == std::string_view::npos ? text.size() : lf;
      } else {
        break;
      }
    }
    if (pos >= text.size() || text[pos] == '[') return true;

    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // A line edited on this system may end in LF alone, the last one in
    // nothing at all: only a CR that is there is cut.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lines;

    if (key.empty()) {
      if (lines == lineNo) {
        CopyCut(line, out, maxLen);
        return out.empty();
      }
    } else {
      std::string_view value;
      if (KeyValue(line, key, value)) {
        CopyCut(value, out, maxLen);
        return out.empty();
      }
    }
    pos = end;
  }
}

std::vector<std::string> ConfigSectionLines(std::string_view text, std::string_view section, int maxLen) {
  std::vector<std::string> lines;
  std::string line;
  for (int n = 1; !ConfigGet(text, section, "", line, maxLen, n); ++n) lines.push_back(line);
  return lines;
}

int ConfigGetSwitch(std::string_view text, std::string_view section, std::string_view key) {
  std::string value;
  if (ConfigGet(text, section, key, value, 20, 0)) return SWITCH_UNSET;
  const std::string upper = UpperStr(value);
  if (upper == "ON" || upper == "YES") return SWITCH_ON;
  if (upper == "OFF" || upper == "NO") return SWITCH_OFF;
  return SWITCH_UNSET;
}

void RefreshInterval(std::string_view key, uint32_t& ms, uint32_t defaultMs) {
  std::string value;
  if (ConfigGet(ConfigText, "Refresh", key, value, 20, 0)) {
    ms = defaultMs;
  } else {
    // The whole-number part of the value; a negative or unreadable value is
    // no refresh, and a huge one stops where milliseconds still fit.
    constexpr uint64_t MAX_SECONDS = 0xFFFFFFFEu / 1000;
    uint64_t seconds = 0;
    size_t i = 0;
    while (i < value.size() && IsBlank(static_cast<uint8_t>(value[i]))) ++i;
    if (i < value.size() && value[i] == '+') ++i;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
      seconds = seconds * 10 + static_cast<uint64_t>(value[i] - '0');
      if (seconds > MAX_SECONDS) seconds = MAX_SECONDS;
    }
    ms = static_cast<uint32_t>(seconds * 1000);
  }
  CurrentRefreshInterval = ms;
}

void ShowRefreshInterval(int row, int col, uint32_t ms) {
  WriteStrAt("Auto Refresh:", row, col);
  if (ms == 0 || ms == 0xFFFFFFFFu)
    WriteStrAt(" No ", row, col + 13);
  else
    WriteStrAt(FormatNumber(static_cast<int64_t>(ms / 1000), 4, 0), row, col + 13);
}

void ShowRefreshInterval(int row, int col) { ShowRefreshInterval(row, col, CurrentRefreshInterval); }

int NicknameFor(std::string& name, int maxLen) {
  if (name.empty()) return 1;
  std::string value;
  if (ConfigGet(ConfigText, "Nicknames", name, value, maxLen + 1, 0)) return 1;
  name = std::move(value);
  return 0;
}

APIRET GetEnvValue(std::string_view name, std::string& out) {
  std::string value;
  const APIRET rc = DosScanEnv(name, value);
  if (rc == NO_ERROR) out = std::move(value);
  return rc;
}

uint32_t BootDrive() {
  uint64_t drive = 0;
  if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, 1) != NO_ERROR) return 0;
  return static_cast<uint32_t>(drive);
}

APIRET ConfigDriveLines(std::string_view text, std::vector<std::pair<char, std::string>>& mappings) {
  mappings.clear();
  APIRET first = NO_ERROR;
  std::string line;
  for (int n = 1; !ConfigGet(text, "Drives", "", line, 1024, n); ++n) {
    // "D = /srv/data", also "D: = ...": a letter, blanks, '=', the directory.
    const uint8_t letter = UpperChar(static_cast<uint8_t>(line[0]));
    size_t pos = 1;
    if (pos < line.size() && line[pos] == ':') ++pos;
    while (pos < line.size() && IsBlank(static_cast<uint8_t>(line[pos]))) ++pos;
    const bool shaped = letter >= 'A' && letter <= 'Z' && pos < line.size() && line[pos] == '=';
    if (shaped) ++pos;
    while (pos < line.size() && IsBlank(static_cast<uint8_t>(line[pos]))) ++pos;
    size_t end = line.size();
    // Blanks after a directory are invisible in an editor: they are not part of it.
    while (end > pos && IsBlank(static_cast<uint8_t>(line[end - 1]))) --end;
    if (!shaped || end == pos) {
      if (first == NO_ERROR) first = ERROR_INVALID_PARAMETER;
      continue;
    }
    mappings.emplace_back(static_cast<char>(letter), line.substr(pos, end - pos));
  }
  return first;
}

APIRET ConfigureDrives(std::string_view text) {
  std::vector<std::pair<char, std::string>> mappings;
  const APIRET first = ConfigDriveLines(text, mappings);
  // Called even without lines: the drive table then sets up its defaults.
  const APIRET rc = DosConfigureDrives(mappings);
  return first != NO_ERROR ? first : rc;
}
