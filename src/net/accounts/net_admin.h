// Execute Net Admin: a line of the NET command language run on a server
// through NetServerAdminCommand (the server's command interpreter, never
// a shell), its text output shown as a list that can be searched, marked
// and printed.  Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The output split into lines at each CR; an LF right after a CR is
// skipped, a lone LF stays part of its line.  The text after the last CR
// is the last line (none when the text ends with CR or CR LF).
std::vector<std::string> SplitAdminOutput(std::string_view output);
// The output column's title: the command, or at most 79 characters of it
// as its beginning, " ... " and its end.
std::string AdminColumnTitle(std::string_view command);

// The output list of one run (the lines of output, target "" for this
// machine); more lines than the list window holds are cut with its
// "list truncated" note.
void NetAdminShowOutput(const std::string& target, const std::string& command, std::string_view output);

// The last command, offered again by the next dialog.
std::string& NetAdminLastCommand();

// The dialog, the output, the dialog again, until Esc in the dialog.
// server is the bare server name, edited in place (CurrentServer).
void NetAdminCommand(std::string& server);
