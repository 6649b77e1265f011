// The sort order of the file list: five keys, one direction.
//
// Every key keeps its own grouping and direction; entries that the key
// finds equal are put in order by their full names, so that the order is a
// strict one and only an entry compared with itself gives 0.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "core/filelist/file_list.h"
#include "ui/screen.h"

namespace {

// The code page's case mapping as a table: names are compared often.
struct FoldTable {
  std::array<uint8_t, 256> upper{};
  FoldTable() {
    for (int c = 0; c < 256; ++c) upper[c] = UpperChar(static_cast<uint8_t>(c));
  }
};

const FoldTable& Fold() {
  static const FoldTable table;
  return table;
}

// Case-insensitive comparison of two names; a name that is the beginning of
// the other goes first.
int CompareFolded(std::string_view a, std::string_view b) {
  const auto& up = Fold().upper;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t ca = up[static_cast<uint8_t>(a[i])];
    const uint8_t cb = up[static_cast<uint8_t>(b[i])];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The same for the names as stored (NUL-terminated), without measuring them
// first: the sort compares names far more often than it reads them.
int CompareFolded(const char* a, const char* b) {
  const auto& up = Fold().upper;
  auto pa = reinterpret_cast<const uint8_t*>(a ? a : "");
  auto pb = reinterpret_cast<const uint8_t*>(b ? b : "");
  for (;; ++pa, ++pb) {
    const uint8_t ca = up[*pa];
    const uint8_t cb = up[*pb];
    if (ca != cb) return ca < cb ? -1 : 1;
    if (*pa == 0) return 0;
  }
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The part of a name after its last '\' (all of it when there is none).
std::string_view AfterPath(std::string_view name) {
  const size_t slash = name.rfind('\\');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Names the key found equal: the full names without case, then with case,
// then where the two names are kept (which tells two entries apart even when
// a File Find list holds the same path twice).  scale gives the direction.
int TieBreak(const FileEntry& a, const FileEntry& b, int scale) {
  int r = CompareFolded(a.name, b.name);
  if (r == 0) r = Sign(std::strcmp(a.name ? a.name : "", b.name ? b.name : ""));
  if (r != 0) return scale * r;
  if (a.name == b.name) return 0;
  return std::less<const char*>()(a.name, b.name) ? -1 : 1;
}

uint32_t DateKey(const FileEntry& e) {
  switch (ListSwitch.dateMode) {
    case DATE_LAST_ACCESS:
      return (static_cast<uint32_t>(e.accessDate) << 16) | e.accessTime;
    case DATE_CREATION:
      return (static_cast<uint32_t>(e.creationDate) << 16) | e.creationTime;
    default:
      return (static_cast<uint32_t>(e.writeDate) << 16) | e.writeTime;
  }
}

// The extension: the text from the last '.' of the name part on, or null.
const char* Extension(const FileEntry& e) {
  const char* ext = nullptr;
  for (const char* p = e.name ? e.name : ""; *p; ++p) {
    if (*p == '.')
      ext = p;
    else if (*p == '\\')
      ext = nullptr;
  }
  return ext;
}

// Extensions compare over at most 260 characters.
int CompareExtensions(const char* a, const char* b) {
  const auto& up = Fold().upper;
  auto pa = reinterpret_cast<const uint8_t*>(a);
  auto pb = reinterpret_cast<const uint8_t*>(b);
  for (int i = 0; i < 260; ++i, ++pa, ++pb) {
    const uint8_t ca = up[*pa];
    const uint8_t cb = up[*pb];
    if (ca != cb) return ca < cb ? -1 : 1;
    if (*pa == 0) return 0;
  }
  return 0;
}

}  // namespace

int CompareEntries(const FileEntry& a, const FileEntry& b) {
  const int d = ListSwitch.sortDirection < 0 ? -1 : 1;
  const bool aDir = IsDirectory(a);
  const bool bDir = IsDirectory(b);

  switch (ListSwitch.sortKey) {
    case SORT_SIZE: {
      // Files before directories whichever the direction.
      if (aDir != bDir) return aDir ? 1 : -1;
      if (a.size != b.size) return a.size < b.size ? -d : d;
      return TieBreak(a, b, 1);
    }
    case SORT_DATE: {
      const uint32_t ka = DateKey(a);
      const uint32_t kb = DateKey(b);
      if (ka != kb) return ka < kb ? -d : d;
      return TieBreak(a, b, 1);
    }
    case SORT_EXTENSION: {
      const char* ea = Extension(a);
      const char* eb = Extension(b);
      int r = 0;
      if (ea && eb)
        r = CompareExtensions(ea, eb);
      else if (ea)
        r = 1;
      else if (eb)
        r = -1;
      if (r == 0) r = CompareFolded(a.name, b.name);
      if (r != 0) return -d * r;
      return TieBreak(a, b, -d);
    }
    case SORT_ATTRIBUTE: {
      const uint64_t va = static_cast<uint64_t>(a.attributes) + (a.eaSize != 0 ? 1 : 0);
      const uint64_t vb = static_cast<uint64_t>(b.attributes) + (b.eaSize != 0 ? 1 : 0);
      if (va != vb) return va < vb ? -d : d;
      return TieBreak(a, b, 1);
    }
    case SORT_NAME:
    default: {
      if (aDir != bDir) return aDir ? d : -d;
      const int r = ListSwitch.hidePath ? CompareFolded(AfterPath(EntryName(a)), AfterPath(EntryName(b)))
                             : CompareFolded(a.name, b.name);
      if (r != 0) return -d * r;
      return TieBreak(a, b, -d);
    }
  }
}

void SortEntries(FileList& list, int count) {
  if (count < 2) return;
  const int first = IsDotEntry(EntryName(list[1])) ? 2 : 1;
  if (first >= count) return;
  FileEntry* begin = list.begin();
  std::sort(begin + first, begin + count + 1,
            [](const FileEntry& a, const FileEntry& b) { return CompareEntries(a, b) < 0; });
}
