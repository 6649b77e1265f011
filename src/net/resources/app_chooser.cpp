// The application pick-list of the fields that take an application ID.
#include "net/resources/apps.h"
#include "net/resources/resources_common.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {
constexpr uint32_t APP_ENUM_BUFFER = 65000;
// The most a level-2 definition takes with its texts.
constexpr uint32_t APP_INFO_2_MAX = APP_INFO_2_SIZE + ALIAS_REMARKLEN + 1 + 3 * (APP_TEXTLEN + 1);
constexpr int LINE_WIDTH = 62;
}  // namespace

int ApplicationChooser(std::string_view server, std::string& id) {
  PleaseWait(server, BusyColour);
  std::vector<APP_INFO_3> apps;
  uint32_t read = 0, total = 0;
  APIRET rc = NetAppEnum(server, "", 2, APP_TYPE_BOTH, APP_ENUM_BUFFER, apps, read, total);
  if (rc == ERROR_MORE_DATA) rc = NetAppEnum(server, "", 2, APP_TYPE_BOTH, (total + 16) * APP_INFO_2_MAX, apps, read, total);
  if (rc != 0) ReportError(rc, "");
  std::vector<std::pair<std::string, std::string>> entries;
  for (const APP_INFO_3& a : apps) entries.emplace_back(a.app2_id, a.app2_remark);
  return ResourceNameChooser("Applications", ScreenRows - 7, LINE_WIDTH, entries, id);
}
