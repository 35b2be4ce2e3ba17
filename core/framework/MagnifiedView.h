// A view with a zoom factor and a fixed table of zoom steps.
#pragma once

#include "core/framework/View.h"

#include <cstdint>

// The zoom steps, ascending, from 0.01 to 16.
constexpr int32_t kZoomStepCount = 24;
extern const double ZoomSteps[kZoomStepCount];
// The rounding bias of the conversions and of the step search:
// 2147483647 / 2^52, just below 2^-21.
constexpr double ZoomEpsilon = 2147483647.0 / 4503599627370496.0;

class FMagnifiedView : public FView {
 public:
  // floor((x + e) * z - d) for points and the top-left of rectangles,
  // ceil((x - e) * z - d) for their bottom-right, so a rectangle covers every
  // view pixel the document rectangle touches; the reverse divides.
  void DocToViewRect(VRect& rect) const override;
  void DocToViewPoint(VPoint& point) const override;
  void ViewToDocRect(VRect& rect) const override;
  void ViewToDocPoint(VPoint& point) const override;

  // max(0.01, 2 / the document's smaller side): that side keeps 2 view pixels.
  double MinZoom() const;
  // min(16, 16380 / the document's larger side): that side stays within 16380.
  double MaxZoom() const;
  // The first step at least zoom + e, capped at MaxZoom.
  double NextZoomIn() const;
  // Downward, the first step at most zoom - e; the first step when none is.
  double NextZoomOut() const;
  // Clamped to [MinZoom, MaxZoom] (MinZoom wins), snapped down to a step
  // while snapToSteps is set; the scroll bars follow a changed area size.
  void SetZoom(double newZoom, bool repaint);
  // Fits (zoom 0) or zooms to a document rectangle and centres it; a
  // rectangle outside the document beeps and changes nothing.
  void ZoomToRect(const VRect& documentRect, double newZoom);

  double zoom = 1.0;
  bool snapToSteps = false;

 private:
  VPoint DocumentSize() const;
};
