/*
 * Builds the main window of the run and routes its messages. Creation makes the view first,
 * because both bars are given the view's parameters, then adapts accelerators and menu, places the
 * window and opens the tablet. Sizing lays out the children and makes the view's visible part
 * follow, while scrolling goes straight to the view and tablet packets to the current tool. The
 * application holds only the window's handle, so GetWorkWindow finds the object again through it.
 */
#include "ui/WorkWindow.h"

#include "core/framework/Application.h"
#include "core/framework/Document.h"
#include "core/framework/Messages.h"
#include "core/framework/Tool.h"
#include "core/framework/win/Wintab.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "core/host/PlugIn.h"
#include "core/framework/win/HostWindow.h"
#include "tools/BrushTool.h"
#include "ui/PaletteRegistry.h"
#include "ui/WorkWindowParts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Given to the application both when the main window is closed and when the display drops to 8
// bits per pixel or fewer.
constexpr uint32_t kExitCommand = 32771;
// The tool that WM_INITMENU ends as a temporary tool when Alt is down.
constexpr int32_t kKeepEyedropperTool = 3220;
// This item and the channel item are placeholders in the view menu that SpliceViewMenu turns into
// popups. The composite item sits inside the view mode popup and is deleted from it when the plan
// says so.
constexpr UINT kViewModeItem = 1910;
constexpr UINT kChannelItem = 1900;
constexpr UINT kCompositeItem = 32906;

HINSTANCE Module() { return static_cast<HINSTANCE>(ModuleHandle); }

// The open context's pressure scaling, for the brush tools' pressure rule.
TTabletContext gPressureContext;

// Pressure counts while the tablet switch is on and a toolbox tool is current.
bool WorkWindowPressure(const TTabletPacket& packet, int32_t& pressure) {
  if (!TTessaryApplication::sTabletPressureEnabled) return false;
  // The scaling is read from gPressureContext, so OpenTablet fills that before it installs this
  // function as the pressure source.
  return BrushPressureFrom(true, FTool::sCurrent, GetTabletPressure(gPressureContext, packet), pressure);
}

// The rectangle stays all zero when the window has no handle, since GetWindowRect then fails
// without writing to it.
RECT ScreenRectOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// Replaces the placeholder item by the first popup of a menu resource,
// keeping the placeholder's text. The popup then belongs to the menu bar
// alone: it is taken out of the loaded menu before that is destroyed, so it
// is destroyed once, with the bar.
bool SplicePopup(HMENU into, UINT placeholder, int32_t resource, UINT dropItem) {
  HMENU loaded = LoadMenuInto(resource);
  if (!loaded) return false;
  HMENU popup = GetSubMenu(loaded, 0);
  if (!popup) {
    DestroyMenu(loaded);
    return false;
  }
  // Zero means there is nothing to drop. The item is looked up by command, so its position in the
  // popup does not matter.
  if (dropItem) DeleteMenu(popup, dropItem, MF_BYCOMMAND);
  wchar_t text[256] = {};
  GetMenuStringW(into, placeholder, text, 255, MF_BYCOMMAND);
  // On failure the popup still belongs to the loaded menu, so destroying that menu frees both and
  // the placeholder stays as it was.
  if (!ModifyMenuW(into, placeholder, MF_BYCOMMAND | MF_POPUP | MF_STRING,
                   reinterpret_cast<UINT_PTR>(popup), text)) {
    DestroyMenu(loaded);
    return false;
  }
  // RemoveMenu only detaches the popup; DeleteMenu would destroy it while the menu bar is using
  // it.
  RemoveMenu(loaded, 0, MF_BYPOSITION);
  DestroyMenu(loaded);
  return true;
}

// The child starts with no size and gets its place from OnSize. For a child window the menu
// argument carries the id.
HWND MakeChild(const wchar_t* cls, DWORD style, int id, HWND parent) {
  return CreateWindowExW(0, cls, L"", style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Module(), nullptr);
}

}  // namespace

HMENU LoadMenuInto(int32_t id) { return LoadMenuW(Module(), MAKEINTRESOURCEW(id)); }

TWorkWindow::TWorkWindow() = default;

TWorkWindow::~TWorkWindow() {
  // The context closes with the window.
  if (BrushPressureSource == WorkWindowPressure) BrushPressureSource = nullptr;
  // Cleared only while it still names this window, so a focus target set by another window is left
  // alone.
  if (auto* app = dynamic_cast<TTessaryApplication*>(TheApplication); app && app->workViewFocus == this)
    app->workViewFocus = nullptr;
  // The system window goes first, with its children; the view and the bars
  // then have nothing left to destroy.
  DestroyBound();
  if (fOwnAccelerators) DestroyAcceleratorTable(fOwnAccelerators);
  fOwnAccelerators = nullptr;
  // This may be the table just destroyed, so it must not outlast it into the base classes'
  // destructors.
  accelerators = nullptr;
}

void TWorkWindow::FocusWorkView() {
  // Does nothing unless this is the application's main window, and leaves the focus alone when the
  // view already has it.
  if (!TheApplication || TheApplication->MainWindow() != Handle()) return;
  const HWND view = fView.Window().Handle();
  if (view && GetFocus() != view) SetFocus(view);
}

LRESULT TWorkWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(lParam);
    case WM_CLOSE:
      // Exit decides whether the run ends; the window itself stays.
      if (TheApplication && TheApplication->MainWindow() == Handle())
        TheApplication->DoCommand(kExitCommand);
      // Default handling would destroy the window, so the message must not reach it.
      return 0;
    case WM_ERASEBKGND: {
      // Where no bar covers the client area, the frame's own face shows.
      RECT client{};
      GetClientRect(Handle(), &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_SETFOCUS:
      if (fView.Window().Handle()) SetFocus(fView.Window().Handle());
      return 0;
    // FALSE refuses the end of the session, after the user has been told.
    case WM_QUERYENDSESSION:
      ShowMessageText(2070, kMessageInformation);
      return FALSE;
    case WM_INITMENU: {
      LRESULT r = DefaultHandling(message, wParam, lParam);
      // The high bit tells that Alt is down at this moment. A menu opened without Alt leaves the
      // temporary tool running.
      if ((GetAsyncKeyState(VK_MENU) & 0x8000) && FTool::sCurrent &&
          FTool::sCurrent->GetId() == kKeepEyedropperTool)
        FTool::EndTemporary(FTool::sCurrent);
      return r;
    }
    case WM_SIZE:
      OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_HSCROLL:
      // The thumb position is a signed 16-bit value in the high word; without the cast a position
      // of -1 would arrive as 65535.
      fView.OnHScroll(LOWORD(wParam), int16_t(HIWORD(wParam)));
      return 0;
    case WM_VSCROLL:
      fView.OnVScroll(LOWORD(wParam), int16_t(HIWORD(wParam)));
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // The minimum is for the whole window with its frame and menu, not for the client area.
      info->ptMinTrackSize.x = 400;
      info->ptMinTrackSize.y = 320;
      return 0;
    }
    case WM_MOUSEACTIVATE: {
      const HWND active = GetActiveWindow();
      // The family is this window and the windows it owns, such as a palette. GetActiveWindow
      // gives null when the active window belongs to another thread, so that counts as outside. A
      // click in the client area from outside only activates the window and is eaten, so it cannot
      // start a stroke; a click coming from an owned palette goes through.
      const bool family = active && (active == Handle() || GetWindow(active, GW_OWNER) == Handle());
      if (LOWORD(lParam) == HTCLIENT && !family) return MA_ACTIVATEANDEAT;
      break;
    }
    case WM_DISPLAYCHANGE: {
      // The framework window keeps it on screen first.
      LRESULT r = FWindow::HandleMessage(message, wParam, lParam);
      HDC screen = GetDC(nullptr);
      if (ScreenBitsPerPixel(screen) <= 8) {
        ReportTooFewColours(screen);
        if (TheApplication) TheApplication->DoCommand(kExitCommand);
      } else {
        ReleaseDC(nullptr, screen);
      }
      return r;
    }
    case WM_ENTERMENULOOP:
      StartTimer(kMenuCursorTimer, 100);
      break;
    case WM_EXITMENULOOP:
      StopTimer(kMenuCursorTimer);
      break;
    case WM_TIMER: {
      HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
      // A tick that finds another cursor puts the arrow back and leaves the timer running. The
      // first tick that finds the arrow in place stops it, which may be well before the menu
      // closes.
      if (GetCursor() != arrow) SetCursor(arrow);
      else StopTimer(kMenuCursorTimer);
      return 0;
    }
    default:
      break;
  }
  // Packets come on the message base the opened context reports.
  if (tablet && tabletContext.messageBase >= WM_USER && message == tabletContext.messageBase) {
    // The check for WM_USER above keeps an unset message base from claiming a system message such
    // as number 0.
    TTabletPacket packet{};
    // No packet for the serial number: nothing reaches the tool.
    if (WTPacket(tablet, uint32_t(wParam), packet) && FTool::sCurrent)
      FTool::sCurrent->TabletPacket(packet);
    return 1;
  }
  // Cases that break rather than return, such as the menu loop messages, also get the framework's
  // handling here.
  return FWindow::HandleMessage(message, wParam, lParam);
}

// Any result of -1 makes the window's creation fail, so a missing child means there is no work
// window at all. The menu, accelerator and tablet steps return nothing and cannot stop it.
LRESULT TWorkWindow::OnCreate(LPARAM lParam) {
  if (DefaultHandling(WM_CREATE, 0, lParam) == -1) return -1;
  if (!fView.CreateIn(Handle())) return -1;
  fHScroll = MakeChild(L"SCROLLBAR", WS_CHILD | WS_VISIBLE | SBS_HORZ | SBS_TOPALIGN, kHScrollBarId,
                       Handle());
  fVScroll = MakeChild(L"SCROLLBAR", WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_LEFTALIGN, kVScrollBarId,
                       Handle());
  if (!fHScroll || !fVScroll) return -1;
  // The view gets both bars before UpdateScrollBars runs, which also puts the document's title on
  // the window when the zoom has not been shown yet.
  fView.Window().hScrollBar = fHScroll;
  fView.Window().vScrollBar = fVScroll;
  fView.UpdateScrollBars();
  if (!fSizeGrip.Create(Handle())) return -1;
  if (!fBottomBar.Create(Handle(), fView.parameters, PlugInKind == kPlugInKindFilter,
                         GetBackgroundColourChannels() != nullptr))
    return -1;
  if (!fRightBar.Create(Handle(), fView.parameters, DocumentImageMode)) return -1;
  RekeyAccelerators();
  SpliceViewMenu();
  PlaceFirst();
  OpenTablet();
  return 0;
}

void TWorkWindow::RekeyAccelerators() {
  if (!accelerators) return;
  // With no buffer the call only returns the number of entries, which sizes the table for the
  // second call.
  const int count = CopyAcceleratorTableW(accelerators, nullptr, 0);
  if (count <= 0) return;
  std::vector<ACCEL> table(static_cast<size_t>(count));
  CopyAcceleratorTableW(accelerators, table.data(), count);
  // The entries match the table index for index, so flags and keys can be copied back by position.
  // The commands are never changed.
  std::vector<TAcceleratorEntry> entries;
  for (const ACCEL& a : table) entries.push_back({uint8_t(a.fVirt), a.key, a.cmd});
  RekeyTildeAccelerators(entries, GetTildeKey());
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].fVirt = entries[i].flags;
    table[i].key = entries[i].key;
  }
  HACCEL made = CreateAcceleratorTableW(table.data(), count);
  if (!made) return;  // the loaded table stays: every other chord still works
  // The loaded table is the module's resource, freed with it.
  if (fOwnAccelerators) DestroyAcceleratorTable(fOwnAccelerators);
  fOwnAccelerators = made;
  accelerators = made;
}

void TWorkWindow::SpliceViewMenu() {
  // The view menu is found by position, as the third popup of the bar, so moving menus in the
  // resource would break this.
  HMENU view = menu ? GetSubMenu(menu, 2) : nullptr;
  if (!view) return;
  // A mode outside 0 to 13 falls back to 0, so that a value such as -1 or 14 never indexes the
  // table.
  const int32_t mode = DocumentImageMode >= 0 && DocumentImageMode < 14 ? DocumentImageMode : 0;
  const TViewMenuPlan plan = PlanViewMenu(PlugInKind == kPlugInKindFilter, PixelMapModePerMode[mode],
                                          GetBackgroundColourChannels() != nullptr);
  SplicePopup(view, kViewModeItem, plan.viewModePopup, plan.dropComposite ? kCompositeItem : 0);
  // The channel placeholder goes both when no popup is planned and when splicing fails, so no dead
  // item remains. The view mode placeholder is kept if its own splice fails.
  if (!plan.channelPopup || !SplicePopup(view, kChannelItem, plan.channelPopup, 0))
    DeleteMenu(view, kChannelItem, MF_BYCOMMAND);
  DrawMenuBar(Handle());
}

void TWorkWindow::PlaceFirst() {
  HWND host = GetHostWindow();
  HMONITOR monitor = nullptr;
  if (host) {
    monitor = MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST);
  } else {
    EnumDisplayMonitors(nullptr, nullptr, &FindPrimaryMonitorProc, reinterpret_cast<LPARAM>(&monitor));
    // When the enumeration finds no monitor, the point 0,0 still leads to one, since it lies on
    // the primary monitor.
    if (!monitor) monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  }
  const VRect r = FirstPlacement(GetMonitorWorkArea(monitor));
  SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each early return leaves the pressure source as it was, and without an open context no message
// is taken for a packet.
void TWorkWindow::OpenTablet() {
  constexpr uint32_t kInterface = 1, kDeviceCount = 4;  // WTI_INTERFACE, IFC_NDEVICES
  constexpr uint32_t kDefaultContext = 3;           // WTI_DEFCONTEXT
  constexpr uint32_t kSystemWithMessages = 0x0005;  // CXO_SYSTEM | CXO_MESSAGES
  // PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE
  constexpr uint32_t kPacketFields = 0x0020 | 0x0040 | 0x0080 | 0x0100 | 0x0400;
  // Without a tablet there is no context to open: a library that has no
  // device (Wine's, on a display without one) would still open one, and
  // keep a window of its own busy repainting after the run.
  uint32_t devices = 0;
  if (!WTInfo(kInterface, kDeviceCount, &devices) || devices == 0) return;
  if (!WTInfo(kDefaultContext, 0, &tabletRequest)) return;
  // The request starts as the system's default context, and only the options, the packet fields
  // and their mode are replaced.
  tabletRequest.options = kSystemWithMessages;
  tabletRequest.packetData = kPacketFields;
  // Zero asks for absolute values in every field rather than changes since the last packet.
  tabletRequest.packetMode = 0;
  tablet = WTOpen(Handle(), tabletRequest);
  if (!tablet) return;
  WTQueueSizeSet(tablet);
  // The opened context is read back because it can differ from the request, and HandleMessage
  // compares messages with the base found here.
  WTGet(tablet, tabletContext);
  gPressureContext = TTabletContext{};
  gPressureContext.handle = tablet;
  gPressureContext.context = tabletContext;
  BrushPressureSource = WorkWindowPressure;
}

void TWorkWindow::OnSize(UINT type, int32_t cx, int32_t cy) {
  const int32_t sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  const TWorkWindowLayout l = LayoutWorkWindow(cx, cy, sw, sh, DocumentChannelCount);
  auto place = [](HWND w, const VRect& r) {
    // A child that does not exist yet is skipped, so a size message during creation is harmless.
    if (w) SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (HWND grip = fSizeGrip.Handle()) {
    LONG style = GetWindowLongW(grip, GWL_STYLE);
    // A maximized window cannot be sized by its corner, so the grip turns into a plain disabled
    // box. Both branches clear the other state's bits first, which lets the style switch back and
    // forth.
    if (type == SIZE_MAXIMIZED) style = (style & ~LONG(SBS_SIZEGRIP)) | WS_DISABLED | SBS_SIZEBOX;
    else style = (style & ~LONG(WS_DISABLED | SBS_SIZEBOX)) | SBS_SIZEGRIP;
    SetWindowLongW(grip, GWL_STYLE, style);
    EnableWindow(grip, type != SIZE_MAXIMIZED);
    place(grip, l.sizeGrip);
    InvalidateRect(grip, nullptr, TRUE);
  }
  place(fBottomBar.Handle(), l.bottomBar);
  place(fHScroll, l.hScrollBar);
  place(fRightBar.Handle(), l.rightBar);
  place(fVScroll, l.vScrollBar);
  place(fView.Window().Handle(), l.view);
  // The view's visible part takes the view's new size from where it starts,
  // kept inside the document (or centred on one smaller than the view).
  const VRect& v = fView.visible;
  const int32_t height = std::max(0, l.view.bottom - l.view.top);
  const int32_t width = std::max(0, l.view.right - l.view.left);
  // With the visible part starting at top 100 and a new view height of 500, the rectangle asked
  // for runs from 100 to 600. It is built in full before the call, so changes to the visible part
  // during scrolling cannot disturb it.
  fView.ScrollToRect(VRect{v.top, v.left, v.top + height, v.left + width}, false);
  fView.Window().InvalidateWhole(false);
}

void TWorkWindow::FitToImage(bool snap) {
  if (!fView.document) return;
  const RECT outer = ScreenRectOf(Handle()), inner = ScreenRectOf(fView.Window().Handle());
  // The differences are what frame, menu and bars take around the view. With a window 900 high and
  // a view 800 high, dv is 100, so a view that should be 600 high needs a window of 700.
  const int32_t dv = (outer.bottom - outer.top) - (inner.bottom - inner.top);
  const int32_t dh = (outer.right - outer.left) - (inner.right - inner.left);
  const bool maximized = IsMaximized();
  VShortRect area = GetFitArea(*this);
  if (!maximized) area = ExcludeEdgePalettes(area);
  const TFitPlan plan = PlanFitToImage(area, maximized, dv, dh, fView.document->GetSize());
  const bool snapBefore = fView.snapToSteps;
  // Snapping is lent to this one zoom change, and the view's own setting comes back on both the
  // normal and the throwing path.
  fView.snapToSteps = snap;
  try {
    fView.SetZoom(plan.zoom, true);
  } catch (...) {
    fView.snapToSteps = snapBefore;
    throw;
  }
  fView.snapToSteps = snapBefore;
  if (!maximized) {
    // The size comes from the view after SetZoom, so it reflects the zoom really reached. A
    // maximized window keeps its size and only the zoom changes.
    SetWindowPos(Handle(), nullptr, plan.area.left, plan.area.top, fView.viewSize.h + dh,
                 fView.viewSize.v + dv, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  fView.ScrollToPoint({0, 0});
  // The whole image is in view now, so there is nothing to scroll. This comes after the resize and
  // the scroll, which may update the bars themselves.
  EnableScrollBar(fHScroll, SB_CTL, ESB_DISABLE_BOTH);
  EnableScrollBar(fVScroll, SB_CTL, ESB_DISABLE_BOTH);
  SetActiveWindow(Handle());
  SetForegroundWindow(Handle());
}

void TWorkWindow::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool) {
  // A record with another key or length is ignored, and so is one that arrives before the window
  // exists. Any non-zero byte counts as maximized.
  if (key != uint32_t(kMainWindowId) || length != 1 || !Handle()) return;
  ShowWindow(Handle(), payload[0] ? SW_MAXIMIZE : SW_RESTORE);
}

void TWorkWindow::WriteRecords() {
  const uint8_t maximized = IsMaximized() ? 1 : 0;
  WritePreferenceRecord(uint32_t(kMainWindowId), 1, &maximized);
}

TWorkWindow* GetWorkWindow() {
  if (!TheApplication || !TheApplication->MainWindow()) return nullptr;
  // The cast gives null when the main window is some other class, so callers must be ready for no
  // result.
  return dynamic_cast<TWorkWindow*>(
      TWindowObject::FromHandle(static_cast<HWND>(TheApplication->MainWindow())));
}

TWorkWindow* CreateWorkWindow() {
  if (TheApplication && !TheApplication->MainWindow()) {
    auto window = std::make_unique<TWorkWindow>();
    if (window->Create()) {
      // The handle must be registered before the function ends, because the return value is looked
      // up through the application's main window. A second call skips creation and returns the
      // window already there.
      TheApplication->SetMainWindow(window->Handle());
      if (auto* app = dynamic_cast<TTessaryApplication*>(TheApplication))
        app->workViewFocus = window.get();
      window.release();  // owned by the run from here on, through GetWorkWindow
    }
  }
  return GetWorkWindow();
}

VShortRect GetFitArea(TWorkWindow& window) {
  if (window.IsMaximized()) {
    const RECT r = ScreenRectOf(window.View().Window().Handle());
    return VShortRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
  }
  return GetMonitorWorkArea(MonitorFromWindow(window.Handle(), MONITOR_DEFAULTTONEAREST));
}

std::vector<VShortRect> ShownPaletteRects() {
  std::vector<VShortRect> shown;
  for (FPaletteWindow* p : PaletteList()) {
    // Hidden palettes and those without a window take no room from the fit area.
    if (!p || !p->shown || !p->Handle()) continue;
    const RECT r = ScreenRectOf(p->Handle());
    shown.push_back(VShortRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)});
  }
  return shown;
}

VShortRect ExcludeEdgePalettes(const VShortRect& area) {
  return ExcludeEdgePalettes(area, ShownPaletteRects());
}
