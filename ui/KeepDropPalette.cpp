/*
 * Runs one palette of saved colours as a window with five children: a size grip, a list and three
 * icon buttons. HandleMessage offers each message first to the list's reflection, then handles
 * creation, resizing, size limits and button commands, and passes the rest to the base class. The
 * id steers the icons, the list, the eyedropper and the default place, so it must be set before
 * WM_CREATE arrives. The measured button size is shared by all palettes of the class.
 */
#include "ui/KeepDropPalette.h"

#include "core/framework/Application.h"
#include "core/framework/KeepDropPaletteRules.h"
#include "core/framework/ModifierKeys.h"
#include "core/framework/Tool.h"
#include "core/framework/win/ToolTips.h"
#include "ui/PaletteRegistry.h"
#include "ui/WorkWindow.h"

void (*RefreshDetailGrids)() = nullptr;

namespace {
// Each number serves twice: OnCreate hands it to the button as its icon and to AddToolTip as its
// tip.
struct TPaletteLook {
  int32_t newSetIcon, newColourIcon, trashIcon;
};
constexpr TPaletteLook kKeepLook{173, 185, 183};
constexpr TPaletteLook kDropLook{182, 184, 183};

// A width of 0 means not measured yet; ButtonSize then measures before it answers.
TKeepDropButtonSize gButtonSize{0, 0};
}  // namespace

void TKeepDropPalette::Measure() {
  // OnSize gives the layout the same two scroll bar metrics, so the button size and the places
  // come from one source.
  gButtonSize = KeepDropButtonSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

TKeepDropButtonSize TKeepDropPalette::ButtonSize() {
  if (gButtonSize.width <= 0) Measure();
  return gButtonSize;
}

TKeepDropPalette::~TKeepDropPalette() {
  // The children go first, in this order, while the palette still answers
  // their messages.
  fGrip.DestroyBound();
  fTrash.DestroyBound();
  fNewSet.DestroyBound();
  fNewColour.DestroyBound();
  fList.DestroyBound();
}

LRESULT TKeepDropPalette::OnCreate(LPARAM lParam) {
  // The base class has its turn first; -1 from here makes Windows give up the creation, as does a
  // child that cannot be made.
  if (FPaletteWindow::HandleMessage(WM_CREATE, 0, lParam) == -1) return -1;
  // Keeps the palette's own painting out of the areas its children cover.
  SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) | WS_CLIPCHILDREN);
  const TPaletteLook& look = Keep() ? kKeepLook : kDropLook;
  const TKeepDropButtonSize b = ButtonSize();
  // Only the size matters here: the buttons and the empty list get their places from OnSize.
  const RECT button{0, 0, b.width, b.height};
  if (!fGrip.Create(Handle())) return -1;
  if (!fList.Create(Handle(), id, RECT{0, 0, 0, 0})) return -1;
  if (!fNewSet.Create(look.newSetIcon, Handle(), kNewSet, button)) return -1;
  if (!fNewColour.Create(look.newColourIcon, Handle(), kNewColour, button)) return -1;
  if (!fTrash.Create(look.trashIcon, Handle(), kTrash, button)) return -1;
  AddToolTip(fNewColour.Handle(), look.newColourIcon);
  AddToolTip(fNewSet.Handle(), look.newSetIcon);
  AddToolTip(fTrash.Handle(), look.trashIcon);
  return 0;
}

void TKeepDropPalette::OnSize(int32_t width, int32_t height) {
  // Without the list there is nothing to lay out yet.
  if (!fList.Handle()) return;
  const TKeepDropPaletteLayout l =
      LayoutKeepDropPalette(width, height, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  // The batch moves all five children in one step; 5 is the number of place calls below.
  HDWP batch = BeginDeferWindowPos(5);
  auto place = [&](HWND window, const TPaletteRect& r, bool keepSize) {
    // DeferWindowPos returns null when it fails and the batch is then lost, so the remaining calls
    // do nothing and EndDeferWindowPos is skipped.
    if (!batch || !window) return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The buttons keep the size from their creation; the grip and the list take the size of their
    // layout rectangle.
    if (keepSize) flags |= SWP_NOSIZE;
    batch = DeferWindowPos(batch, window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  };
  place(fGrip.Handle(), l.sizeGrip, false);
  place(fList.Handle(), l.list, false);
  place(fNewSet.Handle(), l.newSet, true);
  place(fNewColour.Handle(), l.newColour, true);
  place(fTrash.Handle(), l.trash, true);
  if (batch) EndDeferWindowPos(batch);
}

void TKeepDropPalette::ChooseEyedropper() {
  FTool* tool = FindTool(EyedropperTool());
  // A tool that is already current is not selected again, and a missing one changes nothing.
  if (tool && tool != FTool::sCurrent) FTool::Select(tool);
}

bool TKeepDropPalette::OnCommand(WPARAM wParam, LPARAM) {
  // Other notification codes go on to the base class.
  if (HIWORD(wParam) != 0) return false;
  switch (LOWORD(wParam)) {
    case kNewSet:
      List().AppendSet();
      ChooseEyedropper();
      if (RefreshDetailGrids) RefreshDetailGrids();
      break;
    case kNewColour:
      List().NewColour();
      ChooseEyedropper();
      break;
    case kTrash: {
      ModifierWord modifiers = 0;
      GetModifierKeys(modifiers);
      // With Alt held the trash empties the whole list; otherwise it erases the selected colour
      // alone.
      if (modifiers & kAltBit) List().Clear();
      else List().EraseColour(List().Selection());
      break;
    }
    default:
      break;
  }
  // An unknown id with code 0 also ends here, so the base class does not see it.
  return true;
}

void TKeepDropPalette::Reset() {
  HWND main = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  // The cast gives null when the main window is of another type; the primary screen's full size is
  // then the area to fit in.
  auto* work = dynamic_cast<TWorkWindow*>(TWindowObject::FromHandle(main));
  TPaletteRect fit{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (work) {
    const VShortRect a = GetFitArea(*work);
    fit = {a.left, a.top, a.right, a.bottom};
  }
  // Until the options and tool tips palettes are there, a palette of the
  // smallest width stands in for the first and nothing for the second.
  int32_t wo = kKeepDropMinWidth + 60, ho = 0, wt = 0;
  if (OptionsPalette && OptionsPalette->Handle()) {
    RECT r{};
    GetWindowRect(OptionsPalette->Handle(), &r);
    wo = r.right - r.left;
    ho = r.bottom - r.top;
  }
  if (ToolTipsPalette && ToolTipsPalette->Handle()) {
    RECT r{};
    GetClientRect(ToolTipsPalette->Handle(), &r);
    // A client rectangle starts at 0, so its right edge is the width.
    wt = r.right;
  }
  const TPaletteRect to = KeepDropPaletteDefault(Keep(), fit, wo, ho, wt);
  constexpr UINT kQuiet = SWP_NOZORDER | SWP_NOACTIVATE;
  // The window turns visible far off the screen with its old size, and the next call gives it the
  // default place and size. Neither call activates it or changes its order.
  SetWindowPos(Handle(), nullptr, -16383, -16383, 0, 0, kQuiet | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetWindowPos(Handle(), nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top, kQuiet);
  ShowWindow(Handle(), SW_SHOWNA);
  shown = true;
  hiddenByTab = false;
}

LRESULT TKeepDropPalette::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT reflected = 0;
  if (ReflectKeepDropListMessage(message, wParam, lParam, reflected)) return reflected;
  switch (message) {
    case WM_CREATE:
      return OnCreate(lParam);
    case WM_SIZE: {
      const LRESULT result = FPaletteWindow::HandleMessage(message, wParam, lParam);
      // The base class sees the new size before the children are laid out.
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {kKeepDropMinWidth, kKeepDropMinHeight};
      info->ptMaxTrackSize = {kKeepDropMaxWidth, kKeepDropMaxHeight};
      return 0;
    }
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) return 0;
      break;
    default:
      break;
  }
  return FPaletteWindow::HandleMessage(message, wParam, lParam);
}
