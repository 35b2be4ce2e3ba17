// The menu module: two submenus in the menu host library's menu whose entries
// post the editor's own menu commands for the three plug-ins. All state lives
// in module globals for the life of the process; every call comes from the
// editor's user-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

namespace hostmenu {

// String rows of the module (buffer i of the 18 holds row kFirstRow + i).
constexpr UINT kFirstRow = 16900;
constexpr int kRowCount = 18;
constexpr UINT kCategoryRow = 16905;        // the maker's category submenu in the editor
constexpr UINT kEditorFilterRow = 16906;
constexpr UINT kEditorSelectRow = 16909;
constexpr UINT kEditorMakeWorkPathRow = 16910;
constexpr UINT kPopup2Row = 16914;
constexpr UINT kSelectEntryRow = 16915;
constexpr UINT kMakeWorkPathEntryRow = 16916;
constexpr UINT kFilterEntryRow = 16917;
constexpr UINT kPopup1Row = 16918;

constexpr uint32_t kProductCode = 'Tsry';

// The menu host library, found by its module name and never loaded by us.
constexpr const char* kLibraryModule = "Quorvel Library";
using ICCRegisterProc = int(__cdecl*)(uint32_t productCode, uint32_t* cell);
using GetUniqueMenuItemIDProc = int(__cdecl*)();

void SetModuleInstance(HINSTANCE instance);

// The host menu's item count after both popups were appended, or 0 when
// popup 2 could not be made.
int DoInitialize(HWND mainWindow, HMENU hostMenu);
// 1 for the host menu and for menus not ours, 0 for the two popups.
int DoInitMenuPopup(HMENU menu);
// 0 when the command was one of our entries and the editor's command was
// posted, else 1.
int DoCommand(uint32_t command);

// 0 when the editor's filter, Make Work Path and Select items were all found,
// else the first failed search's result.
int LocateEditorItems();
// Posts the command of the editor's item; false when it has none or the post
// failed.
bool PostEditorCommand(HMENU submenu, int position);

}  // namespace hostmenu
