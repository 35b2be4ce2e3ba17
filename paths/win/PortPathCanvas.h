// The path's drawing primitives over the drawing port: the port's one current
// drawing target and its XOR pen. A view that shows the path owns one.
#pragma once

#include "core/framework/win/DrawingPort.h"
#include "paths/PathView.h"

#include <vector>

class TPortPathCanvas final : public IPathCanvas {
 public:
  explicit TPortPathCanvas(const IDrawingView& view);
  TPortPathCanvas(const TPortPathCanvas&) = delete;
  TPortPathCanvas& operator=(const TPortPathCanvas&) = delete;

  bool DrawingOpen() const override;
  void BeginDrawing() override;
  void EndDrawing() override;
  void BeginXorPen() override;
  void EndXorPen() override;
  void MoveTo(int32_t h, int32_t v) override;
  void LineTo(int32_t h, int32_t v) override;
  // A rectangle with the port's pattern brush: a plain fill would ignore the
  // XOR mode.
  void FillRect(const VRect& rect) override;
  void HollowRect(const VRect& rect) override;

 private:
  const IDrawingView& fView;
  FDrawContext fContext;
  std::vector<FXorPenState> fPens;
};
