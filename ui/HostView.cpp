/*
 * Draws one view of the document and ties it to the tools and the display parameters. A parameter
 * change only invalidates the window; the later Draw splits the update region into image and
 * background, renders the image from a request filled at that moment, and lays the cue and overlay
 * on top under a clip. The drawing helpers work on the shared sDrawingDC and do nothing when there
 * is none. FTool's static view and cue are shared between views, so activation, deactivation and
 * destruction hide the cue first.
 */
#include "ui/HostView.h"

#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/Tool.h"
#include "core/framework/win/DrawingPort.h"
#include "core/framework/win/LiveResources.h"
#include "core/framework/win/WindowObject.h"
#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"

THostView* THostView::sActiveWorkView = nullptr;

namespace {

bool HasBackgroundLayer() {
  try {
    return GetBackgroundColourChannels() != nullptr;
  } catch (...) {
    return false;  // no layers to ask about: no composite mode
  }
}

[[noreturn]] void ThrowGeometryError() { throw XGeometryError(int32_t(GetLastError())); }

// A system region holding our region's rectangles moved by an offset.
class TOwnedRegion {
 public:
  // CombineRgn needs an existing destination, so the region starts empty and gains one rectangle
  // at a time. A region without rectangles stays empty and clips everything away.
  TOwnedRegion(const XRegion& region, int32_t dx, int32_t dy) : fRegion(CreateRectRgn(0, 0, 0, 0)) {
    if (!fRegion) ThrowGeometryError();
    TLiveResources::Taken(ELiveResource::kGdiObjects);
    for (const XRect& r : region.Rects()) {
      HRGN part = CreateRectRgn(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
      // A part that could not be made counts as ERROR too, so both failures leave by the same
      // exit, after the part itself has been deleted.
      const int combined = part ? CombineRgn(fRegion, fRegion, part, RGN_OR) : ERROR;
      if (part) DeleteObject(part);
      if (combined == ERROR) {
        // A constructor that throws runs no destructor: the region goes here.
        Release();
        ThrowGeometryError();
      }
    }
  }
  ~TOwnedRegion() { Release(); }
  TOwnedRegion(const TOwnedRegion&) = delete;
  TOwnedRegion& operator=(const TOwnedRegion&) = delete;
  HRGN Get() const { return fRegion; }

 private:
  void Release() {
    if (!fRegion) return;
    DeleteObject(fRegion);
    // Clearing the handle keeps a second call from deleting the region or counting it as given
    // back twice.
    fRegion = nullptr;
    TLiveResources::Given(ELiveResource::kGdiObjects);
  }

  HRGN fRegion;
};

// Removes the clip region at the end of a draw, also when it throws.
class TClipScope {
 public:
  explicit TClipScope(const XRegion& region) { ClipToRegion(region); }
  ~TClipScope() { ClearClip(); }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;
};

TOverlayColour ColourOf(TStatic<TColourParameter>& parameter, TOverlayColour fallback) {
  return parameter.Live() ? OverlayColourOf(parameter->value) : fallback;
}

}  // namespace

void SetPenColour(uint8_t red, uint8_t green, uint8_t blue) {
  if (!sDrawingDC) return;
  const COLORREF colour = RGB(red, green, blue);
  HPEN pen = CreatePen(PS_SOLID, 0, colour);
  // Thrown before the device context is touched, so a failure leaves the old pen and text colour
  // in place.
  if (!pen) throw XOSError(int32_t(GetLastError()));
  SetTextColor(sDrawingDC, colour);
  // SelectObject hands back the previous pen, which can be deleted only once it is out of the
  // device context. If that was a stock pen, DeleteObject does no harm.
  DeleteObject(SelectObject(sDrawingDC, pen));
}

void ClipToRegion(const XRegion& region) {
  if (!sDrawingDC) return;
  // Clip regions are in device coordinates: drawing point 0 lies at the
  // device position of the window origin's negative.
  POINT zero{0, 0};
  // With a window origin of (30, 10) zero becomes (-30, -10), so a rectangle from x 30 to 50 clips
  // device pixels 0 to 20.
  LPtoDP(sDrawingDC, &zero, 1);
  TOwnedRegion clip(region, zero.x, zero.y);
  if (SelectClipRgn(sDrawingDC, clip.Get()) == ERROR) ThrowGeometryError();
}

void ClearClip() {
  if (sDrawingDC) SelectClipRgn(sDrawingDC, nullptr);
}

// ---------------------------------------------------------------------------

THostViewWindow::THostViewWindow(THostView& view) : TViewWindow(view), fHostView(view) {}

LRESULT THostViewWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A derived view that returns true here also skips the creation and destruction handling below.
  if (fHostView.HandleViewMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CREATE:
      if (DefaultHandling(message, wParam, lParam) == -1) return -1;
      try {
        fHostView.OnCreate();
      } catch (...) {
        // An exception must not travel through the system's call of the window procedure; it is
        // reported here, and -1 makes the window's creation fail.
        ReportHandlerException();
        return -1;
      }
      return 0;
    case WM_DESTROY:
      // Comes before the default handling, while the window is still there for the cue to be taken
      // off.
      fHostView.OnDestroy();
      return DefaultHandling(message, wParam, lParam);
    default:
      return TViewWindow::HandleMessage(message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------

THostView::THostView()
    : parameters(DocumentImageMode, PlugInKind, HasBackgroundLayer()), fWindow(*this) {
  auto observe = [this](TParameter& p) { p.AddObserver(this); };
  // The colour parameters are shared and may not be constructed yet; one that is not live now is
  // passed over, and this constructor is not run again to catch up.
  if (SolidColour.Live()) observe(*SolidColour);
  if (QuickMaskColour.Live()) observe(*QuickMaskColour);
  observe(parameters.viewMode);
  observe(parameters.channelMask);
  observe(parameters.highlighterOpacity);
  if (KeepHighlightColour.Live()) observe(*KeepHighlightColour);
  if (DropHighlightColour.Live()) observe(*DropHighlightColour);
}

THostView::~THostView() {
  try {
    HideCueOfThisView();
  } catch (...) {
    // The cue is XOR on a window that is going: nothing to restore.
  }
  // Other views' Draw reads the document through this pointer, so it must not outlive the view.
  if (sActiveWorkView == this) sActiveWorkView = nullptr;
  SetDocument(nullptr);
}

void THostView::HideCueOfThisView() {
  // Does nothing unless the tools point at this view. Once sView is cleared a second call returns
  // here, so the destructor can follow OnDestroy without hiding the cue again.
  if (FTool::sView != this) return;
  if (FTool::sCurrent) FTool::sCurrent->HideCue();
  FTool::sView = nullptr;
}

bool THostView::Create(HWND parent) { return fWindow.Create(parent); }

void THostView::OnCreate() { SetDocument(&THostDoc::Instance()); }

void THostView::OnDestroy() {
  try {
    HideCueOfThisView();
  } catch (...) {
    ReportHandlerException();
    // When HideCue throws, the helper never reaches its own clearing of sView; without this line
    // the tools would keep pointing at a view whose window is gone.
    FTool::sView = nullptr;
  }
}

void THostView::Activate() {
  FTool* tool = FTool::sCurrent;
  // The cue goes while sView still names the old view and returns after the switch, so each call
  // runs with the view it concerns.
  if (tool) tool->HideCue();
  FTool::sView = this;
  FTool::sLastView = this;
  if (tool) tool->ShowCue();
}

void THostView::Deactivate() {
  FMagnifiedView::Deactivate();
  // sView stays set: the tools keep pointing here until another view is activated or this window
  // is destroyed.
  if (FTool::sView == this && FTool::sCurrent) FTool::sCurrent->HideCue();
}

void THostView::ParameterChanged(uint32_t) {
  // A parameter can change before the window is created or after it is destroyed; then there is
  // nothing to repaint.
  if (window && window->WindowExists()) window->InvalidateWhole(true);
}

void THostView::CycleViewMode(TViewParameters& p, bool backwards) {
  ::CycleViewMode(p.viewMode, backwards);
}

TRenderRequest THostView::RenderRequest() const {
  TRenderRequest q{};
  q.plugInKind = PlugInKind;
  q.viewMode = parameters.viewMode.value;
  q.channelMask = parameters.channelMask.value;
  q.highlighterOpacity = parameters.highlighterOpacity.value;
  q.zoom = zoom;
  q.viewSize = viewSize;
  q.scrollOffset = ScrollOffset();
  // Without a document the request carries a size of 0 by 0.
  q.documentSize = document ? document->GetSize() : VPoint{0, 0};
  q.solid = ColourOf(SolidColour, {255, 255, 255});
  q.quickMask = ColourOf(QuickMaskColour, {0xCC, 0x99, 0x00});
  q.keep = ColourOf(KeepHighlightColour, {0, 255, 0});
  q.drop = ColourOf(DropHighlightColour, {255, 0, 0});
  return q;
}

void THostView::DrawBackground(const XRegion& region) {
  if (!sDrawingDC) return;
  HBRUSH workspace = GetSysColorBrush(COLOR_APPWORKSPACE);
  for (const XRect& r : region.Rects()) {
    RECT rect{r.left, r.top, r.right, r.bottom};
    FillRect(sDrawingDC, &rect, workspace);
  }
  SetPenColour(0, 0, 0);
  const VRect frame = BackgroundFrameRect(viewSize, ScrollOffset());
  // The null brush makes Rectangle draw the outline alone; any other would fill over the image
  // inside the frame.
  HGDIOBJ previous = SelectObject(sDrawingDC, GetStockObject(NULL_BRUSH));
  Rectangle(sDrawingDC, frame.left, frame.top, frame.right, frame.bottom);
  SelectObject(sDrawingDC, previous);
}

bool THostView::Render(const XRegion& region) {
  return TRendering::RenderImagePart(region, RenderRequest(), &fHighlights, sDrawingDC);
}

void THostView::Draw(const XRegion& region) {
  XRegion image, background;
  const VPoint extent =
      PictureExtent(document ? document->GetSize() : VPoint{0, 0}, zoom, viewSize);
  SplitUpdateRegion(region, ImageRectInDrawing(extent, ScrollOffset()), image, background);
  if (!background.IsEmpty()) DrawBackground(background);
  // Without a picture (no mask channel in a mask mode) the image part shows
  // as background too, never as stale pixels.
  if (!image.IsEmpty() && !Render(image)) DrawBackground(image);
  // The cue is drawn by XOR, so outside the region just repainted it would wipe itself from pixels
  // that still show it. The clip keeps it to fresh pixels.
  TClipScope clip(region);
  if (FTool::sView == this && FTool::sCueShown && FTool::sCurrent) FTool::sCurrent->DrawCue(true);
  if (sActiveWorkView && sActiveWorkView->document == document) DrawOverlay(true);
}
