// What the application says about one menu item before its menu opens.
#pragma once

#include <cstdint>
#include <string>

struct FMenuItemState {
  enum : int32_t { kNoMark = 1, kCheckMark = 2, kRadioMark = 3 };
  std::string text;  // the item's text, its shortcut after a tab
  bool enabled = true;
  int32_t check = kNoMark;  // any other value shows no mark either
};

// The first "~" after the first tab (the shortcut part) becomes the key's
// character; a "~" in the item's own words stays. A key without a character
// leaves the text as it is.
std::string ReplaceShortcutTilde(const std::string& text, char key);
