// Directory size limits: the six functions found by name, the "Set Size
// Limits" dialog and the size area of the ACL screen.
#include <algorithm>

#include "core/runtime/keys.h"
#include "net/access/access_kit.h"
#include "net/access/acl.h"
#include "platform/netbios/modules.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// Reads, sets and removes the size limit of a server directory through NETAPI entry points that
// are looked up at run time and kept in the shared table Dasd. SizeLimitRead fills that table when
// it is empty, while SizeLimitDialog looks the functions up afresh on opening. The dialog loads
// the current record, reopens its box until the server accepts a change or the user leaves, and
// turns its KB and MB fields into one KB figure with SizeLimitKb. FormatSizeArea does not need the
// table: it turns two KB figures into display text.
constexpr uint32_t DASD_BUFFER = 4096;
// The switch needs more than this value: 1,022,976 KB is still shown in KB, 1,022,977 KB as 999
// MB.
constexpr uint64_t MB_SWITCH_KB = 999ull * 1024;
constexpr uint64_t KB_MAX = 0xFFFFFFFFull;

struct SizeLimitFunctions {
  NetDASDGetInfoFn getInfo = nullptr;
  NetDASDSetInfoFn setInfo = nullptr;
  NetDASDAddFn add = nullptr;
  NetDASDDelFn del = nullptr;
  NetDASDCheckFn check = nullptr;
};
SizeLimitFunctions Dasd;

// Alt-S and Enter end the dialog as "Set Limit", Alt-F as "Forced Set".
int SizeLimitHook(int key, std::string&, int) {
  if (key == KEY_ALT_S || key == KEY_ENTER) return -KEY_ENTER;
  if (key == KEY_ALT_F) return -KEY_ALT_F;
  return key;
}

}  // namespace

bool LoadSizeLimitFunctions() {
  // The table is emptied first and filled after the last lookup has succeeded, so it holds either
  // the full set or nulls. Testing getInfo alone therefore tells whether it is loaded.
  Dasd = SizeLimitFunctions{};
  HMODULE module = 0;
  if (DosQueryModuleHandle("NETAPI", module) != NO_ERROR) return false;
  static constexpr const char* NAMES[] = {"NETDASDGETINFO", "NETDASDSETINFO", "NETDASDADD",
                                          "NETDASDDEL",     "NETDASDCHECK",   "NETDASDENUM"};
  PFN found[6] = {};
  // NETDASDENUM must exist too, although its pointer is not kept.
  for (int i = 0; i < 6; ++i)
    if (DosQueryProcAddr(module, 0, NAMES[i], found[i]) != NO_ERROR || found[i] == nullptr) return false;
  Dasd.getInfo = reinterpret_cast<NetDASDGetInfoFn>(found[0]);
  Dasd.setInfo = reinterpret_cast<NetDASDSetInfoFn>(found[1]);
  Dasd.add = reinterpret_cast<NetDASDAddFn>(found[2]);
  Dasd.del = reinterpret_cast<NetDASDDelFn>(found[3]);
  Dasd.check = reinterpret_cast<NetDASDCheckFn>(found[4]);
  return true;
}

bool SizeLimitFunctionsPresent() { return LoadSizeLimitFunctions(); }

APIRET SizeLimitRead(std::string_view server, std::string_view path, DASD_INFO_0& info) {
  if (Dasd.getInfo == nullptr && !LoadSizeLimitFunctions()) return ERROR_PROC_NOT_FOUND;
  uint32_t avail = 0;
  return Dasd.getInfo(server, path, 0, DASD_BUFFER, info, avail);
}

bool SizeLimitKb(uint32_t kbField, uint32_t mbField, uint32_t& kb) {
  // A nonzero MB field overrides the KB field. The product is formed in 64 bits so the range test
  // sees the true value: 4,194,303 MB gives 4,294,966,272 KB and fits, 4,194,304 MB is one KB too
  // many. On failure kb is left unchanged.
  const uint64_t value = mbField != 0 ? static_cast<uint64_t>(mbField) * 1024 : kbField;
  if (value > KB_MAX) return false;
  kb = static_cast<uint32_t>(value);
  return true;
}

SizeArea FormatSizeArea(uint32_t limitKb, uint32_t usedKb) {
  // One unit serves both figures so they can be compared. With a limit of 2,097,152 KB and 512 KB
  // used, the texts are 2048 and 0 MB before grouping, as the division drops the rest.
  const bool mb = limitKb > MB_SWITCH_KB || usedKb > MB_SWITCH_KB;
  const std::string unit = mb ? " MB" : " KB";
  auto shown = [&](uint64_t kb) {
    std::string n = FormatNumber(static_cast<int64_t>(mb ? kb / 1024 : kb), 0, FMT_GROUP | FMT_TRIM);
    if (n.size() < 6) n.insert(0, 6 - n.size(), ' ');
    return n + unit;
  };
  SizeArea a;
  a.limit = limitKb != 0 ? shown(limitKb) : " - NONE -  ";
  a.used = shown(usedKb);
  // Compares the exact KB figures, not the rounded texts.
  a.reached = limitKb != 0 && usedKb >= limitKb;
  return a;
}

APIRET SizeLimitDialog(std::string_view server, std::string_view path) {
  if (!LoadSizeLimitFunctions()) return ERROR_PROC_NOT_FOUND;
  DASD_INFO_0 info;
  uint32_t avail = 0;
  if (APIRET rc = Dasd.getInfo(server, path, 0, DASD_BUFFER, info, avail)) return rc;
  uint32_t kb = 0, mb = 0;
  // Just one field is filled, because a nonzero MB value would hide the KB one: 10240 KB appears
  // as 10 MB, 1536 KB stays in KB. No limit leaves both at 0.
  if (info.d0_max % 1024 == 0) mb = info.d0_max / 1024;
  else kb = info.d0_max;
  uint32_t threshold = info.d0_thresh, delta = info.d0_delta;
  // Cancelling at once returns 1; cancelling after a failed attempt returns that attempt's error
  // code.
  APIRET result = 1;
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame("Set Size Limits", BoxColour, 58, 16);
    ButtonList buttons;
    const int buttonRow = r.bottom - 3;
    AddButton(buttons, " ~Set Limit ", KEY_ALT_S, buttonRow, 0, BUTTON_DEFAULT);
    AddButton(buttons, " ~Forced Set ", KEY_ALT_F, buttonRow, 0, 0);
    AddButton(buttons, " ~Cancel~ ", KEY_ESC, buttonRow, 0, 0);
    SpreadButtons(buttons, r.left + 1);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), SizeLimitHook);
    const int c = r.left + 9, field = c + 18;
    BoxLabel("Size Limit      :", r.top + 4, c);
    int kbField = DialogNumField(&kb, r.top + 4, field, 8);
    BoxLabel("KB", r.top + 4, field + 9);
    int mbField = DialogNumField(&mb, r.top + 6, field, 8);
    BoxLabel("MB", r.top + 6, field + 9);
    BoxLabel("Alert Threshold :", r.top + 8, c);
    DialogNumField(&threshold, r.top + 8, field, 2);
    BoxLabel("%", r.top + 8, field + 3);
    BoxLabel("Alert Delta     :", r.top + 10, c);
    DialogNumField(&delta, r.top + 10, field, 2);
    BoxLabel("%", r.top + 10, field + 3);
    int key = DialogRun(kb != 0 ? kbField : mbField);
    FreeButtons(buttons);
    RestoreScreen(saved);
    if (key != KEY_ENTER && key != KEY_ALT_F) return result;

    uint32_t limit = 0;
    if (!SizeLimitKb(kb, mb, limit)) {
      OkBox("The size limit is too large.||At most 4.194.303 MB or 4.294.967.295 KB.", ErrorColour);
      continue;
    }
    // Starting from the record as read carries over the values the box does not edit.
    DASD_INFO_0 rec = info;
    rec.d0_resource_name = std::string(path);
    rec.d0_max = limit;
    rec.d0_flag = key == KEY_ALT_F ? 1 : 0;
    rec.d0_thresh = static_cast<uint8_t>(std::min<uint32_t>(threshold, 255));
    rec.d0_delta = static_cast<uint8_t>(std::min<uint32_t>(delta, 255));
    const char* context;
    APIRET rc;
    // A nonzero limit is first tried as a change and added when the server says there is none yet.
    // Zero in both fields means removal.
    if (limit != 0) {
      context = "NetDASDSetInfo()";
      rc = Dasd.setInfo(server, 0, rec, DASD_BUFFER);
      if (rc == NERR_DasdNoLimit) {
        context = "NetDASDAdd()";
        rc = Dasd.add(server, 0, rec, DASD_BUFFER);
      }
    } else {
      context = "NetDASDDel()";
      rc = Dasd.del(server, path);
      if (rc == NERR_DasdNoLimit) rc = 0;   // there was none to remove
    }
    if (rc == 0) return 0;
    ReportError(rc, context);
    result = rc;
  }
}
