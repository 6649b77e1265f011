// The editor command, Edit file, and the programs the panel runs on the
// user's screen: the editor and the command processor.
#include <sstream>

#include "core/runtime/config.h"
#include "core/runtime/exit.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "core/runtime/switches.h"
#include "platform/ses/run_program.h"
#include "system/system_box.h"
#include "system/system_tools.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

// Finds out which editor to use and runs it, other programs or the command processor on the user's
// screen. The command is kept in Editor: DetermineEditor fills it once, SpecifyEditor lets the
// user replace it, and ForgetEditor makes the next call search again. EditFile splits that command
// into words, appends the full file name and passes the result to RunOnUserScreen, which
// StartProgram also uses. Input is held while a program runs and released before any message box
// opens.
EditorCommand Editor;
int LastSessionType = 0;

namespace {

// Only files larger than this many bytes bring up the question; one of exactly 500000 is loaded
// without it.
constexpr uint64_t EDIT_ASK_SIZE = 500000;
constexpr int SPECIFY_SHOWN = 30;

// A value that would be the editor command: too long is reported and
// ignored, never cut into another program's name.
bool Fits(const std::string& value, std::string_view source) {
  if (value.size() <= EDITOR_COMMAND_MAX) return true;
  ReportError(ERROR_FILENAME_EXCED_RANGE, std::string(source) + ": editor command too long, ignored");
  return false;
}

bool NonBlank(const std::string& s) { return s.find_first_not_of(' ') != std::string::npos; }

// Makes a name absolute so that it does not depend on the current directory. Surrounding quotes
// are dropped, and names with a drive letter or a leading "\\" are returned as they are. With
// drive 4 current in WORK, "A.TXT" becomes "D:\WORK\A.TXT" and "\A.TXT" becomes "D:\A.TXT".
std::string FullPath(std::string name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.size() >= 2 && name[1] == ':') return name;
  if (name.starts_with("\\\\")) return name;
  uint32_t drive = 0, map = 0;
  DosQueryCurrentDisk(&drive, &map);
  std::string root = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
  if (!name.empty() && name[0] == '\\') return root + name.substr(1);
  std::string dir;
  DosQueryCurrentDir(0, dir);
  // In the root directory dir is empty, and no second backslash may follow the one that root ends
  // with.
  return root + (dir.empty() ? "" : dir + "\\") + name;
}

}  // namespace

// The first usable source wins: QEVEDIT, the [Editor] section, VISUAL, EDITOR, then a program
// named "editor" on PATH, and finally "vi". An overlong value is reported and the search goes on,
// so a nonzero result can come with a usable editor; it tells only that a value was skipped.
int DetermineEditor() {
  if (Editor.known) return 0;
  std::string value;
  int rc = 0;
  if (GetEnvValue("QEVEDIT", value) == NO_ERROR && NonBlank(value)) {
    if (Fits(value, "QEVEDIT")) {
      Editor = {value, true};
      return 0;
    }
    rc = ERROR_FILENAME_EXCED_RANGE;
  }
  if (!ConfigGet(ConfigText, "Editor", "", value, 4096, 1) && NonBlank(value)) {
    if (Fits(value, "[Editor]")) {
      Editor = {value, true};
      return rc;
    }
    rc = ERROR_FILENAME_EXCED_RANGE;
  }
  for (const char* env : {"VISUAL", "EDITOR"}) {
    if (GetEnvValue(env, value) == NO_ERROR && NonBlank(value)) {
      if (Fits(value, env)) {
        Editor = {value, true};
        return rc;
      }
      rc = ERROR_FILENAME_EXCED_RANGE;
    }
  }
  std::string found;
  constexpr uint32_t HOW = SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS;
  // "vi" is taken without a search, so Editor is always known on return. If it does not exist, the
  // error appears when it is started.
  Editor = {DosSearchPath(HOW, "PATH", "editor", found) == NO_ERROR ? "editor" : "vi", true};
  return rc;
}

void ForgetEditor() { Editor = EditorCommand{}; }

// Splits at white space and takes the session switches out wherever they stand, in either case;
// the last one wins. "q.exe /fs -n" gives the words "q.exe" and "-n" with session type 1.
std::vector<std::string> EditorWords(std::string_view command, int& sessionType) {
  sessionType = 0;
  std::vector<std::string> words;
  std::istringstream in{std::string(command)};
  std::string w;
  while (in >> w) {
    std::string up = UpperStr(w);
    if (up == "/FS") sessionType = 1;
    else if (up == "/WIN") sessionType = 2;
    else if (up == "/PM") sessionType = 3;
    else words.push_back(w);
  }
  return words;
}

int SpecifyEditor() {
  if (!Editor.known) {
    std::string value;
    // Only QEVEDIT is looked up to fill the field. The other sources of DetermineEditor are not
    // consulted, so the field may open empty.
    if (GetEnvValue("QEVEDIT", value) == NO_ERROR && value.size() <= EDITOR_COMMAND_MAX) Editor = {value, true};
  }
  // The whole command is edited (30 columns shown), and as typed: host
  // program names are case-sensitive.
  std::string field = Editor.command;
  // The field has a fixed length, so the command is padded with blanks; TrimRight takes them off
  // again when it is stored.
  field.resize(EDITOR_COMMAND_MAX, ' ');
  WindowPtr w = OpenSystemBox("Specify Editor", 74, 15, MakeButtons(BTN_SET_EXECUTE_CANCEL, BTN_EXECUTE, 4, 0, 0));
  DialogBegin(DialogFieldColour(), DialogActiveColour(), w->buttons.get(), nullptr);
  WinWrite(w.get(), "Name: ", 3, 4, BoxColour);
  WinField(w.get(), field, 3, 10, "@S" + std::to_string(SPECIFY_SHOWN));
  WinWrite(w.get(), "** You can specify editor's name and sessiontype in the environment **", 6, 2, BoxColour);
  WinWrite(w.get(), "Example : SET QEVEDIT=Q.EXE {/FS, /WIN, /PM}", 8, 4, BoxColour);
  int key = DialogRun(1);
  DialogEnd();
  WinClose(w.get(), WIN_RESTORE_SCREEN);
  if (key != KEY_ENTER) return CANCELLED;
  // An emptied field is stored as a known, empty command. EditFile then reports that the file was
  // not found until another command is given or ForgetEditor is called.
  Editor = {TrimRight(field), true};
  return 0;
}

// argv[0] is the program and the rest its arguments. Bit i of pathArgs belongs to argument i, not
// counting the program. Only a failed start is returned as an error; a signal or a nonzero exit
// code is shown in a box, and the result is still 0.
int RunOnUserScreen(const std::vector<std::string>& argv, uint32_t pathArgs, std::string_view errorText) {
  if (argv.empty()) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> args(argv.begin() + 1, argv.end());
  RESULTCODES result;
  HoldInput();
  APIRET rc = DosRunProgram(argv[0], args, pathArgs, {}, result);
  ReleaseInput();
  if (rc != NO_ERROR) {
    ReportError(rc, errorText.empty() ? std::string_view(argv[0]) : errorText);
    return static_cast<int>(rc);
  }
  if (result.codeTerminate != 0 || result.codeResult != 0) {
    std::string how = result.codeTerminate != 0 ? "ended by signal " : "ended with exit code ";
    OkBox(FitPath(argv[0], 60) + "||" + how + std::to_string(result.codeResult), WarnColour);
  }
  return 0;
}

int StartProgram(std::string_view program, std::string_view parameters, int sessionType) {
  LastSessionType = sessionType;
  const std::string title = ProductName + "  : " + std::string(program);
  std::string found(program);
  // A name with a drive, path or extension is used as given. A bare name is searched for, first
  // without an extension and then with each one in turn, so "q" is tried before "q.EXE".
  if (program.find_first_of(":.\\/") == std::string_view::npos) {
    constexpr uint32_t HOW = SEARCH_CUR_DIRECTORY | SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS;
    APIRET rc = ERROR_FILE_NOT_FOUND;
    for (const char* ext : {"", ".EXE", ".COM", ".CMD", ".BAT"}) {
      rc = DosSearchPath(HOW, "PATH", std::string(program) + ext, found);
      if (rc == NO_ERROR) break;
    }
    // rc is that of the last extension tried, since each search overwrites the one before.
    if (rc != NO_ERROR) {
      ReportError(rc, title);
      return static_cast<int>(rc);
    }
  }
  std::vector<std::string> argv = {found};
  std::istringstream words{std::string(parameters)};
  for (std::string w; words >> w;) argv.push_back(w);
  return RunOnUserScreen(argv, 0, title);
}

int EditFile(std::string_view name, uint64_t size) {
  if (name.empty()) return -1;
  if (size > EDIT_ASK_SIZE && MessageBox("Filesize greater than 500 KB||Continue loading ?", 'N', BoxColour, 1) != 'Y')
    return CANCELLED;
  // The result can be ignored, because Editor holds a command afterwards even when a source was
  // skipped.
  DetermineEditor();
  int session = 0;
  std::vector<std::string> argv = EditorWords(Editor.command, session);
  if (argv.empty()) {
    ReportError(ERROR_FILE_NOT_FOUND, "Editor");
    return ERROR_FILE_NOT_FOUND;
  }
  argv.push_back(FullPath(std::string(name)));
  // Marks the file name, the last argument, as a path. For "vi", "-n" and the file, argv has 3
  // entries, the file is argument 1 and the mask is 2.
  return RunOnUserScreen(argv, 1u << (argv.size() - 2));
}

int CommandProcessor() {
  const std::string shell = ProgramSwitch.commandProcessor.empty() ? "/bin/sh" : ProgramSwitch.commandProcessor;
  std::string prompt;
  GetEnvValue("PROMPT", prompt);
  RESULTCODES result;
  HoldInput();
  // The shell gets the user's own PROMPT with the product name in front. Unlike in
  // RunOnUserScreen, its exit code is not shown.
  APIRET rc = DosRunProgram(shell, {}, 0, {"PROMPT=" + ProductName + " " + prompt}, result, "[ RETURN WITH EXIT ]");
  ReleaseInput();
  if (rc != NO_ERROR) ReportError(rc, "DosExecPgm( " + shell + " )");
  return static_cast<int>(rc);
}
