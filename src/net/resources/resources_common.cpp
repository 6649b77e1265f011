#include "net/resources/resources_common.h"

#include <algorithm>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace {

constexpr int QUESTION_WIDTH = 44;
constexpr uint32_t REFUSE_BEEP_HZ = 1000;
constexpr uint32_t REFUSE_BEEP_MS = 10;
constexpr const char* RIGHTS_LETTERS = "RWCXDAP";

// The buffers the queries ask with.
constexpr uint32_t SHARE_INFO_BUFFER = 65000;
constexpr uint32_t USER_INFO_BUFFER = 2000;
constexpr uint32_t WKSTA_INFO_BUFFER = 4000;
constexpr uint32_t USE_INFO_BUFFER = 8196;

// Removes a trailing "\" of a path longer than a drive root, then trailing
// dots (and the "\" they leave, again beyond a root).
void CleanTail(std::string& p) {
  if (p.size() > 3 && p.back() == '\\') p.pop_back();
  if (!p.empty() && p.back() == '.') {
    while (!p.empty() && p.back() == '.') p.pop_back();
    if (p.size() > 3 && p.back() == '\\') p.pop_back();
  }
}

std::string WithBackslash(std::string p) {
  if (p.empty() || p.back() != '\\') p += '\\';
  return p;
}

}  // namespace

std::string ResourceTrim(std::string_view text) {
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
  WriteStrAt(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  SetAttr(old);
  bool first = true;
  for (const auto& [label, key] : buttons) {
    AddButton(d.buttons, label, key, r.bottom - 2, 0, first ? BUTTON_DEFAULT : 0);
    first = false;
  }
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
  for (int i = 0; RIGHTS_LETTERS[i] != 0; ++i)
    if (permissions & (1u << i)) out += RIGHTS_LETTERS[i];
  return out.empty() ? "N" : out;
}

uint16_t ResourceRightsBits(std::string_view text) {
  const std::string_view letters = RIGHTS_LETTERS;
  uint16_t bits = 0;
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
  return UpperStr(target);
}

std::string ResourceComputerName() {
  WKSTA_INFO_10 info;
  uint32_t avail = 0;
  if (NetWkstaGetInfo("", 10, WKSTA_INFO_BUFFER, info, avail) != 0) return "";
  return UpperStr(info.wki10_computername);
}

bool ResourceSameServer(std::string_view a, std::string_view b) {
  std::string x = ResourceBareServer(a), y = ResourceBareServer(b);
  if (x == y) return true;
  std::string self = ResourceComputerName();
  if (self.empty()) return false;
  return (x.empty() ? self : x) == (y.empty() ? self : y);
}

APIRET ResourceQuerySharePath(std::string_view target, std::string_view netname, std::string& out) {
  SHARE_INFO_2 info;
  uint32_t avail = 0;
  APIRET rc = NetShareGetInfo(target, netname, SHARE_INFO_BUFFER, info, avail);
  if (rc != 0) {
    ReportError(rc, "NetShareGetInfo()");
    return rc;
  }
  out = info.shi2_path;
  return 0;
}

APIRET ResourceQueryUserComment(std::string_view target, std::string_view user, std::string& out) {
  USER_INFO_10 info;
  uint32_t avail = 0;
  APIRET rc = NetUserGetInfo(target, user, USER_INFO_BUFFER, info, avail);
  out = rc == 0 ? info.usri10_usr_comment : std::string();
  return rc;
}

APIRET ResourceResolveServerPath(std::string& server, std::string_view path, std::string& local) {
  APIRET last = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    size_t third = path.find('\\', 2);
    server = std::string(path.substr(0, third));
    if (third == std::string_view::npos) {
      local.clear();
      ReportError(ERROR_BAD_NETPATH, path);
      return ERROR_BAD_NETPATH;
    }
    size_t end = path.find('\\', third + 1);
    std::string netname(path.substr(third + 1, end == std::string_view::npos ? std::string_view::npos : end - third - 1));
    std::string share;
    if (APIRET rc = ResourceQuerySharePath(server, netname, share)) return rc;
    local = WithBackslash(share);
    if (end != std::string_view::npos) local += path.substr(end + 1);
    return 0;
  }
  char drive = 0;
  bool hasDrive = path.size() >= 2 && path[1] == ':';
  if (hasDrive) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  } else {
    uint32_t cur = 0, map = 0;
    if (APIRET rc = DosQueryCurrentDisk(&cur, &map)) return rc;
    drive = static_cast<char>('A' + cur - 1);
  }
  std::string device = std::string(1, drive) + ":";
  local.clear();
  server.clear();
  FSQBUFFER2 q;
  APIRET rc = DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, q);
  if (rc != 0) {
    ReportError(rc, device);
    last = rc;
  } else if (q.iType != FSAT_REMOTEDRV) {
    local = device + "\\";
  } else {
    USE_INFO_0 use;
    uint32_t avail = 0;
    if (APIRET u = NetUseGetInfo("", device, USE_INFO_BUFFER, use, avail)) {
      ReportError(u, device);
      return u;
    }
    size_t cut = use.ui0_remote.rfind('\\');
    if (cut == std::string::npos || cut < 2) {
      ReportError(ERROR_BAD_NETPATH, use.ui0_remote);
      return ERROR_BAD_NETPATH;
    }
    server = use.ui0_remote.substr(0, cut);
    std::string share;
    if (APIRET s = ResourceQuerySharePath(server, use.ui0_remote.substr(cut + 1), share)) return s;
    local = WithBackslash(share);
  }
  if (local.empty()) return last;
  // The directory part, as the server sees it below the drive or share.
  if (!path.empty() && path[0] == '\\') {
    local += path.substr(1);
  } else if (!hasDrive) {
    local += path;
  } else if (path.size() >= 3 && path[2] == '\\') {
    local += path.substr(3);
  } else if (path.size() > 2) {
    std::string cwd;
    if (APIRET c = DosQueryCurrentDir(static_cast<uint32_t>(drive - 'A' + 1), cwd)) last = c;
    if (!cwd.empty()) local += WithBackslash(cwd);
    local += path.substr(2);
  }
  CleanTail(local);
  return last;
}

APIRET ResourceDeleteUse(std::string_view name) {
  APIRET rc = NetUseDel("", name, USE_NOFORCE);
  if (rc == NERR_DevInUse || rc == NERR_ActiveConns) {
    USE_INFO_1 use;
    uint32_t avail = 0;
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
  CurrentRefreshInterval = ms;
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME);
}

void ResourceShowInterval(ListWindow* w) {
  // After the window's own status text (a note such as "list truncated"),
  // which stays readable.
  size_t used = w->status.size();
  if (w->truncated) used += w->status.empty() ? 14 : 18;
  uint8_t old = SetAttr(ListColour);
  ShowRefreshInterval(w->hBarRow + 1, used == 0 ? 1 : static_cast<int>(used) + 2, w->refreshInterval);
  SetAttr(old);
}

bool ResourceRefuseOnEmpty(ListWindow* w, int key, std::string_view allowed) {
  if (w->entryCount != 0) return false;
  if (key > 0 && key < 256 && allowed.find(static_cast<char>(std::toupper(key))) != std::string_view::npos) return false;
  DosBeep(REFUSE_BEEP_HZ, REFUSE_BEEP_MS);
  return true;
}

void ResourceStatusRight(ListWindow* w, int row, std::string_view text) {
  uint8_t old = SetAttr(ListColour);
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
