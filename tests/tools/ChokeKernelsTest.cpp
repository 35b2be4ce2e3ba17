// The choke kernels against brute force: the window filters on random,
// uniform and monotone runs for every radius to 8, and the whole choke over
// an area inside the image and at its border for whole and fractional
// distances both ways, at both depths; the small known cases by value; a
// strip that meets an allocation failure gives the same samples.
#include "base/Exceptions.h"
#include "module/PlugInEntry.h"
#include "core/image/BufferImage.h"
#include "tests/core/host/BoundHost.h"
#include "tools/ChokeKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Full opacity is 32768 at 16 bits, not 65535, so a 16-bit sample has room above full and random
// values must be held to this limit.
template <class S>
constexpr uint32_t kFull = sizeof(S) == 2 ? 32768u : 255u;

// A linear congruential generator whose state wraps modulo 2^32. The low eight bits are dropped
// because they repeat with short periods. The state is passed by reference, so successive calls
// continue one repeatable sequence.
uint32_t Lcg(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// The seed is taken by value, so the same kind, length and seed give the same run. Any kind other
// than the first three gives the falling run. With n = 40 at 8 bits the rising run ends at 39 *
// 255 / 40 = 248, and the falling one goes from 255 to 7.
template <class S>
std::vector<S> Run(const std::string& kind, int32_t n, uint32_t seed) {
  std::vector<S> run(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    if (kind == "random")
      run[size_t(i)] = S(Lcg(seed) % (kFull<S> + 1));
    else if (kind == "uniform")
      run[size_t(i)] = S(kFull<S> / 3);
    else if (kind == "rising")
      run[size_t(i)] = S(uint32_t(i) * kFull<S> / uint32_t(n));
    else
      run[size_t(i)] = S(kFull<S> - uint32_t(i) * kFull<S> / uint32_t(n));
  }
  return run;
}

// Strides of 1 throughout go to the row filters and anything else to the column filters, so the
// caller's step of 1 or 3 decides which kernel is tested. The filter works in place on d, with the
// r samples before it in b and the r after it in a.
void Filter(bool min, uint8_t* d, int32_t ds, int32_t n, const uint8_t* b, int32_t bs, const uint8_t* a, int32_t as,
            int32_t r) {
  if (ds == 1 && bs == 1 && as == 1) {
    min ? MinFilterRow(d, n, b, a, r) : MaxFilterRow(d, n, b, a, r);
    return;
  }
  min ? MinFilterColumn(d, ds, n, b, bs, a, as, r) : MaxFilterColumn(d, ds, n, b, bs, a, as, r);
}
// The 16-bit overload chooses between row and column by the same strides.
void Filter(bool min, uint16_t* d, int32_t ds, int32_t n, const uint16_t* b, int32_t bs, const uint16_t* a,
            int32_t as, int32_t r) {
  if (ds == 1 && bs == 1 && as == 1) {
    min ? MinFilterRow(d, n, b, a, r) : MaxFilterRow(d, n, b, a, r);
    return;
  }
  min ? MinFilterColumn(d, ds, n, b, bs, a, as, r) : MaxFilterColumn(d, ds, n, b, bs, a, as, r);
}

template <class S>
void CheckWindowFilters() {
  const char* kinds[] = {"random", "uniform", "rising", "falling"};
  for (const char* kind : kinds)
    for (int32_t r = 0; r <= 8; ++r)
      for (int32_t n : {1, 5, 40})
        for (bool min : {true, false})
          for (int32_t step : {1, 3}) {
            // One strided run: the r before, the n, the r after.
            const std::vector<S> whole = Run<S>(kind, n + 2 * r, uint32_t(r * 97 + n));
            // The gaps between strided samples hold 7, so a filter that stepped by the wrong
            // stride would read a value foreign to the run.
            std::vector<S> spread(whole.size() * size_t(step), S(7));
            for (size_t i = 0; i < whole.size(); ++i) spread[i * size_t(step)] = whole[i];
            // The expected values come from whole, which the in-place filter does not touch.
            std::vector<S> expected(static_cast<size_t>(n));
            for (int32_t k = 0; k < n; ++k) {
              S e = whole[size_t(k)];
              // Output k is centred on whole[k + r], so its window is whole[k] to whole[k + 2r].
              // With n = 5 and r = 2 the run has 9 samples and k = 0 looks at 0 to 4. With n = 1
              // and r = 8 nearly the whole window lies outside the filtered run.
              for (int32_t j = 0; j <= 2 * r; ++j)
                e = min ? std::min(e, whole[size_t(k + j)]) : std::max(e, whole[size_t(k + j)]);
              expected[size_t(k)] = e;
            }
            // The filtered part starts r samples in, which leaves the r before it at the start of
            // spread and the r after it at run + n * step. At r = 0 both side runs are empty and
            // the latter pointer is one past the end, so nothing may be read through it.
            S* run = spread.data() + intptr_t(r) * step;
            Filter(min, run, step, n, spread.data(), step, run + intptr_t(n) * step, step, r);
            for (int32_t k = 0; k < n; ++k)
              ASSERT_EQ(run[intptr_t(k) * step], expected[size_t(k)])
                  << sizeof(S) * 8 << "-bit " << kind << (min ? " min" : " max") << " r " << r << " n " << n
                  << " step " << step << " at " << k;
          }
}

TEST(ChokeKernels, WindowFiltersEqualTheWindowsExtremeForEveryRadiusAndRun) {
  CheckWindowFilters<uint8_t>();
  CheckWindowFilters<uint16_t>();
}

TEST(ChokeKernels, FractionStepsUseTheNeighboursAsTheyWere) {
  uint8_t run[3] = {255, 0, 100};
  // The samples beyond the ends are 255 on the left and 100 on the right, and 128 is half a pixel.
  // The first sample has 0 as its lower neighbour: 255 - (255 * 128 >> 8) = 255 - 127 = 128. The
  // last one goes from 100 to 100 - 50 = 50.
  ErodeFractionRow(run, 3, 255, 100, 128);
  EXPECT_EQ(run[0], 128);  // toward the 0 on its right
  EXPECT_EQ(run[1], 0);
  EXPECT_EQ(run[2], 50);  // toward the old 0, not the new value
  uint16_t deep[3] = {0, 32768, 0};
  ErodeFractionColumn(deep, 1, 3, 0, 0, 128);
  EXPECT_EQ(deep[1], 16384);
  // The run is now 128, 0, 50, so the middle rises toward 128, its higher neighbour, by 128 * 255
  // >> 8 = 127. A fraction of 255 stops just short of the neighbour.
  DilateFractionRow(run, 3, 0, 0, 255);
  EXPECT_EQ(run[1], 0 + ((128 * 255) >> 8));
}

TEST(ChokeKernels, DistancesRoundToA256thOfAPixel) {
  // 50 * 8 / 254 is 1.5748 pixels, or 403.15 parts of 256, which rounds to 403 = 1 * 256 + 147.
  // The sign goes into erode alone, zero counts as an erode, and a huge distance is held to 2^20
  // whole pixels.
  struct {
    double d;
    bool erode;
    int32_t whole, fraction;
  } cases[] = {{50 * 8 / 254.0, true, 1, 147}, {127 * 8 / 254.0, true, 4, 0}, {254 * 8 / 254.0, true, 8, 0},
               {255 * 8 / 254.0, true, 8, 8},   {1 * 8 / 254.0, true, 0, 8},   {-0.5, false, 0, 128},
               {0.0, true, 0, 0},               {-1e300, false, 1 << 20, 0}};
  for (const auto& c : cases) {
    const TChokeDistance got = ChokeDistanceOf(c.d);
    EXPECT_EQ(got.erode, c.erode) << c.d;
    EXPECT_EQ(got.whole, c.whole) << c.d;
    EXPECT_EQ(got.fraction, c.fraction) << c.d;
  }
}

template <class S>
using ImageOf = std::conditional_t<sizeof(S) == 2, TSBufferImage, TBufferImage>;

// A row-major plane whose reads clamp to the nearest edge sample. This gives the reference choke
// its rule for pixels beyond the border: they repeat the border.
template <class S>
struct TPlane {
  int32_t height, width;
  std::vector<S> s;
  S At(int32_t v, int32_t h) const {
    v = std::clamp(v, 0, height - 1);
    h = std::clamp(h, 0, width - 1);
    return s[size_t(v) * size_t(width) + size_t(h)];
  }
};

// rowStep counts samples, not bytes, so the offset is multiplied by the sample size at the end.
// The unlock has to name the same rectangle and depth as the lock, and it comes before anything
// reads the image.
template <class S>
void Put(ImageOf<S>& image, const TPlane<S>& plane) {
  VRect all{0, 0, plane.height, plane.width};
  VPixelLock lock{};
  if constexpr (sizeof(S) == 2)
    lock = LockPixels16(image, all, true);
  else
    lock = LockPixels8(image, all, true);
  // A whole-image lock across tiles works on one copy, written at the unlock.
  for (int32_t v = 0; v < plane.height; ++v)
    for (int32_t h = 0; h < plane.width; ++h)
      static_cast<S*>(OffsetPointer(lock.data, (intptr_t(v) * lock.rowStep + h) * intptr_t(sizeof(S))))[0] =
          plane.At(v, h);
  if constexpr (sizeof(S) == 2)
    image.Unlock16(all);
  else
    image.Unlock8(all);
}

// Reads through a one-pixel lock that does not ask for storage, so looking at a result leaves its
// tiles as they were.
template <class S>
S Get(IOfflineImage& image, int32_t v, int32_t h) {
  try {
    if constexpr (sizeof(S) == 2) {
      TScopedPixelLock<TPixelDepth16> lock(image, VRect{v, h, v + 1, h + 1}, false);
      return *static_cast<const S*>(lock.Lock().data);
    } else {
      TScopedPixelLock<TPixelDepth8> lock(image, VRect{v, h, v + 1, h + 1}, false);
      return *static_cast<const S*>(lock.Lock().data);
    }
  } catch (const XUnmapped& unmapped) {
    // A tile without storage has one value for all its pixels, and the exception carries it.
    return S(unmapped.Value(0));
  }
}

// The choke written out pixel by pixel: the four steps in order over the
// grown area, with the same edge rules.
template <class S>
TPlane<S> BruteChoke(const TPlane<S>& src, const XRect& area, double d) {
  const TChokeDistance dist = ChokeDistanceOf(d);
  // The grown margin is one pixel more than the whole distance because the fraction step looks at
  // one neighbour on each side of the windowed sample. For 8.031 the whole part is 8, the fraction
  // 8 and the margin 9.
  const int32_t w = dist.whole, f = dist.fraction, g = w + 1;
  // E may reach outside the image, where At repeats the border. Rb is the part of it inside the
  // image, which is also what the result image covers.
  const XRect E(VRect{area.top - g, area.left - g, area.bottom + g, area.right + g});
  const XRect Rb = IntersectRects(E, VRect{0, 0, src.height, src.width});
  auto ext = [&](S a, S b) { return dist.erode ? std::min(a, b) : std::max(a, b); };
  // Moves s by f/256 of the way to its more extreme neighbour: when eroding, s = 200 beside 100
  // with f = 128 becomes 150. The comparison comes first so that the unsigned difference cannot
  // wrap, and a sample with no more extreme neighbour stays.
  auto frac = [&](S s, S left, S right) {
    if (dist.erode) {
      const S low = std::min(left, right);
      return s > low ? S(s - ((uint32_t(s - low) * uint32_t(f)) >> 8)) : s;
    }
    const S high = std::max(left, right);
    return high > s ? S(s + ((uint32_t(high - s) * uint32_t(f)) >> 8)) : s;
  };
  // Rows pass over E.
  TPlane<S> rows{E.Height(), E.Width(), {}};
  rows.s.resize(size_t(rows.height) * size_t(rows.width));
  // Indexes by image coordinates, which may be negative, by taking off the origin of E.
  auto R = [&](int32_t v, int32_t h) -> S& { return rows.s[size_t(v - E.top) * size_t(E.Width()) + size_t(h - E.left)]; };
  for (int32_t v = E.top; v < E.bottom; ++v) {
    for (int32_t h = E.left; h < E.right; ++h) R(v, h) = src.At(v, h);
    // win starts as a copy of the row, so samples outside the window loop, or all of them when w
    // is 0, pass through unfiltered.
    std::vector<S> win(static_cast<size_t>(E.Width()));
    for (int32_t h = E.left; h < E.right; ++h) win[size_t(h - E.left)] = R(v, h);
    // One column more than the area on each side is windowed, because the fraction step at the
    // area's edge reads those neighbours.
    if (w > 0)
      for (int32_t h = area.left - 1; h < area.right + 1; ++h) {
        S e = src.At(v, h);
        for (int32_t j = -w; j <= w; ++j) e = ext(e, src.At(v, h + j));
        win[size_t(h - E.left)] = e;
      }
    // The fraction step writes to a second copy, so that each sample sees its neighbours as the
    // window left them and not as already moved.
    std::vector<S> out = win;
    if (f > 0)
      for (int32_t h = area.left; h < area.right; ++h)
        out[size_t(h - E.left)] =
            frac(win[size_t(h - E.left)], win[size_t(h - 1 - E.left)], win[size_t(h + 1 - E.left)]);
    for (int32_t h = E.left; h < E.right; ++h) R(v, h) = out[size_t(h - E.left)];
  }
  // What the result image holds, read back with its own edge replication.
  auto T = [&](int32_t v, int32_t h) {
    return R(std::clamp(v, Rb.top, Rb.bottom - 1), std::clamp(h, Rb.left, Rb.right - 1));
  };
  // Pixels outside the area keep the source's samples; the callers compare within the area.
  TPlane<S> out{src.height, src.width, src.s};
  for (int32_t h = area.left; h < area.right; ++h) {
    std::vector<S> col(static_cast<size_t>(E.Height()));
    for (int32_t v = E.top; v < E.bottom; ++v) col[size_t(v - E.top)] = T(v, h);
    std::vector<S> win = col;
    if (w > 0)
      for (int32_t v = area.top - 1; v < area.bottom + 1; ++v) {
        S e = T(v, h);
        for (int32_t j = -w; j <= w; ++j) e = ext(e, T(v + j, h));
        win[size_t(v - E.top)] = e;
      }
    for (int32_t v = area.top; v < area.bottom; ++v) {
      // i is at least w + 1, so win[i - 1] exists, and the bottom margin does the same for win[i +
      // 1].
      const size_t i = size_t(v - E.top);
      out.s[size_t(v) * size_t(src.width) + size_t(h)] = f > 0 ? frac(win[i], win[i - 1], win[i + 1]) : win[i];
    }
  }
  return out;
}

template <class S>
TPlane<S> SoftShapes(int32_t height, int32_t width, uint32_t seed) {
  // Seeded by value, so a plane can be made again exactly. The hard block, the smooth ramp and
  // stray pixels in about one of sixteen places give the filters edges, slopes and isolated
  // extremes in one image.
  TPlane<S> p{height, width, std::vector<S>(size_t(height) * size_t(width))};
  for (int32_t v = 0; v < height; ++v)
    for (int32_t h = 0; h < width; ++h) {
      // An opaque block reaching the top and left border, a ramp, some noise.
      uint32_t value = (v < 20 && h < 26) ? kFull<S> : 0;
      // The ramp runs down the columns right of 40; columns 26 to 40 stay 0 apart from the noise.
      if (h > 40) value = uint32_t(v) * kFull<S> / uint32_t(height);
      if ((Lcg(seed) & 15) == 0) value = Lcg(seed) % (kFull<S> + 1);
      p.s[size_t(v) * size_t(width) + size_t(h)] = S(value);
    }
  return p;
}

template <class S>
std::unique_ptr<ImageOf<S>> Choke(const VRect& area, IOfflineImage& source, double d) {
  if constexpr (sizeof(S) == 2)
    return ChokeImage16(area, source, d);
  else
    return ChokeImage8(area, source, d);
}

// FilterRect is a global the choke depends on. Restoring it in the destructor covers the early
// return of a failed ASSERT as well. saved is initialised before the body overwrites the global.
struct TFilterRectScope {
  explicit TFilterRectScope(const VRect& r) : saved(FilterRect) { FilterRect = r; }
  ~TFilterRectScope() { FilterRect = saved; }
  VRect saved;
};

template <class S>
void CheckAgainstBruteForce() {
  TBoundHost bound;
  const int32_t height = 48, width = 60;
  const TFilterRectScope scope(VRect{0, 0, height, width});
  const TPlane<S> plane = SoftShapes<S>(height, width, 11);
  // Tiles of 16 do not divide the width of 60, so the last column of tiles is partial and locks
  // cross tile borders.
  ImageOf<S> source(1, 1, VRect{0, 0, height, width}, 16, 16);
  Put<S>(source, plane);
  // One area inside the image, the whole image, and one in the top right corner. The first still
  // meets the border at large distances: a margin of 9 takes its top from 5 to -4.
  const VRect areas[] = {{5, 7, 37, 50}, {0, 0, height, width}, {0, 30, 20, width}};
  for (const VRect& a : areas)
    for (double d : {0.0, 0.5, 1.0, 4.0, 8.031, -0.5, -1.0, -4.0, -8.031}) {
      const XRect area(a);
      const TPlane<S> expected = BruteChoke(plane, area, d);
      const auto result = Choke<S>(area, source, d);
      const TChokeDistance dist = ChokeDistanceOf(d);
      // The result covers the area grown by the whole distance plus one, cut to the image. The
      // extra pixel is there even when the fraction is 0, so a distance of 0 also gives bounds one
      // pixel larger than the area.
      const XRect bounds = IntersectRects(
          VRect{area.top - dist.whole - 1, area.left - dist.whole - 1, area.bottom + dist.whole + 1,
                area.right + dist.whole + 1},
          VRect{0, 0, height, width});
      ASSERT_EQ(XRect(*result), bounds) << d;
      // Only the area is compared; the margin around it is working space whose samples are not
      // checked.
      for (int32_t v = area.top; v < area.bottom; ++v)
        for (int32_t h = area.left; h < area.right; ++h)
          ASSERT_EQ(uint32_t(Get<S>(*result, v, h)), uint32_t(expected.At(v, h)))
              << sizeof(S) * 8 << "-bit d " << d << " area " << area.top << "," << area.left << " at " << v << ","
              << h;
    }
}

TEST(ChokeKernels, ChokeImageEqualsItsPixelByPixelFormInsideAndAtTheBorder) {
  CheckAgainstBruteForce<uint8_t>();
  CheckAgainstBruteForce<uint16_t>();
}

// Taller than the blocks the column pass works in, wider than one strip,
// and radii up to one beyond a block's height.
template <class S>
void CheckTallAgainstBruteForce() {
  TBoundHost bound;
  const int32_t height = 300, width = 90;
  const TFilterRectScope scope(VRect{0, 0, height, width});
  const TPlane<S> plane = SoftShapes<S>(height, width, 23);
  ImageOf<S> source(1, 1, VRect{0, 0, height, width}, 64, 64);
  Put<S>(source, plane);
  // The area leaves 3 rows above and below it. A distance of 2 needs a margin of 3 and just fits,
  // while 3 needs 4 and already crosses the top and bottom borders.
  const XRect area(VRect{3, 5, 297, 83});
  for (double d : {1.0, 2.0, 3.0, 5.0, 7.5, 131.25, -1.0, -2.0, -3.0, -5.0, -7.5, -131.25}) {
    const TPlane<S> expected = BruteChoke(plane, area, d);
    const auto result = Choke<S>(area, source, d);
    for (int32_t v = area.top; v < area.bottom; ++v)
      for (int32_t h = area.left; h < area.right; ++h)
        ASSERT_EQ(uint32_t(Get<S>(*result, v, h)), uint32_t(expected.At(v, h)))
            << sizeof(S) * 8 << "-bit d " << d << " at " << v << "," << h;
  }
}

// A source narrower than the filter rectangle: where the grown area
// reaches past the source's right edge the passes go the long way round,
// rows into the result and back, and give the same samples.
template <class S>
void CheckNarrowSourceAgainstBruteForce() {
  TBoundHost bound;
  const int32_t height = 48, width = 60;
  // The filter rectangle is 64 wide and the source 60.
  const TFilterRectScope scope(VRect{0, 0, height, width + 4});
  const TPlane<S> plane = SoftShapes<S>(height, width, 17);
  ImageOf<S> source(1, 1, VRect{0, 0, height, width}, 16, 16);
  Put<S>(source, plane);
  // With the right edge at 58, the distances 0.5 and 1 grow the area to 59 and 60 and stay within
  // the source. 4 grows it to 63 and 8.031 to 67, past the source's edge, so both routes are
  // taken.
  const XRect area(VRect{5, 7, 37, 58});
  for (double d : {0.5, 1.0, 4.0, 8.031, -0.5, -1.0, -4.0, -8.031}) {
    const TPlane<S> expected = BruteChoke(plane, area, d);
    const auto result = Choke<S>(area, source, d);
    for (int32_t v = area.top; v < area.bottom; ++v)
      for (int32_t h = area.left; h < area.right; ++h)
        ASSERT_EQ(uint32_t(Get<S>(*result, v, h)), uint32_t(expected.At(v, h)))
            << sizeof(S) * 8 << "-bit d " << d << " at " << v << "," << h;
  }
}

TEST(ChokeKernels, ChokeImageOfASourceNarrowerThanTheFilterRectangle) {
  CheckNarrowSourceAgainstBruteForce<uint8_t>();
  CheckNarrowSourceAgainstBruteForce<uint16_t>();
}

TEST(ChokeKernels, ChokeImageEqualsItsPixelByPixelFormOverManyRowsAndLargeRadii) {
  CheckTallAgainstBruteForce<uint8_t>();
  CheckTallAgainstBruteForce<uint16_t>();
}

template <class S>
void CheckSmallCases() {
  TBoundHost bound;
  const TFilterRectScope scope(VRect{0, 0, 16, 16});
  TPlane<S> dot{16, 16, std::vector<S>(256, S(0))};
  // Row 8, column 8 of a plane 16 wide.
  dot.s[8 * 16 + 8] = S(kFull<S>);
  ImageOf<S> source(1, 1, VRect{0, 0, 16, 16}, 8, 8);
  Put<S>(source, dot);
  const VRect all{0, 0, 16, 16};
  const auto half = Choke<S>(all, source, 0.5);
  EXPECT_EQ(uint32_t(Get<S>(*half, 8, 8)), sizeof(S) == 2 ? 8192u : 64u);  // 128 then 64; 16384 then 8192
  // An erode can only lower a sample, so the zeros beside the dot stay.
  EXPECT_EQ(uint32_t(Get<S>(*half, 8, 9)), 0u);
  // Spreading by one pixel in rows and then in columns makes a 3 by 3 square. The loop looks at 5
  // by 5, so a spread that went too far would show.
  const auto grown = Choke<S>(all, source, -1.0);
  for (int32_t v = 6; v <= 10; ++v)
    for (int32_t h = 6; h <= 10; ++h) {
      const bool in = std::abs(v - 8) <= 1 && std::abs(h - 8) <= 1;
      EXPECT_EQ(uint32_t(Get<S>(*grown, v, h)), in ? kFull<S> : 0u) << v << "," << h;
    }
  // An image opaque up to its border stays so under a choke.
  TPlane<S> full{16, 16, std::vector<S>(256, S(kFull<S>))};
  // The same source is filled anew; the results made from the dot are images of their own.
  Put<S>(source, full);
  // The window reaches beyond the image here. If the outside counted as 0 the border would be
  // eaten, but the repeated border keeps every sample full.
  const auto choked = Choke<S>(all, source, 8.031);
  for (int32_t v = 0; v < 16; ++v)
    for (int32_t h = 0; h < 16; ++h) ASSERT_EQ(uint32_t(Get<S>(*choked, v, h)), kFull<S>) << v << "," << h;
}

TEST(ChokeKernels, ADotHalvesTwiceAtHalfAPixelAndGrowsToASquareAtOne) {
  CheckSmallCases<uint8_t>();
  CheckSmallCases<uint16_t>();
}

// A source that refuses one lock for want of memory.
template <class S>
class TRefusingImage final : public IOfflineImage {
 public:
  // Takes its bounds from the wrapped image and keeps a reference to it, so the inner image has to
  // outlive this one.
  explicit TRefusingImage(ImageOf<S>& inner) : IOfflineImage(1, 1, inner), fInner(inner) {}
  uint32_t MemorySize() const override { return 0; }
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool allocate) override {
    // Refusing comes before the inner lock, so a refused lock leaves nothing held that would need
    // an unlock.
    Refuse();
    return fInner.Lock8(lock, rect, allocate);
  }
  VPixelLock& Lock16(VPixelLock& lock, VRect& rect, bool allocate) override {
    Refuse();
    return fInner.Lock16(lock, rect, allocate);
  }
  void Unlock8(const VRect& rect) override { fInner.Unlock8(rect); }
  void Unlock16(const VRect& rect) override { fInner.Unlock16(rect); }
  bool IsDeep() const override { return sizeof(S) == 2; }
  VPoint TileSize() const override { return fInner.TileSize(); }
  // Tile pieces, which the transfers do not split, so the failure reaches
  // the kernel's own strip.
  std::unique_ptr<IAreaIterator> NewRectIterator(const VRect& area) const override {
    return std::make_unique<ITileRectIterator>(area, TileSize());
  }
  // refuseAt counts from zero: with 1 the first lock passes and the second is refused.
  int32_t refuseAt = 0, refused = 0;

 private:
  void Refuse() {
    // The count goes up on a refused lock too, so a retry passes and there is one failure in all.
    if (locks++ == refuseAt) {
      ++refused;
      throw std::bad_alloc();
    }
  }
  ImageOf<S>& fInner;
  int32_t locks = 0;
};

template <class S>
void CheckStripFailure() {
  TBoundHost bound;
  const TFilterRectScope scope(VRect{0, 0, 40, 40});
  const TPlane<S> plane = SoftShapes<S>(40, 40, 5);
  ImageOf<S> inner(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  Put<S>(inner, plane);
  const VRect area{3, 4, 36, 35};
  // The expected samples come from the same area and distance on the bare image, where no lock is
  // refused.
  const auto plain = Choke<S>(area, inner, 2.5);
  TRefusingImage<S> refusing(inner);
  refusing.refuseAt = 1;
  const auto halved = Choke<S>(area, refusing, 2.5);
  // Shows that the failure really happened and was met once; otherwise equal samples would prove
  // nothing about the retry.
  EXPECT_EQ(refusing.refused, 1);
  for (int32_t v = area.top; v < area.bottom; ++v)
    for (int32_t h = area.left; h < area.right; ++h)
      ASSERT_EQ(Get<S>(*halved, v, h), Get<S>(*plain, v, h)) << v << "," << h;
}

TEST(ChokeKernels, AStripThatMeetsAnAllocationFailureIsHalvedAndGivesTheSameSamples) {
  CheckStripFailure<uint8_t>();
  CheckStripFailure<uint16_t>();
}

}  // namespace
