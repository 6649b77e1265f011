// The system information box, the extended information about a file, and
// the directory information of the tree.
#include <cstring>

#include "core/runtime/config.h"
#include "platform/dos/system_query.h"
#include "system/system_tools.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

// Memory in thousandths of a MB with the '.' separator: 16 MB reads 16.000.
std::string Megabytes(uint64_t bytes) {
  // Multiplying by 1000 before the last division keeps three decimals in whole numbers, and the
  // group separator then stands in for the decimal point. 1.5 MB is 1572864 bytes: 1536 after the
  // first division, 1536000, then 1500, shown as 1.500.
  return FormatNumber(static_cast<int64_t>(bytes / 1024 * 1000 / 1024), 6, FMT_GROUP) + " MB";
}

// Strips leading blanks only; a string of nothing but blanks becomes empty.
std::string Trimmed(std::string s) {
  size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}

std::string DateAndTime(const FDATE& d, const FTIME& t) {
  uint16_t date = 0, time = 0;
  // The packed date and time are copied bytewise into 16-bit words, the form the formatters take,
  // which avoids reading a structure through a pointer of another type.
  std::memcpy(&date, &d, 2);
  std::memcpy(&time, &t, 2);
  return FormatDate(date, false) + " " + FormatTime(time);
}

std::string AppTypeText(uint32_t flags) {
  // The mask leaves out bits 0x2000 and 0x8000, so flags holding only those also count as not
  // specified.
  if ((flags & 0x5FFF) == 0) return "Not Specified";
  std::string text;
  auto add = [&](const char* t) {
    // A text that starts with a blank is a suffix and gets no comma: 0x4010 gives "Dynamic-link
    // Module 32-Bit".
    if (!text.empty() && t[0] != ' ') text += ", ";
    text += t;
  };
  // The PM value is made of both compatibility bits, so the whole mask is compared; a plain
  // non-zero test would also match the two types below.
  if ((flags & FAPPTYP_WINDOWAPI) == FAPPTYP_WINDOWAPI) {
    add("PM-Window");
  } else {
    if (flags & FAPPTYP_NOTWINDOWCOMPAT) add("Not Window Compatible");
    if (flags & FAPPTYP_WINDOWCOMPAT) add("Window Compatible");
  }
  static const struct { uint32_t bit; const char* text; } NAMES[] = {
      {0x8, "Family Application"},       {0x10, "Dynamic-link Module"},
      {0x20, "DOS"},                     {0x40, "Physical Device Driver"},
      {0x80, "Virtual Device Driver"},   {0x100, "Protected Memory DLL"},
      {0x200, "Windows Real Mode"},      {0x400, "Windows Protected Mode"},
      {0x1000, "Windows 3.1 Protected Mode"}, {0x4000, " 32-Bit"}};
  for (const auto& n : NAMES)
    if (flags & n.bit) add(n.text);
  return text;
}

}  // namespace

uint64_t SwapperSize() {
  std::string dir;
  // A result of 0 means the setting was found. Trailing blanks and backslashes are dropped so that
  // the joined name has one separator. Once a path is configured, a failed query of the file gives
  // 0 and does not fall back to the host's swap figure.
  if (!ConfigGet(ConfigText, "Misc", "SwapPath", dir, 81, 0)) {
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\\')) dir.pop_back();
    FILESTATUS3 st;
    if (DosQueryPathInfo(dir + "\\SWAPPER.DAT", FIL_STANDARD, st) != NO_ERROR) return 0;
    return st.cbFileAlloc;
  }
  uint64_t used = 0;
  return DosQuerySwapInUse(&used) == NO_ERROR ? used : 0;
}

std::string SystemInfoText() {
  uint32_t major = 0, minor = 0;
  DosQueryKernelLevel(&major, &minor);
  std::string charset;
  DosQueryTerminalCharset(charset);
  uint64_t memory[2] = {};
  DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTRESMEM, memory, 2);
  std::string text = "System-Info||OS/2 Level: " + Trimmed(FormatNumber(major, 2, 0)) + "." +
                     Trimmed(FormatNumber(minor, 2, 0));
  text += "||Code Page: " + charset;
  // A size of 0 means unknown, and the line is then left out.
  if (uint64_t swap = SwapperSize()) text += "||Swapper Size: " + FormatNumber(static_cast<int64_t>(swap), 8, FMT_GROUP);
  text += "||Physical Memory: " + Megabytes(memory[0]);
  text += "||Resident Memory: " + Megabytes(memory[1]);
  return text;
}

int SystemInfo() {
  OkBox(SystemInfoText(), BoxColour);
  return 0;
}

std::vector<std::string> ExtendedFileInfoLines(std::string_view path, uint32_t& rc) {
  HDIR h = HDIR_CREATE;
  // One entry is enough, as the path names a single file or directory; the search handle is closed
  // as soon as that entry is in f.
  uint32_t found = 1;
  FILEFINDBUF4 f;
  // The attribute mask admits directories, hidden and system files, which a search for normal
  // files would pass over.
  rc = DosFindFirst(path, &h, FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED, f, &found);
  // No match is a missing file here, not the end of a listing.
  if (rc == ERROR_NO_MORE_FILES) rc = ERROR_FILE_NOT_FOUND;
  if (rc != NO_ERROR) return {};
  DosFindClose(h);
  std::string attrs;
  if (f.attrFile & FILE_DIRECTORY) attrs += 'd';
  if (f.attrFile & FILE_SYSTEM) attrs += 's';
  if (f.attrFile & FILE_HIDDEN) attrs += 'h';
  if (f.attrFile & FILE_READONLY) attrs += 'r';
  if (f.attrFile & FILE_ARCHIVED) attrs += 'a';
  // An EA list of 4 bytes holds just its own length field and is shown as 0; a larger list is
  // shown with its full cbList, so 120 reads 120.
  std::vector<std::string> lines = {
      "Filename   : " + std::string(f.achName, f.cchName),
      "File Size  : " + Trimmed(FormatNumber(static_cast<int64_t>(f.cbFile), 13, FMT_GROUP)),
      "EA Size    : " + std::to_string(f.cbList <= 4 ? 0 : f.cbList),
      "Attributes : " + attrs,
      "Last Write : " + DateAndTime(f.fdateLastWrite, f.ftimeLastWrite),
      "Last Access: " + DateAndTime(f.fdateLastAccess, f.ftimeLastAccess),
      "Creation   : " + DateAndTime(f.fdateCreation, f.ftimeCreation),
      "",
  };
  uint32_t type = 0;
  // Directories are not queried at all, and a failed query is no error for the box: both end as
  // type 0, shown as "Not Specified".
  if (f.attrFile & FILE_DIRECTORY || DosQueryFileAppType(path, &type) != NO_ERROR) type = 0;
  lines.push_back("Application Type: " + AppTypeText(type));
  return lines;
}

int ExtendedFileInfo(std::string_view path) {
  uint32_t rc = 0;
  std::vector<std::string> lines = ExtendedFileInfoLines(path, rc);
  if (rc != NO_ERROR) {
    ReportError(rc, FitPath(path, 60));
    return static_cast<int>(rc);
  }
  TextBox* box = TextBoxCreate();
  box->width = 66;
  // Three rows on top of the text: the nine lines built above make a box 12 high.
  box->height = static_cast<uint16_t>(lines.size() + 3);
  box->title = "Extended File Info";
  for (const std::string& l : lines) TextBoxAddLine(box, l);
  TextBoxRun(box);
  TextBoxDestroy(box);
  return 0;
}

void DirectoryInfo(std::string_view path, uint32_t eaSize) {
  std::string text = "Full Path:||" + FitPath(path, BOX_LINE_MAX);
  if (eaSize > 4) text += "||Extended Attributes: " + FormatNumber(eaSize, 5, 0) + " Bytes";
  OkBox(text, BoxColour);
}
