// The block search: each block is scanned with memchr for the pattern's
// least common byte, and every place that byte is found is checked against
// the whole pattern.  The last bytes of a block stay in front of the next
// one, so a match that spans two blocks is found where it starts.
#include "inspect/file_search.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dos/cp437.h"
#include "ui/screen.h"

bool SearchIgnoreCase = true;
bool SearchUtf8 = true;

namespace {

// A rough frequency of each byte in text and binary files: the anchor of a
// pattern is the position whose bytes are rarest.
int ByteWeight(uint8_t b) {
  static const char* common = "etaoinsrhldcumfpgwybvkxjqz";
  if (b == ' ') return 200;
  if (b == 0) return 120;
  if (b >= 'a' && b <= 'z') return 100 - static_cast<int>(std::strchr(common, b) - common) * 3;
  if (b >= 'A' && b <= 'Z') return 10;
  if (b >= '0' && b <= '9') return 20;
  if (b == '\n' || b == '\r' || b == '\t') return 30;
  if (b == 0xFF) return 40;
  if (b < 0x80) return 8;
  return 3;
}

size_t AnchorOf(const SearchPattern& p) {
  size_t best = 0;
  int bestWeight = 1 << 30;
  for (size_t i = 0; i < p.size(); ++i) {
    int w = ByteWeight(p.first[i]) + (p.second[i] != p.first[i] ? ByteWeight(p.second[i]) : 0);
    if (w < bestWeight) {
      bestWeight = w;
      best = i;
    }
  }
  return best;
}

const uint8_t* FindByte(const uint8_t* from, const uint8_t* end, uint8_t b) {
  if (from >= end) return end;
  const void* hit = std::memchr(from, b, static_cast<size_t>(end - from));
  return hit ? static_cast<const uint8_t*>(hit) : end;
}

// The first start s in [lo, hi) where the pattern matches data (which holds
// have bytes); -1 when none.
int64_t FirstMatch(const SearchPattern& p, const uint8_t* data, size_t have, size_t lo, size_t hi) {
  const size_t m = p.size();
  if (m == 0 || have < m) return -1;
  hi = std::min(hi, have - m + 1);
  if (lo >= hi) return -1;
  const size_t anchor = AnchorOf(p);
  const uint8_t a = p.first[anchor], b = p.second[anchor];
  const uint8_t* end = data + hi + anchor;  // anchors of starts below hi
  const uint8_t* pos = data + lo + anchor;
  const uint8_t* nextA = FindByte(pos, end, a);
  const uint8_t* nextB = a == b ? end : FindByte(pos, end, b);
  while (nextA < end || nextB < end) {
    const uint8_t* c = std::min(nextA, nextB);
    const uint8_t* start = c - anchor;
    if (PatternMatchesAt(p, start)) return start - data;
    if (c == nextA) nextA = FindByte(c + 1, end, a);
    if (c == nextB) nextB = FindByte(c + 1, end, b);
  }
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

SearchPattern TextPattern(std::string_view text, bool ignoreCase) {
  SearchPattern p;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    p.first.push_back(ignoreCase ? UpperChar(c) : c);
    p.second.push_back(ignoreCase ? LowerChar(c) : c);
  }
  return p;
}

SearchPattern Utf8TextPattern(std::string_view text, bool ignoreCase) {
  bool plain = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (plain) return {};
  SearchPattern p;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    std::string up, low;
    AppendUtf8(up, Cp437ToUnicode(ignoreCase ? UpperChar(c) : c));
    AppendUtf8(low, Cp437ToUnicode(ignoreCase ? LowerChar(c) : c));
    // The two forms of a letter differ only in their last bytes when they
    // have one length; otherwise the character is matched as typed.
    if (up.size() != low.size()) {
      up.clear();
      AppendUtf8(up, Cp437ToUnicode(c));
      low = up;
    }
    for (size_t i = 0; i < up.size(); ++i) {
      p.first.push_back(static_cast<uint8_t>(up[i]));
      p.second.push_back(static_cast<uint8_t>(low[i]));
    }
  }
  return p;
}

SearchPattern BytePattern(const std::vector<uint8_t>& bytes) { return {bytes, bytes}; }

std::vector<uint8_t> HexFieldBytes(std::string_view field) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : field) {
    int v = HexValue(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

bool PatternMatchesAt(const SearchPattern& p, const uint8_t* data) {
  for (size_t i = 0; i < p.size(); ++i)
    if (data[i] != p.first[i] && data[i] != p.second[i]) return false;
  return true;
}

std::vector<SearchPattern> TextPatterns(std::string_view text) {
  std::vector<SearchPattern> out;
  if (text.empty()) return out;
  out.push_back(TextPattern(text, SearchIgnoreCase));
  if (SearchUtf8) {
    SearchPattern utf8 = Utf8TextPattern(text, SearchIgnoreCase);
    if (!utf8.empty()) out.push_back(std::move(utf8));
  }
  return out;
}

int PercentOf(uint64_t part, uint64_t whole) {
  if (whole == 0) return 0;
  if (part >= whole) return 100;
  // The product is taken in 128 bits: exact for every size.
  return static_cast<int>(static_cast<unsigned __int128>(part) * 100 / whole);
}

SearchOutcome SearchOpenFile(HFILE file, const std::vector<SearchPattern>& patterns, int64_t& start, uint64_t size,
                             const SearchCallbacks* callbacks) {
  SearchOutcome out;
  size_t longest = 0;
  for (const SearchPattern& p : patterns) longest = std::max(longest, p.size());
  if (longest == 0 || start < 0) return out;
  const size_t keep = longest - 1;

  uint64_t saved = 0;
  DosSetFilePtr(file, 0, FILE_CURRENT, &saved);
  uint64_t at = 0;
  if (APIRET rc = DosSetFilePtr(file, start, FILE_BEGIN, &at)) {
    out.status = SearchStatus::FAILED;
    out.rc = rc;
    return out;
  }

  std::unique_ptr<uint8_t[]> buffer(new uint8_t[SEARCH_BLOCK + keep]);
  uint8_t* data = buffer.get();
  size_t have = 0;          // bytes in the buffer
  int64_t base = start;     // file offset of data[0]
  size_t checked = 0;       // starts below this were tried already
  for (;;) {
    uint32_t got = 0;
    APIRET rc = DosRead(file, data + have, SEARCH_BLOCK, &got);
    if (rc != NO_ERROR) {
      out.status = SearchStatus::FAILED;
      out.rc = rc;
      break;
    }
    have += got;
    // A short read is the file's end: a search that ends within its first
    // block reports no progress.
    const bool last = got < SEARCH_BLOCK;
    // A start is settled only when the longest pattern fits behind it, or
    // at the end of the file.
    const size_t settled = last ? have : (have > keep ? have - keep : 0);
    int64_t best = -1;
    size_t bestLength = 0;
    for (const SearchPattern& p : patterns) {
      int64_t hit = FirstMatch(p, data, have, checked, settled);
      if (hit >= 0 && (best < 0 || hit < best)) {
        best = hit;
        bestLength = p.size();
      }
    }
    if (best >= 0) {
      out.status = SearchStatus::FOUND;
      out.offset = base + best;
      out.length = static_cast<int64_t>(bestLength);
      start = out.offset + out.length;
      break;
    }
    if (last) break;
    const uint64_t reached = static_cast<uint64_t>(base) + have;
    if (callbacks && callbacks->progress) callbacks->progress(callbacks->context, reached, size);
    if (callbacks && callbacks->cancelled && callbacks->cancelled(callbacks->context)) {
      out.status = SearchStatus::CANCELLED;
      break;
    }
    // Keep the unsettled tail for the next block.
    const size_t tail = have - settled;
    std::memmove(data, data + settled, tail);
    base += static_cast<int64_t>(settled);
    have = tail;
    checked = 0;
  }
  DosSetFilePtr(file, static_cast<int64_t>(saved), FILE_BEGIN, &at);
  return out;
}
