// Names and secrets shared by the NET services.
#include "platform/lan/lan_util.h"

#include <cctype>
#include <cstring>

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
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}
