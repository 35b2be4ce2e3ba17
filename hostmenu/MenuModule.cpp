#include "hostmenu/MenuModule.h"

#include "hostmenu/EditorMenuSearch.h"
#include "hostmenu/MenuItemText.h"

namespace hostmenu {

namespace {
struct TEditorLocation {
  HMENU submenu = nullptr;
  int position = 0;
};

// The module's globals, all zero at load.
HINSTANCE gInstance = nullptr;
HWND gMainWindow = nullptr;
HMENU gHostMenu = nullptr;
HMENU gPopup1 = nullptr;
HMENU gPopup2 = nullptr;
int gHostMenuCount = 0;
uint8_t gBuilt = 0;
TEditorLocation gFilter;
// Select and Make Work Path each keep their own submenu: an editor may list
// them apart, and a position is only good in the submenu it was found in.
TEditorLocation gSelect;
TEditorLocation gMakeWorkPath;
char gTexts[kRowCount][kMenuTextSize];
uint32_t gRegistrationCell = 0;  // the library's; never read here

const char* Row(UINT row) { return gTexts[row - kFirstRow - 1]; }

// The library's function under the name, looked up at each use; none when
// the library or the function is missing.
template <typename TProc>
TProc LibraryFunction(const char* name) {
  HMODULE library = GetModuleHandleA(kLibraryModule);
  FARPROC f = library ? GetProcAddress(library, name) : nullptr;
  return reinterpret_cast<TProc>(reinterpret_cast<void*>(f));
}

UINT NewEntryId() {
  auto next = LibraryFunction<GetUniqueMenuItemIDProc>("GetUniqueMenuItemID");
  return next ? UINT(next()) & 0xFFFF : 0;
}

void RemoveAllItems(HMENU menu) {
  if (!menu) return;
  while (GetMenuItemCount(menu) > 0)
    if (!DeleteMenu(menu, 0, MF_BYPOSITION)) break;
}

// A new popup appended to the host menu under the text, or none.
HMENU AppendPopup(UINT row) {
  HMENU popup = CreatePopupMenu();
  if (!popup) return nullptr;
  if (!AppendMenuA(gHostMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), Row(row))) {
    DestroyMenu(popup);  // not the host menu's: nobody else would free it
    return nullptr;
  }
  return popup;
}

int Find(UINT itemRow, TEditorLocation& into) {
  bool enabled = false;
  return FindEditorMenuItem(gMainWindow, Row(kCategoryRow), Row(itemRow), &into.submenu, &into.position,
                            &enabled);
}

bool EntryMatches(HMENU popup, int index, uint32_t id) {
  return (GetMenuItemID(popup, index) & 0xFFFF) == id;
}
}  // namespace

void SetModuleInstance(HINSTANCE instance) { gInstance = instance; }

int LocateEditorItems() {
  if (int r = Find(kEditorFilterRow, gFilter)) return r;
  if (int r = Find(kEditorMakeWorkPathRow, gMakeWorkPath)) return r;
  return Find(kEditorSelectRow, gSelect);
}

bool PostEditorCommand(HMENU submenu, int position) {
  if (!submenu || position < 1) return false;
  const UINT id = GetMenuItemID(submenu, position - 1);
  if (id == UINT(-1)) return false;  // a submenu, or gone: it has no command
  return PostMessageA(gMainWindow, WM_COMMAND, WPARAM(id & 0xFFFF), 0) != 0;
}

int DoInitialize(HWND mainWindow, HMENU hostMenu) {
  gMainWindow = mainWindow;
  if (auto reg = LibraryFunction<ICCRegisterProc>("ICCRegister"))
    reg(kProductCode, &gRegistrationCell);
  for (int i = 1; i <= kRowCount; ++i) {
    gTexts[i - 1][0] = '\0';
    if (LoadStringA(gInstance, kFirstRow + UINT(i), gTexts[i - 1], int(kMenuTextSize)) <= 0)
      gTexts[i - 1][0] = '\0';
  }
  gHostMenu = hostMenu;
  LocateEditorItems();
  gPopup1 = AppendPopup(kPopup1Row);
  gPopup2 = AppendPopup(kPopup2Row);
  gHostMenuCount = GetMenuItemCount(hostMenu);
  gBuilt = 0;
  if (!gPopup2 || gHostMenuCount < 0) return 0;
  return gHostMenuCount;
}

int DoInitMenuPopup(HMENU menu) {
  if (!menu || (menu != gHostMenu && menu != gPopup1 && menu != gPopup2)) return 1;
  RemoveAllItems(gPopup1);
  RemoveAllItems(gPopup2);
  gBuilt = 0;
  if (gPopup1 && gPopup2 && LocateEditorItems() == 0) {
    AppendMenuA(gPopup1, MF_STRING, NewEntryId(), Row(kFilterEntryRow));
    AppendMenuA(gPopup2, MF_STRING, NewEntryId(), Row(kSelectEntryRow));
    AppendMenuA(gPopup2, MF_STRING, NewEntryId(), Row(kMakeWorkPathEntryRow));
    gBuilt = 1;
  }
  TEditorLocation filter;
  bool enabled = false;
  FindEditorMenuItem(gMainWindow, Row(kCategoryRow), Row(kEditorFilterRow), &filter.submenu,
                     &filter.position, &enabled);
  if (gPopup1 && GetMenuItemCount(gPopup1) > 0)
    EnableMenuItem(gPopup1, 0, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
  return menu == gHostMenu ? 1 : 0;
}

int DoCommand(uint32_t command) {
  if (!gBuilt) return 1;
  const uint32_t id = command & 0xFFFF;
  const int filterEntries = gPopup1 ? GetMenuItemCount(gPopup1) : 0;
  for (int i = 0; i < filterEntries; ++i)
    if (EntryMatches(gPopup1, i, id) && LocateEditorItems() == 0 &&
        PostEditorCommand(gFilter.submenu, gFilter.position))
      return 0;
  const int selectionEntries = gPopup2 ? GetMenuItemCount(gPopup2) : 0;
  for (int i = 0; i < selectionEntries; ++i) {
    if (!EntryMatches(gPopup2, i, id) || LocateEditorItems() != 0) continue;
    const TEditorLocation& target = i == 0 ? gSelect : gMakeWorkPath;
    if (PostEditorCommand(target.submenu, target.position)) return 0;
  }
  return 1;
}

}  // namespace hostmenu
