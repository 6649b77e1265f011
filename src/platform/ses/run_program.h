// Running a program in the program's own terminal: the user's screen is
// shown, the child runs with the terminal as the user had it, and the
// program's screen comes back as it was.  The child's arguments are a
// vector; no shell ever sees them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/ses/session.h"


// program: a bare name, looked up along the host's PATH only (never in the
// current directory); an absolute host path as the environment names one
// ("/bin/sh" from $SHELL); or a program path ("X:\DIR\PROG").  args[i]
// with bit i of pathArgs set is a program path and reaches the child as
// the host file it stands for.  env lists "NAME=value" entries that
// replace or join the inherited environment.  The caller holds the input
// threads; the child gets the terminal's foreground, so its break keys
// reach it and not the program.  Errors: 2 no such program, 5 not
// executable, 193 not a program format the host runs, 206 a name too long
// for the host, the file errors of a path argument.  banner, when given,
// is written on the user's screen before the child starts (printable
// characters only).
APIRET DosRunProgram(std::string_view program, const std::vector<std::string>& args, uint32_t pathArgs,
                     const std::vector<std::string>& env, RESULTCODES& result, std::string_view banner = {});
