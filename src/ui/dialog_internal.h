// The records of open dialogs, shared by the dialog stack and the field
// editor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog.h"

// A parsed field specification.
struct FieldSpec {
  bool upper = false;       // @!
  bool check = false;       // @L
  bool hidden = false;      // @H
  bool clearFirst = false;  // @C
  bool noBlanks = false;    // @B
  bool digits = false;      // @9
  bool letters = false;     // @X
  bool number = false;      // @N
  bool unsignedNum = false; // @U
  bool signedNum = false;   // @I
  bool date = false;        // @D
  bool time = false;        // @T
  int width = 0;            // @S, 0 = none
  bool hasList = false;     // '$' given
  std::string accepted;     // the '$' list
  // A path field: its list takes '\\' and ':'.  It also takes '/', and an
  // absolute Linux path in it is given back in the drive form on Enter.
  bool PathField() const {
    return accepted.find('\\') != std::string::npos && accepted.find(':') != std::string::npos;
  }
  bool Numeric() const { return number || unsignedNum || signedNum; }
  bool DateTime() const { return date || time; }
};
FieldSpec ParseFieldSpec(std::string_view spec);
// Whether a typed character (already upper-cased) is accepted by the
// specification's letters and list (not for date and time fields).
bool FieldAccepts(const FieldSpec& spec, uint8_t ch, bool leftIsBlank);

struct DialogFieldRec {
  std::string* text = nullptr;  // the caller's buffer, or numText
  std::string numText;          // numeric fields: their own text
  int32_t* value = nullptr;     // numeric fields: the bound value
  int row = 0, col = 0;
  int width = 0;                // display width
  int number = 0;               // 1-based
  std::string spec;
  FieldSpec parsed;
};

struct DialogRec {
  std::vector<std::unique_ptr<DialogFieldRec>> fields;
  int current = 0;  // index into fields
  DialogKeyHook hook = nullptr;
  ButtonNode* buttons = nullptr;
  uint8_t fieldAttr = 0x70, activeAttr = 0x30;
  bool accepted = false;  // ended with Enter or Execute
  int clickCol = -1;      // screen column of the click that made a field current
};

// Returned by EditField when a click made another field current.
constexpr int FIELD_SELECTED = 0x10000;

DialogRec* TopDialog();
// Draws a field's shown part (blanks for hidden fields) in attr.
void DrawField(const DialogFieldRec& f, int scroll, uint8_t attr);
// Edits the dialog's current field; returns the key that ended it.
int EditField(DialogRec& d, DialogFieldRec& f);
// The field at a screen cell (check boxes one column wider on each side),
// or -1.
int FieldAt(const DialogRec& d, int row, int col);
// Toggles a check box field and draws it.
void ToggleCheck(DialogFieldRec& f, uint8_t attr);
