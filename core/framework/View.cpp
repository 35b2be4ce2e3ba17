/*
 * Turns scroll, mouse and capture messages into changes of the visible area and calls of the
 * view's virtual mouse methods. The scroll methods all end in ScrollToRect, which sets visible and
 * origin together; the coordinate conversions read only these two, so they follow every scroll.
 * Client points get the drawing origin added before they are passed on. fPressed sees to it that a
 * press ends in at most one MouseUp, by release or by cancel. The list of live views and the leave
 * tracking are shared by all views, and the destructor takes the view out of both.
 */
#include "core/framework/View.h"

#include "core/framework/Document.h"
#include "core/framework/Tool.h"

namespace {
FView* gLiveViews = nullptr;  // every view, for the capture lookup
FView* gLeaveView = nullptr;   // the view that asked for the leave notice

int32_t ClampShort(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// maxStart is the document's size less the visible size. A document of 100 in a window of 301
// gives -201 and so a start of -100: the visible part then begins before the document.
int32_t CentredOrClamped(int32_t start, int32_t maxStart) {
  // A document shorter than the window is centred: half the shortfall,
  // rounded toward zero.
  if (maxStart < 0) return maxStart / 2;
  return start < 0 ? 0 : start > maxStart ? maxStart : start;
}
}  // namespace

bool FView::sTrackingLeave = false;

void FView::ForgetLeaveTracking() {
  sTrackingLeave = false;
  gLeaveView = nullptr;
}

int32_t ScrollBarShift(int32_t size) {
  // 100000 goes to 50000 and then 25000, so the shift is 2; a size up to 32767 gives 0.
  int32_t shift = 0;
  while ((size >> shift) > 32767) ++shift;
  return shift;
}

TScrollBarState ScrollBarStateFor(int32_t size, int32_t visibleStart, int32_t visibleSize) {
  int32_t s = ScrollBarShift(size);
  // All fields take the shift of the size, or the thumb would lose its proportion. Size 100000,
  // start 40000 and 800 visible give range 25000, page 200 and position 10000.
  return TScrollBarState{0, size >> s, int32_t(CutToShort(visibleSize)) >> s, visibleStart >> s};
}

FView::FView() {
  fNextLive = gLiveViews;
  gLiveViews = this;
}

FView::~FView() {
  // Walking the links instead of the views lets the first view be unlinked like any other.
  for (FView** at = &gLiveViews; *at; at = &(*at)->fNextLive) {
    if (*at == this) {
      *at = fNextLive;
      break;
    }
  }
  // The document is called here, so it must still exist or have been cleared from the view before.
  if (document) document->DetachView(this);
  // The tools must not keep a view that is gone.
  if (FTool::sView == this) FTool::sView = nullptr;
  if (FTool::sLastView == this) FTool::sLastView = nullptr;
  // Its window's leave notice will never come: the next view asks again.
  if (gLeaveView == this) ForgetLeaveTracking();
}

void FView::DocumentResized() {
  // visible and origin stay as they are; the next ScrollToRect fits them to the new size.
  viewSize = document ? document->GetSize() : VPoint{0, 0};
  UpdateScrollBars();
  if (HasLiveWindow()) window->InvalidateWhole(false);
}

VPoint FView::ScrollOffset() const {
  // After a scroll this is a multiple of 16384: visible top 40000 has origin 7232 and offset
  // 32768, so view row 7240 is area row 40008.
  return VPoint{visible.top - origin.v, visible.left - origin.h};
}

// No zoom is applied in this class's conversions: document and area coordinates count as the same
// here.
void FView::DocToViewRect(VRect& r) const {
  VPoint d = ScrollOffset();
  r = VRect{r.top - d.v, r.left - d.h, r.bottom - d.v, r.right - d.h};
}

void FView::DocToViewPoint(VPoint& p) const {
  VPoint d = ScrollOffset();
  p = VPoint{p.v - d.v, p.h - d.h};
}

void FView::ViewToDocRect(VRect& r) const {
  VPoint d = ScrollOffset();
  r = VRect{r.top + d.v, r.left + d.h, r.bottom + d.v, r.right + d.h};
}

void FView::ViewToDocPoint(VPoint& p) const {
  VPoint d = ScrollOffset();
  p = VPoint{p.v + d.v, p.h + d.h};
}

void FView::InvalidateViewRect(VRect r) {
  if (!HasLiveWindow()) return;
  // Clamping, unlike a plain cut to 16 bits, keeps a far edge on its own side of the window
  // instead of wrapping it round.
  window->InvalidateClient(VRect{ClampShort(r.top - origin.v), ClampShort(r.left - origin.h),
                                 ClampShort(r.bottom - origin.v), ClampShort(r.right - origin.h)});
}

void FView::UpdateScrollBars() {
  if (!window) return;
  if (window->HasScrollBar(kHorizontalAxis))
    window->SetScrollBar(kHorizontalAxis, ScrollBarStateFor(viewSize.h, visible.left,
                                                            visible.right - visible.left));
  if (window->HasScrollBar(kVerticalAxis))
    window->SetScrollBar(kVerticalAxis, ScrollBarStateFor(viewSize.v, visible.top,
                                                          visible.bottom - visible.top));
}

void FView::CancelCapture() {
  // CancelMouseCapture acts on whichever view holds the capture, so without this test deactivating
  // one view could end another's drag.
  if (window && window->HoldsCapture()) CancelMouseCapture();
}

// The move that asks for the leave notice arrives here instead of in MouseMove; forwarding it
// keeps views that override only MouseMove from missing it.
void FView::MouseEnter(VShortPoint point, ModifierWord modifiers) { MouseMove(point, modifiers); }

void FView::SetDocument(FDocument* newDocument) {
  if (document) document->DetachView(this);
  document = newDocument;
  if (document) {
    document->AttachView(this);
    DocumentResized();
  }
}

VShortPoint FView::GetVisibleSize() const {
  return VShortPoint{CutToShort(visible.bottom - visible.top), CutToShort(visible.right - visible.left)};
}

VRect FView::GetVisibleRect() const {
  VShortPoint size = GetVisibleSize();
  return VRect{origin.v, origin.h, origin.v + size.v, origin.h + size.h};
}

void FView::ScrollToRect(const VRect& r, bool scrollWindow) {
  // The rectangle's size becomes the visible size, so a resized window is handled by the same
  // path, and both limits use the new size.
  int32_t rh = r.bottom - r.top, rw = r.right - r.left;
  int32_t top = CentredOrClamped(r.top, viewSize.v - rh);
  int32_t left = CentredOrClamped(r.left, viewSize.h - rw);
  VShortPoint size = GetVisibleSize();
  if (top == visible.top && left == visible.left && rh == size.v && rw == size.h) return;
  int32_t oldTop = visible.top, oldLeft = visible.left;
  visible = VRect{top, left, top + rh, left + rw};
  // Must change together with visible and before the window scrolls, or a repaint would convert
  // with a stale offset.
  origin = VShortPoint{DrawingOriginOf(top), DrawingOriginOf(left)};
  UpdateScrollBars();
  // The contents move against the scroll: going from top 0 to 100 passes -100. With scrollWindow
  // false nothing here asks for a repaint, which is then the caller's task.
  if (scrollWindow && HasLiveWindow()) window->ScrollContents(oldLeft - left, oldTop - top);
}

void FView::ScrollToPoint(const VPoint& p) {
  ScrollToRect(VRect{p.v, p.h, p.v + (visible.bottom - visible.top), p.h + (visible.right - visible.left)},
               true);
}

void FView::ScrollBy(const VPoint& d, bool scrollWindow) {
  ScrollToRect(VRect{visible.top + d.v, visible.left + d.h, visible.bottom + d.v, visible.right + d.h},
               scrollWindow);
}

void FView::CentreOnPoint(const VPoint& documentPoint) {
  VPoint p = documentPoint;
  DocToViewPoint(p);
  VShortPoint size = GetVisibleSize();
  // The middle of the visible part in view coordinates: origin 7232 and height 600 give 7532.
  // Point and middle share one offset, so their difference is also the distance to scroll in the
  // area.
  int32_t cv = (2 * origin.v + size.v) / 2, ch = (2 * origin.h + size.h) / 2;
  ScrollBy(VPoint{p.v - cv, p.h - ch}, false);
}

void FView::OnHScroll(int32_t code, int32_t thumb) { ScrollAxis(kHorizontalAxis, code, thumb); }
void FView::OnVScroll(int32_t code, int32_t thumb) { ScrollAxis(kVerticalAxis, code, thumb); }

void FView::ScrollAxis(TScrollAxis axis, int32_t code, int32_t thumb) {
  bool h = axis == kHorizontalAxis;
  int32_t size = h ? viewSize.h : viewSize.v;
  int32_t shown = h ? GetVisibleSize().h : GetVisibleSize().v;
  if (size <= shown) return;
  // The bar's range was halved to fit 16 bits: its thumb is doubled back.
  thumb <<= ScrollBarShift(size);
  auto by = [&](int32_t d) { ScrollBy(h ? VPoint{0, d} : VPoint{d, 0}, true); };
  auto to = [&](int32_t at) { ScrollToPoint(h ? VPoint{visible.top, at} : VPoint{at, visible.left}); };
  switch (code) {
    // A line is a sixteenth of what is shown: 800 pixels scroll by 50.
    case kScrollLineUp: by(-(shown >> 4)); break;
    case kScrollLineDown: by(shown >> 4); break;
    case kScrollPageUp: by(-shown); break;
    case kScrollPageDown: by(shown); break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: to(thumb); break;
    case kScrollTop: to(0); break;
    // Overshoots on purpose, as ScrollToRect clamps it: size 2000 with 600 shown ends at 1400.
    case kScrollBottom: to(size); break;
    default: break;
  }
}

VShortPoint FView::ClientToView(VShortPoint client) const {
  return VShortPoint{CutToShort(client.v + origin.v), CutToShort(client.h + origin.h)};
}

void FView::ButtonPressed(VShortPoint client, ModifierWord modifiers) {
  fPressed = true;
  if (window) window->TakeCapture();
  MouseDown(ClientToView(client), modifiers);
}

void FView::ButtonReleased(VShortPoint client, ModifierWord modifiers) {
  // A press already ended (cancelled when the capture went) is not ended twice.
  const bool pressed = fPressed;
  // Cleared before the capture goes, or the capture change that follows would cancel a press that
  // is ending normally.
  fPressed = false;
  if (window) window->ReleaseCapture();
  if (pressed) MouseUp(ClientToView(client), modifiers, false);
}

void FView::EndPressCancelled() {
  if (fPressed) CancelPress();
}

void FView::CancelPress() {
  // Cleared first: releasing the capture reports the change back here.
  fPressed = false;
  if (!window) {
    // With no window there is no pointer to ask for, but the view still gets its MouseUp and can
    // end the drag.
    ModifierWord modifiers = 0;
    GetModifierKeys(modifiers);
    MouseUp(ClientToView(VShortPoint{0, 0}), modifiers, true);
    return;
  }
  window->ReleaseCapture();
  VShortPoint p = ClientToView(window->CursorClientPoint());
  ModifierWord modifiers = 0;
  GetModifierKeys(modifiers);
  MouseUp(p, modifiers, true);
}

void FView::PointerMoved(VShortPoint client, ModifierWord modifiers) {
  VShortPoint p = ClientToView(client);
  // Tested first because AskForLeave changes the shared state; a drag must neither ask for the
  // notice nor turn into MouseEnter.
  if (window && window->HoldsCapture()) {
    MouseDrag(p, modifiers);
    AfterMouseMove(p, modifiers);
  } else if (AskForLeave()) {
    MouseEnter(p, modifiers);
  } else {
    MouseMove(p, modifiers);
  }
}

void FView::PointerLeft() {
  MouseLeave();
  ForgetLeaveTracking();
}

bool FView::AskForLeave() {
  if (sTrackingLeave) return false;
  sTrackingLeave = true;
  gLeaveView = this;
  if (window) window->TrackLeave();
  return true;
}

void FView::CursorRequested() {
  // The cue may appear here before any move reached the view (a window made
  // under a pointer that stays still): its leave must be asked for too.
  AskForLeave();
  VShortPoint client = window ? window->CursorClientPoint() : VShortPoint{0, 0};
  ModifierWord modifiers = 0;
  GetModifierKeys(modifiers);
  AfterMouseMove(ClientToView(client), modifiers);
}

void FView::ActivationChanged(bool active) {
  if (active)
    Activate();
  else
    Deactivate();
}

FView* FView::CaptureHolder() {
  for (FView* v = gLiveViews; v; v = v->fNextLive)
    if (v->window && v->window->HoldsCapture()) return v;
  return nullptr;
}

void CancelMouseCapture() {
  // Here fPressed is not tested: the holder of the capture gets its cancelled MouseUp in any case.
  FView* view = FView::CaptureHolder();
  if (!view) return;
  view->CancelPress();
}

FViewUpdater::~FViewUpdater() {
  if (!fView || !fView->window) return;
  // This may run during unwinding, where an exception leaving the destructor would end the
  // program.
  try {
    fView->window->UpdateNow();
  } catch (...) {
    // A paint that fails here is reported by the window procedure of its own next paint.
  }
}
