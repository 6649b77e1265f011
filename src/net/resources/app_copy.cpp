// The copy of an application definition, with its dynamic assignments,
// to a server the user names.
#include "net/net_context.h"
#include "net/net_query.h"
#include "net/resources/apps.h"
#include "net/server_prompt.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {
constexpr uint32_t APP_COPY_BUFFER = 4096;
}  // namespace

int CopyApplication(std::string_view server, std::string_view id) {
  APP_INFO_3 a;
  uint32_t avail = 0;
  APIRET rc = NetAppGetInfo(server, "", id, 3, APP_COPY_BUFFER, a, avail);
  // A definition with many assignments is read again in a buffer of its size.
  if ((rc == ERROR_MORE_DATA || rc == NERR_BufTooSmall) && avail > APP_COPY_BUFFER)
    rc = NetAppGetInfo(server, "", id, 3, avail, a, avail);
  if (rc != 0) {
    ReportError(rc, "NetAppGetInfo(" + std::string(id) + ")");
    return static_cast<int>(rc);
  }
  if (ServerPrompt("Copy Application Definition: " + std::string(id) + " to") != 0) return CANCELLED;
  PleaseWait("", BusyColour);
  std::string name = CurrentServer;
  if (APIRET named = ApplyServerNickname(name, true)) return static_cast<int>(named);
  // An empty answer is this workstation, named as the domain knows it.
  if (name.empty() && (rc = QueryWkstaString("", WKSTA_COMPUTER_NAME, name)) != 0) {
    ReportError(rc, "");
    return static_cast<int>(rc);
  }
  std::string target = "\\\\" + name;
  rc = NetAppAdd(target, "", 3, a, std::max(APP_COPY_BUFFER, NetRecordSize(a)));
  ReportError(rc, target + "||NetAppAdd(" + std::string(id) + ")");
  return static_cast<int>(rc);
}
