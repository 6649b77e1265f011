// What the resource screens (shares, sessions, open files, connections,
// local connections, groups) share: the frame around NetScreen with the
// automatic refresh line and a status area of more than one row, the
// questions, the type and rights texts, and the small NET queries they
// need.
//
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/net_screen.h"
#include "ui/boxes.h"
#include "platform/lan/lan.h"

// The enumeration buffer of the resource lists.
constexpr uint32_t RES_ENUM_BUFFER = 65000;

// The text right-aligned in width columns (longer texts stay whole).
inline std::string PadLeft(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text) : std::string(width - text.size(), ' ') + std::string(text);
}

// The text without leading and trailing blanks.
std::string ResourceTrim(std::string_view text);

// The " Sort Mode " popup, 41 wide, the current mode highlighted: the
// index of the chosen item, -1 after Esc.
int ResourceSortPopup(const std::vector<std::string>& items, const std::vector<uint16_t>& keys, int current);

// A dialog box: centred, the title in its top frame, and its buttons
// (label, key; the first is preselected) on its third row from the bottom,
// drawn.  The caller adds the fields.
struct ResourceDialog {
  BoxRect box;
  ButtonList buttons;
};
ResourceDialog ResourceDialogFrame(std::string_view title, int width, int height,
                                   const std::vector<std::pair<std::string, int>>& buttons);

// The pick-list of the fields that take a name (an alias, an application
// ID): a box 70 wide and height high, one line per entry (the name padded
// to 11 columns, then its remark; the line padded to lineWidth), sorted,
// with the find keys.  KEY_ENTER with the chosen name, else the closing
// key.
int ResourceNameChooser(std::string_view title, int height, int lineWidth,
                        const std::vector<std::pair<std::string, std::string>>& entries, std::string& name);

// "DISK", "PRINT", "COMM" or "IPC"; "?" for any other type.
std::string ResourceTypeText(uint16_t type);
// The rights letters R W C X D A P of the bits set, "N" for none; and back
// (letters other than those seven count for nothing).
std::string ResourceRightsText(uint16_t permissions);
uint16_t ResourceRightsBits(std::string_view text);

// A box 44 wide with Yes, No and Cancel; true only for Yes.
bool ResourceAsk(std::string_view text, int defaultKey = 'Y');
// The question before open files are closed by force: No is preselected.
bool ResourceAskCloseFiles(std::string_view what, uint32_t openFiles);

// The bare form of a target ("\\SRV" -> "SRV"), upper case.
std::string ResourceBareServer(std::string_view target);
// True when two targets name the same machine ("" is this workstation).
bool ResourceSameServer(std::string_view a, std::string_view b);
// This workstation's computer name ("" when the requester cannot say).
std::string ResourceComputerName();

// Deletes a use of this workstation.  Without force first; when files are
// open through it the user is asked (No preselected) before they are
// closed.  0, CANCELLED, or the code (reported).
APIRET ResourceDeleteUse(std::string_view name);

// ---- The frame ---------------------------------------------------------------------
// The automatic refresh of a screen: the interval the window runs with,
// shown at the left of the status row.
void ResourceEditInterval(ListWindow* w);
void ResourceShowInterval(ListWindow* w);
// Refuses a key on an empty list unless it is one of `allowed` (F5 and
// Esc never come here): true when refused (with the beep).
bool ResourceRefuseOnEmpty(ListWindow* w, int key, std::string_view allowed);
// Writes text right-aligned to the list's right side on a status row.
void ResourceStatusRight(ListWindow* w, int row, std::string_view text);
// Pushes the rows again in the order of `less` (the rows are sorted in
// place), the cursor on the first.
template <class Row>
void ResourceResort(NetScreen<Row>& s) {
  if (s.less) std::stable_sort(s.rows.begin(), s.rows.end(), s.less);
  ListWindow* w = s.window;
  w->fillIndex = 0;
  ListWindowPushEntry(w, nullptr);
  for (const Row& r : s.rows)
    if (!s.columns.Push(w, r)) break;
  w->cursor = 0;
  w->topIndex = 0;
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
}

// Opens a screen like NetScreenOpen, with its own pre-key callback (which
// calls NetScreenPreKey itself) and `extraStatus` more status rows below
// the position row (the list ends that much higher).
template <class Row>
bool ResourceOpen(NetScreen<Row>& s, ListCallback preKey, int extraStatus = 0) {
  if (!NetScreenOpen(s)) return false;
  ListWindow* w = s.window;
  if (extraStatus > 0) {
    w->listBottom = static_cast<uint16_t>(w->listBottom - extraStatus);
    w->vBarBottom = static_cast<uint16_t>(w->vBarBottom - extraStatus);
    w->hBarRow = static_cast<uint16_t>(w->hBarRow - extraStatus);
    ListWindowLayout(w);
  }
  w->preKey = preKey;
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);
  return true;
}

// Runs a screen opened with ResourceOpen until it is left; the last
// build's code.
template <class Row>
APIRET ResourceRun(NetScreen<Row>& s, ListCallback preKey, int extraStatus = 0) {
  if (!ResourceOpen(s, preKey, extraStatus)) return s.lastRc;
  for (;;) {
    int key = 0;
    ListWindowRun(s.window, &key);
    if (s.window->runState != LW_REFILL) break;
    NetScreenFill(s);
  }
  APIRET rc = s.lastRc;
  NetScreenClose(s);
  return rc;
}

// Runs another screen over this one and puts this one back afterwards.
void ResourceOver(ListWindow* w, const std::function<void()>& screen);
