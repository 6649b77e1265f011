// The file search routine of the viewer, the text search over marked files
// and File Find: a text or a byte string looked for in an open file, block
// by block, from a start position.
//
// Offsets are 64-bit and the outcome says in its own field whether a match
// was found, nothing was found, the user cancelled or a read failed; an
// offset is never a status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// The file is read in blocks of this many bytes (a match may span two).
constexpr uint32_t SEARCH_BLOCK = 64000;
constexpr size_t SEARCH_TEXT_MAX = 40;
constexpr size_t SEARCH_HEX_MAX = 80;

// Each position of a pattern accepts either of two bytes (the same byte
// twice for an exact position): the upper- and lower-case forms of a
// letter when case is ignored.
struct SearchPattern {
  std::vector<uint8_t> first, second;
  size_t size() const { return first.size(); }
  bool empty() const { return first.empty(); }
  bool operator==(const SearchPattern&) const = default;
};

// A text in code page 437, case ignored for its letters when asked.
SearchPattern TextPattern(std::string_view text, bool ignoreCase);
// The same text as UTF-8 bytes (each character of the code page by its
// Unicode form); empty when the text is plain ASCII, where both forms are
// the same bytes.
SearchPattern Utf8TextPattern(std::string_view text, bool ignoreCase);
// Exact bytes.
SearchPattern BytePattern(const std::vector<uint8_t>& bytes);
// The bytes of a hex field: blanks skipped, each pair of hex digits one
// byte, a trailing single digit dropped.
std::vector<uint8_t> HexFieldBytes(std::string_view field);
// True when data (at least pattern.size() bytes) starts with the pattern.
bool PatternMatchesAt(const SearchPattern& pattern, const uint8_t* data);

enum class SearchStatus { FOUND, NOT_FOUND, CANCELLED, FAILED };
struct SearchOutcome {
  SearchStatus status = SearchStatus::NOT_FOUND;
  int64_t offset = 0;   // FOUND: where the match starts
  int64_t length = 0;   // FOUND: the bytes of the pattern that matched
  APIRET rc = NO_ERROR; // FAILED: the read's code
};

// What the search asks its caller between blocks.  Either may be empty.
struct SearchCallbacks {
  // After each fully searched block: bytes from the file's start up to
  // where the search got, and the file's size (0 when not taken).
  void (*progress)(void* context, uint64_t reached, uint64_t size) = nullptr;
  // True to stop (Esc, or a click on Cancel).
  bool (*cancelled)(void* context) = nullptr;
  void* context = nullptr;
};

// Searches from start (in/out: on a match the offset after it) for the
// first occurrence of any of the patterns, also one that begins inside an
// earlier partial match.  size: the file's size for the progress figure
// (0 = not known).  The file pointer is where it was afterwards.
SearchOutcome SearchOpenFile(HFILE file, const std::vector<SearchPattern>& patterns, int64_t& start,
                             uint64_t size, const SearchCallbacks* callbacks);

// (part x 100 / whole) without overflow, 0 for an empty whole, at most 100.
int PercentOf(uint64_t part, uint64_t whole);

// The program-wide ignore-case switch of the search: on for the viewer's
// Find and the text search over marked files, from its check box for File
// Find; N in the viewer uses the current value.
extern bool SearchIgnoreCase;
// Converts the UTF-8 form of a typed text too (a switch of the viewer's
// Options menu, on at start).
extern bool SearchUtf8;
// The patterns of a typed text as the current switches want them.
std::vector<SearchPattern> TextPatterns(std::string_view text);
