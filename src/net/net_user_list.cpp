/*
 * Sets up a NetScreen over user account records and hands it to the screen engine, which calls
 * back to read, sort and identify the rows. The build function keeps a reference to the screen
 * object it is stored in, so that object must stay in place for as long as the screen can run.
 */
#include "net/net_user_list.h"

#include <string>
#include <vector>

#include "core/runtime/keys.h"
#include "ui/screen.h"

namespace {

// The enumeration buffer of the account lists.
constexpr uint32_t USER_ENUM_BUFFER = 65000;

bool ByUserId(const USER_INFO_10& a, const USER_INFO_10& b) {
  return UpperStr(a.usri10_name) < UpperStr(b.usri10_name);
}

}  // namespace

void NetUserListSetUp(NetUserList& s, std::string_view server) {
  s.look.server = std::string(server);
  s.look.title = "Users";
  s.look.keys = {{"~Print", 'P'}, {"~Find", 'F'}, {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}};
  s.look.positionLabel = "User:";
  s.look.failureContext = "NetUserEnum()";
  s.columns.Text(&USER_INFO_10::usri10_name, "UserId", 20)
      .Text(&USER_INFO_10::usri10_full_name, "Full Name", 24).Gap(1)
      .Text(&USER_INFO_10::usri10_comment, "Comment", 48).Gap(1);
  s.build = [&s](std::vector<USER_INFO_10>& rows) -> APIRET {
    uint32_t read = 0, total = 0;
    APIRET rc = NetUserEnum(s.look.server, USER_ENUM_BUFFER, rows, read, total);
    // More accounts than the buffer holds: the list shows those that came.
    if (s.window != nullptr)
      s.window->status = rc == ERROR_MORE_DATA ? std::to_string(read) + " of " + std::to_string(total) + " users" : "";
    // A full buffer counts as success here, so the engine neither reports it nor returns it; the
    // status text, such as "300 of 900 users", tells the user instead.
    return rc == ERROR_MORE_DATA ? 0 : rc;
  };
  s.less = ByUserId;
  s.keyOf = [](const USER_INFO_10& u) { return u.usri10_name; };
}

APIRET NetUserListRun(std::string_view server) {
  NetUserList s;
  NetUserListSetUp(s, server);
  return NetScreenRun(s);
}
