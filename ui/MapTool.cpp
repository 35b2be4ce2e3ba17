#include "ui/MapTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/NavigatorFrame.h"
#include "core/framework/View.h"
#include "ui/MapView.h"
#include "ui/WorkView.h"

TStatic<TMapTool> MapTool;
bool TMapTool::sOnFrame = false;
VPoint TMapTool::sGrabPoint{0, 0};

namespace {

// The active work view when it shows the same document as the view.
TWorkView* WorkViewOf(const FView* view) {
  TWorkView* active = TWorkView::sActive;
  if (!view || !active || active->document != view->document) return nullptr;
  return active;
}

// A document point's place within the work view's visible area.
VPoint PlaceInWorkView(const TWorkView& work, VPoint documentPoint) {
  work.DocToViewPoint(documentPoint);
  return VPoint{documentPoint.v - work.origin.v, documentPoint.h - work.origin.h};
}

}  // namespace

TMapTool::TMapTool() : FTool(kNavigatorToolId) {}

void TMapTool::FrameTest(FView& view, VShortPoint point) {
  if (!WorkViewOf(&view)) {
    sOnFrame = false;
    return;
  }
  VPoint at{point.v, point.h};
  view.ViewToDocPoint(at);
  sGrabPoint = at;
  const VRect frame = NavigatorFrameRectIn(view, TWorkView::sVisibleRect);
  sOnFrame = NavigatorFrameHit(frame, VPoint{point.v, point.h});
}

void TMapTool::DrawCue(bool on) {
  if (!sOnFrame) FTool::DrawCue(on);
}

void TMapTool::ShowCue() {
  if (sView && !sMouseDown) FrameTest(*sView, sPoint);
  FTool::ShowCue();
}

void TMapTool::MouseDown() {
  TWorkView* work = WorkViewOf(sView);
  if (!work) return;
  FrameTest(*sView, sPoint);
  if (sOnFrame) sGrabPoint = PlaceInWorkView(*work, sGrabPoint);
  SetUsed(true);
}

void TMapTool::FrameStep() {
  TWorkView* work = WorkViewOf(sView);
  if (!work) return;
  VPoint at{sPoint.v, sPoint.h};
  sView->ViewToDocPoint(at);
  const VPoint p = PlaceInWorkView(*work, at);
  if (p == sGrabPoint) return;
  FViewUpdater update(work);
  work->ScrollBy(VPoint{p.v - sGrabPoint.v, p.h - sGrabPoint.h}, true);
}

void TMapTool::MouseDrag() {
  if (sMouseDown && sOnFrame) FrameStep();
}

void TMapTool::MouseUp(bool cancelled) {
  if (sOnFrame) {
    // The last step also when cancelled: the frame stays where it was dragged.
    FrameStep();
    return;
  }
  TWorkView* work = WorkViewOf(sView);
  if (cancelled || !work) return;
  const VShortRect band = RubberBandRect(sAnchor, sPoint);
  VRect marked{band.top, band.left, band.bottom, band.right};
  sView->ViewToDocRect(marked);
  work->ZoomToRect(marked, 0);
}

void TMapTool::SetCursor() {
  // The framework sets the cursor before it shows the cue: without this
  // test the cursor would lag a move behind the frame.
  if (sView && !sMouseDown) FrameTest(*sView, sPoint);
  CursorId = sOnFrame ? kMapFrameCursor : kMapZoomCursor;
  UpdateCursor();
}

void TMapTool::ResetUsed() {
  SetUsed(false);
  SetUsed(true);
}

void ConstructMapTool() {
  MapTool.Construct();
  TMapTool::sOnFrame = false;
  TMapTool::sGrabPoint = VPoint{0, 0};
}
