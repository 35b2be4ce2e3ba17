// What the path's geometry and drawing need of a view: its zoom, its scroll
// offset and a canvas of drawing primitives. The work view implements it over
// its magnified view and the drawing port's XOR pen; tests record the
// primitives.
#pragma once

#include "core/image/Geometry.h"

#include <cstdint>

// The primitives the path is drawn with, in view drawing coordinates (the
// coordinates of the view's drawing context: view points). Everything but
// the context itself is XORed, so a figure drawn twice is gone again.
class IPathCanvas {
 public:
  // The drawing is one current target shared with the tools' cues and the
  // view's painting: a drawing opened by any of them counts as open.
  virtual bool DrawingOpen() const = 0;
  // Opens the drawing on this canvas's view; throws when the system refuses.
  virtual void BeginDrawing() = 0;
  // Closes what BeginDrawing opened. Never throws.
  virtual void EndDrawing() = 0;
  // Selects the XOR pen, saving what it replaces; nests.
  virtual void BeginXorPen() = 0;
  // Restores what the matching BeginXorPen replaced. Never throws.
  virtual void EndXorPen() = 0;

  virtual void MoveTo(int32_t h, int32_t v) = 0;
  // A line from the pen position to (h, v), its last pixel left out; the pen
  // ends at (h, v).
  virtual void LineTo(int32_t h, int32_t v) = 0;
  // Filled and outlined, right and bottom exclusive; the fill is XORed like
  // the lines.
  virtual void FillRect(const VRect& rect) = 0;
  // The outline alone.
  virtual void HollowRect(const VRect& rect) = 0;

 protected:
  ~IPathCanvas() = default;
};

class IPathView {
 public:
  virtual double PathZoom() const = 0;
  // The scroll position less the drawing origin, {v, h}: a document point
  // (x, y) lies at view point (x * zoom - h, y * zoom - v).
  virtual VPoint PathScrollOffset() const = 0;
  virtual IPathCanvas& PathCanvas() = 0;

 protected:
  ~IPathView() = default;
};
