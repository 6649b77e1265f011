// Number, path and text formatters, character classes and the case mapping
// of code page 437.
#include <algorithm>
#include <cstdio>

#include "ui/screen.h"

namespace {

// A '.' after every third position from the right; where the position to
// its left is padding the separator is a blank as well.
std::string Grouped(const std::string& field) {
  std::string out;
  const int n = static_cast<int>(field.size());
  for (int i = 0; i < n; ++i) {
    out += field[i];
    // Separators are added to the padded field, so the result is wider than it: "   1234" (7)
    // becomes "    1.234" (9).
    const int fromRight = n - 1 - i;
    if (fromRight > 0 && fromRight % 3 == 0) out += (field[i] >= '0' && field[i] <= '9') ? '.' : ' ';
  }
  return out;
}

}  // namespace

std::string FormatNumber(int64_t value, int width, int flags) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does not
  // fit the signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string field;
  if (flags & FMT_ZERO) {
    // The sign takes one place of the width, so -5 in width 4 gives "-005". Digits are never cut
    // when the width is too small.
    const int room = std::max(width - (negative ? 1 : 0), static_cast<int>(digits.size()));
    field = (negative ? "-" : "") + std::string(room - digits.size(), '0') + digits;
    if (flags & FMT_GROUP) field = Grouped(field);
  } else {
    const int room = std::max(width, static_cast<int>(digits.size()));
    field = std::string(room - digits.size(), ' ') + digits;
    if (flags & FMT_GROUP) field = Grouped(field);
    if (negative) {
      // The sign goes right before the first digit, into padding if there is any.
      const size_t first = field.find_first_not_of(' ');
      if (first > 0)
        field[first - 1] = '-';
      else
        field.insert(0, "-");
    }
  }
  if (flags & FMT_TRIM) {
    const size_t first = field.find_first_not_of(' ');
    field.erase(0, first == std::string::npos ? field.size() : first);
  }
  return field;
}

std::string FitPath(std::string_view path, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(path.size()) <= width) return std::string(path);
  constexpr std::string_view GAP = " ... ";
  const int head = width / 2;
  // The three parts add up to the width exactly: 20 gives 10 characters of the start, the gap of
  // 5, and 5 of the end.
  const int tail = width - head - static_cast<int>(GAP.size());
  // Up to width 10 no room is left for the end after the gap, so the path is simply cut.
  if (tail < 1) return std::string(path.substr(0, static_cast<size_t>(width)));
  std::string out(path.substr(0, static_cast<size_t>(head)));
  out += GAP;
  out += path.substr(path.size() - static_cast<size_t>(tail));
  return out;
}

// Longer text comes back uncut; a caller with a fixed field has to shorten it first, as
// ListScreenFrame does.
std::string PadRight(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out.append(static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

// Only blanks are removed, not tabs or line ends; text of nothing but blanks becomes empty.
std::string TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string TrimLeft(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

// A negative count must become 0 before the cast, which would turn it into a huge size.
std::string FillChars(char ch, int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ch); }

bool IsLetter(uint8_t ch) {
  const uint8_t upper = UpperChar(ch);
  // Testing the upper-case form covers both cases of a letter. 225 is listed by itself because
  // UpperChar leaves it unchanged.
  return (upper >= 'A' && upper <= 'Z') || upper == 142 || upper == 153 || upper == 154 ||
         upper == 225;
}

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

uint8_t UpperChar(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  // Only these three accented pairs are mapped. Other accented characters come back unchanged, and
  // LowerChar must mirror the same pairs.
  switch (ch) {
    case 129: return 154;  // ü
    case 132: return 142;  // ä
    case 148: return 153;  // ö
    default: return ch;
  }
}

uint8_t LowerChar(uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<uint8_t>(ch - 'A' + 'a');
  switch (ch) {
    case 154: return 129;
    case 142: return 132;
    case 153: return 148;
    default: return ch;
  }
}

std::string UpperStr(std::string_view text) {
  std::string out(text);
  // Each byte maps to one byte, so length and positions stay the same. The text has to be in code
  // page 437, not UTF-8.
  for (char& c : out) c = static_cast<char>(UpperChar(static_cast<uint8_t>(c)));
  return out;
}

std::string LowerStr(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(LowerChar(static_cast<uint8_t>(c)));
  return out;
}

std::string HexByte(uint8_t b) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  return {DIGITS[b >> 4], DIGITS[b & 15]};
}

std::string HexBytes(const uint8_t* data, size_t n) {
  std::string out;
  // Null data gives an empty text whatever n is.
  if (!data) return out;
  for (size_t i = 0; i < n; ++i) {
    // Blanks stand only between bytes, so n bytes take 3n - 1 characters.
    if (i) out += ' ';
    out += HexByte(data[i]);
  }
  return out;
}
