// Host file names (UTF-8, or any bytes) as the program's CP437 names.
//
// A name whose characters all exist among the printable characters of the
// code page is shown as those bytes and converts back to exactly the same
// host bytes.  Any other name is shown as a stand-in:
//
//   <first stem characters> "~" <7 hash characters> ["." extension]
//
// The stem is the part before the last '.', the extension the part after it;
// characters that have no CP437 form become '_'.  Stems of 8 characters or
// more keep their length; shorter ones grow to 8.  The hash is taken over
// the host bytes, so the stand-in of a name is the same in every directory
// and every run.  Stand-ins this process has shown are remembered, so that a
// stand-in given back (to create a copy of such a file) turns into the real
// name again.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/dos/cp437.h"
#include "platform/dos/dos_internal.h"

namespace dosimpl {
namespace {

// One character of a host name: its CP437 byte, or none.
struct Unit {
  bool representable;
  uint8_t byte;
};

std::vector<Unit> Units(std::string_view host) {
  std::vector<Unit> units;
  units.reserve(host.size());
  size_t pos = 0;
  while (pos < host.size()) {
    auto ch = DecodeUtf8(host, pos);
    if (!ch) {               // an invalid byte stands for itself, one unit
      ++pos;
      units.push_back({false, '_'});
      continue;
    }
    auto b = UnicodeToCp437(*ch);
    // '\' separates program paths, so a name holding it cannot be shown as
    // it stands.
    if (!b || *b == '\\') units.push_back({false, '_'});
    else units.push_back({true, *b});
  }
  return units;
}

constexpr size_t HASH_CHARS = 7;
constexpr size_t STANDIN_STEM = HASH_CHARS + 1;

std::string HashText(std::string_view host) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : host) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  static constexpr char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::string out;
  for (size_t i = 0; i < HASH_CHARS; ++i) {
    out += DIGITS[h & 31];
    h >>= 5;
  }
  return out;
}

std::string MakeStandIn(std::string_view host, const std::vector<Unit>& units) {
  // The last '.' that is not the first character starts the extension.
  size_t dot = units.size();
  for (size_t i = units.size(); i-- > 1;) {
    if (units[i].representable && units[i].byte == '.') { dot = i; break; }
  }
  size_t stemLen = dot;
  std::string out;
  size_t keep = stemLen > STANDIN_STEM ? stemLen - STANDIN_STEM : 0;
  std::string ext;
  if (dot < units.size()) {
    for (size_t i = dot; i < units.size(); ++i) ext += static_cast<char>(units[i].byte);
  }
  // Stay within the 255 characters a name may have.
  if (keep + STANDIN_STEM + ext.size() > 255) {
    size_t room = 255 - STANDIN_STEM;
    if (ext.size() > room) ext.resize(room);
    keep = std::min(keep, room - ext.size());
  }
  for (size_t i = 0; i < keep; ++i) out += static_cast<char>(units[i].byte);
  out += '~';
  out += HashText(host);
  out += ext;
  return out;
}

struct Registry {
  std::mutex lock;
  // stand-in -> host name; "" when two host names share one stand-in.
  std::unordered_map<std::string, std::string> names;
  // The stem of a stand-in (before its extension) -> the host name's stem,
  // so that a stand-in with another extension (a copy to "*.BAK") still
  // names the real stem.
  std::unordered_map<std::string, std::string> stems;
  // Stand-ins and their stems without case: a name that is one of them in
  // another case is no name of the host's.
  std::unordered_map<std::string, int> folded;
};

// The position of the '.' that starts the extension of a name (the last
// one that is not its first character), npos when none.
size_t ExtensionDot(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == 0 ? std::string_view::npos : dot;
}

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(FoldCase(static_cast<uint8_t>(c)));
  return out;
}

Registry& StandIns() {
  static Registry r;
  return r;
}

constexpr size_t REGISTRY_LIMIT = 200000;

void Remember(const std::string& standIn, std::string_view host) {
  Registry& r = StandIns();
  std::lock_guard<std::mutex> g(r.lock);
  if (r.names.size() >= REGISTRY_LIMIT) {
    r.names.clear();
    r.stems.clear();
    r.folded.clear();
  }
  auto [it, inserted] = r.names.emplace(standIn, std::string(host));
  if (!inserted && it->second != host) it->second.clear();
  if (!inserted) return;
  std::string stem = standIn.substr(0, std::min(ExtensionDot(standIn), standIn.size()));
  std::string hostStem(host.substr(0, std::min(ExtensionDot(host), host.size())));
  auto [st, stemNew] = r.stems.emplace(stem, hostStem);
  if (!stemNew && st->second != hostStem) st->second.clear();
  ++r.folded[Folded(standIn)];
  ++r.folded[Folded(stem)];
}

// Whether a name has the form of a stand-in: '~' and seven hash characters,
// then the end or an extension.
bool LooksLikeStandIn(std::string_view name) {
  for (size_t at = name.find('~'); at != std::string_view::npos; at = name.find('~', at + 1)) {
    if (at + 1 + HASH_CHARS > name.size()) return false;
    bool hash = true;
    for (size_t i = at + 1; i <= at + HASH_CHARS; ++i) {
      const char c = name[i];
      hash = hash && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'V'));
    }
    if (hash && (at + 1 + HASH_CHARS == name.size() || name[at + 1 + HASH_CHARS] == '.')) return true;
  }
  return false;
}

// A host name shown as it stands may read like the stand-in of another
// name: it is remembered as its own, so that such a shown name, which then
// stands for two host names, turns back into neither.
void NoteShownAsItStands(std::string_view shown, std::string_view host) {
  if (LooksLikeStandIn(shown)) Remember(std::string(shown), host);
}

// Printable ASCII other than '\' is the same byte in the code page, so a
// name of nothing else is shown as it stands (most names are).
bool PlainAscii(std::string_view host) {
  for (char c : host) {
    if (c < 0x20 || c > 0x7E || c == '\\') return false;
  }
  return true;
}

}  // namespace

bool NeedsStandIn(std::string_view hostName) {
  if (PlainAscii(hostName)) return false;
  for (const Unit& u : Units(hostName)) {
    if (!u.representable) return true;
  }
  return false;
}

void HostToProgramNameInto(std::string_view hostName, std::string& out) {
  if (PlainAscii(hostName)) {
    NoteShownAsItStands(hostName, hostName);
    out.assign(hostName);
  } else {
    out = HostToProgramName(hostName);
  }
}

std::string HostToProgramName(std::string_view hostName) {
  if (PlainAscii(hostName)) {
    NoteShownAsItStands(hostName, hostName);
    return std::string(hostName);
  }
  std::vector<Unit> units = Units(hostName);
  bool plain = true;
  for (const Unit& u : units) plain = plain && u.representable;
  if (plain) {
    std::string out;
    out.reserve(units.size());
    for (const Unit& u : units) out += static_cast<char>(u.byte);
    NoteShownAsItStands(out, hostName);
    return out;
  }
  std::string standIn = MakeStandIn(hostName, units);
  Remember(standIn, hostName);
  return standIn;
}

std::string ProgramToHostName(std::string_view programName) {
  {
    Registry& r = StandIns();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.names.find(std::string(programName));
    if (it != r.names.end() && !it->second.empty()) return it->second;
    if (it == r.names.end() && !r.stems.empty()) {
      size_t dot = std::min(ExtensionDot(programName), programName.size());
      auto st = r.stems.find(std::string(programName.substr(0, dot)));
      if (st != r.stems.end() && !st->second.empty()) return st->second + Cp437ToUtf8(programName.substr(dot));
    }
  }
  return Cp437ToUtf8(programName);
}

bool StandInInOtherCase(std::string_view programName) {
  Registry& r = StandIns();
  std::lock_guard<std::mutex> g(r.lock);
  if (r.folded.empty()) return false;
  std::string name(programName);
  if (r.names.count(name)) return false;
  size_t dot = std::min(ExtensionDot(programName), programName.size());
  std::string stem(programName.substr(0, dot));
  if (r.stems.count(stem)) return false;
  return r.folded.count(Folded(name)) || r.folded.count(Folded(stem));
}

namespace {

// The letters of the code page that have both cases, as Unicode: small,
// capital.
constexpr char32_t CASE_PAIRS[][2] = {{U'\u00E7', U'\u00C7'}, {U'\u00FC', U'\u00DC'}, {U'\u00E9', U'\u00C9'},
                                      {U'\u00E4', U'\u00C4'}, {U'\u00E5', U'\u00C5'}, {U'\u00E6', U'\u00C6'},
                                      {U'\u00F6', U'\u00D6'}, {U'\u00F1', U'\u00D1'}};

}  // namespace

std::string ChangeHostCase(std::string_view host, bool upper) {
  std::string out;
  out.reserve(host.size());
  size_t pos = 0;
  while (pos < host.size()) {
    auto c = static_cast<unsigned char>(host[pos]);
    if (c < 0x80) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
      out += static_cast<char>(c);
      ++pos;
      continue;
    }
    size_t start = pos;
    auto ch = DecodeUtf8(host, pos);
    if (!ch) {   // a byte of no character is kept as it is
      out += host[start];
      pos = start + 1;
      continue;
    }
    char32_t mapped = *ch;
    for (const auto& pair : CASE_PAIRS) {
      if (*ch == pair[upper ? 0 : 1]) mapped = pair[upper ? 1 : 0];
    }
    if (mapped == *ch) {
      out.append(host.substr(start, pos - start));
    } else {
      // Both cases of each pair are two bytes in UTF-8, 0xC3 and one more.
      out += static_cast<char>(0xC0 | (mapped >> 6));
      out += static_cast<char>(0x80 | (mapped & 0x3F));
    }
  }
  return out;
}

uint8_t FoldCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  switch (c) {
    case 0x87: return 0x80;  // c cedilla
    case 0x81: return 0x9A;  // u umlaut
    case 0x82: return 0x90;  // e acute
    case 0x84: return 0x8E;  // a umlaut
    case 0x86: return 0x8F;  // a ring
    case 0x91: return 0x92;  // ae
    case 0x94: return 0x99;  // o umlaut
    case 0xA4: return 0xA5;  // n tilde
    default: return c;
  }
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<uint8_t>(a[i])) != FoldCase(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

bool ValidNewName(std::string_view programName) {
  if (programName.empty() || programName.size() > 255) return false;
  if (programName == "." || programName == "..") return false;
  for (char c : programName) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || c == '\\' || c == '/' || c == '*' || c == '?') return false;
  }
  return true;
}

}  // namespace dosimpl
