// The operators' exact values in both depths: the one-list scores, the
// reference colour's boxes, the both-lists projections and ramp points, the
// decontaminated colours and the restore blend.
#include "keepdrop/KeepDropOperators.h"
#include "tests/keepdrop/KeepDropOpFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace keepdroptest;

namespace {

using K = EKeepDropOpKind;
using Pixel = std::vector<uint16_t>;

// One pixel through a fresh operator of the kind, at (v, h) of the
// document: the output pixel (the size of `current`).
template <class D>
Pixel RunOp(K kind, const Pixel& current, const Pixel& source, VPoint at = {0, 0}) {
  using S = typename D::Sample;
  // The channel count follows the source pixel alone. A current pixel of four samples against a
  // source of three therefore carries its mask as the extra last sample, while a current pixel of
  // one sample is the mask by itself. The count is set before the operator is built, and tests
  // that construct an operator directly set it by hand first.
  KeepDropChannelCount = int32_t(source.size());
  std::unique_ptr<TKeepDropImpOf<D>> op;
  if constexpr (D::kDeep)
    op = BuildSKeepDropOp(kind);
  else
    op = BuildKeepDropOp(kind);
  // A rectangle of one pixel, half open in v and h, so Begin and End cover just the position under
  // test and the area tests can aim at a single point.
  const VRect rect{at.v, at.h, at.v + 1, at.h + 1};
  op->Begin(rect);
  // The pixels are narrowed to the depth's sample type here, so 8-bit callers must stay within 0
  // to 255; 256 would arrive as 0.
  std::vector<S> out(current.size()), cur(current.begin(), current.end()), src(source.begin(), source.end());
  op->Apply(out.data(), cur.data(), src.data());
  op->End(rect);
  return Pixel(out.begin(), out.end());
}
Pixel Run8(K kind, const Pixel& current, const Pixel& source, VPoint at = {0, 0}) {
  return RunOp<TKeepDropDepth8>(kind, current, source, at);
}
Pixel Run16(K kind, const Pixel& current, const Pixel& source, VPoint at = {0, 0}) {
  return RunOp<TKeepDropDepth16>(kind, current, source, at);
}

// Turns 8-bit colours into the matching 16-bit ones, such as 200 to 25600. It does not map full to
// full: 255 becomes 32640, not 32768, so masks are not passed through it. Values from 512 up would
// wrap.
Pixel Times128(Pixel p) {
  for (uint16_t& s : p) s = uint16_t(s * 128);
  return p;
}

// ---------------------------------------------------------------------------
// One list.

TEST(KeepDropOneList, ScoresFollowTheDistanceToTheNearestColour) {
  TOpRun run;
  AddColour(*KeepColours, {100, 100, 100});
  AddColour(*DropColours, {100, 100, 100});
  // The expected scores fit a ramp that is linear in the distance, not in d2. For keep, d2 300 is
  // a distance of about 17.3 between about 12.3 (d2 152) and 86.2 (d2 7434), and 5.0 / 73.9 x 255
  // is about 17.2, stored as 17. Linear in d2 would give only 5. The value 254 at d2 7433 shows
  // that the fraction is cut off, not rounded.
  struct {
    Pixel pixel;
    uint32_t d2, keepScore, dropScore;
  } rows[] = {
      {{100, 100, 100}, 0, 0, 0},
      {{110, 110, 110}, 300, 17, 18},
      // Just past keep's lower threshold the ramp starts at 0; drop (lo 31,
      // hi 223) is already 1 in and full before d2 7434.
      {{112, 102, 102}, 152, 0, 1},
      {{186, 106, 101}, 7433, 254, 255},  // keep's last ramp value
      {{183, 123, 104}, 7434, 255, 255},  // d2 >= 7434 is full for keep
      {{0, 255, 0}, 44025, 255, 255},
  };
  KeepDropChannelCount = 3;
  TKeepPresentOp keep;
  TDropPresentOp drop;
  // Both operators are used directly here, so Begin has to be called by hand before the scores are
  // read.
  keep.Begin({0, 0, 1, 1});
  drop.Begin({0, 0, 1, 1});
  for (const auto& row : rows) {
    const uint8_t p[3] = {uint8_t(row.pixel[0]), uint8_t(row.pixel[1]), uint8_t(row.pixel[2])};
    EXPECT_EQ(keep.NearestDistance2(p), row.d2) << row.pixel[0];
    EXPECT_EQ(keep.Score(p), row.keepScore) << row.pixel[0];
    EXPECT_EQ(drop.Score(p), row.dropScore) << row.pixel[0];
    // Keep opacity is the complement, drop opacity the score; full current mask in erase.
    EXPECT_EQ(Run8(K::kKeepPresent, {255}, row.pixel), Pixel{uint16_t(255 - row.keepScore)}) << row.pixel[0];
    EXPECT_EQ(Run8(K::kDropPresent, {255}, row.pixel), Pixel{uint16_t(row.dropScore)}) << row.pixel[0];
  }
  // The new opacity is 255 - 17 = 238. Erase takes the smaller of 100 and 238, and restore below
  // takes the larger, so the same pixel shows both ways of combining with the current mask.
  EXPECT_EQ(Run8(K::kKeepPresent, {100}, {110, 110, 110}), Pixel{100});  // erase keeps the smaller
  SetToolMode(kRestoreMode);
  EXPECT_EQ(Run8(K::kKeepPresent, {100}, {110, 110, 110}), Pixel{238});
}

TEST(KeepDropOneList, SixteenBitDifferencesAreDividedBy128TowardZeroBeforeSquaring) {
  TOpRun run(16);
  AddColour(*KeepColours, {12800, 12800, 12800});
  struct {
    Pixel pixel;
    uint16_t opacity;
  } rows[] = {
      {{14080, 14080, 14080}, 32768 - 2210},  // each difference / 128 is 10: d2 300, score 2210
      {{14090, 14090, 14090}, 32768 - 2210},  // -1290 / 128 is -10 toward zero (floor would give -11)
      {{12800, 12800, 12800}, 32768},         // full opacity
      {{0, 32768, 0}, 0},
  };
  // The colour is 100 x 128 in each channel, so these rows repeat 8-bit cases with a full value of
  // 32768. The 14090 row must match the 14080 row exactly, as both differences come down to 10 in
  // size.
  for (const auto& row : rows)
    EXPECT_EQ(Run16(K::kKeepPresent, {32768}, row.pixel), Pixel{row.opacity}) << row.pixel[0];
}

TEST(KeepDropOneList, HighlightedPixelsOfTheSideScoreZeroWhateverTheirColour) {
  for (int32_t depth : {8, 16}) {
    TOpRun run(depth);
    const uint16_t far = depth == 16 ? 32768 : 255;
    // Black in both lists against a white pixel puts every unpainted position far beyond the
    // full-score distance, so a score of zero can only come from the painted area.
    AddColour(*KeepColours, {0, 0, 0});
    AddColour(*DropColours, {0, 0, 0});
    PaintRect(GetKeepArea(), {0, 0, 10, 10}, true);
    // The rectangle spans v 20 to 30 and h 30 to 40. The point (25, 35) lies inside it but (35,
    // 25) does not, so swapping v and h would make the test fail.
    PaintRect(GetDropArea(), {20, 30, 30, 40}, true);
    const Pixel white{far, far, far};
    auto run1 = [&](K kind, const Pixel& cur, VPoint at) {
      return depth == 16 ? Run16(kind, cur, white, at) : Run8(kind, cur, white, at);
    };
    // A zero score means opposite things on the two sides: full opacity for a keep highlight, and
    // zero opacity for a drop highlight below.
    EXPECT_EQ(run1(K::kKeepPresent, {far}, {5, 5}), Pixel{far}) << depth;
    EXPECT_EQ(run1(K::kKeepPresent, {far}, {15, 15}), Pixel{0}) << depth;  // not highlighted: far
    EXPECT_EQ(run1(K::kDropPresent, {far}, {25, 35}), Pixel{0}) << depth;
    EXPECT_EQ(run1(K::kDropPresent, {far}, {15, 15}), Pixel{far}) << depth;
  }
}

// ---------------------------------------------------------------------------
// No list.

void SampleReference(std::initializer_list<uint16_t> values) {
  for (uint16_t x : values) {
    // The same value goes into the three colour channels, which is why the box checks can expect
    // identical edges in each of them. The fourth sample is zero.
    const uint16_t pixel[4] = {x, x, x, 0};
    ReferenceColour->AddPixel(pixel);
  }
}

// The upper edges include one extra unit, because a sample of 105 occupies 105 up to 106: in erase
// the core runs from 95 - 19.09 = 75.91 to 106 + 19.09 = 125.09. The lower soft edge would fall
// below zero and stops at 0. Restore uses slightly wider margins than erase.
TEST(KeepDropNoList, BoxesAroundTheReferenceAndTheirValuesInEraseAndRestore) {
  struct {
    int32_t mode;
    double coreLow, coreHigh, softLow, softHigh;
    uint16_t at100, at150, at220;
  } rows[] = {
      {kEraseMode, 75.91, 125.09, 0.0, 215.44, 0, 70, 255},
      {kRestoreMode, 75.44, 125.56, 0.0, 215.91, 255, 186, 0},
  };
  for (const auto& row : rows) {
    // The single sample has a range narrower than 10 on both sides: the same boxes.
    for (auto samples : {std::initializer_list<uint16_t>{95, 100, 105}, std::initializer_list<uint16_t>{100}}) {
      TOpRun run;
      SampleReference(samples);
      SetToolMode(row.mode);
      // The boxes and the restore flag are read straight after construction, without Begin, so the
      // reference samples, the mode and the channel count must all be in place before the operator
      // is created.
      KeepDropChannelCount = 3;
      TNonePresentOp op;
      EXPECT_EQ(op.restore, row.mode == kRestoreMode);
      for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(op.coreBox[c].low, row.coreLow, 0.005) << row.mode;
        EXPECT_NEAR(op.coreBox[c].high, row.coreHigh, 0.005) << row.mode;
        EXPECT_NEAR(op.softBox[c].low, row.softLow, 0.005) << row.mode;
        EXPECT_NEAR(op.softBox[c].high, row.softHigh, 0.005) << row.mode;
      }
      // Only the first channel leaves the core, which shows that one channel is enough to decide
      // the class. In erase, 150 gives (150 - 125.09) / (215.44 - 125.09) = 0.2757, and 255 times
      // that rounds to 70. In restore the wider box gives 69, and 255 - 69 = 186.
      const uint8_t p100[3] = {100, 100, 100}, p150[3] = {150, 100, 100}, p220[3] = {220, 100, 100};
      EXPECT_EQ(op.Classify(p100), 0);
      EXPECT_EQ(op.Classify(p150), 1);
      EXPECT_EQ(op.Classify(p220), 2);
      EXPECT_EQ(op.NewValue(p100), row.at100) << row.mode;
      EXPECT_EQ(op.NewValue(p150), row.at150) << row.mode;
      EXPECT_EQ(op.NewValue(p220), row.at220) << row.mode;
      // A full current mask passes the erase values; restore takes the larger.
      const uint16_t current = row.mode == kEraseMode ? 255 : 0;
      EXPECT_EQ(Run8(K::kNonePresent, {current}, {150, 100, 100}), Pixel{row.at150}) << row.mode;
    }
  }
}

// The value by the boxes' words, channel by channel in doubles.
uint16_t BoxValue(const TNonePresentOp& op, const uint8_t* x, int32_t channels) {
  // The class is the worst over the channels: 0 inside all cores, 1 between core and soft box, 2
  // outside a soft box. Once one channel sets it to 2 it stays there, and the fraction gathered in
  // f is ignored.
  int32_t cls = 0;
  double f = 0;
  for (int32_t c = 0; c < channels; ++c) {
    const TKeepDropBox& k = op.coreBox[c];
    const TKeepDropBox& s = op.softBox[c];
    if (x[c] < s.low || x[c] >= s.high) cls = 2;
    if (x[c] < k.low || x[c] >= k.high) {
      cls = std::max(cls, 1);
      // The divisors cannot be zero. A sample that is below the core but not below the soft box
      // proves that k.low is greater than s.low, and the upper side works the same way. This
      // matters for equal thresholds, where the two boxes may meet.
      if (x[c] >= s.low && x[c] < s.high)
        f = std::max(f, x[c] < k.low ? (k.low - x[c]) / (k.low - s.low) : (x[c] - k.high) / (s.high - k.high));
    }
  }
  if (cls == 0) return op.core;
  if (cls == 2) return uint16_t(255 - op.core);
  // Rounds half up, then restore takes the complement, so the value rises with the distance from
  // the core in erase and falls with it in restore.
  const int32_t v = int32_t(std::floor(255 * f + 0.5));
  return uint16_t(op.restore ? 255 - v : v);
}

TEST(KeepDropNoList, PrecomputedChannelCodesGiveTheBoxesValueForEveryPixel) {
  // The fixed seed makes each run test the same pixels, so a failure can be repeated.
  std::mt19937 random(3);
  for (int32_t mode : {kEraseMode, kRestoreMode}) {
    for (auto thresholds : {std::pair{32, 224}, std::pair{100, 100}, std::pair{0, 255}}) {
      TOpRun run;
      SampleReference({60, 90, 140});
      SetToolMode(mode);
      SetThresholds(thresholds.first, thresholds.second);
      KeepDropChannelCount = 3;
      TNonePresentOp op;
      for (int32_t i = 0; i < 20000; ++i) {
        const uint8_t p[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        // The assertion ends the test at the first mismatch, which keeps a broken table from
        // printing thousands of failures.
        ASSERT_EQ(op.NewValue(p), BoxValue(op, p, 3))
            << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " mode " << mode;
      }
    }
  }
}

TEST(KeepDropNoList, SixteenBitBoxesScaleTheMarginsBy128) {
  // These are the 8-bit samples 95, 100 and 105 times 128, and 19200 is 150 x 128. The two middle
  // values add up to 32939 rather than 32768, because each mode has its own margins and restore is
  // not the exact complement of erase.
  struct {
    int32_t mode;
    uint16_t current, at12800, at19200, at28200;
  } rows[] = {{kEraseMode, 32768, 0, 9215, 32768}, {kRestoreMode, 0, 32768, 23724, 0}};
  for (const auto& row : rows) {
    TOpRun run(16);
    SampleReference({12160, 12800, 13440});
    SetToolMode(row.mode);
    EXPECT_EQ(Run16(K::kNonePresent, {row.current}, {12800, 12800, 12800}), Pixel{row.at12800}) << row.mode;
    EXPECT_EQ(Run16(K::kNonePresent, {row.current}, {19200, 12800, 12800}), Pixel{row.at19200}) << row.mode;
    EXPECT_EQ(Run16(K::kNonePresent, {row.current}, {28200, 12800, 12800}), Pixel{row.at28200}) << row.mode;
  }
}

TEST(KeepDropNoList, SixteenBitWhiteReferenceErasesWhite) {
  TOpRun run(16);
  SampleReference({32768});
  // 32768 is a sample of its own: white lies inside the box, not past its top.
  EXPECT_EQ(Run16(K::kNonePresent, {32768}, {32768, 32768, 32768}), Pixel{0});
  EXPECT_EQ(Run16(K::kNonePresent, {32768}, {32000, 32768, 32768}), Pixel{0});
  EXPECT_EQ(Run16(K::kNonePresent, {32768}, {0, 0, 0}), Pixel{32768});
  KeepDropChannelCount = 3;
  TSNonePresentOp op;
  // The upper edge is exclusive, so it has to be one past the largest sample for 32768 to count as
  // inside.
  EXPECT_EQ(op.coreBox[0].high, 32769.0);
}

// ---------------------------------------------------------------------------
// Both lists.

TEST(KeepDropBothLists, RampPointsOfTheThresholds) {
  // Positions run from 0 at the drop colour to 65536 at the keep colour, and the thresholds are
  // mirrored onto them: lo is (255 - high) / 255 x 65536 rounded down, hi is (255 - low) / 255 x
  // 65536 rounded up. For 32 and 224 that is 31 / 255 and 223 / 255, giving 7967 and 57312. Equal
  // thresholds still leave hi one above lo. The scale is 65280 x 65536 / (hi - lo) rounded down.
  struct {
    int32_t low, high, lo, hi;
    uint32_t scale;
  } rows[] = {{32, 224, 7967, 57312, 86699}, {100, 100, 39835, 39836, 0}, {200, 200, 14135, 14136, 0},
              {0, 255, 0, 65536, 65280}};
  for (const auto& row : rows) {
    const TRampPoints r = KeepDropRampPoints(row.low, row.high);
    EXPECT_EQ(r.lo, row.lo) << row.low << "-" << row.high;
    EXPECT_EQ(r.hi, row.hi) << row.low << "-" << row.high;
    // A zero in the table means that the scale of that row is not compared.
    if (row.scale) {
      EXPECT_EQ(r.scale, row.scale) << row.low << "-" << row.high;
    }
  }
}

TEST(KeepDropBothLists, PositionsAndOpacitiesAlongTheDropToKeepSegment) {
  TOpRun run;
  AddColour(*KeepColours, {200, 50, 50});
  AddColour(*DropColours, {50, 50, 200});
  // The segment from drop to keep is (150, 0, -150), with a squared length of 45000. The last
  // pixel lies (100, 0, -100) from the drop colour, so its position is 30000 / 45000 of 65536, cut
  // to 43690. Its opacity is (43690 - 7967) x 86699 / 2^24, about 184.6, rounded to 185.
  struct {
    Pixel pixel;
    int32_t v;
    uint16_t opacity;
  } rows[] = {{{200, 50, 50}, 65536, 255},
              {{50, 50, 200}, 0, 0},
              {{125, 50, 125}, 32767, 128},  // the midpoint: below 32768, the best keep projection
              {{150, 50, 100}, 43690, 185}};
  KeepDropChannelCount = 3;
  TKeepAndDropPresentOp op;
  op.Begin({0, 0, 1, 1});
  EXPECT_EQ(op.lo, 7967);
  EXPECT_EQ(op.hi, 57312);
  EXPECT_EQ(op.scale, 86699u);
  for (const auto& row : rows) {
    const uint8_t p[3] = {uint8_t(row.pixel[0]), uint8_t(row.pixel[1]), uint8_t(row.pixel[2])};
    EXPECT_EQ(op.Position(p), row.v) << row.pixel[0];
    EXPECT_EQ(Run8(K::kKeepAndDropPresent, {255}, row.pixel), Pixel{row.opacity}) << row.pixel[0];
  }
  // On the segment to this second keep colour the midpoint projects to 24750 / 77000, about 0.32.
  // That is below the 0.5 of the first keep colour, so the opacity does not change.
  AddColour(*KeepColours, {220, 200, 40});
  EXPECT_EQ(Run8(K::kKeepAndDropPresent, {255}, {125, 50, 125}), Pixel{128});
}

TEST(KeepDropBothLists, EqualKeepAndDropColoursDropEveryPixel) {
  TOpRun run;
  AddColour(*KeepColours, {100, 100, 100});
  AddColour(*DropColours, {100, 100, 100});
  // With both ends equal the segment has no length and gives no direction to project on. The
  // expected result is zero opacity even for the shared colour itself.
  for (const Pixel& p : {Pixel{100, 100, 100}, Pixel{0, 0, 0}, Pixel{255, 255, 255}, Pixel{90, 200, 10}})
    EXPECT_EQ(Run8(K::kKeepAndDropPresent, {255}, p), Pixel{0}) << p[0];
}

TEST(KeepDropBothLists, AreasDecideBeforeColoursAndKeepWinsWhereBothArePainted) {
  for (int32_t depth : {8, 16}) {
    TOpRun run(depth);
    const uint16_t full = depth == 16 ? 32768 : 255;
    AddColour(*KeepColours, {0, 0, 0});
    AddColour(*DropColours, {full, full, full});
    PaintRect(GetKeepArea(), {0, 0, 10, 10}, true);
    // The two rectangles overlap from 5 to 10 in both directions, which is where (7, 7) lies. The
    // colours passed below contradict the painted area, so an answer taken from the colours would
    // be wrong.
    PaintRect(GetDropArea(), {5, 5, 20, 20}, true);
    auto at = [&](VPoint p, const Pixel& colour) {
      return depth == 16 ? Run16(K::kKeepAndDropPresent, {full}, colour, p)
                         : Run8(K::kKeepAndDropPresent, {full}, colour, p);
    };
    const Pixel white{full, full, full}, black{0, 0, 0};
    EXPECT_EQ(at({2, 2}, white), Pixel{full}) << depth;   // keep area, drop-like colour
    EXPECT_EQ(at({7, 7}, white), Pixel{full}) << depth;   // both areas
    EXPECT_EQ(at({15, 15}, black), Pixel{0}) << depth;    // drop area, keep-like colour
    EXPECT_EQ(at({30, 40}, black), Pixel{full}) << depth;  // neither: the colours
  }
}

TEST(KeepDropBothLists, SixteenBitProjectionsDivideEachTermTowardZero) {
  TOpRun run(16);
  AddColour(*KeepColours, {25600, 6400, 6400});
  AddColour(*DropColours, {6400, 6400, 25600});
  struct {
    Pixel pixel;
    uint16_t opacity;
  } rows[] = {
      {{16000, 6400, 16000}, 16384},
      {{25600, 6400, 6400}, 32768},  // at the keep end: full, not 255 x 128
      {{6400, 6400, 25600}, 0},
      // Negative terms not divisible by 128: >> 7 would give 20608 and 9088.
      {{22442, 6490, 18661}, 20736},
      {{10190, 6435, 16614}, 9216},
  };
  // The partial opacities are whole 8-bit steps times 128: 16384 is 128 x 128, 20736 is 162 x 128
  // and 9216 is 72 x 128. A floor division in the projections would lower the last two by one
  // step.
  for (const auto& row : rows)
    EXPECT_EQ(Run16(K::kKeepAndDropPresent, {32768}, row.pixel), Pixel{row.opacity}) << row.pixel[0];
}

// ---------------------------------------------------------------------------
// Decontamination.

TEST(KeepDropDecontaminate, ColoursMoveTowardTheKeepColourByTheBackgroundShare) {
  // The share comes from the position on the segment, not from the ramped opacity. The pixel (150,
  // 50, 100) is one third away from keep, so its first channel moves by 150 / 3 = 50 to 200,
  // although its opacity is 185. As positions are cut down, the share is slightly over a third,
  // and the last channel's -50.002 rounds down to -51, giving 49. In 16 bits the moves are
  // multiples of 128: 20000 gains 43 x 128 to reach 25504.
  struct {
    int32_t depth;
    Pixel pixel, colour;
    uint16_t opacity;
  } rows[] = {
      {8, {125, 50, 125}, {200, 50, 49}, 128},  // the last channel rounds toward minus infinity
      {8, {150, 50, 100}, {200, 50, 49}, 185},
      {8, {60, 50, 190}, {60, 50, 190}, 0},  // opacity 0: colour unchanged
      {8, {200, 50, 50}, {200, 50, 50}, 255},
      {16, {16000, 6400, 16000}, {25600, 6400, 6272}, 16384},
      {16, {20000, 6400, 12000}, {25504, 6400, 6368}, 25472},
      {16, {22442, 6490, 18661}, {30122, 6490, 10853}, 20736},
      {16, {25600, 6400, 6400}, {25600, 6400, 6400}, 32768},
  };
  for (const auto& row : rows) {
    TOpRun run(row.depth);
    const bool deep = row.depth == 16;
    AddColourOf(*KeepColours, deep ? Times128({200, 50, 50}) : Pixel{200, 50, 50});
    AddColourOf(*DropColours, deep ? Times128({50, 50, 200}) : Pixel{50, 50, 200});
    const uint16_t full = deep ? 32768 : 255;
    // The current colour is black, so any colour in the output must come from the source pixel.
    // The full mask lets the new opacity through the erase unchanged.
    const Pixel current{0, 0, 0, full};
    Pixel expected = row.colour;
    expected.push_back(row.opacity);
    const Pixel out = deep ? Run16(K::kKeepAndDropPresentDecontaminate, current, row.pixel)
                           : Run8(K::kKeepAndDropPresentDecontaminate, current, row.pixel);
    EXPECT_EQ(out, expected) << row.depth << ": " << row.pixel[0] << "," << row.pixel[1] << "," << row.pixel[2];
  }
}

TEST(KeepDropDecontaminate, HighlightedPixelsKeepTheirColourAndTakeTheirMaskUncombined) {
  for (int32_t depth : {8, 16}) {
    TOpRun run(depth);
    const uint16_t full = depth == 16 ? 32768 : 255;
    AddColour(*KeepColours, {full, 0, 0});
    AddColour(*DropColours, {0, 0, full});
    PaintRect(GetKeepArea(), {0, 0, 10, 10}, true);
    PaintRect(GetDropArea(), {20, 30, 30, 40}, true);
    const Pixel colour{7, 8, 9};
    // The mask is 85 in 8 bits and 10922 in 16 bits. Combining by the smaller value would leave
    // that in the keep area, where the full opacity is expected instead.
    const Pixel current{1, 2, 3, uint16_t(full / 3)};  // lower: erase would keep it
    auto at = [&](VPoint p) {
      return depth == 16 ? Run16(K::kKeepAndDropPresentDecontaminate, current, colour, p)
                         : Run8(K::kKeepAndDropPresentDecontaminate, current, colour, p);
    };
    EXPECT_EQ(at({5, 5}), (Pixel{7, 8, 9, full})) << depth;
    EXPECT_EQ(at({25, 35}), (Pixel{7, 8, 9, 0})) << depth;
  }
}

TEST(KeepDropDecontaminate, ManyIdenticalKeepColoursCorrectLikeOne) {
  // 140 keep colours of (255, 0, 0): 32-bit direction sums would wrap.
  Pixel single, many;
  for (int32_t count : {1, 140}) {
    TOpRun run;
    for (int32_t i = 0; i < count; ++i) AddColour(*KeepColours, {255, 0, 0});
    AddColour(*DropColours, {0, 0, 255});
    (count == 1 ? single : many) = Run8(K::kKeepAndDropPresentDecontaminate, {0, 0, 0, 255}, {250, 0, 5});
  }
  // The pixel is about 5 short of the keep colour in the first and last channels. By the same
  // downward rounding the last channel would move by -6 from 5, so the result has to stop at 0 and
  // not wrap to 255.
  EXPECT_EQ(single, (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(many, single);
}

// ---------------------------------------------------------------------------
// Colour restoration.

TEST(KeepDropRestoreColour, BlendMovesFromTheCurrentColourTowardTheSource) {
  // The rows fit a blend weight of (newMask - mask) / (full - mask), the part of the missing
  // opacity that is regained. From 10 toward 200 with 128 over 0, the move is 190 x 128 / 255 =
  // 95.4, giving 105. A mask of 100 raised to 255 has weight 1 and lands on the source exactly.
  struct {
    int32_t current, source, newMask, mask, full, expected;
  } rows[] = {
      {10, 200, 128, 0, 255, 105}, {20, 100, 128, 0, 255, 60}, {30, 50, 128, 0, 255, 40},
      {10, 200, 255, 100, 255, 200},  // restored to full: the source colour exactly
      {0, 1, 128, 0, 255, 1},         // the rounding term decides: 128 / 255 alone truncates to 0
      {1280, 25600, 16384, 0, 32768, 13440},
      {0, 1, 16384, 0, 32768, 1},     // the same in 16 bits
      {12800, 100, 32768, 16384, 32768, 100},
  };
  for (const auto& row : rows)
    EXPECT_EQ(RestoreBlend(row.current, row.source, row.newMask, row.mask, row.full), row.expected)
        << row.current << " " << row.source << " " << row.newMask << " " << row.mask;
}

TEST(KeepDropRestoreColour, WrapperBlendsOnlyWhereTheOpacityRises) {
  {
  // The inner block ends the 8-bit fixture before the 16-bit one is created, since the colour
  // lists and the tool mode are reached through shared names. The colours and the mode are then
  // set again for the second fixture.
  TOpRun run;
  AddColour(*KeepColours, {200, 50, 50});
  AddColour(*DropColours, {50, 50, 200});
  SetToolMode(kRestoreMode);
  // New mask 128 over 0: a blend of 128 / 255 toward the source.
  EXPECT_EQ(Run8(K::kRestoreColourKeepAndDropPresent, {10, 20, 30, 0}, {125, 50, 125}), (Pixel{68, 35, 78, 128}));
  // Each Run8 call builds a new operator, so changing the mode between calls takes effect on the
  // next one.
  SetToolMode(kEraseMode);
  // Erase takes the smaller mask: nothing rises, the colour stays.
  EXPECT_EQ(Run8(K::kRestoreColourKeepAndDropPresent, {10, 20, 30, 200}, {125, 50, 125}), (Pixel{10, 20, 30, 128}));
  // The one-list wrapper: full opacity restores the source colour.
  SetToolMode(kRestoreMode);
  EXPECT_EQ(Run8(K::kRestoreColourKeepPresent, {10, 20, 30, 100}, {200, 50, 50}), (Pixel{200, 50, 50, 255}));
  }
  TOpRun deep(16);
  AddColour(*KeepColours, {25600, 6400, 6400});
  AddColour(*DropColours, {6400, 6400, 25600});
  SetToolMode(kRestoreMode);
  EXPECT_EQ(Run16(K::kRestoreColourKeepPresent, {1280, 2560, 3840, 0}, {25600, 6400, 6400}),
            (Pixel{25600, 6400, 6400, 32768}));
}

}  // namespace
