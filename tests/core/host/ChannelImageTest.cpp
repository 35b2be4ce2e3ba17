// Channel images over the mini host's channel ports: locks, write-back,
// document origin, zoomed reads, cancels and port ownership.
#include "base/Exceptions.h"
#include "base/HostErrors.h"
#include "core/host/ChannelImage.h"
#include "core/host/HostSuites.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using minihost::ECallback;
using minihost::TChannel;

namespace {

// Edges run top, left, bottom, right, so a channel has 40 rows and 60 columns. Neither is a
// multiple of the 16-sample tile (40 = 2 * 16 + 8, 60 = 3 * 16 + 12), which leaves partial tiles
// at the bottom and right edges.
constexpr host::HVRect kBounds{0, 0, 40, 60};
constexpr host::HVPoint kTile{16, 16};

// Distinct in every plane, row and column, so plane order and both steps show.
uint16_t Pattern(int32_t plane, int32_t v, int32_t h, int32_t depth) {
  // The modulus keeps values at 250 or below, so they fit a byte, and the 16-bit form peaks at 250
  // * 130 = 32500. Plane 1, row 2, column 3 gives 61 + 14 + 9 = 84 at depth 8 and 10920 at depth
  // 16.
  uint32_t x = uint32_t(plane * 61 + v * 7 + h * 3) % 251;
  return depth == 16 ? uint16_t(x * 130) : uint16_t(x);
}
// The value written over Pattern: next plane, row and column swapped. The two differ by 61 + 4 *
// (h - v) modulo 251, which is never 0 inside a 40 by 60 channel, so a sample that was not written
// back cannot pass for a written one.
uint16_t NewPattern(int32_t plane, int32_t v, int32_t h, int32_t depth) {
  return Pattern(plane + 1, h, v, depth);
}

// The two vectors run in step: ports[p] is the handle given to the image under test, and
// channels[p] is the host's own channel behind it, for checking samples without going through the
// image. The pointers are borrowed from the host.
struct TChannels {
  std::vector<host::PIChannelPort> ports;
  std::vector<TChannel*> channels;
};

TChannels MakeChannels(minihost::THost& h, int32_t count, int32_t depth,
                       const host::HVRect& bounds = kBounds) {
  TChannels c;
  for (int32_t p = 0; p < count; ++p) {
    TChannel& ch = h.NewChannel(bounds, depth, kTile);
    // Samples are keyed by their position in the channel's own coordinates, not by their offset
    // from the bounds' corner, so a test can predict a value from the position alone.
    for (int32_t v = bounds.top; v < bounds.bottom; ++v)
      for (int32_t x = bounds.left; x < bounds.right; ++x) ch.SetSample(v, x, Pattern(p, v, x, depth));
    c.ports.push_back(ch.Port());
    c.channels.push_back(&ch);
  }
  return c;
}

class ChannelImage : public testing::Test {
 protected:
  // DocumentOrigin is global and outlives the fixture. Resetting it here also covers a test that
  // stops early at a failed ASSERT, which would otherwise shift the coordinates of the tests after
  // it.
  void TearDown() override { DocumentOrigin = {0, 0}; }
  TBoundHost b;
};

// Locks a rectangle, compares its samples with the channels, overwrites them, unlocks, then checks
// the whole of the channels, so a write outside the rectangle shows as well as a missing one
// inside.
TEST_F(ChannelImage, RoundTripsKeepPlanesColumnsAndRowsApart) {
  struct Case {
    int32_t channels, depth;
    // The lock's depth is chosen apart from the channel's: a 16-bit channel is tried through both
    // locks, an 8-bit channel through the 8-bit lock only.
    bool deepLock;
  } cases[] = {{1, 8, false}, {3, 8, false}, {4, 8, false}, {1, 16, false}, {3, 16, false},
               {4, 16, false}, {1, 16, true},  {3, 16, true},  {4, 16, true}};
  const VRect rect{3, 5, 24, 42};  // crosses tile lines both ways
  for (const Case& c : cases) {
    std::string name = std::to_string(c.channels) + " channels, depth " + std::to_string(c.depth) +
                       (c.deepLock ? ", 16-bit lock" : ", 8-bit lock");
    TChannels ch = MakeChannels(b.host, c.channels, c.depth);
    TWriteChannelImage image(ch.ports.data(), ch.ports.data() + ch.ports.size(), c.channels, 3);
    EXPECT_EQ(image.IsDeep(), c.depth == 16) << name;
    // The lock takes its rectangle by reference and may shrink it, so it gets a copy. This one
    // lies inside the bounds and must come back unchanged, which the fixed 21 by 37 loops below
    // rely on.
    VRect r = rect;
    VPixelLock lock{};
    if (c.deepLock) image.Lock16(lock, r, false);
    else image.Lock8(lock, r, false);
    ASSERT_EQ(r, rect) << name;
    ASSERT_EQ(lock.columnStep, c.channels) << name;
    // While locked, the size is the buffer in bytes: 3 channels at 16 bits take 21 * 37 * 3 * 2 =
    // 4662.
    EXPECT_EQ(image.MemorySize(), uint32_t(21 * 37 * c.channels * (c.deepLock ? 2 : 1))) << name;
    for (int32_t v = 0; v < 21; ++v)
      for (int32_t x = 0; x < 37; ++x)
        for (int32_t p = 0; p < c.channels; ++p) {
          // Planes are interleaved, and both steps count samples, not bytes, so one index serves
          // the 8-bit and the 16-bit view. With 3 channels, plane 1 of column 2 lies 2 * 3 + 1 = 7
          // samples into its row.
          size_t at = size_t(v) * size_t(lock.rowStep) + size_t(x) * size_t(c.channels) + size_t(p);
          // The buffer starts at the rectangle's corner, row 3 and column 5, so those are added
          // back to find the channel position.
          uint16_t held = Pattern(p, v + 3, x + 5, c.depth);
          if (c.deepLock) {
            ASSERT_EQ(lock.Samples()[at], held) << name << " at " << v << "," << x << "," << p;
            lock.Samples()[at] = NewPattern(p, v + 3, x + 5, 16);
          } else {
            uint8_t expected = c.depth == 16 ? minihost::Sample16To8(held) : uint8_t(held);
            ASSERT_EQ(lock.Bytes()[at], expected) << name << " at " << v << "," << x << "," << p;
            lock.Bytes()[at] = uint8_t(NewPattern(p, v + 3, x + 5, 8));
          }
        }
    if (c.deepLock) image.Unlock16(r);
    else image.Unlock8(r);
    // Unlocking gives the buffer back; what remains of the size is one per channel.
    EXPECT_EQ(image.MemorySize(), uint32_t(c.channels)) << name;
    for (int32_t p = 0; p < c.channels; ++p)
      for (int32_t v = 0; v < 40; ++v)
        for (int32_t x = 0; x < 60; ++x) {
          // Rectangles exclude their bottom and right edges: row 23 and column 41 are the last
          // ones written.
          bool inside = v >= 3 && v < 24 && x >= 5 && x < 42;
          uint16_t expected = Pattern(p, v, x, c.depth);
          if (inside && c.deepLock) expected = NewPattern(p, v, x, 16);
          if (inside && !c.deepLock) {
            // Bytes written through an 8-bit lock are widened on their way into a 16-bit channel.
            // Samples outside the rectangle are still expected at their full original value, so
            // they must not have made the trip through 8 bits.
            uint8_t narrow = uint8_t(NewPattern(p, v, x, 8));
            expected = c.depth == 16 ? minihost::Sample8To16(narrow) : narrow;
          }
          ASSERT_EQ(ch.channels[size_t(p)]->Sample(v, x), expected)
              << name << " at " << v << "," << x << "," << p;
        }
  }
}

// Image coordinates are channel coordinates minus DocumentOrigin. With the origin at {2, 3}, the
// bounds {0, 0, 40, 60} become {-2, -3, 38, 57}, and image position (30, 50) reads channel
// position (32, 53).
TEST_F(ChannelImage, RectanglePastTheDataBoundsShrinksWithTheOriginAppliedBothWays) {
  DocumentOrigin = {2, 3};
  TChannels ch = MakeChannels(b.host, 3, 8);
  TWriteChannelImage image(ch.ports.data(), ch.ports.data() + 3, 3, 3);
  EXPECT_EQ(static_cast<const VRect&>(image), (VRect{-2, -3, 38, 57}));
  const VRect asked{30, 50, 50, 70};
  // LockPixels8 takes a constant rectangle and cannot report that only {30, 50, 38, 57} was
  // available. Its lock is therefore addressed from the corner asked for, and the loops must stay
  // within the part that exists.
  VPixelLock lock = LockPixels8(image, asked, false);
  // Row r, column c of the request sits at the usual place wherever it was read.
  for (int32_t v = 30; v < 38; ++v)
    for (int32_t x = 50; x < 57; ++x)
      for (int32_t p = 0; p < 3; ++p) {
        uint8_t* s = PixelAt8(lock, v - 30, x - 50).Bytes() + p;
        ASSERT_EQ(*s, Pattern(p, v + 2, x + 3, 8)) << v << "," << x << "," << p;
        *s = 7;
      }
  // The unlock gets the rectangle as it was asked, not the shrunk one.
  image.Unlock8(asked);
  // The first and last written samples: (30, 50) lands on (32, 53), and (37, 56) on (39, 59), the
  // channel's last row and column. The two checks after them are the neighbours just above and
  // just left of the corner, which must keep their old values.
  EXPECT_EQ(ch.channels[1]->Sample(32, 53), 7);
  EXPECT_EQ(ch.channels[2]->Sample(39, 59), 7);
  EXPECT_EQ(ch.channels[0]->Sample(31, 53), Pattern(0, 31, 53, 8));
  EXPECT_EQ(ch.channels[0]->Sample(32, 52), Pattern(0, 32, 52, 8));

  VRect r = asked;
  VPixelLock direct{};
  TReadChannelImage reader(ch.ports.data(), ch.ports.data() + 3, 3, 3);
  reader.Lock8(direct, r, false);
  // Locking directly does report the shrink: r comes back cut to the image's bounds, and the
  // matching unlock takes that rectangle.
  EXPECT_EQ(r, (VRect{30, 50, 38, 57}));
  EXPECT_EQ(direct.Bytes()[0], 7);
  reader.Unlock8(r);
}

TEST_F(ChannelImage, HostReadNarrowerThanAskedConvertsRowByRowWithoutShear) {
  TChannels ch = MakeChannels(b.host, 3, 16);
  b.host.readLimit = host::HVRect{0, 0, 40, 30};  // the host serves columns below 30 only
  TReadChannelImage image(ch.ports.data(), ch.ports.data() + 3, 3, 11);
  VRect r{2, 10, 12, 50};
  VPixelLock lock{};
  image.Lock8(lock, r, false);
  ASSERT_EQ(r, (VRect{2, 10, 12, 30}));
  // The row step follows the 20 columns served, not the 40 asked for. Converting with a step of
  // 120 instead of 60 would take rows from the wrong place and shear the picture.
  ASSERT_EQ(lock.rowStep, 20 * 3);
  for (int32_t v = 0; v < 10; ++v)
    for (int32_t x = 0; x < 20; ++x)
      for (int32_t p = 0; p < 3; ++p)
        ASSERT_EQ(lock.Bytes()[v * lock.rowStep + x * 3 + p],
                  minihost::Sample16To8(Pattern(p, v + 2, x + 10, 16)))
            << v << "," << x << "," << p;
  image.Unlock8(r);
}

// The host cuts the third plane's read short at its top-left: the planes read
// before it were laid out from the old corner and must be read again at the
// new one. Unscaled and scaled, at both lock depths.
TEST_F(ChannelImage, HostMovingTheCornerOnALaterPlaneHasTheEarlierPlanesReadAgain) {
  struct Case {
    const char* name;
    int32_t depth;
    bool deepLock;
    double zoom;
    VRect asked, got;
    host::HVRect limit;  // of the third plane, in the read's coordinates
  } cases[] = {
      {"8-bit", 8, false, 1.0, {2, 10, 12, 50}, {6, 14, 12, 50}, {6, 14, 40, 60}},
      {"16-bit read at 8", 16, false, 1.0, {2, 10, 12, 50}, {6, 14, 12, 50}, {6, 14, 40, 60}},
      {"16-bit read at 16", 16, true, 1.0, {2, 10, 12, 50}, {6, 14, 12, 50}, {6, 14, 40, 60}},
      {"8-bit scaled", 8, false, 0.5, {1, 2, 10, 25}, {3, 5, 10, 25}, {3, 5, 20, 30}},
      {"16-bit scaled read at 8", 16, false, 0.5, {1, 2, 10, 25}, {3, 5, 10, 25}, {3, 5, 20, 30}},
      {"16-bit scaled read at 16", 16, true, 0.5, {1, 2, 10, 25}, {3, 5, 10, 25}, {3, 5, 20, 30}},
  };
  const host::PSScaling half{kBounds, {0, 0, 20, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChannels ch = MakeChannels(b.host, 3, c.depth);
    // Only the third plane is limited, so the first two have already been read from the asked
    // corner when the host moves it.
    ch.channels[2]->readLimit = c.limit;
    TWriteChannelImage ports(ch.ports.data(), ch.ports.data() + 3, 3, 3);
    TReadChannelImage image(ports, c.zoom);
    ASSERT_EQ(image.IsScaled(), c.zoom != 1.0);
    VRect r = c.asked;
    VPixelLock lock{};
    if (c.deepLock) image.Lock16(lock, r, false); else image.Lock8(lock, r, false);
    // The result is the overlap of request and limit: {2, 10, 12, 50} with {6, 14, 40, 60} gives
    // {6, 14, 12, 50}.
    ASSERT_EQ(r, c.got);
    const XRect got(c.got);
    for (int32_t v = got.top; v < got.bottom; ++v)
      for (int32_t x = got.left; x < got.right; ++x)
        for (int32_t p = 0; p < 3; ++p) {
          // A plane left over from the first layout would show here. Shifted by 4 rows and 4
          // columns, its pattern is off by 4 * 7 + 4 * 3 = 40. Scaled cases compare with the
          // host's own scaled sample, since the pattern holds at full size only.
          const uint16_t host = c.zoom == 1.0 ? Pattern(p, v, x, c.depth) : ch.channels[p]->ScaledSample(half, v, x);
          const size_t at = size_t((v - got.top) * lock.rowStep + (x - got.left) * 3 + p);
          if (c.deepLock)
            ASSERT_EQ(lock.Samples()[at], host) << v << "," << x << "," << p;
          else
            ASSERT_EQ(lock.Bytes()[at], c.depth == 16 ? minihost::Sample16To8(host) : host)
                << v << "," << x << "," << p;
        }
    if (c.deepLock) image.Unlock16(r); else image.Unlock8(r);
  }
}

// The host served less than asked, with the corner moved: the write-back goes
// to the rectangle really read, laid out as the lock was.
TEST_F(ChannelImage, WriteBackAfterAShrunkLockLandsOnTheRectangleRead) {
  struct Case {
    const char* name;
    int32_t depth;
    bool deepLock;
  } cases[] = {{"8-bit", 8, false}, {"16-bit written at 8", 16, false}, {"16-bit written at 16", 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChannels ch = MakeChannels(b.host, 3, c.depth);
    // Cutting the last plane alone shrinks the lock for all three, so the first two planes must
    // also be written to the smaller rectangle.
    ch.channels[2]->readLimit = host::HVRect{6, 14, 40, 60};
    TWriteChannelImage image(ch.ports.data(), ch.ports.data() + 3, 3, 3);
    VRect r{2, 10, 12, 50};
    VPixelLock lock{};
    if (c.deepLock) image.Lock16(lock, r, false); else image.Lock8(lock, r, false);
    ASSERT_EQ(r, (VRect{6, 14, 12, 50}));
    for (int32_t v = 6; v < 12; ++v)
      for (int32_t x = 14; x < 50; ++x)
        for (int32_t p = 0; p < 3; ++p) {
          const size_t at = size_t((v - 6) * lock.rowStep + (x - 14) * 3 + p);
          if (c.deepLock) lock.Samples()[at] = NewPattern(p, v, x, 16);
          else lock.Bytes()[at] = uint8_t(NewPattern(p, v, x, 8));
        }
    if (c.deepLock) image.Unlock16(r); else image.Unlock8(r);
    for (int32_t p = 0; p < 3; ++p) {
      const TChannel& plane = *ch.channels[size_t(p)];
      for (int32_t v = 0; v < 40; ++v)
        for (int32_t x = 0; x < 60; ++x) {
          // Rows 2 to 5 and columns 10 to 13 were asked for but not read. They count as outside:
          // writing them back would replace good samples with data the lock never held.
          const bool inside = v >= 6 && v < 12 && x >= 14 && x < 50;
          uint16_t expected = Pattern(p, v, x, c.depth);
          if (inside)
            expected = c.deepLock ? NewPattern(p, v, x, 16)
                       : c.depth == 16 ? minihost::Sample8To16(uint8_t(NewPattern(p, v, x, 8)))
                                       : NewPattern(p, v, x, 8);
          ASSERT_EQ(plane.Sample(v, x), expected) << v << "," << x << "," << p;
        }
    }
  }
}

// A scaled read walks the grid of the level it is served from, which need not
// have level 0's tiles.
TEST_F(ChannelImage, ScaledImageTakesItsTileSizeFromTheSourceLevel) {
  // Level 0 has 64 by 64 tiles; the two smaller levels get other sizes, not square, so a wrong
  // level or swapped axes shows.
  TChannel& ch = b.host.NewChannel({0, 0, 600, 1000}, 8, {64, 64});
  ch.SetLevelTileSize(1, {32, 48});
  ch.SetLevelTileSize(2, {16, 24});
  host::PIChannelPort port = ch.Port();
  TWriteChannelImage writer(&port, &port + 1, 1, 1);
  struct Case {
    double zoom;
    VPoint tile;
  } cases[] = {{1.0, {64, 64}}, {0.5, {32, 48}}, {0.3, {32, 48}}, {0.25, {16, 24}}};
  for (const Case& c : cases) {
    // A zoom between two levels takes the tiles of the larger one: 0.3 lies between 0.5 and 0.25
    // and is expected to use level 1.
    TReadChannelImage image(writer, c.zoom);
    EXPECT_EQ(image.TileSize(), c.tile) << c.zoom;
    std::unique_ptr<IAreaIterator> cells = image.NewRectIterator({0, 0, 100, 100});
    ASSERT_TRUE(cells->Next());
    // The first cell must be one whole tile of that level, which shows the iterator walks the same
    // grid that TileSize reports.
    EXPECT_EQ(static_cast<const VRect&>(*cells), (VRect{0, 0, c.tile.v, c.tile.h})) << c.zoom;
  }
}

// Far edges are floored like near ones, not rounded outward: at zoom 0.25, {-10, 7, 33, 101}
// scales to -2.5, 1.75, 8.25 and 25.25, giving {-3, 1, 8, 25}. The small addition before the floor
// lifts a product that falls a hair short of a whole number.
TEST_F(ChannelImage, ZoomedBoundsFloorEachEdgeJustUnderTwoToTheMinus21) {
  struct Case {
    VRect bounds;
    double zoom;
    VRect expected;
  } cases[] = {
      {{0, 0, 600, 1000}, 0.5, {0, 0, 300, 500}},
      {{0, 0, 600, 1000}, 1.0, {0, 0, 600, 1000}},
      {{-10, 7, 33, 101}, 0.25, {-3, 1, 8, 25}},
      // One minus 2^-21 stays below 1 by the last bit of the sum: floor gives 0.
      {{0, 0, 1, 1}, 1.0 - 1.0 / 2097152.0, {0, 0, 0, 0}},
      // A hair more and the sum reaches 1.
      {{0, 0, 1, 1}, 1.0 - 1.0 / 2097152.0 + 1.0 / 1125899906842624.0, {0, 0, 1, 1}},
      {{0, 0, 3, 3}, 1.0 / 3.0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoomedBounds(c.bounds, c.zoom), c.expected)
        << c.bounds.bottom << "x" << c.bounds.right << " at " << c.zoom;
}

TEST_F(ChannelImage, ZoomedReadImageReadsScaledSamplesAtDepth8AndZoomOneNever) {
  for (int32_t depth : {8, 16}) {
    TChannel& ch = b.host.NewChannel({0, 0, 600, 1000}, depth, {64, 64});
    for (int32_t v = 0; v < 600; ++v)
      for (int32_t x = 0; x < 1000; ++x) ch.SetSample(v, x, Pattern(0, v, x, depth));
    host::PIChannelPort port = ch.Port();
    TWriteChannelImage writer(&port, &port + 1, 1, 1);
    {
      // The counter is compared before and after, so the plain lock in this block is shown to make
      // no scaled read at all.
      int32_t scaledBefore = b.host.Calls(ECallback::kPortReadScaled);
      TReadChannelImage same(writer, 1.0);
      EXPECT_FALSE(same.IsScaled());
      VRect r{0, 0, 10, 10};
      VPixelLock lock{};
      same.Lock8(lock, r, false);
      same.Unlock8(r);
      EXPECT_EQ(b.host.Calls(ECallback::kPortReadScaled), scaledBefore) << depth;
    }
    TReadChannelImage half(writer, 0.5);
    ASSERT_TRUE(half.IsScaled());
    // The image's own rectangle is in zoomed coordinates, while SourceRect stays at full size.
    EXPECT_EQ(static_cast<const VRect&>(half), (VRect{0, 0, 300, 500}));
    EXPECT_EQ(half.SourceRect(), (VRect{0, 0, 600, 1000}));
    VRect r{100, 200, 140, 260};
    VPixelLock lock{};
    half.Lock8(lock, r, false);
    ASSERT_EQ(r, (VRect{100, 200, 140, 260}));
    // The expected samples use the mapping of the whole channel to the whole zoomed image, not of
    // the locked part alone, so a sample depends only on its position and not on the rectangle it
    // was read with.
    host::PSScaling s{{0, 0, 600, 1000}, {0, 0, 300, 500}};
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t x = 0; x < 60; ++x) {
        uint16_t sample = ch.ScaledSample(s, v + 100, x + 200);
        uint8_t expected = depth == 16 ? minihost::Sample16To8(sample) : uint8_t(sample);
        ASSERT_EQ(lock.Bytes()[v * lock.rowStep + x], expected) << depth << " " << v << "," << x;
      }
    half.Unlock8(r);
  }
}

TEST_F(ChannelImage, CancelledReadGivesXCancelAndLeavesTheImageLockable) {
  struct Case {
    const char* what;
    int32_t depth;
    ECallback fails;
    // How many matching calls succeed before the failing one; 1 lets the first plane through, so
    // the read stops halfway.
    int32_t skip;
  } cases[] = {{"read of the second plane", 8, ECallback::kPortRead, 1},
               {"16-bit read of the second plane", 16, ECallback::kPortRead, 1},
               {"16-to-8 conversion", 16, ECallback::kConvert16To8, 0}};
  for (const Case& c : cases) {
    TChannels ch = MakeChannels(b.host, 3, c.depth);
    TReadChannelImage image(ch.ports.data(), ch.ports.data() + 3, 3, 3);
    // Just one call fails, so the second lock on the same image can succeed.
    b.host.FailCalls(c.fails, host::FourCC("STOP"), 1, c.skip);
    VRect r{0, 0, 8, 8};
    VPixelLock lock{};
    EXPECT_THROW(image.Lock8(lock, r, false), XCancel) << c.what;
    EXPECT_EQ(image.MemorySize(), 3u) << c.what;  // no buffer left behind
    // The failed lock had r by reference, so the request is set again rather than reused.
    r = {0, 0, 8, 8};
    image.Lock8(lock, r, false);
    // Sample 2 is the third plane at the corner, 2 * 61 = 122 before any depth conversion, so the
    // second lock must have read past the plane that was cancelled.
    EXPECT_EQ(lock.Bytes()[2], c.depth == 16 ? minihost::Sample16To8(Pattern(2, 0, 0, 16))
                                             : Pattern(2, 0, 0, 8))
        << c.what;
    image.Unlock8(r);
  }
  // Other host errors keep their own exception.
  TChannels ch = MakeChannels(b.host, 1, 8);
  TReadChannelImage image(ch.ports.data(), ch.ports.data() + 1, 1, 1);
  b.host.FailCalls(ECallback::kPortRead, host::FourCC("Parm"));
  VRect r{0, 0, 8, 8};
  VPixelLock lock{};
  // Only the host's cancel code becomes XCancel; a parameter error must reach the caller as the
  // suite's exception.
  EXPECT_THROW(image.Lock8(lock, r, false), suites::generic_exception);
}

// Both depths give a refused plane again from the same pixels, a bounded
// number of times; a write-back that fails keeps them, so a second unlock
// writes what the first could not, and frees them.
TEST_F(ChannelImage, CancelledWriteBacksAreTriedAgainThenEndInXCancelKeepingThePixels) {
  struct Case {
    const char* what;
    int32_t depth;
    bool deepLock;
    ECallback fails;
    // How many calls in a row the host refuses. Three is within the allowed attempts, and 1000
    // stands for a host that does not give in.
    int32_t cancels;
    bool written;
  } cases[] = {
      {"8-bit write cancelled a few times", 8, false, ECallback::kPortWrite, 3, true},
      {"8-bit write cancelled every time", 8, false, ECallback::kPortWrite, 1000, false},
      {"8-to-16 conversion", 16, false, ECallback::kConvert8To16, 1, false},
      {"8-to-16 write cancelled a few times", 16, false, ECallback::kPortWrite, 3, true},
      {"16-bit write cancelled a few times", 16, true, ECallback::kPortWrite, 3, true},
      {"16-bit write cancelled every time", 16, true, ECallback::kPortWrite, 1000, false},
  };
  for (const Case& c : cases) {
    TChannels ch = MakeChannels(b.host, 1, c.depth);
    TWriteChannelImage image(ch.ports.data(), ch.ports.data() + 1, 1, 1);
    VRect r{0, 0, 4, 4};
    VPixelLock lock{};
    // The pattern at plane 0, row 0, column 0 is 0, so neither 99 nor 12345 can be mistaken for
    // the old sample.
    const uint16_t want = c.deepLock ? 12345 : (c.depth == 16 ? minihost::Sample8To16(99) : 99);
    auto unlock = [&] {
      if (c.deepLock)
        image.Unlock16(r);
      else
        image.Unlock8(r);
    };
    if (c.deepLock) {
      image.Lock16(lock, r, false);
      lock.Samples()[0] = 12345;
    } else {
      image.Lock8(lock, r, false);
      lock.Bytes()[0] = 99;
    }
    // Counted after the lock, so the difference covers the write-back alone.
    int32_t writesBefore = b.host.Calls(ECallback::kPortWrite);
    b.host.FailCalls(c.fails, host::FourCC("STOP"), c.cancels);
    if (c.written) {
      unlock();
      EXPECT_EQ(ch.channels[0]->Sample(0, 0), want) << c.what;
      // Three refusals and the write that succeeds make 4 calls.
      EXPECT_EQ(b.host.Calls(ECallback::kPortWrite) - writesBefore, c.cancels + 1) << c.what;
    } else {
      EXPECT_THROW(unlock(), XCancel) << c.what;
      EXPECT_EQ(ch.channels[0]->Sample(0, 0), Pattern(0, 0, 0, c.depth)) << c.what;
      // The conversion case is left out of the count: it ends in XCancel after a single cancel, so
      // a refused conversion is not tried again as a refused write is.
      if (c.cancels > 1) {
        EXPECT_EQ(b.host.Calls(ECallback::kPortWrite) - writesBefore, kWriteBackAttempts) << c.what;
      }
      EXPECT_GT(image.MemorySize(), 1u) << c.what << ": the pixels are kept";
      // Clears the refusals still pending from the 1000, so the next unlock meets a willing host.
      // There is no new lock in between: the pixels must come from the buffer that was kept.
      b.host.FailCalls(c.fails, 0, 0);
      unlock();
      EXPECT_EQ(ch.channels[0]->Sample(0, 0), want) << c.what << ": written from the kept pixels";
    }
    // Back to one for the single channel: the buffer is freed once its pixels are written, whether
    // that took one unlock or two.
    EXPECT_EQ(image.MemorySize(), 1u) << c.what;
    b.host.FailCalls(c.fails, 0, 0);
  }
}

TEST_F(ChannelImage, CopiesNeverDisposeTheOwnerDisposesOnceAndTheLastPortReleasesTheSuite) {
  const std::string suite = "Photoshop ChannelPorts Suite for Plug-ins";
  // Counts the releases of this suite since the host was made, so the expected number grows
  // through the test: 1 after the first part, 2 after the reader.
  auto releases = [&] {
    int32_t n = 0;
    for (const auto& call : b.host.suiteCalls) n += !call.acquire && call.name == suite;
    return n;
  };
  {
    // Made from a rectangle, the port is created by the plug-in and must be disposed by it; made
    // from an existing port, as the copies below are, it is not.
    TChannelPort owner(VRect{0, 0, 8, 8});
    EXPECT_TRUE(owner.Owned());
    EXPECT_EQ(b.host.LivePlugInPorts(), 1);
    {
      std::vector<TChannelPort> copies(3, owner);  // containers hold copies only
      for (const TChannelPort& c : copies) EXPECT_FALSE(c.Owned());
      // Copies do not own the port but do hold the suite: the owner and three copies make 4 uses,
      // and only the last one to go releases it.
      EXPECT_EQ(ChannelPortsSuiteUses(), 4);
    }
    EXPECT_EQ(b.host.LivePlugInPorts(), 1);
    EXPECT_EQ(b.host.Calls(ECallback::kPortDispose), 0);
    EXPECT_EQ(releases(), 0);
  }
  EXPECT_EQ(b.host.LivePlugInPorts(), 0);
  EXPECT_EQ(b.host.Calls(ECallback::kPortDispose), 1);
  EXPECT_EQ(ChannelPortsSuiteUses(), 0);
  EXPECT_EQ(releases(), 1);
  EXPECT_EQ(b.host.SuiteUses(suite), 0);

  // A read image made from a temporary writer keeps working on its ports.
  TChannels ch = MakeChannels(b.host, 2, 8);
  std::unique_ptr<TReadChannelImage> reader;
  {
    TWriteChannelImage writer(ch.ports.data(), ch.ports.data() + 2, 2, 1);
    reader = std::make_unique<TReadChannelImage>(writer);
  }
  // The writer's two uses went with it; these two belong to the reader's own copies of the ports,
  // which keep the suite acquired.
  EXPECT_EQ(ChannelPortsSuiteUses(), 2);
  VRect r{1, 1, 2, 2};
  VPixelLock lock{};
  reader->Lock8(lock, r, false);
  EXPECT_EQ(lock.Bytes()[1], Pattern(1, 1, 1, 8));
  reader->Unlock8(r);
  reader.reset();
  EXPECT_EQ(ChannelPortsSuiteUses(), 0);
  EXPECT_EQ(releases(), 2);

  // A failing create gives its use back; a failing acquire counts none.
  b.host.FailCalls(ECallback::kPortNew, host::FourCC("Parm"));
  // Here the suite is acquired before the port is created, so the constructor has a use to give
  // back when creation fails.
  EXPECT_THROW(TChannelPort(VRect{0, 0, 8, 8}), suites::generic_exception);
  EXPECT_EQ(ChannelPortsSuiteUses(), 0);
  b.host.FailCalls(ECallback::kAcquireSuite, host::FourCC("Parm"));
  EXPECT_THROW(TChannelPort(ch.ports[0]), suites::generic_exception);
  EXPECT_EQ(ChannelPortsSuiteUses(), 0);
}

TEST_F(ChannelImage, BoundsAreTheIntersectionOfAllPortsAndTileSizeComesFromTheHost) {
  host::PIChannelPort ports[] = {b.host.NewChannel({0, 0, 40, 60}, 8, {16, 32}).Port(),
                                 b.host.NewChannel({5, -4, 50, 55}, 8, {64, 64}).Port()};
  TWriteChannelImage writer(ports, ports + 2, 1, 1);  // holds the suite for the raw-handle form
  // The largest top and left with the smallest bottom and right: max(0, 5), max(0, -4), min(40,
  // 50), min(60, 55) gives {5, 0, 40, 55}.
  EXPECT_EQ(ChannelPortsBounds(ports, ports + 2), (VRect{5, 0, 40, 55}));
  EXPECT_EQ(static_cast<const VRect&>(writer), (VRect{5, 0, 40, 55}));
  int32_t grids = b.host.Calls(ECallback::kPortTilingGrid);
  // The two ports have different tiles, and the first port's size is the one expected.
  EXPECT_EQ(writer.TileSize(), (VPoint{16, 32}));
  EXPECT_EQ(writer.TileSize(), (VPoint{16, 32}));
  EXPECT_EQ(b.host.Calls(ECallback::kPortTilingGrid), grids + 2);  // asked each time
  TReadChannelImage reader(writer);
  // Counted again after the reader is built, so a query made during construction does not matter;
  // only later calls must stay off the host.
  grids = b.host.Calls(ECallback::kPortTilingGrid);
  EXPECT_EQ(reader.TileSize(), (VPoint{16, 32}));
  EXPECT_EQ(b.host.Calls(ECallback::kPortTilingGrid), grids);  // cached
  std::unique_ptr<IAreaIterator> cells = reader.NewRectIterator({0, 0, 20, 40});
  ASSERT_TRUE(cells->Next());
  EXPECT_EQ(static_cast<const VRect&>(*cells), (VRect{0, 0, 16, 32}));
  // A copy of the reader's ports, so destroying it leaves the reader usable.
  std::vector<TChannelPort> held(reader.Ports());
  DestroyChannelPorts(held);
  EXPECT_TRUE(held.empty());
  // The storage must be given back too, which clearing the vector alone would not do.
  EXPECT_EQ(held.capacity(), 0u);
}

TEST_F(ChannelImage, MoreChannelsThanPortsIsRefusedBeforeAnyLock) {
  TChannels ch = MakeChannels(b.host, 3, 8);
  struct Case {
    const char* name;
    int32_t ports, channels;
  } cases[] = {{"one port, three channels", 1, 3},
               {"three ports, four channels", 3, 4},
               {"three ports, no channel", 3, 0}};
  for (const Case& c : cases) {
    const host::PIChannelPort* first = ch.ports.data();
    EXPECT_THROW(TReadChannelImage(first, first + c.ports, c.channels, 3), std::invalid_argument)
        << c.name;
    EXPECT_THROW(TWriteChannelImage(first, first + c.ports, c.channels, 3), std::invalid_argument)
        << c.name;
    // A refused constructor must leave no use of the suite behind.
    EXPECT_EQ(ChannelPortsSuiteUses(), 0) << c.name;
  }
  // Fewer channels than ports reads the first ones only, as the indexed
  // colour images do.
  TReadChannelImage one(ch.ports.data(), ch.ports.data() + 3, 1, 1);
  VRect r{0, 0, 2, 2};
  VPixelLock lock{};
  one.Lock8(lock, r, false);
  // With one channel, sample 1 is the next column of plane 0, which is 3. Stepping by the number
  // of ports would put plane 1 there, which is 61.
  EXPECT_EQ(lock.Bytes()[1], uint8_t(Pattern(0, 0, 1, 8)));
  one.Unlock8(r);
}

}  // namespace
