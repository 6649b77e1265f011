// Splits a fuzzer's input into the pieces a target feeds to its reader:
// small numbers from the front, text separated by NUL bytes after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const uint8_t b = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  // The text up to the next NUL (which is taken too), or all that is left.
  std::string_view Part() {
    const size_t end = rest_.find('\0');
    std::string_view part = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return part;
  }
  std::string_view Rest() {
    std::string_view all = rest_;
    rest_ = {};
    return all;
  }
  bool Empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Stops the run with a message when a property of the reader fails: the
// fuzzer reports it as a crash with the input that caused it.
#define FUZZ_CHECK(cond)                                                      \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

// Ends the run at start-up when the target cannot set up its fixture.
#define FUZZ_SETUP(cond)                                                      \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "set-up failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::exit(2);                                                           \
    }                                                                         \
  } while (0)

// A temporary directory for the target's fixture, made at the first call
// and removed when the run ends.  The name lives in a plain array: it must
// outlive every destructor, as the removal runs after them.
inline std::string FuzzTempDir() {
  static char dir[] = "/tmp/keldar-fuzz-XXXXXX";
  static const bool made = [] {
    FUZZ_SETUP(mkdtemp(dir) != nullptr);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return true;
  }();
  (void)made;
  return dir;
}
