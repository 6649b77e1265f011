// Mask matching of file names: '?' stands for one character, '*' for any
// run of characters.

#include "core/filelist/file_list.h"

#include "ui/screen.h"

namespace {

// One mask character against one name character.
bool Fits(char maskChar, char nameChar) {
  return maskChar == '?' ||
         UpperChar(static_cast<uint8_t>(maskChar)) == UpperChar(static_cast<uint8_t>(nameChar));
}

}  // namespace

bool MatchMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  const size_t nlen = name.size();
  const size_t mlen = mask.size();
  size_t n = 0;
  size_t m = 0;

  // The part before the first '*' must fit character by character.
  while (n < nlen && m < mlen && mask[m] != '*' && Fits(mask[m], name[n])) {
    ++n;
    ++m;
  }

  // Each segment after a '*' is looked for further on in the name.  A final
  // segment must end with the name, so it is tried again further on until it
  // does.
  while (n < nlen && m < mlen && mask[m] == '*' && m != mlen - 1) {
    ++m;
    while (n < nlen && m < mlen && mask[m] != '*') {
      size_t p = n;
      while (p < nlen && !Fits(mask[m], name[p])) ++p;
      if (p >= nlen) {
        n = nlen;
        break;
      }
      size_t i = 0;
      while (m + i < mlen && mask[m + i] != '*' && p + i < nlen && Fits(mask[m + i], name[p + i])) ++i;
      const bool atMaskEnd = m + i == mlen;
      const bool atStar = !atMaskEnd && mask[m + i] == '*';
      if ((atMaskEnd && p + i == nlen) || atStar) {
        n = p + i;
        m += i;
      } else {
        n = p + 1;
      }
    }
  }

  if (n == nlen && m == mlen) return true;
  // A final '*' takes whatever is left of the name.
  return m + 1 == mlen && mask[m] == '*';
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }
