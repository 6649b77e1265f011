// The terminal's key and mouse decoder: any bytes, cut into chunks that
// arrive at increasing times, with idle resolutions between them.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/kbd/kbd_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  KbdDecoder d;
  std::vector<KbdEvent> out;
  uint32_t now = 1000;
  // Each chunk: a gap byte (ms of silence before it, x4) and a length byte.
  while (!in.Empty()) {
    now += in.Byte() * 4u;
    const size_t len = in.Byte() % 32;
    std::string chunk;
    for (size_t i = 0; i < len && !in.Empty(); ++i) chunk += static_cast<char>(in.Byte());
    KbdDecode(d, chunk, now, out);
    const int wait = KbdDecodeWaitMs(d, now);
    FUZZ_CHECK(wait >= -1);
    if (wait >= 0) {
      now += static_cast<uint32_t>(wait);
      KbdDecodeIdle(d, now, out);
    }
    // Nothing stays pending for ever: a held sequence is bounded.
    FUZZ_CHECK(d.pending.size() < 4096);
  }
  now += 1000;
  KbdDecodeIdle(d, now, out);
  FUZZ_CHECK(d.pending.empty());
  for (const KbdEvent& e : out) {
    if (e.kind == KbdEventKind::MOUSE) FUZZ_CHECK(e.x >= 0 && e.y >= 0);
  }
  return 0;
}
