// Execute: the current file as a program, the program associated with its
// extension (QEV.INI [Ext]), or any program; and the program launcher that
// starts them.
//
// Parameters are kept as pieces: text the user typed or configured, and
// names of files.  A program gets the typed text split into words (blanks
// separate, double quotes group) and each name as one argument of its
// own, whatever characters it holds, as the host's absolute name of the
// file.  The command processor given "/C" gets one command line in which
// every name is quoted for the shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ses/session.h"

struct ParamPiece {
  std::string text;
  bool isName = false;  // a file name: one argument, never split or read by a shell
};
using Params = std::vector<ParamPiece>;

// The [Ext] association of a file name's extension (the text from its last
// '.', key written with the dot): program, arguments before, arguments
// after, separated by commas (missing parts empty).  False when there is
// none.  A ".INF" file without one gets "VIEW.EXE".
struct Association {
  std::string program, before, after;
};
bool AssociationFor(std::string_view fileName, Association& a);

// The parameters as one line, for the user's eyes: the pieces joined by
// blanks, a name holding a blank in double quotes.
std::string ParamsText(const Params& params);
// The arguments a program gets: the words of the text, each name one
// argument marked as a path (the platform hands on the host's name).
std::vector<SESARG> ParamsArguments(const Params& params);
// The same for the command processor: with "/C" (or "/K") first, that
// switch, the rest of the typed text as one piece and the names, which the
// platform joins into one command line, the names quoted for the shell;
// otherwise as ParamsArguments.
std::vector<SESARG> CommandProcessorArguments(const Params& params);

// The launcher.  sessionType: 0 default, 1 full screen, 2 windowed.  A
// name without drive or directory is looked for in the current directory
// and along PATH, unchanged and then with ".EXE", ".COM", ".CMD", ".BAT".
// The program's type comes from its file.  It runs in this terminal with
// the input held and the screen restored afterwards; a return code other
// than 0 is shown.  Errors are shown with the program's name.  On success
// the program joins the program list.  0 or the error's code.
int StartProgram(std::string_view program, const Params& params, int sessionType, bool related);

// The panel's entry point: name "" with mode 0 asks for any program, mode
// 0 runs the file (or its associated program with the file as
// parameter), mode 1 opens the file with its associated program, or the
// last one used so.  0, CANCELLED, or the launcher's code.
int ExecuteCommand(std::string_view name, int mode);

// Forgets the Execute dialog's remembered settings.
void ResetExecuteSettings();
