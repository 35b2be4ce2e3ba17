/*
 * Checks the path geometry functions by calling them with small hand-computed inputs and comparing
 * exact results, tie-breaks and failure values. The hit tests place anchors, handles or pointers
 * in view pixels and convert through a recording view, so one table of cases serves several zooms
 * and offsets. The curve tests follow a Bezier through splitting, halving and flattening into a
 * trace, and the fitting tests go back from a trace to inner controls. Searches over random curves
 * are compared with brute-force sampling, and extreme or non-finite inputs check that the
 * arithmetic stays finite and the loops end. The tests share constants and builders but no mutable
 * state, so their order does not matter.
 */
#include "paths/PathGeometry.h"
#include "tests/support/RecordingPathView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The handle offsets keep their default of zero, so both handles lie on the anchor until a test
// sets them.
TPathAnchor Anchor(TDoublePoint p) {
  TPathAnchor a;
  a.x = p.x;
  a.y = p.y;
  return a;
}

// Going through MakeTracePoint fills the rounded h, v and the exact fx, fy from the same position,
// so the two cannot disagree in a test's input.
std::unique_ptr<TTracedSegment> TraceThrough(std::initializer_list<TDoublePoint> points) {
  auto t = std::make_unique<TTracedSegment>();
  for (TDoublePoint p : points) t->points.push_back(MakeTracePoint(p.x, p.y));
  return t;
}

// The views the hit tests run in: three zooms, with and without a scroll offset.
struct TViewCase {
  double zoom;
  // The vertical part comes first in the braces: {-7, 13} scrolls by v = -7 and h = 13.
  VPoint offset;
};
const TViewCase kViews[] = {{0.5, {0, 0}}, {1, {0, 0}}, {4, {0, 0}},
                            {0.5, {-7, 13}}, {1, {30, -20}}, {4, {101, 3}}};
// Vertical first again: v = 40, h = 25. With zoom 4 and offset {101, 3} this is the document point
// x = (25 + 3) / 4 = 7, y = (40 + 101) / 4 = 35.25.
const VShortPoint kPointer{40, 25};

// The document point at a displacement of (dh, dv) view pixels from the pointer.
TDoublePoint AtViewOffset(const TRecordingPathView& view, double dh, double dv) {
  // Dividing by the zoom makes a displacement cover the same number of view pixels in every view;
  // 4 pixels are 1 document unit at zoom 4 and 8 at zoom 0.5. The hit radius is a view distance,
  // so the cases can be written once.
  TDoublePoint p = ViewToDocPoint(view, kPointer);
  return {p.x + dh / view.zoom, p.y + dv / view.zoom};
}

std::string Name(const TViewCase& v) {
  return "zoom " + std::to_string(v.zoom) + " offset " + std::to_string(v.offset.v) + "," +
         std::to_string(v.offset.h);
}

TEST(PathGeometry, ViewConversionsAreExactInverseScalings) {
  TRecordingPathView view(4, VPoint{-3, 10});
  // The offset is added before the division and the axes swap places: h = -2 gives x = (-2 + 10) /
  // 4 = 2, and v = 5 gives y = (5 - 3) / 4 = 0.5. These values are exact in binary, which allows
  // EXPECT_EQ in both directions.
  TDoublePoint d = ViewToDocPoint(view, VShortPoint{5, -2});
  EXPECT_EQ(d.x, (-2 + 10) / 4.0);
  EXPECT_EQ(d.y, (5 - 3) / 4.0);
  TDoublePoint back = DocToViewPoint(view, d);
  EXPECT_EQ(back.x, -2.0);
  EXPECT_EQ(back.y, 5.0);
  TRecordingPathView third(1.0 / 3, VPoint{0, 0});
  EXPECT_EQ(ViewToDocPoint(third, VShortPoint{1, 1}).x, 1 / (1.0 / 3)) << "not rounded";
}

TEST(PathGeometry, TruncationOfViewCoordinatesGoesTowardZeroAndStaysInRange) {
  // Converting a double outside the range of int32_t is undefined in C++, so the limits must be
  // caught before the cast. -2147483648.0 is itself representable, 2147483647.5 lies above
  // INT32_MAX and saturates, and NaN, which fails every ordered comparison, has to come out as 0.
  struct Case {
    double c;
    int32_t want;
  } cases[] = {{2.99, 2},          {-2.99, -2},         {-0.5, 0},      {0, 0},
               {1e12, INT32_MAX},  {-1e12, INT32_MIN},  {kNaN, 0},      {-2147483648.0, INT32_MIN},
               {2147483647.5, INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(TruncateViewCoordinate(c.c), c.want) << c.c;
}

TEST(PathGeometry, HitTestAnchorTakesTheNearestBelowTheRadiusAndTiesGoToTheLowerIndex) {
  struct Case {
    const char* name;
    // A hit needs a squared view distance below 20: (4, 2) gives 16 + 4 = 20 and misses, (4, -1)
    // gives 17 and hits. Three anchors at squared distance 9 tie and index 0 wins, while squared
    // distances 16, 162 and 2 select index 2.
    std::vector<std::pair<double, double>> anchors;  // view displacements
    bool hit;
    // On a miss the index is the number of anchors, 0 for the empty path and 1 for the single
    // anchor at 20, so it must not be used without looking at hit.
    size_t index;
  } cases[] = {
      {"empty path", {}, false, 0},
      {"squared view distance exactly 20", {{4, 2}}, false, 1},
      {"squared view distance 17", {{4, -1}}, true, 0},
      {"on the anchor", {{0, 0}}, true, 0},
      {"equal distances keep the lower index", {{0, 3}, {3, 0}, {-3, 0}}, true, 0},
      {"a nearer later anchor wins", {{4, 0}, {9, 9}, {1, -1}}, true, 2},
      {"the first beyond the radius is passed over", {{5, 0}, {0, -3}}, true, 1},
  };
  for (const TViewCase& v : kViews) {
    TRecordingPathView view(v.zoom, v.offset);
    for (const Case& c : cases) {
      TPath path;
      // Anchors are stored in document coordinates, so the path is built anew for each view from
      // the same view displacements.
      for (auto [dh, dv] : c.anchors) path.anchors.push_back(Anchor(AtViewOffset(view, dh, dv)));
      TAnchorHit hit = HitTestAnchor(view, kPointer, path);
      EXPECT_EQ(hit.hit, c.hit) << c.name << ", " << Name(v);
      EXPECT_EQ(hit.index, c.index) << c.name << ", " << Name(v);
    }
  }
}

TEST(PathGeometry, HitTestHandleTakesBezierHandlesOfEveryAnchorAcrossTheWrap) {
  enum { kNone = -1 };
  struct Case {
    const char* name;
    bool closed;
    std::vector<TDoublePoint> in, out;  // handle ends as view displacements
    // Whether anchor i carries a trace. That trace replaces the Bezier from the previous anchor to
    // i, and with it go the two handles that shape this Bezier: the in-handle of i and the
    // out-handle of the anchor before it, wrapping from the first anchor to the last.
    std::vector<bool> traced;
    bool hit;
    size_t index;
    // 0 for the in-handle, 1 for the out-handle. At equal distance the lower anchor wins, and
    // within one anchor the in-handle: an out-handle of anchor 0 at (2, 0) beats an in-handle of
    // anchor 1 at (0, 2), both at squared distance 4.
    int side;
  } cases[] = {
      {"in-handle", false, {{50, 50}, {1, 1}}, {{50, 50}, {50, 50}}, {false, false}, true, 1, 0},
      {"out-handle", false, {{50, 50}, {50, 50}}, {{-2, 1}, {50, 50}}, {false, false}, true, 0, 1},
      {"exactly 20 misses", false, {{4, 2}, {-2, 4}}, {{2, -4}, {-4, -2}}, {false, false}, false, 0, 0},
      {"in before out at the same end", false, {{50, 50}, {1, 0}}, {{50, 50}, {1, 0}}, {false, false},
       true, 1, 0},
      {"lower anchor first at equal distance", false, {{50, 50}, {0, 2}}, {{2, 0}, {50, 50}},
       {false, false}, true, 0, 1},
      {"a trace hides the in-handle of its anchor", false, {{50, 50}, {1, 1}}, {{50, 50}, {50, 50}},
       {false, true}, false, 0, 0},
      {"a trace hides the out-handle before it", false, {{50, 50}, {50, 50}}, {{1, 1}, {50, 50}},
       {false, true}, false, 0, 0},
      {"open path: the last out-handle wraps to a first anchor without trace", false,
       {{50, 50}, {50, 50}}, {{50, 50}, {0, 1}}, {false, false}, true, 1, 1},
      {"open path: no wrap when the first anchor is traced", false, {{50, 50}, {50, 50}},
       {{50, 50}, {0, 1}}, {true, false}, false, 0, 0},
      {"open path: the first in-handle takes part", false, {{1, 0}, {50, 50}}, {{50, 50}, {50, 50}},
       {false, false}, true, 0, 0},
  };
  for (const TViewCase& v : kViews) {
    TRecordingPathView view(v.zoom, v.offset);
    for (const Case& c : cases) {
      TPath path;
      path.closed = c.closed;
      for (size_t i = 0; i < c.in.size(); ++i) {
        // The anchors lie far off; only their handles come near the pointer.
        TDoublePoint a = AtViewOffset(view, 60.0 + 20 * i, -70);
        TPathAnchor anchor = Anchor(a);
        // Handles are stored relative to their anchor in document units. The wanted end is
        // therefore computed as an absolute point first, and the anchor's position is subtracted
        // below.
        TDoublePoint in = AtViewOffset(view, c.in[i].x, c.in[i].y), out = AtViewOffset(view, c.out[i].x, c.out[i].y);
        anchor.inDx = in.x - a.x;
        anchor.inDy = in.y - a.y;
        anchor.outDx = out.x - a.x;
        anchor.outDy = out.y - a.y;
        // One point is enough here, since the expected results turn on whether the anchor has a
        // trace and not on its shape.
        if (c.traced[i]) anchor.trace = TraceThrough({a});
        path.anchors.push_back(std::move(anchor));
      }
      THandleHit hit = HitTestHandle(view, kPointer, path);
      SCOPED_TRACE(std::string(c.name) + ", " + Name(v));
      EXPECT_EQ(hit.hit, c.hit);
      // Index and side are compared for hits alone; the table's zeros in the missing cases are
      // placeholders.
      if (c.hit) {
        EXPECT_EQ(hit.index, c.index);
        EXPECT_EQ(hit.side, c.side);
      }
    }
  }
}

// Both handles of a new anchor coincide with it, at distance 0 from the pointer. They are still
// found, and the tie goes to the in-handle.
TEST(PathGeometry, HitTestHandleFindsRetractedHandlesAtTheAnchor) {
  TRecordingPathView view(1);
  TPath path;
  path.anchors.push_back(Anchor(ViewToDocPoint(view, kPointer)));
  THandleHit hit = HitTestHandle(view, kPointer, path);
  EXPECT_TRUE(hit.hit);
  EXPECT_EQ(hit.side, 0);
}

// A triangle (0,0) (100,0) (0,100) in view pixels from the view's origin.
TPath Triangle(const TRecordingPathView& view, bool closed) {
  TPath path;
  path.closed = closed;
  // Points are given vertical first, so {0, 100} is x = 100, y = 0. Segment i ends at anchor i:
  // segment 1 is the horizontal side, segment 2 the slanted side, and segment 0 the vertical
  // closing side, which exists when the path is closed.
  for (VShortPoint p : {VShortPoint{0, 0}, VShortPoint{0, 100}, VShortPoint{100, 0}})
    path.anchors.push_back(Anchor(ViewToDocPoint(view, p)));
  return path;
}

TEST(PathGeometry, HitTestSegmentReportsTheFirstSegmentInOrderThatPassesWithinTheRadius) {
  struct Case {
    const char* name;
    bool closed;
    VShortPoint pointer;
    bool hit;
    // Order decides, not nearness. The pointer at h = 1, v = 98 is 1 pixel from segment 0 but
    // about 0.7 from segment 2, and the closed path still reports 0. A miss on this triangle gives
    // 3.
    size_t segment;
  } cases[] = {
      {"open: the closing side is no segment", false, {50, 1}, false, 3},
      {"closed: the closing side is segment 0", true, {50, 1}, true, 0},
      {"closed: segment 0 before a nearer segment 2", true, {98, 1}, true, 0},
      {"open: that point hits segment 2", false, {98, 1}, true, 2},
      {"open: near the corner of 1 and 2 segment 1 wins", false, {1, 97}, true, 1},
      {"view distance 4 from segment 1 hits", false, {4, 50}, true, 1},
      {"view distance 5 from segment 1 misses", false, {-5, 50}, false, 3},
  };
  for (const TViewCase& v : kViews) {
    TRecordingPathView view(v.zoom, v.offset);
    for (const Case& c : cases) {
      TSegmentHit hit = HitTestSegment(view, c.pointer, Triangle(view, c.closed));
      SCOPED_TRACE(std::string(c.name) + ", " + Name(v));
      EXPECT_EQ(hit.hit, c.hit);
      EXPECT_EQ(hit.segment, c.segment);
      if (hit.hit && c.segment == 1) {
        // For an untraced segment t is a Bezier parameter. The curve point it names is taken back
        // to view pixels and must lie under the pointer horizontally, whatever the zoom.
        TDoublePoint on = BezierPointAt(SegmentBezier(Triangle(view, c.closed), 1), hit.t);
        EXPECT_NEAR(DocToViewPoint(view, on).x, c.pointer.h, 1.5);
      }
    }
  }
  TRecordingPathView view(1);
  // A miss on an empty path reports segment 1 and not the anchor count 0, so callers must test hit
  // before using the number as an index.
  EXPECT_EQ(HitTestSegment(view, kPointer, TPath{}).segment, 1u) << "empty path";
}

TEST(PathGeometry, HitTestSegmentUsesTheTraceInsteadOfTheBezier) {
  TRecordingPathView view(1);
  TPath path = Triangle(view, false);
  // Segment 1 traced along a detour through (50, 30): the straight line no
  // longer hits, the trace's points do.
  path.anchors[1].trace = TraceThrough({{0, 0}, {25, 30}, {50, 30}, {75, 30}, {100, 0}});
  // The pointer lies on the straight side at (50, 0), but the nearest trace point (50, 30) is 30
  // pixels away.
  TSegmentHit line = HitTestSegment(view, VShortPoint{0, 50}, path);
  EXPECT_FALSE(line.hit && line.segment == 1);
  // The pointer is x = 49, y = 31, at squared distance 2 from (50, 30). For a traced segment t is
  // the index of the trace point, here 2, and not a parameter from 0 to 1.
  TSegmentHit trace = HitTestSegment(view, VShortPoint{31, 49}, path);
  EXPECT_TRUE(trace.hit);
  EXPECT_EQ(trace.segment, 1u);
  EXPECT_EQ(trace.t, 2.0);
  // An open path's first anchor's trace is no segment.
  path.anchors[0].trace = TraceThrough({{0, 100}, {0, 50}, {0, 0}});
  // The pointer (0, 50) sits exactly on a point of the trace just set, so nothing but the missing
  // closing segment keeps it from being hit.
  EXPECT_FALSE(HitTestSegment(view, VShortPoint{50, 0}, path).hit);
}

TEST(PathGeometry, NearestTracePointKeepsTheFirstOfEqualDistancesAndMissesAtTheTolerance) {
  TTracedSegment trace;
  for (TDoublePoint p : {TDoublePoint{0, 0}, {4, 0}, {2, 2}, {2, -2}}) trace.points.push_back(MakeTracePoint(p.x, p.y));
  // All four points are at squared distance 4 from (2, 0), so a later equal distance must not
  // replace index 0. The tolerance is a squared distance as well.
  TCurveHit hit = NearestTracePoint(trace, {2, 0}, 20);
  EXPECT_TRUE(hit.hit);
  EXPECT_EQ(hit.t, 0.0);
  EXPECT_FALSE(NearestTracePoint(trace, {2, 0}, 4).hit) << "squared distance 4 is not below 4";
  // Moving the pointer to (2, 0.5) leaves (2, 2) at squared distance 2.25, now below 4, while (0,
  // 0) goes to 4.25. The result is index 2.
  EXPECT_TRUE(NearestTracePoint(trace, {2, 0.5}, 4).hit);
  EXPECT_EQ(NearestTracePoint(trace, {2, 0.5}, 4).t, 2.0);
  EXPECT_FALSE(NearestTracePoint(TTracedSegment{}, {0, 0}, 20).hit);
}

// Samples the curve at 3001 even parameters and returns the smallest plain distance, not its
// square. A sample can miss the nearest point slightly, so the result is never meaningfully below
// the true distance and may be a little above it.
double BruteForceDistance(const TBezier& b, TDoublePoint p, double* bestT = nullptr) {
  double best = 1e300;
  for (int k = 0; k <= 3000; ++k) {
    double t = k / 3000.0;
    TDoublePoint q = BezierPointAt(b, t);
    double d = std::sqrt(SquaredLength(q - p));
    if (d < best) {
      best = d;
      if (bestT) *bestT = t;
    }
  }
  return best;
}

TEST(PathGeometry, NearestBezierParameterAgreesWithBruteForceOverRandomCubics) {
  // The fixed seed gives the same curves in each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(20261219);
  std::uniform_real_distribution<double> coordinate(0, 60), jitter(-8, 8);
  int hits = 0, misses = 0;
  for (double zoom : {0.5, 1.0, 4.0}) {
    // A squared tolerance shrinks with the square of the zoom, a length with the zoom itself: at
    // zoom 4 the tolerance is a sixteenth of kHitRadiusSquared and the size limit 0.25.
    double tolerance = kHitRadiusSquared / (zoom * zoom), sizeLimit = 1 / zoom;
    double radius = std::sqrt(tolerance);
    for (int round = 0; round < 150; ++round) {
      TBezier b{{coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)},
                {coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)}};
      for (int k = 0; k < 4; ++k) {
        TDoublePoint on = BezierPointAt(b, std::uniform_real_distribution<double>(0, 1)(random));
        // The test point starts on the curve and moves by up to 8 view pixels along each axis,
        // which yields both hits and misses near the radius instead of points that are all far
        // away.
        TDoublePoint p{on.x + jitter(random) / zoom, on.y + jitter(random) / zoom};
        double truth = BruteForceDistance(b, p);
        TCurveHit hit = NearestBezierParameter(p, b, tolerance, sizeLimit);
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << " round " << round << " point " << k
                                        << " distance " << truth);
        // Small pieces stand for their whole box: within its diagonal.
        double slack = 1.5 * sizeLimit;
        // At zoom 1 a piece of size 1 has a diagonal of about 1.41, which the slack of 1.5 covers.
        // For distances within the slack of the radius either answer is accepted; outside that
        // band the answer is fixed.
        if (truth < radius - slack) {
          EXPECT_TRUE(hit.hit);
        }
        if (truth > radius + slack) {
          EXPECT_FALSE(hit.hit);
        }
        if (hit.hit) {
          ++hits;
          EXPECT_GE(hit.t, 0.0);
          EXPECT_LE(hit.t, 1.0);
          // The parameter need not equal that of the brute-force search, since a curve can pass
          // the point at two almost equal distances. What counts is that its curve point is nearly
          // as close as the best sample.
          double found = std::sqrt(SquaredLength(BezierPointAt(b, hit.t) - p));
          EXPECT_LE(found, truth + 3 * sizeLimit);
        } else {
          ++misses;
        }
      }
    }
  }
  // Keeps the checks above from passing emptily: among the 1800 searches both outcomes must occur
  // often.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
}

TEST(PathGeometry, NearestBezierParameterOfACurveCollapsedToAPointDependsOnDistanceAlone) {
  TBezier b{{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  // The distance is 2, squared 4, below 20. A curve with no extent is not divided further, so the
  // answer is the middle of the whole parameter range, 0.5. The second query is 5 away, squared
  // 25, and misses.
  TCurveHit near = NearestBezierParameter({5, 7}, b, 20, 1);
  EXPECT_TRUE(near.hit);
  EXPECT_EQ(near.t, 0.5);
  EXPECT_FALSE(NearestBezierParameter({5, 10}, b, 20, 1).hit);
  EXPECT_TRUE(NearestBezierParameter({5, 5}, b, 20, 1).hit) << "the box has no inside";
}

TEST(PathGeometry, NonFiniteCurvesAreNeverHitAndTheSearchEnds) {
  // Comparisons with NaN are false, so a search that discards pieces just when they are provably
  // too far would keep these and go on dividing. They must be dropped for not being provably near.
  for (TBezier b : {TBezier{{0, 0}, {kNaN, kNaN}, {10, 0}, {10, 0}},
                    TBezier{{0, 0}, {0, 0}, {std::numeric_limits<double>::infinity(), 0}, {10, 0}}}) {
    EXPECT_FALSE(NearestBezierParameter({5, 0}, b, 20, 1).hit);
  }
  EXPECT_FALSE(NearestBezierParameter({kNaN, 0}, TBezier{{0, 0}, {0, 0}, {10, 0}, {10, 0}}, 20, 1).hit);
  // Coordinates whose spacing is coarser than the size limit still end.
  TBezier far{{1e17, 1e17}, {1e17 + 64, 1e17}, {1e17 + 128, 1e17 + 64}, {1e17 + 256, 1e17}};
  // Doubles near 1e17 are 16 apart, so a box that is not a single point cannot shrink to 1/16.
  // Returning at all is the check, and the result is left unused.
  NearestBezierParameter({1e17 + 100, 1e17 + 16}, far, 1e6, 1.0 / 16);
}

TEST(PathGeometry, CurvesNearTheEndOfTheDoubleRangeEndTheirSearch) {
  // Halving these overflows into inf and NaN on the way: such pieces go.
  const double big = 1.7e308;
  // The largest double is about 1.8e308, so adding two of these coordinates gives infinity, and
  // infinities of opposite sign add to NaN. No result is compared; each call has to return.
  const TBezier cases[] = {
      {{-big, -big}, {big, big}, {-big, big}, {big, -big}},
      {{0, 0}, {big, 0}, {-big, 0}, {10, 0}},
      {{-big, 0}, {big, 1}, {big, -1}, {-big, 0}},
  };
  for (const TBezier& b : cases) {
    for (TDoublePoint p : {TDoublePoint{0, 0}, TDoublePoint{5, 0}, TDoublePoint{1e300, -1e300}})
      NearestBezierParameter(p, b, 20, 1);
  }
}

TEST(PathGeometry, SplitBezierHalvesJoinAtThePointOnTheCurve) {
  TBezier b{{0, 0}, {3, 9}, {9, 9}, {12, 0}};
  TBezierSplit s = SplitBezier(b, 0.25);
  // The outer control points of each half come from the split's intermediate points, and s.s is
  // shared as the end of one half and the start of the other.
  TBezier first{b.p0, s.m01, s.m012, s.s}, second{s.s, s.m123, s.m23, b.p3};
  // The cubic's weights at t = 1/4: (3/4)^3 = 27/64, then 27/64, 9/64 and 1/64. For x this is (81
  // + 81 + 12) / 64 = 2.71875.
  TDoublePoint direct = b.p0 * (27.0 / 64) + b.p1 * (27.0 / 64) + b.p2 * (9.0 / 64) + b.p3 * (1.0 / 64);
  EXPECT_DOUBLE_EQ(s.s.x, direct.x);
  EXPECT_DOUBLE_EQ(s.s.y, direct.y);
  // Points of each half lie on the whole curve at the mapped parameter.
  for (double u : {0.0, 0.3, 1.0}) {
    TDoublePoint a = BezierPointAt(first, u), wa = BezierPointAt(b, 0.25 * u);
    TDoublePoint c = BezierPointAt(second, u), wc = BezierPointAt(b, 0.25 + 0.75 * u);
    EXPECT_NEAR(a.x, wa.x, 1e-12);
    EXPECT_NEAR(a.y, wa.y, 1e-12);
    EXPECT_NEAR(c.x, wc.x, 1e-12);
    EXPECT_NEAR(c.y, wc.y, 1e-12);
  }
}

TEST(PathGeometry, HalveAndTestFlatHalvesInPlaceEndFirst) {
  TBezier b{{1, 2}, {5, 12}, {11, -4}, {16, 2}};
  // The curve lies on the stack with its end at position 0 and its start on top at position 3.
  // After halving, positions 3 to 6 hold the first half and 0 to 3 the second, with the joint at
  // position 3 shared, so the half at the start can be taken from the top first.
  TDoublePoint stack[7] = {b.p3, b.p2, b.p1, b.p0};
  bool flat = HalveAndTestFlat(stack, 1e9);
  EXPECT_TRUE(flat);
  TBezierSplit s = SplitBezier(b, 0.5);
  TDoublePoint want[7] = {b.p3, s.m23, s.m123, s.s, s.m012, s.m01, b.p0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(stack[k], want[k]) << "position " << k;
  // The test: both inner points within the tolerance of m012 and m123.
  TDoublePoint again[7] = {b.p3, b.p2, b.p1, b.p0};
  double d1 = SquaredLength(b.p1 - s.m012), d2 = SquaredLength(b.p2 - s.m123);
  double larger = std::max(d1, d2);
  // The tolerance is squared and inclusive: the larger of the two squared gaps still counts as
  // flat, and the next smaller double does not.
  EXPECT_TRUE(HalveAndTestFlat(again, larger));
  TDoublePoint third[7] = {b.p3, b.p2, b.p1, b.p0};
  EXPECT_FALSE(HalveAndTestFlat(third, std::nextafter(larger, 0.0)));
}

TEST(PathGeometry, HalvingALongCurveEmits512PiecesOfThreePointsEndingAtP3BitForBit) {
  struct Case {
    const char* name;
    TBezier b;
    // A piece emits three points. The long curve reaches the bound of 512 pieces, which is nine
    // rounds of halving, and 512 * 3 = 1536. In the last case the squared gaps of the flatness
    // test are 1.0625 and 0.5, below 2.25, so one piece suffices.
    size_t points;
  } cases[] = {
      {"long curve", {{0, 0}, {9e7 + 0.3, 1.2e8 + 0.7}, {-3e7 - 0.1, 1.5e8 + 0.9}, {2e8 + 0.123456789, 0.1}},
       1536},
      {"flat at once", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 3},
      {"one handle retracted, short", {{0, 0}, {0, 0}, {4, 1}, {6, 0}}, 3},
  };
  for (const Case& c : cases) {
    std::vector<TDoublePoint> out;
    ForEachHalvedPoint(c.b, 2.25, [&](TDoublePoint p) { out.push_back(p); });
    ASSERT_EQ(out.size(), c.points) << c.name;
    // The bytes are compared because the end must be p3 itself and not a value recomputed by
    // halving; == would also accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(&out.back(), &c.b.p3, sizeof(TDoublePoint)), 0) << c.name;
  }
}

TEST(PathGeometry, FlattenBezierToTraceRunsPixelByPixelToTheEnd) {
  struct Case {
    const char* name;
    TBezier b;
  } cases[] = {
      {"curve", {{0.5, 0.5}, {30, 80}, {70, -40}, {90.25, 10.75}}},
      {"negative coordinates", {{-10.5, -3}, {-40, 20}, {5, 30}, {-0.5, -0.5}}},
      {"straight", {{2, 2}, {2, 2}, {40, 9}, {40, 9}}},
  };
  for (const Case& c : cases) {
    TTracedSegment trace;
    // The flattening appends to the trace and does not add the curve's start, so the test puts it
    // there first.
    trace.points.push_back(MakeTracePoint(c.b.p0.x, c.b.p0.y));
    FlattenBezierToTrace(c.b, trace);
    ASSERT_GT(trace.points.size(), 2u) << c.name;
    EXPECT_EQ(trace.points.back().fx, c.b.p3.x) << c.name;
    EXPECT_EQ(trace.points.back().fy, c.b.p3.y) << c.name;
    for (size_t k = 1; k < trace.points.size(); ++k) {
      const TTracePoint &a = trace.points[k - 1], &b = trace.points[k];
      // Neighbouring points may differ by at most one pixel on each axis after truncation,
      // diagonal steps included. The first step, from the start point set above, is checked too.
      ASSERT_LE(std::abs(std::trunc(a.fx) - std::trunc(b.fx)), 1) << c.name << " point " << k;
      ASSERT_LE(std::abs(std::trunc(a.fy) - std::trunc(b.fy)), 1) << c.name << " point " << k;
    }
  }
  TTracedSegment one;
  // Every coordinate truncates to 3, so the curve never leaves its first pixel and just the end is
  // appended.
  FlattenBezierToTrace(TBezier{{3.1, 3.1}, {3.9, 3.2}, {3.2, 3.8}, {3.7, 3.6}}, one);
  ASSERT_EQ(one.points.size(), 1u) << "a curve inside one pixel appends its end";
  EXPECT_EQ(one.points[0].fx, 3.7);
}

TEST(PathGeometry, FlattenBezierToTraceOfANonFiniteCurveAppendsItsEndAlone) {
  TTracedSegment trace;
  FlattenBezierToTrace(TBezier{{0, 0}, {kNaN, kNaN}, {kNaN, kNaN}, {50, 20}}, trace);
  // The end point is known without evaluating the curve, so it is appended even though the NaN
  // controls leave no usable points in between.
  ASSERT_EQ(trace.points.size(), 1u);
  EXPECT_EQ(trace.points[0].h, 50);
  EXPECT_EQ(trace.points[0].v, 20);
}

TEST(PathGeometry, FlattenBezierToTraceRefusesACurveOfTooManyPixels) {
  TTracedSegment trace;
  // A line of 3e9 pixels must be refused by an exception before the trace outgrows
  // kMaxTracePoints. The trace may hold some points afterwards, so the check is on its bound and
  // not on emptiness.
  EXPECT_THROW(FlattenBezierToTrace(TBezier{{0, 0}, {0, 0}, {3e9, 0}, {3e9, 0}}, trace),
               std::length_error);
  EXPECT_LE(trace.points.size(), kMaxTracePoints);
  // A long line within the bound still traces to its end.
  TTracedSegment fine;
  FlattenBezierToTrace(TBezier{{0, 0}, {0, 0}, {100000, 0}, {100000, 0}}, fine);
  ASSERT_FALSE(fine.points.empty());
  EXPECT_EQ(fine.points.back().h, 100000);
}

TEST(PathGeometry, MakeTracePointRoundsHalfUpAndSaturates) {
  struct Case {
    double fx, fy;
    // Halves go up, towards positive infinity: 0.5 gives 1, -0.5 gives 0 and -1.5 gives -1, while
    // -0.51 gives -1. Values beyond int32_t stop at its limits and NaN gives 0.
    int32_t h, v;
  } cases[] = {{0.5, -0.5, 1, 0},   {2.4999, -0.51, 2, -1}, {-1.5, 7.5, -1, 8},
               {1e12, -1e12, INT32_MAX, INT32_MIN}, {kNaN, 3, 0, 3}};
  for (const Case& c : cases) {
    TTracePoint p = MakeTracePoint(c.fx, c.fy);
    EXPECT_EQ(p.h, c.h) << c.fx;
    EXPECT_EQ(p.v, c.v) << c.fy;
    // The exact coordinate is kept unrounded and unclamped. Comparing bytes lets the NaN case
    // pass, since NaN is unequal to itself.
    EXPECT_EQ(std::memcmp(&p.fx, &c.fx, sizeof(double)), 0);
  }
}

TEST(PathGeometry, FitBezierThroughTraceExactCases) {
  auto trace = [](std::initializer_list<TDoublePoint> points) {
    TTracedSegment t;
    for (TDoublePoint p : points) t.points.push_back(MakeTracePoint(p.x, p.y));
    return t;
  };
  struct Case {
    const char* name;
    TTracedSegment t;
    // With end points P0 and PN and the inner samples A and B, p1 is (-5 P0 + 18 A - 9 B + 2 PN) /
    // 6, and p2 mirrors it. For two points A is the first and B the last, so p1.x = (-54 + 12) / 6
    // = -7 and p2.x = (108 - 30) / 6 = 13, outside the trace.
    TDoublePoint p1, p2;
  } cases[] = {
      {"one point", trace({{4.5, -3}}), {4.5, -3}, {4.5, -3}},
      {"two points point outward past both ends", trace({{0, 0}, {6, 0}}), {-7, 0}, {13, 0}},
      // Points of the cubic (0,0) (27,54) (54,-27) (81,0) at t = 0, 1/3, 2/3, 1.
      {"a cubic's own points give back its handles", trace({{0, 0}, {27, 18}, {54, 0}, {81, 0}}),
       {27, 54}, {54, -27}},
  };
  for (const Case& c : cases) {
    TInnerControls got = FitBezierThroughTrace(c.t);
    EXPECT_EQ(got.p1, c.p1) << c.name;
    EXPECT_EQ(got.p2, c.p2) << c.name;
  }
  // Longer traces: the points at floor((N + 0.5) / 3) and floor(2 (N + 0.5) / 3).
  for (size_t n : {7u, 8u, 10u}) {
    // N is the last index, so the trace has N + 1 points. For N = 8 the samples are floor(8.5 / 3)
    // = 2 and floor(17 / 3) = 5. Spacing the points as k * k makes a sample taken one index off
    // change the result.
    TTracedSegment t;
    for (size_t k = 0; k <= n; ++k) t.points.push_back(MakeTracePoint(double(k * k), 0));
    size_t a = n == 10 ? 3 : 2, b = n == 10 ? 7 : 5;
    double want = (-5.0 * 0 + 18.0 * a * a - 9.0 * b * b + 2.0 * n * n) / 6;
    EXPECT_NEAR(FitBezierThroughTrace(t).p1.x, want, 1e-9) << "N " << n;
  }
  EXPECT_THROW(FitBezierThroughTrace(TTracedSegment{}), std::invalid_argument);
}

// The chord is fixed from (0, 0) to (100, 20), and the handles are offsets from their own ends.
// The middle is (p0 + 3 p1 + 3 p2 + p3) / 8, so changing the handles moves it by 3/8 of the sum of
// both changes; a move of (3, 0) needs changes adding up to (8, 0).
TDoublePoint MiddleOf(TDoublePoint h1, TDoublePoint h2) {
  TBezier b{{0, 0}, h1, TDoublePoint{100, 20} + h2, {100, 20}};
  return BezierPointAt(b, 0.5);
}

TEST(PathGeometry, BendSegmentMovesTheMiddlePointByExactlyDAlongTheHandleLines) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> c(-50, 50);
  int tried = 0;
  while (tried < 200) {
    TDoublePoint h1{c(random), c(random)}, h2{c(random), c(random)}, d{c(random) / 2, c(random) / 2};
    // The squared cosine of the angle between the handles; above 0.8 they are within about 27
    // degrees of one line. Handles along one line cannot produce an arbitrary d, and near that
    // state rounding errors would grow past the tolerances below.
    double cos2 = Dot(h1, h2) * Dot(h1, h2) / (SquaredLength(h1) * SquaredLength(h2));
    if (cos2 > 0.8) continue;  // not nearly parallel, and a determinant well away from 0
    ++tried;
    THandlePair bent = BendSegment(h1, h2, d);
    TDoublePoint moved = MiddleOf(bent.h1, bent.h2) - MiddleOf(h1, h2);
    EXPECT_NEAR(moved.x, d.x, 1e-9);
    EXPECT_NEAR(moved.y, d.y, 1e-9);
    // The cross product of the new and old handle is zero when both lie on one line. A handle may
    // change length or reverse, but not turn.
    EXPECT_NEAR(bent.h1.x * h1.y - bent.h1.y * h1.x, 0, 1e-6) << "h1 keeps its line";
    EXPECT_NEAR(bent.h2.x * h2.y - bent.h2.y * h2.x, 0, 1e-6) << "h2 keeps its line";
  }
}

TEST(PathGeometry, BendSegmentTreatsParallelAndRetractedHandlesOneByOne) {
  struct Case {
    const char* name;
    // Each handle takes the length of h + d and stays on its own line: (2, 0) + (0, 5) has length
    // sqrt(29), (-3, 0) + (0, 5) has sqrt(34). The sign follows the side h + d points to, so (2,
    // 0) with d = (-5, 0) becomes (-3, 0). A retracted handle has no line and stays at zero.
    TDoublePoint h1, h2, d, w1, w2;
  } cases[] = {
      {"parallel, d across the handles", {2, 0}, {-3, 0}, {0, 5}, {std::sqrt(29.0), 0},
       {-std::sqrt(34.0), 0}},
      {"h1 retracted stays", {0, 0}, {0, 3}, {0, 1}, {0, 0}, {0, 4}},
      {"h + d against h reverses", {2, 0}, {0, 0}, {-5, 0}, {-3, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    THandlePair got = BendSegment(c.h1, c.h2, c.d);
    EXPECT_DOUBLE_EQ(got.h1.x, c.w1.x) << c.name;
    EXPECT_DOUBLE_EQ(got.h1.y, c.w1.y) << c.name;
    EXPECT_DOUBLE_EQ(got.h2.x, c.w2.x) << c.name;
    EXPECT_DOUBLE_EQ(got.h2.y, c.w2.y) << c.name;
  }
}

TEST(PathGeometry, BendSegmentStaysFiniteForExtremeHandleLengths) {
  struct Case {
    const char* name;
    // Squaring 1e-170 underflows to 0 and squaring 1e160 overflows to infinity, so plain dot
    // products or determinants of these handles would lead to 0/0 or inf/inf. A scale of 0 selects
    // the mixed case, a tiny h1 with a huge h2.
    double scale;
  } cases[] = {{"tiny handles", 1e-170}, {"huge handles", 1e160}, {"tiny and huge", 0}};
  for (const Case& c : cases) {
    TDoublePoint h1{3 * (c.scale ? c.scale : 1e-170), 4 * (c.scale ? c.scale : 1e-170)};
    TDoublePoint h2{-4 * (c.scale ? c.scale : 1e160), 3 * (c.scale ? c.scale : 1e160)};
    for (TDoublePoint d : {TDoublePoint{1, 2}, TDoublePoint{-1e150, 1e150}}) {
      THandlePair bent = BendSegment(h1, h2, d);
      EXPECT_TRUE(std::isfinite(bent.h1.x) && std::isfinite(bent.h1.y)) << c.name;
      EXPECT_TRUE(std::isfinite(bent.h2.x) && std::isfinite(bent.h2.y)) << c.name;
      // Each handle keeps its line.
      EXPECT_NEAR(bent.h1.x * 4 - bent.h1.y * 3, 0, std::abs(bent.h1.x) * 1e-9) << c.name;
      // The bound grows with the handle itself, since at lengths around 1e160 rounding alone
      // exceeds a fixed tolerance. The handles start along (3, 4) and (-4, 3), at right angles to
      // one another.
      EXPECT_NEAR(bent.h2.x * 3 + bent.h2.y * 4, 0, std::abs(bent.h2.x) * 1e-9) << c.name;
    }
    // Parallel ones, each bent alone.
    THandlePair alone = BendSegment(h1, TDoublePoint{} + h1 * 2, TDoublePoint{1, 1});
    EXPECT_TRUE(std::isfinite(alone.h1.x) && std::isfinite(alone.h2.y)) << c.name;
  }
}

TEST(PathGeometry, TurnedLinkedHandleKeepsItsLengthAndStaysWhenThereIsNoDirection) {
  struct Case {
    const char* name;
    // The length comes from other and the direction from direction: length 10 along (3, -4) / 5
    // gives (6, -8). A zero or NaN direction cannot be normalised, and other is then returned
    // unchanged.
    TDoublePoint other, direction, want;
  } cases[] = {
      {"turns along the direction", {10, 0}, {3, -4}, {6, -8}},
      {"a retracted handle stays retracted", {0, 0}, {3, 4}, {0, 0}},
      {"pointer on the anchor: no 0/0", {-6, 8}, {0, 0}, {-6, 8}},
      {"a direction that is not a number", {1, 2}, {kNaN, 0}, {1, 2}},
  };
  for (const Case& c : cases) {
    TDoublePoint got = TurnHandleKeepingLength(c.other, c.direction);
    EXPECT_DOUBLE_EQ(got.x, c.want.x) << c.name;
    EXPECT_DOUBLE_EQ(got.y, c.want.y) << c.name;
  }
}

TEST(PathGeometry, UnionDoubleRectTakesTheOuterEdges) {
  TDoubleRect r{0, -1, 5, 2};
  // The first rectangle is grown in place: the first two fields take the smaller value, the last
  // two the larger.
  UnionDoubleRect(r, TDoubleRect{-3, 0.5, 4, 9.25});
  EXPECT_EQ(r, (TDoubleRect{-3, -1, 5, 9.25}));
}

}  // namespace
