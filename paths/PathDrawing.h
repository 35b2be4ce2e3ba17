// Drawing the path over the work view's image with the XOR pen: segments as
// thin lines, anchors as 5 by 5 squares (the first anchor of an open path
// hollow), handles as their outer third and a 3 by 3 square. Drawing the same
// element twice removes it, so every edit draws what it changes before and
// after the change and the path needs no copy of what lies under it.
//
// Coordinates are computed as doubles in view drawing coordinates and
// truncated toward zero when handed to the canvas.
#pragma once

#include "paths/Path.h"
#include "paths/PathGeometry.h"
#include "paths/PathView.h"

#include <cstddef>

// Opens the view's drawing unless one is open and selects the XOR pen; both
// given back at the end of the scope. What DrawPath and every edit
// operation draw inside.
class TPathDrawingScope {
 public:
  explicit TPathDrawingScope(IPathView& view);
  ~TPathDrawingScope();
  TPathDrawingScope(const TPathDrawingScope&) = delete;
  TPathDrawingScope& operator=(const TPathDrawingScope&) = delete;

 private:
  IPathCanvas& fCanvas;
  bool fOpened = false;
};

// Every segment and every anchor's marks; nothing when view is null.
void DrawPath(IPathView* view, const TPath& path);

// The functions below draw into the open drawing with the XOR pen selected.

// Segment i; segment 0 of an open path is never drawn.
void DrawPathSegment(IPathView& view, const TPath& path, size_t i);
// Anchor i's square, then its out-handle and its in-handle; nothing when i is
// not below the anchor count.
void DrawAnchorMarks(IPathView& view, const TPath& path, size_t i);
// While segment NextAnchorIndex(i) is a Bezier.
void DrawOutHandle(IPathView& view, const TPath& path, size_t i);
// While segment i is a Bezier.
void DrawInHandle(IPathView& view, const TPath& path, size_t i);
// The polyline through the trace's points (the anchors are not added).
void DrawTracePolyline(IPathView& view, const TTracedSegment& trace);
// A cubic from the pen position p0, its points in view coordinates: a
// straight one as one line, any other by the halving rule at 2.25 squared
// view pixels on the 34-point stack.
void DrawBezierSegment(IPathView& view, const TBezier& viewBezier);

constexpr double kDrawFlatness = 2.25;
// Handle lines start at this fraction of the handle's length.
constexpr double kHandleLineStart = 0.66;
