// The target dialog of copy and move: a "To:" field with Execute, Tree,
// F4 Path List, (for copy of one entry) Ctrl-Ins Add Source and Cancel.
// Tree and F4 fill the field from the registered tree navigator and path
// list, Ctrl-Ins appends the entry's name; the dialog opens again after
// each of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/boxes.h"

constexpr size_t TARGET_MAX = 260;

struct TargetDialog {
  std::string title;
  int height = 11;
  std::string spec;              // the field's edit spec
  bool offerAddSource = false;   // the Ctrl-Ins button, which appends addSource
  std::string_view addSource;
  // Draws what the dialog has beyond the target (labels) and adds its
  // fields after the target field.
  std::function<void(const BoxRect& r)> drawExtra;
  std::function<void(const BoxRect& r)> addFields;
};
// Runs the dialog on target (a padded buffer of TARGET_MAX).  True after
// Execute, false after Cancel.
bool RunTargetDialog(const TargetDialog& d, std::string& target);
// The buffer for a proposed target.
std::string TargetBuffer(std::string_view proposed);
