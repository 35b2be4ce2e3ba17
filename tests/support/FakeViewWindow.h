// A view's window for portable tests: it records what the view asks of it
// and holds a capture flag and a pointer position that tests set.
#pragma once

#include "core/framework/Document.h"
#include "core/framework/View.h"

#include <string>
#include <vector>

// Attaches itself to the view on construction, so a test only has to declare it after the view,
// which must outlive it. Calls are logged or counted and have no further effect.
class TFakeViewWindow final : public IViewWindow {
 public:
  explicit TFakeViewWindow(FView& view, bool withBars = true) : bars(withBars), fView(view) {
    view.window = this;
  }
  ~TFakeViewWindow() {
    // Detaches only if the view still points here, so a window attached later is left in place.
    if (fView.window == this) fView.window = nullptr;
  }

  bool WindowExists() const override { return exists; }
  void InvalidateClient(const VRect& c) override { invalidated.push_back(c); }
  // Only the count is kept; the erase flag is dropped.
  void InvalidateWhole(bool erase) override { ++wholeInvalidations; }
  void UpdateNow() override { ++updates; }
  // The arguments come as dh, dv but are stored v first, so ScrollContents(3, -8) is recorded as
  // {-8, 3}.
  void ScrollContents(int32_t dh, int32_t dv) override { scrolls.push_back(VPoint{dv, dh}); }
  bool HasScrollBar(TScrollAxis) const override { return bars; }
  // Keeps just the latest state for each axis, while barUpdates counts both axes together.
  void SetScrollBar(TScrollAxis axis, const TScrollBarState& s) override {
    (axis == kHorizontalAxis ? hBar : vBar) = s;
    ++barUpdates;
  }
  void TakeCapture() override { capture = true; }
  void ReleaseCapture() override { capture = false; }
  bool HoldsCapture() const override { return capture; }
  void TrackLeave() override { ++leaveRequests; }
  VShortPoint CursorClientPoint() const override { return cursor; }
  void Beep() override { ++beeps; }
  // Each call is appended, so drawing and erasing the same outline leaves two equal entries.
  void XorHollowRect(const VShortRect& r) override { xorRects.push_back(r); }
  void XorHollowEllipse(const VShortRect& r) override { xorEllipses.push_back(r); }
  VShortPoint ClientOriginOnScreen() const override { return screenOrigin; }

  bool exists = true;
  bool bars;
  bool capture = false;
  VShortPoint cursor{0, 0};
  std::vector<VRect> invalidated;
  std::vector<VPoint> scrolls;  // {dv, dh}
  std::vector<VShortRect> xorRects;
  std::vector<VShortRect> xorEllipses;
  VShortPoint screenOrigin{0, 0};
  TScrollBarState hBar{}, vBar{};
  int wholeInvalidations = 0, updates = 0, barUpdates = 0, leaveRequests = 0, beeps = 0;

 private:
  FView& fView;
};

// A document of a given size and nothing else.
class TSizedDocument final : public FDocument {
 public:
  explicit TSizedDocument(VPoint size) : fSize(size) {}
  VPoint GetSize() const override { return fSize; }
  // Changes only the stored size; no view is told, so a test must trigger any update itself.
  void Resize(VPoint size) { fSize = size; }

 private:
  VPoint fSize;
};
