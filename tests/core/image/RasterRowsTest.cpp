/*
 * Compares the row and pixel operations, which work through blocks of samples, with one-sample
 * formulas or with the same sums computed in wider integers. Input tables run through whole value
 * ranges where that is affordable; elsewhere fixed seeds give repeatable data with widths chosen
 * to leave a tail after the blocks. The operations write into their destination, so tests that
 * need the old values keep a copy and refill or copy it before the next run. Guard samples and row
 * padding show writes outside the requested area. Later tests cover copying, filling, edge
 * replication and the search for uniform areas with small hand-checked arrays.
 */
#include "core/image/RasterBuffer.h"
#include "core/image/RasterRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The formulas computed wide, as written, to show that the 32-bit forms
// neither overflow nor drift.
uint32_t Screen8Wide(uint64_t d, uint64_t s) { return uint32_t((((255 - s) * d + 255 * s + 127) * 65793) >> 24); }
// The mask weighs the destination: 255 keeps d and 0 gives s. Multiplying by 65793 and shifting by
// 24 divides by 255, and the 127 rounds to nearest. For d 10, s 200, m 128 the sum is 25400 + 1280
// + 127 = 26807, which gives 105.
uint32_t Blend8Wide(uint64_t d, uint64_t s, uint64_t m) {
  return uint32_t((((255 - m) * s + m * d + 127) * 65793) >> 24);
}
// Full is 32768 here, so the division is a shift by 15, and 16384 is half of the divisor for
// rounding.
uint32_t Screen16Wide(uint64_t d, uint64_t s) { return uint32_t(((32768 - s) * d + 32768 * s + 16384) >> 15); }

// Runs body at each lane width of the composite (the wide one only where the
// processor has it), the width named in failures.
template <class Body>
void AtEachLaneWidth(Body body) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide lanes" : "narrow lanes");
    // The call returns the previous setting, which is kept so that the switch does not leak into
    // tests that run later.
    const bool before = AllowWideRowLanes(wide);
    body();
    // A fatal assertion in the body returns from the body alone, so the setting is still restored
    // and the other width still runs.
    AllowWideRowLanes(before);
  }
}

TEST(RowFormulas, SixteenBitLaneDivisionEqualsTheWideFormula) {
  // 255 * 255 = 65025 is the largest product of two 8-bit samples and fits 16 bits, so the whole
  // range can be tried.
  for (uint32_t x = 0; x <= 255 * 255; ++x)
    if (Div255RoundedLanes(uint16_t(x)) != Div255Rounded(x)) FAIL() << x;
  EXPECT_EQ(Div255Rounded(255 * 255), 255u);
  EXPECT_EQ(Div32768Rounded(32768u * 32768u), 32768u);
}

TEST(RowFormulas, ScreenRowsMatchTheFormulaForEveryEightBitPair) {
  AtEachLaneWidth([] {
    std::vector<uint8_t> d(256 * 256), s(256 * 256);
    // The row number is the destination and the column number the source, so one 256 by 256 area
    // holds each pair once.
    for (int i = 0; i < 256 * 256; ++i) d[i] = uint8_t(i >> 8), s[i] = uint8_t(i);
    ScreenRows8({d.data(), 256}, 256, 256, {s.data(), 256});
    for (int i = 0; i < 256 * 256; ++i)
      ASSERT_EQ(d[i], Screen8Wide(i >> 8, i & 255)) << "d " << (i >> 8) << " s " << (i & 255);
  });
  // Full on either side stays full and a source of 0 changes nothing. For 128 and 128 the sum is
  // 127 * 128 + 255 * 128 + 127 = 49023, and dividing by 255 gives 192.
  struct Case {
    uint8_t d, s, out;
  } cases[] = {{255, 17, 255}, {0, 255, 255}, {128, 128, 192}, {100, 50, 130}, {77, 0, 77}};
  for (const Case& c : cases) EXPECT_EQ(ScreenSample<TDepth8Traits>(c.d, c.s), c.out) << int(c.d) << "," << int(c.s);
}

TEST(RowFormulas, BlendByMaskMatchesTheFormulaForEveryTriple) {
  // One row per (d, s) pair, the mask running over all 256 values.
  const int rows = 256 * 256;
  // Each of the three arrays takes 65536 * 256 bytes, 16 MiB, which is the price of covering all
  // triples in one call.
  std::vector<uint8_t> d(rows * 256), s(rows * 256), m(rows * 256);
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < 256; ++i) d[r * 256 + i] = uint8_t(r >> 8), s[r * 256 + i] = uint8_t(r), m[r * 256 + i] = uint8_t(i);
  BlendByMask8({d.data(), 1, 256}, {s.data(), 1, 256}, rows, 256, {m.data(), 256});
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(d[r * 256 + i], Blend8Wide(r >> 8, r & 255, i)) << "d " << (r >> 8) << " s " << (r & 255) << " m " << i;
  EXPECT_EQ(BlendByMaskSample8(10, 200, 255), 10);
  EXPECT_EQ(BlendByMaskSample8(10, 200, 0), 200);
  EXPECT_EQ(BlendByMaskSample8(10, 200, 128), 105);
}

TEST(RowFormulas, DivisionBySmallEqualsIntegerDivisionOverTheCompositeRange) {
  // The top of the range is 255 * 255 plus the largest rounding term, 255 / 2 = 127. Negative
  // numerators must truncate toward zero as integer division does: -7 / 2 is -3, not -4.
  for (int32_t c = 1; c <= 255; ++c)
    for (int32_t x = -255 * 255; x <= 255 * 255 + 127; ++x)
      if (DivideBySmall(x, c) != x / c) FAIL() << x << " / " << c;
}

TEST(RowFormulas, CompositeByCoverageMatchesIntegerFormula) {
  const uint8_t pairs[][2] = {{10, 200}, {0, 255}, {255, 0}, {255, 255}, {1, 254}, {128, 127}};
  AtEachLaneWidth([&] {
    for (const auto& p : pairs) {
      std::vector<uint8_t> d(256 * 256, p[0]), s(256 * 256, p[1]), a(256 * 256), c(256 * 256);
      // Weight runs down the rows and coverage along the columns, so one call meets each
      // combination of the two for a given pair of samples.
      for (int i = 0; i < 256 * 256; ++i) a[i] = uint8_t(i >> 8), c[i] = uint8_t(i);
      CompositeByCoverage8({d.data(), 1, 256}, {s.data(), 1, 256}, 256, 256, {a.data(), 256}, {c.data(), 256});
      for (int i = 0; i < 256 * 256; ++i) {
        int32_t ai = i >> 8, ci = i & 255;
        if (ai > ci) continue;  // the weight never exceeds the coverage
        // Zero coverage keeps the destination, which also avoids dividing by zero. Otherwise ci /
        // 2 rounds the quotient: weight 100, coverage 200, d 10 and s 200 give (20000 + 1000 +
        // 100) / 200 = 105.
        int32_t want = ci == 0 ? p[0] : ((ci - ai) * p[1] + ai * p[0] + ci / 2) / ci;
        ASSERT_EQ(d[i], want) << "d " << int(p[0]) << " s " << int(p[1]) << " a " << ai << " c " << ci;
      }
    }
  });
  EXPECT_EQ(CompositeSample8(10, 200, 0, 255), 200);
  EXPECT_EQ(CompositeSample8(10, 200, 255, 255), 10);
  EXPECT_EQ(CompositeSample8(10, 200, 100, 200), 105);
  EXPECT_EQ(CompositeSample8(10, 200, 0, 0), 10);
}

// Weight 1 reaches every numerator c / 2 .. 255 * c + c / 2 that a weight up
// to the coverage can give, so the quotient is checked for every one, in
// whole rows (the vector blocks) for every coverage, at each lane width.
TEST(RowFormulas, CompositeByCoverageMatchesIntegerFormulaForEveryNumerator) {
  std::vector<uint8_t> d(256 * 256), s(256 * 256), a(256 * 256), c(256 * 256);
  AtEachLaneWidth([&] {
    for (int32_t ci = 1; ci <= 255; ++ci)
      for (int32_t ai : {1, ci}) {
        // The destination is filled again on each pass because the call below overwrites it.
        for (int i = 0; i < 256 * 256; ++i) d[i] = uint8_t(i >> 8), s[i] = uint8_t(i), a[i] = uint8_t(ai), c[i] = uint8_t(ci);
        CompositeByCoverage8({d.data(), 1, 256}, {s.data(), 1, 256}, 256, 256, {a.data(), 256}, {c.data(), 256});
        for (int i = 0; i < 256 * 256; ++i) {
          int32_t di = i >> 8, si = i & 255;
          int32_t want = ((ci - ai) * si + ai * di + ci / 2) / ci;
          ASSERT_EQ(d[i], want) << "d " << di << " s " << si << " a " << ai << " c " << ci;
        }
      }
  });
}

// Blocks that are all of one kind take short ways (no coverage, full weight,
// no weight, full coverage); each kind, and blocks mixing them, in one and
// four channels over whole blocks of either width and a tail, must give the
// sample formula's bytes.
TEST(PixelOperations, CompositeBlocksOfEveryKindMatchTheSampleFormula) {
  struct Case {
    const char* name;
    // The weight is made from the coverage already chosen for the pixel and a random number; in
    // each case below it stays at or under that coverage. The mixed case takes r % (c + 1u), at
    // most c, and the divisor cannot be zero.
    uint8_t (*weight)(uint8_t c, uint32_t r);
    // The coverage depends on the pixel's index as well, so that zero and full values can be
    // scattered inside a block.
    uint8_t (*coverage)(int32_t i, uint32_t r);
  } cases[] = {
      {"no coverage", [](uint8_t, uint32_t) { return uint8_t(0); }, [](int32_t, uint32_t) { return uint8_t(0); }},
      {"full weight", [](uint8_t c, uint32_t) { return c; }, [](int32_t, uint32_t r) { return uint8_t(r); }},
      {"no weight", [](uint8_t, uint32_t) { return uint8_t(0); },
       [](int32_t i, uint32_t r) { return uint8_t(i % 5 == 0 ? 0 : r); }},
      {"full coverage", [](uint8_t, uint32_t r) { return uint8_t(r); }, [](int32_t, uint32_t) { return uint8_t(255); }},
      {"full coverage and weight", [](uint8_t, uint32_t) { return uint8_t(255); },
       [](int32_t, uint32_t) { return uint8_t(255); }},
      {"mixed", [](uint8_t c, uint32_t r) { return uint8_t(r % 3 == 0 ? c : r % 3 == 1 ? 0 : r % (c + 1u)); },
       [](int32_t i, uint32_t r) { return uint8_t(i % 7 == 0 ? 0 : i % 7 == 1 ? 255 : r); }},
  };
  const int32_t columns = 75, rows = 2;  // two blocks of 32 pixels and a tail
  for (const Case& k : cases)
    for (const int32_t n : {1, 4}) {
      uint32_t seed = 99;
      // Unsigned arithmetic wraps by definition, so the sequence is the same on each run. The
      // shift drops the low bits, which repeat quickly in a generator of this kind.
      auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
      std::vector<uint8_t> d(size_t(rows * columns * n)), s(d.size()), a(size_t(rows * columns)), c(a.size());
      for (auto& v : d) v = uint8_t(next());
      for (auto& v : s) v = uint8_t(next());
      // The order counts: the comma finishes c[i] before the weight function reads it.
      for (size_t i = 0; i < c.size(); ++i) c[i] = k.coverage(int32_t(i), next()), a[i] = k.weight(c[i], next());
      AtEachLaneWidth([&] {
        // Each lane width starts from a fresh copy, since the call writes its result over the
        // destination.
        std::vector<uint8_t> out = d;
        CompositeByCoverage8({out.data(), n, columns * n}, {s.data(), n, columns * n}, rows, columns,
                             {a.data(), columns}, {c.data(), columns});
        for (size_t i = 0; i < out.size(); ++i) {
          // Weight and coverage hold one value per pixel, shared by its channels. With 4 channels,
          // sample 301 belongs to pixel 75, the first of row 1; this works because the rows have
          // no padding.
          const size_t p = i / size_t(n);
          ASSERT_EQ(out[i], CompositeSample8(d[i], s[i], a[p], c[p]))
              << k.name << ", " << n << " channels, sample " << i << " d " << int(d[i]) << " s " << int(s[i])
              << " a " << int(a[p]) << " c " << int(c[p]);
        }
      });
    }
}

// Packed pixels of 1, 3 and 4 channels over widths with and without a tail
// after the blocks of 16 and 32: every sample as its sample formula gives it, a
// weight above its coverage included, and nothing past the columns touched.
TEST(PixelOperations, PackedBlendsMatchTheSampleFormulasInBlocksAndTails) {
  struct Case {
    int32_t channels, columns;
  } cases[] = {{1, 16}, {1, 37}, {1, 70}, {3, 21}, {4, 32}, {4, 19}, {1, 5}};
  // The 5 spare entries at the end of each row are filled with random data too, so a write past
  // the last column shows up as a changed byte.
  const int32_t rows = 3, pad = 5;
  AtEachLaneWidth([&] {
    for (const Case& k : cases) {
      // Image rows and mask rows differ in length: 21 columns of 3 channels give a step of 68,
      // while the mask's step is 26.
      const int32_t step = k.columns * k.channels + pad, maskStep = k.columns + pad;
      std::vector<uint8_t> d(rows * step), s(rows * step), m(rows * maskStep), a(rows * maskStep), c(rows * maskStep);
      uint32_t seed = 12345;
      auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
      for (auto& v : d) v = next();
      for (auto& v : s) v = next();
      for (auto& v : m) v = next();
      for (size_t i = 0; i < c.size(); ++i) {
        c[i] = i % 7 == 0 ? 0 : next();
        // Mostly within the coverage; a few blocks get one weight above it.
        a[i] = i % 29 == 3 ? uint8_t(c[i] + 1 + next() % 50) : uint8_t(c[i] == 0 ? 0 : next() % (c[i] + 1));
      }
      // Both operations write in place, so each gets its own copy and d keeps the old values for
      // the expected results.
      std::vector<uint8_t> blended = d, composited = d;
      BlendByMask8({blended.data(), k.channels, step}, {s.data(), k.channels, step}, rows, k.columns, {m.data(), maskStep});
      CompositeByCoverage8({composited.data(), k.channels, step}, {s.data(), k.channels, step}, rows, k.columns,
                           {a.data(), maskStep}, {c.data(), maskStep});
      for (int32_t v = 0; v < rows; ++v)
        for (int32_t i = 0; i < step; ++i) {
          // For padding bytes the pixel index still falls inside the mask row: with one channel it
          // reaches columns + 4 at most, below the step of columns + 5. The failure message reads
          // a and c at that index.
          const int32_t at = v * step + i, pixel = v * maskStep + i / k.channels;
          const bool inside = i < k.columns * k.channels;
          const uint8_t wantBlend = inside ? BlendByMaskSample8(d[at], s[at], m[pixel]) : d[at];
          const uint8_t wantComposite = inside ? CompositeSample8(d[at], s[at], a[pixel], c[pixel]) : d[at];
          ASSERT_EQ(blended[at], wantBlend) << k.channels << " channels, " << k.columns << " columns, row " << v << " byte " << i;
          ASSERT_EQ(composited[at], wantComposite)
              << k.channels << " channels, " << k.columns << " columns, row " << v << " byte " << i << " a "
              << int(a[pixel]) << " c " << int(c[pixel]);
        }
    }
  });
}

// Whole rows of every 16-bit value against sources at the boundaries and
// beyond full, both ways round: the rows equal the sample formula.
TEST(RowFormulas, SixteenBitScreenRowsMatchTheSampleFormulaForEveryValue) {
  // The values sit around zero, half (16384) and full (32768), then go on past full to the largest
  // 16-bit number.
  const uint16_t others[] = {0, 1, 2, 3, 255, 16383, 16384, 16385, 32767, 32768, 32769, 40000, 65534, 65535};
  std::vector<uint16_t> all(65536);
  for (int i = 0; i < 65536; ++i) all[i] = uint16_t(i);
  AtEachLaneWidth([&] {
    for (uint16_t o : others) {
      // Two copies are needed because both serve as destinations: one holds all values against a
      // fixed source, the other a fixed value against all sources.
      std::vector<uint16_t> fixed(65536, o), asDestination = all, asSource = fixed;
      ScreenRows16({asDestination.data(), 256}, 256, 256, {fixed.data(), 256});
      ScreenRows16({asSource.data(), 256}, 256, 256, {all.data(), 256});
      for (int i = 0; i < 65536; ++i) {
        ASSERT_EQ(asDestination[i], ScreenSample16(uint16_t(i), o)) << "d " << i << " s " << o;
        ASSERT_EQ(asSource[i], ScreenSample16(o, uint16_t(i))) << "d " << o << " s " << i;
      }
    }
  });
}

// Spans of every kind of length and place in areas wider and narrower than
// each lane width: the span's samples take the formula, every other sample
// and the bytes around the area keep theirs (the source is 0 beyond the span
// inside the area, as the spans promise, and not 0 outside it).
template <class T>
void SpansTakeTheFormulaAndNothingElse() {
  struct Case {
    // The span may start left of the area, end right of it or be empty; what lies outside the
    // columns has to be clipped away.
    int32_t columns, begin, end;
  } cases[] = {
      {100, 10, 90}, {100, 0, 100}, {100, 95, 100}, {100, 0, 3},  {100, 40, 41}, {100, -5, 20},
      {100, 80, 130}, {100, 50, 50}, {64, 0, 64},   {65, 1, 64},  {97, 0, 97},   {40, 5, 30},
      {33, 30, 33},  {31, 2, 29},   {20, 3, 5},    {16, 0, 16},  {15, 0, 15},   {3, 1, 2},
  };
  // The guard is wider than a block of 32 samples, so a block that runs over the edge of the area
  // lands in samples that are compared.
  constexpr int32_t kGuard = 40, kRows = 2;
  std::mt19937 random(7);
  // This is an exclusive limit, so 32769 lets the 16-bit samples reach full, 32768.
  const uint32_t top = sizeof(T) == 1 ? 256 : 32769;
  for (const Case& c : cases) {
    // Stamps give a negative offset where the area starts left of the spans' origin.
    const int32_t kOffset = (&c - cases) % 2 ? -9 : 7;
    SCOPED_TRACE(testing::Message() << c.columns << " columns, span " << c.begin << ".." << c.end << " offset "
                                    << kOffset);
    const int32_t step = c.columns + 2 * kGuard;
    std::vector<T> d(size_t(step) * kRows), s(d.size());
    for (T& x : d) x = T(random() % top);
    // Row 1 has the span one column further right.
    std::vector<VSampleSpan> spans;
    for (int32_t v = 0; v < kRows; ++v) {
      // Spans are stored in their own coordinates, area column plus offset. The first case, 10..90
      // with offset 7, is stored as 17..97 and, one column further on, as 18..98 for row 1.
      spans.push_back({c.begin + v + kOffset, c.end + v + kOffset});
      for (int32_t i = -kGuard; i < c.columns + kGuard; ++i) {
        const bool inside = i >= 0 && i < c.columns;
        const bool inSpan = i >= c.begin + v && i < c.end + v;
        // Screening with 0 returns the destination, so a block may run past the span inside the
        // area without effect. In the span and in the guards the source is at least 1.
        s[size_t(v * step + kGuard + i)] = T(inside && !inSpan ? 0 : 1 + random() % (top - 1));
      }
    }
    std::vector<T> want = d;
    for (int32_t v = 0; v < kRows; ++v)
      for (int32_t i = std::max(c.begin + v, 0); i < std::min(c.end + v, c.columns); ++i) {
        T& w = want[size_t(v * step + kGuard + i)];
        w = T(sizeof(T) == 1 ? Screen8Wide(w, s[size_t(v * step + kGuard + i)])
                             : Screen16Wide(w, s[size_t(v * step + kGuard + i)]));
      }
    AtEachLaneWidth([&] {
      std::vector<T> got = d;
      // Both pointers skip the left guard, while the row step spans both guards, so 100 columns
      // give a step of 180.
      const VRasterRows area{got.data() + kGuard, step}, source{s.data() + kGuard, step};
      // The choice is made at compile time, so each sample type is compiled only against the
      // function for its own depth.
      if constexpr (sizeof(T) == 1)
        ScreenSpans8(area, kRows, c.columns, source, spans.data(), kOffset);
      else
        ScreenSpans16(area, kRows, c.columns, source, spans.data(), kOffset);
      EXPECT_EQ(got, want);
    });
  }
}

TEST(RowFormulas, ScreenSpansTakeTheFormulaInTheirSpansOnly) {
  SpansTakeTheFormulaAndNothingElse<uint8_t>();
  SpansTakeTheFormulaAndNothingElse<uint16_t>();
}

TEST(RowFormulas, SixteenBitScreenAndInvertAtTheBoundaries) {
  const uint16_t edges[] = {0, 1, 16383, 16384, 32767, 32768};
  std::vector<uint16_t> d, s;
  // The pairs form a 6 by 6 area with the destination fixed along a row, which is why the call
  // below uses 6 for both step and size.
  for (uint16_t a : edges)
    for (uint16_t b : edges) d.push_back(a), s.push_back(b);
  std::vector<uint16_t> out = d;
  ScreenRows16({out.data(), 6}, 6, 6, {s.data(), 6});
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(out[i], Screen16Wide(d[i], s[i])) << "d " << d[i] << " s " << s[i];
    if (d[i] == 32768 || s[i] == 32768) {
      EXPECT_EQ(out[i], 32768);
    }
    if (s[i] == 0) {
      EXPECT_EQ(out[i], d[i]);
    }
  }
  // Half over half: 16384 * 16384 + 32768 * 16384 + 16384 = 805322752, and shifting right by 15
  // gives 24576, three quarters of full.
  EXPECT_EQ(ScreenSample<TDepth16Traits>(16384, 16384), 24576);

  struct Case {
    // The table follows 32767 - v, held at 0 from 32767 upward, except that 0 maps to full 32768.
    // So 32767 inverted twice becomes 32768, while 1 goes to 32766 and back to 1.
    uint16_t in, out;
  } inverts[] = {{0, 32768}, {1, 32766}, {16383, 16384}, {16384, 16383}, {32767, 0}, {32768, 0}, {40000, 0}};
  for (const Case& c : inverts) {
    uint16_t v = c.in;
    InvertRows16({&v, 1}, 1, 1);
    EXPECT_EQ(v, c.out) << c.in;
  }
  std::vector<uint16_t> all(65536);
  for (int i = 0; i < 65536; ++i) all[i] = uint16_t(i);
  InvertRows16({all.data(), 256}, 256, 256);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(all[i], Invert16(uint16_t(i))) << i;
}

TEST(RowOperations, InvertAndXorTouchOnlyTheGivenBytesOfEachRow) {
  // 3 rows of 4 bytes inside rows of 6: the last 2 bytes of each row stay.
  std::vector<uint8_t> area(18);
  for (int i = 0; i < 18; ++i) area[i] = uint8_t(i * 20);
  std::vector<uint8_t> inverted = area, xored = area;
  InvertRows8({inverted.data(), 6}, 3, 4);
  XorRows8({xored.data(), 6}, 0x5a, 3, 4);
  std::vector<uint16_t> wide(18, 0x1234);
  XorRows16({wide.data(), 6}, 0x00ff, 3, 4);
  for (int i = 0; i < 18; ++i) {
    bool inside = i % 6 < 4;
    EXPECT_EQ(inverted[i], inside ? 255 - area[i] : area[i]) << i;
    EXPECT_EQ(xored[i], inside ? (area[i] ^ 0x5a) : area[i]) << i;
    // XOR with 0x00ff flips the low byte, 0x34 to 0xcb, and leaves the high byte 0x12 alone.
    EXPECT_EQ(wide[i], inside ? 0x12cb : 0x1234) << i;
  }
}

TEST(RowOperations, CopiesAndFillsFollowEachSidesRowStep) {
  std::vector<uint8_t> area(4 * 10), buffer(4 * 3, 0);
  for (int i = 0; i < 40; ++i) area[i] = uint8_t(i);
  // Reading goes from the first argument to the last. Index 12 is row 1, column 2 of the 10-wide
  // area, and the two rows land packed in the 3-wide buffer.
  ReadRows8({area.data() + 12, 10}, 2, 3, {buffer.data(), 3});
  EXPECT_EQ(buffer, (std::vector<uint8_t>{12, 13, 14, 22, 23, 24, 0, 0, 0, 0, 0, 0}));
  // Writing goes the other way, from the last argument into the first: 12, 13, 14 land at index 1
  // and 22, 23, 24 at index 11, so index 14 keeps its value.
  WriteRows8({area.data() + 1, 10}, 2, 3, {buffer.data(), 3});
  EXPECT_EQ(area[1], 12);
  EXPECT_EQ(area[13], 24);
  EXPECT_EQ(area[0], 0);
  EXPECT_EQ(area[14], 14);
  FillRows8({area.data(), 10}, 9, 4, 2);
  // Index 9 lies outside the filled columns but held the value 9 from the start.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(area[i] == 9, i % 10 < 2 || i == 9) << i;

  std::vector<uint16_t> wide(12), copy(12, 0);
  for (int i = 0; i < 12; ++i) wide[i] = uint16_t(30000 + i);
  ReadRows16({wide.data(), 4}, 3, 4, {copy.data(), 4});
  EXPECT_EQ(copy, wide);
  // One row of two samples is copied, so copy[2] keeps what the earlier read put there.
  WriteRows16({copy.data(), 4}, 1, 2, {wide.data() + 8, 4});
  EXPECT_EQ(copy[0], 30008);
  EXPECT_EQ(copy[2], 30002);
}

TEST(RowOperations, CountsOfZeroOrLessDoNothing) {
  struct Case {
    // A negative count has to be caught before it turns into a size, where -1 would become a huge
    // unsigned number.
    int32_t rows, count;
  } cases[] = {{0, 4}, {4, 0}, {-1, 4}, {4, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.count);
    std::vector<uint8_t> a(16, 7), b(16, 9);
    std::vector<uint16_t> w(16, 7);
    ReadRows8({a.data(), 4}, c.rows, c.count, {b.data(), 4});
    FillRows8({a.data(), 4}, 1, c.rows, c.count);
    InvertRows8({a.data(), 4}, c.rows, c.count);
    ScreenRows8({a.data(), 4}, c.rows, c.count, {b.data(), 4});
    FillRect8({a.data(), 1, 4}, 1, c.rows, c.count);
    InvertRows16({w.data(), 4}, c.rows, c.count);
    uint16_t v = 3;
    FillPixels16({w.data(), 1, 4}, &v, c.rows, c.count);
    EXPECT_EQ(a, std::vector<uint8_t>(16, 7));
    EXPECT_EQ(b, std::vector<uint8_t>(16, 9));
    EXPECT_EQ(w, std::vector<uint16_t>(16, 7));
  }
}

TEST(PixelOperations, FillsWriteEveryChannelOfTheirPixelsOnly) {
  TRasterBuffer buffer(VRect{0, 0, 3, 4}, 3);
  // Row functions count samples, not pixels: 4 columns of 3 channels make 12.
  FillRows8(buffer.Rows(), 0, 3, 12);
  const uint8_t pixel[] = {1, 2, 3};
  FillPixels8(PixelAt8(buffer.Lock(), 1, 1), pixel, 2, 2);
  for (int v = 0; v < 3; ++v)
    for (int h = 0; h < 4; ++h)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(PixelAt8(buffer.Lock(), v, h).Bytes()[c], (v >= 1 && h >= 1 && h < 3) ? c + 1 : 0)
            << v << "," << h << "," << c;
  // Two pixels of 3 channels are 6 bytes, so index 5 is the last one written and index 6 the first
  // one left alone.
  FillRect8(buffer.Lock(), 5, 1, 2);
  EXPECT_EQ(buffer.Data()[5], 5);
  EXPECT_EQ(buffer.Data()[6], 0);

  TSRasterBuffer wide(VRect{0, 0, 2, 3}, 4);
  const uint16_t full[] = {32768, 32768, 32768, 32768};
  FillPixels16(wide.Lock(), full, 2, 3);
  for (uint32_t i = 0; i < wide.SampleCount(); ++i) EXPECT_EQ(wide.Data()[i], 32768) << i;
}

TEST(PixelOperations, FillOutsideRectLeavesTheInnerRectangle) {
  TRasterBuffer buffer(VRect{0, 0, 5, 6}, 2);
  FillRows8(buffer.Rows(), 1, 5, 12);
  // The inner rectangle is half-open, so rows 1 and 2 and columns 2 to 4 keep their ones.
  FillOutsideRect8(buffer.Lock(), 0, 5, 6, VRect{1, 2, 3, 5});
  for (int v = 0; v < 5; ++v)
    for (int h = 0; h < 6; ++h) {
      bool inner = v >= 1 && v < 3 && h >= 2 && h < 5;
      for (int c = 0; c < 2; ++c) EXPECT_EQ(PixelAt8(buffer.Lock(), v, h).Bytes()[c], inner ? 1 : 0) << v << "," << h;
    }
}

// Clamp-to-edge: every pixel equals the inner pixel nearest to it.
template <class Buffer, class Replicate>
void ExpectReplicatesEdges(int32_t channels, Replicate replicate) {
  const int32_t height = 5, width = 5;
  // The inner 2 by 2 square has one row and column before it and two after it, so copies further
  // than one step away are tested too.
  const VRect inner{1, 1, 3, 3};
  Buffer buffer(VRect{0, 0, height, width}, channels);
  auto at = [&](int v, int h) { return buffer.Data() + (v * width + h) * channels; };
  for (int v = 0; v < height; ++v)
    for (int h = 0; h < width; ++h)
      for (int c = 0; c < channels; ++c) at(v, h)[c] = (v >= 1 && v < 3 && h >= 1 && h < 3) ? 100 * v + 10 * h + c : 0;
  replicate(buffer, inner, height, width);
  for (int v = 0; v < height; ++v)
    for (int h = 0; h < width; ++h) {
      // The exclusive edge 3 makes 2 the last inner index. Pixel 4, 0 therefore takes its value
      // from 2, 1, which is 210 plus the channel.
      int cv = std::clamp(v, 1, 2), ch = std::clamp(h, 1, 2);
      for (int c = 0; c < channels; ++c)
        EXPECT_EQ(at(v, h)[c], 100 * cv + 10 * ch + c) << channels << " channels at " << v << "," << h << "," << c;
    }
}

TEST(PixelOperations, EdgeReplicationCopiesTheNearestInnerPixel) {
  for (int32_t channels : {1, 3, 4}) {
    ExpectReplicatesEdges<TRasterBuffer>(channels, [](TRasterBuffer& b, const VRect& r, int32_t hgt, int32_t w) {
      ReplicateEdgesPixels8(b.Lock(), r, hgt, w);
    });
    ExpectReplicatesEdges<TSRasterBuffer>(channels, [](TSRasterBuffer& b, const VRect& r, int32_t hgt, int32_t w) {
      ReplicateEdgesPixels16(b.Lock(), r, hgt, w);
    });
  }
  // The row form has no column step and treats each sample as a pixel, so it is tried with one
  // channel.
  ExpectReplicatesEdges<TRasterBuffer>(1, [](TRasterBuffer& b, const VRect& r, int32_t hgt, int32_t w) {
    ReplicateEdges8(b.Rows(), r, hgt, w);
  });
  ExpectReplicatesEdges<TSRasterBuffer>(1, [](TSRasterBuffer& b, const VRect& r, int32_t hgt, int32_t w) {
    ReplicateEdges16(b.Rows(), r, hgt, w);
  });
}

TEST(PixelOperations, UniformAreaFindsTheFirstDifferenceAnywhere) {
  struct Case {
    const char* name;
    // A row holds 4 * 3 = 12 samples, so index 3 is the second pixel's first channel and 35 the
    // very last sample.
    int32_t changeAt;  // sample index to change, -1 for none
    bool uniform;
  } cases[] = {{"uniform", -1, true}, {"second pixel", 3, false}, {"last channel", 2 * 12 + 11, false},
               {"first channel of a later row", 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRasterBuffer bytes(VRect{0, 0, 3, 4}, 3);
    TSRasterBuffer samples(VRect{0, 0, 3, 4}, 3);
    // The channels of a pixel differ from one another, so uniform means equal to the first pixel
    // channel by channel, not one value throughout.
    for (uint32_t i = 0; i < 36; ++i) bytes.Data()[i] = uint8_t(7 + i % 3), samples.Data()[i] = uint16_t(32760 + i % 3);
    // The 16-bit change touches the high byte alone, so comparing low bytes would miss it.
    if (c.changeAt >= 0) bytes.Data()[c.changeAt] ^= 1, samples.Data()[c.changeAt] ^= 0x100;
    uint8_t value[3] = {0, 0, 0};
    uint16_t wide[3] = {0, 0, 0};
    EXPECT_EQ(IsUniformArea8(bytes.Lock(), value, 3, 4), c.uniform);
    EXPECT_EQ(IsUniformArea16(samples.Lock(), wide, 3, 4), c.uniform);
    // The first pixel is reported even when the area turns out not to be uniform.
    EXPECT_EQ(value[0], 7);
    EXPECT_EQ(value[2], 9);
    EXPECT_EQ(wide[1], 32761);
  }
  uint8_t one = 42, value = 0;
  EXPECT_TRUE(IsUniformArea8({&one, 1, 1}, &value, 1, 1));
  EXPECT_EQ(value, 42);
  value = 5;
  // An area without rows counts as uniform and leaves the output value as it was.
  EXPECT_TRUE(IsUniformArea8({&one, 1, 1}, &value, 0, 1));
  EXPECT_EQ(value, 5);
}

TEST(PixelOperations, BlendsWalkEachSidesOwnColumnStep) {
  // A 4-step destination over a 3-step source: three channels blend, the
  // fourth byte of each destination pixel stays.
  std::vector<uint8_t> d(2 * 4 * 2, 10), s(2 * 3 * 2, 200), m{0, 255, 128, 0};
  // The copy is taken before the blend so that the composite below starts from the same tens.
  std::vector<uint8_t> w = d;
  BlendByMask8({d.data(), 4, 8}, {s.data(), 3, 6}, 2, 2, {m.data(), 2});
  const int expected[] = {200, 10, 105, 200};
  for (int p = 0; p < 4; ++p) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d[p * 4 + c], expected[p]) << "pixel " << p << " channel " << c;
    EXPECT_EQ(d[p * 4 + 3], 10) << "pixel " << p;
  }
  // The last pixel has coverage 0, so it keeps its 10 although its weight is 7; the third gives
  // (100 * 200 + 100 * 10 + 100) / 200 = 105.
  std::vector<uint8_t> a{0, 255, 100, 7}, cov{255, 255, 200, 0};
  CompositeByCoverage8({w.data(), 4, 8}, {s.data(), 3, 6}, 2, 2, {a.data(), 2}, {cov.data(), 2});
  const int composite[] = {200, 10, 105, 10};
  for (int p = 0; p < 4; ++p) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(w[p * 4 + c], composite[p]) << "pixel " << p << " channel " << c;
    EXPECT_EQ(w[p * 4 + 3], 10);
  }
}

}  // namespace
