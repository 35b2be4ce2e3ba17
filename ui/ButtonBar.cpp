/*
 * Runs bars of icon buttons: mouse messages become hot and pressed looks, and a completed press
 * becomes OnButtonClicked. HandleMessage feeds the handlers, which share the hot and pressed ids
 * over all bars, while the button map belongs to one bar. The two concrete bars write a parameter
 * on a click and renew their check marks in ParameterChanged. Their Create functions fill the map
 * after the window exists and then lay the buttons out.
 */
#include "ui/ButtonBar.h"

#include "core/framework/ButtonBarRules.h"
#include "core/framework/Messages.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/win/ToolTips.h"
#include "core/framework/win/VisualStyles.h"
#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"

#include <windowsx.h>

#include <algorithm>

namespace {
const wchar_t kBarClass[] = L"TessaryButtonBar";

VShortRect Short(const RECT& r) {
  return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

RECT Client(HWND window) {
  RECT r{0, 0, 0, 0};
  if (window) GetClientRect(window, &r);
  return r;
}
}  // namespace

int32_t CBtnBar::sHotId = -1;
int32_t CBtnBar::sPressedId = -1;

CBtnBar::~CBtnBar() {
  // The shared ids must not name a button of a bar that is gone.
  if (fButtons.count(sHotId)) sHotId = -1;
  if (fButtons.count(sPressedId)) sPressedId = -1;
  // Windows destroys child windows along with their parent, so the handle is tested before it is
  // used here.
  if (Handle() && IsWindow(Handle())) DestroyWindow(Handle());
}

bool CBtnBar::CreateBar(HWND parent, int32_t id, const RECT& rect) {
  // Without CS_DBLCLKS the second press would come as another WM_LBUTTONDOWN, and OnLButtonDblClk
  // would not run.
  if (!RegisterWindowClass(kBarClass, CS_DBLCLKS, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr,
                           nullptr))
    return false;
  return CreateBound(0, kBarClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left,
                     rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

CToolBtn* CBtnBar::Button(int32_t key) {
  auto at = fButtons.find(key);
  return at == fButtons.end() ? nullptr : &at->second;
}

int32_t CBtnBar::HitTest(POINT point) const {
  // PtInRect leaves out the right and bottom edges, so neighbours that share an edge coordinate do
  // not both claim a point, and a button with an empty rectangle is never hit.
  for (const auto& [key, button] : fButtons)
    if (PtInRect(&button.rect, point)) return key;
  return -1;
}

void CBtnBar::InvalidateButton(int32_t key) {
  // A key this bar does not have is ignored, so a shared id that names another bar's button may be
  // passed.
  if (CToolBtn* b = Button(key); b && Handle()) InvalidateRect(Handle(), &b->rect, TRUE);
}

bool CBtnBar::EraseBackground(HDC dc) {
  RECT c = Client(Handle());
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

void CBtnBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  if (!dc) return;
  // Asked once per paint, so that all the buttons get the same kind of background.
  const bool themed = IsAppThemedLazy(*fStyles) != FALSE;
  for (const auto& [key, button] : fButtons) {
    if (themed) button.DrawThemedBackground(dc, *fStyles);
    else button.DrawClassicBackground(dc);
    button.DrawIcon(dc, *fStyles);
  }
  EndPaint(Handle(), &ps);
}

void CBtnBar::OnMouseMove(POINT point) {
  // Windows reports a leave once per request. OnMouseLeave clears the flag, and the next move asks
  // again; a request that failed is also repeated on the next move.
  if (!fLeaveTracked) fLeaveTracked = TrackMouseLeave();
  const int32_t hit = HitTest(point);
  // The hot look ends when the pointer is elsewhere, and also when the button under it can no
  // longer be pressed.
  if (sHotId != -1 && !(sHotId == hit && CanPress(hit))) {
    if (CToolBtn* b = Button(sHotId)) b->SetBit(kButtonHot, false);
    InvalidateButton(sHotId);
    sHotId = -1;
  }
  // During a press only the held button can turn hot. Holding button 3 and moving onto 4 leaves
  // none hot; moving back onto 3 makes it hot again.
  if (hit != -1 && hit != sHotId && (sPressedId == -1 || hit == sPressedId) && CanPress(hit)) {
    sHotId = hit;
    Button(hit)->SetBit(kButtonHot, true);
    InvalidateButton(hit);
  }
}

void CBtnBar::OnLButtonDown(POINT point) {
  // Brings sHotId up to date first: afterwards it is the pressable button under the point or -1,
  // so no further CanPress test is needed.
  OnMouseMove(point);
  CToolBtn* b = sHotId != -1 ? Button(sHotId) : nullptr;
  if (!b) return;
  sPressedId = sHotId;
  b->SetBit(kButtonPressed, true);
  InvalidateButton(sPressedId);
  // With the capture held, the release reaches this bar even when the pointer has left it.
  TakeCapture();
}

void CBtnBar::OnLButtonUp(POINT point) {
  if (sPressedId != -1 && Button(sPressedId)) {
    const int32_t key = sPressedId;
    // Only a release over the button that was pressed counts as a click; sliding off before
    // letting go abandons it.
    const bool clicked = HitTest(point) == key;
    // The press ends before the click acts, so that nothing the click does
    // (a box, a thrown error) leaves the bar holding the mouse.
    sPressedId = -1;
    Button(key)->SetBit(kButtonPressed, false);
    InvalidateButton(key);
    // A WM_CAPTURECHANGED caused by this finds sPressedId already at -1 and has nothing to cancel.
    ReleaseHeldCapture();
    if (clicked) OnButtonClicked(key);
  }
  // The click may have changed what can be pressed, so the hot look is judged anew.
  OnMouseMove(point);
}

// The second press comes here instead of to OnLButtonDown, so it starts no press of its own, and
// the release after it only refreshes the hot look. The first press has already made its click by
// now.
void CBtnBar::OnLButtonDblClk(POINT point) {
  const int32_t hit = HitTest(point);
  if (hit != -1 && CanPress(hit)) OnButtonDoubleClicked(hit);
}

void CBtnBar::OnMouseLeave() {
  fLeaveTracked = false;
  if (sHotId == -1) return;
  // A hot id that belongs to another bar is left for that bar.
  if (CToolBtn* b = Button(sHotId)) {
    b->SetBit(kButtonHot, false);
    InvalidateButton(sHotId);
    sHotId = -1;
  }
}

LRESULT CBtnBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The macros keep the sign: while the capture is held, a pointer left of or above the bar gives
  // negative coordinates. The point means something for the mouse messages only.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_SIZE:
      Layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(point);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_CAPTURECHANGED:
      // The mouse was taken from a press: it ends without a click.
      if (sPressedId != -1 && Button(sPressedId) && reinterpret_cast<HWND>(lParam) != Handle()) {
        // lParam is the window that gains the capture.
        Button(sPressedId)->SetBit(kButtonPressed, false);
        InvalidateButton(sPressedId);
        sPressedId = -1;
      }
      return 0;
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}

// ---- CBottomBar ----

bool CBottomBar::Create(HWND parent, TParameter& viewMode, TParameter& opacity) {
  return Create(parent, viewMode, opacity, PlugInKind == kPlugInKindFilter,
                GetBackgroundColourChannels() != nullptr);
}

bool CBottomBar::Create(HWND parent, TParameter& viewMode, TParameter& opacity, bool filter,
                        bool hasBackground) {
  viewMode.AddObserver(this);
  fOrder = BottomBarButtons(filter, hasBackground, viewMode.maximum);
  fLayerButton = filter ? kSingleLayerButton : kQuickMaskButton;
  // With both scroll bar metrics at 17 a cell is 16, so five buttons make a bar 81 wide and 17
  // high, the extra pixel being the left and top margin.
  const int32_t cell = GetSystemMetrics(SM_CXVSCROLL) - 1;
  const RECT rect{0, 0, int32_t(fOrder.size()) * cell + 1, GetSystemMetrics(SM_CYHSCROLL)};
  if (!CreateBar(parent, kId, rect)) return false;
  fSlider.Observe(opacity);
  if (!fSlider.Create(Handle(), kSliderId, {0, 1, 1, rect.bottom})) return false;
  for (int32_t id : fOrder) fButtons.emplace(id, CToolBtn(0, 0, id, Handle()));
  fChecked = ButtonOfViewMode(viewMode.value, fOrder);
  if (CToolBtn* b = Button(fChecked)) b->SetBit(kButtonChecked, true);
  const RECT c = Client(Handle());
  // A WM_SIZE sent while the window was being created found no buttons in the map, so the layout
  // is run again by hand.
  Layout(c.right, c.bottom);
  return true;
}

void CBottomBar::Layout(int32_t cx, int32_t cy) {
  const int32_t s = cy - 1;
  int32_t x = cx;
  // Goes from the right edge leftwards through the reversed order. With cx 81 and cy 17, s is 16:
  // the last button spans 65 to 81, the one before it 49 to 65.
  for (auto id = fOrder.rbegin(); id != fOrder.rend(); ++id) {
    CToolBtn* b = Button(*id);
    if (!b) continue;
    b->rect = {x - s, 1, x, s + 1};
    SetToolTipRect(Handle(), Short(b->rect), UINT_PTR(*id));
    x -= s;
  }
  if (fSlider.Handle()) {
    const CToolBtn* first = Button(kOriginalButton);
    // The slider gets what is left, less a gap of half a scroll bar's width. At the bar's initial
    // width this is negative, 1 - 8 = -7, and is raised to 0 below.
    const int32_t right = (first ? first->rect.left : cx) - GetSystemMetrics(SM_CXVSCROLL) / 2;
    MoveWindow(fSlider.Handle(), 0, 1, std::max(right, 0), std::max(s, 0), TRUE);
  }
}

// Unlike the base, this fills only the top pixel row and the gap right of the slider, not the
// whole client area. The gap width has to match the one in Layout.
bool CBottomBar::EraseBackground(HDC dc) {
  const RECT c = Client(Handle());
  RECT top{c.left, c.top, c.right, c.top + 1};
  FillRect(dc, &top, GetSysColorBrush(COLOR_BTNFACE));
  RECT slider{0, 0, 0, 0};
  if (fSlider.Handle()) {
    GetWindowRect(fSlider.Handle(), &slider);
    // Screen to client coordinates; the rectangle is passed as its two corner points.
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&slider), 2);
  }
  const int32_t gap = GetSystemMetrics(SM_CXVSCROLL) / 2;
  RECT between{slider.right, slider.top, slider.right + gap, slider.bottom};
  FillRect(dc, &between, GetSysColorBrush(COLOR_BTNFACE));
  RECT line{slider.right + gap / 2, slider.top + 2, slider.right + gap / 2 + 2, slider.bottom - 2};
  // A slider no more than 4 pixels high leaves no height for the separator, which is then not
  // drawn.
  if (line.bottom > line.top) DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
  return true;
}

// Only the parameter is written here; the check mark moves in ParameterChanged, which serves
// changes from elsewhere too.
void CBottomBar::OnButtonClicked(int32_t id) { SetParameterValue(ViewModeOfButton(id)); }

bool CBottomBar::CanPress(int32_t id) {
  const CToolBtn* b = Button(id);
  return b && BottomBarCanPress(id, b->Checked());
}

void CBottomBar::OnButtonDoubleClicked(int32_t id) {
  if (id == kQuickMaskButton) QuickMaskColour->ChooseColour(LoadResString(1054, 0));
  else if (id == kSolidButton) SolidColour->ChooseColour(LoadResString(32, 0));
}

void CBottomBar::ParameterChanged(uint32_t) {
  TParameter* viewMode = FirstObserved();
  // fChecked is the only record of the checked button, so the old mark goes before it is
  // overwritten.
  if (CToolBtn* b = Button(fChecked)) b->SetBit(kButtonChecked, false);
  fChecked = ButtonOfViewMode(viewMode ? viewMode->value : 0, fOrder);
  if (CToolBtn* b = Button(fChecked)) b->SetBit(kButtonChecked, true);
  if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
}

// ---- CRightBar ----

bool CRightBar::Create(HWND parent, TParameter& channelMask, int32_t imageMode) {
  channelMask.AddObserver(this);
  // Created empty, because the size depends on the number of icons; it is set further down.
  if (!CreateBar(parent, kId, {0, 0, 0, 0})) return false;
  const std::vector<int32_t> icons = RightBarIcons(imageMode);
  fCount = int32_t(icons.size());
  const RECT none{0, 0, 0, 0};
  if (fCount > 0) {
    // The table ends with the all-channels button, key 0.
    fButtons.emplace(0, CToolBtn(none, true, true, icons.back(), Handle()));
    // Key k takes icon k - 1: with four icons, keys 1 to 3 take icons 0 to 2 and key 0 takes icon
    // 3.
    for (int32_t k = 1; k < fCount; ++k)
      fButtons.emplace(k, CToolBtn(none, true, true, icons[size_t(k - 1)], Handle()));
  }
  // Sets the first check marks from the current mask.
  ParameterChanged(channelMask.key);
  const int32_t width = GetSystemMetrics(SM_CXVSCROLL) - 1;
  const int32_t height = fCount * (GetSystemMetrics(SM_CYHSCROLL) - 1) + (fCount ? 1 : 0);
  SetWindowPos(Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT c = Client(Handle());
  Layout(c.right, c.bottom);
  return true;
}

int32_t CRightBar::Mask() const {
  TParameter* p = FirstObserved();
  return p ? p->value : 1;
}

void CRightBar::Layout(int32_t cx, int32_t cy) {
  if (fCount == 0) return;
  const int32_t s = cx - 1;
  RECT r{1, cy - s, s + 1, cy};
  if (CToolBtn* b = Button(0)) {
    b->rect = r;
    // Tool tips go by icon id here, not by the button's key.
    SetToolTipRect(Handle(), Short(r), UINT_PTR(b->iconId));
  }
  // Stacks upwards from the all-channels button, the highest key next to it. With cx 16 and cy 65,
  // s is 15: key 0 spans 50 to 65, and of four buttons key 3 spans 35 to 50 and key 1 5 to 20.
  for (int32_t k = fCount - 1; k >= 1; --k) {
    r = {1, r.top - s, s + 1, r.top};
    if (CToolBtn* b = Button(k)) {
      b->rect = r;
      SetToolTipRect(Handle(), Short(r), UINT_PTR(b->iconId));
    }
  }
}

void CRightBar::OnButtonClicked(int32_t key) {
  // The count passed leaves out the all-channels button: four buttons mean three channels.
  SetParameterValue(RightBarClick(Mask(), key, fCount - 1));
}

bool CRightBar::CanPress(int32_t key) { return RightBarCanPress(key, Mask()); }

void CRightBar::ParameterChanged(uint32_t) {
  const int32_t mask = Mask();
  // One click can change several marks, so each button's mark is worked out again from the mask.
  for (int32_t k = 0; k < fCount; ++k)
    if (CToolBtn* b = Button(k)) b->SetBit(kButtonChecked, RightBarChecked(k, mask));
  if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
}
