// The navigator tool: the tool of the navigators' map views, pushed over the
// current tool when the pointer comes over a map and ended by the work view.
// A drag of the frame scrolls the active work view with it; a rectangle
// dragged elsewhere zooms the work view to that part of the image.
#pragma once

#include "base/RunTime.h"
#include "core/framework/Tool.h"
#include "core/image/Geometry.h"

#include <cstdint>

class FView;

enum : int32_t {
  kMapFrameCursor = 3316,
  kMapZoomCursor = 3322,
};

class TMapTool final : public FTool {
 public:
  TMapTool();

  // No rubber band while the pointer is on the frame.
  void DrawCue(bool on) override;
  // With no button down the frame is tested again first.
  void ShowCue() override;
  void MouseDown() override;
  void MouseDrag() override;
  void MouseUp(bool cancelled) override;
  void SetCursor() override;
  // Always counts as used: ending it brings back the tool below.
  void ResetUsed() override;

  // Whether the pointer lay on the frame at the last test, fixed for a drag;
  // the document point under the pointer, after a press on the frame its
  // place within the work view's visible area. Both start afresh each run.
  static bool sOnFrame;
  static VPoint sGrabPoint;

 private:
  static void FrameTest(FView& view, VShortPoint point);
  static void FrameStep();
};

extern TStatic<TMapTool> MapTool;
void ConstructMapTool();
