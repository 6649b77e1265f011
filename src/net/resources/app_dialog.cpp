// The definition dialog of a public application: create or edit with
// every field, F2 for the dynamic assignments and F4 for the files
// aliases of the location fields.
#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/aliases.h"
#include "net/resources/apps.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace {

// Lets the user create or edit one application definition on a server and stores it when the box
// closes with Enter. ApplicationDialog fills blank-padded texts from the stored record or from
// defaults, RunApplicationBox edits them in place, and RecordFromFields turns them back into a
// record. A failed store runs the box again with the same texts. Dynamic assignments travel in the
// draft instead, changed by F2 through ApplicationDialogKey, which finds the running box in
// openDialog. For an existing definition F2 can store by itself, so even a cancelled dialog may
// report a change.
constexpr uint32_t APP_GET_BUFFER = 8192;
constexpr int BOX_WIDTH = 77;
constexpr int BOX_HEIGHT = 20;
constexpr int INDICATOR_OFFSET = 11;
// Must be no shorter than INDICATOR, 48 characters, because this many blanks erase it.
constexpr int INDICATOR_WIDTH = 49;
constexpr int WORK_LABEL_OFFSET = 23;
constexpr const char* INDICATOR = " *** dynamic resource assignments specified *** ";
constexpr const char* STORED_AT_ONCE = "Dynamic assignments are stored: Cancel does not undo them";

// The dialog's texts, each as long as its field.
struct ApplicationFields {
  std::string id = std::string(ALIASLEN, ' ');
  std::string remark = std::string(ALIAS_REMARKLEN, ' ');
  std::string command = std::string(APP_TEXTLEN, ' ');
  std::string params = std::string(APP_TEXTLEN, ' ');
  std::string progLoc = std::string(ALIASLEN, ' ');
  std::string progPath = std::string(APP_TEXTLEN, ' ');
  std::string progDrive = " ";
  std::string prompt = " ";
  std::string os2Type = "O";
  std::string wdLoc = std::string(ALIASLEN, ' ');
  std::string wdPath = std::string(APP_TEXTLEN, ' ');
  std::string wdDrive = " ";
};

// What the key callback works on while the dialog runs.
struct OpenDialog {
  ApplicationDraft* draft = nullptr;
  // Field numbers from DialogField that tell F4 where it applies; -1 stands until the fields are
  // made.
  int progLocField = -1, wdLocField = -1;
  int indicatorRow = 0, indicatorCol = 0;
};
// Null while no box runs; the key callback then returns the key untouched.
OpenDialog* openDialog = nullptr;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : TrimRight(s.substr(b));
}

// Cuts or pads to exactly the width, so PAY at width 8 gets five blanks behind it.
std::string Field(std::string_view text, size_t width) {
  return PadRight(text.substr(0, std::min(text.size(), width)), static_cast<int>(width));
}

// Types without a letter of their own show as O, and letters other than P and V read back as
// APP_OS2_PM.
char TypeLetter(uint8_t type) { return type == APP_OS2_PROT ? 'P' : type == APP_OS2_VIO ? 'V' : 'O'; }
uint8_t TypeOfLetter(char c) { return c == 'P' ? APP_OS2_PROT : c == 'V' ? APP_OS2_VIO : APP_OS2_PM; }

void Label(std::string_view text, int row, int col, uint8_t attr = BoxColour) {
  uint8_t old = SetAttr(attr);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

void ShowIndicator(const OpenDialog& d) {
  bool any = !d.draft->dynamic.empty();
  // Blanks are written when there are none, since F2 may have removed assignments the box still
  // shows.
  Label(any ? std::string(INDICATOR) : std::string(INDICATOR_WIDTH, ' '), d.indicatorRow, d.indicatorCol,
        any ? static_cast<uint8_t>(BoxColour | 0x08) : BoxColour);
  // The assignment screen wrote a stored definition at once: Cancel here
  // keeps what it wrote.
  if (d.draft->storedAtOnce) Label(STORED_AT_ONCE, d.indicatorRow + 1, d.indicatorCol - 2, static_cast<uint8_t>(BoxColour | 0x08));
}

int ApplicationDialogKey(int key, std::string& text, int field) {
  if (openDialog == nullptr) return key;
  if (key == KEY_F2) {
    uint8_t old = SetAttr(BoxColour);
    DynamicAssignments(*openDialog->draft);
    SetAttr(old);
    // Drawn after the assignment screen has put back the saved screen, which still shows the old
    // indicator.
    ShowIndicator(*openDialog);
  } else if (key == KEY_F4 && (field == openDialog->progLocField || field == openDialog->wdLocField)) {
    std::string name;
    // The chosen name is cut to the field, stripped and padded again, so the text keeps its length
    // of ALIASLEN; any result but Enter leaves it unchanged.
    if (AliasChooser(ActiveTarget, name, ALIAS_TYPE_FILE) == KEY_ENTER) text = Field(Trim(Field(name, ALIASLEN)), ALIASLEN);
  }
  return key;
}

// Runs the box once: the closing key.
int RunApplicationBox(ApplicationFields& f, ApplicationDraft& draft, uint8_t appType) {
  ScreenBuffer saved;
  SaveScreen(saved);
  const bool os2 = appType == APP_TYPE_OS2;
  BoxRect r = MessageFrame("", BoxColour, BOX_WIDTH, BOX_HEIGHT);
  std::string title = std::string(draft.create ? " Create" : " Edit") + (os2 ? " OS/2" : " DOS") + " Application ";
  // Centres the title: 23 characters in a frame 77 columns wide start 27 columns from the left
  // edge.
  Label(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  ButtonList buttons;
  int brow = r.bottom - 3;
  AddButton(buttons, " ~Execute~ ", KEY_ENTER, brow, 0, BUTTON_DEFAULT);
  AddButton(buttons, " ~F2~ Dynamic Assignments ", KEY_F2, brow, 0, 0);
  AddButton(buttons, " ~F4~ Alias List ", KEY_F4, brow, 0, 0);
  AddButton(buttons, " ~Cancel~ ", KEY_ESC, brow, 0, 0);
  for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), &ApplicationDialogKey);

  OpenDialog d;
  d.draft = &draft;
  // A label, then its field one column further; the next label one column
  // after the field's shown width.
  int row = r.top + 2, col = r.left + 2;
  // Moves col along the row: a label of 8 characters at column 10 puts the field at 19, and with
  // 23 columns shown the next label starts at 43. Returns the field number for the key callback to
  // compare.
  auto put = [&](std::string_view label, std::string& text, std::string_view spec, int shown) {
    Label(label, row, col);
    col += static_cast<int>(label.size()) + 1;
    int n = DialogField(text, row, col, spec);
    col += shown + 1;
    return n;
  };
  auto nextRow = [&] {
    row += 2;
    col = r.left + 2;
  };
  if (draft.create) {
    put("Application-ID:", f.id, "@!@B", ALIASLEN);
  } else {
    Label("Application-ID:", row, col);
    col += 16;
    Label(Field(draft.id, ALIASLEN), row, col, static_cast<uint8_t>(BoxColour | 0x08));
    col += ALIASLEN + 1;
  }
  put("Comment:", f.remark, "", ALIAS_REMARKLEN);
  nextRow();
  // The text is APP_TEXTLEN long but takes 23 columns here; the number in the spec and the last
  // argument must agree, or the next label is misplaced.
  put("Command:", f.command, "@!@S23", 23);
  put("Parameters:", f.params, "@!@S28", 28);
  nextRow();
  const std::string locLabel = os2 ? "Alias or drive:" : "Alias:";
  d.progLocField = put(locLabel, f.progLoc, "@!@B", ALIASLEN);
  put("Remaining Path:", f.progPath, "@!@B@S15", 15);
  put("Assigned Drive:", f.progDrive, "@!@X$* ", 1);
  nextRow();
  Label("Prompt for parameters: ( )", row, col);
  // Column 24 is the blank between the brackets of the label.
  DialogField(f.prompt, row, col + 24, "@L@!$ X");
  if (os2) {
    // Past the 26 characters of the label, with a gap of four; put did not draw it, so col has not
    // moved.
    col += 26 + 4;
    put("Program type:", f.os2Type, "@!@X$OPV", 1);
    Label("O=OS/2 PM  P=Protmode  V=VIO", row, col);
  }
  nextRow();
  Label("-- Working Directory --", row, r.left + WORK_LABEL_OFFSET);
  nextRow();
  d.wdLocField = put(locLabel, f.wdLoc, "@!@B", ALIASLEN);
  put("Remaining Path:", f.wdPath, "@!@B@S15", 15);
  put("Assigned Drive:", f.wdDrive, "@!@X$* ", 1);
  // Five row steps of two from r.top + 2 put row at r.top + 12, so the indicator goes to r.top +
  // 14 and the stored note below it.
  d.indicatorRow = row + 2;
  d.indicatorCol = r.left + INDICATOR_OFFSET;
  ShowIndicator(d);

  OpenDialog* outer = openDialog;
  // The callback needs this pointer for the whole run; the outer one is put back before d goes out
  // of scope.
  openDialog = &d;
  int key = DialogRun(1);
  openDialog = outer;
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

void FieldsFromRecord(const APP_INFO_3& a, ApplicationFields& f) {
  f.remark = Field(a.app2_remark, ALIAS_REMARKLEN);
  f.command = Field(a.app2_command, APP_TEXTLEN);
  f.params = Field(a.app2_params, APP_TEXTLEN);
  f.progLoc = Field(a.app2_prog_loc, ALIASLEN);
  f.progPath = Field(a.app2_prog_path, APP_TEXTLEN);
  // A zero drive byte is shown as a blank; RecordFromFields decides what a blank is stored as.
  f.progDrive.assign(1, a.app2_prog_drive == 0 ? ' ' : a.app2_prog_drive);
  f.prompt.assign(1, a.app2_prompt == 1 ? 'X' : ' ');
  f.os2Type.assign(1, TypeLetter(a.app2_os2_type));
  f.wdLoc = Field(a.app2_wd_loc, ALIASLEN);
  f.wdPath = Field(a.app2_wd_path, APP_TEXTLEN);
  f.wdDrive.assign(1, a.app2_wd_drive == 0 ? ' ' : a.app2_wd_drive);
}

// The record as the fields give it, built afresh with the draft's dynamic
// assignments behind it.
APP_INFO_3 RecordFromFields(const ApplicationFields& f, const ApplicationDraft& draft, uint8_t appType) {
  APP_INFO_3 a;
  // An existing ID cannot be edited and comes from the draft, f.id being blank then.
  a.app2_id = draft.create ? Trim(f.id) : draft.id;
  a.app2_remark = Trim(f.remark);
  a.app2_command = Trim(f.command);
  a.app2_params = Trim(f.params);
  a.app2_prog_loc = Trim(f.progLoc);
  a.app2_prog_path = Trim(f.progPath);
  if (a.app2_prog_path.empty()) a.app2_prog_path = "\\";
  a.app2_wd_loc = Trim(f.wdLoc);
  a.app2_wd_path = Trim(f.wdPath);
  if (a.app2_wd_path.empty()) a.app2_wd_path = "\\";
  char drive = f.progDrive.empty() ? ' ' : f.progDrive[0];
  // A blank drive is stored as * for DOS but as zero for OS/2; the working directory's drive below
  // becomes * for both.
  a.app2_prog_drive = drive != ' ' ? drive : appType == APP_TYPE_DOS ? '*' : 0;
  char wd = f.wdDrive.empty() ? ' ' : f.wdDrive[0];
  a.app2_wd_drive = wd != ' ' ? wd : '*';
  a.app2_prompt = IsChecked(f.prompt) ? 1 : 0;
  a.app2_os2_type = TypeOfLetter(f.os2Type.empty() ? 'O' : f.os2Type[0]);
  a.app2_app_type = appType;
  // Taken from the draft, where F2 leaves its changes, because the fields carry no assignments and
  // the new record starts without them.
  a.app3_dynamic = draft.dynamic;
  return a;
}

}  // namespace

int ApplicationDialog(std::string_view server, std::string_view id, bool create, bool& changed) {
  changed = false;
  ApplicationDraft draft;
  draft.server = std::string(server);
  draft.create = create;
  ApplicationFields f;
  uint8_t appType = APP_TYPE_OS2;
  if (create) {
    ChoicePopupSpec spec;
    spec.title = " Create Application ";
    spec.items = {"      ~OS/2", "      ~DOS"};
    spec.keys = {'O', 'D'};
    int choice = ChoicePopup(spec);
    if (choice != 'O' && choice != 'D') return CANCELLED;
    appType = choice == 'D' ? APP_TYPE_DOS : APP_TYPE_OS2;
    if (appType == APP_TYPE_DOS) f.progDrive = "*";
  } else {
    APP_INFO_3 a;
    uint32_t avail = 0;
    if (APIRET rc = NetAppGetInfo(server, "", id, 3, APP_GET_BUFFER, a, avail)) {
      ReportError(rc, id);
      return static_cast<int>(rc);
    }
    draft.id = a.app2_id;
    draft.dynamic = a.app3_dynamic;
    appType = a.app2_app_type == APP_TYPE_DOS ? APP_TYPE_DOS : APP_TYPE_OS2;
    FieldsFromRecord(a, f);
  }
  for (;;) {
    int key = RunApplicationBox(f, draft, appType);
    // Noted before the cancel test, because F2 may already have stored something.
    changed = changed || draft.storedAtOnce;
    if (key != KEY_ENTER) return CANCELLED;
    APP_INFO_3 a = RecordFromFields(f, draft, appType);
    PleaseWait("", BusyColour);
    APIRET rc = create ? NetAppAdd(server, "", 3, a, APP_GET_BUFFER)
                       : NetAppSetInfo(server, "", draft.id, 3, a, APP_GET_BUFFER, 0);
    if (rc == 0) {
      changed = true;
      return 0;
    }
    ReportError(rc, rc == ERROR_BAD_PATHNAME ? "BAD PATHNAME" : "");
    // Back to the dialog with the values as entered.
    f.os2Type.assign(1, TypeLetter(a.app2_os2_type));
  }
}
