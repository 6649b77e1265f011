// The pick-list of a computer's print queues, each with the printer alias
// of the domain that points at it ("-- none --" when none does): the
// alias dialog's queue field offers it.
#pragma once

#include <string>
#include <string_view>

// computer is "\\NAME" or "" for this workstation; the aliases come from
// the controller of ActiveTarget's domain.  Returns the closing key: Enter
// with queue set to the chosen queue's name, else Esc (queue unchanged).
// Failed calls are reported with the computer, the domain or the
// controller as context; a computer without queues shows message 2118.
int QueueChooser(std::string_view computer, std::string& queue);
