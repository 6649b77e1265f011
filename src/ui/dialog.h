// Dialogs: fields of text edited in place, inside a box with a button row.
//
// A field's buffer is the caller's std::string; its length when the field
// is created (the caller pads it with blanks) is the editable length and
// never changes.  The field specification ("@!@C@B@S16") sets how keys
// edit it:
//   @!  upper-case typed letters        @L  check box (' ' or 'X')
//   @H  hidden (password)               @C  first key clears the field
//   @B  no blanks                       @9  digits accepted
//   @X  letters accepted                @N  number (digits)
//   @U  unsigned 32-bit number          @I  signed 32-bit number
//   @D  date DD.MM.YY                   @T  time HH.MM.SS
//   @S<digits>  display width           $<chars>  accepted characters
//
// Hidden fields start empty, are never drawn and are wiped when the dialog
// ends without Enter or Execute; after an accepted dialog the caller uses
// the text and wipes it with WipeText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ButtonNode;

constexpr int DIALOG_MAX_LEVELS = 9;

// Sees every key of the dialog first: (key, field text, field number) ->
// the key to use; a negative key ends the dialog with its absolute value.
// The callback may change the text (its length is kept).
using DialogKeyHook = int (*)(int key, std::string& text, int fieldNumber);

// The colours of dialog fields: normal (grey) and active (cyan).
uint8_t DialogFieldColour();
uint8_t DialogActiveColour();

// Pushes a new dialog; returns its level (1..9).  buttons stay the caller's.
int DialogBegin(uint8_t fieldAttr, uint8_t activeAttr, ButtonNode* buttons, DialogKeyHook hook);
// Adds a text field to the top dialog and draws it; returns its number.
int DialogField(std::string& buffer, int row, int col, std::string_view spec);
// A numeric field bound to a 32-bit value: width > 0 unsigned ("@U") in
// width columns, width < 0 signed ("@I") in -width columns.
int DialogNumField(int32_t* value, int row, int col, int width);
int DialogNumField(uint32_t* value, int row, int col, int width);
// Runs the top dialog from field `firstField` and ends it; returns KEY_ENTER, KEY_ESC,
// a button's key or what a key callback ended it with.
int DialogRun(int firstField);
// Stores the numeric fields' values, frees the fields and pops the dialog.
void DialogEnd();
// The text of field `number` of the top dialog ("" when there is none).
void DialogFieldText(int number, std::string& out);

// One text field in a box: 0 after Enter/Execute with a text, -1 with a
// blank text, otherwise the key (KEY_ESC for Esc or Cancel).  width 0: the
// buffer's length.  Trailing blanks of the buffer are cut afterwards.
int TextDialog(std::string& buffer, size_t width, std::string_view spec, std::string_view label,
               std::string_view title);
// One unsigned number in a box; Esc puts the old value back.  Returns the key.
int NumberDialog(uint32_t* value, int width, std::string_view label, std::string_view title);

// Copies text over the blank-padded buffer from position on; the buffer
// never grows.
void OverlayText(std::string& buffer, std::string_view text, size_t position);
bool IsChecked(std::string_view text);
void SetCheckText(std::string& buffer, bool on);
// Overwrites a text's characters before it is let go (passwords).
void WipeText(std::string& text);

// "Refresh Interval (0 = infinite)": the seconds of an interval given and
// stored in milliseconds; below 1 second means none (0).
void EditRefreshInterval(uint32_t& milliseconds);
