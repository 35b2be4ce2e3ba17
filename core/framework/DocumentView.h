// What the document needs of a view that shows it: the conversion of a
// changed document rectangle and its invalidation. The framework's views
// implement it; the document keeps them in a list linked through nextView.
#pragma once

#include "core/image/Geometry.h"

class IDocumentView {
 public:
  // Converts a document rectangle to view coordinates, in place.
  virtual void DocToViewRect(VRect& rect) const = 0;
  virtual void InvalidateViewRect(VRect viewRect) = 0;

  // The next view attached to the same document.
  IDocumentView* nextView = nullptr;

 protected:
  ~IDocumentView() = default;
};
