/*
 * Shows a server's shares in a list window where they can be added, stopped and sorted, and offers
 * a separate chooser of netnames. SharesSetUp gives the generic screen its columns and callbacks,
 * so rows come from ReadShares, order from ShareLess and key handling from SharesKey. A key that
 * may have changed the server's state answers Refill, so the list is read again rather than
 * patched. AddShareDialog runs RunAddShare repeatedly over one set of fields until the share is
 * made or the user leaves. The sort mode and the rights field's number are globals through which
 * separate callbacks share state.
 */
#include "net/net_query.h"
#include "net/resources/shares_list.h"

#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/resources_common.h"
#include "net/resources/sessions_list.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"
#include "ui/text_box.h"

int ShareSortMode = 0;

namespace {

constexpr uint32_t SHARE_INFO_BUFFER = 512;
constexpr uint32_t SHARE_ADD_BUFFER = 4096;
// Has to agree with the 30 given to the "Path/Queue" column in SharesSetUp, because ReadShares
// shortens the path to this length beforehand.
constexpr size_t PATH_COLUMN = 30;
constexpr int ADD_WIDTH = 74, ADD_HEIGHT = 14;
// Sets the size of the resource field, and is also the length to which AddShareDialog cuts an
// offered path.
constexpr size_t RESOURCE_LEN = 260;

// Compares by the chosen mode and settles ties by netname. In mode 2 a share with 3 uses precedes
// one with 5, while two shares with 3 uses go by name. Names are compared in upper case over 20
// characters; type and path are compared with their case as it stands.
bool ShareLess(const ShareRow& a, const ShareRow& b) {
  auto byName = [&] { return UpperStr(a.netname.substr(0, 20)) < UpperStr(b.netname.substr(0, 20)); };
  int c = 0;
  switch (ShareSortMode) {
    case 1: c = a.type.compare(0, 5, b.type, 0, 5); break;
    case 2: c = a.uses == b.uses ? 0 : (a.uses < b.uses ? -1 : 1); break;
    case 3: c = a.path.compare(0, 300, b.path, 0, 300); break;
    default: return byName();
  }
  return c != 0 ? c < 0 : byName();
}

void SharesPreKey(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  NetScreenPreKey<ShareRow>(w, key, ev);
  ResourceShowInterval(w);
}

// Takes just the names from the enumeration and fetches each share's details with a second call,
// so a share can vanish between the two. An error is returned when the enumeration itself fails; a
// partial enumeration is still listed.
APIRET ReadShares(SharesScreen& s, std::vector<ShareRow>& rows) {
  std::vector<SHARE_INFO_0> names;
  uint32_t read = 0, total = 0;
  APIRET rc = NetShareEnum(s.look.server, RES_ENUM_BUFFER, names, read, total);
  if (rc != 0 && rc != ERROR_MORE_DATA) return rc;
  for (const SHARE_INFO_0& n : names) {
    SHARE_INFO_2 info;
    uint32_t avail = 0;
    APIRET g = NetShareGetInfo(s.look.server, n.shi0_netname, SHARE_INFO_BUFFER, info, avail);
    if (g == NERR_NetNameNotFound) continue;   // stopped meanwhile
    // One failure other than a vanished share is reported and ends the loop. The rows gathered so
    // far stay, and the function still returns 0.
    if (g != 0) {
      ReportError(g, n.shi0_netname);
      break;
    }
    ShareRow r;
    r.netname = info.shi2_netname;
    r.type = ResourceTypeText(info.shi2_type);
    r.uses = info.shi2_current_uses;
    r.maxUses = info.shi2_max_uses;
    r.rights = ResourceRightsText(info.shi2_permissions);
    r.path = info.shi2_path;
    r.shortPath = ShortPath(r.path, PATH_COLUMN);
    r.remark = info.shi2_remark;
    rows.push_back(std::move(r));
  }
  if (s.window != nullptr)
    s.window->status = rc == ERROR_MORE_DATA ? std::to_string(read) + " of " + std::to_string(total) + " shares" : "";
  return 0;
}

void StopSharing(SharesScreen& s, const ShareRow& r) {
  std::string q = r.uses != 0 ? "Connection(s) pending for " : "";
  q += "Netname: " + r.netname + "||Stop Sharing ?";
  if (ResourceAsk(q)) NetShareDel(s.look.server, r.netname, 0);   // the list read again shows the result
}

NetKey SharesKey(SharesScreen& s, int key, const ShareRow* current) {
  ListWindow* w = s.window;
  // Has to precede the switch, since the C and D branches dereference current without testing it.
  if (ResourceRefuseOnEmpty(w, key, "A")) return NetKey::Done;
  switch (key) {
    case 't': case 'T':
      ResourceEditInterval(w);
      return NetKey::Done;
    case 'a': case 'A': {
      APIRET rc = 0;
      std::string added;
      ResourceOver(w, [&] { rc = AddShareDialog(s.look.server, s.entryPath, &added); });   // failures are reported
      // The refill that follows builds new rows, so the cursor is remembered by netname, the same
      // value keyOf yields, and not by position.
      if (rc == 0) s.cursorKey = added;
      return NetKey::Refill;
    }
    case 'c': case 'C': {
      std::string name = current->netname;
      // Kind 0 differs from CONNECTIONS_OF_MACHINE, so the name is taken as a share and not as a
      // client machine.
      ResourceOver(w, [&] { ConnectionsList(s.look.server, name, 0); });
      return NetKey::Refill;
    }
    case 's': case 'S': {
      // The labels stand in the order of the ShareSortMode values, so the result can be stored
      // directly; a negative result keeps the old mode.
      int mode = ResourceSortPopup({"~Netname", "~Type", "~Uses", "~Resource-Path"}, {'N', 'T', 'U', 'R'}, ShareSortMode);
      if (mode >= 0) {
        ShareSortMode = mode;
        ResourceResort(s);
      }
      w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_FRAME | LW_DRAW_LIST);
      return NetKey::Done;
    }
    case 'd': case 'D':
      StopSharing(s, *current);
      return NetKey::Refill;
    default:
      return NetKey::Ignored;
  }
}

// The add dialog's rights field: F6 fills it with every right.
int RightsFieldNumber = 0;
// Handles F6 inside the running dialog when the cursor is in the rights field. The text is padded
// to the full field, so eight characters become "RWCXDAP " and an N in the last place is
// overwritten. Returning 0 marks the key as used; in another field the negated key is returned
// instead.
int AddShareHook(int key, std::string& text, int field) {
  if (key == KEY_F6) {
    if (field != RightsFieldNumber) return -KEY_F6;
    OverlayText(text, PadRight("RWCXDAP", static_cast<int>(text.size())), 0);
    return 0;
  }
  return key;
}

// Holds the input across passes, so a refused entry can be corrected without typing it all again.
// The strings are filled with blanks to their field width, which is why AddShareDialog trims them
// before use.
struct AddShareFields {
  std::string netname = std::string(NNLEN, ' ');
  std::string type = "1";
  std::string resource = std::string(RESOURCE_LEN, ' ');
  int32_t maxUses = -1;
  std::string comment = std::string(MAXCOMMENTSZ, ' ');
  std::string rights = std::string(8, ' ');
  std::string password = std::string(SHPWLEN, ' ');
};

// One pass of the dialog: the key it ended with.
int RunAddShare(AddShareFields& f) {
  ScreenBuffer saved;
  SaveScreen(saved);
  ResourceDialog d = ResourceDialogFrame(" Add Share ", ADD_WIDTH, ADD_HEIGHT,
                                         {{" ~Execute~ ", KEY_ENTER}, {" ~F6~ RWCXDAP ", KEY_F6}, {" ~Cancel~ ", KEY_ESC}});
  const BoxRect& r = d.box;
  uint8_t old = SetAttr(BoxColour);
  int c = r.left + 3, fc = r.left + 13;
  WriteStrAt("Netname :", r.top + 2, c);
  WriteStrAt("Share Type :", r.top + 2, fc + 14);
  WriteStrAt("( 1=DISK , 2=SPOOL , 3=SERIAL )", r.top + 3, fc + 14);
  WriteStrAt("Resource:", r.top + 5, c);
  WriteStrAt("Max Uses:", r.top + 6, c);
  WriteStrAt("Comment:", r.top + 7, c);
  WriteStrAt("Rights:", r.top + 8, c);
  WriteStrAt("(F6)  RWCXDAPN", r.top + 8, fc + 10);
  WriteStrAt("Password:", r.top + 9, c);
  SetAttr(old);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), d.buttons.get(), AddShareHook);
  DialogField(f.netname, r.top + 2, fc, "@!@C@B@S12");
  DialogField(f.type, r.top + 2, fc + 27, "$123");
  DialogField(f.resource, r.top + 5, fc, "@!@C@S61");
  DialogNumField(&f.maxUses, r.top + 6, fc, -6);
  DialogField(f.comment, r.top + 7, fc, "@C");
  // The number is stored before DialogRun because AddShareHook compares the active field with it.
  RightsFieldNumber = DialogField(f.rights, r.top + 8, fc, "@!$ RWCXDAPN");
  DialogField(f.password, r.top + 9, fc, "@H@!@C@B");
  int key = DialogRun(1);
  // The dialog was given a bare pointer to the buttons, so they are freed only after DialogRun has
  // returned.
  FreeButtons(d.buttons);
  RestoreScreen(saved);
  return key;
}

}  // namespace

// Expects a name already trimmed, as a blank anywhere refuses it. The unsigned copy matters where
// char is signed: a character from 0x80 up would otherwise be negative and be refused as a control
// character.
bool ValidNetname(std::string_view name) {
  if (name.empty() || name.size() > NNLEN) return false;
  for (char ch : name) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7F || ch == ' ') return false;
    if (std::string_view("\\/:*?\"<>|,;=+[]").find(ch) != std::string_view::npos) return false;
  }
  return true;
}

// Keeps the first 3 characters, three dots and the last width - 6. At width 30 a 40-character path
// gives 3 + 3 + 24 = 30. Widths under 8 take a plain cut, which also keeps the unsigned width - 6
// from wrapping.
std::string ShortPath(std::string_view path, size_t width) {
  if (path.size() <= width) return std::string(path);
  if (width < 8) return std::string(path.substr(0, width));
  return std::string(path.substr(0, 3)) + "..." + std::string(path.substr(path.size() - (width - 6)));
}

// The build and key callbacks capture s by reference, so the screen must stay at its address and
// outlive its use by the list.
void SharesSetUp(SharesScreen& s, std::string_view server, std::string_view entryPath) {
  s.look.server = std::string(server);
  s.entryPath = std::string(entryPath);
  s.look.title = "Shares";
  s.look.keys = {{"~Print", 'P'}, {"~Add", 'A'}, {"~Delete", 'D'}, {"~Connections", 'C'}, {"~Sort", 'S'},
                 {"~Find", 'F'}, {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}, {"~Time", 'T'}};
  s.look.positionLabel = "Resource:";
  // The generic refusal is turned off because SharesKey makes its own check for an empty list.
  s.look.refuseOnEmpty = false;
  s.look.endOnFailure = true;
  s.look.failureContext = std::string(server);
  RefreshInterval("Shares", s.look.refreshInterval, 0);
  s.columns.Text(&ShareRow::netname, "Netname", 13)
      .Text(&ShareRow::type, "Type", 5)
      .Number(&ShareRow::uses, " Uses", 5)
      .Number(&ShareRow::maxUses, " (Max)", 6)
      .Text(&ShareRow::rights, "Rights", 8).Gap(1)
      .Text(&ShareRow::shortPath, "Path/Queue", 30)
      .Text(&ShareRow::remark, "Remark", 48)
      .Text(&ShareRow::path, "Full Resource Path", 260);
  s.build = [&s](std::vector<ShareRow>& rows) { return ReadShares(s, rows); };
  s.less = ShareLess;
  s.keyOf = [](const ShareRow& r) { return r.netname; };
  s.onKey = [&s](NetScreen<ShareRow>&, int key, const ShareRow* current) { return SharesKey(s, key, current); };
}

bool SharesOpen(SharesScreen& s) { return ResourceOpen(s, SharesPreKey); }

APIRET SharesList(std::string_view server, std::string_view entryPath) {
  ActiveTarget = std::string(server);
  SharesScreen s;
  SharesSetUp(s, server, entryPath);
  return ResourceRun(s, SharesPreKey);
}

// Resolves the entry path before showing anything, so a failure there returns without a dialog.
// After that the loop ends by success or by leaving the dialog; refused input and a failed add
// both lead to another pass.
APIRET AddShareDialog(std::string_view server, std::string_view entryPath, std::string* added) {
  AddShareFields f;
  std::string owner, local;
  if (!entryPath.empty()) {
    if (APIRET rc = ResolveServerPath(owner, entryPath, local)) return rc;
    // Only a path of the server the share is made on is offered: another
    // server's path would name a directory this one does not have.
    if (ResourceSameServer(owner, server)) OverlayText(f.resource, local.substr(0, RESOURCE_LEN), 0);
  }
  for (;;) {
    int key = RunAddShare(f);
    if (key == KEY_F6) {
      OverlayText(f.rights, "RWCXDAP", 0);
      continue;
    }
    if (key != KEY_ENTER) {
      WipeText(f.password);
      return static_cast<APIRET>(CANCELLED);
    }
    SHARE_INFO_2 info;
    info.shi2_netname = ResourceTrim(f.netname);
    std::string type = TrimRight(f.type);
    // Whatever is not "2" or "3", including a blanked field, becomes a disk share.
    info.shi2_type = type == "2" ? STYPE_PRINTQ : type == "3" ? STYPE_DEVICE : STYPE_DISKTREE;
    // The clamp keeps the cast to 16 bits from wrapping: 40000 becomes 32767, where a bare cast
    // would give -25536.
    info.shi2_max_uses = static_cast<int16_t>(std::clamp<int32_t>(f.maxUses, -1, 0x7FFF));
    info.shi2_permissions = ResourceRightsBits(TrimRight(f.rights));
    std::string pw = TrimRight(f.password);
    if (!pw.empty()) info.shi2_passwd = pw;
    WipeText(pw);
    info.shi2_path = TrimRight(f.resource);
    info.shi2_remark = TrimRight(f.comment);
    if (!ValidNetname(info.shi2_netname)) {
      OkBox("Netname: " + info.shi2_netname + "||A netname has 1 to 12 characters: no blanks,|"
            "control characters or \\ / : * ? \" < > | , ; = + [ ]", ErrorColour);
      continue;
    }
    // The field itself is tested for values below -1 because the clamp has already turned, say, -5
    // into -1, which would pass as unlimited.
    if (info.shi2_max_uses == 0 || f.maxUses < -1) {
      OkBox("Max Uses: " + std::to_string(f.maxUses) + "||Enter 1 to 32767, or -1 for unlimited uses", ErrorColour);
      continue;
    }
    APIRET rc = NetShareAdd(server, info, SHARE_ADD_BUFFER);
    // This copy is done with once the call returns, whatever its result. The field's own text
    // stays for a retry and is wiped on success or on leaving.
    WipeText(info.shi2_passwd);
    if (rc == 0) {
      WipeText(f.password);
      if (added != nullptr) *added = UpperStr(info.shi2_netname);
      return 0;
    }
    ReportError(rc, info.shi2_netname);
  }
}

// Lists what the enumeration returned, even if incomplete, and leaves netname untouched unless a
// line is chosen with Enter.
APIRET NetnameChooser(std::string_view server, std::string& netname) {
  std::vector<SHARE_INFO_1> shares;
  uint32_t read = 0, total = 0;
  APIRET rc = NetShareEnum(server, RES_ENUM_BUFFER, shares, read, total);
  if (rc != 0 && rc != ERROR_MORE_DATA) {
    ReportError(rc, server);
    return rc;
  }
  TextBox* box = TextBoxCreate();
  box->title = "Netnames on " + (server.empty() ? std::string("This Machine") : std::string(server));
  for (const SHARE_INFO_1& sh : shares) TextBoxAddLine(box, PadRight(sh.shi1_netname, 17) + sh.shi1_remark);
  TextBoxRun(box);
  APIRET result = static_cast<APIRET>(CANCELLED);
  if (box->resultKey == KEY_ENTER && box->resultText != nullptr) {
    std::string line = box->resultText;
    // Each line is the name padded to 17 characters plus the remark, so the name ends at the first
    // blank. This relies on netnames containing none. The line was copied beforehand because the
    // box is destroyed below.
    netname = line.substr(0, line.find(' '));
    result = 0;
  }
  TextBoxDestroy(box);
  return result;
}
