// The pipe protocol between the real-server backend and its helper
// process (keldar-smb).  A message is a list of byte strings: a line with
// the number of fields, then each field as its length, ':' and its bytes.
// Nothing in a field is interpreted by the framing, so names, paths and
// passwords travel as they are.
//
// Requests are [operation, arguments...].  The helper answers each with
// zero or more progress messages ["P", count] and one reply
// ["R", code, values...].  The first request of a connection is
// ["HELLO", version]; the reply carries the helper's version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int SAMBA_WIRE_VERSION = 1;
constexpr size_t SAMBA_WIRE_MAX_FIELDS = 1u << 20;
constexpr size_t SAMBA_WIRE_MAX_FIELD = 1u << 20;

using WireMessage = std::vector<std::string>;

// The message as bytes.
std::string WireEncode(const WireMessage& message);

// Takes messages out of a byte stream as they arrive.
class WireDecoder {
 public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // 1: a whole message was taken into out; 0: more bytes are needed;
  // -1: the stream is no message of this protocol (it cannot recover).
  int Next(WireMessage& out);

 private:
  std::string buffer_;
  size_t pos_ = 0;
};

// Reads the values of a reply in order; every getter answers a default
// and sets ok() false when the reply is short or a number is no number.
class WireReader {
 public:
  WireReader(const WireMessage& m, size_t first) : m_(m), at_(first) {}
  std::string Text();
  uint32_t Number();
  int32_t Signed();
  bool ok() const { return ok_; }
  size_t Left() const { return at_ < m_.size() ? m_.size() - at_ : 0; }

 private:
  const WireMessage& m_;
  size_t at_;
  bool ok_ = true;
};
