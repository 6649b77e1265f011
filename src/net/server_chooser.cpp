/*
 * Gathers servers, either from configuration lines or by asking domains over the network, and lets
 * the user pick one from a popup list. ServerChooser collects the entries first, puts the screen
 * back, and only then opens the list. The popup's callbacks hold pointers to the entries and to
 * the chosen flag, both locals of ServerChooser, so the popup must not outlive that call. The flag
 * tells a real choice from any other way of ending the key loop.
 */
#include "net/server_chooser.h"

#include <algorithm>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/net_query.h"
#include "net/net_screen.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr int MSG_NO_ENTRIES = 2118;
constexpr uint16_t SERVER_CAPACITY = 500;
constexpr uint32_t SERVER_ENUM_BUFFER = 65000;
constexpr uint32_t DC_NAME_BUFFER = 256;
constexpr uint32_t ALL_SERVER_TYPES = 0xFFFFFFFFu;
constexpr int CONFIG_LINE_MAX = 1024;
// How much of each text the list keeps.
constexpr size_t KNOWN_NAME_MAX = 80, KNOWN_COMMENT_MAX = 255;
constexpr size_t DOMAIN_TEXT_MAX = 17;
constexpr size_t SORT_NAME_CHARS = 15;

using ServerScreen = NetScreen<ServerEntry>;

std::string Trimmed(std::string_view text) { return TrimLeft(TrimRight(text)); }
std::string Cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

std::vector<ServerEntry> KnownServers() {
  std::vector<ServerEntry> out;
  std::string line;
  // Lines are asked for by number, from 1 up, until ConfigGet returns nonzero.
  for (int n = 1; !ConfigGet(ConfigText, "Servers", "", line, CONFIG_LINE_MAX, n); ++n) {
    ServerEntry e;
    size_t first = line.find(',');
    e.name = Cut(Trimmed(line.substr(0, first)), KNOWN_NAME_MAX);
    if (first != std::string::npos) {
      size_t second = line.find(',', first + 1);
      // The comment ends at a second comma: "SRV1, Main, x" gives the name SRV1 and the comment
      // Main. Without a second comma the rest of the line is taken.
      e.comment = Cut(Trimmed(line.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                                  : second - first - 1)),
                      KNOWN_COMMENT_MAX);
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Asks the domain's controller for the server list and appends to out. A failure leaves out as it
// was, so the remaining domains can still contribute their servers.
void AddDomainServers(const std::string& domain, std::vector<ServerEntry>& out) {
  std::string dc;
  APIRET rc = NetGetDCName("", domain, DC_NAME_BUFFER, dc);
  if (rc != NO_ERROR) {
    if (rc != NERR_DCNotFound) ReportError(rc, domain);
    return;
  }
  std::vector<SERVER_INFO_2> servers;
  uint32_t read = 0, total = 0;
  rc = NetServerEnum2(dc, SERVER_ENUM_BUFFER, ALL_SERVER_TYPES, domain, servers, read, total);
  if (rc == ERROR_MORE_DATA) rc = NO_ERROR;  // the servers that came
  if (rc != NO_ERROR) {
    ReportError(rc, domain);
    return;
  }
  for (const SERVER_INFO_2& s : servers) {
    ServerEntry e;
    e.type = (s.sv2_type & SV_TYPE_DOMAIN_CTRL) ? " DC" : "";
    e.name = Cut(s.sv2_name, TARGET_NAME_MAX);
    e.comment = Cut(s.sv2_comment, MAXCOMMENTSZ);
    // The domain asked about is the starting value. The result of the query is not checked, so a
    // server that fails to answer is still listed.
    std::string reported = domain;
    QueryWkstaString("\\\\" + s.sv2_name, WKSTA_LAN_GROUP, reported);
    e.domain = Cut(reported, DOMAIN_TEXT_MAX);
    out.push_back(std::move(e));
  }
}

std::vector<ServerEntry> DomainServers() {
  PleaseWait("", BoxColour);
  std::vector<std::string> visited;
  auto seen = [&visited](const std::string& d) {
    return std::any_of(visited.begin(), visited.end(), [&d](const std::string& v) { return UpperStr(v) == UpperStr(d); });
  };
  std::string logon;
  // The logon domain goes in first, so a configured line that repeats it, in whatever case, is
  // skipped and the domain is asked only once.
  if (QueryWkstaString("", WKSTA_LOGON_DOMAIN, logon) == NO_ERROR && !logon.empty()) visited.push_back(logon);
  std::string line;
  for (int n = 1; !ConfigGet(ConfigText, "Domains", "", line, CONFIG_LINE_MAX, n); ++n) {
    std::string d = Trimmed(line);
    if (!d.empty() && !seen(d)) visited.push_back(d);
  }
  std::vector<ServerEntry> out;
  for (const std::string& d : visited) AddDomainServers(d, out);
  // Names are compared without regard to case and by their first 15 characters. Ties keep the
  // order in which the domains were asked, because the sort is stable.
  std::stable_sort(out.begin(), out.end(), [](const ServerEntry& a, const ServerEntry& b) {
    return UpperStr(a.name.substr(0, SORT_NAME_CHARS)) < UpperStr(b.name.substr(0, SORT_NAME_CHARS));
  });
  return out;
}

void SetUp(ServerScreen& s, int mode, const std::vector<ServerEntry>* entries, bool* chosen) {
  const bool domains = mode == SERVERS_OF_DOMAINS;
  NetScreenBox& b = s.look.box;
  b.top = 3;
  b.headerRow = 4;
  b.listTop = 6;
  // The box follows the screen height: with 25 rows bottom is 21 and listBottom is 18.
  b.bottom = static_cast<uint16_t>(ScreenRows - 4);
  b.listBottom = static_cast<uint16_t>(b.bottom - 3);
  b.left = domains ? 3 : 6;
  b.right = domains ? 76 : 70;
  s.look.options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR;
  s.look.capacity = SERVER_CAPACITY;
  s.look.keys = {{"~RETURN~ Select", KEY_ENTER}, {"~Find", 'F'}, {"~Next Find", 'N'}};
  s.look.positionLabel = "Server:";
  if (domains) {
    s.columns.Text(&ServerEntry::type, "Type", 4).Gap(1)
        .Text(&ServerEntry::domain, "Domain", 10).Gap(2).AutoWidth();
  }
  s.columns.Text(&ServerEntry::name, "Server", 10).Gap(1).AutoWidth()
      .Text(&ServerEntry::comment, "Comment", 49).Gap(2);
  // The rows are copied from the gathered entries on each build, so building the list does not ask
  // the network again.
  s.build = [entries](std::vector<ServerEntry>& rows) -> APIRET {
    rows = *entries;
    return NO_ERROR;
  };
  s.onKey = [chosen](ServerScreen&, int key, const ServerEntry* current) {
    // Enter on an empty list has no current row and is passed on as ignored, like the keys not
    // handled here.
    if (key != KEY_ENTER || current == nullptr) return NetKey::Ignored;
    std::string bare;
    if (NetServerName(current->name, bare) != NO_ERROR) {
      ReportError(NERR_InvalidComputer, current->name);
      return NetKey::Done;
    }
    *chosen = true;
    return NetKey::End;
  };
}

std::string Padded(std::string text) {
  // Pads but never cuts: the larger of the two lengths is used, so a longer text keeps its full
  // length.
  text.resize(std::max(text.size(), SERVER_NAME_MAX), ' ');
  return text;
}

}  // namespace

std::vector<ServerEntry> ServerChooserEntries(int mode) {
  return mode == SERVERS_OF_DOMAINS ? DomainServers() : KnownServers();
}

int ServerChooser(std::string& text, int mode) {
  uint8_t colour = GetAttr();
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string given = Trimmed(text);
  // Padding comes before anything can fail, so every return leaves text padded; given keeps the
  // trimmed form for the cursor search.
  text = Padded(given);
  std::vector<ServerEntry> entries = ServerChooserEntries(mode);
  RestoreScreen(saved);
  if (entries.empty()) {
    ShowMessage(MSG_NO_ENTRIES, "", 0);
    SetAttr(colour);
    return 1;
  }

  ServerScreen s;
  bool chosen = false;
  SetUp(s, mode, &entries, &chosen);
  int result = 1;
  if (NetScreenOpen(s)) {
    // The search runs from the last row up, so of several rows with the same name the lowest gets
    // the cursor. The match is exact, including case; without one the cursor stays where opening
    // put it.
    for (int i = s.window->entryCount - 1; i >= 0; --i)
      if (s.columns.RowAt(s.window, i)->name == given) {
        s.window->cursor = static_cast<int16_t>(i);
        break;
      }
    NetScreenLoop(s);
    // The current row has to be read before NetScreenClose. The name already passed NetServerName
    // in the key handler, so its result is not tested again.
    if (chosen) {
      std::string bare;
      NetServerName(s.Current()->name, bare);
      text = Padded(bare);
      result = 0;
    }
    NetScreenClose(s);
  }
  RestoreScreen(saved);
  SetAttr(colour);
  return result;
}
