/*
 * Shows a computer's print queues in a pick-list box and returns the selected one. Queues and
 * aliases are all read before the box opens, so an empty or failed enumeration ends without it,
 * and the screen's build function only copies the finished list. A local flag set by the Enter
 * handler decides the result.
 */
#include "net/queue_chooser.h"

#include <algorithm>
#include <vector>

#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/net_context.h"
#include "net/net_query.h"
#include "net/net_screen.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_alias.h"
#include "platform/spl/spl.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr int MSG_NO_ENTRIES = 2118;
constexpr uint32_t QUEUE_ENUM_BUFFER = 65000;
constexpr uint32_t ALIAS_ENUM_BUFFER = 65000;
constexpr uint32_t DC_NAME_BUFFER = 256;
constexpr uint16_t QUEUE_ALIAS_TYPES = ALIAS_TYPE_PRINTER | ALIAS_TYPE_SERIAL;
constexpr int BOX_WIDTH = 70;
constexpr size_t SORT_CHARS = 10;

struct QueueRow {
  std::string name;
  std::string comment;
  std::string alias;
};
using QueueScreen = NetScreen<QueueRow>;

// Brings an alias's server into the form of the computer argument for comparison: SRV1 becomes
// \\SRV1, and a name that already starts with a backslash stays as it is.
std::string WithBackslashes(const std::string& server) {
  return !server.empty() && server[0] == '\\' ? server : "\\\\" + server;
}

// The printer aliases of the domain of ActiveTarget.
std::vector<ALIAS_INFO_2> DomainAliases() {
  std::vector<ALIAS_INFO_2> aliases;
  std::string domain;
  QueryWkstaString(ActiveTarget, WKSTA_LAN_GROUP, domain);
  std::string dc;
  if (APIRET rc = NetGetDCName("", domain, DC_NAME_BUFFER, dc)) {
    ReportError(rc, domain);
    return aliases;
  }
  PleaseWait(dc, BoxColour);
  uint32_t read = 0, total = 0;
  APIRET rc = NetAliasEnum(dc, QUEUE_ALIAS_TYPES, ALIAS_ENUM_BUFFER, aliases, read, total);
  // A failure is reported but not passed on, so the queues are still listed with whatever aliases
  // arrived.
  if (rc != NO_ERROR && rc != ERROR_MORE_DATA) ReportError(rc, dc);
  return aliases;
}

std::vector<QueueRow> ReadQueues(std::string_view computer) {
  std::vector<QueueRow> rows;
  PleaseWait(computer, BoxColour);
  std::vector<PRQINFO3> queues;
  uint32_t returned = 0, total = 0;
  APIRET rc = SplEnumQueue(computer, 3, QUEUE_ENUM_BUFFER, queues, returned, total);
  if (rc != NO_ERROR && rc != ERROR_MORE_DATA) {
    ReportError(rc, computer);
    return rows;
  }
  std::vector<ALIAS_INFO_2> aliases = DomainAliases();
  const std::string self = UpperStr(std::string(computer));
  for (const PRQINFO3& q : queues) {
    QueueRow r;
    r.name = q.pszName;
    r.comment = q.pszComment;
    // Line breaks become blanks, so that a comment stays on its single list row.
    std::replace_if(r.comment.begin(), r.comment.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    r.alias = "-- none --";
    // The search does not stop at a match: when several aliases point at one queue, the last one
    // is shown.
    for (const ALIAS_INFO_2& al : aliases)
      if (UpperStr(WithBackslashes(al.ai2_server)) == self && UpperStr(al.ai2_queue) == UpperStr(q.pszName))
        r.alias = al.ai2_name;
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

int QueueChooser(std::string_view computer, std::string& queue) {
  ScreenBuffer saved;
  SaveScreen(saved);
  std::vector<QueueRow> rows = ReadQueues(computer);
  RestoreScreen(saved);
  if (rows.empty()) {
    ShowMessage(MSG_NO_ENTRIES, "", 0);
    return KEY_ESC;
  }

  QueueScreen s;
  NetScreenBox& b = s.look.box;
  // On a 25-row screen the height is 16, top is (25 - 16) / 2 = 4 and bottom 20, which puts the
  // header on row 5 and the list on rows 7 to 17.
  const int height = ScreenRows - 9;
  b.left = (ScreenCols - BOX_WIDTH) / 2;
  b.right = static_cast<uint16_t>(b.left + BOX_WIDTH);
  b.top = static_cast<uint16_t>((ScreenRows - height) / 2);
  b.bottom = static_cast<uint16_t>(b.top + height);
  b.headerRow = static_cast<uint16_t>(b.top + 1);
  b.listTop = static_cast<uint16_t>(b.top + 3);
  b.listBottom = static_cast<uint16_t>(b.bottom - 3);
  s.look.boxTitle = " Queues on " + std::string(computer) + " ";
  s.look.options = LW_SINGLE_BOX | LW_SHADOW | LW_HBAR | LW_VBAR;
  s.look.keys = {{"~RETURN~ Select", KEY_ENTER}, {"~Find", 'F'}, {"~Next Find", 'N'}, {"~Print", 'P'}};
  s.look.positionLabel = "Entry:";
  s.columns.Text(&QueueRow::name, "Queue", 15)
      .Text(&QueueRow::comment, "Comment", 35).Gap(1)
      .Text(&QueueRow::alias, "Assigned Alias", 14).Gap(1);
  // Copies the rows and leaves the source intact, because F5 comes through here again; it shows
  // the list read at the start, not a new enumeration.
  s.build = [&rows](std::vector<QueueRow>& out) -> APIRET {
    out = rows;
    return NO_ERROR;
  };
  s.less = [](const QueueRow& x, const QueueRow& y) {
    // Only the first ten characters count; names equal in those keep the order of the enumeration,
    // as the engine's sort is stable.
    return UpperStr(x.name.substr(0, SORT_CHARS)) < UpperStr(y.name.substr(0, SORT_CHARS));
  };
  s.keyOf = [](const QueueRow& r) { return r.name; };
  bool chosen = false;
  s.onKey = [&chosen](QueueScreen&, int key, const QueueRow* current) {
    if (key != KEY_ENTER || current == nullptr) return NetKey::Ignored;
    chosen = true;
    return NetKey::End;
  };
  if (NetScreenOpen(s)) {
    NetScreenLoop(s);
    // Current() needs the open window, so the name is taken before NetScreenClose. The flag is set
    // only with a row under the cursor.
    if (chosen) queue = s.Current()->name;
    NetScreenClose(s);
  }
  RestoreScreen(saved);
  return chosen ? KEY_ENTER : KEY_ESC;
}
