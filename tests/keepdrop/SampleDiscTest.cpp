// The disc sampler over a mini host document whose colour is a known
// function of the pixel.
#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "keepdrop/SampleDisc.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using keepdroptest::DocumentColour;
using keepdroptest::TAreaHost;

// One row of sampled pixels: row v, columns first..last.
struct TSpan {
  // Both ends are inclusive: {18, 29, 31} is three pixels of row 18, and first == last is a single
  // pixel.
  int32_t v, first, last;
};

// What a sample of these spans must hold in a document of the host's kind.
TKeepDropColour Expected(const std::vector<TSpan>& spans, const TAreaHost& b, TKeepDropPoint point) {
  // Adds the pixels one at a time through AddPixel, as a slow reference for SampleDisc, and then
  // appends the one point by hand.
  TKeepDropColour c;
  for (const TSpan& s : spans)
    for (int32_t h = s.first; h <= s.last; ++h) {
      // Slots past DocumentChannelCount stay zero; they matter because ExpectSame compares the
      // unused channels too.
      uint16_t value[4] = {};
      for (int32_t ch = 0; ch < DocumentChannelCount; ++ch)
        value[ch] = DocumentColour(ch, s.v, h, b.host.document.depth);
      c.AddPixel(value);
    }
  c.points.push_back(point);
  return c;
}

void ExpectSame(const TKeepDropColour& got, const TKeepDropColour& want, const char* name) {
  EXPECT_EQ(got.count, want.count) << name;
  EXPECT_EQ(got.points, want.points) << name;
  for (int c = 0; c < TKeepDropColour::kChannels; ++c) {
    EXPECT_EQ(got.sums[c], want.sums[c]) << name << " channel " << c;
    EXPECT_EQ(got.ranges[c], want.ranges[c]) << name << " channel " << c;
    EXPECT_EQ(got.mean[c], want.mean[c]) << name << " channel " << c;
  }
}

TEST(SampleDisc, HoldsTheIntegerDiscClippedToTheDocumentAndTheClippedCentre) {
  struct Case {
    const char* name;
    int32_t v, h;
    double radius;
    // A pixel belongs when dv² + dh² < radius². For radius 2.5 the bound is 6.25: two rows off the
    // centre 4 + 1 fits but 4 + 4 does not, hence 29..31 in row 18; one row off 1 + 4 still fits,
    // hence 28..32 in row 19.
    std::vector<TSpan> spans;
    // Middle of the disc's bounding box after clipping, in integer division. The box runs from
    // floor(centre - radius) to ceil(centre + radius), end excluded: 17..23 around row 20 gives
    // 20, while -3..3 around row 0 is clipped to 0..3 and gives 1.
    TKeepDropPoint point;
  } cases[] = {
      {"100 %: rows of 3, 5, 5, 5, 3", 20, 30, 2.5,
       {{18, 29, 31}, {19, 28, 32}, {20, 28, 32}, {21, 28, 32}, {22, 29, 31}}, {20, 30}},
      {"800 %: the one pixel", 20, 30, 0.3125, {{20, 30, 30}}, {20, 30}},
      {"200 %: radius 1.25 keeps the plus", 5, 6, 1.25, {{4, 6, 6}, {5, 5, 7}, {6, 6, 6}}, {5, 6}},
      // {-3, -3, 3, 3} clipped to {0, 0, 3, 3}: its centre, not the pointer.
      {"top-left corner", 0, 0, 2.5, {{0, 0, 2}, {1, 0, 2}, {2, 0, 1}}, {1, 1}},
      // {36, 66, 42, 72} clipped to {36, 66, 40, 70}.
      {"bottom-right corner", 39, 69, 2.5, {{37, 68, 69}, {38, 67, 69}, {39, 67, 69}}, {38, 68}},
      {"centre above the document", -2, 30, 2.5, {{0, 29, 31}}, {0, 30}},
      // {-5, -5, 1, 1} clipped to the pixel (0, 0), which lies outside the disc.
      {"diagonal beyond the corner: a point, no pixels", -2, -2, 2.5, {}, {0, 0}},
  };
  for (int32_t depth : {8, 16}) {
    for (int32_t mode : {host::plugInModeRGBColor, host::plugInModeGrayScale, host::plugInModeCMYKColor}) {
      const int32_t m = depth == 16 ? (mode == host::plugInModeRGBColor   ? host::plugInModeRGB48
                                       : mode == host::plugInModeGrayScale ? host::plugInModeGray16
                                                                           : host::plugInModeCMYK64)
                                    : mode;
      TAreaHost b(40, 70, depth, m);
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", mode " << m << ", depth " << depth);
        TKeepDropColour got;
        got.points.push_back({99, 99});  // the result starts afresh
        SampleDisc(got, c.v, c.h, c.radius);
        // A box that meets the document without a pixel inside the disc still yields its point, so
        // this case wants count 0 and one point, unlike a box that misses the document altogether.
        TKeepDropColour want = c.spans.empty() ? TKeepDropColour() : Expected(c.spans, b, c.point);
        if (c.spans.empty()) want.points.push_back(c.point);
        ExpectSame(got, want, c.name);
        for (int ch = DocumentChannelCount; ch < TKeepDropColour::kChannels; ++ch)
          EXPECT_EQ(got.sums[ch], 0u) << "unused slot " << ch;
      }
    }
  }
}

TEST(SampleDisc, WideDiscsEqualAddingEachPixelInTurn) {
  const struct {
    int32_t v, h;
    // Radius 9 is a whole number, so pixels at exactly that distance must stay out. Radius 200
    // takes in the whole document, whose farthest corner is at 20² + 35² = 1625, far below 40000.
    double radius;
  } cases[] = {{20, 35, 14.5}, {3, 60, 30.2}, {39, 0, 9}, {20, 35, 200}};
  for (int32_t depth : {8, 16}) {
    TAreaHost b(40, 70, depth, depth == 16 ? host::plugInModeRGB48 : host::plugInModeRGBColor);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", depth " << depth);
      // Squared distances are integers, so comparing them with the rounded-up square is exact:
      // 14.5² = 210.25 becomes 211, and d² < 211 admits 210 just as d² < 210.25 does.
      const int64_t limit = int64_t(std::ceil(c.radius * c.radius));
      std::vector<TSpan> spans;
      for (int32_t v = 0; v < 40; ++v)
        for (int32_t h = 0; h < 70; ++h)
          if (int64_t(c.v - v) * (c.v - v) + int64_t(c.h - h) * (c.h - h) < limit &&
              v >= std::floor(c.v - c.radius) && v < std::ceil(c.v + c.radius) &&
              h >= std::floor(c.h - c.radius) && h < std::ceil(c.h + c.radius))
            spans.push_back({v, h, h});
      // The same clipped box as SampleDisc's point needs. For {39, 0, 9} the rows are 30..40 and
      // the columns 0..9, so the point is (35, 4).
      const int32_t top = std::max(0, int32_t(std::floor(c.v - c.radius))),
                    bottom = std::min(40, int32_t(std::ceil(c.v + c.radius)));
      const int32_t left = std::max(0, int32_t(std::floor(c.h - c.radius))),
                    right = std::min(70, int32_t(std::ceil(c.h + c.radius)));
      TKeepDropColour got;
      SampleDisc(got, c.v, c.h, c.radius);
      ExpectSame(got, Expected(spans, b, {(top + bottom) / 2, (left + right) / 2}), "wide disc");
    }
  }
}

TEST(SampleDisc, APointWhollyOutsideGivesAnEmptyEntryWithoutPoint) {
  TAreaHost b(40, 70);
  // The first, third and fourth points miss by the least amount: row -3 gives a box ending at
  // ceil(-0.5) = 0, and column 73 one starting at floor(70.5) = 70, both empty after clipping. The
  // last has squared distances that do not fit 32 bits.
  for (VPoint p : {VPoint{-3, -3}, VPoint{-10, 30}, VPoint{20, 73}, VPoint{43, 75},
                   VPoint{-2000000000, 2000000000}}) {
    TKeepDropColour got;
    // A result that already holds a pixel shows that the early way out clears it as well.
    const uint16_t one[4] = {1, 2, 3, 0};
    got.AddPixel(one);
    SampleDisc(got, p.v, p.h, 2.5);
    EXPECT_EQ(got.count, 0u) << p.v << ", " << p.h;
    EXPECT_TRUE(got.points.empty()) << p.v << ", " << p.h;
  }
}

class TPointerView : public FMagnifiedView {};

TEST(SampleUnderPointer, TheDiscKeepsItsScreenSizeAtEveryZoom) {
  TAreaHost b(40, 70);
  TSizedDocument doc({40, 70});
  TPointerView view;
  TFakeViewWindow window(view);
  view.SetDocument(&doc);
  struct Case {
    double zoom;
    VShortPoint viewPoint;
    uint32_t pixels;
    // Both the radius and the pointer are divided by the zoom. At 800 % the view point (165, 247)
    // falls in pixel (20, 30) and the radius is 0.3125. At 50 % the radius is 5: of the 9 x 9
    // square each corner loses (4, 4), (3, 4) and (4, 3), which leaves 81 - 12 = 69.
    TKeepDropPoint point;
  } cases[] = {
      {1.0, {20, 30}, 21, {20, 30}},
      {8.0, {20 * 8 + 5, 30 * 8 + 7}, 1, {20, 30}},  // inside the zoomed pixel
      {2.0, {10, 12}, 5, {5, 6}},                   // radius 1.25
      {0.5, {10, 15}, 69, {20, 30}},                // radius 5: 81 minus the corners
  };
  for (const Case& c : cases) {
    view.SetZoom(c.zoom, false);
    // SampleUnderPointer takes no view or position, so the test sets the tool's static state
    // directly instead of sending an event.
    FTool::sView = &view;
    FTool::sPoint = c.viewPoint;
    TKeepDropColour got;
    SampleUnderPointer(got, 2.5);
    EXPECT_EQ(got.count, c.pixels) << "zoom " << c.zoom;
    EXPECT_EQ(got.points, std::vector<TKeepDropPoint>{c.point}) << "zoom " << c.zoom;
  }
  // Sets up the case without a view, and also keeps the static from pointing at the local view
  // after the test returns.
  FTool::sView = nullptr;
  TKeepDropColour got;
  got.points.push_back({1, 1});
  SampleUnderPointer(got, 2.5);
  EXPECT_EQ(got.count, 0u) << "no view";
  EXPECT_TRUE(got.points.empty()) << "no view";
}

}  // namespace
