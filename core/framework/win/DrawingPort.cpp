/*
 * Opens one device context at a time as the current target and draws outlines into it, normally or
 * with an XOR pen. BeginDrawing saves the outer drawing in the caller's context before making its
 * own current, and EndDrawing brings it back, so drawings on different windows must end in reverse
 * order. The scope classes pair these calls; XOR scopes belong inside an open drawing.
 */
#include "core/framework/win/DrawingPort.h"

#include "base/Exceptions.h"
#include "core/host/PlugIn.h"
#include "core/framework/win/LiveResources.h"

HDC sDrawingDC = nullptr;
HWND sDrawingWindow = nullptr;
HBITMAP sPatternBitmap = nullptr;

namespace {
constexpr int kPatternBitmapId = 138;

// A failed GDI call may leave the last error at 0, so a fallback code keeps the exception from
// carrying success.
[[noreturn]] void ThrowLastError() {
  DWORD e = GetLastError();
  throw XOSError(e ? int32_t(e) : int32_t(ERROR_NOT_ENOUGH_MEMORY));
}

void CloseDC(FDrawContext& context, HWND window, HDC dc) {
  if (context.inPaint)
    EndPaint(window, &context.paint);
  else
    ReleaseDC(window, dc);
}

// Selects a new solid pen of width 0 and deletes the one it replaces.
void ReplacePen(COLORREF colour) {
  // The new pen is made first: if that fails, the old one is still selected and nothing has
  // changed. Deletion comes last because a selected pen cannot be deleted.
  HPEN pen = CreatePen(PS_SOLID, 0, colour);
  if (!pen) ThrowLastError();
  HGDIOBJ old = SelectObject(sDrawingDC, pen);
  DeleteObject(old);
}
}  // namespace

void BeginDrawing(const IDrawingView& view, FDrawContext& context) {
  HWND window = view.DrawingWindow();
  context.outerDC = sDrawingDC;
  context.outerWindow = sDrawingWindow;
  context.outerPattern = sPatternBitmap;
  HDC dc = context.inPaint ? BeginPaint(window, &context.paint) : GetDC(window);
  if (!dc) {
    context.opened = false;
    ThrowLastError();
  }
  VShortPoint origin = view.DrawingOrigin();
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // View coordinates start at the origin: with origin h 100, v 50, view point (130, 70) lands on
  // client pixel (30, 20).
  SetWindowOrgEx(dc, origin.h, origin.v, nullptr);
  HBITMAP bitmap = LoadBitmapW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(kPatternBitmapId));
  // Each step runs only if the one before succeeded, so a null brush stands for a failure of any
  // of the three.
  HPEN pen = bitmap ? CreatePen(PS_SOLID, 0, RGB(0, 0, 0)) : nullptr;
  HBRUSH brush = pen ? CreatePatternBrush(bitmap) : nullptr;
  if (!brush) {
    // Read before the clean-up calls, which could overwrite it.
    DWORD e = GetLastError();
    if (pen) DeleteObject(pen);
    if (bitmap) DeleteObject(bitmap);
    CloseDC(context, window, dc);
    context.opened = false;
    throw XOSError(e ? int32_t(e) : int32_t(ERROR_RESOURCE_NAME_NOT_FOUND));
  }
  context.previousPen = SelectObject(dc, pen);
  context.previousBrush = SelectObject(dc, brush);
  TLiveResources::Taken(ELiveResource::kDeviceContexts);
  for (int i = 0; i < 3; ++i) TLiveResources::Taken(ELiveResource::kGdiObjects);
  // The globals change only after everything that can fail, so an exception leaves the outer
  // drawing current.
  sPatternBitmap = bitmap;
  sDrawingWindow = window;
  sDrawingDC = dc;
}

void EndDrawing(FDrawContext& context) {
  // A context that found the drawing already open, or failed to open one, has nothing to close.
  if (!context.opened || !sDrawingDC) return;
  HDC dc = sDrawingDC;
  // Whatever is selected now goes, including a pen that EndXorPen left.
  DeleteObject(SelectObject(dc, context.previousPen));
  DeleteObject(SelectObject(dc, context.previousBrush));
  // The brush made from this bitmap is already gone, and the DC holds its original objects again
  // before it is released.
  DeleteObject(sPatternBitmap);
  sPatternBitmap = nullptr;
  CloseDC(context, sDrawingWindow, dc);
  for (int i = 0; i < 3; ++i) TLiveResources::Given(ELiveResource::kGdiObjects);
  TLiveResources::Given(ELiveResource::kDeviceContexts);
  sDrawingWindow = context.outerWindow;
  sDrawingDC = context.outerDC;
  sPatternBitmap = context.outerPattern;
}

void BeginXorPen(FXorPenState& state) {
  if (!sDrawingDC) return;
  // Created before any mode changes, so a failure here leaves nothing to restore.
  HPEN pen = CreatePen(PS_SOLID, 0, kXorPenColour);
  if (!pen) ThrowLastError();
  state.previousRop = SetROP2(sDrawingDC, R2_XORPEN);
  state.previousText = SetTextColor(sDrawingDC, kXorPenColour);
  state.previousBack = SetBkColor(sDrawingDC, RGB(0, 0, 0));
  DeleteObject(SelectObject(sDrawingDC, pen));
}

void EndXorPen(const FXorPenState& state) {
  if (!sDrawingDC) return;
  SetROP2(sDrawingDC, state.previousRop);
  SetTextColor(sDrawingDC, state.previousText);
  SetBkColor(sDrawingDC, state.previousBack);
  // The earlier pen was deleted, so a new one takes the saved text colour; it comes last because
  // only this step can throw.
  ReplacePen(state.previousText);
}

void DrawHollowRect(const VShortRect& r) {
  if (!sDrawingDC) return;
  // The null brush leaves the interior untouched; as a stock object it needs no deletion.
  HGDIOBJ old = SelectObject(sDrawingDC, GetStockObject(NULL_BRUSH));
  Rectangle(sDrawingDC, r.left, r.top, r.right, r.bottom);
  SelectObject(sDrawingDC, old);
}

void DrawHollowEllipse(const VShortRect& r) {
  if (!sDrawingDC) return;
  HGDIOBJ old = SelectObject(sDrawingDC, GetStockObject(NULL_BRUSH));
  Ellipse(sDrawingDC, r.left, r.top, r.right, r.bottom);
  SelectObject(sDrawingDC, old);
}

TDrawingScope::TDrawingScope(const IDrawingView& view) {
  // A nested scope on the same window gets false here, which makes its destructor's EndDrawing do
  // nothing.
  fContext.opened = !DrawingOpenOn(view.DrawingWindow());
  if (fContext.opened) BeginDrawing(view, fContext);
}

TDrawingScope::~TDrawingScope() { EndDrawing(fContext); }

// Fixed at construction, so the destructor restores only modes that this scope saved.
TXorPenScope::TXorPenScope() : fActive(DrawingOpen()) {
  if (fActive) BeginXorPen(fState);
}

TXorPenScope::~TXorPenScope() {
  if (!fActive) return;
  try {
    EndXorPen(fState);
  } catch (...) {
    // No pen for the restored colour: the modes are back, the XOR pen stays
    // selected until EndDrawing deletes it.
  }
}
