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

// DrawPath that throws nothing: a refused drawing costs the picture only.
void DrawPathQuietly(IPathView* view, const TPath& path) noexcept;

// The functions below draw into the open drawing with the XOR pen selected.

// Segment i; segment 0 of an open path is never drawn.
void DrawPathSegment(IPathView& view, const TPath& path, size_t i);
// Anchor i's square, then its out-handle and its in-handle; nothing when i is
// not below the anchor count.
void DrawAnchorMarks(IPathView& view, const TPath& path, size_t i);
// The square alone: hollow for the first anchor of an open path, else filled.
void DrawAnchorSquare(IPathView& view, const TPath& path, size_t i);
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

// The elements one drawing of an edit covers, each kept once: listing an
// element twice (the same segment reached from both sides on a one-anchor
// path, say) would draw it twice and so not at all.
class TPathElements {
 public:
  TPathElements& Segment(size_t i) { return Add(kSegment, i); }
  TPathElements& Square(size_t i) { return Add(kSquare, i); }
  TPathElements& Out(size_t i) { return Add(kOutHandle, i); }
  TPathElements& In(size_t i) { return Add(kInHandle, i); }
  // The square and both handles.
  TPathElements& Marks(size_t i) { return Square(i).Out(i).In(i); }

  // Into the open drawing with the XOR pen selected.
  void Draw(IPathView& view, const TPath& path) const;

 private:
  enum EKind { kSegment, kSquare, kOutHandle, kInHandle };
  TPathElements& Add(EKind kind, size_t i);
  static constexpr size_t kCapacity = 16;
  struct TItem {
    EKind kind;
    size_t index;
  } fItems[kCapacity];
  size_t fCount = 0;
};

// The elements in a drawing scope of their own. A drawing the system refuses
// costs the picture, never the edit: nothing is thrown. Nothing without a view.
void DrawPathElements(IPathView* view, const TPath& path, const TPathElements& elements) noexcept;

constexpr double kDrawFlatness = 2.25;
// Handle lines start at this fraction of the handle's length.
constexpr double kHandleLineStart = 0.66;
