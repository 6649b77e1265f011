// Sessions and program execution: classifying a program, running one with
// an argument vector and starting one in a "session".
//
// Every program here gets its arguments as a vector, each element one
// argument exactly as given: no shell ever reads a command line built from
// them.  An argument may be a file's program path (SESARG::path): the
// program gets the host's absolute name of that file instead, so it can
// open it, and a name can never pass for an option.  The one exception to
// the vector is explicit: the command processor (COMMAND_PROCESSOR, the
// user's $SHELL, else /bin/sh) given "/C" first gets one command line
// made of the other arguments joined by blanks, each file name in it
// quoted for the shell (QuoteForShell), the typed text as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/system_query.h"
#include "platform/dos/dos.h"

// "The file is not a program the system can run."
constexpr APIRET ERROR_BAD_EXE_FORMAT = 193;

// The program name that stands for the command processor.
inline constexpr std::string_view COMMAND_PROCESSOR = "CMD.EXE";

// DosQueryAppType flags (platform/dos/system_query.h).  A program of this
// system is a terminal program: window compatible.

// Classifies a program by its file, never by its name: a regular file with
// execute permission whose first bytes are a binary's (ELF) or "#!" is
// window compatible; an executable text file without "#!" is a shell
// script as well.  2 or 3 when it does not exist, 5 for a directory or a
// file without execute permission, 193 for an executable file that is not
// a program (an unknown binary format).  COMMAND_PROCESSOR is window
// compatible.
APIRET DosQueryAppType(std::string_view program, uint32_t* flags);

// How a program ended.
constexpr uint32_t TC_EXIT = 0;         // codeResult is its exit code
constexpr uint32_t TC_KILLPROCESS = 3;  // codeResult is the signal that ended it
struct RESULTCODES {
  uint32_t codeTerminate = TC_EXIT;
  uint32_t codeResult = 0;
};

struct SESARG {
  std::string text;
  bool path = false;  // text is a program path of an existing entry
};

// Runs program (a program path, or COMMAND_PROCESSOR) with args as its
// arguments, in the current directory of the default drive, with the
// environment inherited, and waits for it.  The child has the terminal's
// standard handles and the signal handling of a fresh program; the break
// and interrupt signals do not reach this program while it runs.  Returns
// 0 once the program ran (result says how it ended), or why it could not
// be started (2 not found, 5 not executable, 193, 8; the path arguments'
// resolver codes).
APIRET DosExecPgm(std::string_view program, const std::vector<SESARG>& args, RESULTCODES& result);

// Session types of STARTDATA.
constexpr uint16_t SSF_TYPE_DEFAULT = 0;
constexpr uint16_t SSF_TYPE_FULLSCREEN = 1;
constexpr uint16_t SSF_TYPE_WINDOWABLEVIO = 2;
constexpr uint16_t SSF_TYPE_PM = 3;
constexpr uint16_t SSF_TYPE_VDM = 4;
constexpr uint16_t SSF_TYPE_WINDOWEDVDM = 7;
constexpr uint16_t SSF_TYPE_WIN_SEAMLESS = 14;

struct STARTDATA {
  uint16_t related = 0;
  uint16_t fgBg = 0;
  std::string pgmTitle;
  std::string pgmName;             // a program path, or COMMAND_PROCESSOR
  std::vector<SESARG> args;        // one element per argument
  uint16_t inheritOpt = 1;
  uint16_t sessionType = SSF_TYPE_DEFAULT;
};

// Starts a session.  Every session type runs in this terminal: the screen
// is left (the terminal's own modes restored), the program runs as
// DosExecPgm runs it, and the screen is taken back and repainted.  The
// caller holds the input threads around the call.  Returns as DosExecPgm.
APIRET DosStartSession(const STARTDATA& sd, RESULTCODES& result);

// name in single quotes for a POSIX shell, each quote inside written as
// '\''.  The shell reads the result back as exactly name.
std::string QuoteForShell(std::string_view name);
