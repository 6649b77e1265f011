// Text boxes on top of the list window engine.
#include "ui/text_box.h"

#include <algorithm>
#include <cstring>

#include "core/runtime/messages.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/key_bar.h"
#include "ui/screen.h"

namespace {
constexpr int MSG_NO_ENTRIES = 2118;

int CompareFirstTen(const char* a, const char* b) {
  for (int i = 0; i < 10; ++i) {
    uint8_t ca = UpperChar(static_cast<uint8_t>(a[i]));
    uint8_t cb = UpperChar(static_cast<uint8_t>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}
}  // namespace

TextBox* TextBoxCreate() {
  auto* box = new TextBox;
  if (!ArenaReserve(box->arena, LW_ARENA_RESERVE)) ErrorBox(ERROR_NOT_ENOUGH_MEMORY, "DosAllocMem()", ERR_FATAL, 0);
  return box;
}

void* GetTextBoxMem(TextBox* box, size_t size) { return ArenaTake(box->arena, size, "GetTextBoxMem()"); }

const char* TextBoxAddLine(TextBox* box, std::string_view text) {
  auto* copy = static_cast<char*>(GetTextBoxMem(box, text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  box->lines.push_back(copy);
  box->longest = static_cast<uint16_t>(std::max<size_t>(box->longest, std::min<size_t>(text.size(), 0xFFFF)));
  return copy;
}

void ListWindowShowPosition(ListWindow* w, int row, int col, std::string_view label) {
  std::string text(label.empty() ? ((w->options & LW_SCROLL_MODE) ? "Line :" : "Entry:") : label);
  int pos = w->entryCount > 0 ? w->cursor + 1 : 0;
  text += FormatNumber(pos, 4, 0);
  text += '/';
  text += PadRight(std::to_string(w->entryCount), 4);
  uint8_t old = SetAttr(static_cast<uint8_t>(w->normalColour | 0x08));
  WriteStrAt(text, row, col);
  SetAttr(old);
}

void TextBoxPostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto* box = static_cast<TextBox*>(w->screenData);
  uint32_t opt = box ? box->options : w->options;
  switch (*key) {
    case KEY_ESC:
      w->runState = LW_ENDED;
      break;
    case KEY_ENTER:
      if (opt & LW_ENTER_SELECTS) w->runState = LW_ENDED;
      break;
    case 'F':
    case 'N':
      if (opt & LW_FIND_KEYS) ListWindowFind(w, *key == 'F');
      break;
    case 'P':
      ListWindowPrint(w, false);
      break;
    default:
      break;
  }
}

void TextBoxPreKey(ListWindow* w, int*, MOUEVENTINFO*) { ListWindowShowPosition(w, w->listBottom + 2, w->listRight - 14); }

void TextBoxRun(TextBox* box) {
  if (box->lines.empty()) {
    ShowMessage(MSG_NO_ENTRIES, "", 0);
    return;
  }
  ScreenBuffer saved = ScreenSnapshot();
  ListWindow* w = ListWindowCreate();
  box->list = w;
  w->screenData = box;
  w->refreshInterval = box->refreshInterval;
  w->cursor = box->cursor;
  w->topIndex = box->topIndex;
  w->printHeading = box->printHeading;
  w->title = box->title;
  uint32_t opt = box->options ? box->options : 0xE1;
  if (box->keyBar != nullptr) {
    w->keyBar = box->keyBar;
  } else {
    w->keyBar = KeyBarCreate();
    KeyBarCancel(w->keyBar);
    if (opt & LW_ENTER_SELECTS) KeyBarAdd(w->keyBar, "~RETURN~ Select", KEY_ENTER);
    if (opt & LW_FIND_KEYS) {
      KeyBarFind(w->keyBar);
      KeyBarNextFind(w->keyBar);
    }
    KeyBarPrint(w->keyBar);
  }
  // Placement.
  if (opt & LW_EXPLICIT_AREA) {
    w->listTop = box->listTop;
    w->listLeft = box->listLeft;
    w->listBottom = box->listBottom;
    w->listRight = box->listRight;
    w->frameTop = static_cast<uint16_t>(std::max(0, box->listTop - 1));
    w->frameLeft = static_cast<uint16_t>(std::max(0, box->listLeft - 1));
    w->frameBottom = static_cast<uint16_t>(box->listBottom + 2);
    w->frameRight = static_cast<uint16_t>(box->listRight + 2);
    w->hBarRow = static_cast<uint16_t>(box->listBottom + 1);
    w->hBarLeft = box->listLeft;
    w->hBarRight = static_cast<uint16_t>(box->listRight + 1);
    w->vBarCol = static_cast<uint16_t>(box->listRight + 1);
    w->vBarTop = box->listTop;
    w->vBarBottom = static_cast<uint16_t>(w->hBarRow - 1);
    w->headerRow = static_cast<int16_t>(box->listTop - 2);
  } else {
    int left = (ScreenCols - box->width) / 2;
    int top = (ScreenRows - box->height) / 2;
    w->frameLeft = static_cast<uint16_t>(left);
    w->frameRight = static_cast<uint16_t>(left + box->width);
    w->frameTop = static_cast<uint16_t>(top);
    w->frameBottom = static_cast<uint16_t>(top + box->height);
    w->listLeft = static_cast<uint16_t>(left + 1);
    w->listRight = static_cast<uint16_t>(left + box->width - 1);
    if (box->footerLines > 0) {
      w->separator2 = static_cast<int16_t>(w->frameBottom - box->footerLines - 1);
      w->listBottom = static_cast<uint16_t>(w->separator2 - 1);
    } else {
      w->listBottom = box->listBottom ? box->listBottom : static_cast<uint16_t>(w->frameBottom - 1);
    }
    if (box->headingLines > 0) {
      w->separator1 = static_cast<int16_t>(w->frameTop + box->headingLines + 1);
      w->listTop = static_cast<uint16_t>(w->separator1 + 1);
    } else {
      w->listTop = box->listTop ? box->listTop : static_cast<uint16_t>(w->frameTop + 1);
    }
    w->headerRow = static_cast<int16_t>(w->listTop - 2);
  }
  w->options = opt;
  w->normalColour = box->normalColour ? box->normalColour : ListColour;
  w->lineColour = box->lineColour ? box->lineColour : w->normalColour;
  w->headerColour = box->headerColour ? box->headerColour : w->normalColour;
  w->cursorColour = box->cursorColour ? box->cursorColour : WarnColour;
  w->markColour = box->markColour ? box->markColour : static_cast<uint8_t>((w->normalColour & 0xF0) | 0x0F);
  w->fixedWidth = box->fixedWidth;
  w->postKey = box->postKey ? box->postKey : TextBoxPostKey;
  w->preKey = box->preKey ? box->preKey : TextBoxPreKey;
  w->status = box->status;
  ListColumn* col = ListWindowAddColumn(w);
  col->type = LC_TEXT;
  col->gap = box->columnGap;
  col->width = box->columnWidth ? box->columnWidth : 81;
  col->title = box->columnTitle;
  w->capacity = static_cast<uint16_t>(std::min<size_t>(std::max<size_t>(box->lines.size(), 1), 0xFFFF));
  ListWindowAllocate(w);
  for (const char* line : box->lines) {
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, sizeof(void*)));
    if (e == nullptr) break;
    e[0] = line;
    ListWindowPushEntry(w, e);
  }
  if (opt & LW_SORTED) {
    std::stable_sort(w->entries.begin(), w->entries.begin() + w->entryCount, [](void* a, void* b) {
      return CompareFirstTen(static_cast<const char*>(static_cast<ListEntry>(a)[0]),
                             static_cast<const char*>(static_cast<ListEntry>(b)[0])) < 0;
    });
  }
  int key = 0;
  ListWindowRun(w, &key);
  box->resultKey = key;
  if (w->entryCount > 0) box->resultText = static_cast<const char*>(static_cast<ListEntry>(w->entries[w->cursor])[0]);
  box->cursor = w->cursor;
  box->topIndex = w->topIndex;
  if (w->keyBar == box->keyBar) w->keyBar = nullptr;  // the caller's stays the caller's
  ListWindowDestroy(w);
  box->list = nullptr;
  RestoreScreen(saved);
}

void TextBoxDestroy(TextBox* box) {
  if (box == nullptr) return;
  if (box->list != nullptr) ListWindowDestroy(box->list);
  ArenaRelease(box->arena);
  delete box;
}
