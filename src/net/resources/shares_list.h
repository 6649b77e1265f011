// The shared resources (netnames) of a server: the list with types, use
// counts, rights and paths; adding a share with the panel entry's path as
// its server sees it; stopping a share; a share's connections; and the
// chooser of a server's netnames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/net_screen.h"

struct ShareRow {
  std::string netname, type, rights, shortPath, path, remark;
  int32_t uses = 0, maxUses = -1;
};
struct SharesScreen : NetScreen<ShareRow> {
  std::string entryPath;
};
// 0 netname, 1 type, 2 uses, 3 resource path; kept for the run.
extern int ShareSortMode;
// A netname the server can take: 1 to 12 characters, no blanks, control
// characters or characters that end a path component.
bool ValidNetname(std::string_view name);
// The path cut to width for the "Path/Queue" column: its start, "...",
// and its end.
std::string ShortPath(std::string_view path, size_t width);

void SharesSetUp(SharesScreen& s, std::string_view server, std::string_view entryPath);
bool SharesOpen(SharesScreen& s);
APIRET SharesList(std::string_view server, std::string_view entryPath);
// 0 after a share was added, CANCELLED after Esc, or the code that kept
// the dialog from opening (the entry path could not be resolved).
// added receives the new share's netname.
APIRET AddShareDialog(std::string_view server, std::string_view entryPath, std::string* added = nullptr);
// 0 with the chosen netname, CANCELLED, or the enumeration's code.
APIRET NetnameChooser(std::string_view server, std::string& netname);
