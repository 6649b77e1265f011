// Message retrieval of the platform: numbered texts of message files.
//
// Two kinds of message files answer: the system's files "OSO001.MSG"
// (texts of the operating system's return codes) and "NET.MSG" (texts of
// the LAN Server and Requester codes), which this service holds itself and
// finds by their file name wherever the caller found them; and message
// files a program binds to itself at start, found by their exact name.
//
// A retrieved text ends with CR LF, as the old service delivers it; "%1" to
// "%9" in a text are replaced by the inserts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

constexpr APIRET ERROR_MR_MSG_TOO_LONG = 316;     // text cut to the buffer size
constexpr APIRET ERROR_MR_MID_NOT_FOUND = 317;    // no message with that number
constexpr APIRET ERROR_MR_UN_ACC_MSGF = 318;      // no such message file
constexpr APIRET ERROR_MR_INV_MSGF_FORMAT = 319;
constexpr APIRET ERROR_MR_INV_IVCOUNT = 320;      // more than 9 inserts
constexpr APIRET ERROR_MR_UN_PERFORM = 321;

// One message of a bound file: number, class letter ('E', 'W', 'I', ...)
// and text ('|' is the program's own line break and stays as it is).
struct MessageEntry {
  uint32_t number;
  char msgClass;
  const char* text;
};

// Binds a program's message file: entries must outlive the program (tables
// compiled into it).  A second bind of the same name replaces the first.
void DosBindMessageFile(std::string_view fileName, const MessageEntry* entries, size_t count);

// Retrieves message `number` of `file` into text with the inserts applied.
// size is the caller's buffer size: a longer text is cut to size bytes and
// ERROR_MR_MSG_TOO_LONG returned.  On any other failure text is empty.
APIRET DosGetMessage(const std::vector<std::string>& inserts, std::string& text, size_t size,
                     uint32_t number, std::string_view file);

// The platform's own texts (no CR LF), nullptr when the code has none.
// Exposed so that tests can check that every code has its text.
const char* SystemMessageText(uint32_t rc);   // "OSO001.MSG"
const char* NetMessageText(uint32_t rc);      // "NET.MSG"
