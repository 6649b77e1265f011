// The configuration of the real-server backend and its credentials files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/lan/lan_util.h"
#include "platform/samba/samba_backend.h"

namespace {

std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

void SambaReadConfig(const std::function<bool(int n, std::string& text)>& line, SambaConfig& config,
                     std::string& message) {
  message.clear();
  std::string text;
  for (int n = 1; line(n, text); ++n) {
    size_t eq = text.find('=');
    std::string key = Trim(eq == std::string::npos ? text : text.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : Trim(text.substr(eq + 1));
    if (key.empty() || key[0] == ';') continue;
    std::string upper = NetUpper(key);
    if (upper == "TIMEOUT") {
      long s = std::strtol(value.c_str(), nullptr, 10);
      if (s > 0 && s <= 600) config.timeoutMs = static_cast<uint32_t>(s * 1000);
      continue;
    }
    if (upper == "HELPER") {
      config.helper = value;
      continue;
    }
    std::istringstream words(value);
    SambaServer s;
    s.name = NetBareServer(upper);
    words >> s.host >> s.domain >> s.account >> s.credentials;
    std::string extra;
    if (s.account.empty() || (words >> extra) || s.name.empty() || s.name.size() > CNLEN) {
      message += (message.empty() ? "" : "\n") + std::string("The real server line \"") + Trim(text) +
                 "\" is not NAME = host domain account [credentials-file].";
      continue;
    }
    s.domain = NetUpper(s.domain);
    config.servers.push_back(std::move(s));
  }
}

APIRET SambaReadCredentials(const std::string& path, std::string& password, std::string& message) {
  password.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    message = "The credentials file " + path + " cannot be read.";
    return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    message = "The credentials file " + path + " is no file.";
    return ERROR_ACCESS_DENIED;
  }
  // A password others can read is no secret any more: the file is refused
  // rather than used.
  if ((st.st_mode & 077) != 0) {
    close(fd);
    message = "The credentials file " + path + " may be read or written by others: allow its owner only (chmod 600).";
    return ERROR_ACCESS_DENIED;
  }
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && text.size() < 65536) text.append(buf, static_cast<size_t>(n));
  close(fd);
  std::istringstream lines(text);
  std::string l;
  bool found = false;
  while (std::getline(lines, l)) {
    size_t eq = l.find('=');
    if (eq == std::string::npos || NetUpper(Trim(l.substr(0, eq))) != "PASSWORD") continue;
    password = l.substr(eq + 1);
    // One blank after '=' belongs to the layout; the rest is the password.
    if (!password.empty() && password[0] == ' ') password.erase(0, 1);
    while (!password.empty() && (password.back() == '\r' || password.back() == '\n')) password.pop_back();
    found = true;
  }
  NetWipe(text);
  NetWipe(l);
  if (!found) {
    message = "The credentials file " + path + " has no line password = ...";
    return ERROR_INVALID_PASSWORD;
  }
  return NO_ERROR;
}
