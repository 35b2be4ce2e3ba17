/*
 * Paints one icon button in layers: a background, classic or themed, and the icon over it. Both
 * constructors store the rectangle and the look, and with an owner window they also register the
 * rectangle there as a tool-tip area. The painters are const and read the frame, centre and state
 * fields, so a changed state shows only when the owner draws the button again.
 */
#include "ui/ToolButton.h"

#include "core/framework/win/ToolTips.h"
#include "core/framework/win/VisualStyles.h"
#include "core/host/PlugIn.h"

namespace {

void Register(HWND owner, const RECT& r, int32_t id) {
  if (!owner) return;
  // The rectangle's fields are listed top before left, unlike a RECT, and are cut to 16 bits, so
  // the coordinates must fit that range.
  AddRectToolTip(owner, {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)},
                 uint32_t(id), id);
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return;
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Light and shadow of a 3-D frame on the rectangle's outline.
void Frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // Each edge is a filled strip one pixel wide. The first two stop a pixel short, so the top-right
  // and bottom-left corners take the bottomRight colour: on a button 26 wide at 0, the top strip
  // covers columns 0 to 24 and the right strip column 25.
  FillColour(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillColour(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillColour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillColour(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

}  // namespace

CToolBtn::CToolBtn(int32_t left, int32_t top, int32_t id, HWND owner)
    : frame(1), centre(1), iconId(id), rect{left, top, left + 26, top + 22} {
  Register(owner, rect, id);
}

CToolBtn::CToolBtn(const RECT& r, bool f, bool c, int32_t id, HWND owner)
    : frame(f ? 1 : 0), centre(c ? 1 : 0), iconId(id), rect(r) {
  Register(owner, rect, id);
}

COLORREF CheckedButtonFill() {
  return BlendColours(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT));
}

void CToolBtn::DrawClassicBackground(HDC dc) const {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const TClassicLook look = ClassicLook(frame != 0, state);
  RECT r = rect;
  if (look.edge != EButtonEdge::kNone) {
    if (look.edge == EButtonEdge::kSunken) Frame3d(dc, r, shadow, light);
    else Frame3d(dc, r, light, shadow);
    // Keeps the fill below off the frame just drawn.
    InflateRect(&r, -1, -1);
  }
  COLORREF fill = face;
  if (look.fill == EButtonFill::kFaceAndLight) fill = BlendColours(face, light);
  else if (look.fill == EButtonFill::kFaceAndShadow) fill = BlendColours(face, shadow);
  FillColour(dc, r, fill);
}

void CToolBtn::DrawThemedBackground(HDC dc, TVisualStyles& styles) const {
  // Theme parts may be partly transparent, so the face colour goes under them. It is also what
  // remains when no theme opens.
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  TThemeHolder theme;
  if (!OpenToolbarTheme(theme, WindowFromDC(dc), styles)) return;
  DrawThemeBackgroundLazy(theme, dc, ThemedButtonState(frame != 0, state), rect, styles);
  CloseTheme(theme);
}

void CToolBtn::DrawIcon(HDC dc, TVisualStyles& styles) const {
  // Shared: the system keeps one handle per resource. At the resource's own
  // size: 32 x 32 for the buttons, 48 x 48 for the toolbox's toggle.
  HICON icon = static_cast<HICON>(LoadImageW(static_cast<HINSTANCE>(ModuleHandle),
                                             MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, LR_SHARED));
  if (!icon) return;
  int x = rect.left, y = rect.top;
  if (centre) {
    // 16 is half of a 32-pixel icon. On a 26 x 22 button at (0, 0) this gives (-3, -5), so the
    // icon's box reaches past the button on every side.
    x = rect.left + (rect.right - rect.left) / 2 - 16;
    y = rect.top + (rect.bottom - rect.top) / 2 - 16;
  }
  if (IconPressedOffset(frame != 0, state, IsAppThemedLazy(styles) != FALSE)) {
    ++x;
    ++y;
  }
  // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
  DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
