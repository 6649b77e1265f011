// The program's own numbered messages and the system's texts for return
// codes; the stops for memory exhaustion and internal errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// Message files of the program: 1 logon messages, 2 program messages,
// 3 NetBIOS messages.
constexpr int MSG_FILE_UPM = 1;
constexpr int MSG_FILE_PROGRAM = 2;
constexpr int MSG_FILE_NETBIOS = 3;

APIRET GetOwnMessage(int number, std::string& text, size_t size, int file);
// Shows program message `number` (with extraText as a first line) in an OK
// box; attr 0 = the error colour.  Returns the key.
int ShowMessage(int number, std::string_view extraText, uint8_t attr);
// The system's text for a return code; "Error: " and the number when none.
std::string ErrorText(APIRET rc);
[[noreturn]] void OutOfMemory(std::string_view text);
[[noreturn]] void InternalError(std::string_view text);
