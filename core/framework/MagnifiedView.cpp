/*
 * Converts between document and view coordinates from the zoom and the scroll offset, and chooses
 * the zoom itself. SetZoom is where this code stores zoom and viewSize, and ZoomToRect goes
 * through it before centring. The two step searches only propose a value and change nothing; a
 * caller passes the result on to SetZoom.
 */
#include "core/framework/MagnifiedView.h"

#include "core/framework/Document.h"

#include <algorithm>
#include <cmath>

const double ZoomSteps[kZoomStepCount] = {0.01, 0.015,   0.02, 0.03,    0.04, 0.05, 0.0625, 1.0 / 12,
                                          0.125, 1.0 / 6, 0.25, 1.0 / 3, 0.5,  2.0 / 3, 1,    2,
                                          3,    4,       5,    6,       7,    8,    12,     16};

namespace {
constexpr double kE = ZoomEpsilon;

// The bias lifts a product that rounding left just under a whole number, so floor does not lose a
// pixel; in the ceil variants it is subtracted so that they do not gain one.
int32_t DocToViewLow(int32_t x, double z, int32_t d) { return int32_t(std::floor((x + kE) * z - d)); }
int32_t DocToViewHigh(int32_t x, double z, int32_t d) { return int32_t(std::ceil((x - kE) * z - d)); }
int32_t ViewToDocLow(int32_t x, double z, int32_t d) { return int32_t(std::floor((x + kE + d) / z)); }
int32_t ViewToDocHigh(int32_t x, double z, int32_t d) { return int32_t(std::ceil((x - kE + d) / z)); }
}  // namespace

VPoint FMagnifiedView::DocumentSize() const { return document ? document->GetSize() : VPoint{0, 0}; }

void FMagnifiedView::DocToViewRect(VRect& r) const {
  VPoint d = ScrollOffset();
  r = VRect{DocToViewLow(r.top, zoom, d.v), DocToViewLow(r.left, zoom, d.h),
            DocToViewHigh(r.bottom, zoom, d.v), DocToViewHigh(r.right, zoom, d.h)};
}

void FMagnifiedView::DocToViewPoint(VPoint& p) const {
  VPoint d = ScrollOffset();
  p = VPoint{DocToViewLow(p.v, zoom, d.v), DocToViewLow(p.h, zoom, d.h)};
}

// Not an exact inverse, since both directions round outwards: at zoom 0.5, document 1-3 becomes
// view 0-2, which comes back as 0-4.
void FMagnifiedView::ViewToDocRect(VRect& r) const {
  VPoint d = ScrollOffset();
  r = VRect{ViewToDocLow(r.top, zoom, d.v), ViewToDocLow(r.left, zoom, d.h),
            ViewToDocHigh(r.bottom, zoom, d.v), ViewToDocHigh(r.right, zoom, d.h)};
}

void FMagnifiedView::ViewToDocPoint(VPoint& p) const {
  VPoint d = ScrollOffset();
  p = VPoint{ViewToDocLow(p.v, zoom, d.v), ViewToDocLow(p.h, zoom, d.h)};
}

double FMagnifiedView::MinZoom() const {
  VPoint size = DocumentSize();
  int32_t smaller = std::min(size.v, size.h);
  // No document (or an empty one) has no side to keep: the table's bottom.
  if (smaller <= 0) return ZoomSteps[0];
  // A side of 50 gives 0.04; from 200 upwards the 0.01 floor holds.
  return std::max(0.01, 2.0 / smaller);
}

double FMagnifiedView::MaxZoom() const {
  VPoint size = DocumentSize();
  int32_t larger = std::max(size.v, size.h);
  if (larger <= 0) return 16.0;
  // A side of 4095 gives 4; up to 1023 the full 16 is allowed.
  return std::min(16.0, 16380.0 / larger);
}

double FMagnifiedView::NextZoomIn() const {
  double next = ZoomSteps[kZoomStepCount - 1];
  for (int32_t i = 0; i < kZoomStepCount - 1; ++i) {
    // The margin skips the step already in use: at 0.25 the answer is 1/3. The last step is left
    // out of the loop because it is the default.
    if (ZoomSteps[i] >= zoom + kE) {
      next = ZoomSteps[i];
      break;
    }
  }
  return std::min(next, MaxZoom());
}

// MinZoom is not applied here; SetZoom clamps the result.
double FMagnifiedView::NextZoomOut() const {
  for (int32_t i = kZoomStepCount - 1; i >= 1; --i)
    if (ZoomSteps[i] <= zoom - kE) return ZoomSteps[i];
  return ZoomSteps[0];
}

void FMagnifiedView::SetZoom(double newZoom, bool repaint) {
  double z = std::max(MinZoom(), std::min(MaxZoom(), newZoom));
  if (snapToSteps) {
    double snapped = ZoomSteps[0];
    // The table ascends, so the last step not above z wins: 0.3 becomes 0.25.
    for (double step : ZoomSteps)
      if (step <= z) snapped = step;
    z = snapped;
  }
  zoom = z;
  VPoint size = DocumentSize();
  VRect area{0, 0, size.v, size.h};
  DocToViewRect(area);
  // Both corners carry the same scroll offset, so the differences are the zoomed size alone.
  VPoint newSize{area.bottom - area.top, area.right - area.left};
  // The new zoom is already stored here; an unchanged size skips only the scroll bars and the
  // repaint.
  if (newSize == viewSize) return;
  viewSize = newSize;
  UpdateScrollBars();
  if (repaint && window && window->WindowExists()) window->InvalidateWhole(false);
}

void FMagnifiedView::ZoomToRect(const VRect& documentRect, double newZoom) {
  VPoint size = DocumentSize();
  XRect r(documentRect);
  r.Intersect(VRect{0, 0, size.v, size.h});
  if (r.IsEmpty()) {
    if (window) window->Beep();
    return;
  }
  double z = newZoom;
  if (z == 0) {
    VShortPoint shown = GetVisibleSize();
    // The smaller ratio lets both sides fit: 300 x 400 shown for a 100 x 200 rectangle gives 2,
    // not 3.
    z = std::min(double(shown.v) / r.Height(), double(shown.h) / r.Width());
  }
  z = std::min(z, MaxZoom());
  // No repaint yet: the window is invalidated once after centring, so zoom and position appear
  // together.
  SetZoom(z, false);
  // The centre is that of the part inside the document, not of the rectangle asked for.
  CentreOnPoint(VPoint{(r.top + r.bottom) / 2, (r.left + r.right) / 2});
  if (window && window->WindowExists()) {
    window->InvalidateWhole(true);
    window->UpdateNow();
  }
}
