// The editor-like test program: a main window with a menu bar as an editor
// lists its plug-ins (the maker's category submenu under a top-level menu),
// and the menu host library's part around it: the library stand-in loaded,
// then the real TessaryMenu, which gets the library's menu (a top-level menu
// of the bar), hears of every menu about to open and gets the commands of
// the library's entries. The window records what it receives.
#pragma once

#include "minihost/win/menuhost/QuorvelLibrary.h"
#include "tests/hostmenu/win/EditorMenus.h"

#include <windows.h>

#include <string>
#include <vector>

// The editor's own ids of the plug-ins' items.
constexpr UINT kEditorFilterId = 2001;
constexpr UINT kEditorSelectId = 2101;
constexpr UINT kEditorMakeWorkPathId = 2102;
constexpr UINT kLibraryAboutId = 500;
// Below it the editor's commands, from it the library's entries.
constexpr UINT kFirstLibraryId = 10000;

// The library stand-in (when asked for) and the menu module, loaded in that
// order and freed in reverse, so each test starts from the modules' fresh
// globals.
class TMenuHostSession {
 public:
  explicit TMenuHostSession(bool withLibrary);
  ~TMenuHostSession();
  TMenuHostSession(const TMenuHostSession&) = delete;
  TMenuHostSession& operator=(const TMenuHostSession&) = delete;

  bool Loaded() const { return fModule && fInitialize && fInitMenuPopup && fCommand; }
  HMODULE Module() const { return fModule; }
  int DoInitialize(HWND window, HMENU menu) const { return fInitialize(window, menu); }
  int DoInitMenuPopup(HMENU menu) const { return fInitMenuPopup(menu); }
  int DoCommand(uint32_t id) const { return fCommand(id); }

  // The stand-in's records (zero without it).
  TQuorvelRegistration Registration() const;
  int32_t IdsGiven() const;
  void SetNextId(int32_t next) const;

 private:
  HMODULE fLibrary = nullptr;
  HMODULE fModule = nullptr;
  int(__cdecl* fInitialize)(HWND, HMENU) = nullptr;
  int(__cdecl* fInitMenuPopup)(HMENU) = nullptr;
  int(__cdecl* fCommand)(uint32_t) = nullptr;
};

// The editor's usual menu bar; the library's menu is the last top-level menu.
std::vector<TMenuSpec> EditorMenuBar(TItemDataStore* ownerDrawn = nullptr);

class TEditorWindow {
 public:
  TEditorWindow(const TMenuHostSession& session, const std::vector<TMenuSpec>& bar);
  ~TEditorWindow();
  TEditorWindow(const TEditorWindow&) = delete;
  TEditorWindow& operator=(const TEditorWindow&) = delete;

  HWND Handle() const { return fWindow; }
  HMENU Bar() const { return GetMenu(fWindow); }
  // The library's menu, handed to DoInitialize.
  HMENU HostMenu() const { return fHostMenu; }
  // The module's popup 1 or 2: the host menu's first or second submenu.
  HMENU Popup(int n) const;
  int Initialize() { return fSession.DoInitialize(fWindow, fHostMenu); }
  // Draws owner-drawn items from the store's texts.
  void DrawFrom(const TItemDataStore* store) { fStore = store; }

  // In order: "editor <id>" for the editor's own commands,
  // "library <id> -> <result>" once DoCommand has returned.
  std::vector<std::string> events;
  std::vector<HMENU> opened;  // the menus of WM_INITMENUPOPUP

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  const TMenuHostSession& fSession;
  const TItemDataStore* fStore = nullptr;
  HWND fWindow = nullptr;
  HMENU fHostMenu = nullptr;
};

// Handles what waits in this thread's queue, for a little while.
void PumpFor(DWORD ms);
// The entry ids of one of the module's popups.
std::vector<UINT> EntryIds(HMENU popup);
std::string ItemText(HMENU menu, int index);
