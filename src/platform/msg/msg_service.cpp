// DosGetMessage and the registry of bound message files.
#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/msg/msg.h"

namespace {

// Looks up a message by number and file name, puts the inserts into it and hands it back ended by
// CR LF. The base names OSO001.MSG and NET.MSG go to two fixed lookups; every other name is
// searched in a registry that DosBindMessageFile fills and BoundLock guards. A bound file is
// matched by its whole name, path included and case ignored, and has to be bound before it is
// asked for.
struct BoundFile {
  std::string name;
  // Kept by pointer, not copied: the array has to outlive the binding.
  const MessageEntry* entries;
  size_t count;
};

std::mutex BoundLock;
// Built on the first call, so a file bound during static initialisation finds a ready vector.
// Callers hold BoundLock.
std::vector<BoundFile>& BoundFiles() {
  static std::vector<BoundFile> files;
  return files;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, hence the cast for characters above 127.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The last component of a program path ("C:\OS2\SYSTEM\OSO001.MSG").
std::string_view BaseName(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Replaces %1..%9 by the inserts; "%%" stays as it is, a %n without an
// insert is dropped.
std::string ApplyInserts(std::string_view text, const std::vector<std::string>& inserts) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only one digit is read: "%12" is insert 1 followed by "2". Inserted text is not scanned
    // again, so a "%1" inside an insert stays.
    if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      size_t n = static_cast<size_t>(text[i + 1] - '1');
      if (n < inserts.size()) out += inserts[n];
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

void DosBindMessageFile(std::string_view fileName, const MessageEntry* entries, size_t count) {
  std::lock_guard<std::mutex> hold(BoundLock);
  std::string name = UpperAscii(fileName);
  for (BoundFile& f : BoundFiles()) {
    if (f.name == name) {
      // Binding a name again replaces its table, which keeps names unique and lets the search stop
      // at the first match.
      f.entries = entries;
      f.count = count;
      return;
    }
  }
  BoundFiles().push_back(BoundFile{name, entries, count});
}

APIRET DosGetMessage(const std::vector<std::string>& inserts, std::string& text, size_t size,
                     uint32_t number, std::string_view file) {
  text.clear();
  if (inserts.size() > 9) return ERROR_MR_INV_IVCOUNT;
  if (size == 0) return ERROR_MR_MSG_TOO_LONG;

  const char* found = nullptr;
  bool knownFile = false;
  std::string base = UpperAscii(BaseName(file));
  if (base == "OSO001.MSG") {
    knownFile = true;
    found = SystemMessageText(number);
  } else if (base == "NET.MSG") {
    knownFile = true;
    found = NetMessageText(number);
  } else {
    // Bound files are found by the name the program bound them under.
    std::lock_guard<std::mutex> hold(BoundLock);
    std::string name = UpperAscii(file);
    for (const BoundFile& f : BoundFiles()) {
      if (f.name != name) continue;
      knownFile = true;
      for (size_t i = 0; i < f.count; ++i) {
        if (f.entries[i].number == number) {
          found = f.entries[i].text;
          break;
        }
      }
      break;
    }
  }
  if (!knownFile) return ERROR_MR_UN_ACC_MSGF;
  if (found == nullptr) return ERROR_MR_MID_NOT_FOUND;

  std::string full = ApplyInserts(found, inserts);
  full += "\r\n";
  // size counts the CR LF too. "ABC" makes 5 bytes; with size 4 the caller gets "ABC" and the CR,
  // along with the error.
  if (full.size() > size) {
    full.resize(size);
    text = std::move(full);
    return ERROR_MR_MSG_TOO_LONG;
  }
  text = std::move(full);
  return NO_ERROR;
}
