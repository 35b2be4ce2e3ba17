// The framework's views: a scrolling window that shows a document in three
// coordinate systems. Document coordinates are the document's pixels; area
// coordinates are those times the zoom, with the document's top-left at 0
// (scroll positions are area positions); view coordinates are area
// coordinates minus the visible top-left plus the drawing origin, the
// visible top and left each taken modulo 16384, so they always fit in 16
// bits. Client coordinates of the window are view coordinates minus the
// drawing origin.
//
// The view's decisions live here; the window it runs in is reached through
// IViewWindow, which the Win32 side (win/ViewWindow.h) implements and the
// tests fake.
#pragma once

#include "core/framework/DocumentView.h"
#include "core/framework/ModifierKeys.h"
#include "core/image/Geometry.h"
#include "core/image/Region.h"

#include <cstdint>

class FDocument;

// Scroll codes of the scroll messages, with the system's values.
enum : int32_t {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
};

enum TScrollAxis : int32_t { kHorizontalAxis = 0, kVerticalAxis = 1 };

// What one scroll bar control is given; every field is set each time, and
// a bar that is not needed is disabled rather than hidden.
struct TScrollBarState {
  int32_t minimum, maximum, page, position;
  friend bool operator==(const TScrollBarState&, const TScrollBarState&) = default;
};

// A size cut to 16 bits, as the visible sizes are wherever they meet the window.
constexpr int16_t CutToShort(int32_t v) { return static_cast<int16_t>(v); }
// The drawing origin of a visible start: the remainder with the sign of the
// dividend, so a view scrolled to 40000 draws at 7232.
constexpr int16_t DrawingOriginOf(int32_t start) { return static_cast<int16_t>(start % 16384); }
// How many halvings bring a size to 32767 or less (a scroll bar's range is 16 bits).
int32_t ScrollBarShift(int32_t size);
TScrollBarState ScrollBarStateFor(int32_t size, int32_t visibleStart, int32_t visibleSize);

// What a view needs of its window.
class IViewWindow {
 public:
  virtual bool WindowExists() const = 0;
  // A rectangle in client coordinates, already clamped to 16 bits; not erased.
  virtual void InvalidateClient(const VRect& client) = 0;
  virtual void InvalidateWhole(bool erase) = 0;
  // Paints what is invalid now (UpdateWindow).
  virtual void UpdateNow() = 0;
  // Moves the window's contents; only the uncovered strip is repainted.
  virtual void ScrollContents(int32_t dh, int32_t dv) = 0;
  virtual bool HasScrollBar(TScrollAxis axis) const = 0;
  virtual void SetScrollBar(TScrollAxis axis, const TScrollBarState& state) = 0;
  virtual void TakeCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HoldsCapture() const = 0;
  // Asks the system for a mouse-leave notice.
  virtual void TrackLeave() = 0;
  // The pointer in client coordinates.
  virtual VShortPoint CursorClientPoint() const = 0;
  // The system's exclamation sound.
  virtual void Beep() = 0;
  // One hollow rectangle in XOR, in view coordinates, opening a drawing on
  // this window when none is open.
  virtual void XorHollowRect(const VShortRect& rect) = 0;
  // The outline of the ellipse inscribed in the rectangle, in XOR, in view
  // coordinates (the brush cue). A window that cannot draw draws nothing.
  virtual void XorHollowEllipse(const VShortRect& rect) {}
  // Where the client area's top-left lies on the screen, which the sampled
  // stroke points are measured in; a window off any screen (tests) sits at 0, 0.
  virtual VShortPoint ClientOriginOnScreen() const { return VShortPoint{0, 0}; }

 protected:
  ~IViewWindow() = default;
};

class FView : public IDocumentView {
 public:
  FView();
  // Detaches from the document and leaves the tools' event views.
  virtual ~FView();
  FView(const FView&) = delete;
  FView& operator=(const FView&) = delete;

  // The virtual operations in slot order.
  // Reads the document's size into viewSize, updates the scroll bars and
  // invalidates the whole window.
  virtual void DocumentResized();
  void DocToViewRect(VRect& rect) const override;
  virtual void DocToViewPoint(VPoint& point) const;
  virtual void ViewToDocRect(VRect& rect) const;
  virtual void ViewToDocPoint(VPoint& point) const;
  // The rectangle minus the origin, each side clamped to 16 bits, not erased.
  void InvalidateViewRect(VRect viewRect) override;
  virtual void UpdateScrollBars();
  virtual void Activate() {}
  // When this view holds the mouse capture: CancelMouseCapture.
  virtual void CancelCapture();
  // The window lost activation: CancelCapture by default.
  virtual void Deactivate() { CancelCapture(); }
  // The update region in view coordinates.
  virtual void Draw(const XRegion& region) {}
  virtual void MouseEnter(VShortPoint point, ModifierWord modifiers);
  virtual void MouseMove(VShortPoint point, ModifierWord modifiers) {}
  virtual void MouseLeave() {}
  virtual void MouseDown(VShortPoint point, ModifierWord modifiers) {}
  virtual void MouseDrag(VShortPoint point, ModifierWord modifiers) {}
  virtual void MouseUp(VShortPoint point, ModifierWord modifiers, bool cancelled) {}
  virtual void AfterMouseMove(VShortPoint point, ModifierWord modifiers) {}

  // Leaves the previous document's view list and joins the new one's front,
  // reading its size.
  void SetDocument(FDocument* newDocument);
  // {origin v, origin h, origin v + height, origin h + width}, the visible
  // size cut to 16 bits.
  VRect GetVisibleRect() const;
  VShortPoint GetVisibleSize() const;
  // Visible top-left minus origin: what view coordinates are offset by.
  VPoint ScrollOffset() const;

  // Makes the area rectangle the visible part, kept inside the document (a
  // document smaller than the window is centred).
  void ScrollToRect(const VRect& area, bool scrollWindow);
  void ScrollToPoint(const VPoint& areaTopLeft);
  void ScrollBy(const VPoint& delta, bool scrollWindow);
  void CentreOnPoint(const VPoint& documentPoint);
  // The scroll messages (the work window forwards its own here too).
  void OnHScroll(int32_t code, int32_t thumb);
  void OnVScroll(int32_t code, int32_t thumb);

  // The mouse messages as the window decodes them (client points).
  void ButtonPressed(VShortPoint client, ModifierWord modifiers);
  void ButtonReleased(VShortPoint client, ModifierWord modifiers);
  void PointerMoved(VShortPoint client, ModifierWord modifiers);
  void PointerLeft();
  // Ends a press in progress once, as cancelled: the capture went to another
  // window (a box, say), or a mouse message failed and is about to be reported.
  void EndPressCancelled();
  bool PressInProgress() const { return fPressed; }
  // A cursor request over the client area.
  void CursorRequested();
  // Asks for the leave notice unless one is asked for; true when it asked.
  // Whatever may show the tool's cue with the pointer over the view asks
  // first, or the cue would stay when the pointer leaves.
  bool AskForLeave();
  // WM_USER+1, which windows pass to their children on activation.
  void ActivationChanged(bool active);
  VShortPoint ClientToView(VShortPoint client) const;

  // The view that holds the mouse capture, or none.
  static FView* CaptureHolder();

  FDocument* document = nullptr;
  // {height, width} of the whole document in area coordinates.
  VPoint viewSize{0, 0};
  // The part of the area shown in the client area.
  VRect visible{0, 0, 0, 0};
  VShortPoint origin{0, 0};
  // The window the view runs in; the window side sets it while it is bound.
  IViewWindow* window = nullptr;

  // One for the whole framework: a leave notice is asked for.
  static bool sTrackingLeave;
  // Clears it, as when no view had asked.
  static void ForgetLeaveTracking();

 private:
  void ScrollAxis(TScrollAxis axis, int32_t code, int32_t thumb);
  bool HasLiveWindow() const { return window && window->WindowExists(); }

  // Releases the capture and sends MouseUp, cancelled, at the pointer.
  void CancelPress();

  FView* fNextLive = nullptr;
  // Between the button press and its release or cancel.
  bool fPressed = false;

  friend void CancelMouseCapture();
};

// When a view holds the mouse capture: releases it and sends that view
// MouseUp, cancelled, at the pointer with the keyboard's modifiers.
void CancelMouseCapture();

// Updates the view's window when it goes out of scope, also during
// unwinding, so a drag step shows at once.
class FViewUpdater {
 public:
  explicit FViewUpdater(FView* view) : fView(view) {}
  ~FViewUpdater();
  FViewUpdater(const FViewUpdater&) = delete;
  FViewUpdater& operator=(const FViewUpdater&) = delete;

 private:
  FView* fView;
};
