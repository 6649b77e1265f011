// What the system information and file information boxes show of the
// host: the kernel's version, the terminal's character set, swap in use,
// and the application type of a program file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// The running kernel's version ("6.1.0-13-amd64" gives 6 and 1).
APIRET DosQueryKernelLevel(uint32_t* major, uint32_t* minor);
// The character set the terminal is driven with ("UTF-8"), from the
// process's locale.
APIRET DosQueryTerminalCharset(std::string& name);
// Bytes of swap in use over every swap area of the kernel's swap list; 0
// when there is none.
APIRET DosQuerySwapInUse(uint64_t* bytes);

// Application type flags (DosQueryFileAppType here, DosQueryAppType of the
// process services).
constexpr uint32_t FAPPTYP_NOTSPEC = 0x0000;
constexpr uint32_t FAPPTYP_NOTWINDOWCOMPAT = 0x0001;
constexpr uint32_t FAPPTYP_WINDOWCOMPAT = 0x0002;
constexpr uint32_t FAPPTYP_WINDOWAPI = 0x0003;
constexpr uint32_t FAPPTYP_DLL = 0x0010;
constexpr uint32_t FAPPTYP_DOS = 0x0020;
constexpr uint32_t FAPPTYP_32BIT = 0x4000;
// A text file run by /bin/sh (executable, neither a binary nor "#!").
constexpr uint32_t FAPPTYP_SHELLSCRIPT = 0x0800;
// What kind of program a file is, for the information boxes: an
// executable or a script is a terminal (window-compatible) program, a
// shared library a dynamic-link module, a 32-bit executable also " 32-Bit",
// an MZ file a DOS program; any other file has no flags.  Errors as for
// opening the file.  (Whether a program can be started is the process
// services' DosQueryAppType.)
APIRET DosQueryFileAppType(std::string_view path, uint32_t* flags);

// The program's own directories as program paths: the directory of the
// running binary, then the data directory of an installed program (the
// binary's "..\share\keldar").  Directories that do not exist are left out.
APIRET DosQueryProgramDirectories(std::vector<std::string>& dirs);
