/*
 * Shows one help pane at a time over a control with two tabs. Creation makes the panes as hidden
 * or shown children, measures their controls, and sizes the palette and the tab control to fit.
 * From then on fState works out what a new tool or tab changes, and Apply carries that out on the
 * pane windows.
 */
#include "ui/ToolTipsPalette.h"

#include "core/framework/Application.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/win/FrameWindow.h"
#include "ui/HelpPane.h"
#include "ui/WorkWindow.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr int32_t kPaneTop = 30;

}  // namespace

TTTPalette::~TTTPalette() = default;

CHelpPane* TTTPalette::ShownPane() const {
  const int32_t index = fState.ShownPane();
  return index < 0 ? nullptr : &HelpPane(index);
}

void TTTPalette::Apply(const THelpPaneSwitch& change) {
  // A negative index means no pane, and a pane without a window is passed over. Hiding comes
  // first, so the two panes do not overlap on the screen.
  if (change.hide >= 0 && HelpPane(change.hide).Handle()) ShowWindow(HelpPane(change.hide).Handle(), SW_HIDE);
  if (change.show >= 0 && HelpPane(change.show).Handle()) ShowWindow(HelpPane(change.show).Handle(), SW_SHOWNA);
}

void TTTPalette::FollowCurrentTool() { Apply(fState.Follow(int32_t(ToolboxState.currentTool))); }

void TTTPalette::Reset() {
  HWND main = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  auto* work = dynamic_cast<TWorkWindow*>(TWindowObject::FromHandle(main));
  // Without a work window the whole primary screen stands in for the usable area.
  TPaletteRect fit{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (work) {
    const VShortRect a = GetFitArea(*work);
    fit = {a.left, a.top, a.right, a.bottom};
  }
  const TPalettePoint to = TipsPaletteDefaultTopLeft(fit);
  constexpr UINT kQuiet = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  // A hidden palette becomes visible far off the screen and is moved afterwards, so it does not
  // appear at its old place first.
  SetWindowPos(Handle(), nullptr, -16383, -16383, 0, 0, kQuiet | SWP_SHOWWINDOW);
  SetWindowPos(Handle(), nullptr, to.x, to.y, 0, 0, kQuiet);
  // Pulled back onto the monitor, which puts it against the right edge.
  KeepWindowOnScreen(Handle());
  ShowWindow(Handle(), SW_SHOWNA);
  shown = true;
  hiddenByTab = false;
}

LRESULT TTTPalette::OnCreate(LPARAM lParam) {
  // Passing on -1 makes the system give up the window's creation.
  if (FCornerPaletteWindow::HandleMessage(WM_CREATE, 0, lParam) == -1) return -1;
  // Takes the sizing border away. The system keeps using the old frame until SetWindowPos is
  // called with SWP_FRAMECHANGED.
  SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME));
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  for (int32_t i = 0; i < kHelpPaneCount; ++i) {
    CHelpPane& pane = HelpPane(i);
    // The panes come from HelpPane and are not members, so one may have a window already; it then
    // keeps its parent and place. One that cannot be made is left out.
    if (pane.Handle() || !pane.Create(pane.Template(), Handle())) continue;
    SetWindowPos(pane.Handle(), nullptr, 0, kPaneTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // There is nothing to hide yet, hence the -1.
  Apply({-1, fState.ShownPane()});

  // The largest right and bottom edges of every pane's controls, from the
  // window's top-left corner.
  RECT frame{};
  // Both rectangles are in screen coordinates, so the differences include the palette's own frame:
  // a control ending at 640 in a palette starting at 400 needs a width of 240. Hidden panes count
  // too, as their controls keep their rectangles.
  GetWindowRect(Handle(), &frame);
  int32_t right = 0, bottom = 0;
  for (int32_t i = 0; i < kHelpPaneCount; ++i) {
    const HWND pane = HelpPane(i).Handle();
    // A pane under another parent would be measured against the wrong window.
    if (!pane || GetParent(pane) != Handle()) continue;
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(c, &r);
      right = std::max<int32_t>(right, r.right - frame.left);
      bottom = std::max<int32_t>(bottom, r.bottom - frame.top);
    }
  }
  const TPaletteSize size = TipsPaletteSize(right, bottom);

  const RECT tabArea{0, 0, size.width, size.height};
  // WS_CLIPSIBLINGS keeps the tab control from painting over the panes above it.
  if (fTab.CreateControl(WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, tabArea, Handle(),
                         kTipsTabControl)) {
    SendMessageW(fTab.Handle(), WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    const int32_t texts[] = {kOverviewTabText, kShortcutsTabText};
    for (int32_t i = 0; i < 2; ++i) {
      std::wstring text = ResourceTitle(texts[i]);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      // The control copies the text during this call, so the string may end with the loop pass.
      SendMessageW(fTab.Handle(), TCM_INSERTITEMW, WPARAM(i), LPARAM(&item));
    }
    // Under the panes, which are drawn over its body.
    SetWindowPos(fTab.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetWindowPos(Handle(), nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

LRESULT TTTPalette::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(lParam);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The notice comes after the selection has changed. No index is read, because with two tabs
      // a change can only lead to the other one.
      if (header && header->idFrom == UINT_PTR(kTipsTabControl) && header->code == UINT(TCN_SELCHANGE)) {
        Apply(fState.SwitchTab());
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return FCornerPaletteWindow::HandleMessage(message, wParam, lParam);
}
