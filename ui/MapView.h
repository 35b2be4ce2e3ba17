// The view inside a navigator window: the whole document, with a frame
// around the part that the active work view shows, and the mouse handed to
// the navigator tool, which moves the work view.
#pragma once

#include "ui/HostView.h"

#include <cstdint>

class FTool;

// The navigator tool's id; it is no toolbox tool.
constexpr int32_t kNavigatorToolId = 0;

// The navigator tool as the tool registry holds it (none outside a run).
FTool* NavigatorTool();

class TMapView : public THostView {
 public:
  // Shows the original with no highlighters (observers told), all channels.
  TMapView();

  // The zoom snaps to the steps and the whole document fits the view.
  void ShowWholeDocument();

  // Over a map view the navigator tool becomes the temporary tool, unless
  // it or the hand tool is current already.
  void MouseMove(VShortPoint point, ModifierWord modifiers) override;
  void MouseDown(VShortPoint point, ModifierWord modifiers) override;
  void MouseDrag(VShortPoint point, ModifierWord modifiers) override;
  void MouseUp(VShortPoint point, ModifierWord modifiers, bool cancelled) override;
  void AfterMouseMove(VShortPoint point, ModifierWord modifiers) override;

  // The frame around the active work view's visible part, in XOR: the same
  // call draws and erases it.
  void DrawOverlay(bool draw) override;
  // The rectangle the frame surrounds, in this view's coordinates.
  VRect FrameRect() const;
};
