/*
 * Turns messages into length-prefixed bytes and back, and reads typed values out of a decoded
 * message. Next parses from pos_ and moves it only when a whole message is there, so an incomplete
 * one is parsed again from its start after the next Feed. WireReader keeps failures in ok_, so a
 * caller can read several values and check once.
 */
#include "platform/samba/samba_wire.h"

#include <charconv>

// {"HELLO", "1"} becomes "2\n5:HELLO1:1".
std::string WireEncode(const WireMessage& message) {
  std::string out = std::to_string(message.size()) + "\n";
  for (const std::string& f : message) {
    out += std::to_string(f.size());
    out += ':';
    out += f;
  }
  return out;
}

namespace {

// A decimal number that ends at stop; npos when the bytes are not there yet.
bool ReadNumber(const std::string& b, size_t& at, char stop, size_t& value, bool& bad) {
  size_t end = b.find(stop, at);
  if (end == std::string::npos) {
    // The largest 64-bit number has 20 digits, so more bytes without the stop character cannot be
    // a valid length.
    bad = b.size() - at > 20;
    return false;
  }
  auto [p, ec] = std::from_chars(b.data() + at, b.data() + end, value);
  if (ec != std::errc() || p != b.data() + end || end == at) {
    bad = true;
    return false;
  }
  at = end + 1;
  return true;
}

}  // namespace

int WireDecoder::Next(WireMessage& out) {
  size_t at = pos_;
  size_t count = 0;
  bool bad = false;
  if (!ReadNumber(buffer_, at, '\n', count, bad)) return bad ? -1 : 0;
  if (count > SAMBA_WIRE_MAX_FIELDS) return -1;
  WireMessage m;
  m.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    size_t len = 0;
    if (!ReadNumber(buffer_, at, ':', len, bad)) return bad ? -1 : 0;
    if (len > SAMBA_WIRE_MAX_FIELD) return -1;
    if (buffer_.size() - at < len) return 0;
    m.emplace_back(buffer_, at, len);
    at += len;
  }
  out = std::move(m);
  pos_ = at;
  // Used bytes are dropped once they pass 64 KiB and half the buffer, which keeps the copying
  // rare: 70000 of 100000 are erased, 70000 of 200000 stay.
  if (pos_ > 65536 && pos_ * 2 > buffer_.size()) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  return 1;
}

std::string WireReader::Text() {
  if (at_ >= m_.size()) {
    ok_ = false;
    return {};
  }
  return m_[at_++];
}

uint32_t WireReader::Number() {
  std::string t = Text();
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || t.empty()) ok_ = false;
  return v;
}

int32_t WireReader::Signed() {
  std::string t = Text();
  int32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || t.empty()) ok_ = false;
  return v;
}
