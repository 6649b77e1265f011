// Message texts: any message number of the system's, the LAN service's or
// a bound file, with any inserts and buffer size.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/msg/msg.h"

namespace {
const MessageEntry Bound[] = {
    {1, 'E', "Cannot find %1 on %2%3"},
    {2, 'I', "%9%8%7%6%5%4%3%2%1%%1"},
    {3, 'W', "%"},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma operator drops the call's return code, and the static makes the call run once, at
  // the first input.
  static const bool bound = (DosBindMessageFile("FUZZ.MSG", Bound, 3), true);
  (void)bound;
  FuzzInput in(data, size);
  static const char* const Files[] = {"OSO001.MSG", "NET.MSG", "C:\\OS2\\SYSTEM\\oso001.msg", "FUZZ.MSG", ""};
  const uint8_t pick = in.Byte();
  // Bit 0x80 narrows the number to 0..7, where the bound entries 1 to 3 lie, and bit 0x40 adds
  // 2100: pick 0xC0 with the word 13 gives 13 % 8 + 2100 = 2105.
  const uint32_t number = in.Word() % (pick & 0x80 ? 8 : 0xFFFF) + (pick & 0x40 ? 2100 : 0);
  const size_t bufSize = in.Word() % 600;
  // A remainder of 5 takes the name from the input; otherwise it is the index, so 9 % 6 = 3 picks
  // FUZZ.MSG.
  const std::string file = pick % 6 == 5 ? std::string(in.Part()) : std::string(Files[pick % 6 % 5]);
  std::vector<std::string> inserts;
  while (!in.Empty() && inserts.size() < 11) inserts.emplace_back(in.Part());

  std::string text;
  const APIRET rc = DosGetMessage(inserts, text, bufSize, number, file);
  FUZZ_CHECK(text.size() <= bufSize);
  if (rc == NO_ERROR) FUZZ_CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
  // A message that is too long may leave text behind; after any other failure the text must be
  // empty.
  if (rc != NO_ERROR && rc != ERROR_MR_MSG_TOO_LONG) FUZZ_CHECK(text.empty());
  if (const char* t = SystemMessageText(number)) FUZZ_CHECK(t[0] != '\0');
  if (const char* t = NetMessageText(number)) FUZZ_CHECK(t[0] != '\0');
  return 0;
}
