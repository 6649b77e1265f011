// The server prompt of the Manage commands: one field holding
// CurrentServer, F2 for the known servers and F4 for the servers of the
// domains.
#pragma once

#include <string>
#include <string_view>

// Edits CurrentServer in a box titled `title` (trailing blanks removed
// afterwards, whatever the ending).  A server picked with F2 or F4 ends
// the prompt as Enter does.  0, or CANCELLED after Esc.
int ServerPrompt(std::string_view title);

// The prompt of a Manage loop: ServerPrompt, then the nickname look-up of
// CurrentServer whatever the prompt returned.  0 with the target ("\\NAME"
// or "" for this workstation); CANCELLED after Esc.  A name that cannot be
// a server's is reported and the prompt comes back with it.
int PromptForTarget(std::string_view title, std::string& target);
