// What the EA viewer shows of one EA: the type text, the size and the
// value's first bytes as characters or hex.
#include <algorithm>
#include <cstddef>

#include "inspect/ea_viewer.h"
#include "ui/screen.h"

namespace {

struct EaType {
  uint16_t code;
  const char* text;
};

constexpr EaType EA_TYPES[] = {
    {EAT_BINARY, "Length preceded binary"}, {EAT_ASCII, "Length preceded ASCII"},
    {EAT_BITMAP, "Length preceded bitmap"}, {EAT_METAFILE, "Metafile"},
    {EAT_ICON, "Length preceded icon"},     {EAT_EA, "EA name of assoc. data"},
    {EAT_MVMT, "Multi-value multi-type"},   {EAT_MVST, "Multi-value single-type"},
    {EAT_ASN1, "ASN.1"},
};

// Bytes of the EA entry besides its name and value: flags, name length,
// value length (two bytes) and the name's zero byte.
constexpr int32_t ENTRY_OVERHEAD = 5;

}  // namespace

std::string EaTypeText(uint8_t flags, const std::vector<uint8_t>& value) {
  std::string text = (flags & FEA_NEEDEA) ? "(Critical EA) " : "";
  const char* name = "Unknown EA type";
  if (value.size() >= 2) {
    uint16_t code = static_cast<uint16_t>(value[0] | (value[1] << 8));
    for (const EaType& t : EA_TYPES)
      if (t.code == code) name = t.text;
  }
  return text + name;
}

std::string EaDataText(const std::vector<uint8_t>& value, bool hex) {
  size_t n = std::min(value.size(), EA_DATA_SHOWN);
  if (hex) return HexBytes(value.data(), n);
  std::string text(value.begin(), value.begin() + static_cast<ptrdiff_t>(n));
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

int32_t EaEntrySize(const FEA2& ea) {
  return static_cast<int32_t>(ea.name.size() + ea.value.size()) + ENTRY_OVERHEAD;
}
