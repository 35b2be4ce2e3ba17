/*
 * Builds palettes as owned tool windows and tracks whether each is shown. Captions are drawn by
 * the state of the whole family, so they stay active while the owner or a sibling is, and the
 * owner is told only when activation crosses the family's border. Loading runs as BeginLoad,
 * ReadRecord, EndLoad, with hiddenByTab carrying the wish to be shown through to the end.
 */
#include "core/framework/win/PaletteWindow.h"

#include "core/framework/Application.h"
#include "core/framework/WindowPlacement.h"
#include "core/framework/win/ViewWindow.h"

namespace {
constexpr wchar_t kPaletteClass[] = L"TessaryPalette";
// The palette's id on its window, by which automation (our host's run
// scripts) finds a palette whose title may be empty.
constexpr wchar_t kWindowIdProperty[] = L"TessaryWindowId";
}  // namespace

bool FPaletteWindow::Create(int32_t paletteId) {
  id = paletteId;
  if (!RegisterWindowClass(kPaletteClass, 0, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr,
                           nullptr))
    return false;
  HWND owner = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  const std::wstring title = ResourceTitle(paletteId);
  if (!CreateBound(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, kPaletteClass, title.c_str(),
                   WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 0, owner, nullptr))
    return false;
  SetRunWindowId(Handle(), paletteId);
  return true;
}

void SetRunWindowId(HWND window, int32_t id) {
  // The id is stored as the handle value itself, so removing the property has nothing to free.
  SetPropW(window, kWindowIdProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(id)));
}

void FPaletteWindow::ShowPalette(bool show) {
  // Hiding the active window would leave the choice of the next one to the system, which may pick
  // another program's, so the owner is activated first.
  if (!show && GetActiveWindow() == Handle() && Owner()) SetActiveWindow(Owner());
  ShowWindow(Handle(), show ? SW_SHOW : SW_HIDE);
  shown = show;
  hiddenByTab = false;
}

void FPaletteWindow::Show() {
  ShowWindow(Handle(), SW_SHOW);
  shown = true;
  hiddenByTab = false;
}

void FPaletteWindow::Hide() { ShowPalette(false); }

bool FPaletteWindow::FamilyActive() const {
  const HWND active = GetActiveWindow();
  if (!active) return false;
  const HWND owner = Owner();
  // A sibling is recognised by having the same owner; without an owner only the palette itself
  // counts.
  return active == Handle() || (owner && (active == owner || GetWindow(active, GW_OWNER) == owner));
}

LRESULT FPaletteWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // A palette is never destroyed by its close box.
      if (Owner()) SetActiveWindow(Owner());
      Hide();
      return 0;
    case WM_NCACTIVATE:
      // wParam is not used: the default handling would dim the caption as soon as a sibling became
      // active.
      return DrawCaption(FamilyActive(), lParam);
    case WM_ACTIVATEAPP:
      DrawCaption(FamilyActive(), 0);
      break;
    case WM_ACTIVATE: {
      const HWND other = reinterpret_cast<HWND>(lParam);
      const HWND owner = Owner();
      const bool family = other && owner && (other == owner || GetWindow(other, GW_OWNER) == owner);
      if (!family && owner) SendMessageW(owner, kActivationMessage, LOWORD(wParam), 0);
      return DefaultHandling(message, wParam, lParam);
    }
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(Handle(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_3DFACE));
      return TRUE;
    }
    case WM_DESTROY:
      // A window's properties must be removed before it is gone; the base class still sees the
      // message afterwards.
      RemovePropW(Handle(), kWindowIdProperty);
      break;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      return 0;  // no system menu from a right click in the caption
    case WM_MOUSEWHEEL:
      // Only the keys and the wheel distance are forwarded; the pointer position is sent as 0.
      if (HWND owner = Owner())
        return SendMessageW(owner, WM_MOUSEWHEEL, MAKEWPARAM(LOWORD(wParam), HIWORD(wParam)), 0);
      break;
    default:
      break;
  }
  return FWindow::HandleMessage(message, wParam, lParam);
}

void FPreferencePaletteWindow::BeginLoad() {
  ShowPalette(false);
  // ShowPalette clears hiddenByTab, so the mark has to be set after it.
  hiddenByTab = true;
}

void FPreferencePaletteWindow::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload,
                                          bool) {
  if (key != uint32_t(id)) return;
  const auto placement = DecodePalettePlacement(length, payload);
  if (!placement) return;
  SetClientRect(placement->client);
  KeepWindowOnScreen(Handle());
  ShowPalette(false);
  // This replaces the mark from BeginLoad: with a record that says not visible, EndLoad leaves the
  // palette hidden.
  hiddenByTab = placement->visible;
}

void FPreferencePaletteWindow::EndLoad() {
  if (!hiddenByTab) return;
  ShowWindow(Handle(), SW_SHOW);
  shown = true;
  hiddenByTab = false;
}

void FPreferencePaletteWindow::WriteRecords() {
  TPalettePlacement p;
  p.visible = shown || hiddenByTab;
  p.client = CutToShortRect(ClientScreenRect());
  const auto payload = EncodePalettePlacement(p);
  WritePreferenceRecord(uint32_t(id), kPalettePlacementSize, payload.data());
}
