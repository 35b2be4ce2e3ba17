/*
 * Checks the brush engine from its formulas up to whole strokes. Size and edge settings give a
 * radius, a reach and a sub-pixel count, from which dabs are made, cached and screened into tiled
 * masks. Samples written to the stroke ring become evenly spaced dab points, and those become a
 * mask for one drag step. The dither position, dab caches, coverage scale and stroke ring are
 * shared state, so the fixtures reset them before a test. A dab cache has to be prepared for its
 * depth before dabs of that depth are made or stamped.
 */
#include "tools/BrushEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "core/image/AreaTransfer.h"
#include "core/image/RasterRows.h"
#include "tests/core/host/BoundHost.h"

namespace {

// Read before any test runs: where the module starts reading the dither table.
const int32_t kDitherAtLoad = DitherPosition();

TEST(BrushEngine, DitherReadingStartsAtTheTableEndAndRunsBackwards) {
  EXPECT_EQ(kDitherAtLoad, 255);
  EXPECT_EQ(kDabDither[255], 186);
  EXPECT_EQ(kDabDither[0], 131);
  EXPECT_EQ(kDabDither[128], 61);
}

TEST(BrushEngine, ShapeFormulas) {
  struct Case {
    int32_t s, e;
    double radius, spread, reach;
    int32_t subPixels;
    double extent, spacing;
  } cases[] = {
      {0, 0, 0.0, 0.52, 2.05960, 10, 1.0, 1.32288},
      {255, 0, 128.0, 0.52, 130.05960, 1, 129.0, 16.05459},
      {0, 255, 0.0, 83.72, 331.59565, 1, 161.0, 17.93739},
      {100, 20, 21.90374, 1.46916, 27.72276, 3, 24.72906, 7.01485},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BrushRadius(c.s), c.radius, 1e-5) << c.s << "/" << c.e;
    EXPECT_NEAR(BrushSpread(c.e), c.spread, 1e-5) << c.s << "/" << c.e;
    // Mind the argument order: BrushReach takes the edge first, while BrushExtent takes the size
    // first. Both are plain integers, so the compiler will not notice a swap.
    EXPECT_NEAR(BrushReach(c.e, c.s), c.reach, 1e-5) << c.s << "/" << c.e;
    EXPECT_EQ(DabSubPixels(BrushReach(c.e, c.s)), c.subPixels) << c.s << "/" << c.e;
    EXPECT_NEAR(BrushExtent(c.s, c.e), c.extent, 1e-5) << c.s << "/" << c.e;
    // The spacings in the table equal 2 * sqrt(E * E - (E - 0.25) * (E - 0.25)) for extent E, the
    // chord a quarter pixel inside the circle's rim. Extent 129 gives sqrt(257.75), about 16.0546.
    EXPECT_NEAR(DabSpacing(BrushExtent(c.s, c.e), 0.25, c.subPixels), c.spacing, 1e-5)
        << c.s << "/" << c.e;
  }
  EXPECT_EQ(BrushRadius(255), 128.0);
  // A tiny extent still steps one sub-pixel.
  EXPECT_EQ(DabSpacing(0.125, 0.25, 4), 0.25);
}

TEST(BrushEngine, PointsSplitIntoPixelAndSubPixelRoundingDown) {
  struct Case {
    double x, y;
    int32_t n;
    TDabPosition want;
  } cases[] = {
      {0.0, 0.0, 10, {0, 0, 0, 0}},     {0.26, 1.94, 10, {1, 0, 9, 3}},
      {-0.25, -0.01, 10, {0, -1, 0, 8}}, {-3.0, -2.96, 4, {-3, -3, 0, 0}},
      {5.5, -0.5, 1, {0, 6, 0, 0}},
  };
  for (const Case& c : cases) {
    // The position is first rounded to the nearest sub-pixel, halves upwards, and then split with
    // a floor so the fraction is never negative. For x = -0.25 and n = 10, -2.5 rounds to -2,
    // which is pixel -1 and sub-pixel 8. Note that x gives h and y gives v.
    TDabPosition p = SplitDabPosition(c.x, c.y, c.n);
    EXPECT_EQ(p.v, c.want.v) << c.x << "," << c.y;
    EXPECT_EQ(p.h, c.want.h) << c.x << "," << c.y;
    EXPECT_EQ(p.fv, c.want.fv) << c.x << "," << c.y;
    EXPECT_EQ(p.fh, c.want.fh) << c.x << "," << c.y;
  }
}

// Starts from a reset engine and a fixed dither position, so dab samples repeat from run to run.
// TearDown runs before the members are destroyed, so the engine is reset while bound still exists.
class DabsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetBrushEngine();
    SetDitherPosition(255);
  }
  void TearDown() override { ResetBrushEngine(); }
  TBoundHost bound;
};

TEST_F(DabsTest, FullCoverageIsExactZeroBeyondReachAndOneDitherBytePerPixel) {
  PrepareDabCache(40, 0);  // radius about 4.38, reach about 6.44
  TDab dab = MakeDab(0, 0);
  EXPECT_EQ(dab.bounds, XRect(-6, -6, 6, 6));
  // The bounds are half-open, so the box is 12 by 12 and uses 144 dither bytes, corners without
  // coverage included. The position goes from 255 to 111.
  EXPECT_EQ(DitherPosition(), 255 - 12 * 12);
  // Turns coordinates relative to the dab's centre into an index. Here (0, 0) is row 6, column 6,
  // the same sample that the checks below address directly.
  auto at = [&](int32_t v, int32_t h) {
    return dab.samples[size_t(v - dab.bounds.top) * size_t(dab.rowStep) + size_t(h - dab.bounds.left)];
  };
  EXPECT_EQ(at(0, 0), 255);
  // Distances are measured to pixel centres: pixel (-3, 2) has its centre at (-2.5, 2.5). The
  // corner's centre is 7.78 away, and that of (0, 5) is 5.52 away, between radius and reach.
  EXPECT_EQ(at(-3, 2), 255);  // centre at distance 3.54, inside the radius
  EXPECT_EQ(at(-6, -6), 0);   // corner, beyond the reach
  EXPECT_GT(at(0, 5), 0);     // the fall-off
  EXPECT_LT(at(0, 5), 64);

  PrepareSDabCache(40, 0);
  TSDab deep = MakeSDab(0, 0);
  // Full coverage in a 16-bit dab is 255 * 128 = 32640, a little short of the 32768 that means
  // full in the mask.
  EXPECT_EQ(deep.samples[size_t(6 * deep.rowStep + 6)], 32640);

  // The scale counts in 256ths of an 8-bit sample, so 5 * 256 caps the coverage at 5. It is set
  // before the cache is prepared, so that the new dabs use it.
  SetCoverageScale(5 * 256);  // an airbrush of intensity 5
  PrepareDabCache(40, 0);
  TDab faint = MakeDab(0, 0);
  uint8_t most = 0;
  for (uint8_t s : faint.samples) most = std::max(most, s);
  EXPECT_EQ(most, 5);
  EXPECT_EQ(faint.samples[size_t(6 * faint.rowStep + 6)], 5);
}

TEST_F(DabsTest, StampsBlendByScreenAndAFullPixelStaysFull) {
  TBufferImage mask(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  TSBufferImage deep(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  PrepareDabCache(40, 10);
  PrepareSDabCache(40, 10);
  StampDab(mask, 20, 20);
  StampSDab(deep, 20, 20);
  VRect centre{20, 20, 21, 21};
  {
    // The inner scope releases both locks before the same tiles are stamped again.
    TPixelLock l(mask, centre, false);
    EXPECT_EQ(l.Bytes()[0], 255);
    TSPixelLock d(deep, centre, false);
    EXPECT_EQ(d.Samples()[0], 32640);
  }
  StampDab(mask, 20, 20);
  StampSDab(deep, 20, 20);
  TPixelLock l(mask, centre, false);
  EXPECT_EQ(l.Bytes()[0], 255);
  TSPixelLock d(deep, centre, false);
  // The second stamp closes the gap: with both values at 32640 the screen gives (128 * 32640 +
  // 32768 * 32640 + 16384) >> 15, which is exactly 32768.
  EXPECT_EQ(d.Samples()[0], 32768);
  // A stamp near the corner only touches the tiles it covers.
  TBufferImage sparse(1, 1, VRect{0, 0, 64, 64}, 16, 16);
  StampDab(sparse, 2, 2);
  EXPECT_EQ(sparse.MappedTiles(), 1);
}

TEST_F(DabsTest, AFailedTileAllocationEndsTheStampAndLeavesThatTileUntouched) {
  // Tile pieces cannot be halved, so the failure goes on to the drag step,
  // which drops the mask; the tiles stamped before it are whole.
  PrepareDabCache(40, 10);
  TBufferImage clean(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  // Stamped before the failure is set up, so the reference gets all its tiles. The stamp crosses
  // the tile borders at row 16 and column 16 and therefore needs four.
  StampDab(clean, 20, 20);
  ASSERT_EQ(clean.MappedTiles(), 4);
  TBufferImage failed(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  // Lets one allocation through and fails the next, so the upper left tile is stamped and the one
  // to its right is not.
  bound.host.FailCalls(minihost::ECallback::kAllocateBuffer, host::memFullErr, 1, 1);
  EXPECT_THROW(StampDab(failed, 20, 20), std::bad_alloc);
  EXPECT_EQ(failed.MappedTiles(), 1);
  // Starts at 1 so that the zero checked below must have been written by IsUniform.
  uint8_t fill = 1;
  EXPECT_TRUE(failed.IsUniform(VRect{0, 16, 16, 32}, &fill));
  EXPECT_EQ(fill, 0);
  for (int32_t v = 0; v < 16; ++v)
    for (int32_t h = 0; h < 16; ++h) {
      // An exact comparison is possible because both stamps have the same sub-pixel pair and so
      // use one cached dab. Two separately made dabs would read different dither bytes.
      TPixelLock a(clean, VRect{v, h, v + 1, h + 1}, false), b(failed, VRect{v, h, v + 1, h + 1}, false);
      ASSERT_EQ(a.Bytes()[0], b.Bytes()[0]) << v << "," << h;
    }
}

TEST_F(DabsTest, CacheIsRebuiltOnlyWhenSizeEdgeOrScaleChange) {
  TBufferImage mask(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  PrepareDabCache(30, 5);
  // DabsMade is a running total, so the checks compare it with an earlier reading.
  int32_t made = DabsMade();
  StampDab(mask, 10, 10);
  StampDab(mask, 20, 20);  // the same sub-pixel pair: the cached dab
  EXPECT_EQ(DabsMade(), made + 1);
  PrepareDabCache(30, 5);
  StampDab(mask, 30, 30);
  EXPECT_EQ(DabsMade(), made + 1);
  // The changes build on one another, so each step alters one value: the size, then the edge, then
  // the scale. The unary plus turns the lambdas into function pointers, giving the list a single
  // element type.
  for (auto change : {+[] { PrepareDabCache(31, 5); }, +[] { PrepareDabCache(31, 6); },
                      +[] { SetCoverageScale(1280); PrepareDabCache(31, 6); }}) {
    change();
    int32_t before = DabsMade();
    StampDab(mask, 10, 10);
    EXPECT_EQ(DabsMade(), before + 1);
  }
}

// Stamps pass over only the non-zero part of each dab row, in lanes of either
// width; the mask must be what screening every dab sample one by one gives.
// Each dab the stamps make is made again from the same dither position for
// the reference, which screens it in with the formula written out wide.
template <class Image, class Sample>
void StampsMatchThePlainScreen(int32_t size, int32_t edge, int32_t scale, int32_t tileHeight, int32_t tileWidth) {
  constexpr bool k16 = sizeof(Sample) == 2;
  // The bounds start away from zero so that confusing image coordinates with buffer indices would
  // show.
  const VRect bounds{3, 5, 133, 215};
  const int32_t height = 130, width = 210;
  // Seeded from the case's own settings, so a failure comes back with the same pixels and
  // positions on the next run.
  std::mt19937 random(uint32_t(size * 1000 + edge));
  std::vector<Sample> want(size_t(height) * size_t(width));
  for (Sample& s : want) s = Sample(k16 ? random() % 32769 : random() % 256);
  Image mask(1, 1, bounds, tileHeight, tileWidth);
  const VPixelLock all{want.data(), 1, width};
  if constexpr (k16) WriteImageArea16(mask, bounds, all); else WriteImageArea8(mask, bounds, all);
  FreeDabCaches();  // every dab made afresh, so the reference sees it made
  SetCoverageScale(scale);
  if constexpr (k16) PrepareSDabCache(size, edge); else PrepareDabCache(size, edge);
  const int32_t n = DabSubPixels(BrushReach(edge, size));
  std::map<std::pair<int32_t, int32_t>, TDabOf<Sample>> dabs;
  std::uniform_real_distribution<double> across(-40.0, 250.0), down(-40.0, 170.0);
  for (int32_t i = 0; i < 60; ++i) {
    const double x = across(random), y = down(random);
    const TDabPosition at = SplitDabPosition(x, y, n);
    const int32_t dither = DitherPosition(), made = DabsMade();
    if constexpr (k16) StampSDab(mask, x, y); else StampDab(mask, x, y);
    // A changed count means the stamp made a new dab. The dither is wound back to make an
    // identical one, then set forward again so that later stamps read the bytes they would have
    // read anyway.
    if (DabsMade() != made) {
      const int32_t after = DitherPosition();
      SetDitherPosition(dither);
      if constexpr (k16) dabs[{at.fv, at.fh}] = MakeSDab(at.fv, at.fh); else dabs[{at.fv, at.fh}] = MakeDab(at.fv, at.fh);
      SetDitherPosition(after);
    }
    // For a cached dab, at() finds the copy kept from its first use. It throws if the reference
    // never saw that pair being made, which is why the caches were freed above.
    const TDabOf<Sample>& dab = dabs.at({at.fv, at.fh});
    for (int32_t v = dab.bounds.top; v < dab.bounds.bottom; ++v)
      for (int32_t h = dab.bounds.left; h < dab.bounds.right; ++h) {
        // Dab coordinates are relative to the stamp's pixel. Dab row -6 stamped at v = 10 lands on
        // image row 4, which is buffer row 1 since the bounds start at 3.
        const int32_t mv = v + at.v - bounds.top, mh = h + at.h - bounds.left;
        if (mv < 0 || mv >= height || mh < 0 || mh >= width) continue;
        const uint64_t s = dab.samples[size_t(v - dab.bounds.top) * size_t(dab.rowStep) + size_t(h - dab.bounds.left)];
        Sample& d = want[size_t(mv) * size_t(width) + size_t(mh)];
        // Both forms are a screen with rounding; multiplying by 65793 and shifting by 24 divides
        // by 255. With s = d = 128 the 8-bit sum is 49023, giving 192. That product can exceed a
        // signed 32-bit integer, hence the 64-bit s.
        d = k16 ? Sample(((32768 - s) * d + 32768 * s + 16384) >> 15)
                : Sample((((255 - s) * d + 255 * s + 127) * 65793) >> 24);
      }
  }
  std::vector<Sample> got(want.size());
  const VPixelLock into{got.data(), 1, width};
  if constexpr (k16) ReadImageArea16(mask, bounds, into); else ReadImageArea8(mask, bounds, into);
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i], want[i]) << "row " << i / size_t(width) << " column " << i % size_t(width);
}

TEST_F(DabsTest, StampsEqualThePlainScreenOfEveryDabSampleAtRandomPositions) {
  struct Case {
    int32_t size, edge, scale, tileHeight, tileWidth;
  } cases[] = {
      {120, 30, kFullCoverageScale, 64, 128},  // about 80 pixels across, pieces of all widths
      {120, 30, kFullCoverageScale, 17, 13},   // every piece narrower than the lanes
      {40, 0, kFullCoverageScale, 32, 48},     // a small hard dab of many sub-pixel pairs
      {60, 120, 5 * 256, 40, 40},              // soft and faint, as the airbrush paints
  };
  for (const bool wide : {true, false}) {
    const bool before = AllowWideRowLanes(wide);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (wide ? "wide" : "narrow") << " lanes, size " << c.size << " edge " << c.edge
                                      << " tiles " << c.tileHeight << "x" << c.tileWidth);
      StampsMatchThePlainScreen<TBufferImage, uint8_t>(c.size, c.edge, c.scale, c.tileHeight, c.tileWidth);
      StampsMatchThePlainScreen<TSBufferImage, uint16_t>(c.size, c.edge, c.scale, c.tileHeight, c.tileWidth);
    }
    // Puts back the setting from before the loop. A failed ASSERT in the helper returns from the
    // helper alone, so this line still runs.
    AllowWideRowLanes(before);
  }
}

// A view at zoom 1 whose screen points are document points.
struct TPlainView final : IStrokeView {
  // The engine gets the document as a bare address. Pointing this at some other object is enough
  // to pass for a different document.
  const void* document = this;
  VRect bounds{0, 0, 100, 200};
  double zoom = 1;
  TStrokeViewOrigin ViewOrigin() const override { return {0, 0, 0, 0, zoom}; }
  const void* StrokeDocument() const override { return document; }
  VRect DocumentBounds() const override { return bounds; }
  VPoint MaskTileSize() const override { return VPoint{32, 32}; }
};

// Samples are given as v, h, while TDocPoint holds x, y. Down(10, 20) is therefore the point x =
// 20, y = 10.
void Down(int16_t v, int16_t h, bool shift = false) { WriteStrokeSample({v, h}, shift, true); }
void Up(int16_t v, int16_t h) { WriteStrokeSample({v, h}, false, false); }

// The snapshot comes first, since it fixes the samples that NextDabPoint then walks. The loop runs
// until the engine reports no further dab, leaving its carry for the next call.
std::vector<TDocPoint> Dabs(const IStrokeView& view, double spacing) {
  TakeStrokeSnapshot();
  std::vector<TDocPoint> out;
  double x, y;
  while (NextDabPoint(view, x, y, spacing)) out.push_back({x, y});
  return out;
}

class StrokeWalk : public DabsTest {
 protected:
  void SetUp() override {
    DabsTest::SetUp();
    ResetStrokeRing();
  }
  TPlainView view;
};

TEST_F(StrokeWalk, DabsLieAtEqualDistancesAlongThePath) {
  Down(10, 10);
  Down(10, 20);
  Down(20, 20);
  std::vector<TDocPoint> dabs = Dabs(view, 4);
  // 10,10 then every 4 pixels along the path: 14, 18, then around the corner.
  std::vector<TDocPoint> want = {{10, 10}, {14, 10}, {18, 10}, {20, 12}, {20, 16}};
  // The path is 20 long, with dabs at distances 0, 4, 8, 12 and 16. The one due at 20 falls
  // exactly on the last point and is held over.
  ASSERT_EQ(dabs.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(dabs[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(dabs[i].y, want[i].y, 1e-12) << i;
  }
  // The next step goes on from the last point with the carry left over.
  Down(20, 23);
  Down(20, 23);  // resting: no further dabs
  std::vector<TDocPoint> more = Dabs(view, 4);
  // The held-over dab at (20, 20) comes out now. The following one would be due at y = 24, beyond
  // the last sample at 23.
  ASSERT_EQ(more.size(), 1u);
  EXPECT_NEAR(more[0].x, 20, 1e-12);
  EXPECT_NEAR(more[0].y, 20, 1e-12);
}

TEST_F(StrokeWalk, ShiftContinuesThePreviousStrokeOnlyOnTheSameDocument) {
  struct Case {
    bool shift, sameDocument;
    double firstX;
  } cases[] = {{true, true, 14}, {false, true, 30}, {true, false, 30}};
  for (const Case& c : cases) {
    ResetStrokeRing();
    view.document = &view;
    Down(10, 10);
    Down(10, 10);
    Up(10, 10);
    Dabs(view, 4);
    // The address of c stands for another document; it only has to differ from the view's.
    if (!c.sameDocument) view.document = &c;
    Down(10, 30, c.shift);
    std::vector<TDocPoint> dabs = Dabs(view, 4);
    ASSERT_FALSE(dabs.empty());
    EXPECT_NEAR(dabs[0].x, c.firstX, 1e-12) << c.shift << c.sameDocument;
    // Continuing from x = 10 gives four dabs, with the one at 30 held over as the end point. A
    // fresh stroke starts with a single dab on its own first point.
    EXPECT_EQ(dabs.size(), c.firstX == 14 ? 4u : 1u) << c.shift << c.sameDocument;  // 14, 18, 22, 26
  }
}

TEST_F(StrokeWalk, MaskStepsGiveNullWithoutNewDabsAndConsumeTheEndMarker) {
  EXPECT_EQ(BuildStrokeMask(view, 20, 10), nullptr);
  Down(50, 50);
  std::unique_ptr<TBufferImage> mask = BuildStrokeMask(view, 20, 10);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(BuildStrokeMask(view, 20, 10), nullptr);
  Down(50, 50);  // no movement
  EXPECT_EQ(BuildStrokeMask(view, 20, 10), nullptr);
  // The release adds no dab, so the step still returns null, but it must read past the marker or
  // the marker would wait in the ring.
  Up(50, 50);
  EXPECT_EQ(BuildStrokeMask(view, 20, 10), nullptr);
  EXPECT_EQ(StrokeRing().read.load(), StrokeRing().write.load()) << "the marker was consumed";
}

TEST_F(StrokeWalk, MaskCoversTheNewPointsWithTheirDabs) {
  Down(30, 40);
  Down(30, 60);
  std::unique_ptr<TSBufferImage> mask = BuildStrokeSMask(view, 20, 0);
  ASSERT_NE(mask, nullptr);
  double reach = BrushReach(0, 20);
  // The box spans both points, widened by the reach and rounded to the nearest pixel. It lies well
  // inside the 100 by 200 document, so nothing is clipped.
  EXPECT_EQ(mask->top, int32_t(std::floor(30 - reach + 0.5)));
  EXPECT_EQ(mask->left, int32_t(std::floor(40 - reach + 0.5)));
  EXPECT_EQ(mask->bottom, int32_t(std::floor(30 + reach + 0.5)));
  EXPECT_EQ(mask->right, int32_t(std::floor(60 + reach + 0.5)));
  TSPixelLock l(*mask, VRect{30, 50, 31, 51}, false);
  // Pixel (30, 50) lies midway along the path. One full dab gives 32640 and overlapping dabs can
  // raise it to 32768, so the check is a lower bound.
  EXPECT_GE(l.Samples()[0], 32640);
}

TEST_F(StrokeWalk, AStrokeOutsideTheDocumentIsConsumedAndGoesOnInside) {
  // Held outside for longer than the ring holds: the steps keep draining it.
  for (int step = 0; step < 100; ++step) {
    // The position wavers by up to two pixels, so these samples count as movement and not as
    // resting.
    for (int i = 0; i < 40; ++i) Down(int16_t(-500 - (step + i) % 3), -500);
    EXPECT_EQ(BuildStrokeMask(view, 20, 10), nullptr);
    EXPECT_EQ(StrokeRing().read.load(), StrokeRing().write.load());
  }
  Down(-500, 50);
  Down(50, 50);
  std::unique_ptr<TBufferImage> mask = BuildStrokeMask(view, 20, 10);
  ASSERT_NE(mask, nullptr);
  // Only the part inside the document, from the top edge down to the last point.
  EXPECT_EQ(mask->top, 0);
  EXPECT_GT(mask->bottom, 50);
  // Row 10 has no sample of its own and lies between the two points, so full coverage there shows
  // that the path in from outside was walked.
  TPixelLock l(*mask, VRect{10, 50, 11, 51}, false);
  EXPECT_EQ(l.Bytes()[0], 255);
}

}  // namespace
