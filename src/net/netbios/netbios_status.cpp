/*
 * Asks for an adapter, a name type and a name, sends an adapter status command through the NetBIOS
 * entry point and shows the decoded answer as a scrolling report. The entry point stays in a
 * global after a successful lookup, and a bit mask remembers which adapters were reset, because a
 * query goes out only after its adapter's reset has succeeded. F5 in the report repeats the query
 * for the same name, any other exit returns to the dialog, and Esc there leaves the screen.
 */
#include "net/netbios/netbios_status.h"

#include <algorithm>
#include <cstdio>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/net_context.h"
#include "platform/netbios/modules.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/screen.h"
#include "ui/text_box.h"

NetbiosFn NetbiosEntry = nullptr;
std::atomic<int> NetbiosResetRunning{0};
uint32_t ResetAdapters = 0;

void ResetNetbiosState() {
  NetbiosEntry = nullptr;
  ResetAdapters = 0;
  NetbiosResetRunning = 0;
}

namespace {

constexpr size_t STATUS_BUFFER = 9336;
// The length announced to NetBIOS is half of the buffer (9336 / 2 = 4668).
constexpr uint16_t STATUS_LENGTH = 4668;
constexpr size_t NAME_LEN = 16;
constexpr int LABEL_WIDTH = 26;
constexpr int BOX_WIDTH = 44, BOX_HEIGHT = 16;
constexpr int NETBIOS_MESSAGE_BASE = 1000;

// Reads the low byte first, so bytes 34 12 give 0x1234. A value not wholly inside the answer reads
// as 0, which lets the report decode a short answer without checks of its own.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return at + 1 < b.size() ? static_cast<uint16_t>(b[at] | (b[at + 1] << 8)) : 0;
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  // The check covers all four bytes, so a counter cut off in the middle reads as 0 and not as its
  // low word alone.
  return at + 3 < b.size() ? static_cast<uint32_t>(Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16)) : 0;
}

// Pads the label to 26 columns so that the values line up; a longer label would be cut.
std::string Labelled(const char* label, const std::string& value) {
  std::string s = label;
  s.resize(LABEL_WIDTH, ' ');
  return s + value;
}

std::string Num(uint32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*u", width, v);
  return buf;
}

std::string Hex2(unsigned v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

// Outlives the single prompt: the dialog edits these values in place, so the next round starts
// with what was typed last.
struct StatusDialog {
  std::string adapter = "0";
  uint32_t type = 2;
  std::string name = "*";
};

int RunStatusDialog(StatusDialog& d) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("", BoxColour, BOX_WIDTH, BOX_HEIGHT);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  const int c = r.left + 6;
  Label("Local Adapter :", r.top + 2, c);
  DialogField(d.adapter, r.top + 2, c + 16, "@$0123456789");
  Label("Name Type :", r.top + 2, c + 19);
  DialogNumField(&d.type, r.top + 2, c + 31, 1);
  Label("Netbios Name  :", r.top + 4, c);
  // The field works on all 16 positions, so the name comes back padded with blanks; the report
  // title trims them, and NetbiosName deals with them by type.
  d.name.resize(NAME_LEN, ' ');
  int nameField = DialogField(d.name, r.top + 4, c + 16, "@C@S16");
  Label("Name Types", r.top + 6, c);
  const char* types[] = {"0 = Not specified", "1 = LAN Server", "2 = Requester", "3 = Messenger",
                         "4 = Filled up with 0x00"};
  for (int i = 0; i < 5; ++i) Label(types[i], r.top + 6 + i, r.left + 20);
  int key = DialogRun(nameField);
  DialogEnd();
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

// Handed from one report run to the next, so that a refresh reopens at the same line, scroll
// position and interval.
struct ReportState {
  int16_t cursor = 0, top = 0;
  uint32_t interval = 0;
};

// Esc and F5 both end the box; the caller tells them apart by the resulting key. Letters are
// folded to upper case, but the folded key is written back only when it was handled here, so other
// keys go on as they were typed.
void ReportPostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto* box = static_cast<TextBox*>(w->screenData);
  int k = *key;
  if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
  switch (k) {
    case KEY_ESC:
    case KEY_F5: w->runState = LW_ENDED; break;
    case 'F':
    case 'N': ListWindowFind(w, k == 'F'); break;
    case 'P': ListWindowPrint(w, false); break;
    case 'T':
      EditRefreshInterval(w->refreshInterval);
      // RunReport reads the interval back from the text box, so a change made on the window has to
      // be copied there.
      box->refreshInterval = w->refreshInterval;
      break;
    default: return;
  }
  *key = k;
}

void ReportPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  ListWindowShowPosition(w, w->listBottom + 2, w->listRight - 7 - 6, " ");
  uint8_t old = SetAttr(ListColour);
  ShowRefreshInterval(w->listBottom + 2, w->listLeft + 1, w->refreshInterval);
  SetAttr(old);
}

// Runs the report once: the key that ended it.
int RunReport(const std::vector<std::string>& lines, ReportState& rs) {
  TextBox* box = TextBoxCreate();
  KeyBar* bar = KeyBarCreate();
  KeyBarCancel(bar);
  KeyBarPrint(bar);
  KeyBarFind(bar);
  KeyBarNextFind(bar);
  KeyBarAdd(bar, "~F5~ Refresh", KEY_F5);
  KeyBarAdd(bar, "~Time", 'T');
  box->keyBar = bar;
  box->options = LW_EXPLICIT_AREA | LW_FIND_KEYS | LW_HBAR | LW_VBAR;
  box->listTop = 2;
  box->listLeft = 0;
  box->listBottom = static_cast<uint16_t>(ScreenRows - 5);
  box->listRight = 78;
  box->postKey = ReportPostKey;
  box->preKey = ReportPreKey;
  box->refreshInterval = rs.interval;
  box->cursor = rs.cursor;
  box->topIndex = rs.top;
  for (const std::string& l : lines) TextBoxAddLine(box, l);
  TextBoxRun(box);
  int key = box->resultKey;
  // Position and interval must be taken before the box is destroyed.
  rs.cursor = box->cursor;
  rs.top = box->topIndex;
  rs.interval = box->refreshInterval;
  TextBoxDestroy(box);
  KeyBarDestroy(bar);
  return key;
}

// Bytes 0, 8 and 27 become blanks one for one, which keeps the name 16 columns wide; the hex
// columns still show their real values.
std::string Shown(const std::vector<uint8_t>& name) {
  std::string s;
  for (uint8_t c : name) s += (c == 0 || c == 8 || c == 27) ? ' ' : static_cast<char>(c);
  return s;
}

}  // namespace

// Tries a module that is already loaded first, and loads it only when the handle or the entry
// lookup fails. The second attempt overwrites the first one's error code.
APIRET LoadNetbios() {
  HMODULE h = 0;
  PFN fn = nullptr;
  APIRET rc = DosQueryModuleHandle("ACSNETB", h);
  if (rc == NO_ERROR) rc = DosQueryProcAddr(h, 0, "NETBIOS", fn);
  if (rc != NO_ERROR) {
    std::string failed;
    rc = DosLoadModule(failed, "ACSNETB", h);
    if (rc == NO_ERROR) rc = DosQueryProcAddr(h, 0, "NETBIOS", fn);
  }
  if (rc == NO_ERROR && fn != nullptr) NetbiosEntry = reinterpret_cast<NetbiosFn>(fn);
  return rc;
}

// The running flag drops before the result is judged, so a failed reset clears it too. Only
// success marks the adapter, so after a failure the next query for it tries the reset again.
uint16_t NetbiosReset(uint8_t adapter) {
  NetbiosResetRunning = 1;
  NCB ncb;
  ncb.ncb_command = NCBRESET;
  ncb.ncb_lana_num = adapter;
  ncb.ncb_callname[0] = 2;
  ncb.ncb_callname[1] = 2;
  ncb.ncb_callname[2] = 1;
  // Without an entry point the reset fails with NRC_SYSTEM instead of calling through a null
  // pointer.
  uint16_t rc = NetbiosEntry != nullptr ? NetbiosEntry(&ncb) : NRC_SYSTEM;
  NetbiosResetRunning = 0;
  if (rc != NRC_GOODRET) return rc;
  // The test keeps the shift inside the 32-bit mask; adapter 3 sets bit value 8.
  if (adapter < 32) ResetAdapters |= 1u << adapter;
  return 0;
}

void NetbiosErrorBox(uint16_t code, const std::string& function) {
  if (code == 0) return;
  std::string message;
  std::string text;
  if (GetOwnMessage(NETBIOS_MESSAGE_BASE + code, message, 512, MSG_FILE_NETBIOS) == NO_ERROR && !message.empty()) {
    text = function;
    if (!function.empty()) text += "||";
    // Drops leading blanks. For a message of blanks only the search gives npos, which min turns
    // into the message's size, so substr returns an empty text and does not throw.
    text += message.substr(std::min(message.size(), message.find_first_not_of(' ')));
  } else {
    text = "Undetermined Error";
  }
  OkBox(text, ErrorColour);
}

std::vector<uint8_t> NetbiosName(const std::string& typed, int type) {
  std::string n = typed.substr(0, NAME_LEN);
  n.resize(NAME_LEN, ' ');
  std::vector<uint8_t> out(n.begin(), n.end());
  auto upper = [&] {
    for (uint8_t& c : out) c = UpperChar(c);
  };
  switch (type) {
    // The last byte is overwritten even when sixteen characters were typed, so types 1 to 3 keep
    // at most fifteen of them.
    case 1: upper(); out[15] = 0x20; break;
    case 2: upper(); out[15] = 0x00; break;
    case 3: upper(); out[15] = 0x03; break;
    case 4:
      // Stops before index 0, so the first byte is never zeroed: "AB" becomes 41 42 and fourteen
      // zero bytes, while an all-blank name keeps one blank.
      for (size_t i = NAME_LEN - 1; i >= 1 && out[i] == ' '; --i) out[i] = 0x00;
      break;
    default: break;
  }
  return out;
}

std::vector<std::string> NetbiosReportLines(const std::vector<uint8_t>& b) {
  std::vector<std::string> lines;
  const uint32_t minutes = Get16(b, 10);
  lines.push_back(Labelled(" Netbios Level", Num(b.size() > 6 ? b[6] : 0, 3)));
  // Splits a count of minutes: 3005 gives 3005 / 1440 = 2 days, 3005 / 60 % 24 = 50 % 24 = 2 hours
  // and 3005 % 60 = 5 minutes.
  lines.push_back(Labelled(" Report Period", Num(minutes / 1440, 4) + " (days)  " + Num(minutes / 60 % 24, 4) +
                                                 " (hours)  " + Num(minutes % 60, 4) + " (minutes)  "));
  lines.push_back("");
  lines.push_back(Labelled(" Pending Sessions", Num(Get16(b, 50), 9)));
  lines.push_back(Labelled(" Max / Free NCBs", Num(Get16(b, 42), 3) + " / " + Num(Get16(b, 40), 3)));
  lines.push_back(Labelled(" Packets transmitted", Num(Get32(b, 20), 9)));
  lines.push_back(Labelled(" DLC T1 expired", Num(Get16(b, 32), 9)));
  lines.push_back(Labelled(" DLC Ti expired", Num(Get16(b, 34), 9)));
  // The count the answer states, but no entry beyond its bytes.
  const size_t held = b.size() > NCB_STATUS_MIN ? (b.size() - NCB_STATUS_MIN) / NCB_NAME_ENTRY : 0;
  const size_t count = std::min<size_t>(Get16(b, 58), held);
  lines.push_back(Labelled(" Names in Table", Num(static_cast<uint32_t>(count), 9)));
  if (count == 0) return lines;
  lines.push_back("");
  lines.push_back("0123456789ABCDEF Type  Num  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F Status");
  lines.push_back(std::string(80, '-'));
  for (size_t i = 0; i < count; ++i) {
    const size_t at = NCB_STATUS_MIN + i * NCB_NAME_ENTRY;
    std::vector<uint8_t> name(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + NAME_LEN));
    // These reads have no check of their own; they rely on count being limited to the whole
    // entries the answer holds.
    const uint8_t number = b[at + 16], status = b[at + 17];
    std::string line = Shown(name) + " " + ((status & NCB_GROUP_NAME) ? "Group " : "Unique") + " " + Hex2(number) + "  ";
    for (size_t k = 0; k < NAME_LEN; ++k) line += Hex2(name[k]) + (k + 1 < NAME_LEN ? " " : "");
    // The mask keeps the top bit and the low three bits, so a status of C4 is shown as 84.
    line += "  " + Hex2(status & 0x87);
    lines.push_back(line);
  }
  return lines;
}

void NetbiosStatusScreen() {
  ScreenBuffer saved;
  SaveScreen(saved);
  if (NetbiosEntry == nullptr && LoadNetbios() != NO_ERROR) {
    OkBox("Netbios is not available.", ErrorColour);
    RestoreScreen(saved);
    return;
  }
  ReportState rs;
  RefreshInterval("NetbiosStatus", rs.interval, 60000);
  StatusDialog d;
  for (;;) {
    if (RunStatusDialog(d) == KEY_ESC) break;
    // Turns the first character into a number: "3" gives 3, while an empty field or a leading
    // blank gives adapter 0.
    const uint8_t adapter = static_cast<uint8_t>(d.adapter.empty() || d.adapter[0] < '0' ? 0 : d.adapter[0] - '0');
    if (adapter >= 32 || (ResetAdapters & (1u << adapter)) == 0) {
      uint16_t rc = NetbiosReset(adapter);
      if (rc != 0) {
        NetbiosErrorBox(rc, "NCBReset()");
        continue;
      }
    }
    const std::vector<uint8_t> name = NetbiosName(d.name, static_cast<int>(d.type));
    for (;;) {
      PleaseWait("Searching Netbios Name", BoxColour);
      // A new zeroed buffer for each query, so that nothing of an earlier answer can appear in the
      // report.
      std::vector<uint8_t> status(STATUS_BUFFER, 0);
      NCB ncb;
      ncb.ncb_command = NCBASTAT;
      ncb.ncb_lana_num = adapter;
      ncb.ncb_buffer = &status;
      ncb.ncb_length = STATUS_LENGTH;
      std::copy(name.begin(), name.end(), ncb.ncb_callname);
      uint16_t rc = NetbiosEntry(&ncb);
      // Takes the wait box away before either the error box or the report is drawn.
      RestoreScreen(saved);
      if (rc != NRC_GOODRET) {
        NetbiosErrorBox(rc, "NCBStatus()");
        break;
      }
      // Cuts the buffer to the length in the control block after the call, so the bounds checks of
      // the report work on the answer's bytes and not on the zero filling. The min keeps resize
      // from growing the buffer.
      status.resize(std::min<size_t>(status.size(), ncb.ncb_length));
      ListScreenFrame("Netbios Status Report for: " + TrimRight(d.name), "", 0);
      if (RunReport(NetbiosReportLines(status), rs) != KEY_F5) break;
    }
  }
  RestoreScreen(saved);
}

void RegisterNetbiosScreens() {
  // The command's argument is ignored, since the screen asks for its own adapter and name.
  NetRegisterCommand(NET_NETBIOS_STATUS, [](const std::string&) { NetbiosStatusScreen(); });
}
