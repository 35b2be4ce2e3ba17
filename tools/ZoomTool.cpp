/*
 * Turns a mouse release into a document rectangle and a zoom, which go to the view's ZoomToRect.
 * ZoomToolRequest and ZoomCursorFor work only from the arguments they are given, while the tool's
 * methods supply the pointer and modifier state. Nothing is zoomed when the view is not an
 * FMagnifiedView.
 */
#include "tools/ZoomTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/MagnifiedView.h"

#include <utility>

TStatic<TZoomTool> ZoomTool;

namespace {
// Under this many view pixels both ways a drag counts as a click.
constexpr int32_t kClickExtent = 7;

// Gives null both for a null view and for a view of another kind, so callers need one test.
FMagnifiedView* Magnified(FView* view) { return dynamic_cast<FMagnifiedView*>(view); }
}  // namespace

void NormalizeRect(VRect& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

TZoomRequest ZoomToolRequest(const FMagnifiedView& view, VShortPoint anchor, VShortPoint point,
                             ModifierWord modifiers) {
  if (modifiers & kAltBit) {
    VRect shown = view.GetVisibleRect();
    view.ViewToDocRect(shown);
    return {shown, view.NextZoomOut()};
  }
  VRect r{anchor.v, anchor.h, point.v, point.h};
  NormalizeRect(r);
  r.bottom += 1;
  r.right += 1;
  // The extents already include the added pixel: a pointer moved 5 pixels gives 6, still a click,
  // and one moved 6 gives 7, a drag. Either direction reaching 7 is enough for a drag.
  const bool click = r.right - r.left < kClickExtent && r.bottom - r.top < kClickExtent;
  view.ViewToDocRect(r);
  return {r, click ? view.NextZoomIn() : 0.0};
}

int32_t ZoomCursorFor(const FMagnifiedView& view, ModifierWord modifiers) {
  if (modifiers & kAltBit) return view.NextZoomOut() < view.zoom ? kZoomOutCursor : kZoomLimitCursor;
  return view.NextZoomIn() > view.zoom ? kZoomInCursor : kZoomLimitCursor;
}

void TZoomTool::MouseUp(bool cancelled) {
  FMagnifiedView* view = Magnified(sView);
  if (cancelled || !view) return;
  const TZoomRequest r = ZoomToolRequest(*view, sAnchor, sPoint, sModifiers);
  view->ZoomToRect(r.documentRect, r.zoom);
}

void TZoomTool::SetCursor() {
  FMagnifiedView* view = Magnified(sView);
  if (!view) return;
  CursorId = ZoomCursorFor(*view, sModifiers);
  UpdateCursor();
}

void TZoomTool::Reselect(bool again) {
  SetUsed(again);
  FMagnifiedView* view = Magnified(sLastView);
  if (!again || !view) return;
  VRect shown = view->GetVisibleRect();
  view->ViewToDocRect(shown);
  view->ZoomToRect(shown, 1.0);
}

void ConstructZoomTool() { ZoomTool.Construct(); }
