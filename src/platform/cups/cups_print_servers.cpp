// The [PrintServers] lines that name print servers of their own, and their
// registration with the spooler calls (cups_spooler.h).
#include <cctype>

#include "platform/cups/cups_spooler.h"
#include "platform/lan/lan_util.h"

namespace {

constexpr size_t SERVER_CHARS = 15;
constexpr std::string_view SCHEME = "ipp://";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool StartsWithScheme(std::string_view s) { return s.size() >= SCHEME.size() && NetUpper(s.substr(0, SCHEME.size())) == "IPP://"; }

bool HostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }

}  // namespace

bool CupsParseAddress(std::string_view text, CupsAddress& out, std::string& why) {
  text = Trim(text);
  if (!StartsWithScheme(text)) {
    why = "a print server address begins with ipp://";
    return false;
  }
  std::string_view rest = text.substr(SCHEME.size());
  // Only one slash is removed; a second one, or a path, fails the checks on the host or the port
  // below.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string host;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      why = "the IPv6 address has no closing ]";
      return false;
    }
    std::string_view inner = rest.substr(1, close - 1);
    for (char c : inner)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
        why = "the IPv6 address holds a character it cannot hold";
        return false;
      }
    host = std::string(inner);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') {
      why = "only a port may follow the address";
      return false;
    }
  } else {
    size_t colon = rest.find(':');
    host = std::string(rest.substr(0, colon));
    for (char c : host)
      if (!HostChar(c)) {
        why = "the host name holds a character it cannot hold (only a host and a port may follow ipp://)";
        return false;
      }
    // Both branches leave rest either empty or starting with the colon, which is why the port can
    // be taken from its second character.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
  }
  if (host.empty()) {
    why = "the address names no host";
    return false;
  }
  // 631 is the standard IPP port, used when the address names none.
  uint32_t number = 631;
  if (!rest.empty()) {
    port = rest.substr(1);
    // Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
    if (port.empty() || port.size() > 5) {
      why = "the port is not a number from 1 to 65535";
      return false;
    }
    number = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        why = "the port is not a number from 1 to 65535";
        return false;
      }
      number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    if (number == 0 || number > 65535) {
      why = "the port is not a number from 1 to 65535";
      return false;
    }
  }
  out.host = host;
  out.port = static_cast<uint16_t>(number);
  return true;
}

// A false result has two meanings: with why empty the line is not of this kind and is passed over,
// with why set it is a faulty address line. That is why it is cleared first.
bool CupsPrintServerLine(std::string_view line, std::string& name, CupsAddress& address, std::string& why) {
  why.clear();
  size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view after = Trim(line.substr(comma + 1));
  if (!StartsWithScheme(after)) return false;
  std::string_view before = Trim(line.substr(0, comma));
  if (before.size() >= 2 && before[0] == '\\' && before[1] == '\\') before.remove_prefix(2);
  if (before.empty()) {
    why = "the line names no server before the comma";
    return false;
  }
  if (!CupsParseAddress(after, address, why)) return false;
  // Names are cut to 15 characters and put in upper case, so two that differ only beyond that
  // count as the same server.
  name = NetUpper(before.substr(0, SERVER_CHARS));
  return true;
}

size_t CupsUsePrintServers(const std::vector<std::string>& lines, std::vector<std::string>& problems) {
  std::vector<SplServer> servers;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, why;
    CupsAddress address;
    if (!CupsPrintServerLine(lines[i], name, address, why)) {
      // The number counts all lines from 1, including those passed over, so it matches the line's
      // place in the list given.
      if (!why.empty()) problems.push_back("[PrintServers] line " + std::to_string(i + 1) + ": " + why + ".");
      continue;
    }
    bool twice = false;
    for (const SplServer& s : servers) twice = twice || s.first == name;
    if (twice) {
      problems.push_back("[PrintServers] line " + std::to_string(i + 1) + ": " + name +
                         " has an address on an earlier line; this one is not used.");
      continue;
    }
    // This only creates the spooler object; connections are made by its calls, so an unreachable
    // server does not show up here.
    servers.emplace_back(name, CupsOpenSpooler(address));
  }
  // The count is taken before the move, after which the vector's size can no longer be relied on.
  size_t n = servers.size();
  SplSetServerBackends(std::move(servers));
  return n;
}
