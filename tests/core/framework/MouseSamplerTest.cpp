#include "core/framework/MouseSampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

// The ring with its writer at `slot`, nothing unread, a plain marker newest.
void ResetAt(int32_t slot) {
  StrokeRing().write.store(slot);
  ResetStrokeRing();
}

std::vector<TStrokePoint> Unread() {
  std::vector<TStrokePoint> out;
  TStrokeRing& ring = StrokeRing();
  for (int32_t s = ring.read.load(); s != ring.write.load();) {
    s = NextStrokeSlot(s);
    out.push_back(ring.entries[s]);
  }
  return out;
}

int32_t CountPoints(const std::vector<TStrokePoint>& entries) {
  int32_t n = 0;
  for (const TStrokePoint& p : entries) n += IsStrokeMarker(p) ? 0 : 1;
  return n;
}

void Press(int32_t n, TStrokePoint at = {7, 9}) {
  for (int32_t i = 0; i < n; ++i) WriteStrokeSample(at, false, true);
}

// A finished stroke of n points (n + 2 entries: the release point and its marker).
void Stroke(int32_t n) {
  Press(n, {1, 1});
  WriteStrokeSample({2, 2}, false, false);
}

TEST(StrokeRing, WriterRulesAtTheEndsOfStrokes) {
  struct Case {
    const char* name;
    int32_t earlierStroke;  // points of a finished stroke before (0: none)
    int32_t pressed;        // samples with the button down
    bool released;
    int32_t unread;         // unread entries afterwards
    int32_t points;         // of which points
    bool markerNewest;
  } cases[] = {
      {"click without movement", 0, 0, true, 0, 0, false},
      {"one sample then release", 0, 1, true, 3, 2, true},
      {"stroke still held", 0, 5, false, 5, 5, false},
      // 2399 unread entries fill the ring.
      {"full ring drops further points", 0, 2405, false, 2399, 2399, false},
      {"full ring, long stroke: newest point becomes the marker", 0, 2399, true, 2399, 2398, true},
      {"room for one, long stroke: only the marker", 0, 2398, true, 2399, 2398, true},
      {"full ring, one-point stroke withdrawn", 2396, 1, true, 2398, 2397, true},
      {"full ring, two-point stroke withdrawn", 2395, 2, true, 2397, 2396, true},
      {"room for one, one-point stroke withdrawn", 2395, 1, true, 2397, 2396, true},
  };
  for (const Case& c : cases) {
    for (int32_t start : {0, 5, 2399}) {  // wrapping across slot 0 changes nothing
      ResetAt(start);
      if (c.earlierStroke) Stroke(c.earlierStroke);
      Press(c.pressed);
      if (c.released) WriteStrokeSample({3, 4}, false, false);
      std::vector<TStrokePoint> unread = Unread();
      ASSERT_EQ(int32_t(unread.size()), c.unread) << c.name << " from " << start;
      EXPECT_EQ(CountPoints(unread), c.points) << c.name;
      if (!unread.empty()) {
        EXPECT_EQ(IsStrokeMarker(unread.back()), c.markerNewest) << c.name;
      }
    }
  }
}

TEST(StrokeRing, ShiftAtTheStartMarksTheMarkerBeforeTheStroke) {
  ResetAt(10);
  WriteStrokeSample({1, 1}, true, true);
  EXPECT_EQ(StrokeRing().entries[10].load(), (TStrokePoint{1, kStrokeMarkerH}));
  WriteStrokeSample({1, 2}, false, true);
  WriteStrokeSample({1, 3}, false, false);
  WriteStrokeSample({5, 5}, false, true);  // a new stroke without Shift
  std::vector<TStrokePoint> unread = Unread();
  ASSERT_EQ(unread.size(), 5u);
  EXPECT_EQ(unread[3], kStrokeMarker);
}

TEST(StrokeRing, BoundsCoverTheUnreadPointsThroughTheSnapshot) {
  ResetAt(1);  // the entries land in slots 0, 2399, 2398 and 2397
  VShortRect b;
  TakeStrokeSnapshot();
  GetStrokeBounds(b);
  EXPECT_EQ(b, (VShortRect{32767, 32767, -32768, -32768}));
  WriteStrokeSample({5, 7}, false, true);
  WriteStrokeSample({6, 6}, false, false);  // the release point and a marker
  WriteStrokeSample({9, 3}, false, true);
  TakeStrokeSnapshot();
  GetStrokeBounds(b);
  EXPECT_EQ(b, (VShortRect{5, 3, 9, 7}));
  // Entries written after the snapshot are not counted.
  WriteStrokeSample({-40, 100}, false, true);
  GetStrokeBounds(b);
  EXPECT_EQ(b, (VShortRect{5, 3, 9, 7}));
}

TEST(StrokeRing, RandomSamplingAndDrainsKeepTwoPointsInEveryEndedStroke) {
  std::mt19937 random(20261219);
  for (int round = 0; round < 20; ++round) {
    ResetAt(int32_t(random() % kStrokeRingSize));
    std::vector<TStrokePoint> consumed;
    bool down = false;
    for (int step = 0; step < 20000; ++step) {
      // Long presses now and then, so the ring fills up.
      if (random() % (down ? 400 : 3) == 0) down = !down;
      WriteStrokeSample({int16_t(step % 100), int16_t(step % 77)}, random() % 5 == 0, down);
      if (random() % 1000 < (round % 2 ? 2 : 300)) {
        int32_t s = TakeStrokeSnapshot();
        TStrokeRing& ring = StrokeRing();
        int32_t take = int32_t(random() % 3000);
        for (int32_t r = ring.read.load(); take-- > 0 && r != s;) {
          r = NextStrokeSlot(r);
          consumed.push_back(ring.entries[r]);
          ring.read.store(r);
        }
      }
    }
    int32_t points = -1;  // before the first marker the stroke is not counted
    for (const TStrokePoint& p : consumed) {
      if (IsStrokeMarker(p)) {
        if (points >= 0) {
          ASSERT_GE(points, 2) << "round " << round;
        }
        points = 0;
      } else if (points >= 0) {
        ++points;
      }
    }
  }
}

// A scripted pointer that also counts the threads inside it at once.
class TScriptedSource final : public IMouseSampleSource {
 public:
  std::atomic<bool> button{true};
  std::atomic<int32_t> calls{0}, inside{0}, mostInside{0};

  TStrokePoint PointerPosition() override {
    Enter();
    return TStrokePoint{int16_t(100 + calls.load() % 50), 200};
  }
  bool ShiftDown() override {
    Enter();
    return false;
  }
  bool PrimaryButtonDown() override {
    Enter();
    return button.load();
  }

 private:
  void Enter() {
    int32_t now = inside.fetch_add(1) + 1;
    int32_t most = mostInside.load();
    while (now > most && !mostInside.compare_exchange_weak(most, now)) {
    }
    calls.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    inside.fetch_sub(1);
  }
};

TEST(MouseSampler, StopWaitsForTheThreadAndARestartLeavesOneWriter) {
  TScriptedSource source;
  TMouseSampleSourceOverride use(source);
  ResetAt(0);
  for (int i = 0; i < 20; ++i) {
    StartMouseSampler();
    StartMouseSampler();  // nothing while one runs
    EXPECT_TRUE(IsMouseSamplerRunning());
    StopMouseSampler();
    EXPECT_FALSE(IsMouseSamplerRunning());
    StartMouseSampler();  // within the old thread's sleep
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    StopMouseSampler();
  }
  EXPECT_EQ(source.mostInside.load(), 1);
  int32_t after = source.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(source.calls.load(), after) << "a sampler thread outlived its stop";
}

TEST(MouseSampler, TheLastSampleAfterTheStopEndsTheStrokeWithAMarker) {
  TScriptedSource source;
  TMouseSampleSourceOverride use(source);
  ResetAt(0);
  StartMouseSampler();
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  source.button = false;
  StopMouseSampler();
  std::vector<TStrokePoint> unread = Unread();
  ASSERT_GE(unread.size(), 3u);
  EXPECT_TRUE(IsStrokeMarker(unread.back()));
  EXPECT_EQ(CountPoints(unread), int32_t(unread.size()) - 1);
  for (size_t i = 0; i + 1 < unread.size(); ++i) EXPECT_EQ(unread[i].h, 200);
}

// A thread the system starts late, under a pointer that has moved on from
// the press before any sample and stands elsewhere again at the release.
struct TLateSource final : IMouseSampleSource {
  std::atomic<bool> button{true};
  void BeginSamplerThread() override { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }
  TStrokePoint PointerPosition() override { return {99, 99}; }
  bool ShiftDown() override { return false; }
  bool PrimaryButtonDown() override { return button.load(); }
};

TEST(MouseSampler, AStarvedThreadsStrokeStillRunsFromThePressToTheRelease) {
  const struct {
    const char* name;
    int32_t heldMs;  // 0: a click, stopped before the thread took a sample
  } cases[] = {{"click", 0}, {"drag", 120}};
  for (const auto& c : cases) {
    TLateSource source;
    TMouseSampleSourceOverride use(source);
    ResetAt(0);
    StartMouseSampler(TStrokePoint{10, 20}, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs));
    source.button = false;
    StopMouseSampler(TStrokePoint{30, 40});
    const std::vector<TStrokePoint> unread = Unread();
    ASSERT_GE(unread.size(), 3u) << c.name;
    EXPECT_EQ(unread.front(), (TStrokePoint{10, 20})) << c.name << ": the press point first";
    EXPECT_EQ(unread[unread.size() - 2], (TStrokePoint{30, 40})) << c.name << ": the release point last";
    EXPECT_TRUE(IsStrokeMarker(unread.back())) << c.name;
    EXPECT_EQ(CountPoints(unread), int32_t(unread.size()) - 1) << c.name;
  }
}

// A source that stands for a system without threads for the sampler.
struct TThreadlessSource final : IMouseSampleSource {
  bool CanStartThread() override { return false; }
  TStrokePoint PointerPosition() override { return {0, 0}; }
  bool ShiftDown() override { return false; }
  bool PrimaryButtonDown() override { return true; }
};

TEST(MouseSampler, WithoutItsThreadTheMouseMessagesWriteTheStroke) {
  TThreadlessSource source;
  TMouseSampleSourceOverride use(source);
  ResetAt(0);
  StartMouseSampler();
  EXPECT_FALSE(IsMouseSamplerRunning());
  EXPECT_TRUE(IsSamplingFromMessages());
  SampleMouseMessage({10, 20}, false, true);
  SampleMouseMessage({11, 30}, false, true);
  SampleMouseMessage({12, 40}, false, false);  // the release: its point and the marker
  StopMouseSampler();
  EXPECT_FALSE(IsSamplingFromMessages());
  SampleMouseMessage({99, 99}, false, true);  // stopped: nothing
  const std::vector<TStrokePoint> expected = {{10, 20}, {11, 30}, {12, 40}, kStrokeMarker};
  EXPECT_EQ(Unread(), expected);
}

TEST(MouseSampler, WithItsThreadTheMouseMessagesWriteNothing) {
  TScriptedSource source;
  TMouseSampleSourceOverride use(source);
  ResetAt(0);
  StartMouseSampler();
  EXPECT_FALSE(IsSamplingFromMessages());
  source.button = false;
  StopMouseSampler();
  const size_t written = Unread().size();
  SampleMouseMessage({10, 20}, false, true);
  EXPECT_EQ(Unread().size(), written);
}

TEST(StrokeRing, ACancelledStrokeEndsWithAMarkerAndItsUnreadPointsGo) {
  for (int32_t start : {0, 2399}) {
    ResetAt(start);
    Stroke(3);
    TakeStrokeSnapshot();
    Press(4, {5, 6});  // the button still reads as down: no marker of its own
    EndCancelledStroke();
    EXPECT_TRUE(Unread().empty()) << start;
    TStrokeRing& ring = StrokeRing();
    EXPECT_TRUE(IsStrokeMarker(ring.entries[ring.read.load()].load())) << start;
    EXPECT_EQ(ring.entries[ring.read.load()].load().v, 0) << "a plain marker: the next stroke is new";
    VShortRect bounds;
    GetStrokeBounds(bounds);
    EXPECT_GT(bounds.top, bounds.bottom) << "nothing to paint";
    // The next press begins a stroke of its own after that marker.
    Press(2, {40, 50});
    const std::vector<TStrokePoint> next = {{40, 50}, {40, 50}};
    EXPECT_EQ(Unread(), next) << start;
  }
}

TEST(StrokeRing, AReaderLeftAheadByAWithdrawnStrokeDropsBackToTheWriter) {
  struct Case {
    const char* name;
    int32_t earlierStroke;  // points of a finished stroke before the short one
    int32_t pressed;
  } cases[] = {
      {"full ring, one-point stroke withdrawn", 2396, 1},
      {"full ring, two-point stroke withdrawn", 2395, 2},
      {"room for one, one-point stroke withdrawn", 2395, 1},
  };
  for (const Case& c : cases) {
    for (int32_t start : {0, 7, 2399}) {
      ResetAt(start);
      Stroke(c.earlierStroke);
      Press(c.pressed);
      // The stalled reader takes its snapshot, which holds the short stroke;
      // the release then withdraws that stroke (W moves back) before the
      // reader has consumed anything, and the reader consumes up to its
      // snapshot.
      TStrokeRing& ring = StrokeRing();
      const int32_t snapshot = TakeStrokeSnapshot();
      WriteStrokeSample({3, 4}, false, false);
      ASSERT_NE(ring.write.load(), snapshot) << c.name;
      ring.read.store(snapshot);
      const int32_t w = TakeStrokeSnapshot();
      EXPECT_EQ(ring.read.load(), w) << c.name << " from " << start;
      EXPECT_TRUE(Unread().empty()) << c.name << " from " << start;
      // Writing goes on as in an empty ring.
      Stroke(2);
      EXPECT_EQ(Unread().size(), 4u) << c.name;
    }
  }
}

TEST(StrokeRing, AReaderBehindAWithdrawnStrokeKeepsItsUnreadPoints) {
  ResetAt(0);
  Stroke(2396);
  Press(1);
  WriteStrokeSample({3, 4}, false, false);  // withdrawn before the reader saw it
  const size_t unread = Unread().size();
  TakeStrokeSnapshot();
  EXPECT_EQ(Unread().size(), unread);
  EXPECT_EQ(unread, 2398u);
}

}  // namespace
