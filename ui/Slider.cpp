/*
 * Draws sliders with one or two thumbs and turns mouse drags into parameter values. A drag goes
 * from HandleMessage through TrackTo to the parameter, and ParameterChanged brings the labels and
 * the picture up to date, so a change made elsewhere is shown in the same way. Values are read
 * from the parameter at each use and not stored in the slider. The double slider replaces the
 * geometry, value and paint hooks and keeps the base's drag handling, while the ramp sliders
 * replace only the track's inside.
 */
#include "ui/Slider.h"

#include "core/framework/SettingsParameters.h"
#include "core/framework/SliderScale.h"
#include "core/framework/win/ToolTips.h"
#include "core/host/HostDisplay.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {


TTrackSpan Span(const RECT& r) { return {int32_t(r.left), int32_t(r.right)}; }

void Fill(HDC dc, const RECT& r, int colourIndex) {
  if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, GetSysColorBrush(colourIndex));
}

void FillBlack(HDC dc, const RECT& r) {
  if (r.right > r.left && r.bottom > r.top)
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// A small rectangle can come out inverted, so callers that draw into the result test it for being
// empty.
RECT Shrunk(RECT r, int by) {
  InflateRect(&r, -by, -by);
  return r;
}

// A 3-D rectangle on the outline of r: `topLeft` on the top and left edges,
// `bottomRight` on the others.
void Draw3dFrame(HDC dc, const RECT& r, int topLeft, int bottomRight) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // The top and left edges stop one pixel short, which leaves the top right and bottom left
  // corners to the other colour.
  Fill(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  Fill(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void Triangle(HDC dc, const POINT (&p)[3], bool filled) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (filled) {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, p, 3);
    SelectObject(dc, oldBrush);
  } else {
    // Polyline does not close a figure by itself, so the first point is repeated.
    const POINT closed[4] = {p[0], p[1], p[2], p[0]};
    Polyline(dc, closed, 4);
  }
  SelectObject(dc, oldPen);
}

void SetPercentText(HWND label, int32_t percent) {
  if (!label) return;
  const std::wstring text = std::to_wstring(percent) + L"%";
  SetWindowTextW(label, text.c_str());
}

VShortRect ShortRect(const RECT& r) {
  return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

}  // namespace

// ---- CSlider ----

CSlider::CSlider(TParameter* parameter) : TParameterUI(parameter) {
  if (parameter) {
    fKey = parameter->key;
    fHasParameter = true;
  }
}

CSlider::~CSlider() {
  // Before the window goes: no notification may draw into a dying slider.
  if (Handle() && IsWindow(Handle())) DestroyWindow(Handle());
}

const wchar_t CSlider::kClassName[] = L"TessarySlider";

bool CSlider::RegisterSliderClass() {
  return RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr, nullptr) != 0;
}

bool CSlider::AttachItem(HWND dialog, int32_t id) {
  HWND item = dialog ? GetDlgItem(dialog, id) : nullptr;
  if (!item || !Attach(item)) return false;
  InvalidateRect(item, nullptr, TRUE);
  return true;
}

bool CSlider::Create(HWND parent, int32_t id, const RECT& rect) {
  if (!RegisterSliderClass()) return false;
  return CreateBound(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                     rect.right - rect.left, rect.bottom - rect.top, parent,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

TParameter* CSlider::Parameter() const {
  // The key is looked up on each use instead of keeping a pointer. A slider made without a
  // parameter gets null here, and its value and range then read as 0.
  return fHasParameter ? TParameterUI::Observed(fKey) : nullptr;
}

RECT CSlider::ClientRect() const {
  RECT r{0, 0, 0, 0};
  if (Handle()) GetClientRect(Handle(), &r);
  return r;
}

// A press inside this rectangle starts a drag; here that is the whole client area.
RECT CSlider::GetTextRect() { return ClientRect(); }

RECT CSlider::GetThumbRect() {
  RECT c = ClientRect();
  c.top = c.bottom - 6;
  return c;
}

// The 5 pixels left free at each side make room for half a thumb at either end of the range. A
// client area of 100 by 30 has its thumb strip from row 24 and its track at 5, 21, 95, 24.
RECT CSlider::GetTrackRect() {
  const RECT c = ClientRect();
  const RECT thumb = GetThumbRect();
  RECT t = c;
  t.bottom = thumb.top;
  t.top = std::max(c.top, thumb.top - 3);
  t.left += 5;
  t.right -= 5;
  return t;
}

int32_t CSlider::GetValue() {
  TParameter* p = Parameter();
  return p ? p->value : 0;
}

void CSlider::SetValue(int32_t v) {
  if (TParameter* p = Parameter()) p->SetValue(v);
}

int32_t CSlider::GetMinimum() {
  TParameter* p = Parameter();
  return p ? p->minimum : 0;
}

int32_t CSlider::GetMaximum() {
  TParameter* p = Parameter();
  return p ? p->maximum : 0;
}

void CSlider::Draw(HDC dc, bool filled) {
  RECT t = GetTrackRect();
  Draw3dFrame(dc, t, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  t = Shrunk(t, 1);
  if (t.right > t.left && t.bottom > t.top) FrameRect(dc, &t, GetSysColorBrush(COLOR_BTNTEXT));
  t = Shrunk(t, 1);
  // The whole strip is cleared before the thumb is drawn, since a redraw outside WM_PAINT erases
  // nothing and would leave the old thumb standing.
  const RECT strip = GetThumbRect();
  Fill(dc, strip, COLOR_BTNFACE);
  // The span is the track less 2 pixels at each end, the same one TrackTo uses, so the thumb and
  // the pointer share a scale.
  const int32_t x = SliderPosition(GetValue(), GetMinimum(), GetMaximum(), Span(t));
  const POINT thumb[3] = {{x, strip.top}, {x - 5, strip.top + 5}, {x + 5, strip.top + 5}};
  Triangle(dc, thumb, filled);
  // The plain slider's track of 3 rows has no room left inside its two borders; the double
  // slider's taller one does.
  if (t.right > t.left && t.bottom > t.top) DrawTrack(dc, t);
}

void CSlider::DrawTrack(HDC dc, const RECT& t) {
  const RECT r = Shrunk(t, 1);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int32_t x = SliderPosition(GetValue(), GetMinimum(), GetMaximum(), Span(t));
  // The position is computed on the span the thumb uses and then limited to the smaller inside, so
  // at either end one of the two parts is empty and is skipped.
  FillBlack(dc, {r.left, r.top, std::min<LONG>(x, r.right), r.bottom});
  Fill(dc, {std::max<LONG>(x, r.left), r.top, r.right, r.bottom}, COLOR_BTNFACE);
}

void CSlider::TrackTo(int32_t x) {
  const RECT r = Shrunk(GetTrackRect(), 2);
  // Where the position yields no value, the parameter is left alone.
  if (auto v = SliderValueAt(x, GetMinimum(), GetMaximum(), Span(r))) SetValue(*v);
}

void CSlider::UpdateLabel() {
  if (!fLabel) return;
  // Without a percentage the label keeps its last text.
  if (auto percent = PercentOfRange(GetValue(), GetMinimum(), GetMaximum()))
    SetPercentText(fLabel, *percent);
}

// Paints at once instead of invalidating, so the picture follows a drag without waiting for
// WM_PAINT. The device context is given back even when painting throws.
void CSlider::Redraw() {
  if (!Handle()) return;
  HDC dc = GetDC(Handle());
  if (!dc) return;
  try {
    Paint(dc);
  } catch (...) {
    ReleaseDC(Handle(), dc);
    throw;
  }
  ReleaseDC(Handle(), dc);
}

void CSlider::Paint(HDC dc) { Draw(dc, false); }

void CSlider::ParameterChanged(uint32_t key) {
  // The label comes first because it is updated even when the slider has no window. The drawing
  // below calls Draw directly, so a class with its own Paint needs its own version of this method
  // too.
  UpdateLabel();
  if (!Handle()) return;
  HDC dc = GetDC(Handle());
  if (!dc) return;
  Draw(dc, false);
  ReleaseDC(Handle(), dc);
}

void CSlider::EndTracking(POINT point, bool moveFirst) {
  // A button release applies its last point; a lost capture passes false and keeps the value
  // reached so far.
  if (moveFirst) TrackTo(point.x);
  // Cleared before the capture goes, so the capture notice finds no drag.
  fTracking = false;
  ReleaseHeldCapture();
  EndTrack(point);
}

LRESULT CSlider::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      try {
        if (dc) Paint(dc);
      } catch (...) {
        // BeginPaint must be matched by EndPaint on this path too, or the window's painting stays
        // open.
        EndPaint(Handle(), &ps);
        throw;
      }
      EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT c = ClientRect();
      FillRect(reinterpret_cast<HDC>(wParam), &c, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_LBUTTONDOWN: {
      const RECT text = GetTextRect();
      if (!PtInRect(&text, point)) break;
      fTracking = true;
      // Comes before TrackTo, because the double slider decides here which of its values the drag
      // moves.
      BeginTrack(point);
      TakeCapture();
      TrackTo(point.x);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (!fTracking) break;
      TrackTo(point.x);
      return 0;
    case WM_LBUTTONUP:
      if (!fTracking) break;
      EndTracking(point, true);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse mid-drag: the drag ends where it was,
      // so that no held value or timer outlives it.
      if (fTracking) {
        // The capture notice carries no position, so the cursor's own is read and converted to
        // client coordinates.
        POINT at{0, 0};
        GetCursorPos(&at);
        ScreenToClient(Handle(), &at);
        EndTracking(at, false);
      }
      return 0;
    default:
      break;
  }
  return DefaultHandling(message, wParam, lParam);
}

// ---- CDoubleSlider ----

CDoubleSlider::CDoubleSlider(TDoubleParameter* pair) : CSlider(nullptr), TDoubleParameterUI(pair) {
  // The CSlider base was given no parameter; the value and range hooks below read the pair
  // instead.
  if (pair) {
    fPairKey = pair->key;
    fHasPair = true;
  }
}

TDoubleParameter* CDoubleSlider::Pair() const {
  // Only pairs are ever observed through this base.
  return fHasPair ? static_cast<TDoubleParameter*>(TDoubleParameterUI::Observed(fPairKey))
                  : nullptr;
}

RECT CDoubleSlider::GetTrackRect() {
  RECT t = CSlider::GetTrackRect();
  // The track grows upward by 8 rows to hold a ramp: where the plain one starts at row 21, this
  // one starts at row 13.
  t.top = std::max<LONG>(ClientRect().top, t.top - 8);
  return t;
}

// The low value stands in for the single one, so the base's Draw puts the lower thumb at it.
int32_t CDoubleSlider::GetValue() {
  TDoubleParameter* p = Pair();
  return p ? p->Low() : 0;
}

void CDoubleSlider::SetValue(int32_t v) {
  if (TDoubleParameter* p = Pair()) p->SetLow(v);
}

int32_t CDoubleSlider::GetMinimum() {
  TDoubleParameter* p = Pair();
  return p ? p->minimum : 0;
}

int32_t CDoubleSlider::GetMaximum() {
  TDoubleParameter* p = Pair();
  return p ? p->maximum : 0;
}

void CDoubleSlider::BeginTrack(POINT point) {
  const RECT c = ClientRect();
  // Chosen once for each press, so a drag that strays into the other half keeps moving the same
  // value. In a client area 30 high, a press at row 15 moves the high value and one at row 16 the
  // low one.
  fMovePair = point.y > c.top + (c.bottom - c.top) / 2;
}

void CDoubleSlider::TrackTo(int32_t x) {
  const RECT r = Shrunk(GetTrackRect(), 2);
  auto v = PairValueAt(x, Span(r));
  if (!v) return;
  if (fMovePair) SetValue(*v);
  else SetHigh(*v);
}

void CDoubleSlider::SetHigh(int32_t v) {
  // The pair keeps the high value in [low, maximum] and tells on a change.
  if (TDoubleParameter* p = Pair()) p->SetHigh(v);
}

void CDoubleSlider::DrawDouble(HDC dc) {
  Draw(dc, true);
  const RECT track = GetTrackRect();
  const RECT strip = GetThumbRect();
  // The strip above the track belongs to the high thumb and is cleared here, as Draw clears only
  // the lower one.
  Fill(dc, {strip.left, track.top - 6, strip.right, track.top}, COLOR_BTNFACE);
  TDoubleParameter* p = Pair();
  const int32_t high = p ? p->High() : 0;
  // The same 2-pixel inset as in Draw, so that equal low and high values put both thumbs at the
  // same x.
  const int32_t x2 = SliderPosition(high, GetMinimum(), GetMaximum(),
                                    {int32_t(track.left + 2), int32_t(track.right - 2)});
  const POINT thumb[3] = {{x2, track.top - 1}, {x2 - 5, track.top - 6}, {x2 + 5, track.top - 6}};
  Triangle(dc, thumb, false);
}

void CDoubleSlider::Paint(HDC dc) { DrawDouble(dc); }

void CDoubleSlider::UpdateLabels() {
  TDoubleParameter* p = Pair();
  if (!p) return;
  const int64_t range = int64_t(p->maximum) - p->minimum;
  if (range <= 0) return;
  // The product is taken in 64 bits, so a large value cannot overflow, and the quotient is cut
  // off: 200 in a range of 0 to 255 shows 78%.
  if (fHighLabel) SetPercentText(fHighLabel, int32_t(p->High() * int64_t(100) / range));
  if (fLowLabel) SetPercentText(fLowLabel, int32_t(p->Low() * int64_t(100) / range));
}

void CDoubleSlider::AddToolTips(int32_t upperTextId, int32_t lowerTextId) {
  if (!Handle()) return;
  const RECT c = ClientRect();
  const uint32_t id = uint32_t(GetDlgCtrlID(Handle()));
  const LONG half = (c.bottom - c.top) / 2;
  // The halves leave no gap at an odd height: with 31 rows, half is 15, the upper tool covers rows
  // 0 to 15 and the lower one rows 15 to 30.
  AddRectToolTip(Handle(), ShortRect({c.left, c.top, c.right, c.bottom - half}), id, upperTextId);
  // The lower half's tool follows the upper one's id.
  AddRectToolTip(Handle(), ShortRect({c.left, c.top + half, c.right, c.bottom}), id + 1,
                 lowerTextId);
}

void CDoubleSlider::ParameterChanged(uint32_t key) {
  UpdateLabels();
  Redraw();
}

// ---- ramps ----

void TBrushEdgeAndSizeSlider::DrawTrack(HDC dc, const RECT& track) {
  TDoubleParameter* p = Pair();
  if (!p) return;
  DrawBrushRamp(ShortRect(track), p->Low(), p->High(), p->minimum, p->maximum, dc);
}

void TThresholdAndTransitionSlider::DrawTrack(HDC dc, const RECT& track) {
  // The values come from the run's ThresholdTransition, not from the pair this slider observes.
  DrawThresholdRamp(ShortRect(track), dc);
}

void DrawBrushRamp(const VShortRect& rect, int32_t low, int32_t high, int32_t minimum,
                   int32_t maximum, HDC dc) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  // The ramp varies only from left to right, so one row is computed and copied to each line of the
  // picture.
  const std::vector<uint8_t> row = BrushRampRow(w, low, high, minimum, maximum);
  if (row.empty()) return;
  std::vector<uint8_t> picture(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) std::copy(row.begin(), row.end(), picture.begin() + size_t(y) * w);
  DisplayGrayPixels(rect, {picture.data(), w}, dc);
}

void DrawThresholdRamp(const VShortRect& rect, HDC dc) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The pair may not exist outside a run; nothing is drawn then.
  if (w <= 0 || h <= 0 || !ThresholdTransition.Live()) return;
  const std::vector<uint8_t> row =
      ThresholdRampRow(w, ThresholdTransition->Low(), ThresholdTransition->High());
  // The picture is black throughout and the ramp serves as its mask, so the shading comes from how
  // strongly the black is laid on.
  std::vector<uint8_t> black(size_t(w) * size_t(h), 0);
  std::vector<uint8_t> mask(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) std::copy(row.begin(), row.end(), mask.begin() + size_t(y) * w);
  const VPixelLock picture{black.data(), 1, w};
  DisplayMaskedPixels(picture, rect, {1, 1}, {mask.data(), w}, nullptr, dc);
}
