// Reading the editor's menu items as the user sees them: the item's own text,
// or, for an owner-drawn item, the text of the editor's item description that
// its item data leads to.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace hostmenu {

constexpr size_t kMenuTextSize = 256;

// The text of the item at the 1-based position in the ANSI code page, or the
// empty text. The buffer holds kMenuTextSize bytes.
void GetMenuItemText(HMENU menu, int position, char* buffer);

// True when the item at the 1-based position is neither grayed nor disabled.
bool IsMenuItemEnabled(HMENU menu, int position);

// The text of an owner-drawn item from its item data, or the empty text when
// any step of the way does not hold. Nothing is read before the system says
// it can be.
void ReadOwnerDrawnText(uintptr_t itemData, char* buffer);

}  // namespace hostmenu
