// The QEV.INI reader: section and key look-ups, switches, numbered list
// lines and the [Drives] lines on any file text.
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/config.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int maxLen = in.Byte();
  const int lineNo = in.Byte() % 8;
  const std::string section(in.Part());
  const std::string key(in.Part());
  const std::string text(in.Rest());

  std::string value;
  const bool empty = ConfigGet(text, section, key, value, maxLen, lineNo);
  FUZZ_CHECK(empty == value.empty());
  FUZZ_CHECK(value.size() <= static_cast<size_t>(maxLen > 0 ? maxLen - 1 : 0));
  // A value comes out of the text, never from elsewhere.
  FUZZ_CHECK(value.empty() || text.find(value) != std::string::npos);

  const int sw = ConfigGetSwitch(text, section, key);
  FUZZ_CHECK(sw == SWITCH_UNSET || sw == SWITCH_ON || sw == SWITCH_OFF);

  std::vector<std::pair<char, std::string>> drives;
  ConfigDriveLines(text, drives);
  for (const auto& [letter, dir] : drives) FUZZ_CHECK(letter >= 'A' && letter <= 'Z');
  return 0;
}
