// Re-routing the ends of a traced segment on a recording view: what stays of
// the old polyline, what is traced anew, and after every step the screen
// equals the segment drawn once on an empty screen.
#include "paths/EdgeSearch.h"
#include "paths/MagicRetrace.h"
#include "paths/PathDrawing.h"
#include "paths/PathGeometry.h"
#include "tests/paths/PlainColourImage.h"
#include "tests/support/RecordingPathView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using edgetest::TPlainColourImage;

TTracePoint At(int32_t v, int32_t h) { return TTracePoint{v, h, double(h), double(v)}; }

// Along row v from column h0 to h1.
TTracedSegment Row(int32_t v, int32_t h0, int32_t h1) {
  TTracedSegment s;
  for (int32_t h = h0; h <= h1; ++h) s.points.push_back(At(v, h));
  return s;
}

std::vector<TRecordedPrimitive> Drawn(const TTracedSegment& segment, double zoom, VPoint offset) {
  TRecordingPathView view(zoom, offset);
  {
    TPathDrawingScope drawing(view);
    DrawTracePolyline(view, segment);
  }
  return view.canvas.Left();
}

struct TScreen {
  TRecordingPathView view{2.0, VPoint{3, -5}};
  explicit TScreen(const TTracedSegment& s) {
    TPathDrawingScope drawing(view);
    DrawTracePolyline(view, s);
  }
  void ExpectShows(const TTracedSegment& s, const char* what) {
    EXPECT_EQ(view.canvas.Left(), Drawn(s, view.zoom, view.offset)) << what;
    EXPECT_EQ(view.canvas.misuse, 0) << what;
  }
};

// Consecutive lattice points are 8-neighbours (or the same point).
void ExpectChain(const TTracedSegment& s, const char* what) {
  for (size_t k = 1; k < s.points.size(); ++k) {
    const TTracePoint &a = s.points[k - 1], &b = s.points[k];
    EXPECT_LE(std::max(std::abs(a.v - b.v), std::abs(a.h - b.h)), 1) << what << " at " << k;
  }
}

bool SameLattice(const TTracePoint& a, const TTracePoint& b) { return a.v == b.v && a.h == b.h; }

TEST(MagicRetrace, EndAtTheSamePointInsertsOnlyTheNewPoint) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 30, 30, 80);
  TTracedSegment s = Row(10, 2, 12);
  TScreen screen(s);
  const TTracePoint q{10, 12, 12.3, 9.8};
  RetraceMagicSegment(image, 0, s, &screen.view, q, 0.5);
  TTracedSegment expected = Row(10, 2, 12);
  expected.points.push_back(q);
  ASSERT_EQ(s.points.size(), expected.points.size());
  EXPECT_EQ(s.points.back().fx, 12.3);
  screen.ExpectShows(s, "same point");
}

TEST(MagicRetrace, EndFarFromTheOldPointsKeepsThemWhole) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 30, 30, 80);
  TTracedSegment s = Row(10, 2, 12);
  TScreen screen(s);
  RetraceMagicSegment(image, 0, s, &screen.view, At(10, 20), 0.5);
  TTracedSegment expected = Row(10, 2, 20);
  ASSERT_EQ(s.points.size(), expected.points.size());
  for (size_t k = 0; k < s.points.size(); ++k) EXPECT_TRUE(SameLattice(s.points[k], expected.points[k])) << k;
  screen.ExpectShows(s, "far");
}

TEST(MagicRetrace, EndBandOverEveryPointKeepsOnlyTheFirst) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 30, 30, 80);
  TTracedSegment s = Row(10, 2, 12);
  // A detour the new route will not take.
  s.points[5] = At(11, 7);
  TScreen screen(s);
  const TTracePoint q = At(12, 11);
  RetraceMagicSegment(image, 0, s, &screen.view, q, 12);
  EXPECT_TRUE(SameLattice(s.points.front(), At(10, 2)));
  EXPECT_TRUE(SameLattice(s.points.back(), q));
  // The shortest way from the first point to the new end.
  EXPECT_EQ(s.points.size(), size_t(std::max(12 - 10, 11 - 2)) + 1);
  ExpectChain(s, "all in band");
  screen.ExpectShows(s, "all in band");
}

TEST(MagicRetrace, StartBandOverEveryPointKeepsOnlyTheLast) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 30, 30, 80);
  TTracedSegment s = Row(10, 2, 12);
  TScreen screen(s);
  const TTracePoint q = At(8, 4);
  RetraceMagicSegmentStart(image, s, 0, q, &screen.view, 12);
  EXPECT_TRUE(SameLattice(s.points.front(), q));
  EXPECT_TRUE(SameLattice(s.points.back(), At(10, 12)));
  EXPECT_EQ(s.points.size(), size_t(12 - 4) + 1);
  ExpectChain(s, "start");
  screen.ExpectShows(s, "start");

  // Far from the old points: the old polyline stays whole after the new run.
  TTracedSegment t = Row(10, 2, 12);
  TScreen other(t);
  RetraceMagicSegmentStart(image, t, 0, At(10, -5), &other.view, 0.5);
  ASSERT_EQ(t.points.size(), size_t(18));
  for (int32_t h = -5; h <= 12; ++h) EXPECT_TRUE(SameLattice(t.points[size_t(h + 5)], At(10, h))) << h;
  other.ExpectShows(t, "start far");
}

TEST(MagicRetrace, WithoutAViewTheSegmentStillChanges) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 30, 30, 80);
  TTracedSegment s = Row(10, 2, 12);
  RetraceMagicSegment(image, 0, s, nullptr, At(10, 20), 0.5);
  EXPECT_EQ(s.points.size(), size_t(19));
  // A drawing the system refuses costs the picture only.
  TRecordingPathView refusing;
  refusing.canvas.failBegin = true;
  RetraceMagicSegmentStart(image, s, 0, At(10, 0), &refusing, 0.5);
  EXPECT_EQ(s.points.size(), size_t(21));
}

// Random drags over a random image: the end follows the pointer, the
// trace stays one 8-connected chain from the fixed first point, and the
// screen stays right after every step; then bends through the middle.
TEST(MagicRetrace, DragsAndBendsKeepTheChainAndTheScreen) {
  std::mt19937 random(47);
  auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  for (int round = 0; round < 40; ++round) {
    TPlainColourImage image(3, 40, 40, 0);
    const int32_t cv = uniform(5, 35), ch = uniform(5, 35), r2 = uniform(30, 200);
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t h = 0; h < 40; ++h)
        image.Set(v, h, uint8_t(((v - cv) * (v - cv) + (h - ch) * (h - ch) < r2 ? 190 : 50) + uniform(0, 30)));
    SetEdgeCostCeilings(uniform(0, 144), 3);
    const double w = double(uniform(0, 40)) / 4 + 0.5;
    TTracedSegment s;
    const TTracePoint first = At(uniform(0, 39), uniform(0, 39));
    s.points = {first, first};
    TScreen screen(s);
    for (int step = 0; step < 8; ++step) {
      const TTracePoint q = MakeTracePoint(uniform(-20, 420) / 10.0, uniform(-20, 420) / 10.0);
      RetraceMagicSegment(image, 0, s, &screen.view, q, w);
      ASSERT_TRUE(SameLattice(s.points.front(), first)) << round;
      ASSERT_EQ(s.points.back().fx, q.fx);
      ExpectChain(s, "drag");
      screen.ExpectShows(s, "drag");
    }
    for (int step = 0; step < 6 && s.points.size() > 2; ++step) {
      const double position = double(uniform(1, int32_t(s.points.size()) - 2));
      const TTracedSegment before = s;
      const TTracePoint q = MakeTracePoint(uniform(0, 400) / 10.0, uniform(0, 400) / 10.0);
      const double at = BendTracedSegment(image, s, position, q, &screen.view, w);
      ASSERT_LT(size_t(at), s.points.size());
      EXPECT_EQ(s.points[size_t(at)].fx, q.fx);
      EXPECT_TRUE(SameLattice(s.points.front(), before.points.front()) || size_t(position) == 0);
      EXPECT_TRUE(SameLattice(s.points.back(), before.points.back()));
      ExpectChain(s, "bend");
      screen.ExpectShows(s, "bend");
    }
  }
}

}  // namespace
