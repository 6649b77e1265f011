// The path list and the program list.
#include "fileops/path_list.h"

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

// Main thread only.
struct RecentLists {
  // Each entry is in the form PathListForm returns, and no two differ only in case.
  std::vector<std::string> paths;
  bool pathsRead = false;  // [PathList] of QEV.INI taken in
  std::vector<std::string> programs{"CMD.EXE"};
};
RecentLists Recent;

// Puts name in front of list unless it is there already (any case).
bool AddFront(std::vector<std::string>& list, const std::string& name, size_t max) {
  std::string upper = UpperStr(name);
  for (const std::string& s : list)
    if (UpperStr(s) == upper) return false;
  list.insert(list.begin(), name);
  if (list.size() > max) list.resize(max);
  return true;
}

void ReadConfiguredPaths() {
  // Set before reading, so a missing or empty section is not looked up again until
  // ResetRecentLists.
  Recent.pathsRead = true;
  // Taken in file order: each line goes behind the ones before it.
  std::vector<std::string> read;
  for (int line = 1; line <= PATH_LIST_CONFIG_LINES && read.size() < PATH_LIST_MAX; ++line) {
    std::string value;
    if (ConfigGet(ConfigText, "PathList", "", value, PATH_LIST_PATH_MAX + 2, line)) break;
    std::string form = PathListForm(value);
    // A blank or overlong line is passed over but still uses up one of the PATH_LIST_CONFIG_LINES.
    if (form.empty()) continue;
    bool known = false;
    for (const std::string& s : read) known = known || UpperStr(s) == UpperStr(form);
    if (!known) read.push_back(form);
  }
  // Paths added before the first use stay in front.
  for (const std::string& s : read)
    if (Recent.paths.size() < PATH_LIST_MAX) {
      bool known = false;
      for (const std::string& p : Recent.paths) known = known || UpperStr(p) == UpperStr(s);
      if (!known) Recent.paths.push_back(s);
    }
}

bool ListWindowOf(const std::vector<std::string>& entries, std::string_view title, std::string& out) {
  if (entries.empty()) return false;
  TextBox* box = TextBoxCreate();
  box->width = 66;
  box->height = 17;
  box->options |= LW_ENTER_SELECTS;
  box->title = std::string(title);
  for (const std::string& s : entries) TextBoxAddLine(box, s);
  TextBoxRun(box);
  bool chosen = box->resultKey == KEY_ENTER && box->resultText != nullptr;
  // The text is copied out before the box is destroyed; without a choice out stays as it was.
  if (chosen) out = box->resultText;
  TextBoxDestroy(box);
  return chosen;
}

}  // namespace

// Finds how many leading characters form the root, then cuts trailing separators down to that
// length. "C:\DATA\" has root 3 and becomes "C:\DATA"; "C:\" is all root and stays.
std::string PathListForm(std::string_view path) {
  std::string p = TrimRight(TrimLeft(path));
  if (p.empty()) return {};
  // The root part keeps its separator: "X:\", "\", "\\SRV\SHR\".
  size_t root = 0;
  bool share = false;
  if (p.size() > 2 && p[0] == '\\' && p[1] == '\\') {
    size_t server = p.find('\\', 2);
    size_t end = server == std::string::npos ? std::string::npos : p.find('\\', server + 1);
    // True only when both a server and a share name are present; "\\SRV\" and "\\SRV\\" do not
    // count.
    share = server != std::string::npos && server > 2 && p.size() > server + 1 && end != server + 1;
    // For "\\SRV\SHR\DIR\" end is 9 and root 10, so only the last separator goes.
    root = end == std::string::npos ? p.size() : end + 1;
  } else if (p.size() >= 2 && p[1] == ':') {
    root = p.size() >= 3 && p[2] == '\\' ? 3 : 2;
  } else if (p[0] == '\\' || p[0] == '/') {
    root = 1;
  }
  while (p.size() > root && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  // "\\SRV\SHR" gains its separator here, so both spellings of a share root compare equal in the
  // list.
  if (share && p.size() == root && p.back() != '\\') p += '\\';
  // The limit applies to the finished form: trimmed separators do not count, an added one does.
  if (p.size() > PATH_LIST_PATH_MAX) return {};
  return p;
}

bool PathListAdd(std::string_view path) {
  // The configured paths must be in first, so that the new path is checked against them and lands
  // in front.
  if (!Recent.pathsRead) ReadConfiguredPaths();
  std::string form = PathListForm(path);
  if (form.empty()) return false;
  return AddFront(Recent.paths, form, PATH_LIST_MAX);
}

bool ProgramListAdd(std::string_view name) {
  std::string n = TrimRight(TrimLeft(name));
  if (n.empty()) return false;
  return AddFront(Recent.programs, n, PROGRAM_LIST_MAX);
}

// The reference is to the live list, so a later add or reset changes what the caller sees.
const std::vector<std::string>& PathListEntries() {
  if (!Recent.pathsRead) ReadConfiguredPaths();
  return Recent.paths;
}

const std::vector<std::string>& ProgramListEntries() { return Recent.programs; }

bool PathListWindow(std::string& path) { return ListWindowOf(PathListEntries(), "Path List", path); }
bool ProgramListWindow(std::string& program) { return ListWindowOf(Recent.programs, "Program List", program); }

void ResetRecentLists() { Recent = RecentLists{}; }
