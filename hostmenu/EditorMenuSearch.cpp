/*
 * Walks the menu bar, its drop-down menus and their category submenus depth first, comparing texts
 * through SameMenuText and returning at the first item that matches. The text and enabled helpers
 * count positions from 1 but GetSubMenu counts from 0, hence the t - 1 and c - 1.
 */
#include "hostmenu/EditorMenuSearch.h"

#include "hostmenu/MenuItemText.h"

#include <cstring>

namespace hostmenu {

bool SameMenuText(const char* a, const char* b) {
  if (!a || !b || !a[0] || !b[0]) return false;
  char left[kMenuTextSize], right[kMenuTextSize];
  const size_t na = std::strlen(a), nb = std::strlen(b);
  // The length check keeps both copies inside their buffers. They carry no terminator, so the
  // steps below work by length alone.
  if (na != nb || na >= kMenuTextSize) return false;
  std::memcpy(left, a, na);
  std::memcpy(right, b, nb);
  CharUpperBuffA(left, DWORD(na));
  CharUpperBuffA(right, DWORD(nb));
  return std::memcmp(left, right, na) == 0;
}

int FindEditorMenuItem(HWND window, const char* category, const char* item, HMENU* submenu,
                       int* position, bool* enabled) {
  *submenu = nullptr;
  *position = 0;
  *enabled = false;
  HMENU bar = window ? GetMenu(window) : nullptr;
  const int tops = bar ? GetMenuItemCount(bar) : 0;
  // Also covers the -1 that GetMenuItemCount gives on failure.
  if (tops <= 0) return 1;
  char text[kMenuTextSize];
  for (int t = 1; t <= tops; ++t) {
    HMENU top = GetSubMenu(bar, t - 1);
    if (!top) continue;
    const bool topEnabled = IsMenuItemEnabled(bar, t);
    const int entries = GetMenuItemCount(top);
    for (int c = 1; c <= entries; ++c) {
      GetMenuItemText(top, c, text);
      if (!SameMenuText(text, category)) continue;
      HMENU found = GetSubMenu(top, c - 1);
      // A plain entry may carry the category's text without opening a submenu; the search goes on
      // past it.
      if (!found) continue;
      // Enabled along this one path: a grayed category submenu that does not
      // hold the item says nothing about the one that does.
      const bool pathEnabled = topEnabled && IsMenuItemEnabled(top, c);
      const int items = GetMenuItemCount(found);
      for (int i = 1; i <= items; ++i) {
        GetMenuItemText(found, i, text);
        if (!SameMenuText(text, item)) continue;
        *submenu = found;
        *position = i;
        *enabled = pathEnabled && IsMenuItemEnabled(found, i);
        return 0;
      }
    }
  }
  return 1;
}

}  // namespace hostmenu
