/*
 * Gives the resource screens their common tools: popups and questions, conversions between codes
 * and texts, comparison of server names, and drawing on the status rows. Most of the work is
 * passed to the ui and net layers, and the functions here fix layout, defaults and the meaning of
 * answers. Functions that draw set the colour attribute and put the old one back. Functions that
 * change a ListWindow usually only set redraw bits, which the window acts on later.
 */
#include "net/resources/resources_common.h"

#include <algorithm>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "net/net_query.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

constexpr int QUESTION_WIDTH = 44;
constexpr uint32_t REFUSE_BEEP_HZ = 1000;
constexpr uint32_t REFUSE_BEEP_MS = 10;
// The place of a letter is its bit number: R is 0x01, W 0x02, C 0x04, up to P at 0x40. Both rights
// conversions rely on this order, so moving a letter changes the rights it stands for.
constexpr const char* RIGHTS_LETTERS = "RWCXDAP";

// The buffers the queries ask with.
constexpr uint32_t SHARE_INFO_BUFFER = 65000;
constexpr uint32_t USER_INFO_BUFFER = 2000;
constexpr uint32_t WKSTA_INFO_BUFFER = 4000;
constexpr uint32_t USE_INFO_BUFFER = 8196;

}  // namespace

std::string ResourceTrim(std::string_view text) {
  // The right side is already trimmed here, so a text of blanks only is empty, finds no first
  // character and comes back empty.
  std::string s = TrimRight(text);
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

int ResourceSortPopup(const std::vector<std::string>& items, const std::vector<uint16_t>& keys, int current) {
  ChoicePopupSpec spec;
  spec.title = " Sort Mode ";
  spec.left = 20;
  spec.right = 61;
  spec.items = items;
  spec.keys = keys;
  spec.cursor = static_cast<int16_t>(current);
  int key = ChoicePopup(spec);
  // keys[i] must belong to items[i], since the index found here is used by callers as the sort
  // mode. A key that is not in the list, such as Esc, gives -1.
  for (size_t i = 0; i < keys.size(); ++i)
    if (key == keys[i]) return static_cast<int>(i);
  return -1;
}

ResourceDialog ResourceDialogFrame(std::string_view title, int width, int height,
                                   const std::vector<std::pair<std::string, int>>& buttons) {
  ResourceDialog d;
  d.box = MessageFrame("", BoxColour, width, height);
  const BoxRect& r = d.box;
  uint8_t old = SetAttr(BoxColour);
  // Centres the title on the frame: with left 10, right 49 and a title of 10 characters it starts
  // at 10 + (40 - 10) / 2 = 25.
  WriteStrAt(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  SetAttr(old);
  bool first = true;
  for (const auto& [label, key] : buttons) {
    AddButton(d.buttons, label, key, r.bottom - 2, 0, first ? BUTTON_DEFAULT : 0);
    first = false;
  }
  // The colour set is given to the whole chain before DrawButtons, which draws with it.
  for (ButtonNode* b = d.buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  DrawButtons(d.buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  return d;
}

std::string ResourceTypeText(uint16_t type) {
  switch (type) {
    case STYPE_DISKTREE: return "DISK";
    case STYPE_PRINTQ: return "PRINT";
    case STYPE_DEVICE: return "COMM";
    case STYPE_IPC: return "IPC";
    default: return "?";
  }
}

std::string ResourceRightsText(uint16_t permissions) {
  std::string out;
  // Bits above the seven letters are passed over: 0x0003 gives "RW", and 0x0080 alone gives "N".
  for (int i = 0; RIGHTS_LETTERS[i] != 0; ++i)
    if (permissions & (1u << i)) out += RIGHTS_LETTERS[i];
  return out.empty() ? "N" : out;
}

uint16_t ResourceRightsBits(std::string_view text) {
  const std::string_view letters = RIGHTS_LETTERS;
  uint16_t bits = 0;
  // Case does not matter and a repeated letter sets its bit once: "rwR" gives 0x0003. "N" matches
  // no letter and so gives 0, which makes it the counterpart of the text for no rights.
  for (char c : text) {
    size_t at = letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (at != std::string_view::npos) bits = static_cast<uint16_t>(bits | (1u << at));
  }
  return bits;
}

bool ResourceAsk(std::string_view text, int defaultKey) {
  return MessageBoxSized(text, defaultKey, BoxColour, 1, QUESTION_WIDTH, 0) == 'Y';
}

bool ResourceAskCloseFiles(std::string_view what, uint32_t openFiles) {
  std::string text = std::string(what) + "||" + std::to_string(openFiles) +
                     (openFiles == 1 ? " open file" : " open files") + " will be closed. Continue ?";
  return MessageBoxSized(text, 'N', WarnColour, 1, QUESTION_WIDTH, 0) == 'Y';
}

std::string ResourceBareServer(std::string_view target) {
  while (!target.empty() && target.front() == '\\') target.remove_prefix(1);
  // Upper case lets ResourceSameServer compare names with a plain ==.
  return UpperStr(target);
}

std::string ResourceComputerName() {
  std::string name;
  // The return code is not looked at; callers take an empty name as the sign of failure.
  QueryWkstaString("", WKSTA_COMPUTER_NAME, name);
  return UpperStr(name);
}

bool ResourceSameServer(std::string_view a, std::string_view b) {
  std::string x = ResourceBareServer(a), y = ResourceBareServer(b);
  // Equal names are settled without asking the workstation for its name.
  if (x == y) return true;
  std::string self = ResourceComputerName();
  if (self.empty()) return false;
  // An empty target is replaced by the own name: on machine ME, "" and "\\me" both become "ME" and
  // match.
  return (x.empty() ? self : x) == (y.empty() ? self : y);
}

APIRET ResourceDeleteUse(std::string_view name) {
  APIRET rc = NetUseDel("", name, USE_NOFORCE);
  // Only these two codes lead to the question and the second, forced try. Another failure goes
  // straight to the report below.
  if (rc == NERR_DevInUse || rc == NERR_ActiveConns) {
    USE_INFO_1 use;
    uint32_t avail = 0;
    // The count only serves the question; if it cannot be read, 0 is shown and the user is still
    // asked.
    uint32_t opens = NetUseGetInfo("", name, 4096, use, avail) == 0 ? use.ui1_refcount : 0;
    std::string what = std::string(name);
    if (!use.ui1_remote.empty() && use.ui1_remote != what) what += "  " + use.ui1_remote;
    if (!ResourceAskCloseFiles(what, opens)) return CANCELLED;
    rc = NetUseDel("", name, USE_LOTS_OF_FORCE);
  }
  if (rc != 0) ReportError(rc, name);
  return rc;
}

void ResourceEditInterval(ListWindow* w) {
  uint32_t ms = w->refreshInterval;
  EditRefreshInterval(ms);
  w->refreshInterval = ms;
  // The window and the program-wide value are kept equal, and the frame is redrawn because the
  // dialog lay over the screen.
  CurrentRefreshInterval = ms;
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME);
}

void ResourceShowInterval(ListWindow* w) {
  // After the window's own status text (a note such as "list truncated"),
  // which stays readable.
  size_t used = w->status.size();
  if (w->truncated) used += w->status.empty() ? 14 : 18;
  uint8_t old = SetAttr(ListColour);
  // With a status text of 10 characters and no truncation the interval starts at column 12,
  // without either at column 1.
  ShowRefreshInterval(w->hBarRow + 1, used == 0 ? 1 : static_cast<int>(used) + 2, w->refreshInterval);
  SetAttr(old);
}

bool ResourceRefuseOnEmpty(ListWindow* w, int key, std::string_view allowed) {
  if (w->entryCount != 0) return false;
  // allowed must hold upper-case letters, as the key is raised before the search. The range test
  // keeps extended keys out of toupper and the cast to char; they are refused.
  if (key > 0 && key < 256 && allowed.find(static_cast<char>(std::toupper(key))) != std::string_view::npos) return false;
  DosBeep(REFUSE_BEEP_HZ, REFUSE_BEEP_MS);
  return true;
}

void ResourceStatusRight(ListWindow* w, int row, std::string_view text) {
  uint8_t old = SetAttr(ListColour);
  // The last character lands on listRight: with listRight 78 and 15 characters the text starts at
  // column 64. A text wider than the space starts at column 0.
  int col = std::max(0, static_cast<int>(w->listRight) - static_cast<int>(text.size()) + 1);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

void ResourceOver(ListWindow* w, const std::function<void()>& screen) {
  ScreenBuffer saved;
  SaveScreen(saved);
  screen();
  RestoreScreen(saved);
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);
}

int ResourceNameChooser(std::string_view title, int height, int lineWidth,
                        const std::vector<std::pair<std::string, std::string>>& entries, std::string& name) {
  constexpr int NAME_COLUMN = 11;
  TextBox* box = TextBoxCreate();
  box->width = 70;
  box->height = static_cast<uint16_t>(height);
  box->fixedWidth = NAME_COLUMN;
  box->headingLines = 1;
  box->footerLines = 1;
  box->options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR | LW_ENTER_SELECTS | LW_FIND_KEYS | LW_SORTED;
  box->title = std::string(title);
  for (const auto& [entry, remark] : entries)
    TextBoxAddLine(box, PadRight(PadRight(entry, NAME_COLUMN) + remark, lineWidth));
  TextBoxRun(box);
  int key = box->resultKey;
  // name changes only on Enter, so after another key the caller's field keeps its text. The part
  // before the first blank is copied out while the box still exists.
  if (key == KEY_ENTER && box->resultText != nullptr) {
    std::string_view line = box->resultText;
    name = std::string(line.substr(0, line.find(' ')));
  }
  TextBoxDestroy(box);
  return key;
}
