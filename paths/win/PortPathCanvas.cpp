#include "paths/win/PortPathCanvas.h"

TPortPathCanvas::TPortPathCanvas(const IDrawingView& view) : fView(view) {
  // Nesting deeper than a drag's drawing inside a paint does not happen; the
  // room is there so that selecting the pen does not allocate.
  fPens.reserve(4);
}

bool TPortPathCanvas::DrawingOpen() const { return ::DrawingOpen(); }

void TPortPathCanvas::BeginDrawing() {
  fContext = FDrawContext{};
  fContext.opened = true;
  ::BeginDrawing(fView, fContext);
}

void TPortPathCanvas::EndDrawing() { ::EndDrawing(fContext); }

void TPortPathCanvas::BeginXorPen() {
  fPens.emplace_back();
  try {
    ::BeginXorPen(fPens.back());
  } catch (...) {
    fPens.pop_back();
    throw;
  }
}

void TPortPathCanvas::EndXorPen() {
  if (fPens.empty()) return;
  FXorPenState state = fPens.back();
  fPens.pop_back();
  try {
    ::EndXorPen(state);
  } catch (...) {
    // No pen for the restored colour: the modes are back and the XOR pen stays
    // selected until the drawing is closed, which deletes it.
  }
}

void TPortPathCanvas::MoveTo(int32_t h, int32_t v) {
  if (sDrawingDC) MoveToEx(sDrawingDC, h, v, nullptr);
}

void TPortPathCanvas::LineTo(int32_t h, int32_t v) {
  if (sDrawingDC) ::LineTo(sDrawingDC, h, v);
}

void TPortPathCanvas::FillRect(const VRect& r) {
  if (!sDrawingDC) return;
  // The pattern brush is monochrome with every bit set, so it paints in the
  // background colour, which the XOR pen leaves at 0: XORed with 0 the square
  // would show only its outline. For the fill the background takes the pen's
  // colour, and the whole square is XORed alike.
  COLORREF previous = SetBkColor(sDrawingDC, GetTextColor(sDrawingDC));
  Rectangle(sDrawingDC, r.left, r.top, r.right, r.bottom);
  SetBkColor(sDrawingDC, previous);
}

void TPortPathCanvas::HollowRect(const VRect& r) {
  if (!sDrawingDC) return;
  HGDIOBJ old = SelectObject(sDrawingDC, GetStockObject(NULL_BRUSH));
  Rectangle(sDrawingDC, r.left, r.top, r.right, r.bottom);
  SelectObject(sDrawingDC, old);
}
