#include "ui/MapView.h"

#include "core/framework/CommandRules.h"
#include "core/framework/Document.h"
#include "base/Exceptions.h"
#include "core/framework/NavigatorFrame.h"
#include "core/framework/Tool.h"
#include "core/framework/win/DrawingPort.h"
#include "core/framework/HostRendering.h"
#include "ui/WorkView.h"

#include <array>

FTool* NavigatorTool() { return FindTool(kNavigatorToolId); }

namespace {

// The hand tool keeps its hold over a navigator: panning in one is what the
// user chose it for.
void PushNavigatorTool() {
  FTool* navigator = NavigatorTool();
  if (!navigator) return;
  FTool* current = FTool::sCurrent;
  if (current == navigator || (current && current->GetId() == tool_ids::kHand)) return;
  FTool::PushTemporary(navigator);
}

VShortRect ShortRect(const VRect& r) {
  return VShortRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// A device context of the view's own window in view coordinates, for a frame
// that moves while the one drawing of the port is open on another view (a
// tool's drag that scrolls the work view).
class TOwnWindowDC {
 public:
  TOwnWindowDC(HWND window, VShortPoint origin) : fWindow(window), fDC(GetDC(window)) {
    if (!fDC) throw XOSError(int32_t(ERROR_DC_NOT_FOUND));
    SetWindowOrgEx(fDC, origin.h, origin.v, nullptr);
  }
  ~TOwnWindowDC() { ReleaseDC(fWindow, fDC); }
  TOwnWindowDC(const TOwnWindowDC&) = delete;
  TOwnWindowDC& operator=(const TOwnWindowDC&) = delete;
  HDC Get() const { return fDC; }

 private:
  HWND fWindow;
  HDC fDC;
};

void XorOutlines(HDC dc, const std::array<VRect, 2>& outlines) {
  HPEN pen = CreatePen(PS_SOLID, 0, kXorPenColour);
  if (!pen) throw XOSError(int32_t(GetLastError()));
  HGDIOBJ previousPen = SelectObject(dc, pen);
  HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int previousRop = SetROP2(dc, R2_XORPEN);
  for (const VRect& r : outlines) Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SetROP2(dc, previousRop);
  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  DeleteObject(pen);
}

}  // namespace

TMapView::TMapView() {
  parameters.viewMode.SetValue(kViewOriginal);
  parameters.highlighterOpacity.SetValue(0);
}

void TMapView::ShowWholeDocument() {
  snapToSteps = true;
  if (!document) return;
  const VPoint size = document->GetSize();
  ZoomToRect(VRect{0, 0, size.v, size.h}, 0);
}

void TMapView::MouseMove(VShortPoint, ModifierWord) { PushNavigatorTool(); }

void TMapView::MouseDown(VShortPoint point, ModifierWord modifiers) {
  MouseMove(point, modifiers);
  FTool::DispatchMouseDown(this, point, modifiers);
}

void TMapView::MouseDrag(VShortPoint point, ModifierWord modifiers) {
  FTool::DispatchMouseDrag(this, point, modifiers);
}

void TMapView::MouseUp(VShortPoint point, ModifierWord modifiers, bool cancelled) {
  if (cancelled) FTool::CancelMouse();
  else FTool::DispatchMouseUp(this, point, modifiers);
}

void TMapView::AfterMouseMove(VShortPoint point, ModifierWord modifiers) {
  PushNavigatorTool();
  FTool::DispatchHover(this, point, modifiers);
}

VRect TMapView::FrameRect() const { return NavigatorFrameRectIn(*this, TWorkView::sVisibleRect); }

void TMapView::DrawOverlay(bool) {
  HWND own = Window().Handle();
  if (!own || !IsWindow(own)) return;
  const std::array<VRect, 2> outlines = NavigatorFrameOutlines(FrameRect());
  if (sDrawingDC && sDrawingWindow == own) {
    // Inside this view's paint: its clip keeps the frame to the fresh pixels.
    TXorPenScope pen;
    for (const VRect& r : outlines) DrawHollowRect(ShortRect(r));
    return;
  }
  TOwnWindowDC dc(own, origin);
  XorOutlines(dc.Get(), outlines);
}
