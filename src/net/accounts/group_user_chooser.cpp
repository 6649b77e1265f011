// The groups and users of a server in one text box, groups first: the
// pick-list of the fields that take a user or group name.
#include "core/runtime/keys.h"
#include "net/accounts/account_queries.h"
#include "net/accounts/user_accounts.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

constexpr uint32_t GROUP_ENUM_BUFFER = 65000;
constexpr int NAME_COLUMN = 22;
// Sorted on their first characters, "*" (groups) comes before the
// character 255 (users).
constexpr char GROUP_MARK = '*';
constexpr char USER_MARK = static_cast<char>(255);

}  // namespace

// Returns the key that ended the box. The caller's text in out changes only when Enter picks a
// line, so it survives Esc. A failed group read is reported and the box still opens with the lines
// there are.
int GroupUserChooser(std::string_view server, std::string& out, int flags) {
  TextBox* box = TextBoxCreate();
  box->width = 70;
  box->height = static_cast<uint16_t>(ScreenRows - 8);
  box->headingLines = 1;
  box->footerLines = 1;
  box->options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR | LW_ENTER_SELECTS | LW_FIND_KEYS | LW_SORTED;
  box->title = (flags & GUC_GROUPS) && (flags & GUC_USERS) ? "Groups and Users" : (flags & GUC_GROUPS) ? "Groups" : "Users";
  PleaseWait("", BusyColour);
  if (flags & GUC_GROUPS) {
    std::vector<GROUP_INFO_1> groups;
    uint32_t read = 0, total = 0;
    APIRET rc = NetGroupEnum(server, GROUP_ENUM_BUFFER, groups, read, total);
    if (rc == ERROR_MORE_DATA) {
      // The second try makes room for 64 more groups than were counted, at 96 bytes each: a total
      // of 1000 asks for 1064 * 96 = 102144 bytes. The product is taken in 64 bits and capped to
      // fit the 32-bit parameter.
      rc = NetGroupEnum(server, static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(total + 64) * 96, UINT32_MAX)), groups,
                        read, total);
    }
    if (rc != 0) ReportError(rc, server);
    for (const GROUP_INFO_1& g : groups)
      TextBoxAddLine(box, PadRight(std::string(1, GROUP_MARK) + g.grpi1_name, NAME_COLUMN) + g.grpi1_comment);
  }
  if (flags & GUC_USERS) {
    std::vector<USER_INFO_10> users;
    ReadAllAccounts(server, users);
    for (const USER_INFO_10& u : users)
      TextBoxAddLine(box, PadRight(std::string(1, USER_MARK) + u.usri10_name, NAME_COLUMN) + u.usri10_usr_comment);
  }
  TextBoxRun(box);
  int key = box->resultKey;
  if (key == KEY_ENTER && box->resultText != nullptr) {
    std::string_view line = box->resultText;
    // Drops the sort mark, then cuts at the first blank: "*SALES", its padding and its comment
    // give "SALES".
    line.remove_prefix(std::min<size_t>(1, line.size()));
    out = std::string(line.substr(0, line.find(' ')));
  }
  // The line above is only a view of the box's text, so the name and the key must be copied out
  // before the box is destroyed.
  TextBoxDestroy(box);
  return key;
}
