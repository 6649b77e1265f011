// Start-up sequence, command-line argument and signals.
#include "core/startup/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/filelist/file_list.h"
#include "core/panel/file_panel.h"
#include "core/runtime/config.h"
#include "core/runtime/exit.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "core/runtime/switches.h"
#include "core/startup/real_servers.h"
#include "fileops/net_hooks.h"
#include "platform/cups/cups_spooler.h"
#include "platform/dos/dos.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/lan/lan.h"
#include "platform/ses/process.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr const char* VERSION_TEXT = "5.0";

void PrintHelp() {
  std::printf(
      "Usage: keldar [DIRECTORY | FILE-PATTERN]\n"
      "\n"
      "%s: a full-screen file manager and LAN domain administration console.\n"
      "\n"
      "  DIRECTORY      start in this directory (C:\\DATA, or a Linux path such as\n"
      "                 /srv/data, taken as the drive whose [Drives] root holds it)\n"
      "  FILE-PATTERN   show only the matching files of the current directory\n"
      "                 (for example *.TXT)\n"
      "  --help         show this text and exit\n"
      "  --version      show the version and exit\n"
      "\n"
      "Configuration: QEV.INI, searched in the current directory, then along\n"
      "DPATH and PATH.  Alt-X ends the program from any screen.\n",
      ProductName.c_str());
}

// Screen lines: a windowed session (every terminal) takes
// Misc/WindowScreenLines; the row count is asked of the terminal.
void ApplyScreenLines() {
  std::string value;
  if (ConfigGet(ConfigText, "Misc", "WindowScreenLines", value, 8, 0)) return;
  int n = std::atoi(value.c_str());
  VIOMODEINFO mode;
  VioGetMode(&mode);
  if (n == mode.row && mode.col == 80) return;
  if (n < 25 || n > 100) n = 25;
  mode.row = static_cast<uint16_t>(n);
  mode.col = 80;
  VioSetMode(&mode);
}

// Break, interrupt and kill: two beeps, then out without a question.
void OnSignal(uint32_t /*signal*/) {
  DosBeep(840, 75);
  DosBeep(640, 150);
  ExitProgram();
}

// The argument names a directory (or something that does not exist, or a
// network root): change to it.  It names existing files: its last component
// becomes panel 1's file mask.
// A Linux path lies on the drive whose [Drives] root holds it, as in the
// path fields of the dialogs.
void ApplyArgument(std::string arg) {
  arg = UpperStr(DosPathFromLinuxForm(arg));
  if (arg.size() >= 4 && (arg.back() == '\\' || arg.back() == '/')) arg.pop_back();
  if (arg.size() >= 2 && arg[1] == ':') {
    DosSetDefaultDisk(static_cast<uint32_t>(arg[0] - 'A' + 1));
  }
  FILESTATUS3 info;
  APIRET rc = DosQueryPathInfo(arg, FIL_STANDARD, info);
  bool isDir = rc == NO_ERROR && (info.attrFile & FILE_DIRECTORY) != 0;
  if (!isDir) {
    HDIR hdir = HDIR_CREATE;
    FILEFINDBUF3 found;
    uint32_t count = 1;
    if (DosFindFirst(arg, &hdir, FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY, found, &count) == NO_ERROR) {
      DosFindClose(hdir);
      size_t cut = arg.find_last_of("\\/:");
      std::string mask = cut == std::string::npos ? arg : arg.substr(cut + 1);
      ListSwitch.fileMask[0] = MaskText(mask.empty() ? "*" : mask);
      return;
    }
  }
  DosSetCurrentDir(arg);  // a failure is ignored
}

// The print servers of their own: the [PrintServers] lines with an ipp://
// address after the comma.  A line that cannot be used is said once.
void StartPrintServers() {
  std::vector<std::string> problems;
  CupsUsePrintServers(ConfigSectionLines(ConfigText, "PrintServers", 256), problems);
  if (problems.empty()) return;
  std::string text;
  for (const std::string& p : problems) text += (text.empty() ? "" : "||") + p;
  OkBox(text, WarnColour);
}

// The LAN service: the embedded domain named by [Net] Database, this
// workstation named by [Net] ComputerName.  A domain that cannot be opened
// leaves the Net screens without a server; the file panel works on.
void StartDomain(const StartupHooks& hooks) {
  LanConfig config;
  ConfigGet(ConfigText, "Net", "Database", config.database, 1024, 0);
  ConfigGet(ConfigText, "Net", "ComputerName", config.computerName, 64, 0);
  ConfigGet(ConfigText, "Net", "IbmlanDirectory", config.ibmlanDirectory, 1024, 0);
  config.database = TrimRight(config.database);
  config.computerName = TrimRight(config.computerName);
  ConfigDriveLines(ConfigText, config.drives);
  std::string message;
  UseEmbeddedDomain();
  APIRET rc = LanInitialise(config, message);
  if (rc != NO_ERROR) {
    ReportError(rc, message.empty() ? "LanInitialise()" : message);
    return;
  }
  std::string realServers;
  StartRealServers(ConfigText, realServers);
  if (!realServers.empty()) message += (message.empty() ? "" : "\n") + realServers;
  // A domain that opened with something to say (the computer name it made
  // from the host name, a database other accounts can read) says it once.
  if (!message.empty()) {
    std::string text;
    for (char c : message) text += c == '\n' ? std::string("||") : std::string(1, c);
    OkBox(text, WarnColour);
  }
  if (hooks.domainStarted != nullptr) hooks.domainStarted();
}

}  // namespace

int KeldarMain(int argc, char** argv, const StartupHooks& hooks) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    PrintHelp();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", ProductName.c_str(), VERSION_TEXT);
    return 0;
  }

  // The signal thread must exist before any other, so that every thread
  // inherits the blocked signals.
  DosSetSignalHandler(OnSignal);

  DeferConfigLoadError(true);
  LoadConfig(CONFIG_FILE_NAME, ConfigText);
  DeferConfigLoadError(false);
  ConfigureDrives(ConfigText);

  if (VioOpenTerminal() != NO_ERROR) {
    const std::string loadError = TakeConfigLoadError();
    if (!loadError.empty()) std::fprintf(stderr, "%s: %s\n", ProductName.c_str(), loadError.c_str());
    std::fprintf(stderr, "%s: %s.\n", ProductName.c_str(), VioTerminalProblem().c_str());
    return 1;
  }
  SaveStartScreen();
  ApplyScreenLines();
  ReadScreenGeometry();

  // The command processor: Misc/COMSPEC, else COMSPEC, else the user's shell.
  if (ConfigGet(ConfigText, "Misc", "COMSPEC", ProgramSwitch.commandProcessor, 300, 0) &&
      GetEnvValue("COMSPEC", ProgramSwitch.commandProcessor) != NO_ERROR &&
      GetEnvValue("SHELL", ProgramSwitch.commandProcessor) != NO_ERROR) {
    ProgramSwitch.commandProcessor = "/bin/sh";
  }

  ShowCursor(false);

  SetupPalette(ConfigGetSwitch(ConfigText, "Misc", "mono") == SWITCH_ON);
  ClearScreen(PanelColour);
  // QEV.INI could not be read before the screen was there to say so.
  const std::string loadError = TakeConfigLoadError();
  if (!loadError.empty()) {
    InfoBox(loadError, PanelColour, 0, 0);
    DosSleep(3000);
    ClearScreen(PanelColour);
  }
  InfoBox("Reading Data...", BoxColour, 0, 0);

  std::string value;
  ProgramSwitch.aclCheck = !ConfigGet(ConfigText, "Misc", "ACLCheck", value, 20, 0) && UpperStr(TrimRight(value)) == "ON";
  ListSwitch.showDirSize = !ConfigGet(ConfigText, "Misc", "ShowDirSize", value, 20, 0) &&
                UpperStr(TrimRight(value)) == "ON";

  StartInput();
  StartPrintServers();
  StartDomain(hooks);

  if (argc > 1) ApplyArgument(argv[1]);

  HLine(1);
  HLine(ScreenRows - 2);
  PushKey(0, KEY_DUMMY - KEY_EXTENDED);  // lets the first pass finish without waiting
  RunFilePanel();
}
