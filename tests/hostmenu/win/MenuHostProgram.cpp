/*
 * Loads the menu module and, when asked, the library beside it, finds their functions by name, and
 * runs a real window that plays the editor around them. A session is made first and a window keeps
 * a reference to it, so the session must outlive the window. Menu openings and commands arrive at
 * the window procedure, which passes them to the module through the session and records them in
 * order. Nothing is handled until a test pumps the thread's queue, except what the system sends
 * directly.
 */
#include "tests/hostmenu/win/MenuHostProgram.h"

namespace {
template <typename TProc>
TProc Function(HMODULE module, const char* name) {
  // A module that failed to load gives a null function, so callers test one pointer for a missing
  // module and a missing export alike.
  FARPROC f = module ? GetProcAddress(module, name) : nullptr;
  // The step through a plain function pointer avoids the warning some compilers give for a cast
  // between unlike function types.
  return reinterpret_cast<TProc>(reinterpret_cast<void (*)()>(f));
}

constexpr const wchar_t* kClassName = L"TessaryMenuTestEditor";
}  // namespace

TMenuHostSession::TMenuHostSession(bool withLibrary) {
  // A failed load leaves fLibrary null, and the three record functions below then act as they do
  // for a session without the library.
  if (withLibrary) fLibrary = LoadLibraryA("Quorvel Library.dll");
  fModule = LoadLibraryA("TessaryMenu.plix.dll");
  fInitialize = Function<decltype(fInitialize)>(fModule, "DoInitialize");
  fInitMenuPopup = Function<decltype(fInitMenuPopup)>(fModule, "DoInitMenuPopup");
  fCommand = Function<decltype(fCommand)>(fModule, "DoCommand");
}

TMenuHostSession::~TMenuHostSession() {
  if (fModule) FreeLibrary(fModule);
  if (fLibrary) FreeLibrary(fLibrary);
}

TQuorvelRegistration TMenuHostSession::Registration() const {
  // These zeros are what the caller gets when the library or its export is absent; otherwise the
  // library fills the record in.
  TQuorvelRegistration r{0, 0, nullptr};
  if (auto f = Function<QuorvelStandInRegistration>(fLibrary, "StandInRegistration")) f(&r);
  return r;
}

int32_t TMenuHostSession::IdsGiven() const {
  auto f = Function<QuorvelStandInIdsGiven>(fLibrary, "StandInIdsGiven");
  return f ? f() : 0;
}

void TMenuHostSession::SetNextId(int32_t next) const {
  if (auto f = Function<QuorvelStandInSetNextId>(fLibrary, "StandInSetNextId")) f(next);
}

std::vector<TMenuSpec> EditorMenuBar(TItemDataStore* ownerDrawn) {
  // Turns just the plug-ins' items into owner-drawn ones when a store is given; the editor's other
  // items stay plain strings in both forms.
  auto plugIn = [&](const char* text, UINT id) {
    return ownerDrawn ? Drawn(id, ownerDrawn->Described(text)) : Item(text, id);
  };
  // The order is part of the contract: tests reach the filter and selection menus as positions 1
  // and 2 of the bar, and the window takes the last top-level menu as the library's.
  return {
      Sub("&File", {Item("&Open...", 100), Item("E&xit", 101)}),
      Sub("Fi&lter", {Item("&Blur", 200), Sub("Quorvel", {plugIn("Tessary 4.1...", kEditorFilterId)})}),
      Sub("&Select", {Item("&All", 300),
                      Sub("Quorvel", {plugIn("Tessary 4.1 Select...", kEditorSelectId),
                                      plugIn("Tessary 4.1 Make Work Path...", kEditorMakeWorkPathId)})}),
      Sub("&Products", {Item("About Quorvel Products", kLibraryAboutId)}),
  };
}

TEditorWindow::TEditorWindow(const TMenuHostSession& session, const std::vector<TMenuSpec>& bar)
    : fSession(session) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // once per program; later calls fail harmlessly
  // The last argument carries this object to WM_NCCREATE, which is sent before the call returns.
  // The menu bar belongs to the window from here on and is destroyed with it. Without WS_VISIBLE
  // the window stays hidden.
  fWindow = CreateWindowExW(0, kClassName, L"Test editor", WS_OVERLAPPEDWINDOW, 100, 100, 520, 320, nullptr,
                            BuildMenuBar(bar), GetModuleHandleW(nullptr), this);
  HMENU menuBar = GetMenu(fWindow);
  fHostMenu = GetSubMenu(menuBar, GetMenuItemCount(menuBar) - 1);
}

// Counts submenus, not positions, so plain items are passed over. In the usual bar "About Quorvel
// Products" is at position 0 and Popup(1) finds the submenu at position 1. An n of 0, or one past
// the last submenu, gives null.
HMENU TEditorWindow::Popup(int n) const {
  const int count = GetMenuItemCount(fHostMenu);
  for (int i = 0; i < count; ++i)
    if (HMENU sub = GetSubMenu(fHostMenu, i))
      if (--n == 0) return sub;
  return nullptr;
}

TEditorWindow::~TEditorWindow() {
  // fWindow still holds the handle while the window is destroyed, so its last messages reach
  // OnMessage with the members still alive.
  if (fWindow) DestroyWindow(fWindow);
  PumpFor(20);
}

LRESULT CALLBACK TEditorWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TEditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // fWindow is set when CreateWindowExW returns, so messages sent during creation fail this test
    // and get the default handling. WM_NCCREATE needs that: a zero result for it would cancel the
    // creation.
    if (self && self->fWindow == window) return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    // An exception must not pass through the system code that called this procedure, so the
    // message ends here with zero.
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TEditorWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITMENUPOPUP:
      opened.push_back(reinterpret_cast<HMENU>(wParam));
      fSession.DoInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_COMMAND: {
      // The low word holds the id, so a library id above 0xFFFF comes back without its high bits.
      const UINT id = LOWORD(wParam);
      if (id < kFirstLibraryId) {
        events.push_back("editor " + std::to_string(id));
      } else {
        // The event is added after the call returns. An editor command sent from inside DoCommand
        // would therefore be listed before the library's line, and a posted one after it.
        const int result = fSession.DoCommand(id);
        events.push_back("library " + std::to_string(id) + " -> " + std::to_string(result));
      }
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (m->CtlType != ODT_MENU) break;
      m->itemWidth = 220;
      m->itemHeight = 20;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (d->CtlType != ODT_MENU) break;
      const bool selected = (d->itemState & ODS_SELECTED) != 0;
      FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
      SetBkMode(d->hDC, TRANSPARENT);
      SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      // Without a store there is no text for the item data, and a question mark is drawn.
      const std::wstring text = fStore ? fStore->DrawnText(d->itemData) : L"?";
      RECT r = d->rcItem;
      r.left += 20;
      DrawTextW(d->hDC, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER);
      return TRUE;
    }
    // The system uses the low four bits of wParam itself, so they are masked off before the
    // comparison.
    case WM_SYSCOMMAND:
      // No menu from Alt alone: it would wait for the user.
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcW(fWindow, message, wParam, lParam);
}

// Drains the queue at least once, even for 0 ms, and keeps looking until the time is up, so
// messages posted by handlers are taken too. The unsigned subtraction survives the tick counter's
// wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  MSG m;
  do {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

// A null popup gives an empty list, the same as a popup without entries. An item that opens a
// submenu is listed as UINT(-1).
std::vector<UINT> EntryIds(HMENU popup) {
  std::vector<UINT> ids;
  const int n = popup ? GetMenuItemCount(popup) : 0;
  for (int i = 0; i < n; ++i) ids.push_back(GetMenuItemID(popup, i));
  return ids;
}

std::string ItemText(HMENU menu, int index) {
  // The zeroed buffer makes a missing item an empty string; a text longer than 255 characters is
  // cut.
  char text[256] = {};
  GetMenuStringA(menu, UINT(index), text, 256, MF_BYPOSITION);
  return text;
}
