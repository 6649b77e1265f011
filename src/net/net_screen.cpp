// The non-template parts of the Net screen frame: the Manage loop, the
// window with its head and key bar, the common keys and the position line.
#include "net/net_screen.h"

#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

// The beep of a refused key.
constexpr uint32_t REFUSE_BEEP_HZ = 1000;
constexpr uint32_t REFUSE_BEEP_MS = 10;

// Width of the position line: the label, 4 places, "/", 4 places.
int PositionWidth(const NetScreenLook& look) { return static_cast<int>(look.positionLabel.size()) + 9; }

}  // namespace

// Each round starts with an empty target and runs the screen to its end before asking again; a
// non-zero result from the prompt is the only way out.
void NetManage(std::string_view title, const NetServerPrompt& prompt,
               const std::function<void(const std::string& target)>& screen) {
  for (;;) {
    std::string target;
    if (prompt(title, target) != 0) return;
    screen(target);
  }
}

namespace {
// The separators lie just outside the list rows and the list columns just inside the frame: left
// 10, right 60 and list rows 5 to 15 give separators at 4 and 16 and columns 11 to 59.
void PlaceInBox(ListWindow* w, const NetScreenBox& b) {
  w->frameTop = b.top;
  w->frameLeft = b.left;
  w->frameBottom = b.bottom;
  w->frameRight = b.right;
  w->headerRow = static_cast<int16_t>(b.headerRow);
  w->separator1 = static_cast<int16_t>(b.listTop - 1);
  w->separator2 = static_cast<int16_t>(b.listBottom + 1);
  w->listTop = b.listTop;
  w->listBottom = b.listBottom;
  w->listLeft = static_cast<uint16_t>(b.left + 1);
  w->listRight = static_cast<uint16_t>(b.right - 1);
}
}  // namespace

// The window keeps screenData as a bare pointer, so the screen's data must stay valid while the
// window uses it.
ListWindow* NetScreenWindow(const NetScreenLook& look, void* screenData) {
  ListWindow* w = ListWindowCreate();
  w->screenData = screenData;
  w->options = look.options;
  w->refreshInterval = look.refreshInterval;
  w->capacity = look.capacity;
  w->keyBar = KeyBarCreate();
  KeyBarCancel(w->keyBar);
  for (const auto& [label, key] : look.keys) KeyBarAdd(w->keyBar, label, key);
  // A top of 0 means no box, so a boxed screen cannot start at row 0. Only the box puts its title
  // in the window; the full-screen form gives it to the frame.
  if (look.box.top != 0) {
    PlaceInBox(w, look.box);
    w->title = look.boxTitle;
    return w;
  }
  ListScreenFrame(look.server, look.title, 2);
  ListWindowScreenLayout(w);
  return w;
}

void NetScreenReport(const NetScreenLook& look, APIRET rc) {
  if (rc != 0) ReportError(rc, look.failureContext);
}

// A key set to 0 has been used up. Esc and F5 are tested first, so they work on an empty list and
// own never sees them.
void NetScreenKey(ListWindow* w, int* key, const NetScreenLook& look, const std::function<NetKey(int)>& own) {
  if (*key == KEY_ESC) {
    w->runState = LW_ENDED;
    return;
  }
  if (*key == KEY_F5) {
    w->runState = LW_REFILL;
    return;
  }
  if (*key == 0) return;  // a mouse event without a key
  if (w->entryCount == 0 && look.refuseOnEmpty) {
    DosBeep(REFUSE_BEEP_HZ, REFUSE_BEEP_MS);
    *key = 0;
    return;
  }
  // The substitute is written into the key itself, so the common keys see it too if own ignores
  // it.
  if (*key == KEY_ENTER && look.enterKey != 0) *key = look.enterKey;
  switch (own(*key)) {
    case NetKey::Done:
      *key = 0;
      return;
    case NetKey::Refill:
      w->runState = LW_REFILL;
      return;
    case NetKey::End:
      w->runState = LW_ENDED;
      *key = 0;
      return;
    case NetKey::Ignored:
      break;
  }
  // Only ignored keys get here, and one the common keys do not take either stays set for the
  // caller.
  if (ListWindowCommonKeys(w, *key)) *key = 0;
}

void NetScreenShowPosition(ListWindow* w, const NetScreenLook& look) {
  if (look.positionLabel.empty()) return;
  ListWindowShowPosition(w, w->hBarRow + 1, w->listRight - PositionWidth(look) + 1, look.positionLabel);
}
