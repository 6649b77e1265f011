// The alias pick-list of the fields that take an alias name.
#include "net/resources/aliases.h"
#include "net/resources/resources_common.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {
constexpr uint32_t ALIAS_ENUM_BUFFER = 65000;
constexpr int LINE_WIDTH = 54;
}  // namespace

int AliasChooser(std::string_view domain, std::string& name, uint16_t typeMask) {
  PleaseWait(domain, BusyColour);
  std::vector<ALIAS_INFO_1> aliases;
  uint32_t read = 0, total = 0;
  APIRET rc = NetAliasEnum(domain, typeMask, ALIAS_ENUM_BUFFER, aliases, read, total);
  // The retry makes room for 16 aliases more than the total just counted, each taken at its fixed
  // record size plus the longest remark and its terminating byte, so a few aliases added between
  // the calls still fit.
  if (rc == ERROR_MORE_DATA)
    rc = NetAliasEnum(domain, typeMask, (total + 16) * (ALIAS_INFO_1_SIZE + ALIAS_REMARKLEN + 1), aliases, read, total);
  // A failure is reported, yet the list still opens with the aliases that arrived.
  if (rc != 0) ReportError(rc, "");
  std::vector<std::pair<std::string, std::string>> entries;
  for (const ALIAS_INFO_1& a : aliases) entries.emplace_back(a.ai1_name, a.ai1_remark);
  return ResourceNameChooser("Aliases", ScreenRows - 5, LINE_WIDTH, entries, name);
}
