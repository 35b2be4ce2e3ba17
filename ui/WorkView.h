// The editing view of the work window: the mouse goes to the current tool,
// the window's title shows the document and the zoom, and the active one
// draws the document's path over the image.
#pragma once

#include "paths/PathView.h"
#include "paths/win/PortPathCanvas.h"
#include "ui/HostView.h"

#include <string>

class TWorkView : public THostView, public IPathView {
 public:
  TWorkView();
  // The active work view leaves no active view behind.
  ~TWorkView() override;

  // Creates the window over the parent's client area; the first work view
  // to be made becomes the active one.
  bool CreateIn(HWND parent);

  void Activate() override;
  void UpdateScrollBars() override;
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

// "<product> - <document name> @ <zoom>%": the name after the title's last
// backslash, the zoom with 3 significant digits below 10 times and 4 above.
std::string WorkWindowTitle(const std::string& product, const std::string& documentTitle,
                            double zoom);
