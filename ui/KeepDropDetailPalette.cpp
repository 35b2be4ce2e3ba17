/*
 * Builds and runs a palette with a keep grid and a drop grid over two pages of colour lists.
 * OnCreate takes every position from a hidden dialog template, makes the controls and grids there,
 * and only at the end sets fReady and the refresh hooks; page changes and assignments do nothing
 * before that. fPage and SideList decide which lists the grids show, so a change of page hands
 * both grids new lists. Assign moves selected colours from one grid's list to the other side, and
 * DestroyChildren takes the hooks down again.
 */
#include "ui/KeepDropDetailPalette.h"

#include "base/RunTime.h"
#include "core/framework/Application.h"
#include "core/framework/Messages.h"
#include "core/host/PlugIn.h"
#include "keepdrop/HiliterTool.h"
#include "keepdrop/KeepDropColourLists.h"
#include "ui/KeepDropPalette.h"
#include "ui/WorkWindow.h"

#include <commctrl.h>

#include <string>

CKeepDropDlg* CKeepDropDlg::sLive = nullptr;

namespace {
TStatic<CKeepDropDetailTemplate> gTemplate;

// Has no object bound to it, so its address can serve as a hook; it finds the palette at the time
// of the call and does nothing when there is none.
void RefreshLiveGrids() {
  if (CKeepDropDlg* p = CKeepDropDlg::Live()) p->RefreshGrids();
}

RECT WindowRectIn(HWND window, HWND in) {
  RECT r{};
  if (!window || !GetWindowRect(window, &r)) return RECT{};
  MapWindowPoints(nullptr, in, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

HWND MakeChild(const wchar_t* className, const std::wstring& text, DWORD style, const RECT& r, HWND parent,
               int32_t id) {
  return CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}
}  // namespace

void ConstructKeepDropDetailTemplate() { gTemplate.Construct(); }

CKeepDropDetailTemplate& KeepDropDetailTemplate() {
  if (!gTemplate.Live()) gTemplate.Construct();
  return *gTemplate;
}

CKeepDropDlg::~CKeepDropDlg() {
  DestroyChildren();
  DestroyBound();
}

// Runs on WM_DESTROY and again from the destructor. The second run finds sLive cleared and the
// grids gone, so it changes nothing.
void CKeepDropDlg::DestroyChildren() {
  if (sLive == this) {
    sLive = nullptr;
    // A hook is cleared only while it still points to this palette's function; one set by someone
    // else stays.
    if (RefreshDetailGrids == &RefreshLiveGrids) RefreshDetailGrids = nullptr;
    if (RefreshHighlightGrids == &RefreshLiveGrids) RefreshHighlightGrids = nullptr;
  }
  fReady = false;
  fKeepGrid.reset();
  fDropGrid.reset();
}

TKeepDropList* CKeepDropDlg::SideList(bool keep) const {
  // Page 0 shows the highlight colours, page 1 the keep and drop colours. A list that is not live
  // gives null, which the callers must check.
  TStatic<TKeepDropList>& list = fPage == 0 ? (keep ? KeepHighlightColours : DropHighlightColours)
                                            : (keep ? KeepColours : DropColours);
  return list.Live() ? &*list : nullptr;
}

LRESULT CKeepDropDlg::OnCreate(LPARAM lParam) {
  if (FPaletteWindow::HandleMessage(WM_CREATE, 0, lParam) == -1) return -1;
  // A fixed size: no sizing frame.
  SetWindowLongPtrW(Handle(), GWL_STYLE,
                    (GetWindowLongPtrW(Handle(), GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME)) | WS_CLIPCHILDREN);
  InitialiseCommonControls();
  CPixelGridView::ResetActiveSide();
  fPage = 0;

  CKeepDropDetailTemplate& layout = KeepDropDetailTemplate();
  // The template object is shared and outlives the palette, so a window left from an earlier
  // creation goes before a new one is made under this palette.
  layout.Destroy();
  if (!layout.Create(Handle())) return -1;
  // It is never shown: only its item rectangles and its overall size are used.
  ShowWindow(layout.Handle(), SW_HIDE);
  auto place = [&](int32_t id) { return layout.ItemRect(id); };
  RECT whole{};
  GetWindowRect(layout.Handle(), &whole);

  // The tab control lies under the others and clips them out, so the
  // buttons and labels stay in front of it.
  fTabs = MakeChild(WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, place(kTabs), Handle(), kTabs);
  fToKeep = MakeChild(L"BUTTON", ResourceTitle(1091), BS_PUSHBUTTON | WS_DISABLED, place(kAssignToKeep), Handle(),
                      kAssignToKeep);
  fToDrop = MakeChild(L"BUTTON", ResourceTitle(1092), BS_PUSHBUTTON | WS_DISABLED, place(kAssignToDrop), Handle(),
                      kAssignToDrop);
  fKeepLabel = MakeChild(L"STATIC", ResourceTitle(1093), SS_CENTER, place(kKeepLabelPlace), Handle(), -1);
  fDropLabel = MakeChild(L"STATIC", ResourceTitle(1094), SS_CENTER, place(kDropLabelPlace), Handle(),
                         kKeepLabelPlace);
  if (!fTabs || !fToKeep || !fToDrop || !fKeepLabel || !fDropLabel) return -1;
  SetWindowPos(fTabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (int32_t tab = 0; tab < 2; ++tab) {
    std::wstring text = ResourceTitle(1095 + tab);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // pszText wants a writable buffer, hence the local string; it has to last only until the send
    // returns.
    item.pszText = text.data();
    SendMessageW(fTabs, TCM_INSERTITEMW, WPARAM(tab), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(fTabs, TCM_SETCURSEL, WPARAM(fPage), 0);

  TKeepDropList* keep = SideList(true);
  TKeepDropList* drop = SideList(false);
  // Both lists must exist because the grids take them by reference.
  if (!keep || !drop) return -1;
  IPixelGridPalette* self = this;
  fKeepGrid = std::make_unique<CPixelGridView>(*keep, true, self);
  fDropGrid = std::make_unique<CPixelGridView>(*drop, false, self);
  const struct {
    CPixelGridView* grid;
    int32_t place;
  } grids[] = {{fKeepGrid.get(), kKeepGridPlace}, {fDropGrid.get(), kDropGridPlace}};
  const RECT tabs = place(kTabs);
  for (const auto& g : grids) {
    if (!g.grid->Create(Handle())) return -1;
    SetParent(g.grid->Handle(), fTabs);
    RECT r = place(g.place);
    // The places are relative to the palette, but the grid's parent is now the tab control: with
    // the tabs at (10, 20), a grid place at (18, 50) becomes (8, 30).
    OffsetRect(&r, -tabs.left, -tabs.top);
    MoveWindow(g.grid->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    ShowWindow(g.grid->Handle(), SW_SHOW);
  }
  // From here on both grids exist, so the handlers that test fReady may use them without a further
  // check.
  fReady = true;

  // Gives the palette the template's outer size; SWP_FRAMECHANGED makes the system apply the style
  // from which the sizing frame was removed above.
  SetWindowPos(Handle(), nullptr, 0, 0, whole.right - whole.left, whole.bottom - whole.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // Published last, so a creation that failed above leaves no hook leading to a half-built
  // palette.
  sLive = this;
  RefreshDetailGrids = &RefreshLiveGrids;
  RefreshHighlightGrids = &RefreshLiveGrids;
  return 0;
}

void CKeepDropDlg::ReloadGrids() {
  if (!fReady || !fKeepGrid || !fDropGrid) return;
  TKeepDropList* keep = SideList(true);
  TKeepDropList* drop = SideList(false);
  // Checked before either grid is switched, so the two sides cannot end up on different pages.
  if (!keep || !drop) return;
  fKeepGrid->SetList(*keep);
  fDropGrid->SetList(*drop);
}

void CKeepDropDlg::DisableAssign() {
  if (fToKeep) EnableWindow(fToKeep, FALSE);
  if (fToDrop) EnableWindow(fToDrop, FALSE);
}

void CKeepDropDlg::GridPressed(bool keepSide) {
  // The enabled button is the one that moves colours away from the pressed side: a press in the
  // keep grid enables the button to drop and disables the other.
  if (fToDrop) EnableWindow(fToDrop, keepSide ? TRUE : FALSE);
  if (fToKeep) EnableWindow(fToKeep, keepSide ? FALSE : TRUE);
  for (CPixelGridView* grid : {fKeepGrid.get(), fDropGrid.get()}) {
    if (!grid || !grid->Handle()) continue;
    InvalidateRect(grid->Handle(), nullptr, FALSE);
    // Paints at once instead of waiting for the message loop to become idle.
    UpdateWindow(grid->Handle());
  }
}

void CKeepDropDlg::SelectPage(int32_t page) {
  if (!fReady) return;
  // Any value but 0 selects the second page, so 5 counts as 1.
  fPage = page != 0 ? 1 : 0;
  ReloadGrids();
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so OnTabChange does not run and flip fPage back.
  if (fTabs) SendMessageW(fTabs, TCM_SETCURSEL, WPARAM(fPage), 0);
  fKeepGrid->Recount();
  fDropGrid->Recount();
}

void CKeepDropDlg::OnTabChange() {
  if (!fReady) return;
  // With just two tabs a change of selection can only mean the other page, so the control is not
  // asked. This holds as long as fPage and the selected tab stay in step, which SelectPage sees
  // to.
  fPage = fPage == 0 ? 1 : 0;
  fKeepGrid->DisableScrollBar();
  fDropGrid->DisableScrollBar();
  ReloadGrids();
  InvalidateRect(Handle(), nullptr, TRUE);
  UpdateWindow(Handle());
}

void CKeepDropDlg::Assign(bool toDrop) {
  if (!fReady) return;
  // The flag doubles as the side to take from: toDrop true picks the keep grid here and, through
  // SideList(true), the keep list below.
  CPixelGridView* from = toDrop ? fKeepGrid.get() : fDropGrid.get();
  CPixelGridView* to = toDrop ? fDropGrid.get() : fKeepGrid.get();
  // The colours leave the list of the grid they are taken from.
  TKeepDropList* source = SideList(toDrop);
  if (!source) return;
  TKeepDropList taken;
  // With nothing selected, the other grid is left alone and no full repaint is asked for.
  if (from->TakeSelected(taken, *source) > 0) {
    to->AddColours(taken);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  ReloadGrids();
}

void CKeepDropDlg::Reset() {
  HWND main = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  auto* work = dynamic_cast<TWorkWindow*>(TWindowObject::FromHandle(main));
  // The whole screen serves as the area when there is no work window.
  VShortRect fit{0, 0, int16_t(GetSystemMetrics(SM_CYSCREEN)), int16_t(GetSystemMetrics(SM_CXSCREEN))};
  if (work) fit = GetFitArea(*work);
  RECT r{};
  GetWindowRect(Handle(), &r);
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  // Centred across the area and resting on its bottom edge: an area from 0 to 1000 and a width of
  // 300 give x 350, a bottom of 800 and a height of 200 give y 600.
  const int32_t x = (fit.left + fit.right) / 2 - w / 2, y = fit.bottom - h;
  constexpr UINT kQuiet = SWP_NOZORDER | SWP_NOACTIVATE;
  // The window is made visible far off the screen and moved afterwards, so it does not flash at
  // its old place.
  SetWindowPos(Handle(), nullptr, -16383, -16383, 0, 0, kQuiet | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetWindowPos(Handle(), nullptr, x, y, 0, 0, kQuiet | SWP_NOSIZE);
  KeepWindowOnScreen(Handle());
  ShowPalette(false);
  hiddenByTab = false;
}

void CKeepDropDlg::EndLoad() {
  ReloadGrids();
  FPreferencePaletteWindow::EndLoad();
}

LRESULT CKeepDropDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(lParam);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->hwndFrom == fTabs && header->code == UINT(TCN_SELCHANGE)) {
        OnTabChange();
        return 0;
      }
      break;
    }
    case WM_COMMAND:
      // Menu commands also carry 0, the value of BN_CLICKED, in the high word; only a control
      // sends its handle in lParam.
      if (HIWORD(wParam) == BN_CLICKED && lParam) {
        const HWND from = reinterpret_cast<HWND>(lParam);
        if (from == fToDrop) {
          Assign(true);
          return 0;
        }
        if (from == fToKeep) {
          Assign(false);
          return 0;
        }
      }
      break;
    case WM_SYSCOMMAND:
      return DefaultHandling(message, wParam, lParam);
    case WM_DESTROY:
      // The hooks and grids go while the window still exists; the break then lets the base class
      // see the message as well.
      DestroyChildren();
      break;
    default:
      break;
  }
  return FPaletteWindow::HandleMessage(message, wParam, lParam);
}
