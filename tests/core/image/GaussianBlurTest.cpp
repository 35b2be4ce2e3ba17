/*
 * Pins the blur of one-channel images to exact bytes, with no tolerance. The kernel tests compare
 * radius and weights with fixed tables; the blur tests write a packed pixel vector into a tiled
 * image, blur it in place, read it back and compare it with a plain scalar computation. Those
 * references take their kernel from BlurRadius and BuildKernel themselves, so they check clamping,
 * truncation and clipping but would follow a wrong kernel; the tables and the hand-computed
 * impulse cover that. Lane width and band size are settings that outlast a blur call, so a test
 * that changes one puts it back.
 */
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "core/image/GaussianBlur.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// The radius is the distance, rounded down, at which the normal density reaches 1/510. For sigma 1
// that is sqrt(2 ln(510 / 2.5066)) = 3.26, so 3. A wide bell is also a low one: at 203.4 the peak
// is barely above 1/510 and the radius shrinks to 4, at 204 the peak is below it and the radius is
// 0. Zero and negative sigmas give 0 too.
TEST(BlurKernels, RadiusIsWhereTheDensityFallsTo1Over510) {
  struct Case {
    double sigma;
    int32_t radius;
  } cases[] = {{0.2, 0}, {0.5, 1}, {0.7, 2}, {1, 3}, {2, 6}, {3.75, 10}, {10, 24},
               {203.4, 4}, {204, 0}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(BlurRadius(c.sigma), c.radius) << "sigma " << c.sigma;
}

// The same table in both builds: the weights come from double arithmetic
// that SSE2 carries out identically under either compiler.
TEST(BlurKernels, WeightsMatchTheGoldenTableAndSumTo2To24) {
  struct Case {
    double sigma;
    std::vector<uint32_t> weights;
  } cases[] = {
      // The excess unit comes off the first of the two smallest residuals.
      {0.5, {1786890, 13203435, 1786891}},
      {0.7, {161398, 3446437, 9561545, 3446438, 161398}},
      // The missing unit goes to the first of the two largest residuals.
      {1, {74374, 906064, 4060694, 6694953, 4060694, 906063, 74374}},
      {1.5, {127749, 605238, 1838549, 3581005, 4472134, 3581005, 1838549, 605238, 127749}},
      {2, {37215, 147189, 453373, 1087586, 2031879, 2956366, 3350001, 2956366, 2031878, 1087586,
           453373, 147189, 37215}},
      {3.3, {49391, 107802, 214650, 389898, 646088, 976680, 1346892, 1694467, 1944703, 2036073,
             1944703, 1694467, 1346892, 976680, 646088, 389898, 214650, 107803, 49391}},
      {10, {38115,  48212,  60377,  74859,  91891,  111676, 134370, 160068, 188784, 220435,
            254831, 291664, 330498, 370777, 411826, 452868, 493045, 531446, 567137, 599203,
            626783, 649109, 665541, 675600, 678986, 675600, 665541, 649109, 626783, 599203,
            567137, 531446, 493045, 452868, 411826, 370777, 330498, 291664, 254831, 220435,
            188784, 160068, 134370, 111676, 91891,  74859,  60377,  48212,  38115}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sigma " << c.sigma);
    // A kernel has 2 x radius + 1 weights with the centre at index radius: sigma 2 has radius 6
    // and 13 weights.
    const std::vector<uint32_t> weights = BuildKernel(c.sigma, BlurRadius(c.sigma));
    EXPECT_EQ(weights, c.weights);
    // The sum must be exact, since the blur divides by it with a shift of 24. The 64-bit start
    // value makes accumulate add in 64 bits, so a wrong table cannot wrap round to the right
    // total.
    EXPECT_EQ(std::accumulate(weights.begin(), weights.end(), uint64_t(0)), uint64_t(1) << 24);
    // Mirror images of each other but for the remainder's single units.
    for (size_t i = 0; i < weights.size(); ++i)
      EXPECT_LE(std::max(weights[i], weights[weights.size() - 1 - i]) -
                    std::min(weights[i], weights[weights.size() - 1 - i]),
                1u)
          << i;
  }
}

class Blur : public testing::Test {
 protected:
  // Tile storage is allocated through the host. As a fixture member it outlives the images, which
  // are locals of the test bodies.
  TBoundHost bound;

  // A one-channel image over bounds with small tiles, so that rows cross tiles.
  static std::vector<uint8_t> Read(TBufferImage& image) {
    // An image is also its own bounds rectangle; the cast copies just that part. With one channel
    // and no padding, the row step is the width.
    XRect b = static_cast<XRect&>(image);
    std::vector<uint8_t> pixels(size_t(b.Height()) * size_t(b.Width()));
    ReadImageArea8(image, b, VPixelLock{pixels.data(), 1, b.Width()});
    return pixels;
  }
  // Expects Height x Width bytes in row order. The vector is taken by value because the lock holds
  // a pointer to mutable data, which then points into a private copy.
  static void Write(TBufferImage& image, std::vector<uint8_t> pixels) {
    XRect b = static_cast<XRect&>(image);
    WriteImageArea8(image, b, VPixelLock{pixels.data(), 1, b.Width()});
  }
};

// The formulas as they stand, over a plain array: horizontal pass over the
// clamped rows, then the vertical one, both truncating.
std::vector<uint8_t> ReferenceBlur(const std::vector<uint8_t>& pixels, const XRect& bounds,
                                   const XRect& rect, double sigma) {
  // rect must already lie within bounds, because out is indexed without a check; callers clip it
  // first.
  const int32_t r = BlurRadius(sigma);
  const std::vector<uint32_t> w = BuildKernel(sigma, r);
  // Takes image coordinates and repeats the nearest edge pixel for those outside. With bounds
  // starting at row 3, row 1 reads row 3, which is row 0 of the vector.
  auto at = [&](int32_t v, int32_t h) {
    v = std::clamp(v, bounds.top, bounds.bottom - 1);
    h = std::clamp(h, bounds.left, bounds.right - 1);
    return uint32_t(pixels[size_t(v - bounds.top) * size_t(bounds.Width()) + size_t(h - bounds.left)]);
  };
  // Truncating to a byte here, between the passes, is part of the expected result; carrying the
  // fraction into the vertical pass would give other bytes. The sum fits 32 bits, as the weights
  // total 2^24 and 255 x 2^24 = 4278190080 is below 2^32.
  auto horizontal = [&](int32_t v, int32_t x) {
    uint32_t sum = 0;
    for (int32_t i = 0; i <= 2 * r; ++i) sum += w[size_t(i)] * at(v, x - r + i);
    return sum >> 24;
  };
  // Starting from a copy keeps the pixels outside rect as they were. The sums read from pixels,
  // not from out, so no blurred value feeds a later one.
  std::vector<uint8_t> out = pixels;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) {
      uint32_t sum = 0;
      for (int32_t i = 0; i <= 2 * r; ++i) sum += w[size_t(i)] * horizontal(y - r + i, x);
      out[size_t(y - bounds.top) * size_t(bounds.Width()) + size_t(x - bounds.left)] = uint8_t(sum >> 24);
    }
  return out;
}

TEST_F(Blur, ImpulseGivesTheHandComputedValues) {
  TBufferImage image(1, 1, VRect{0, 0, 5, 5}, 64, 64);
  std::vector<uint8_t> pixels(25, 0);
  // Index 12 is row 2, column 2, the centre. Sigma 0.5 has radius 1, so only the 3 x 3 block
  // around it can change.
  pixels[12] = 255;
  Write(image, pixels);
  GaussianBlur8(image, VRect{0, 0, 5, 5}, 0.5);
  // Horizontal: 1786891 x 255 >> 24 = 27, 13203435 x 255 >> 24 = 200; then
  // vertically 13203435 x 200 >> 24 = 157, 1786891 x 200 >> 24 = 21,
  // 13203435 x 27 >> 24 = 21 and 1786891 x 27 >> 24 = 2.
  const std::vector<uint8_t> expected = {0, 0, 0,  0,   0,  0, 2, 21, 2, 0, 0, 21, 157,
                                         21, 0, 0, 2, 21, 2,  0, 0, 0,  0, 0, 0};
  // The expected bytes add up to 249 rather than 255: truncating after each pass loses the rest.
  EXPECT_EQ(Read(image), expected);
}

TEST_F(Blur, MatchesTheFormulasOverTilesEdgesAndASubRectangle) {
  std::mt19937 random(11);
  const XRect bounds(3, 5, 45, 110);  // wide enough for whole blocks of either lane width
  struct Case {
    double sigma;
    // The rectangles cover the whole image, an inner part, a strip along the left edge to the
    // right one at the top, one reaching past the bounds, and a small one at the bottom edge.
    XRect rect;
  } cases[] = {{1, bounds}, {2, XRect(10, 20, 30, 40)}, {0.7, XRect(3, 5, 9, 110)},
               {3.3, XRect(0, 0, 100, 100)}, {2, XRect(40, 58, 45, 62)}};
  // Every lane width the processor offers gives the formulas' bytes.
  for (const bool wide : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sigma " << c.sigma << " rect " << c.rect.top << ","
                                    << c.rect.left << "," << c.rect.bottom << "," << c.rect.right
                                    << (wide ? " wide lanes" : " narrow lanes"));
    const bool before = AllowWideBlurLanes(wide);
    TBufferImage image(1, 1, bounds, 16, 16);
    std::vector<uint8_t> pixels(size_t(bounds.Height() * bounds.Width()));
    for (uint8_t& p : pixels) p = uint8_t(random());
    Write(image, pixels);
    GaussianBlur8(image, c.rect, c.sigma);
    AllowWideBlurLanes(before);
    // The reference gets the clipped rectangle while the blur got the unclipped one, so this also
    // checks that the blur clips for itself.
    EXPECT_EQ(Read(image), ReferenceBlur(pixels, bounds, IntersectRects(c.rect, bounds), c.sigma));
  }
}

// The same formulas with the pass across done once for every row, so that
// large radii over many images stay quick.
std::vector<uint8_t> TwoPassReference(const std::vector<uint8_t>& pixels, const XRect& bounds,
                                      const XRect& rect, double sigma) {
  const int32_t r = BlurRadius(sigma);
  const std::vector<uint32_t> w = BuildKernel(sigma, r);
  const int32_t width = bounds.Width();
  // Holds the truncated horizontal result for every image row, because the vertical pass reaches
  // up to r rows beyond rect. At sigma 10 the kernel has 49 weights, so a pixel costs about 98
  // products instead of the more than 2401 that ReferenceBlur needs.
  std::vector<uint8_t> across(pixels.size());
  for (int32_t v = 0; v < bounds.Height(); ++v)
    for (int32_t h = 0; h < width; ++h) {
      uint32_t sum = 0;
      for (int32_t i = 0; i <= 2 * r; ++i)
        sum += w[size_t(i)] * pixels[size_t(v) * size_t(width) + size_t(std::clamp(h - r + i, 0, width - 1))];
      across[size_t(v) * size_t(width) + size_t(h)] = uint8_t(sum >> 24);
    }
  std::vector<uint8_t> out = pixels;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) {
      uint32_t sum = 0;
      for (int32_t i = 0; i <= 2 * r; ++i) {
        // Clamping the row after the horizontal pass gives the same bytes as clamping before it,
        // since a row beyond the edge is a repeat of the edge row. Clamping is in image
        // coordinates; subtracting top then gives the vector's row.
        const int32_t v = std::clamp(y - r + i, bounds.top, bounds.bottom - 1) - bounds.top;
        sum += w[size_t(i)] * across[size_t(v) * size_t(width) + size_t(x - bounds.left)];
      }
      out[size_t(y - bounds.top) * size_t(width) + size_t(x - bounds.left)] = uint8_t(sum >> 24);
    }
  return out;
}

// Random images, tile sizes, bands of rows and lane widths against the
// formulas: images narrower or shorter than the kernel, bands of one row up
// to the whole image, and the smallest and a large radius.
TEST_F(Blur, EveryLaneWidthAndBandMatchesTheFormulasOnRandomImages) {
  std::mt19937 random(29);
  const double sigmas[] = {0.5, 0.8, 1.7, 3.75, 10.0};
  for (int32_t trial = 0; trial < 60; ++trial) {
    const double sigma = sigmas[trial % 5];
    // Sizes start at 1, and the 49 weights of sigma 10 are often longer than a side of the image.
    const int32_t height = 1 + int32_t(random() % 70), width = 1 + int32_t(random() % 90);
    const int32_t tile = int32_t(8 << (random() % 4));
    const int32_t band = int32_t(random() % 4 == 0 ? 0 : 1 + random() % 40);
    const int32_t lanes = 128 << (random() % 3);
    // Shifts the image off the tile grid so that its edge tiles are cut. The offsets stay at 0 or
    // above, as images with bounds below 0 are refused.
    const int32_t top = int32_t(random() % 9), left = int32_t(random() % 9);
    const XRect image(top, left, top + height, left + width);
    // The corner is a pixel of the image, so bottom - t and right - l are at least 1: the
    // remainders below never divide by zero, and rect is never empty and never leaves the image.
    const int32_t t = image.top + int32_t(random() % uint32_t(height));
    const int32_t l = image.left + int32_t(random() % uint32_t(width));
    const XRect rect = random() % 2 ? image
                                    : XRect(t, l, t + 1 + int32_t(random() % uint32_t(image.bottom - t)),
                                            l + 1 + int32_t(random() % uint32_t(image.right - l)));
    SCOPED_TRACE(testing::Message() << "trial " << trial << " sigma " << sigma << " size " << height << "x"
                                    << width << " tile " << tile << " band " << band
                                    << " lanes " << lanes);
    TBufferImage buffer(1, 1, image, tile, tile);
    std::vector<uint8_t> pixels(size_t(height) * size_t(width));
    for (uint8_t& p : pixels) p = uint8_t(random());
    Write(buffer, pixels);
    const int32_t lanesBefore = LimitBlurLanes(lanes);
    const int32_t bandBefore = SetBlurBandRows(band);
    GaussianBlur8(buffer, rect, sigma);
    // Both settings go back before the comparison, because a failing ASSERT_EQ returns from the
    // test at once and would leave them changed for later tests.
    SetBlurBandRows(bandBefore);
    LimitBlurLanes(lanesBefore);
    ASSERT_EQ(Read(buffer), TwoPassReference(pixels, image, rect, sigma));
  }
}

TEST_F(Blur, MirroredImageBlursToTheMirroredResultWithASymmetricKernel) {
  std::mt19937 random(3);
  const XRect bounds(0, 0, 30, 41);
  // These two sigmas have kernels that are equal from both ends. Sigma 1 would not do: its
  // remainder unit makes one weight 906064 and its mirror 906063, which can tip a truncated sum.
  for (double sigma : {1.5, 10.0}) {
    SCOPED_TRACE(sigma);
    std::vector<uint8_t> pixels(30 * 41), mirrored(30 * 41), flipped(30 * 41);
    for (uint8_t& p : pixels) p = uint8_t(random());
    for (int32_t v = 0; v < 30; ++v)
      for (int32_t h = 0; h < 41; ++h) {
        // Column 0 goes to column 40, and below row 0 goes to row 29. Tiles of 16 cut 41 columns
        // into 16, 16 and 9, so a pixel and its mirror image sit at different places in their
        // tiles.
        mirrored[size_t(v * 41 + 40 - h)] = pixels[size_t(v * 41 + h)];
        flipped[size_t((29 - v) * 41 + h)] = pixels[size_t(v * 41 + h)];
      }
    TBufferImage a(1, 1, bounds, 16, 16), b(1, 1, bounds, 16, 16), c(1, 1, bounds, 16, 16);
    Write(a, pixels);
    Write(b, mirrored);
    Write(c, flipped);
    for (TBufferImage* image : {&a, &b, &c}) GaussianBlur8(*image, bounds, sigma);
    const std::vector<uint8_t> ra = Read(a), rb = Read(b), rc = Read(c);
    for (int32_t v = 0; v < 30; ++v)
      for (int32_t h = 0; h < 41; ++h) {
        ASSERT_EQ(ra[size_t(v * 41 + h)], rb[size_t(v * 41 + 40 - h)]) << v << "," << h;
        ASSERT_EQ(ra[size_t(v * 41 + h)], rc[size_t((29 - v) * 41 + h)]) << v << "," << h;
      }
  }
}

// A uniform image survives only if the weights total exactly 2^24 and edges repeat their pixels.
// One unit short, 255 x (2^24 - 1) >> 24 would give 254; zeros beyond the edge would darken the
// border.
TEST_F(Blur, UniformImageKeepsItsValueAlsoAtItsEdgesAndSmallSigmaChangesNothing) {
  for (uint8_t value : {uint8_t(0), uint8_t(1), uint8_t(128), uint8_t(255)}) {
    SCOPED_TRACE(int(value));
    TBufferImage image(1, 1, VRect{0, 0, 20, 33}, 16, 16);
    Write(image, std::vector<uint8_t>(20 * 33, value));
    GaussianBlur8(image, VRect{0, 0, 20, 33}, 2.0);
    EXPECT_EQ(Read(image), std::vector<uint8_t>(20 * 33, value));
  }
  std::mt19937 random(8);
  TBufferImage image(1, 1, VRect{0, 0, 8, 8}, 16, 16);
  std::vector<uint8_t> pixels(64);
  for (uint8_t& p : pixels) p = uint8_t(random());
  Write(image, pixels);
  // Neither call may change a pixel: sigma 0.2 has radius 0, and the second rectangle lies wholly
  // outside the 8 x 8 image.
  GaussianBlur8(image, VRect{0, 0, 8, 8}, 0.2);
  GaussianBlur8(image, VRect{20, 20, 30, 30}, 2.0);
  EXPECT_EQ(Read(image), pixels);
}

// The blur's row buffers hold one byte a pixel: a wider image is refused
// before a row is read, and keeps its pixels.
TEST_F(Blur, ImageWithMoreThanOneChannelIsRefusedUntouched) {
  for (int32_t channels : {3, 4}) {
    SCOPED_TRACE(channels);
    TBufferImage image(channels, 3, VRect{0, 0, 6, 40}, 16, 16);
    std::vector<uint8_t> pixels(size_t(6 * 40 * channels));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    WriteImageArea8(image, image, VPixelLock{pixels.data(), channels, 40 * channels});
    // Sigma 2 over the whole image would blur a one-channel image, so the channel count is what
    // causes the throw.
    EXPECT_THROW(GaussianBlur8(image, image, 2.0), std::invalid_argument);
    std::vector<uint8_t> back(pixels.size());
    ReadImageArea8(image, image, VPixelLock{back.data(), channels, 40 * channels});
    EXPECT_EQ(back, pixels);
  }
}

}  // namespace
