// The entry dialog and the audit flags dialog of the ACL screen.
#include "core/runtime/keys.h"
#include "net/access/access_kit.h"
#include "net/access/acl.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// Shows two modal dialogs, one for the name and rights of an ACL entry and one for the audit
// flags. Both save the screen, draw a frame with buttons, and register their fields between
// DialogBegin and DialogRun. The fields edit local strings in place, so these must live until
// DialogRun returns. Afterwards the buttons are freed, the screen is restored and the strings are
// turned back into the caller's values.
constexpr size_t NAME_WIDTH = 20;
constexpr size_t RIGHTS_WIDTH = 7;
// EntryHook knows a field only by its length, so the widths must keep this order: rights, 7, stays
// below 10, and the name, 20, does not.
constexpr size_t FILL_RIGHTS_BELOW = 10;

// F2 in the name field opens the chooser; F6 in the rights field gives
// every right.  The fields are told apart by their lengths.
int EntryHook(int key, std::string& text, int) {
  if (key == KEY_F2 && text.size() > RIGHTS_WIDTH) {
    std::string chosen;
    if (GroupUserChooser(ActiveTarget, chosen, GUC_GROUPS | GUC_USERS) == KEY_ENTER) {
      // Blanking and overlaying keeps the length of the string, which is both the field's width
      // and its identity; a longer chosen name is cut to fit.
      std::fill(text.begin(), text.end(), ' ');
      OverlayText(text, chosen.substr(0, text.size()), 0);
    }
    return 0;
  }
  if (key == KEY_F6 && text.size() < FILL_RIGHTS_BELOW) {
    std::fill(text.begin(), text.end(), ' ');
    OverlayText(text, "RWCXDAP", 0);
    return 0;
  }
  return key;
}

const char* EntryTitle(AclEntryKind kind) {
  switch (kind) {
    case AclEntryKind::Edit: return "Edit ACL-Entry";
    case AclEntryKind::Add: return "Add ACL-Entry";
    case AclEntryKind::TreeAdd: return "Add ACL-Entry in Tree";
    case AclEntryKind::TreeDelete: return "Delete ACL-Entry in Tree";
    case AclEntryKind::TreeReplace: return "Replace ACL-Entry in Tree";
  }
  return "";
}

}  // namespace

int AclEntryDialog(AclEntryKind kind, std::string& name, std::string& rights) {
  const bool edit = kind == AclEntryKind::Edit;
  const bool withRights = kind != AclEntryKind::TreeDelete;
  // Both fields are padded to full width even when empty, because EntryHook compares their
  // lengths; "RWC" becomes "RWC" and four blanks.
  std::string nameField = PadRight(name.substr(0, std::min(name.size(), NAME_WIDTH)), static_cast<int>(NAME_WIDTH));
  std::string rightsField = PadRight(rights.substr(0, std::min(rights.size(), RIGHTS_WIDTH)), static_cast<int>(RIGHTS_WIDTH));
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame(EntryTitle(kind), BoxColour, 60, 11);
  ButtonList buttons;
  const int row = r.bottom - 2;
  AddButton(buttons, " ~Execute~ ", KEY_ENTER, row, 0, BUTTON_DEFAULT);
  if (!edit) AddButton(buttons, " ~F2~ List ", KEY_F2, row, 0, 0);
  if (withRights) AddButton(buttons, " ~F6~ RWCXDAP ", KEY_F6, row, 0, 0);
  AddButton(buttons, " ~Cancel~ ", KEY_ESC, row, 0, 0);
  SpreadButtons(buttons, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), EntryHook);
  const int c = r.left + 5, field = c + 12;
  BoxLabel("User/Group:", r.top + 3, c);
  if (edit) {
    BoxLabel(TrimRight(nameField), r.top + 3, field);
  } else {
    DialogField(nameField, r.top + 3, field, "@!@B");
    BoxLabel("(F2)", r.top + 3, field + static_cast<int>(NAME_WIDTH) + 1);
  }
  if (withRights) {
    BoxLabel("    Rights:", r.top + 5, c);
    DialogField(rightsField, r.top + 5, field, std::string("@!$ ") + RIGHTS_LETTERS);
    BoxLabel("(F6)  RWCXDAPN", r.top + 5, field + static_cast<int>(RIGHTS_WIDTH) + 1);
  }
  int key = DialogRun(1);
  FreeButtons(buttons);
  RestoreScreen(saved);
  // The results are written back whichever key closed the dialog, so the caller must look at the
  // key before using them. Edit leaves the name as it was.
  if (!edit) name = TrimRight(nameField);
  rights = withRights ? TrimRight(rightsField) : std::string();
  return key;
}

int AuditFlagsDialog(uint16_t& audit, bool treeMode) {
  std::string all(1, (audit & ACCESS_AUDIT_ALL) ? 'X' : ' ');
  std::string boxes[8];
  // Box i stands for bit 0x10 << i: boxes 0 to 3 are the success row and 4 to 7 the failure row.
  // An audit word of 0x210 marks Open under success and Write under failure.
  for (int i = 0; i < 8; ++i) boxes[i] = std::string(1, (audit & (0x10u << i)) ? 'X' : ' ');
  ScreenBuffer saved;
  SaveScreen(saved);
  const std::string_view title = treeMode ? "Set Audit Flags in Tree" : "Set Audit Flags";
  BoxRect r = MessageFrame(title, BoxColour, 52, 13);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  const int c = r.left + 5, first = c + 11;
  // These offsets match where the words begin in the heading text below, so a change to one needs
  // the other.
  static constexpr int OFFSET[4] = {0, 8, 16, 25};
  BoxLabel("All:     ( )", r.top + 3, c);
  DialogField(all, r.top + 3, c + 10, "@L@!$ X");
  BoxLabel("Open    Write   Delete   ACL", r.top + 5, first - 2);
  const char* heads[2] = {"Success:", "Failure:"};
  for (int g = 0; g < 2; ++g) {
    const int row = r.top + 6 + g;
    BoxLabel(heads[g], row, c);
    for (int i = 0; i < 4; ++i) {
      BoxLabel("( )", row, first + OFFSET[i] - 1);
      DialogField(boxes[g * 4 + i], row, first + OFFSET[i], "@L@!$ X");
    }
  }
  int key = DialogRun(1);
  FreeButtons(buttons);
  RestoreScreen(saved);
  if (key != KEY_ENTER) return key;
  // A marked All overrides the eight boxes, whatever they hold.
  if (IsChecked(all)) {
    audit = ACCESS_AUDIT_ALL;
  } else {
    // The word is built from zero, so bits outside the eight boxes are not carried over, and no
    // mark at all gives 0.
    uint16_t word = 0;
    for (int i = 0; i < 8; ++i)
      if (IsChecked(boxes[i])) word = static_cast<uint16_t>(word | (0x10u << i));
    audit = word;
  }
  return KEY_ENTER;
}
