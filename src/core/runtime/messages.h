// The program's own numbered messages and the system's texts for return
// codes; the stops for memory exhaustion and internal errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Exit codes of the stops; the normal ways out end with 0.
constexpr int EXIT_OUT_OF_MEMORY = 2;
constexpr int EXIT_INTERNAL_ERROR = 3;

// Binds the program's own message files to the message service (once;
// the readers below call it themselves).
void BindProgramMessages();
// The program's own message file names, by file number (1..3); "" otherwise.
std::string_view OwnMessageFileName(int file);

// A block of at least max(size, 512) bytes, zero-filled; running out of
// memory stops the program ("GetMem()").
std::vector<uint8_t> GetMem(size_t size);
// The same without the 512-byte minimum.
std::vector<uint8_t> GetMemExact(size_t size);

// Committed read/write system memory (zero-filled), owned by the record.
struct SysMemory {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};
// A refused allocation is an internal error ("DosAllocMem()", #1303).
SysMemory SysAlloc(size_t size);
// Freeing a block that holds no memory (never allocated or freed before)
// is an internal error ("DosFreeMem()", #1311).
void SysFree(SysMemory& block);
