// The sampler thread on the real system: the pointer moved with absolute
// input while the button is held fills the ring with those positions.
#include "core/framework/MouseSampler.h"

#include <gtest/gtest.h>

#include "minihost/win/LoopDriver.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace {

// One mouse event as real input, through the loop driver's absolute moves.
void SendMouse(DWORD flags, int x = 0, int y = 0) {
  if (flags & MOUSEEVENTF_MOVE) {
    minihost::MovePointer(x, y);
    return;
  }
  const bool right = (flags & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP)) != 0;
  minihost::PressButton(right, (flags & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN)) != 0);
}

// The system's source, also noting the priority the sampler thread runs at.
class TWatchedSystemSource final : public IMouseSampleSource {
 public:
  void BeginSamplerThread() override {
    PlatformMouseSampleSource().BeginSamplerThread();
    priority = GetThreadPriority(GetCurrentThread());
  }
  TStrokePoint PointerPosition() override { return PlatformMouseSampleSource().PointerPosition(); }
  bool ShiftDown() override { return PlatformMouseSampleSource().ShiftDown(); }
  bool PrimaryButtonDown() override { return PlatformMouseSampleSource().PrimaryButtonDown(); }

  std::atomic<int> priority{THREAD_PRIORITY_ERROR_RETURN};
};

std::vector<TStrokePoint> Unread() {
  std::vector<TStrokePoint> out;
  TStrokeRing& ring = StrokeRing();
  for (int32_t s = ring.read.load(); s != ring.write.load();) {
    s = NextStrokeSlot(s);
    out.push_back(ring.entries[s]);
  }
  return out;
}

TEST(MouseSamplerOnWindows, RealPointerMovesWithTheButtonHeldFillTheRingWithThosePositions) {
  const POINT path[] = {{120, 100}, {200, 140}, {260, 300}, {90, 420}};
  TWatchedSystemSource source;
  TMouseSampleSourceOverride use(source);
  StrokeRing().write.store(3);
  ResetStrokeRing();
  SendMouse(MOUSEEVENTF_MOVE, path[0].x, path[0].y);
  Sleep(50);
  // Moves without the button store nothing.
  StartMouseSampler();
  Sleep(80);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  for (const POINT& p : path) {
    SendMouse(MOUSEEVENTF_MOVE, p.x, p.y);
    Sleep(100);  // several ticks at each position
  }
  SendMouse(MOUSEEVENTF_LEFTUP);
  Sleep(60);
  StopMouseSampler();
  EXPECT_FALSE(IsMouseSamplerRunning());
  EXPECT_EQ(source.priority.load(), THREAD_PRIORITY_ABOVE_NORMAL);

  std::vector<TStrokePoint> unread = Unread();
  ASSERT_GE(unread.size(), 8u);
  EXPECT_TRUE(IsStrokeMarker(unread.back())) << "the release ends the stroke";
  // Every point is one of the positions, visited in order, none skipped.
  size_t at = 0;
  std::vector<int> seen(std::size(path), 0);
  for (size_t i = 0; i + 1 < unread.size(); ++i) {
    const TStrokePoint p = unread[i];
    ASSERT_FALSE(IsStrokeMarker(p)) << "entry " << i;
    while (at < std::size(path) && !(p.h == path[at].x && p.v == path[at].y)) ++at;
    ASSERT_LT(at, std::size(path)) << "entry " << i << " at " << p.v << ", " << p.h;
    ++seen[at];
  }
  for (size_t k = 0; k < std::size(path); ++k) EXPECT_GE(seen[k], 1) << "position " << k;
}

// Puts the system's button order back, also when a check fails.
class TSwappedButtons {
 public:
  explicit TSwappedButtons(bool swap) { SwapMouseButton(swap); }
  ~TSwappedButtons() { SwapMouseButton(FALSE); }
};

TEST(MouseSamplerOnWindows, OnlyThePrimaryButtonDrawsAlsoWhenTheButtonsAreSwapped) {
  struct Case {
    bool swapped;
    DWORD down, up;
    bool draws;
  } cases[] = {
      {false, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, true},
      {false, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, false},
      {true, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, true},
      {true, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, false},
  };
  for (const Case& c : cases) {
    TSwappedButtons order(c.swapped);
    StrokeRing().write.store(0);
    ResetStrokeRing();
    SendMouse(MOUSEEVENTF_MOVE, 150, 150);
    Sleep(30);
    StartMouseSampler();
    SendMouse(c.down);
    Sleep(100);
    SendMouse(c.up);
    Sleep(60);
    StopMouseSampler();
    const std::vector<TStrokePoint> unread = Unread();
    EXPECT_EQ(!unread.empty(), c.draws) << "swapped " << c.swapped << ", down " << c.down;
    for (const TStrokePoint& p : unread)
      if (!IsStrokeMarker(p)) EXPECT_EQ(p, (TStrokePoint{150, 150}));
  }
}

}  // namespace
