// The alias dialog (add and edit) and the share of an alias.
#include <algorithm>
#include <cctype>

#include "core/runtime/keys.h"
#include "net/accounts/account_queries.h"
#include "net/net_query.h"
#include "net/queue_chooser.h"
#include "net/resources/aliases.h"
#include "net/server_chooser.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t ALIAS_GET_BUFFER = 8192;
// Works in both directions: a stored count above it is shown as -1, and an entered count that is
// negative or above it is sent as ALIAS_NO_LIMIT.
constexpr int32_t MAX_USERS_LIMIT = 33000;

// The long texts start as blanks of their full width. AliasDialog pads what it loads to the same
// widths and trims the blanks off again before anything is sent.
struct AliasFields {
  std::string name = std::string(ALIASLEN, ' ');
  std::string remark = std::string(ALIAS_REMARKLEN, ' ');
  std::string server = std::string(ALIAS_SERVERLEN, ' ');
  std::string path = std::string(ALIAS_PATHLEN, ' ');
  std::string queue = std::string(12, ' ');
  std::string pool = std::string(ALIAS_PATHLEN, ' ');
  std::string priority = "1";
  std::string shared = "S";
  int32_t maxUsers = -1;
};

// The fields the F2 key of the dialog acts on.
struct ChooserFields {
  // -1 stands for a field the current box does not have. RunAliasBox sets them again for each box.
  int server = -1, queue = -1;
} chooserFields;

// The dialog's key hook: keys other than F2 pass through unchanged. F2 on the server field ends as
// a Tab whether or not a server was picked; on the queue field, or on a field without a list, it
// returns 0.
int AliasDialogKey(int key, std::string& text, int field) {
  if (key != KEY_F2) return key;
  if (field == chooserFields.server) {
    // The chooser works on a text of ALIAS_SERVERLEN characters. The result is padded back to the
    // size the field had, so the length of the edited text does not change.
    std::string padded = PadRight(TrimRight(text), ALIAS_SERVERLEN);
    if (ServerChooser(padded, 0) == 0) text = PadRight(TrimRight(padded), static_cast<int>(text.size()));
    return KEY_TAB;
  }
  if (field == chooserFields.queue) {
    std::string server;
    DialogFieldText(chooserFields.server, server);
    server = TrimRight(server);
    // A blank server field means this workstation, the same rule AliasDialog applies when it
    // stores the alias, so the queues listed belong to the server that will be used.
    if (server.empty()) QueryWkstaString("", 2, server);
    std::string queue = TrimRight(text);
    if (QueueChooser("\\\\" + server, queue) == KEY_ENTER) text = PadRight(queue, static_cast<int>(text.size()));
    return 0;
  }
  return 0;
}

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

// Draws the box for one alias type, lets the user edit f in place and returns the key that closed
// it. Nothing is sent from here, and rec is only read, to choose the lines to show. The row
// counter advances only for lines that are drawn, so the later lines close up.
int RunAliasBox(AliasFields& f, const ALIAS_INFO_2& rec, bool add, uint16_t type) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("", BoxColour, 74, 14);
  std::string title = std::string(add ? " Add" : " Edit");
  if (add) title += type == ALIAS_TYPE_FILE ? " File" : type == ALIAS_TYPE_PRINTER ? " Print" : " Serial";
  title += " Alias ";
  ButtonList buttons;
  int brow = r.bottom - 2, margin = r.left + 1;
  AddButton(buttons, " ~Execute~ ", KEY_ENTER, brow, 0, BUTTON_DEFAULT);
  if (add) AddButton(buttons, " ~F2~ List ", KEY_F2, brow, 0, 0);
  AddButton(buttons, " ~Cancel~ ", KEY_ESC, brow, 0, 0);
  for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  DrawButtons(buttons.get(), margin, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  // Must come before the fields are created: an index kept from an earlier printer alias could
  // otherwise match another field of this box and open the queue list there.
  chooserFields = {};
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), &AliasDialogKey);
  // A new alias has no server in its record yet but still needs the server lines, hence the test
  // for add.
  const bool internal = !rec.ai2_server.empty() || add;
  int c = r.left + 2, row = r.top + 2;
  Label("Alias :", row, c);
  // The name can be typed only for a new alias; an existing one is addressed by its stored name
  // when it is saved.
  if (add) DialogField(f.name, row, c + 14, "@!@B");
  else Label(TrimRight(f.name), row, c + 14);
  ++row;
  Label("Comment:", row, c);
  DialogField(f.remark, row, c + 14, "");
  ++row;
  if (internal) {
    Label("Server:", row, c);
    Label("(F2)", row, c + 14 + ALIAS_SERVERLEN + 2);
    chooserFields.server = DialogField(f.server, row, c + 14, "@!@B");
    ++row;
    if (type == ALIAS_TYPE_FILE) {
      Label("Path  :", row, c);
      DialogField(f.path, row, c + 14, "@!@S54");
      ++row;
    } else if (type == ALIAS_TYPE_PRINTER) {
      Label("Queue :", row, c);
      // The queue is fixed once the alias exists: AliasDialog copies this field to the record only
      // when adding.
      if (add) {
        Label("(F2)", row, c + 14 + 14);
        chooserFields.queue = DialogField(f.queue, row, c + 14, "@!");
      } else {
        Label(TrimRight(f.queue), row, c + 14);
      }
      ++row;
    } else {
      Label("Device Pool:", row, c);
      DialogField(f.pool, row, c + 14, "@!@S25");
      Label("Priority:", row, c + 42);
      DialogField(f.priority, row, c + 52, "@$123456789");
      ++row;
    }
  }
  Label("Max. Users:", row, c);
  DialogNumField(&f.maxUsers, row, c + 14, -6);
  ++row;
  if (internal) {
    Label("When shared:", row, c);
    DialogField(f.shared, row, c + 14, "@!@$SAU");
    Label("(S)tartup, (A)dmin, (U)ser request", row, c + 16);
    ++row;
  } else {
    // An alias without a server shows its system flags here instead of the sharing choice. Each
    // bit is tested by itself, so both marks can appear.
    Label(std::string("External Resource used with   OS/2 (") + ((rec.ai2_ext_flags & ALIAS_EXT_OS2) ? "X" : " ") +
              ")   DOS (" + ((rec.ai2_ext_flags & ALIAS_EXT_DOS) ? "X" : " ") + ")",
          row, c);
  }
  // Centres the title over the top border. For a box from column 3 to 76 and the 12 characters of
  // " Edit Alias ", (74 - 12) / 2 = 31, so the text starts at column 34.
  Label(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  int key = DialogRun(1);
  // The dialog was given a plain pointer to these buttons, so they are freed only after it has
  // run.
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

// Takes blanks off both ends; a text of blanks alone becomes empty, which is how AliasDialog
// recognises an unfilled server field.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : TrimRight(s.substr(b));
}

// Compares server names without regard to case or leading backslashes, so "\\Srv1" and "SRV1" are
// the same server and the stored spelling is left as it was.
bool SameServer(std::string_view a, std::string_view b) {
  auto bare = [](std::string_view s) {
    while (!s.empty() && s.front() == '\\') s.remove_prefix(1);
    std::string u(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // characters above 127 can be.
    for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return u;
  };
  return bare(a) == bare(b);
}

// The administrative form of a files alias's path: "C:\DIR" as "C$\DIR".
std::string DollarPath(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  // Trailing backslashes are gone by now: "C:\DATA\" gives "C$\DATA" and the root "C:\" gives
  // "C$".
  std::string out;
  out.reserve(path.size());
  for (char ch : path) out.push_back(ch == ':' ? '$' : ch);
  return out;
}

}  // namespace

// Loads the record when editing, fills the fields, runs the box, then stores the result. Only
// after a successful store does it create the directory of a files alias and start the share. A
// kind that is neither edit, files nor printer is taken as serial.
int AliasDialog(std::string_view domain, std::string_view alias, int kind) {
  const bool add = kind != ALIAS_EDIT;
  ALIAS_INFO_2 rec;
  AliasFields f;
  if (add) {
    rec.ai2_type = kind == ALIAS_ADD_FILES ? ALIAS_TYPE_FILE : kind == ALIAS_ADD_PRINTER ? ALIAS_TYPE_PRINTER : ALIAS_TYPE_SERIAL;
  } else {
    uint32_t avail = 0;
    if (APIRET rc = NetAliasGetInfo(domain, alias, 2, ALIAS_GET_BUFFER, rec, avail)) {
      ReportError(rc, alias);
      return static_cast<int>(rc);
    }
    f.name = PadRight(rec.ai2_name, ALIASLEN);
    f.remark = PadRight(rec.ai2_remark, ALIAS_REMARKLEN);
    f.maxUsers = rec.ai2_max_users > MAX_USERS_LIMIT ? -1 : rec.ai2_max_users;
    // A value other than admin or user is shown as S, and on the way back a letter other than A or
    // U becomes startup.
    f.shared.assign(1, rec.ai2_when_shared == ALIAS_SHARED_ADMIN ? 'A' : rec.ai2_when_shared == ALIAS_SHARED_USER ? 'U' : 'S');
    std::string server = rec.ai2_server;
    while (!server.empty() && server.front() == '\\') server.erase(0, 1);
    f.server = PadRight(server, ALIAS_SERVERLEN);
    if (rec.ai2_type == ALIAS_TYPE_FILE && !rec.ai2_server.empty()) f.path = PadRight(rec.ai2_path, ALIAS_PATHLEN);
    if (rec.ai2_type == ALIAS_TYPE_PRINTER && !rec.ai2_server.empty()) f.queue = PadRight(rec.ai2_queue, 12);
    if (rec.ai2_type == ALIAS_TYPE_SERIAL) {
      f.pool = PadRight(rec.ai2_device_pool, ALIAS_PATHLEN);
      // The field holds a single digit, so the stored priority is forced into 1 to 9: 0 becomes
      // "1" and 12 becomes "9".
      f.priority = std::string(1, static_cast<char>('0' + std::clamp<int>(rec.ai2_priority, 1, 9)));
    }
  }
  const uint16_t type = rec.ai2_type;
  {
    int key = RunAliasBox(f, rec, add, type);
    if (key != KEY_ENTER) return CANCELLED;
    std::string name = Trim(f.name), server = Trim(f.server);
    PleaseWait("", BusyColour);
    // Starting from the record as read keeps the values the box does not show; for a new alias
    // only the type is set at this point.
    ALIAS_INFO_2 send = rec;
    // A blank server becomes this workstation's name. For an external alias being edited the name
    // is fetched too, but internal is false below, so it never reaches the record.
    if (server.empty()) QueryWkstaString("", 2, server);
    else if (add) ApplyServerNickname(server, false);
    send.ai2_remark = Trim(f.remark);
    send.ai2_max_users = f.maxUsers < 0 || f.maxUsers > MAX_USERS_LIMIT ? ALIAS_NO_LIMIT : static_cast<uint16_t>(f.maxUsers);
    send.ai2_when_shared = f.shared == "A" ? ALIAS_SHARED_ADMIN : f.shared == "U" ? ALIAS_SHARED_USER : ALIAS_SHARED_STARTUP;
    if (type == ALIAS_TYPE_FILE) send.ai2_path = Trim(f.path);
    if (type == ALIAS_TYPE_SERIAL) {
      send.ai2_device_pool = Trim(f.pool);
      // Turns the digit into its number, '7' into 7; a blank field counts as priority 1.
      send.ai2_priority = static_cast<uint16_t>(f.priority.empty() || f.priority[0] == ' ' ? 1 : f.priority[0] - '0');
    }
    APIRET rc = 0;
    const bool internal = add || !rec.ai2_server.empty();
    if (add) {
      send.ai2_name = name;
      send.ai2_queue = Trim(f.queue);
      send.ai2_server = "\\\\" + server;
      rc = NetAliasAdd(domain, 2, send, ALIAS_INFO_2_SIZE);
      // The server is tried first with the leading "\\" and, if that fails, once more without it.
      // An alias that already exists would fail in either form, so that code is not retried.
      if (rc != 0 && rc != NERR_AliasExists) {
        send.ai2_server = server;
        rc = NetAliasAdd(domain, 2, send, ALIAS_INFO_2_SIZE);
      }
    } else {
      // A changed server is stored in the form the record had.
      if (internal && !SameServer(server, rec.ai2_server))
        send.ai2_server = (rec.ai2_server.rfind("\\\\", 0) == 0 ? "\\\\" : "") + server;
      rc = NetAliasSetInfo(domain, rec.ai2_name, 2, send, ALIAS_INFO_2_SIZE, 0);
    }
    // A failed store ends here, so no directory or share is made for an alias that was not saved.
    if (rc != 0) {
      ReportError(rc, "");
      return static_cast<int>(rc);
    }
    std::string bare = send.ai2_server;
    while (!bare.empty() && bare.front() == '\\') bare.erase(0, 1);
    // The directory comes before the share that is to point at it. MakeServerDirectory gets the
    // bare server name, whichever form was stored.
    if (internal && type == ALIAS_TYPE_FILE) MakeServerDirectory(bare, DollarPath(send.ai2_path));
    // Only startup aliases are shared at once; admin and user ones wait until they are asked for.
    if (internal && send.ai2_when_shared == ALIAS_SHARED_STARTUP) ShareAlias(domain, add ? name : rec.ai2_name);
    return 0;
  }
}

// Reads the record afresh, so a call straight after a store works with what the server now holds.
// The sharing itself needs only domain and alias; the record supplies the share and server names
// for the report.
APIRET ShareAlias(std::string_view domain, std::string_view alias) {
  ALIAS_INFO_2 rec;
  uint32_t avail = 0;
  if (APIRET rc = NetAliasGetInfo(domain, alias, 2, ALIAS_GET_BUFFER, rec, avail)) {
    ReportError(rc, std::string(domain) + "||");
    return rc;
  }
  APIRET rc = NetAliasShare(domain, alias);
  SHARE_INFO_2 share = NetAliasShareRecord(rec);
  std::string server = rec.ai2_server;
  while (!server.empty() && server.front() == '\\') server.erase(0, 1);
  ReportError(rc, "Sharing: " + share.shi2_netname + " for Server: " + server);
  return rc;
}
