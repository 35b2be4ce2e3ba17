// Finding one of the editor's own plug-in items in its menu bar: the item
// under the maker's category submenu, wherever the editor put that submenu.
#pragma once

#include <windows.h>

namespace hostmenu {

// Searches the window's menu bar, top-level menu by top-level menu, for a
// submenu whose text is the category and, inside it, an item whose text is
// the item text (case-insensitive, mnemonic ampersands as written). The
// first top-level menu holding the item wins. On a match: 0, with the
// submenu, the 1-based position and whether the top-level item, the category
// item and the item are all enabled. Otherwise 1, the outputs cleared.
int FindEditorMenuItem(HWND window, const char* category, const char* item, HMENU* submenu,
                       int* position, bool* enabled);

// The two texts are equal without regard to letter case. An empty text
// equals nothing: a row that failed to load must not match every separator.
bool SameMenuText(const char* a, const char* b);

}  // namespace hostmenu
