// The system's windows: system information, file and directory
// information, the disk space monitor, the help viewer, the editor, and
// the programs started from the panel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Information boxes ---------------------------------------------------------
// The "System-Info" box.
int SystemInfo();
// The text of the box ("System-Info||..."), for the box and its tests.
std::string SystemInfoText();
// The swap space: the allocated size of SWAPPER.DAT in [Misc] SwapPath when
// that is set, else the swap in use on the host; 0 when neither is known.
uint64_t SwapperSize();
// "Extended File Info" of a file or directory: 0 or the error (shown).
int ExtendedFileInfo(std::string_view path);
// The lines of that box (empty on an error, rc set).
std::vector<std::string> ExtendedFileInfoLines(std::string_view path, uint32_t& rc);
// "Full Path:" and the EA size of a directory (Z in the tree and in space
// management); eaSize 0 or 4 means none.
void DirectoryInfo(std::string_view path, uint32_t eaSize);

// ---- Disk space monitor --------------------------------------------------------
struct DiskMonitorState {
  uint32_t cycle = 5;   // seconds between refreshes
};
extern DiskMonitorState DiskMonitor;
// The next cycle after "+" (up) or "-".
uint32_t NextCycle(uint32_t cycle, bool up);
int DiskSpaceMonitor();

// ---- Help ----------------------------------------------------------------------
// The help file's name, as searched for.
inline constexpr const char* HELP_FILE_NAME = "KELDAR.HLP";
// Where the help file is found besides DPATH and PATH: the installed data
// directory and the directory of the binary (program paths), set at start.
extern std::vector<std::string> HelpDirectories;
// Splits the file's bytes into lines: a CR or LF ends a line (CR LF and
// LF CR count once), lines longer than 128 characters are split, NUL bytes
// show as blanks.
std::vector<std::string> SplitHelpLines(std::string_view bytes);
// The index of the next line after from (wrapping) that holds text in any
// letter case; -1 when none does.
int FindHelpLine(const std::vector<std::string>& lines, int from, std::string_view text);
int HelpViewer();

// ---- Editor and programs ---------------------------------------------------------
// The editor command for the run: QEVEDIT, else the first [Editor] line,
// else $VISUAL, then $EDITOR, then "editor" or "vi" on PATH.  The words
// /FS, /WIN and /PM select the session type and are not passed on.
struct EditorCommand {
  std::string command;        // as given, at most EDITOR_COMMAND_MAX characters
  bool known = false;
};
constexpr size_t EDITOR_COMMAND_MAX = 259;
extern EditorCommand Editor;
// Determines the command when not known yet: 0, or 206 when the value that
// would be taken is too long (reported, ignored).
int DetermineEditor();
// The command's program and arguments (session words dropped) and its
// session type (0 default, 1 /FS, 2 /WIN, 3 /PM).
std::vector<std::string> EditorWords(std::string_view command, int& sessionType);
int SpecifyEditor();
// Edits the file: name as the panel gives it (in double quotes when it
// holds a blank), size its bytes.  0, CANCELLED, or the error (shown).
int EditFile(std::string_view name, uint64_t size);
void ForgetEditor();
// The command processor ($SHELL) in the program's own terminal.
int CommandProcessor();
// Starts a program the user named, with its parameters (split at blanks;
// no shell sees them).  A name without ':', '.', '\' and '/' is looked up
// in the current directory and along PATH, as it stands and then with
// ".EXE", ".COM", ".CMD" and ".BAT"; a script of any of these runs itself.
// sessionType (0 default, 1 full screen, 2 windowed, 3 PM) is kept in
// LastSessionType: every program runs in the program's terminal.  0, or
// the error (shown with the session title).
int StartProgram(std::string_view program, std::string_view parameters, int sessionType);
extern int LastSessionType;
// Runs argv (argv[0] the program) on the user's screen and takes the
// screen back; bit i of pathArgs marks argv[i + 1] as a program path.  0,
// or the error (shown with errorText, else the program's name).  A
// non-zero exit of the program is told in a box.
int RunOnUserScreen(const std::vector<std::string>& argv, uint32_t pathArgs, std::string_view errorText = {});
