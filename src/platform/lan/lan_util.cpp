// Names and secrets shared by the NET services.
#include "platform/lan/lan_util.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "platform/dos/cp437.h"

std::string NetUpper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string NetBareServer(std::string_view server) {
  while (!server.empty() && server.front() == '\\') server.remove_prefix(1);
  return NetUpper(server);
}

void NetWipe(std::string& secret) {
  // explicit_bzero comes before clear(), because clear() only resets the length and leaves the
  // bytes in the buffer, and a plain memset there could be optimised away.
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

namespace {
bool HiddenControl(char32_t ch) {
  return (ch >= 0x80 && ch <= 0x9F) || (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069);
}
}  // namespace

bool NetHasHiddenControls(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // ASCII bytes are passed over, so C0 controls and DEL do not make the result true here;
    // NetCleanUtf8 is the stricter test that refuses them.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t at = i;
    std::optional<char32_t> ch = DecodeUtf8(text, at);
    if (!ch) {
      ++i;   // no UTF-8 here: a CP437 byte, a printable character
      continue;
    }
    if (HiddenControl(*ch)) return true;
    i = at;
  }
  return false;
}

bool NetCleanUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // DecodeUtf8 advances i itself, so the loop has no step of its own. Empty text gives true.
    std::optional<char32_t> ch = DecodeUtf8(text, i);
    if (!ch || *ch < 0x20 || *ch == 0x7F || HiddenControl(*ch)) return false;
  }
  return true;
}

std::string NetDisplayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t at = i;
    // Decoding moves the copy at, so i stays put on failure and just one byte is consumed. The
    // bytes C2 85 decode to U+0085 and end up as U+FFFD, while a lone 84 is no UTF-8 and becomes
    // U+00E4 through CP437.
    std::optional<char32_t> ch = b >= 0x80 ? DecodeUtf8(text, at) : std::nullopt;
    char32_t shown;
    if (ch) {
      shown = *ch;
      i = at;
    } else {
      shown = b < 0x20 || b == 0x7F ? char32_t{0xFFFD} : Cp437ToUnicode(b);
      ++i;
    }
    if (shown < 0x20 || shown == 0x7F || HiddenControl(shown)) shown = 0xFFFD;
    AppendUtf8(out, shown);
  }
  return out;
}
