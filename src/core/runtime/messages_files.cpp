// The program's own message files, compiled into the program and bound to
// the platform's message service on first use: "QEVMSG.MSG" (the program's
// conditions), "UPMQEV.MSG" (logon interface codes) and "NB.MSG" (NetBIOS
// codes, 1000 + the NetBIOS return code).
#include <iterator>
#include <mutex>

#include "core/runtime/messages.h"
#include "platform/msg/msg.h"

namespace {

// Numbers 2084 to 2100 and 2109 belong to the component but no screen
// shows them; they are kept empty so that the file covers its range.
constexpr MessageEntry QEV_MESSAGES[] = {
    {2084, 'E', ""}, {2085, 'E', ""}, {2086, 'E', ""}, {2087, 'E', ""}, {2088, 'E', ""},
    {2089, 'E', ""}, {2090, 'E', ""}, {2091, 'E', ""}, {2092, 'E', ""}, {2093, 'E', ""},
    {2094, 'E', ""}, {2095, 'E', ""}, {2096, 'E', ""}, {2097, 'E', ""}, {2098, 'E', ""},
    {2099, 'E', ""}, {2100, 'E', ""},
    {2101, 'E', " Logon successful"},
    {2102, 'E', " Logoff successful"},
    {2103, 'E', " Access profiles for external resources not supported"},
    {2104, 'E', " No entries selected"},
    {2105, 'E', " Can't set application selector for DOS-Requestor"},
    {2106, 'E', " Cannot perform tree copy !||target directory belongs to the source directory"},
    {2107, 'E', " No file matches condition(s)"},
    {2108, 'E', " Resultlist empty|| Leaving FileFind mode"},
    {2109, 'E', ""},
    {2110, 'E', " Array for file data exhausted"},
    {2111, 'E', " Directory no longer valid"},
    {2112, 'E', " No Extended Attributes related"},
    {2113, 'E', " Zero Length File"},
    {2114, 'E', " String not found"},
    {2115, 'E', " Marker not set"},
    {2116, 'E', " Target is no directory"},
    {2117, 'E', " No unassigned drive available"},
    {2118, 'E', " No list entries available"},
    {2119, 'E', " Directory already exists"},
    {2120, 'E', " Digits (0-9) are not allowed as first character"},
    {2121, 'E', " ||Editing of external alias definitions not supported since LS 4.0"},
    {2122, 'E', " ||Quick Format || Current drive must be A: or B:"},
    {2123, 'E', " Message text not found"},
    {2124, 'E', " Requested data not available"},
    {2125, 'E', " Password mismatch"},
    {2126, 'E', " Multiple drive assignments only valid for file aliases"},
};

// Numbers run from 1 to 41 without a gap: codes that have no text, such as 9 to 15, keep a row
// with an empty string. The table is complete at compile time, so it is bound as it stands, while
// the NetBIOS file has to be filled in first.
constexpr MessageEntry UPM_MESSAGES[] = {
    {1, 'E', " Another logon is in process"},
    {2, 'E', " Bad remote type"},
    {3, 'E', " Cannot allocate required memory"},
    {4, 'E', " An execute file could not be found"},
    {5, 'E', " User not logged, failed security clearance"},
    {6, 'E', " A parameter passed was invalid"},
    {7, 'E', " Authcheck was not valid"},
    {8, 'E', " User has canceled from logon panel"},
    {9, 'E', ""}, {10, 'E', ""}, {11, 'E', ""}, {12, 'E', ""}, {13, 'E', ""}, {14, 'E', ""},
    {15, 'E', ""},
    {16, 'E', "A logon has not occured for this domain"},
    {17, 'E', ""},
    {18, 'E', "A domain logon is currently active"},
    {19, 'E', "An unexpected system error occured||Using Requester 4.0 it could also mean:||"
              "the domain logon has active sessions"},
    {20, 'E', "The domain logoff failed, the domain logon has active sessions"},
    {21, 'E', "The local logon failed, a local logon with a user logon profile is active"},
    {22, 'E', "The domain logon failed, the userid is already logged on the domain"},
    {23, 'E', "The users password is expired"},
    {24, 'E', "The logon failed, the remote node could not be contacted"},
    {25, 'E', "The domain logon or logoff failed, a domain logon, logoff or net command is in process"},
    {26, 'E', ""}, {27, 'E', ""}, {28, 'E', ""}, {29, 'E', ""}, {30, 'E', ""}, {31, 'E', ""},
    {32, 'E', "The local logon succeeded, the users password is expired"},
    {33, 'E', "The local logon failed, the local security was busy"},
    {34, 'E', "The local logon failed. Local security has terminated unexpectedly"},
    {35, 'E', "More data is available, the buffer provided is not large enough"},
    {36, 'E', "Update failed, the input buffer contains more than 16 entries"},
    {37, 'E', "Two or more entries with the same remote name and userid were detected"},
    {38, 'E', "Database contains maximum number of entries"},
    {39, 'E', "Insufficient disk space was available to process this request"},
    {40, 'E', "Did not find user logon profile for userid"},
    {41, 'E', "Non validated Lan Server logons are not allowed with server service started"},
};

// NetBIOS texts by return code; the file holds 1001..1254 with the other
// numbers empty.
struct NbText {
  // The full message number, 1000 already added: NetBIOS return code 5 stands here as 1005. It
  // must lie within NB_FIRST..NB_LAST, because BuildNbFile turns it into an array index without a
  // range check.
  int number;
  // Points at a string literal, which lives as long as the program, so the text stays valid after
  // it is handed to NbMessages.
  const char* text;
};
// Only the codes that have a text are listed; gaps such as 1004 and 1016 end up as empty messages.
// Rows are placed by their number, so their order here does not matter, and if a number stood
// twice the later row would win.
constexpr NbText NB_TEXTS[] = {
    {1001, "illegal buffer length"},
    {1002, "Invalid data area was returned"},
    {1003, "Invalid command"},
    {1005, "Command timed out"},
    {1006, "Message incomplete"},
    {1007, "Data for one or more SEND type NO.ACK commands was not received"},
    {1008, "illegal local session number"},
    {1009, "No resource available"},
    {1010, "Session closed"},
    {1011, "Command canceled"},
    {1012, "Message segment specified is not logical"},
    {1013, "Duplicate name in local name table"},
    {1014, "Name table full"},
    {1015, "Command was completed, name has active session and is now deregistered"},
    {1017, "Local session table full"},
    {1018, "Session open rejected"},
    {1019, "illegal name number"},
    {1020, "Cannot find name called or no answer"},
    {1021, "Name not found or cannot specify \"*\" or null"},
    {1022, "Name in use on remote NETBIOS"},
    {1023, "Name deleted"},
    {1024, "Session ended abnormally"},
    {1025, "Name conflict detected"},
    {1033, "Interface busy"},
    {1034, "To many commands pending"},
    {1035, "Referencing invalid adapter number"},
    {1036, "Command completed while cancel occurring"},
    {1038, "Command not valid to cancel"},
    {1048, "Name defined by another environment"},
    {1052, "Undefined environment"},
    {1053, "Operating systems's resources exhausted"},
    {1054, "Maximum number of application programs was exceeded"},
    {1055, "No SAPs available for Netbios"},
    {1056, "Requested resources not available (Sessions , NCBs or Names )"},
    {1064, "Unexpected OS/2 error detected"},
    {1247, "Error on implicit DIR.INITIALIZE"},
};

// First number of the file and also the index base: message n sits at n - NB_FIRST.
constexpr int NB_FIRST = 1001;
// The last number counts as well, hence the + 1 in the array size: 1254 - 1001 + 1 = 254 entries.
constexpr int NB_LAST = 1254;
// Filled at run time by BuildNbFile, so unlike the other two tables it cannot be constexpr. Until
// BindProgramMessages has run, its entries carry no message numbers.
MessageEntry NbMessages[NB_LAST - NB_FIRST + 1];

// Expands the short list into the full range in two passes: first an empty message for every
// number, then the known texts on top. The order matters, since the first pass overwrites whole
// entries and would wipe texts set before it.
void BuildNbFile() {
  // Gives the gaps their number and the same 'E' as the rows of the other tables; otherwise an
  // unlisted code would sit in the file as number 0.
  for (int n = NB_FIRST; n <= NB_LAST; ++n)
    NbMessages[n - NB_FIRST] = MessageEntry{static_cast<uint32_t>(n), 'E', ""};
  // Replaces the text alone, keeping the number and 'E' from the first pass. Number 1247, for
  // example, goes to index 1247 - 1001 = 246.
  for (const NbText& t : NB_TEXTS) NbMessages[t.number - NB_FIRST].text = t.text;
}

}  // namespace

// GetOwnMessage calls this before each lookup, so no start-up step has to do it.
void BindProgramMessages() {
  // If several threads ask for their first message together, one does the binding and the others
  // wait until it has finished, so none looks up a half-built table. Later calls pass straight
  // through.
  static std::once_flag bound;
  std::call_once(bound, [] {
    // Has to come before NbMessages is bound below, so that the message service receives finished
    // entries.
    BuildNbFile();
    // The name comes from the same function that GetOwnMessage uses for its lookup, so the bound
    // name and the requested name cannot drift apart. std::size takes the count from the table, so
    // added rows are included without further change.
    DosBindMessageFile(OwnMessageFileName(MSG_FILE_UPM), UPM_MESSAGES, std::size(UPM_MESSAGES));
    DosBindMessageFile(OwnMessageFileName(MSG_FILE_PROGRAM), QEV_MESSAGES, std::size(QEV_MESSAGES));
    // Passes all 254 entries, the empty ones included.
    DosBindMessageFile(OwnMessageFileName(MSG_FILE_NETBIOS), NbMessages, std::size(NbMessages));
  });
}

// The views refer to string literals and stay valid for the whole run, so callers may keep them.
std::string_view OwnMessageFileName(int file) {
  switch (file) {
    case MSG_FILE_UPM: return "UPMQEV.MSG";
    case MSG_FILE_PROGRAM: return "QEVMSG.MSG";
    case MSG_FILE_NETBIOS: return "NB.MSG";
    // An unknown number such as 0 or 4 gives an empty name; GetOwnMessage then asks for "?"
    // instead.
    default: return "";
  }
}
