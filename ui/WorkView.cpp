#include "ui/WorkView.h"

#include "core/framework/HostDoc.h"
#include "core/framework/Messages.h"
#include "core/framework/ModifierKeys.h"
#include "core/framework/Tool.h"
#include "core/host/HostServices.h"
#include "paths/PathDrawing.h"

#include <sstream>

TWorkView* TWorkView::sActive = nullptr;
VRect TWorkView::sVisibleRect = {0, 0, 0, 0};

namespace {
constexpr int32_t kProductNameString = 1061;
}  // namespace

std::string WorkWindowTitle(const std::string& product, const std::string& documentTitle,
                            double zoom) {
  const size_t slash = documentTitle.find_last_of('\\');
  const std::string name = slash == std::string::npos ? documentTitle : documentTitle.substr(slash + 1);
  std::ostringstream percent;
  percent.precision(zoom < 10 ? 3 : 4);
  percent << zoom * 100;
  return product + " - " + name + " @ " + percent.str() + "%";
}

TWorkView::TWorkView() : fCanvas(Window()) {}

TWorkView::~TWorkView() {
  if (sActive == this) {
    sActive = nullptr;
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
  THostView::Activate();
  if (sActive == this) return;
  if (sActive) sActive->DrawOverlay(false);
  sActive = this;
  sActiveWorkView = this;
  StoreVisibleRect();
  DrawOverlay(true);
}

void TWorkView::UpdateScrollBars() {
  if (sActive == this) StoreVisibleRect();
  if (zoom != fTitleZoom && Window().Handle()) {
    fTitleZoom = zoom;
    const std::string title =
        WorkWindowTitle(LoadResString(kProductNameString, 0), GetDocumentTitle(), zoom);
    HWND top = GetAncestor(Window().Handle(), GA_ROOT);
    if (top) SetWindowTextA(top, title.c_str());
  }
  THostView::UpdateScrollBars();
}

void TWorkView::MouseMove(VShortPoint, ModifierWord) {}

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
  DrawPath(this, THostDoc::Instance().path);
}
