// The texts of "NET.MSG": the LAN Server and Requester codes (2100 and up)
// that the domain services and the spooler give, and the logon (UPM)
// codes.  Our own wording.
#include <algorithm>
#include <iterator>

#include "platform/msg/msg.h"

namespace {

// Maps a network return code to a fixed English sentence. The codes and sentences sit in one
// constant table of CodeText entries, and NetMessageText finds an entry by binary search, so the
// table's ascending order is a condition for correct answers and not a matter of style. A code
// with no entry gives nullptr, which leaves the choice of a fallback to the caller. Nothing is
// built or changed at run time, so there is no set-up call, and several threads can look up texts
// at once without a lock.
struct CodeText {
  // The search key. Each code stands once, in ascending order, and a new entry has to go in at its
  // numeric place, whatever its subject. The codes form separate ranges: 2102 to 2505, then 6271
  // to 6276, then 0xFB01 to 0xFB29, which is 64257 to 64297 in decimal. The last range is written
  // in hexadecimal while the UPM numbers beside it are decimal, so number 16 is 0xFB10 and number
  // 25 is 0xFB19. Reading the last two digits as decimal would put a new entry under the wrong
  // code.
  uint32_t rc;
  // Points to a string literal, which lives as long as the program, so the table owns nothing that
  // has to be freed. Each text is a whole sentence with its full stop and without a line end. None
  // holds a "%1" style mark, so there is no place where an insert could go. Texts need not be
  // unique: 2102 and 2138 share the same sentence, so a code cannot be worked out from its text,
  // and a caller that needs the code has to keep it.
  const char* text;
};

// Sorted by code.
constexpr CodeText NET_TEXTS[] = {
    {2102, "The workstation service has not been started."},
    {2103, "The server cannot be located."},
    {2104, "An internal error occurred in the network software."},
    {2105, "The server has no resources left for this request."},
    {2106, "This operation can only be done on a server."},
    {2107, "The device is not connected to a network resource."},
    {2114, "The server service is not started."},
    {2115, "The queue is empty."},
    {2116, "The device or directory does not exist."},
    {2117, "The operation is not valid on a redirected resource."},
    {2118, "The share name is already in use on this server."},
    {2119, "The server is out of the resource requested."},
    {2121, "Too many items were requested."},
    {2122, "The maximum number of users is not valid."},
    {2123, "The buffer is too small for the data."},
    {2127, "A remote network error occurred."},
    {2131, "The network configuration file has an error."},
    {2136, "A general network error occurred."},
    {2137, "The workstation service is in an inconsistent state."},
    {2138, "The workstation service has not been started."},
    {2139, "The requested information is not available."},
    {2140, "An internal error occurred in the domain services."},
    {2141, "The server is not configured for transactions."},
    {2142, "The requested function is not supported by the remote server."},
    {2143, "The event name is not valid."},
    {2144, "The computer name already exists on the network."},
    {2146, "The configuration section cannot be found."},
    {2147, "The configuration entry cannot be found."},
    {2149, "A line in the configuration file is too long."},
    {2150, "The printer queue does not exist."},
    {2151, "The print job does not exist."},
    {2152, "The printer destination cannot be found."},
    {2153, "The printer destination already exists."},
    {2154, "The printer queue already exists."},
    {2155, "No more printer queues can be added."},
    {2156, "No more print jobs can be added."},
    {2157, "No more printer destinations can be added."},
    {2158, "The printer destination is idle and cannot accept this operation."},
    {2159, "The printer destination request is not valid."},
    {2160, "The print processor is not responding."},
    {2161, "The spooler is not running."},
    {2162, "The operation is not valid in the current state of the printer destination."},
    {2163, "The operation is not valid in the current state of the printer queue."},
    {2164, "The operation is not valid in the current state of the print job."},
    {2165, "The spooler has run out of memory."},
    {2166, "The printer driver does not exist."},
    {2167, "The data type is not supported by the print processor."},
    {2168, "The print processor is not installed."},
    {2180, "The service database is locked."},
    {2181, "The service table is full."},
    {2182, "The requested service has already been started."},
    {2183, "The service does not respond to control actions."},
    {2184, "The service has not been started."},
    {2185, "The service name is not valid."},
    {2186, "The service is not responding to the control function."},
    {2187, "The service control is busy."},
    {2188, "The configuration file contains a service program name that is not valid."},
    {2189, "The service cannot be controlled in its present state."},
    {2190, "The service ended abnormally."},
    {2191, "The requested pause or stop is not valid for this service."},
    {2200, "This workstation is already logged on to the network."},
    {2201, "This workstation is not logged on to the network."},
    {2202, "The user name or group name is not valid."},
    {2203, "The password is not valid."},
    {2209, "Logons are paused at the logon server."},
    {2210, "A conflict occurred at the logon server."},
    {2211, "The server is configured without a valid user path."},
    {2212, "An error occurred while loading or running the logon script."},
    {2214, "The logon server was not specified; the computer is logged on standalone."},
    {2215, "The logon server cannot be found."},
    {2216, "A logon domain already exists for this computer."},
    {2217, "The logon server could not validate the logon."},
    {2219, "The security database cannot be found."},
    {2220, "The group name cannot be found."},
    {2221, "The user name cannot be found."},
    {2222, "The access control profile of the resource cannot be found."},
    {2223, "The group already exists."},
    {2224, "The user account already exists."},
    {2225, "The resource permission list already exists."},
    {2226, "This operation is only allowed on the domain controller of the domain."},
    {2227, "The security database has not been started."},
    {2228, "There are too many names in the user accounts database."},
    {2229, "A disk error occurred in the security database."},
    {2230, "The limit of 64 entries per resource was exceeded."},
    {2231, "The user has active sessions or connections; they must end first."},
    {2232, "The parent directory cannot be located."},
    {2233, "The security database cannot grow any further."},
    {2234, "This operation is not allowed on this special group."},
    {2235, "The user is not in the cache of the security database."},
    {2236, "The user already belongs to this group."},
    {2237, "The user does not belong to this group."},
    {2238, "This user account is disabled."},
    {2239, "This user account has expired."},
    {2240, "The user is not allowed to log on from this workstation."},
    {2241, "The user is not allowed to log on at this time."},
    {2242, "The password of this user has expired."},
    {2243, "The password of this user cannot change."},
    {2244, "This password cannot be used now; it was used recently."},
    {2245, "The password does not meet the rules of the domain."},
    {2246, "The password of this user is too recent to change."},
    {2247, "The security database is damaged."},
    {2248, "The security database is already up to date."},
    {2249, "The security database needs to be synchronized."},
    {2250, "The network connection cannot be found."},
    {2251, "The connection type is not valid for this device."},
    {2252, "The device is being shared."},
    {2270, "No computer name is configured for this workstation."},
    {2271, "The messenger service has already been started."},
    {2272, "The messenger service failed to start."},
    {2273, "The message alias cannot be found on the network."},
    {2274, "The message alias has already been forwarded."},
    {2275, "The message alias has been added but is still forwarded."},
    {2276, "The message alias already exists locally."},
    {2277, "The maximum number of added message aliases has been exceeded."},
    {2278, "The computer name cannot be deleted."},
    {2279, "Messages cannot be forwarded back to the same workstation."},
    {2281, "The message server has been paused."},
    {2282, "An error occurred while receiving the message."},
    {2283, "The message alias is in use."},
    {2284, "The messenger service has not been started."},
    {2285, "The name is not on the local computer."},
    {2286, "The forwarded message alias cannot be found on the network."},
    {2287, "The message alias table on the remote station is full."},
    {2288, "Messages for this alias are not being forwarded."},
    {2289, "The broadcast message was cut."},
    {2294, "The device name is not valid."},
    {2295, "A write fault occurred."},
    {2297, "A duplicate message alias exists on the network."},
    {2298, "This message alias will be deleted later."},
    {2299, "The message alias was not deleted from all networks."},
    {2300, "This operation is not supported on computers with multiple networks."},
    {2301, "Directory size limits are not kept on this drive."},  // ---- Access control
    {2302, "The directory does not exist."},  // ---- Access control
    {2304, "The directory has a size limit already."},  // ---- Access control
    {2305, "The limit is below the space the directory uses already."},  // ---- Access control
    {2306, "The directory has no size limit."},  // ---- Access control
    {2310, "The shared resource does not exist."},
    {2311, "The device is not shared."},
    {2312, "A session does not exist with that computer name."},
    {2314, "There is no open file with that identification number."},
    {2315, "A failure occurred while running the remote administration command."},
    {2316, "A failure occurred while opening a remote temporary file."},
    {2317, "The data returned from the remote administration command was cut."},
    {2318, "The device is shared as both a spooled and a non-spooled resource."},
    {2319, "The information in the list of servers may be incomplete."},
    {2320, "The computer is not active in this domain."},
    {2331, "The operation is not valid for this device."},
    {2332, "The device cannot be found."},
    {2333, "The device is not open."},
    {2334, "The device name list is not valid."},
    {2335, "The queue priority is not valid."},
    {2337, "There are no shared communication devices."},
    {2338, "The queue does not exist."},
    {2340, "The list of devices is not valid."},
    {2341, "The device is not valid."},
    {2342, "The device is in use by the spooler."},
    {2343, "The device is in use by another process."},
    {2351, "The computer name is not valid."},
    {2354, "The string or parameter is too long."},
    {2356, "The component name is not valid."},
    {2357, "The type cannot be determined."},
    {2362, "The buffer for the list is too small."},
    {2370, "The profile file is too large."},
    {2371, "The profile has a bad offset."},
    {2372, "The profile could not be cleaned up."},
    {2373, "The profile holds a command that is not known."},
    {2374, "The profile could not be loaded."},
    {2375, "The profile could not be saved."},
    {2377, "The log file is full."},
    {2378, "The log file has changed between reads."},
    {2379, "The log file is damaged."},
    {2380, "The source path cannot be a directory."},
    {2381, "The source path is not valid."},
    {2382, "The destination path is not valid."},
    {2383, "The source and destination paths are on different servers."},
    {2385, "The run server has been paused."},
    {2389, "An error occurred while communicating with the run server."},
    {2391, "An error occurred while starting a background process."},
    {2392, "The shared resource is not connected."},
    {2400, "The network adapter number is not valid."},
    {2401, "There are open files on the connection."},
    {2402, "Active connections still exist."},
    {2403, "The share name or password is not valid."},
    {2404, "The device is being used by an active process and cannot be disconnected."},
    {2405, "The drive letter is in use locally."},
    {2430, "The specified client is already registered for the event."},
    {2431, "The alert table is full."},
    {2432, "There is no such alert."},
    {2433, "The alert recipient is not valid."},
    {2434, "The logon time limit of the user account was exceeded."},
    {2440, "The log file does not contain the requested record number."},
    {2450, "The user accounts database is not configured correctly."},
    {2451, "This operation is not permitted while the logon service is running."},
    {2452, "This operation is not allowed on the last administrative account."},
    {2453, "The domain controller for this domain cannot be found."},
    {2454, "Logon information for this user could not be set."},
    {2455, "The logon service has not been started."},
    {2456, "The user accounts database cannot grow any further."},
    {2460, "The password does not match."},
    {2462, "The server does not exist."},
    {2463, "The session does not exist."},
    {2464, "The connection does not exist."},
    {2465, "The limit of servers was reached."},
    {2466, "The limit of sessions was reached."},
    {2467, "The limit of connections was reached."},
    {2468, "The limit of open files was reached."},
    {2469, "There are no alternate servers registered."},
    {2470, "The request must be sent to a down-level server."},
    {2480, "The UPS service could not be reached."},
    {2500, "The remote program returned an error code that is not valid."},
    {2501, "The program needs more memory than the workstation has."},
    {2502, "The program called a system function that is not supported."},
    {2503, "The remote start of the workstation failed."},
    {2504, "The checksum of the program file does not match."},
    {2505, "No remote boot system is available."},
    // ---- Aliases and applications
    {6271, "An alias of that name already exists in the domain."},
    {6272, "The alias does not exist in the domain."},
    {6273, "The application selector of the user cannot be read."},
    {6274, "An application of that name already exists in the domain."},
    {6275, "The application does not exist in the domain."},
    {6276, "A file of the domain control database is damaged."},
    // The logon (UPM) codes: 0xFB00 + the number of the logon message.
    {0xFB01, "Another logon is already in progress."},  // UPM 1
    {0xFB02, "The type of the remote logon is not valid."},  // UPM 2
    {0xFB03, "The logon service cannot get the memory it needs."},  // UPM 3
    {0xFB04, "A program file needed for the logon cannot be found."},  // UPM 4
    {0xFB05, "The user ID or the password is not valid."},  // UPM 5
    {0xFB06, "A parameter of the logon call is not valid."},  // UPM 6
    {0xFB07, "The authority check of the logon is not valid."},  // UPM 7
    {0xFB08, "The user cancelled the logon."},  // UPM 8
    {0xFB10, "No logon has taken place for this domain."},  // UPM 16
    {0xFB12, "A domain logon is already active."},  // UPM 18
    {0xFB13, "An unexpected error occurred in the logon service."},  // UPM 19
    {0xFB14, "The domain logoff failed; the logon still has active sessions."},  // UPM 20
    {0xFB15, "The local logon failed; another local logon with a profile is active."},  // UPM 21
    {0xFB16, "The domain logon failed; the user ID is already logged on to the domain."},  // UPM 22
    {0xFB17, "The password of the user has expired."},  // UPM 23
    {0xFB18, "The logon failed; the domain controller cannot be reached."},  // UPM 24
    {0xFB19, "The logon or logoff failed; another logon, logoff or network command is in progress."},  // UPM 25
    {0xFB20, "The local logon succeeded, but the password has expired."},  // UPM 32
    {0xFB21, "The local logon failed; the local security service is busy."},  // UPM 33
    {0xFB22, "The local logon failed; the local security service ended unexpectedly."},  // UPM 34
    {0xFB23, "More data is available than the buffer holds."},  // UPM 35
    {0xFB24, "The update failed; more than 16 entries were given."},  // UPM 36
    {0xFB25, "Two or more entries have the same remote name and user ID."},  // UPM 37
    {0xFB26, "The logon database holds the largest number of entries it can."},  // UPM 38
    {0xFB27, "There is not enough disk space for this request."},  // UPM 39
    {0xFB28, "No logon profile exists for this user ID."},  // UPM 40
    {0xFB29, "Logons that are not validated are refused while the server service runs."},  // UPM 41
};

}  // namespace

// Takes the complete code, not the number of a logon message: UPM 5 has to be passed as 0xFB05,
// since a plain 5 is below the first entry and gives nullptr. The result points into constant
// data, so the caller must not free or change it, and it stays valid after later calls. Test it
// for nullptr before using it as a string, because the codes have gaps even inside a range; 2108
// to 2113, for example, have no entry.
const char* NetMessageText(uint32_t rc) {
  // Finds the first entry whose code is not below rc, halving the range at each step. This works
  // only while the table is sorted: an entry out of place could be passed over, and its code would
  // then look unknown although its text is there. The comparison takes the entry first and the
  // plain number second, because lower_bound calls it in that order, and it must stay a strict
  // "less than". With "less or equal" the search for 2221 would stop one entry late, at 2222, and
  // the test below would refuse it.
  auto it = std::lower_bound(std::begin(NET_TEXTS), std::end(NET_TEXTS), rc,
                             [](const CodeText& e, uint32_t v) { return e.rc < v; });
  // The search gives a position even when the code has no entry, so both kinds of miss are sorted
  // out here. A code above the last one, such as 0xFB2A, ends at the end of the table, where there
  // is no entry to read; that is why the end is tested before it->rc. A code in a gap lands on the
  // next higher entry: 2303 stops at 2304, and 0xFB09 stops at 0xFB10. A code below the table,
  // such as 0, stops at 2102. Without the equality test these would return the text of another
  // error.
  if (it == std::end(NET_TEXTS) || it->rc != rc) return nullptr;
  // Here the entry matches exactly. For 0xFB17 the search stops at the entry of UPM 23, the codes
  // are equal, and the sentence about the expired password is returned. The stored pointer is
  // handed out without a copy, so the lookup allocates no memory.
  return it->text;
}
