// The pick-list of servers behind F2 and F4 of the server fields: the
// known servers of QEV.INI's [Servers] section (mode 0, "NAME, comment"
// lines in the file's order) or the servers the domains report (mode 1:
// this workstation's logon domain, then the [Domains] lines, each asked of
// its controller; sorted by name, domain controllers marked " DC").
#pragma once

#include <string>
#include <vector>

constexpr int SERVERS_KNOWN = 0;
constexpr int SERVERS_OF_DOMAINS = 1;

// One line of the list.
struct ServerEntry {
  std::string type;     // " DC" for a domain controller (mode 1)
  std::string domain;   // the domain the server reports (mode 1)
  std::string name;
  std::string comment;
};

// The entries of a mode as the list shows them (mode 1 asks the domains
// behind "Please Wait...", reporting failures other than a domain without
// a controller, which is passed over quietly).
std::vector<ServerEntry> ServerChooserEntries(int mode);

// text (15 characters, blank-padded) names the server the cursor starts
// on.  0 when a server was chosen: text holds its bare name padded to 15.
// 1 otherwise (message 2118 for an empty list): text is only padded.  A
// listed name that cannot be a server name (too long, a blank or control
// character inside) is refused with a box and the list stays open.
int ServerChooser(std::string& text, int mode);
