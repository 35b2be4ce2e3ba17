// The colour-restore fill contexts through the tiled flood fill over buffer
// images, held against the breadth-first reference on random masks with
// tiny tiles of odd sizes: the difference is (host colour, full) XOR current
// exactly on the region and 0 elsewhere, full pixels stop the fill and keep
// their colour, and no pixel's samples are tested twice. Channel layouts that
// would write outside a pixel are refused.
#include "tools/RestoreFloodContext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/core/host/BoundHost.h"
#include "tests/support/FourConnected.h"
#include "tests/support/EscProgress.h"

namespace {

// Both members last for the whole test body, so the host binding and the quiet progress are in
// place for every image and fill made in it.
struct RestoreFlood : testing::Test {
  TBoundHost bound;
  TQuietProgressScope quiet;
};

template <class Depth>
using Sample = typename Depth::Sample;

template <class Depth>
void PutPixel(IOfflineImage& image, int32_t v, int32_t h, const uint32_t* samples) {
  // Locks a rectangle of one pixel, its bottom and right being exclusive. The lock ends with the
  // function, before the next pixel is touched. The caller must supply as many samples as the
  // image has channels.
  TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, true);
  Sample<Depth>* p = static_cast<Sample<Depth>*>(lock.Lock().data);
  for (int32_t c = 0; c < image.channelCount; ++c) p[c] = Sample<Depth>(samples[c]);
}
template <class Depth>
std::vector<uint32_t> PixelOf(IOfflineImage& image, int32_t v, int32_t h) {
  // Reads back one pixel, widened to 32 bits so that both depths compare with the same expected
  // values.
  TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, true);
  const Sample<Depth>* p = static_cast<const Sample<Depth>*>(lock.Lock().data);
  return std::vector<uint32_t>(p, p + image.channelCount);
}

// Wraps a context and follows its cursor's position, counting for every
// pixel the tests that found its visited bit clear (those that read its
// samples), and noting any move that leaves the tile in hand.
template <class Context>
struct TCountingContext {
  Context& inner;
  int32_t width;
  // One counter for each pixel, row by row; the creator must size it to height times width, since
  // Test indexes it unchecked.
  std::vector<int32_t> sampleTests;
  int32_t strayMoves = 0;
  VRect tile{0, 0, 0, 0};

  XRect GetBounds() const { return inner.GetBounds(); }
  VPoint TileSize() const { return inner.TileSize(); }
  // The tile is noted before passing the call on, because TileCursor starts its position at the
  // tile's top left corner and Check compares against it.
  void BeginTile(const VRect& t) {
    tile = t;
    inner.BeginTile(t);
  }
  void EndTile(const VRect& t) { inner.EndTile(t); }
  void AbortTile(const VRect& t) noexcept { inner.AbortTile(t); }

  struct Cursor {
    typename Context::Cursor c;
    // Cursors may be copied freely, as all copies count into the same wrapper through this
    // pointer; the wrapper must outlive them.
    TCountingContext* owner;
    // The position in the whole image, not within the tile, kept in step with the inner cursor by
    // every move below.
    int32_t v, h;
    void Check() {
      const VRect& t = owner->tile;
      // Called from Test alone, so a cursor may pass the tile's edge as long as it does not test a
      // pixel there.
      if (v < t.top || v >= t.bottom || h < t.left || h >= t.right) ++owner->strayMoves;
    }
    bool Test() {
      Check();
      // The visited bit has to be read before the inner test runs, since that test may set it and
      // the count would then be missed.
      if (!c.bits.Get()) ++owner->sampleTests[size_t(v) * size_t(owner->width) + size_t(h)];
      return c.Test();
    }
    void Next() {
      c.Next();
      ++h;
    }
    void Previous() {
      c.Previous();
      --h;
    }
    void Step(int32_t dv, int32_t dh) {
      c.Step(dv, dh);
      v += dv;
      h += dh;
    }
  };
  Cursor TileCursor() { return {inner.TileCursor(), this, tile.top, tile.left}; }
};

struct TCase {
  int32_t height, width, tileV, tileH;
  uint32_t seed;
  // On average one pixel in this many stops the fill: 3 gives a dense maze, 40 an almost open
  // field. It is used as a divisor and must not be 0.
  uint32_t barrierOneIn;
};

template <class Depth>
void CheckRestoreFill(const TCase& k) {
  constexpr uint32_t kFull = TRestoreFloodContextOf<Depth>::kFull;
  const std::string name = std::string(Depth::k16Bit ? "16-bit " : "8-bit ") + std::to_string(k.height) + "x" +
                           std::to_string(k.width) + " tiles " + std::to_string(k.tileV) + "x" +
                           std::to_string(k.tileH) + " seed " + std::to_string(k.seed);
  std::mt19937 random(k.seed);
  const VRect bounds{0, 0, k.height, k.width};
  using Buffer = TBufferImageOf<Depth>;
  // Current and difference have four channels, three of colour and the mask at index 3; the host
  // colour has only the three.
  Buffer current(4, 3, bounds, k.tileV, k.tileH), colour(3, 3, bounds, k.tileV, k.tileH),
      difference(4, 3, bounds, k.tileV, k.tileH);
  const size_t pixels = size_t(k.height) * size_t(k.width);
  std::vector<std::vector<uint32_t>> now(pixels), host(pixels);
  // Stops: full, and (16-bit) above full; joins: below full.
  const std::vector<uint32_t> stops = Depth::k16Bit ? std::vector<uint32_t>{32768, 32769, 65535}
                                                    : std::vector<uint32_t>{255};
  // The largest value in each list is one below full, so a comparison that is off by one would
  // show at the region's edge.
  const std::vector<uint32_t> joins = Depth::k16Bit ? std::vector<uint32_t>{0, 1, 16384, 32767}
                                                    : std::vector<uint32_t>{0, 1, 128, 254};
  const uint32_t top = Depth::k16Bit ? 65535 : 255;
  for (int32_t v = 0; v < k.height; ++v)
    for (int32_t h = 0; h < k.width; ++h) {
      const size_t i = size_t(v) * size_t(k.width) + size_t(h);
      const bool barrier = random() % k.barrierOneIn == 0;
      now[i] = {uint32_t(random() % (top + 1)), uint32_t(random() % (top + 1)), uint32_t(random() % (top + 1)),
                barrier ? stops[random() % stops.size()] : joins[random() % joins.size()]};
      host[i] = {uint32_t(random() % (top + 1)), uint32_t(random() % (top + 1)), uint32_t(random() % (top + 1))};
    }
  const std::vector<VPoint> seeds{{k.height / 2, k.width / 2}};
  // The seed may have drawn a stop, which would end the fill at once, so its mask is set to 0.
  // This must come before the images are written, to keep them equal to the arrays.
  now[size_t(seeds[0].v) * size_t(k.width) + size_t(seeds[0].h)][3] = joins[0];
  for (int32_t v = 0; v < k.height; ++v)
    for (int32_t h = 0; h < k.width; ++h) {
      const size_t i = size_t(v) * size_t(k.width) + size_t(h);
      PutPixel<Depth>(current, v, h, now[i].data());
      PutPixel<Depth>(colour, v, h, host[i].data());
    }

  std::vector<int32_t> sampleTests;
  int32_t stray = 0;
  {
    const TRestoreFillContextOf<Depth> parameters(current, colour);
    // Built in layers: the first context holds the sources, the second adds the destination, and
    // the flood context runs over that one. The enclosing block ends them all before the
    // difference is read back.
    const TRestoreFillContextOf<Depth> working(parameters, difference);
    TRestoreFloodContextOf<Depth> context(working, bounds, VPoint{k.tileV, k.tileH});
    ASSERT_EQ(context.maskIndex, 3) << name;
    TCountingContext<TRestoreFloodContextOf<Depth>> counting{context, k.width, std::vector<int32_t>(pixels, 0)};
    TiledFloodFill(seeds.data(), seeds.data() + seeds.size(), counting, 2);
    // Copied out because the counting wrapper ends with the block.
    sampleTests = counting.sampleTests;
    stray = counting.strayMoves;
  }
  const std::vector<uint8_t> in =
      FourConnectedRegion(k.width, k.height, seeds, [&](size_t i) { return now[i][3] < kFull; });
  // The pixels next to the region: tested once each, and left alone.
  std::vector<uint8_t> border(pixels, 0);
  // The fill has to look at a neighbour to learn that it stops there, so these pixels are expected
  // to be tested once, while those further out are not tested at all.
  for (int32_t v = 0; v < k.height; ++v)
    for (int32_t h = 0; h < k.width; ++h) {
      if (in[size_t(v) * size_t(k.width) + size_t(h)]) continue;
      const int32_t dv[4] = {-1, 1, 0, 0}, dh[4] = {0, 0, -1, 1};
      for (int32_t d = 0; d < 4; ++d) {
        const int32_t nv = v + dv[d], nh = h + dh[d];
        if (nv >= 0 && nv < k.height && nh >= 0 && nh < k.width && in[size_t(nv) * size_t(k.width) + size_t(nh)])
          border[size_t(v) * size_t(k.width) + size_t(h)] = 1;
      }
    }
  EXPECT_EQ(stray, 0) << name << ": the cursor left the tile in hand";
  int32_t wrong = 0, filled = 0;
  for (int32_t v = 0; v < k.height; ++v)
    for (int32_t h = 0; h < k.width; ++h) {
      const size_t i = size_t(v) * size_t(k.width) + size_t(h);
      std::vector<uint32_t> want(4, 0);
      if (in[i]) {
        ++filled;
        // XOR turns the current value into the host's and back again: with 200 now and 60 in the
        // host the difference is 244, and 200 ^ 244 = 60. For an 8-bit mask of 128 it is 255 ^ 128
        // = 127, which brings the mask to full.
        for (size_t c = 0; c < 3; ++c) want[c] = host[i][c] ^ now[i][c];
        want[3] = kFull ^ now[i][3];
      }
      const std::vector<uint32_t> got = PixelOf<Depth>(difference, v, h);
      const int32_t wantTests = in[i] || border[i] ? 1 : 0;
      // The counter goes up on every mismatch, but only the first five are printed, so a broken
      // fill does not flood the log.
      if ((got != want || sampleTests[i] != wantTests) && wrong++ < 5)
        ADD_FAILURE() << name << " at " << v << "," << h << ": mask " << now[i][3] << " difference " << got[0]
                      << "," << got[1] << "," << got[2] << "," << got[3] << " want " << want[0] << "," << want[1]
                      << "," << want[2] << "," << want[3] << "; sample tests " << sampleTests[i] << " want "
                      << wantTests;
    }
  EXPECT_EQ(wrong, 0) << name;
  // Guards against an empty success: a seed walled in by stops would pass the checks above with
  // hardly a pixel filled.
  EXPECT_GT(filled, 20) << name << ": the seed reaches a region worth the name";
}

TEST_F(RestoreFlood, TheDifferenceRestoresColourAndMaskOnTheRegionAloneAndEachPixelIsTestedOnce) {
  // Most tile sizes do not divide the image, which leaves partial tiles at the edges: 37 rows in
  // tiles of 3 end with a single row. Tiles of 1x1 make every move cross a border, and 33x33 puts
  // the whole image in one tile.
  const TCase cases[] = {
      {37, 53, 3, 5, 1, 4},  {37, 53, 7, 3, 2, 3},  {29, 31, 1, 1, 3, 5},
      {40, 44, 5, 9, 4, 40}, {19, 61, 11, 2, 5, 4}, {33, 33, 33, 33, 6, 3},
  };
  for (const TCase& c : cases) {
    CheckRestoreFill<TDepthOps8>(c);
    CheckRestoreFill<TDepthOps16>(c);
  }
}

TEST_F(RestoreFlood, ChannelLayoutsThatWouldWriteOutsideAPixelAreRefused) {
  const VRect bounds{0, 0, 8, 8};
  TBufferImage current(4, 3, bounds, 4, 4), colour(3, 3, bounds, 4, 4), wide(4, 3, bounds, 4, 4),
      narrow(2, 3, bounds, 4, 4), grey(1, 1, bounds, 4, 4);
  const VPoint tile{4, 4};
  // Builds the same three layers as the fill test but runs nothing, so a throw comes from the
  // construction alone.
  auto make = [&](IOfflineImage& now, IOfflineImage& host, TBufferImage& out) {
    const TRestoreFillContext parameters(now, host);
    const TRestoreFillContext working(parameters, out);
    TRestoreFloodContext context(working, bounds, tile);
  };
  // The valid layout goes first, showing that the refusals below are due to the channels and not
  // to the setup.
  EXPECT_NO_THROW(make(current, colour, wide));
  EXPECT_THROW(make(current, colour, narrow), std::invalid_argument) << "a destination pixel of fewer samples";
  // With four channels the colour image would also cover index 3, where the current image keeps
  // its mask.
  EXPECT_THROW(make(current, wide, wide), std::invalid_argument) << "colour reaching the mask";
  EXPECT_THROW(make(grey, colour, grey), std::invalid_argument) << "a current pixel without colour";
}

}  // namespace
