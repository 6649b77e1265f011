// Logging a user on to and off this workstation, and changing a password:
// the LOGON dialog (the requester's own logon or User Profile Management),
// the Logon Data list with logoff and forced logoff, and the password
// dialog that both the logon and the Change Password option use.
//
// Passwords live only in the dialogs' hidden fields and in the strings
// that carry them to the NET call; every one is wiped (WipeText) as soon
// as the call is made.  Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// The user ID and domain of the last logon dialog, offered again by the next.
struct LogonMemory {
  std::string user;     // at most 20 characters
  std::string domain;   // at most 15 characters
};
LogonMemory& LogonRemembered();
void ResetLogonMemory();

// The number of a User Profile Management code in the logon message file
// (0xFB01 is message 1), 0 for every code that is not one (NET and system
// codes are reported as themselves).
int UpmMessageNumber(APIRET rc);
// Shows a UPM code with its logon message text (OK box); a text that is
// missing shows the message number with the context instead.
void ShowUpmError(APIRET rc, std::string_view context);

// The " LOGON " dialog.
void LogonDialog();
// The " Logon Data" list.
void LogonDataList();

constexpr int PASSWORD_CHANGE = 1;    // "Change Password": user and server editable
constexpr int PASSWORD_EXPIRED = 2;   // "Password expired", during a logon
// 0 with newPassword set (the caller wipes it), CANCELLED after Esc.
int ChangePasswordDialog(std::string& user, std::string& newPassword, const std::string& domain, int mode);
// The dialog for this workstation's user and logon domain.
void ChangeOwnPassword();
