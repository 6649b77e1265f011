// The sort order of the file list: five keys, one direction; and the sort
// itself, on keys made of each record's leading fields.
//
// Every key keeps its own grouping and direction; entries that the key
// finds equal are put in order by their full names, so that the order is a
// strict one and only an entry compared with itself gives 0.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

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

namespace {

// What the sort compares first: 192 bits made of fields whose order, where
// they differ, is the order CompareEntries gives (each already turned for
// the direction), and the record's index.  Only records whose keys are
// equal are handed to CompareEntries; bits that do not fit are left out
// at the end, which keeps that true.  Names count by their first bytes
// case-folded, padded with 0 (which no folded character is, so a name
// that ends first goes first, as in CompareFolded).
struct SortKey {
  uint64_t word[3];
  uint32_t index;
};

// Fields appended to a key as bytes, most significant first; the key is
// written when the builder goes out of scope.
class KeyBytes {
 public:
  explicit KeyBytes(SortKey& key) : key_(key) {}
  ~KeyBytes() {
    while (at_ < KEY_BYTES) bytes_[at_++] = 0;
    for (int w = 0; w < 3; ++w) {
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 8) | bytes_[w * 8 + i];
      key_.word[w] = v;
    }
  }
  KeyBytes(const KeyBytes&) = delete;
  KeyBytes& operator=(const KeyBytes&) = delete;
  // The low `count` bytes of value.
  void Add(uint64_t value, int count) {
    for (int i = count - 1; i >= 0 && at_ < KEY_BYTES; --i) bytes_[at_++] = static_cast<uint8_t>(value >> (8 * i));
  }
  // The folded bytes of a NUL-terminated text and its end as a 0 byte, as
  // far as the key has room; flip (0xFF or 0) turns each byte for the
  // direction.
  void AddName(const uint8_t* p, uint8_t flip) {
    const auto& up = Fold().upper;
    while (at_ < KEY_BYTES && *p) bytes_[at_++] = up[*p++] ^ flip;
    if (at_ < KEY_BYTES) bytes_[at_++] = flip;
  }

 private:
  static constexpr int KEY_BYTES = 24;
  SortKey& key_;
  uint8_t bytes_[KEY_BYTES];
  int at_ = 0;
};

void MakeKey(const FileEntry& e, uint32_t index, SortKey& k) {
  const bool down = ListSwitch.sortDirection >= 0;  // CompareEntries' d == +1
  // Names and extensions go A to Z at d == -1, the other keys from the
  // largest value down.
  const uint64_t flip = down ? ~uint64_t{0} : 0;
  const uint8_t flipByte = down ? 0xFF : 0;
  const uint64_t valueFlip = ~flip;
  const bool dir = IsDirectory(e);
  const auto* name = reinterpret_cast<const uint8_t*>(e.name ? static_cast<const char*>(e.name) : "");
  k.index = index;
  KeyBytes bytes(k);
  switch (ListSwitch.sortKey) {
    case SORT_SIZE:
      bytes.Add(dir ? 1 : 0, 1);
      bytes.Add(static_cast<uint64_t>(e.size) ^ valueFlip, 8);
      break;
    case SORT_DATE:
      bytes.Add(DateKey(e) ^ valueFlip, 4);
      break;
    case SORT_ATTRIBUTE:
      bytes.Add((static_cast<uint64_t>(e.attributes) + (e.eaSize != 0 ? 1 : 0)) ^ valueFlip, 5);
      break;
    case SORT_EXTENSION: {
      const char* ext = Extension(e);
      bytes.Add((ext != nullptr) != down ? 1 : 0, 1);
      // The name counts only after the whole extension: one that does not
      // end within the key leaves no room for it.
      if (ext) bytes.AddName(reinterpret_cast<const uint8_t*>(ext), flipByte);
      bytes.AddName(name, flipByte);
      return;
    }
    case SORT_NAME:
    default:
      bytes.Add(dir != down ? 0 : 1, 1);
      if (ListSwitch.hidePath) name = reinterpret_cast<const uint8_t*>(AfterPath(EntryName(e)).data());
      bytes.AddName(name, flipByte);
      return;
  }
  // The other keys go on with the full names, A to Z in both directions.
  bytes.AddName(name, 0);
}

// Lists shorter than this are sorted on this thread alone; longer ones in
// up to SORT_PARTS_MAX parts, one per processor.
constexpr size_t PARALLEL_SORT_MIN = 16384;
constexpr size_t SORT_PARTS_MAX = 4;

// The machine's processors: the system table's last value.
size_t SortProcessors() {
  uint64_t processors = 1;
  if (DosQuerySysInfo(QSV_MAX, QSV_MAX, &processors, 1) != NO_ERROR || processors < 1) processors = 1;
  return static_cast<size_t>(processors);
}

}  // namespace

void SortEntries(FileList& list, int count) {
  if (count < 2) return;
  const int first = IsDotEntry(EntryName(list[1])) ? 2 : 1;
  if (first >= count) return;
  FileEntry* entries = list.begin();
  // The records are 49 bytes: the sort moves small keys, and each record
  // moves once, to its place, afterwards.
  std::vector<SortKey> keys(static_cast<size_t>(count - first + 1));
  const auto less = [entries](const SortKey& a, const SortKey& b) {
    if (a.word[0] != b.word[0]) return a.word[0] < b.word[0];
    if (a.word[1] != b.word[1]) return a.word[1] < b.word[1];
    if (a.word[2] != b.word[2]) return a.word[2] < b.word[2];
    return CompareEntries(entries[a.index], entries[b.index]) < 0;
  };
  // A large list is keyed and sorted in parts on helper threads (which
  // read the list switches while this thread waits for them), and the
  // sorted parts are merged.
  const size_t n = keys.size();
  const size_t parts = n >= PARALLEL_SORT_MIN ? std::min<size_t>(SORT_PARTS_MAX, SortProcessors()) : 1;
  std::vector<size_t> bounds(parts + 1);
  for (size_t p = 0; p <= parts; ++p) bounds[p] = n * p / parts;
  const auto sortPart = [&](size_t p) {
    for (size_t j = bounds[p]; j < bounds[p + 1]; ++j)
      MakeKey(entries[first + static_cast<int>(j)], static_cast<uint32_t>(first + static_cast<int>(j)), keys[j]);
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(bounds[p]),
              keys.begin() + static_cast<std::ptrdiff_t>(bounds[p + 1]), less);
  };
  std::vector<std::thread> helpers;
  std::vector<size_t> ownParts{0};
  for (size_t p = 1; p < parts; ++p) {
    try {
      helpers.emplace_back(sortPart, p);
    } catch (const std::system_error&) {
      ownParts.push_back(p);  // no thread to be had: this one does it
    }
  }
  for (size_t p : ownParts) sortPart(p);
  for (std::thread& t : helpers) t.join();
  for (size_t width = 1; width < parts; width *= 2) {
    for (size_t p = 0; p + width < parts; p += 2 * width) {
      const auto at = [&](size_t b) { return keys.begin() + static_cast<std::ptrdiff_t>(bounds[std::min(b, parts)]); };
      std::inplace_merge(at(p), at(p + width), at(p + 2 * width), less);
    }
  }
  // Position first + j takes the record keys[j] names; each cycle of that
  // permutation is followed once, with one record held aside.
  for (int i = first; i <= count; ++i) {
    SortKey& at = keys[static_cast<size_t>(i - first)];
    if (at.index == static_cast<uint32_t>(i)) continue;
    const FileEntry held = entries[i];
    int j = i;
    for (;;) {
      SortKey& slot = keys[static_cast<size_t>(j - first)];
      const int from = static_cast<int>(slot.index);
      slot.index = static_cast<uint32_t>(j);
      if (from == i) {
        entries[j] = held;
        break;
      }
      entries[j] = entries[from];
      j = from;
    }
  }
}
