// Boxes over the screen: information and message boxes with button rows,
// the error box with its return-code text, and the "Please Wait..." box.
// Texts use '|' as a line end and '~' to mark hot characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

constexpr int CANCELLED = -27;

// Draws a centred box and returns at once (width/height 0: fitted to text).
void InfoBox(std::string_view text, uint8_t attr, int width, int height);
// Shows the text with an OK button and waits; returns the key.
int OkBox(std::string_view text, uint8_t attr);
// Yes/No/Cancel; returns 'Y', 'N' or 27.
int MessageBox(std::string_view text, int defaultKey, uint8_t attr, int colourSet);
bool AskContinue();
void PleaseWait(std::string_view text, uint8_t attr);
void SortingBox();

// Error box flags.
constexpr int ERR_ASK_CONTINUE = 1;  // Yes/No question instead of OK
constexpr int ERR_RETRY = 2;         // Retry/Cancel
constexpr int ERR_FATAL = 4;         // internal error: the program ends after OK
// Shows rc with its text and the context text; nothing for rc <= 0 or 18.
int ErrorBox(APIRET rc, std::string_view text, int flags, int code);
int ReportError(APIRET rc, std::string_view text, int flags = 0);
