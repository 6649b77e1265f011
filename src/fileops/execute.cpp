// The Execute dialog and the [Ext] associations.
#include "fileops/execute.h"

#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "fileops/path_list.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// Runs a program chosen in a dialog whose fields are proposed from an [Ext] association, the last
// entries or the given name. ExecuteCommand fills and pads an ExecuteForm, RunExecuteDialog lets
// the user edit it, and the trimmed fields become the parameters for StartProgram. In mode 1 the
// name is a file to open, with arguments before and after it; in mode 0 it is the program itself,
// or the parameter of its associated program. Settings carries the entries over to the next call.
constexpr size_t PROGRAM_MAX = 259;
constexpr size_t PARAMS_MAX = 259;
constexpr size_t ARGS_MAX = 64;
constexpr size_t EXT_VALUE_MAX = 600;

// Kept for the run (main thread).
struct ExecuteSettings {
  std::string openWith;            // the last program used with Alt-Enter
  std::string before, after;       // its arguments
  std::string parameterLine;       // the "Parameters :" line of mode 0
  bool related = false;
};
ExecuteSettings Settings;

// Returns the trimmed field at from and moves from past its comma. After the last field from is
// size + 1, so further calls give empty text: "A,,B" yields "A", "", "B" and then nothing.
std::string Part(std::string_view value, size_t& from) {
  if (from > value.size()) return {};
  size_t comma = value.find(',', from);
  std::string_view part = value.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
  from = comma == std::string_view::npos ? value.size() + 1 : comma + 1;
  return TrimRight(TrimLeft(part));
}

// The name as the parameter line proposes it.
std::string Quoted(std::string_view name) {
  std::string n(name);
  return n.find(' ') != std::string::npos ? "\"" + n + "\"" : n;
}

struct ExecuteForm {
  int mode = 0;
  std::string program, related, params, before, after;
  std::string fileName;  // shown in mode 1
};

// The buttons' keys end the dialog (Enter chooses the default button).
int ExecuteHook(int key, std::string&, int) {
  // The minus sign marks a key that ends the dialog; the code after DialogRun compares with the
  // positive key.
  if (key == KEY_ALT_W || key == KEY_ALT_F || key == KEY_F4) return -key;
  return key;
}

// The dialog; the key that ended it (Esc, Enter, Alt-W, Alt-F).
int RunExecuteDialog(ExecuteForm& f, bool cursorInProgram) {
  // Each pass draws the whole dialog anew from f, so what was typed survives a visit to the
  // program list.
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame("Execute", BoxColour, 70, f.mode == 1 ? 14 : 12);
    ButtonList buttons;
    AddButton(buttons, " ~Windowed ", KEY_ALT_W, r.bottom - 3, 0, BUTTON_DEFAULT);
    AddButton(buttons, " ~Fullscreen ", KEY_ALT_F, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~F4~ List ", KEY_F4, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~Cancel~ ", KEY_ESC, r.bottom - 3, 0, 0);
    for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
    DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
    uint8_t old = SetAttr(BoxColour);
    WriteStrAt("   Program :", r.top + 2, r.left + 2);
    WriteStrAt("Related ( )", r.top + 2, r.left + 56);
    if (f.mode == 0) {
      WriteStrAt("Parameters :", r.top + 4, r.left + 2);
    } else {
      WriteStrAt("Arguments", r.top + 4, r.left + 2);
      WriteStrAt(FitPath(f.fileName, 40), r.top + 6, r.left + 16);
    }
    SetAttr(old);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), ExecuteHook);
    int programField = DialogField(f.program, r.top + 2, r.left + 15, "@C@S33");
    DialogField(f.related, r.top + 2, r.left + 65, "@L");
    int firstOther = 0;
    if (f.mode == 0) {
      firstOther = DialogField(f.params, r.top + 4, r.left + 15, "@C@S45");
    } else {
      firstOther = DialogField(f.before, r.top + 6, r.left + 2, "@S12");
      DialogField(f.after, r.top + 6, r.left + 57, "@S12");
    }
    // The program field is padded with blanks, so it must be trimmed to see whether it is empty.
    // With a program already proposed, the cursor starts in the field the user is more likely to
    // fill.
    int key = DialogRun(cursorInProgram || TrimRight(f.program).empty() ? programField : firstOther);
    FreeButtons(buttons);
    RestoreScreen(saved);
    if (key == KEY_F4) {
      std::string chosen;
      // Cut and padded to the same length as ExecuteCommand gave the field; without a choice the
      // typed program stays.
      if (ProgramListWindow(chosen)) f.program = PadRight(std::string_view(chosen).substr(0, PROGRAM_MAX), PROGRAM_MAX);
      cursorInProgram = true;
      continue;
    }
    return key;
  }
}

// The current directory in front of a bare program name.
std::string InCurrentDirectory(const std::string& program) {
  uint32_t drive = 0, logical = 0;
  std::string dir;
  if (DosQueryCurrentDisk(&drive, &logical) != NO_ERROR || DosQueryCurrentDir(0, dir) != NO_ERROR) return program;
  // Drives count from 1, so 3 gives 'C'.
  std::string path = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir;
  // In a root directory dir is empty and the path already ends in a backslash; a second one must
  // not follow.
  if (path.back() != '\\') path += '\\';
  return path + program;
}

}  // namespace

bool AssociationFor(std::string_view fileName, Association& a) {
  a = Association{};
  // Only the part after the last separator is searched, so a dot in a directory name is not taken
  // for an extension.
  std::string_view base = fileName.substr(fileName.find_last_of("\\/:") == std::string_view::npos
                                              ? 0
                                              : fileName.find_last_of("\\/:") + 1);
  size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == base.size()) return false;
  std::string ext(base.substr(dot));
  std::string value;
  // A result of 0 means the entry was found. It is tried before the built-in .INF rule, so the
  // configuration can override that.
  if (!ConfigGet(ConfigText, "Ext", ext, value, EXT_VALUE_MAX, 0)) {
    size_t from = 0;
    a.program = Part(value, from);
    a.before = Part(value, from);
    a.after = Part(value, from);
    if (!a.program.empty()) return true;
    // An entry without a program counts as none; its arguments must not be left for the caller.
    a = Association{};
  }
  if (UpperStr(ext) == ".INF") {
    a.program = "VIEW.EXE";
    return true;
  }
  return false;
}

int ExecuteCommand(std::string_view name, int mode) {
  ExecuteForm f;
  f.mode = mode;
  f.fileName = std::string(name);
  Association assoc;
  bool associated = !name.empty() && AssociationFor(name, assoc);
  std::string proposedLine;
  if (mode == 1) {
    if (associated) {
      f.program = assoc.program;
      f.before = assoc.before;
      f.after = assoc.after;
    } else {
      f.program = Settings.openWith;
      f.before = Settings.before;
      f.after = Settings.after;
    }
  } else if (associated) {
    f.program = assoc.program;
    proposedLine = Quoted(name);
    f.params = proposedLine;
  } else {
    f.program = std::string(name);
    f.params = Settings.parameterLine;
  }
  f.program = PadRight(std::string_view(f.program).substr(0, PROGRAM_MAX), PROGRAM_MAX);
  f.params = PadRight(std::string_view(f.params).substr(0, PARAMS_MAX), PARAMS_MAX);
  f.before = PadRight(std::string_view(f.before).substr(0, ARGS_MAX), ARGS_MAX);
  f.after = PadRight(std::string_view(f.after).substr(0, ARGS_MAX), ARGS_MAX);
  f.related = Settings.related ? "X" : " ";

  int key = RunExecuteDialog(f, name.empty());
  std::string program = TrimLeft(TrimRight(f.program));
  // Leaves before anything is stored, so a cancelled dialog does not change the remembered
  // settings.
  if (key == KEY_ESC || program.empty()) return CANCELLED;
  Settings.related = IsChecked(f.related);
  int sessionType = key == KEY_ALT_F ? 1 : key == KEY_ALT_W ? 2 : 0;

  Params params;
  if (mode == 1) {
    std::string before = TrimRight(TrimLeft(f.before)), after = TrimRight(TrimLeft(f.after));
    if (!before.empty()) params.push_back({before, false});
    params.push_back({std::string(name), true});
    if (!after.empty()) params.push_back({after, false});
    Settings.openWith = program;
    Settings.before = before;
    Settings.after = after;
  } else {
    std::string line = TrimRight(TrimLeft(f.params));
    // An unchanged proposal passes the plain name instead of the quoted text, marked true like the
    // file in mode 1. An edited line goes on as typed, in one piece.
    if (associated && line == proposedLine) {
      params.push_back({std::string(name), true});  // the file as it is named
    } else if (!line.empty()) {
      params.push_back({line, false});
      // Lines for an associated program are not remembered, since they usually hold that one
      // file's name. An emptied line leaves the earlier one in place.
      if (!associated) Settings.parameterLine = line;
    }
  }
  // The file itself as the program: it is in the current directory.
  if (mode == 0 && !associated && !name.empty() && program == name && program.find_first_of(":\\") == std::string::npos)
    program = InCurrentDirectory(program);
  return StartProgram(program, params, sessionType, Settings.related);
}

void ResetExecuteSettings() { Settings = ExecuteSettings{}; }
