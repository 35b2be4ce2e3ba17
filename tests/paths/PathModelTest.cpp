/*
 * Checks the path's data model: who owns a traced segment, how anchor indices wrap, which segments
 * exist, and what the copy and snapshot functions take along. An anchor owns its trace through a
 * unique pointer, so the tests compare raw addresses to tell a moved trace from a copied one. Deep
 * copies are made by CopyPathAnchor and the two snapshot functions, and the tests change or
 * destroy the source to show that the copy stands alone.
 */
#include "paths/Path.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {

static_assert(!std::is_copy_assignable_v<TPathAnchor> && !std::is_copy_constructible_v<TPathAnchor>,
              "anchors are copied only through CopyPathAnchor");
// Erasing from a vector and swapping anchors assign by move. An exception halfway through would
// leave some traces moved and others not.
static_assert(std::is_nothrow_move_assignable_v<TPathAnchor>);

TPathAnchor Anchor(double x, double y) {
  TPathAnchor a;
  a.x = x;
  a.y = y;
  return a;
}

std::unique_ptr<TTracedSegment> Trace(std::initializer_list<double> xs) {
  auto t = std::make_unique<TTracedSegment>();
  // The value lands in fx exactly and in an integer field truncated; the tests tell points apart
  // by fx.
  for (double x : xs) t->points.push_back({0, int32_t(x), x, 0.5});
  return t;
}

TEST(PathModel, NewAnchorIsLinkedWithRetractedHandlesAndNoTrace) {
  TPathAnchor a;
  EXPECT_TRUE(a.linked);
  EXPECT_EQ(a.trace, nullptr);
  for (double c : {a.x, a.y, a.inDx, a.inDy, a.outDx, a.outDy}) EXPECT_EQ(c, 0.0);
  TPath path;
  EXPECT_FALSE(path.closed);
  EXPECT_EQ(AnchorCount(path), 0u);
}

TEST(PathModel, IndexRulesWrapWhateverTheClosedFlagSays) {
  struct Case {
    // A path of one anchor is its own neighbour on both sides. With five, the anchor before 0 is 4
    // and the one after 4 is 0, and an open path gives the same answers, so callers have to check
    // separately whether the segment exists.
    size_t n, i, previous, next;
    bool last;
  } cases[] = {
      {1, 0, 0, 0, true}, {2, 0, 1, 1, false}, {2, 1, 0, 0, true},
      {5, 0, 4, 1, false}, {5, 3, 2, 4, false}, {5, 4, 3, 0, true},
  };
  for (bool closed : {false, true}) {
    for (const Case& c : cases) {
      TPath path;
      path.closed = closed;
      path.anchors.resize(c.n);
      SCOPED_TRACE(testing::Message() << "n " << c.n << " i " << c.i << " closed " << closed);
      EXPECT_EQ(PreviousAnchorIndex(path, c.i), c.previous);
      EXPECT_EQ(NextAnchorIndex(path, c.i), c.next);
      EXPECT_EQ(IsLastAnchor(path, c.i), c.last);
    }
  }
}

TEST(PathModel, SegmentZeroExistsOnlyWhileClosedAndCountsFollow) {
  for (size_t n : {0u, 1u, 2u, 4u}) {
    for (bool closed : {false, true}) {
      TPath path;
      path.closed = closed;
      path.anchors.resize(n);
      size_t segments = 0;
      // Runs two indices past the end, so an index without an anchor must answer false. A closed
      // path of one anchor counts one segment, from the anchor to itself, and an empty path none.
      for (size_t i = 0; i < n + 2; ++i) segments += SegmentExists(path, i);
      size_t want = n == 0 ? 0 : closed ? n : n - 1;
      EXPECT_EQ(segments, want) << "n " << n << " closed " << closed;
    }
  }
}

TEST(PathModel, TracesTravelWithTheirAnchorsThroughInsertionErasureAndSwap) {
  TPath path;
  for (int i = 0; i < 4; ++i) path.anchors.push_back(Anchor(i, 0));
  path.anchors[2].trace = Trace({1, 2, 3});
  // Kept for comparing addresses alone; the path stays the owner. An equal address later proves
  // that the trace was moved along and not duplicated.
  TTracedSegment* owned = path.anchors[2].trace.get();

  // Insertion before it shifts it up by one, through reallocation too.
  for (int k = 0; k < 40; ++k) path.anchors.insert(path.anchors.begin(), Anchor(-1, 0));
  ASSERT_EQ(path.anchors[42].x, 2.0);
  EXPECT_EQ(path.anchors[42].trace.get(), owned);
  for (size_t i = 0; i < path.anchors.size(); ++i)
    if (i != 42) {
      EXPECT_EQ(path.anchors[i].trace, nullptr) << "slot " << i;
    }

  // Erasure before it shifts it back; the slot it leaves owns nothing.
  path.anchors.erase(path.anchors.begin(), path.anchors.begin() + 41);
  ASSERT_EQ(path.anchors[1].x, 2.0);
  EXPECT_EQ(path.anchors[1].trace.get(), owned);
  EXPECT_EQ(path.anchors[2].trace, nullptr);

  // A swap exchanges traces with the anchors, as the undo actions do.
  ASSERT_EQ(path.anchors.size(), 3u);
  std::swap(path.anchors[1], path.anchors[2]);
  EXPECT_EQ(path.anchors[2].trace.get(), owned);
  EXPECT_EQ(path.anchors[1].trace, nullptr);

  // A move onto an anchor with a trace frees that trace (AddressSanitizer
  // reports a leak otherwise) and empties the source.
  path.anchors[0].trace = Trace({9});
  path.anchors[0] = std::move(path.anchors[2]);
  EXPECT_EQ(path.anchors[0].trace.get(), owned);
  EXPECT_EQ(path.anchors[2].trace, nullptr);
  EXPECT_EQ(path.anchors[0].x, 2.0);
}

TEST(PathModel, CopyPathAnchorIsDeepAndOutlivesItsSource) {
  TPathAnchor copy = Anchor(7, 7);
  copy.trace = Trace({5, 6});  // replaced, not leaked
  {
    TPathAnchor source = Anchor(1.25, -2.5);
    source.inDx = 3;
    source.inDy = -4;
    source.outDx = 0.125;
    source.outDy = 1e-9;
    source.linked = false;
    source.trace = Trace({1, 2, 3});
    CopyPathAnchor(copy, source);
    ASSERT_NE(copy.trace, nullptr);
    EXPECT_NE(copy.trace.get(), source.trace.get());
    // Writes through the copy while the source is still alive, which would show up in the source
    // if both shared their points. The checks after the block then read the copy once the source
    // is destroyed.
    copy.trace->points[1].fx = 99;
    EXPECT_EQ(source.trace->points[1].fx, 2.0) << "the copy shares the source's points";
  }
  EXPECT_EQ(copy.x, 1.25);
  EXPECT_EQ(copy.y, -2.5);
  EXPECT_EQ(copy.inDx, 3.0);
  EXPECT_EQ(copy.inDy, -4.0);
  EXPECT_EQ(copy.outDx, 0.125);
  EXPECT_EQ(copy.outDy, 1e-9);
  EXPECT_FALSE(copy.linked);
  ASSERT_EQ(copy.trace->points.size(), 3u);
  EXPECT_EQ(copy.trace->points[2].fx, 3.0);

  // A source without a trace leaves the copy without one.
  CopyPathAnchor(copy, Anchor(0, 0));
  EXPECT_EQ(copy.trace, nullptr);
  // Copying an anchor onto itself must leave its position as it was.
  CopyPathAnchor(copy, copy);
  EXPECT_EQ(copy.x, 0.0);
}

TEST(PathModel, SnapshotsCopyTheAnchorTheNextOneAndThePreviousOutHandleAcrossTheWrap) {
  TPath path;
  for (int i = 0; i < 3; ++i) {
    TPathAnchor a = Anchor(10 * i, 0);
    // Each anchor gets its own out-handle, 0.5, 1.5 and 2.5, so the value in a snapshot tells
    // which anchor it came from.
    a.outDx = i + 0.5;
    a.outDy = -i;
    path.anchors.push_back(std::move(a));
  }
  path.anchors[0].trace = Trace({20, 0});
  path.anchors[1].trace = Trace({0, 10});

  TPathHandle out;
  TPathAnchor anchor, next;
  // For anchor 0 the previous anchor is the last one, although the path is open. The previous
  // out-handle is saved too because it shapes the same segment as the anchor's in-handle.
  SaveAnchorNeighbourhood(path, 0, out, anchor, next);
  EXPECT_EQ(out.dx, 2.5) << "the out-handle of the last anchor";
  EXPECT_EQ(out.dy, -2.0);
  EXPECT_EQ(anchor.x, 0.0);
  ASSERT_NE(anchor.trace, nullptr);
  EXPECT_NE(anchor.trace.get(), path.anchors[0].trace.get());
  EXPECT_EQ(next.x, 10.0);
  ASSERT_NE(next.trace, nullptr);
  EXPECT_NE(next.trace.get(), path.anchors[1].trace.get());

  // Reuses the snapshot that still holds a trace from the call above. Anchor 2 has none, so the
  // old trace must be dropped and not linger.
  SaveAnchorAndOutHandle(path, 2, out, anchor);
  EXPECT_EQ(out.dx, 1.5);
  EXPECT_EQ(anchor.x, 20.0);
  EXPECT_EQ(anchor.trace, nullptr) << "the old snapshot's trace is freed";

  // One anchor: it is its own previous and next.
  TPath one;
  one.anchors.push_back(Anchor(4, 4));
  one.anchors[0].outDx = 8;
  SaveAnchorNeighbourhood(one, 0, out, anchor, next);
  EXPECT_EQ(out.dx, 8.0);
  EXPECT_EQ(anchor.x, 4.0);
  EXPECT_EQ(next.x, 4.0);
}

TEST(PathModel, DestroyPathAnchorsFreesTheTracesOfARange) {
  TPath path;
  for (int i = 0; i < 4; ++i) {
    path.anchors.push_back(Anchor(i, 0));
    path.anchors.back().trace = Trace({double(i)});
  }
  // The range is half open: it covers anchors 1 and 2 and stops before 3. The anchors remain in
  // the vector, and their traces are gone.
  DestroyPathAnchors(path.anchors.data() + 1, path.anchors.data() + 3);
  EXPECT_NE(path.anchors[0].trace, nullptr);
  EXPECT_EQ(path.anchors[1].trace, nullptr);
  EXPECT_EQ(path.anchors[2].trace, nullptr);
  EXPECT_NE(path.anchors[3].trace, nullptr);
}

}  // namespace
