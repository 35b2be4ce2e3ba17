#include "ui/WorkView.h"

#include "core/framework/HostDoc.h"
#include "core/framework/Messages.h"
#include "core/framework/ModifierKeys.h"
#include "core/framework/Tool.h"
#include "core/framework/WorkWindowRules.h"
#include "core/host/HostServices.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathDrawing.h"
#include "ui/MapView.h"

TWorkView* TWorkView::sActive = nullptr;
VRect TWorkView::sVisibleRect = {0, 0, 0, 0};

namespace {
constexpr int32_t kProductNameString = 1061;
}  // namespace

void DrawOtherViewOverlays(bool draw) {
  TWorkView* active = TWorkView::sActive;
  if (!active || !active->document) return;
  for (IDocumentView* v = active->document->views; v; v = v->nextView) {
    // Views of the framework that are no host views have no overlay.
    auto* view = dynamic_cast<THostView*>(v);
    if (view && view != active) view->DrawOverlay(draw);
  }
}

TWorkView::TWorkView() : fCanvas(Window()) {}

TWorkView::~TWorkView() {
  if (sActive == this) {
    try {
      DrawOtherViewOverlays(false);
    } catch (...) {
      // A frame left on a navigator is repainted away with it.
    }
    sActive = nullptr;
    if (ActivePathView() == this) SetActivePathView(nullptr);
    if (sActiveWorkView == this) sActiveWorkView = nullptr;
  }
}

bool TWorkView::CreateIn(HWND parent) {
  if (!Create(parent)) return false;
  if (!sActive) Activate();
  return true;
}

void TWorkView::StoreVisibleRect() {
  // The visible part in view coordinates, then in the document's.
  VRect view = GetVisibleRect();
  ViewToDocRect(view);
  sVisibleRect = view;
}

void TWorkView::Activate() {
  // The tools' view is left to the pointer: the window can be activated with
  // the pointer elsewhere, and a cue drawn now would sit at a stale point.
  if (sActive == this) return;
  if (sActive) {
    DrawOtherViewOverlays(false);
    sActive->DrawOverlay(false);
  }
  sActive = this;
  sActiveWorkView = this;
  SetActivePathView(this);
  StoreVisibleRect();
  DrawOtherViewOverlays(true);
  DrawOverlay(true);
}

void TWorkView::UpdateScrollBars() {
  if (sActive == this) {
    // XOR: the frames go at the old place before the rectangle moves.
    DrawOtherViewOverlays(false);
    StoreVisibleRect();
    DrawOtherViewOverlays(true);
  }
  if (zoom != fTitleZoom && Window().Handle()) {
    fTitleZoom = zoom;
    const std::string title =
        WorkWindowTitle(LoadResString(kProductNameString, 0), GetDocumentTitle(), zoom);
    HWND top = GetAncestor(Window().Handle(), GA_ROOT);
    if (top) SetWindowTextA(top, title.c_str());
  }
  THostView::UpdateScrollBars();
}

namespace {
// Coming from a navigator, the pointer brings back the tool below the
// navigator tool.
void EndNavigatorTool() {
  FTool* navigator = NavigatorTool();
  if (navigator && FTool::sCurrent == navigator) FTool::EndTemporary(navigator);
}
}  // namespace

void TWorkView::MouseMove(VShortPoint, ModifierWord) { EndNavigatorTool(); }

void TWorkView::MouseLeave() {
  FTool* tool = FTool::sCurrent;
  if (!tool) return;
  tool->HideCue();
  FTool::sPoint = {0, 0};
  GetModifierKeys(FTool::sModifiers);
  FTool::sView = nullptr;
  tool->SetCursor();
  tool->ShowCue();
}

void TWorkView::MouseDown(VShortPoint point, ModifierWord modifiers) {
  EndNavigatorTool();
  FTool::DispatchMouseDown(this, point, modifiers);
}

void TWorkView::MouseDrag(VShortPoint point, ModifierWord modifiers) {
  FTool::DispatchMouseDrag(this, point, modifiers);
}

void TWorkView::MouseUp(VShortPoint point, ModifierWord modifiers, bool cancelled) {
  if (cancelled) FTool::CancelMouse();
  else FTool::DispatchMouseUp(this, point, modifiers);
}

void TWorkView::AfterMouseMove(VShortPoint point, ModifierWord modifiers) {
  FTool::DispatchHover(this, point, modifiers);
}

void TWorkView::DrawOverlay(bool) {
  if (sActive != this || !THostDoc::Exists()) return;
  DrawPath(this, DocumentPath(THostDoc::Instance()));
}
