// The value of one host extended attribute of a file, as the host keeps it
// (empty when there is none): what tests use to see the stored form.
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> HostXattr(const std::string& host, const char* name) {
  std::vector<uint8_t> v(256);
  ssize_t n = getxattr(host.c_str(), name, v.data(), v.size());
  v.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return v;
}
