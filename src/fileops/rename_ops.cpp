// Renaming an entry, making a directory and changing the case of names.
#include "core/runtime/messages.h"
#include "core/panel/panel_state.h"
#include "core/runtime/keys.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// Room for any name the host may hold.
constexpr size_t NAME_BUFFER = 255;

// An absolute name, or any name when dir is empty, is returned unchanged.
std::string EntryPath(std::string_view name, std::string_view dir) {
  return IsAbsoluteName(name) || dir.empty() ? std::string(name) : JoinPath(dir, name);
}

}  // namespace

// newName is set only on success; a cancelled dialog, a blank or unchanged name and a failed call
// all return false and leave it alone.
bool RenameCommand(std::string_view oldName, std::string& newName, std::string_view dir) {
  std::string buffer = PadRight(oldName.substr(0, NAME_BUFFER), NAME_BUFFER);
  std::string title = "Old Name: " + Shortened(oldName, 60);
  int key = TextDialog(buffer, NAME_BUFFER, "@S55@9@X$" + AllowedNameChars(), "New Name:", title);
  if (key != 0) return false;
  std::string wanted = TrimRight(buffer);
  if (wanted.empty()) return false;
  // A change of case alone is a rename too.
  if (wanted == NamePart(oldName)) return false;
  std::string from = EntryPath(oldName, dir);
  std::string to = std::string(DirPart(from)) + wanted;
  // The whole name in the other case is a change of the host name's case,
  // so that a name shown under a stand-in keeps its own characters.
  std::string part(NamePart(oldName));
  // For "ReadMe", typing "README" or "readme" leads to DosChangeCase, while "Readme" matches
  // neither and goes to DosMove.
  bool toUpper = wanted == UpperStr(part), toLower = wanted == LowerStr(part);
  // DosMove is not given shown, so it starts out as the typed name.
  std::string shown = wanted;
  APIRET rc = toUpper || toLower ? DosChangeCase(from, toUpper, shown) : DosMove(from, to);
  if (rc != NO_ERROR) {
    ReportError(rc, "Function: RENAME||" + Shortened(to, 60));
    return false;
  }
  // Built on the directory part of oldName and not of from, so a name that came without a path
  // goes back without one.
  newName = std::string(DirPart(oldName)) + shown;
  return true;
}

// Loops until a directory is made or the dialog is left; created gets the name as typed, without
// dir in front.
int MakeDirectoryCommand(std::string& created, std::string_view dir) {
  std::string buffer(NAME_BUFFER, ' ');
  for (;;) {
    int key = TextDialog(buffer, NAME_BUFFER, "@S55@9@X$\\:" + AllowedNameChars(), "Make Directory:", "");
    if (key != 0) return CANCELLED;
    std::string name = TrimRight(buffer);
    // Padded to full width again, so that the dialog reopens with the typed name after an error.
    buffer = PadRight(name, NAME_BUFFER);
    std::string path = EntryPath(name, dir);
    if (IsExistingDirectory(path)) {
      ShowMessage(2119, name, 0);
      continue;
    }
    if (CreateDirPath("", path, 0) != NO_ERROR) continue;
    created = name;
    return 0;
  }
}

// An index outside 1..count, an empty name and the dot entries count as nothing to do and return
// 0; a failed change is reported and its code returned.
int ChangeCaseOne(FileList& list, int index, bool upper, std::string_view dir) {
  if (index < 1 || index > list.count) return 0;
  std::string name(EntryName(list[index]));
  if (name.empty() || IsDotEntry(NamePart(name))) return 0;
  std::string part(NamePart(name));
  std::string changed = std::string(DirPart(name)) + (upper ? UpperStr(part) : LowerStr(part));
  std::string from = EntryPath(name, dir);
  // This path serves the error text alone; DosChangeCase works from the old path and the
  // direction.
  std::string to = std::string(DirPart(from)) + std::string(NamePart(changed));
  std::string shown;
  if (APIRET rc = DosChangeCase(from, upper, shown)) {
    ReportError(rc, "Function: RENAME||" + Shortened(to, 60));
    return static_cast<int>(rc);
  }
  StoreFileName(list, std::string(DirPart(name)) + shown, index);
  return 0;
}

// Returns 1 when cancelled at the buttons or at a question, else 0, even if single entries failed:
// ChangeCaseOne reports those and the loop goes on. Entries changed before an Esc stay changed.
int ChangeCaseCommand(FileList& list, int count, std::string_view dir) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("Change case of marked entries to", BoxColour, 60, 9);
  ButtonList buttons;
  AddButton(buttons, " ~Upper ", 'U', r.bottom - 3, 0, 0);
  AddButton(buttons, " ~Lower ", 'L', r.bottom - 3, 0, 0);
  AddButton(buttons, " ~Cancel~ ", KEY_ESC, r.bottom - 3, 0, BUTTON_DEFAULT);
  for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 1;
  DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  int key = RunButtons(buttons.get());
  FreeButtons(buttons);
  RestoreScreen(saved);
  if (key != 'U' && key != 'L') return 1;
  bool upper = key == 'U';
  // Cleared by "Rest without confirm" for the rest of this run.
  bool confirming = true;
  bool statusShown = false;
  int result = 0;
  for (int i = 1; i <= count; ++i) {
    if (list[i].mark == 0 || IsDotEntry(EntryName(list[i]))) continue;
    if (PanelSwitch.confirm && confirming) {
      std::string q = std::string(EntryName(list[i])) + "||Rename to " + (upper ? "upper" : "lower") + " case  ?";
      int answer = AskQuestion(q, BTN_SET_YES_REST_NO_CANCEL, 'Y', 70, 11);
      // Rest covers this entry as well: it passes the test below and is changed without a further
      // question.
      if (answer == 'R') confirming = false;
      if (answer == KEY_ESC) {
        result = 1;
        break;
      }
      if (answer != 'Y' && answer != 'R') continue;
    }
    // Drawn once, as soon as no more questions will come: at the first entry handled without
    // confirmation, or right after Rest.
    if (!(PanelSwitch.confirm && confirming) && !statusShown) {
      InfoBox("Changing Case ...", BusyColour, 0, 0);
      statusShown = true;
    }
    ChangeCaseOne(list, i, upper, dir);
  }
  RestoreScreen(saved);
  return result;
}
