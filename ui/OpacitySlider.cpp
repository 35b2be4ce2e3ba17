/*
 * Draws an opacity slider with a label on its left and a percentage on its right, and holds the
 * value back during a drag. The text rectangle follows from the label's width, the thumb from the
 * text rectangle and the track from the thumb. While tracking, SetValue changes only the held
 * value, which GetValue reports; the end of the drag writes it to the parameter. A change of an
 * observed parameter redraws the control at once.
 */
#include "ui/OpacitySlider.h"

#include "core/framework/Messages.h"
#include "core/framework/SliderScale.h"
#include "core/framework/win/ToolTips.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The system's message font, made for one drawing and deleted after it.
class TMessageFont {
 public:
  // If the system gives no metrics the font stays null, and DrawLabel keeps the font already in
  // the device context.
  TMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      fFont = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  ~TMessageFont() {
    if (fFont) DeleteObject(fFont);
  }
  TMessageFont(const TMessageFont&) = delete;
  TMessageFont& operator=(const TMessageFont&) = delete;
  HFONT Get() const { return fFont; }

 private:
  HFONT fFont = nullptr;
};

void Fill(HDC dc, const RECT& r) {
  if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace

COpacitySlider::~COpacitySlider() {
  if (Handle()) {
    StopTimer(kTrackTimer);
    RemoveToolTip(Handle());
  }
}

void COpacitySlider::Observe(TParameter& opacity) {
  opacity.AddObserver(this);
  // Only the key is kept: Opacity looks the parameter up at each use, and its callers allow for
  // null.
  fOpacityKey = opacity.key;
  fHasOpacity = true;
}

TParameter* COpacitySlider::Opacity() const {
  if (fHasOpacity) return TParameterUI::Observed(fOpacityKey);
  // Bound at construction: the slider's own parameter.
  return CSlider::Parameter();
}

RECT COpacitySlider::GetTextRect() {
  RECT r = ClientRect();
  r.left += fLabelWidth;
  // The same 33 pixels on the right that DrawLabel fills for the percentage.
  r.right -= 33;
  return r;
}

RECT COpacitySlider::GetThumbRect() {
  RECT r = GetTextRect();
  // For a text rectangle from 0 to 25, h is (25 - 3) / 2 - 6 = 5, so the thumb runs from 14 to 20.
  // From 0 to 12, h would be -2; the limit of 0 keeps the thumb inside, from 6 to 12.
  const LONG h = (r.bottom - r.top - 3) / 2 - 6;
  r.bottom -= std::max<LONG>(h, 0);
  r.top = r.bottom - 6;
  return r;
}

RECT COpacitySlider::GetTrackRect() {
  const RECT text = GetTextRect();
  const RECT thumb = GetThumbRect();
  // Three pixels high, resting directly on the thumb's top edge.
  return {text.left + 5, thumb.top - 3, text.right - 5, thumb.top};
}

int32_t COpacitySlider::GetValue() {
  if (Tracking()) return fHeld;
  TParameter* p = Opacity();
  return p ? p->value : 0;
}

int32_t COpacitySlider::GetMinimum() {
  TParameter* p = Opacity();
  return p ? p->minimum : 0;
}

int32_t COpacitySlider::GetMaximum() {
  TParameter* p = Opacity();
  return p ? p->maximum : 0;
}

void COpacitySlider::SetValue(int32_t v) {
  TParameter* p = Opacity();
  if (!Tracking()) {
    if (p) p->SetValue(v);
    return;
  }
  // The parameter is not touched yet, so its range has to be applied here for the display to stay
  // within it.
  const int32_t held = p ? p->Clamp(v) : 0;
  if (held == fHeld) return;
  fHeld = held;
  // Label and thumb follow the mouse; no erase, so nothing flickers.
  Redraw();
}

void COpacitySlider::BeginTrack(POINT) {
  TParameter* p = Opacity();
  // The drag starts from the current value, so a press without movement writes back the same one.
  fHeld = p ? p->value : 0;
  StartTimer(kTrackTimer, 500);
}

void COpacitySlider::EndTrack(POINT) {
  StopTimer(kTrackTimer);
  if (TParameter* p = Opacity()) p->SetValue(fHeld);
}

void COpacitySlider::DrawLabel(HDC dc) {
  const RECT c = ClientRect();
  TMessageFont font;
  HGDIOBJ oldFont = font.Get() ? SelectObject(dc, font.Get()) : nullptr;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));

  const std::string label = LoadResString(20, 0);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, label.c_str(), int(label.size()), &size);
  // Measured with the selected font; GetTextRect depends on it.
  fLabelWidth = size.cx;
  Fill(dc, {c.left, c.top + 1, c.left + fLabelWidth, c.bottom - 1});
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // Centres the line: with a client height of 25 and a font height of 15, y is 5.
  const int y = c.top + (c.bottom - metrics.tmHeight - c.top) / 2;
  TextOutA(dc, c.left + 2, y, label.c_str(), int(label.size()));

  char percent[16];
  std::snprintf(percent, sizeof percent, "%d%%", int(OpacityPercent(GetValue())));
  Fill(dc, {c.right - 33, c.top + 1, c.right - 1, c.bottom - 1});
  // Right alignment ends the percentage at the same place whether it has one digit or three.
  const UINT oldAlign = SetTextAlign(dc, TA_RIGHT | TA_TOP);
  TextOutA(dc, c.right - 2, y, percent, int(std::strlen(percent)));
  SetTextAlign(dc, oldAlign);

  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  // The font must leave the device context before the TMessageFont destructor deletes it.
  if (oldFont) SelectObject(dc, oldFont);
}

void COpacitySlider::Paint(HDC dc) {
  // The label comes first because it measures the width from which the thumb and track rectangles
  // start.
  DrawLabel(dc);
  Draw(dc, false);
}

void COpacitySlider::ParameterChanged(uint32_t key) {
  if (!Handle()) return;
  // Draws directly instead of waiting for a paint message, whichever key changed.
  HDC dc = GetDC(Handle());
  if (!dc) return;
  Draw(dc, false);
  DrawLabel(dc);
  ReleaseDC(Handle(), dc);
}

LRESULT COpacitySlider::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT made = DefaultHandling(message, wParam, lParam);
      if (made != -1) AddToolTip(Handle(), 0);
      return made;
    }
    case WM_TIMER:
      // The held thumb's ticks change nothing.
      if (wParam == kTrackTimer) return 0;
      break;
    default:
      break;
  }
  return CSlider::HandleMessage(message, wParam, lParam);
}
