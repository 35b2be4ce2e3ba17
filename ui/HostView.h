// The common base of the views of the document (the work view and the map
// views): it attaches itself to the run's document when its window is
// created, owns the display parameters of one view, repaints itself whenever
// one of them or a display colour changes, and draws the document through the
// host's display with the mask plane and the overlays (core/framework/HostRendering).
#pragma once

#include "core/framework/ApplicationTargets.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Parameter.h"
#include "core/framework/win/ViewWindow.h"
#include "core/framework/HostRendering.h"
#include "keepdrop/AreaHighlights.h"

#include <windows.h>

class THostView;

// The view's window: creation attaches the document, destruction leaves the
// tools; every other message goes to the view's own handler first.
class THostViewWindow : public TViewWindow {
 public:
  explicit THostViewWindow(THostView& view);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  THostView& fHostView;
};

class THostView : public FMagnifiedView,
                  public TRendering,
                  public TParameterUI,
                  public IWorkViewTarget {
 public:
  // The parameters' ranges follow the document's mode, the plug-in and the
  // background layer of the current call; observes seven parameters in the
  // order 'SolC', 'QuiC', view mode, channel mask, opacity, 'KepC', 'DrpC'.
  // No window yet.
  THostView();
  ~THostView() override;

  // Creates the window as a child covering the parent.
  bool Create(HWND parent);
  THostViewWindow& Window() { return fWindow; }

  // WM_CREATE after the default handling: attaches the run's document.
  void OnCreate();
  // WM_DESTROY: a view that the tools dispatch to hides the cue and leaves them.
  void OnDestroy();
  // Messages of a derived view's own; true when handled, with the result.
  virtual bool HandleViewMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }

  // The tools' current and last view become this one, the cue moved over.
  void Activate() override;
  // Cancels a press of this view; hides the cue when the tools dispatch here.
  void Deactivate() override;
  // The update region in drawing coordinates: background (with the partial
  // last row and column the zoomed images do not reach), image, the cue and
  // the overlay of the derived view.
  void Draw(const XRegion& region) override;
  // What lies over the image (the path, a navigator's frame).
  virtual void DrawOverlay(bool draw) = 0;

  void ParameterChanged(uint32_t key) override;

  static void CycleViewMode(TViewParameters& parameters, bool backwards);

  // What the application's commands and keys act on.
  FMagnifiedView& View() override { return *this; }
  TParameter& HighlighterOpacity() override { return parameters.highlighterOpacity; }
  TParameter& ChannelMask() override { return parameters.channelMask; }
  TParameter& ViewMode() override { return parameters.viewMode; }
  void CycleViewMode(bool down) override { CycleViewMode(parameters, down); }

  // The region in the application-workspace colour and a one-pixel black
  // frame just outside the document's extent in view pixels.
  void DrawBackground(const XRegion& region);
  // The image part; false when there was no picture to show.
  bool Render(const XRegion& region);
  // What a render of this view asks for now.
  TRenderRequest RenderRequest() const;

  // The active work view, whose overlay every view of the same document
  // draws; the work view sets it (none until there is one).
  static THostView* sActiveWorkView;

  TViewParameters parameters;

 private:
  void HideCueOfThisView();

  THostViewWindow fWindow;
  TAreaHighlights fHighlights;
};

// Drawing routines on the current drawing's device context.
// Text colour and a solid pen of width 0 in that colour (the previous pen deleted).
void SetPenColour(uint8_t red, uint8_t green, uint8_t blue);
// A copy of the region, moved to device coordinates, as the clip region.
void ClipToRegion(const XRegion& region);
void ClearClip();
