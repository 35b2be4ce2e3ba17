// The path as an area: flattening, the edges and their weights, the inside
// test on a rectangle's sides, and the rasteriser against the exact area of
// each pixel for polygons of either winding over pieces of many sizes, with
// self-crossing and doubly covered outlines by the even-odd rule.
#include "paths/PathRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Rasterises a whole image of height x width into plain bytes, piece by
// piece on a grid of tile x tile.
std::vector<uint8_t> Rasterise(const TPathPolygon& polygon, int32_t height, int32_t width, int32_t tile) {
  std::vector<TPathEdge> edges;
  // The bounds start inside out, so the first edge's points replace all four values. A polygon
  // without edges leaves them as they are, which the one-anchor test checks.
  TDoubleRect bounds{1e30, 1e30, -1e30, -1e30};
  BuildPathEdges(polygon, edges, bounds);
  // The 0xEE filling marks bytes that no piece has written. Zero would not do, since it is also
  // the right answer outside the path.
  std::vector<uint8_t> bytes(size_t(height) * size_t(width), 0xEE);
  for (int32_t top = 0; top < height; top += tile)
    for (int32_t left = 0; left < width; left += tile) {
      // The last piece in each direction is cut at the image's side: 20 rows with tile 7 give
      // 0..7, 7..14 and 14..20.
      const VRect piece{top, left, std::min(top + tile, height), std::min(left + tile, width)};
      // The data pointer goes to the piece's own top left pixel while the row step stays the whole
      // image's width, so the pieces land in one shared buffer and a write outside a piece would
      // spoil its neighbours.
      const VPixelLock lock{&bytes[size_t(top) * size_t(width) + size_t(left)], 1, width};
      RasterisePathPiece(edges, piece, lock);
    }
  return bytes;
}

// Area of a simple polygon inside the unit square at (h, v), by clipping it
// to the square's four sides.
double ClippedArea(const TPathPolygon& polygon, int32_t v, int32_t h) {
  TPathPolygon poly = polygon;
  // Cuts poly by one side: corners inside are kept, and a crossing point is added wherever an edge
  // changes sides. Each call works on the result of the one before, so four calls leave what lies
  // in the pixel. A concave outline may come out with bridges along the side, but they enclose no
  // area.
  auto clip = [&](auto inside, auto cross) {
    TPathPolygon out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const TDoublePoint a = poly[i], b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    // Once nothing is left, the later loops do not run, so the modulo by size never sees zero and
    // the area comes out as 0.
    poly = out;
  };
  auto atX = [](double x) {
    // The divisor cannot be zero: cross is called just for edges whose ends lie on different sides
    // of x, so a.x and b.x differ. The same holds for y in atY.
    return [x](TDoublePoint a, TDoublePoint b) { return TDoublePoint{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)}; };
  };
  auto atY = [](double y) {
    return [y](TDoublePoint a, TDoublePoint b) { return TDoublePoint{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y}; };
  };
  clip([&](TDoublePoint p) { return p.x >= h; }, atX(h));
  clip([&](TDoublePoint p) { return p.x <= h + 1; }, atX(h + 1));
  clip([&](TDoublePoint p) { return p.y >= v; }, atY(v));
  clip([&](TDoublePoint p) { return p.y <= v + 1; }, atY(v + 1));
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const TDoublePoint a = poly[i], b = poly[(i + 1) % poly.size()];
    // The shoelace sum: its sign tells the winding and its size is twice the area, hence the fabs
    // and the halving below. It holds for outlines that do not cross themselves, so the tests of
    // crossing outlines clip their simple parts one at a time.
    area += a.x * b.y - b.x * a.y;
  }
  return std::fabs(area) / 2;
}

TPathPolygon Reversed(TPathPolygon p) {
  std::reverse(p.begin(), p.end());
  return p;
}

// The corners run along the top, down the right side, back along the bottom and up the left, with
// y growing downwards. The edge test relies on this direction when it checks down.
TPathPolygon Rectangle(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

struct TPolygonCase {
  const char* name;
  TPathPolygon polygon;
};

// Outlines that do not cross themselves, as ClippedArea needs. They bring in corners beyond the
// image, slopes both flat and steep, a sliver thinner than a pixel row and a notch that gives some
// rows two separate spans.
std::vector<TPolygonCase> PolygonCases() {
  return {
      {"rectangle 0.25..2.75", Rectangle(0.25, 0, 2.75, 3)},
      {"rectangle beyond the top and left", Rectangle(-3.5, -2.25, 5.75, 6.5)},
      {"triangle slope 2", {{1, 1}, {9, 5}, {1, 9}}},
      {"triangle slope 1/4 and 4", {{2, 2}, {18, 6}, {3, 10}}},
      {"thin sliver", {{1, 4}, {19, 4.25}, {1, 4.375}}},
      {"concave arrow", {{2, 2}, {14, 8}, {2, 14}, {6, 8}}},
      {"generic pentagon", {{3.3, 1.7}, {17.9, 3.1}, {15.2, 13.6}, {7.7, 17.4}, {1.2, 9.9}}},
      {"long diagonal", {{0.5, 0.5}, {19.5, 18.25}, {18.75, 19.5}}},
  };
}

constexpr int32_t kSize = 20;

TEST(PathRaster, RectangleOverWholeRowsGivesTheExactEdgeCoverage) {
  // A tile of 256 is larger than the image, so the whole image is rasterised as one piece.
  const std::vector<uint8_t> bytes = Rasterise(Rectangle(0.25, 0, 2.75, 3), 4, 4, 256);
  for (int32_t v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    // The rectangle covers 0.25..1 of column 0, and 0.75 * 255 = 191.25 rounds to 191. Column 2 is
    // covered from 2 to 2.75 and gives the same.
    EXPECT_EQ(bytes[size_t(v) * 4 + 0], 191);
    EXPECT_EQ(bytes[size_t(v) * 4 + 1], 255);
    EXPECT_EQ(bytes[size_t(v) * 4 + 2], 191);
    EXPECT_EQ(bytes[size_t(v) * 4 + 3], 0);
  }
  // Row 3 begins exactly at the rectangle's bottom, y = 3, so nothing may spill into it.
  for (int32_t h = 0; h < 4; ++h) EXPECT_EQ(bytes[12 + size_t(h)], 0);
}

TEST(PathRaster, MatchesTheExactAreaInEitherWindingAndForEveryTileSize) {
  for (const TPolygonCase& c : PolygonCases()) {
    const std::vector<uint8_t> reference = Rasterise(c.polygon, kSize, kSize, 256);
    for (int32_t v = 0; v < kSize; ++v)
      for (int32_t h = 0; h < kSize; ++h) {
        const double want = ClippedArea(c.polygon, v, h) * 255;
        // Half a step is what rounding to a byte may cost; the 1e-9 allows for the floating-point
        // error in the wanted value.
        ASSERT_LE(std::fabs(reference[size_t(v) * kSize + size_t(h)] - want), 0.5 + 1e-9)
            << c.name << " at v " << v << " h " << h;
      }
    for (bool reversed : {false, true})
      for (int32_t tile : {1, 7, 64, 256}) {
        const TPathPolygon p = reversed ? Reversed(c.polygon) : c.polygon;
        // Here the bytes must be equal, not just close: neither the winding nor the place where a
        // piece begins may change the rounding, or seams would show between neighbouring tiles.
        EXPECT_EQ(Rasterise(p, kSize, kSize, tile), reference)
            << c.name << (reversed ? " reversed" : "") << " tile " << tile;
      }
  }
}

TEST(PathRaster, OppositeLobesOfAFigureEightAreBothInside) {
  // Crossing at (8, 8): the left lobe runs one way round, the right the other.
  const TPathPolygon eight{{0, 0}, {16, 16}, {16, 0}, {0, 16}};
  // The lobes are given as two triangles that meet at the crossing. Their areas are taken apart
  // and added, because in one signed sum over the whole figure the opposite windings would cancel.
  const TPathPolygon left{{0, 0}, {8, 8}, {0, 16}}, right{{16, 0}, {16, 16}, {8, 8}};
  // With tile 5 the crossing falls inside the piece 5..10, so pieces to its right have to get
  // their coverage from edges that lie wholly to their left.
  for (int32_t tile : {5, 64}) {
    const std::vector<uint8_t> bytes = Rasterise(eight, 17, 17, tile);
    for (int32_t v = 0; v < 17; ++v)
      for (int32_t h = 0; h < 17; ++h) {
        const double want = (ClippedArea(left, v, h) + ClippedArea(right, v, h)) * 255;
        ASSERT_LE(std::fabs(bytes[size_t(v) * 17 + size_t(h)] - want), 0.5 + 1e-9)
            << "tile " << tile << " v " << v << " h " << h;
      }
    // Row 8 is fully covered at column 2 by the left lobe and at column 14 by the right one. Their
    // winding differs, yet both must give 255.
    EXPECT_EQ(bytes[8 * 17 + 2], 255);
    EXPECT_EQ(bytes[8 * 17 + 14], 255);
  }
}

TEST(PathRaster, DoublyCoveredAreasFollowTheEvenOddRule) {
  // Two squares in one outline, the same way round, joined by a cut along
  // y = 1 that its two passes cancel; the overlap is covered twice.
  const TPathPolygon two{{1, 1}, {11, 1}, {11, 11}, {1, 11}, {1, 1}, {5.5, 1}, {5.5, 5}, {15.5, 5}, {15.5, 15}, {5.5, 15}, {5.5, 1}};
  const TPathPolygon a = Rectangle(1, 1, 11, 11), b = Rectangle(5.5, 5, 15.5, 15), both = Rectangle(5.5, 5, 11, 11);
  const TPathPolygon polygon = two;
  const std::vector<uint8_t> bytes = Rasterise(polygon, 17, 17, 8);
  for (int32_t v = 0; v < 17; ++v)
    for (int32_t h = 0; h < 17; ++h) {
      // The overlap is in both a and b, so it is taken away twice to count as outside. At row 8,
      // column 5 this is 1 + 0.5 - 2 * 0.5 = 0.5, or 127.5, stored as 128.
      const double want = (ClippedArea(a, v, h) + ClippedArea(b, v, h) - 2 * ClippedArea(both, v, h)) * 255;
      ASSERT_LE(std::fabs(bytes[size_t(v) * 17 + size_t(h)] - want), 0.5 + 1e-9) << "v " << v << " h " << h;
    }
  EXPECT_EQ(bytes[8 * 17 + 8], 0);       // covered twice: outside
  EXPECT_EQ(bytes[8 * 17 + 5], 128);     // half in the second square over the first
  // The point test must agree with the raster: (8, 8) lies in both squares, the other two points
  // in one square each.
  EXPECT_FALSE(IsInsidePath(polygon, {8, 8}));
  EXPECT_TRUE(IsInsidePath(polygon, {3, 3}));
  EXPECT_TRUE(IsInsidePath(polygon, {13, 13}));
}

TEST(PathRaster, FoldedCoverageIsATriangleWave) {
  // The sum folds with a period of 510, and its sign does not matter: 300 comes back as 510 - 300
  // = 210, and 382.5 as 127.5, which rounds up to 128. Sums that are not finite give 0.
  struct {
    double sum;
    int want;
  } cases[] = {{0, 0},     {-0.4, 0},  {127.4, 127}, {127.5, 128}, {255, 255}, {-255, 255},
               {300, 210}, {382.5, 128}, {510, 0},   {-510, 0},    {765, 255}, {NAN, 0},
               {INFINITY, 0}};
  for (const auto& c : cases) EXPECT_EQ(FoldedCoverage(c.sum), c.want) << c.sum;
}

TEST(PathRaster, CoordinatesThatAreNotNumbersCoverNothingAndBreakNothing) {
  const TPathPolygon polygons[] = {
      {{1, 1}, {NAN, 5}, {9, 9}, {1, 9}},
      {{1, 1}, {9, NAN}, {9, 9}, {1, 9}},
      {{1, 1}, {INFINITY, 5}, {9, 9}, {-INFINITY, 9}},
      {{1, 1}, {1e300, 1e300}, {-1e300, 9}},
  };
  for (const TPathPolygon& p : polygons)
    for (int32_t tile : {3, 16}) {
      const std::vector<uint8_t> bytes = Rasterise(p, 12, 12, tile);
      // No filling byte may be left, so each pixel has to be written even when the outline's
      // coordinates are unusable.
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t(0xEE)), 0);
      // The answer is not checked; the call just has to return.
      IsInsidePath(p, {5, 5});
    }
}

// A point is inside when left < x <= right and top <= y < bottom. With one end open in each
// direction, a point on the side shared by two adjoining rectangles belongs to exactly one of
// them.
TEST(PathInside, RectangleSidesLeftAndBottomOutsideRightAndTopInside) {
  const TPathPolygon r = Rectangle(2, 3, 8, 7);
  struct {
    const char* where;
    TDoublePoint p;
    bool inside;
  } cases[] = {{"left side", {2, 5}, false},  {"right side", {8, 5}, true}, {"top side", {5, 3}, true},
               {"bottom side", {5, 7}, false}, {"inside", {5, 5}, true},    {"far left", {-50, 5}, false},
               {"far right", {50, 5}, false},  {"above", {5, 0}, false}};
  for (bool reversed : {false, true})
    for (const auto& c : cases)
      EXPECT_EQ(IsInsidePath(reversed ? Reversed(r) : r, c.p), c.inside) << c.where << (reversed ? " reversed" : "");
  EXPECT_FALSE(IsInsidePath({}, {0, 0}));
}

TEST(PathEdges, SquareWeightsAddInsideWhicheverWayItRuns) {
  for (bool reversed : {false, true}) {
    TPathPolygon square = Rectangle(0, 0, 1, 1);
    if (reversed) square = Reversed(square);
    std::vector<TPathEdge> edges;
    TDoubleRect bounds{1e30, 1e30, -1e30, -1e30};
    BuildPathEdges(square, edges, bounds);
    // The two horizontal sides have no height and give no edge, so two of the four sides remain.
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(bounds, (TDoubleRect{0, 0, 1, 1}));
    for (const TPathEdge& e : edges) {
      EXPECT_EQ(e.top.y, 0);
      EXPECT_EQ(e.bottom.y, 1);
      // The left edge adds, the right edge takes away.
      EXPECT_EQ(e.weight, e.top.x == 0 ? 255 : -255) << "reversed " << reversed;
      // The field down keeps the direction of the walk, which reversing the square swaps, while
      // the weight above depends on the side alone.
      EXPECT_EQ(e.down, reversed ? e.top.x == 0 : e.top.x == 1);
    }
  }
}

TEST(PathEdges, RunsAreMaximalStoredTopFirstAndSortedByTop) {
  // A zigzag right side: one edge down through its inner vertices, and the
  // left side up, split where the walk starts.
  const TPathPolygon p{{0, 5}, {4, 0}, {6, 2}, {5, 6}, {6, 9}, {0, 9}};
  std::vector<TPathEdge> edges;
  TDoubleRect bounds{1e30, 1e30, -1e30, -1e30};
  BuildPathEdges(p, edges, bounds);
  // The left side comes as two edges because the list starts at its middle vertex (0, 5): one runs
  // up from there to (4, 0), the other arrives from (0, 9) by the closing step. The bottom side is
  // horizontal and adds none.
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[0].top, (TDoublePoint{4, 0}));
  EXPECT_EQ(edges[0].bottom, (TDoublePoint{6, 9}));
  // The vertices between the ends stay with the edge, in order from top to bottom.
  EXPECT_EQ(edges[0].inner, (std::vector<TDoublePoint>{{6, 2}, {5, 6}}));
  EXPECT_TRUE(edges[0].down);
  EXPECT_EQ(edges[1].top, (TDoublePoint{4, 0}));
  EXPECT_EQ(edges[1].bottom, (TDoublePoint{0, 5}));
  EXPECT_EQ(edges[2].top, (TDoublePoint{0, 5}));
  EXPECT_EQ(edges[2].bottom, (TDoublePoint{0, 9}));
  for (size_t i = 1; i < edges.size(); ++i) EXPECT_LE(edges[i - 1].top.y, edges[i].top.y);
  EXPECT_EQ(bounds, (TDoubleRect{0, 0, 6, 9}));
}

// The handles are offsets from the anchor, so the default zeros mean retracted handles, and two
// such ends make a straight segment.
TPathAnchor Anchor(double x, double y, double inDx = 0, double inDy = 0, double outDx = 0, double outDy = 0) {
  TPathAnchor a;
  a.x = x;
  a.y = y;
  a.inDx = inDx;
  a.inDy = inDy;
  a.outDx = outDx;
  a.outDy = outDy;
  return a;
}

TEST(PathFlatten, StraightSegmentsAddTheirEndsAndTheClosingSegmentIsAlwaysAdded) {
  TPath path;
  path.anchors.push_back(Anchor(1, 1));
  path.anchors.push_back(Anchor(5, 1));
  path.anchors.push_back(Anchor(5, 4));
  path.closed = false;
  TPathPolygon polygon;
  FlattenPath(path, polygon);
  // Each segment adds its end and not its start, so the first anchor comes last, brought in by the
  // closing segment although the path is open.
  EXPECT_EQ(polygon, (TPathPolygon{{5, 1}, {5, 4}, {1, 1}}));
}

TEST(PathFlatten, CurvesAddThreePointsAPieceAndTracesTheirPoints) {
  TPath path;
  path.anchors.push_back(Anchor(0, 0, 0, 0, 10, 0));
  path.anchors.push_back(Anchor(20, 20, 0, -10, 0, 0));
  // The trace on anchor 0 stands for the segment that arrives there, which is the closing one from
  // anchor 1. Its points lie off any curve between the anchors on purpose, to show that they are
  // taken over unchanged.
  path.anchors[0].trace = std::make_unique<TTracedSegment>();
  path.anchors[0].trace->points.push_back(MakeTracePoint(10.25, 20.5));
  path.anchors[0].trace->points.push_back(MakeTracePoint(3.5, 7.75));
  TPathPolygon polygon;
  FlattenPath(path, polygon);
  ASSERT_GE(polygon.size(), 6u);
  // The last three points are the two trace points and anchor 0; all before them come from the
  // curve, three for each piece. The size check above keeps this subtraction from wrapping.
  const size_t curve = polygon.size() - 3;
  EXPECT_EQ(curve % 3, 0u);
  EXPECT_EQ(polygon[curve - 1], (TDoublePoint{20, 20}));
  EXPECT_EQ(polygon[curve], (TDoublePoint{10.25, 20.5}));
  EXPECT_EQ(polygon[curve + 1], (TDoublePoint{3.5, 7.75}));
  EXPECT_EQ(polygon.back(), (TDoublePoint{0, 0}));
  // Every flattened point lies near the curve: the piece's chord midpoints
  // stay inside the control polygon's box.
  for (size_t i = 0; i < curve; ++i) {
    EXPECT_GE(polygon[i].x, 0);
    EXPECT_LE(polygon[i].x, 20);
  }
}

TEST(PathFlatten, OneAnchorWithRetractedHandlesHasNoEdges) {
  TPath path;
  path.anchors.push_back(Anchor(7.5, 3.25));
  path.closed = true;
  TPathPolygon polygon;
  FlattenPath(path, polygon);
  // The closing segment runs from the anchor to itself and adds that single point, which has no
  // height and so makes no edge.
  EXPECT_EQ(polygon, (TPathPolygon{{7.5, 3.25}}));
  std::vector<TPathEdge> edges;
  TDoubleRect bounds{1e30, 1e30, -1e30, -1e30};
  BuildPathEdges(polygon, edges, bounds);
  EXPECT_TRUE(edges.empty());
  EXPECT_EQ(bounds, (TDoubleRect{1e30, 1e30, -1e30, -1e30}));
  EXPECT_FALSE(IsInsidePath(polygon, {7.5, 3.25}));
}

}  // namespace
