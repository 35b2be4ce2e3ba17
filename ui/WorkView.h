// The editing view of the work window: the mouse goes to the current tool,
// the window's title shows the document and the zoom, and the active one
// draws the document's path over the image.
#pragma once

#include "paths/PathView.h"
#include "paths/win/PortPathCanvas.h"
#include "ui/HostView.h"

class TWorkView : public THostView, public IPathView {
 public:
  TWorkView();
  // The active work view takes the navigators' frames with it and leaves no
  // active view behind.
  ~TWorkView() override;

  // Creates the window over the parent's client area; the first work view
  // to be made becomes the active one.
  bool CreateIn(HWND parent);

  // Erases the frames and the path of the view that was active, publishes
  // this view's visible part and draws them again for it. The tools' view
  // and cue stay as they are: they follow the pointer.
  void Activate() override;
  // The navigators' frames follow the visible part; the title follows the zoom.
  void UpdateScrollBars() override;
  // Over the work view the navigator tool ends as a temporary tool.
  void MouseMove(VShortPoint point, ModifierWord modifiers) override;
  void MouseLeave() override;
  void MouseDown(VShortPoint point, ModifierWord modifiers) override;
  void MouseDrag(VShortPoint point, ModifierWord modifiers) override;
  void MouseUp(VShortPoint point, ModifierWord modifiers, bool cancelled) override;
  void AfterMouseMove(VShortPoint point, ModifierWord modifiers) override;
  // The document's path in XOR: the same call draws and erases it.
  void DrawOverlay(bool draw) override;

  // IPathView
  double PathZoom() const override { return zoom; }
  VPoint PathScrollOffset() const override { return ScrollOffset(); }
  IPathCanvas& PathCanvas() override { return fCanvas; }

  static TWorkView* sActive;
  // The active view's visible part in document coordinates.
  static VRect sVisibleRect;

 private:
  void StoreVisibleRect();

  TPortPathCanvas fCanvas;
  double fTitleZoom = -1;  // none shown yet: the first update sets the title
};

// Every view of the active work view's document but the active view itself,
// in the document's order, draws (or erases: it is XOR) its overlay: how the
// navigators' frames follow the visible part. Nothing without an active view.
void DrawOtherViewOverlays(bool draw);
