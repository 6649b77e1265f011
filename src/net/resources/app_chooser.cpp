// The application pick-list of the fields that take an application ID.
#include "core/runtime/keys.h"
#include "net/resources/apps.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {
constexpr uint32_t APP_ENUM_BUFFER = 65000;
// The most a level-2 definition takes with its texts.
constexpr uint32_t APP_INFO_2_MAX = APP_INFO_2_SIZE + ALIAS_REMARKLEN + 1 + 3 * (APP_TEXTLEN + 1);
constexpr int ID_COLUMN = 11;
constexpr int LINE_WIDTH = 62;
}  // namespace

int ApplicationChooser(std::string_view server, std::string& id) {
  TextBox* box = TextBoxCreate();
  box->width = 70;
  box->height = static_cast<uint16_t>(ScreenRows - 7);
  box->fixedWidth = ID_COLUMN;
  box->headingLines = 1;
  box->footerLines = 1;
  box->options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR | LW_ENTER_SELECTS | LW_FIND_KEYS | LW_SORTED;
  box->title = "Applications";
  PleaseWait(server, BusyColour);
  std::vector<APP_INFO_3> apps;
  uint32_t read = 0, total = 0;
  APIRET rc = NetAppEnum(server, "", 2, APP_TYPE_BOTH, APP_ENUM_BUFFER, apps, read, total);
  if (rc == ERROR_MORE_DATA) rc = NetAppEnum(server, "", 2, APP_TYPE_BOTH, (total + 16) * APP_INFO_2_MAX, apps, read, total);
  if (rc != 0) ReportError(rc, "");
  for (const APP_INFO_3& a : apps) TextBoxAddLine(box, PadRight(PadRight(a.app2_id, ID_COLUMN) + a.app2_remark, LINE_WIDTH));
  TextBoxRun(box);
  int key = box->resultKey;
  if (key == KEY_ENTER && box->resultText != nullptr) {
    std::string_view line = box->resultText;
    id = std::string(line.substr(0, line.find(' ')));
  }
  TextBoxDestroy(box);
  return key;
}
