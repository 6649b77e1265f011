// The alias pick-list of the fields that take an alias name.
#include "core/runtime/keys.h"
#include "net/resources/aliases.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {
constexpr uint32_t ALIAS_ENUM_BUFFER = 65000;
constexpr int NAME_COLUMN = 11;
constexpr int LINE_WIDTH = 54;
}  // namespace

int AliasChooser(std::string_view domain, std::string& name, uint16_t typeMask) {
  TextBox* box = TextBoxCreate();
  box->width = 70;
  box->height = static_cast<uint16_t>(ScreenRows - 5);
  box->fixedWidth = NAME_COLUMN;
  box->headingLines = 1;
  box->footerLines = 1;
  box->options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR | LW_ENTER_SELECTS | LW_FIND_KEYS | LW_SORTED;
  box->title = "Aliases";
  PleaseWait(domain, BusyColour);
  std::vector<ALIAS_INFO_1> aliases;
  uint32_t read = 0, total = 0;
  APIRET rc = NetAliasEnum(domain, typeMask, ALIAS_ENUM_BUFFER, aliases, read, total);
  if (rc == ERROR_MORE_DATA)
    rc = NetAliasEnum(domain, typeMask, (total + 16) * (ALIAS_INFO_1_SIZE + ALIAS_REMARKLEN + 1), aliases, read, total);
  if (rc != 0) ReportError(rc, "");
  for (const ALIAS_INFO_1& a : aliases) TextBoxAddLine(box, PadRight(PadRight(a.ai1_name, NAME_COLUMN) + a.ai1_remark, LINE_WIDTH));
  TextBoxRun(box);
  int key = box->resultKey;
  if (key == KEY_ENTER && box->resultText != nullptr) {
    std::string_view line = box->resultText;
    name = std::string(line.substr(0, line.find(' ')));
  }
  TextBoxDestroy(box);
  return key;
}
