#include "keepdrop/KeepDropOperators.h"

#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolboxState.h"
#include "keepdrop/KeepDropColourLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

// The row drive's lanes never cross a call that is not inlined, so the note
// on 256-bit arguments outside AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// a * b for a table size; a product past what one allocation can hold is
// refused before anything is sized by it (in 32 bits it would wrap).
size_t TableSize(size_t a, size_t b) {
  constexpr size_t most = size_t(-1) / 64;
  if (a != 0 && b > most / a) throw std::bad_alloc();
  return a * b;
}

// Channel counts the inner loops are compiled for; 0 reads the count.
template <int32_t kC>
inline int32_t Channels() {
  return kC ? kC : KeepDropChannelCount;
}

template <class F>
inline void WithChannels(F&& f) {
  switch (KeepDropChannelCount) {
    case 1: f(std::integral_constant<int32_t, 1>()); return;
    case 3: f(std::integral_constant<int32_t, 3>()); return;
    case 4: f(std::integral_constant<int32_t, 4>()); return;
    default: f(std::integral_constant<int32_t, 0>()); return;
  }
}

// Apply and Next for a row, calling the concrete class directly.
template <int32_t kC, class Op, class S>
inline void DriveRow(Op& op, S* output, int32_t outputStep, const S* current, int32_t currentStep,
                     const S* source, int32_t sourceStep, int32_t count) {
  const int32_t mode = GetEraseRestoreMode();
  for (int32_t i = 0; i < count; ++i) {
    op.template ApplyAt<kC>(output, current, source, mode);
    op.Op::Next();
    output = StepPointer(output, outputStep);
    current = StepPointer(current, currentStep);
    source = StepPointer(source, sourceStep);
  }
}

template <class S>
inline S Clamp(int64_t v, int64_t full) {
  return S(v < 0 ? 0 : v > full ? full : v);
}

// The mask after the combination; the 16-bit forms never pass full.
template <class D>
inline typename D::Sample Combined(typename D::Sample value, typename D::Sample current, int32_t mode) {
  using S = typename D::Sample;
  const S combined = CombineByMode<S>(value, current, mode);
  if constexpr (D::kDeep) return combined > D::kFull ? S(D::kFull) : combined;
  return combined;
}

}  // namespace

#define TESSARY_APPLY_FORMS(Class)                                                              \
  template <class D>                                                                            \
  void Class<D>::Apply(Sample* output, const Sample* current, const Sample* source) {          \
    WithChannels([&](auto c) { this->template ApplyAt<decltype(c)::value>(output, current, source, GetEraseRestoreMode()); }); \
  }                                                                                             \
  template <class D>                                                                            \
  void Class<D>::ApplyRow(Sample* output, int32_t outputStep, const Sample* current,           \
                          int32_t currentStep, const Sample* source, int32_t sourceStep,       \
                          int32_t count) {                                                      \
    WithChannels([&](auto c) {                                                                  \
      DriveRow<decltype(c)::value>(*this, output, outputStep, current, currentStep, source,     \
                                   sourceStep, count);                                          \
    });                                                                                         \
  }

// ---------------------------------------------------------------------------

uint32_t ISqrt(uint32_t x) {
  // Below 16 a table of 2-bit roots, entry x in bits 2x and 2x + 1.
  if (x < 16) return (0xFFFEAA54u >> (2 * x)) & 3u;
  uint32_t bit = 0x40000000u;
  while (bit > x) bit >>= 2;
  uint32_t root = 0;
  while (bit) {
    if (x >= root + bit) {
      x -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

uint32_t RootFloor(uint32_t x) {
  // Every 32-bit value is exact in a double and the root is correctly
  // rounded, so the truncation is already the floor; the corrections only
  // guard it.
  uint32_t r = uint32_t(std::sqrt(double(x)));
  while (uint64_t(r) * r > x) --r;
  while (uint64_t(r + 1) * (r + 1) <= x) ++r;
  return r;
}

TRampPoints KeepDropRampPoints(int32_t low, int32_t high) {
  TRampPoints r;
  r.lo = int32_t(std::floor(65536.0 * double(255 - high) / 255.0 + 0.5));
  r.hi = int32_t(std::floor(65536.0 * (double(255 - high) / 255.0 + double(high - low) / 255.0) + 0.5));
  r.scale = 0;
  if (r.hi > r.lo) {
    r.scale = 0xFF000000u / uint32_t(r.hi - r.lo);
  } else if (r.hi > 32768) {
    r.lo = r.hi - 1;  // L = H: a hard step
  } else {
    r.hi = r.lo + 1;
  }
  return r;
}

namespace {
// I and U are 32-bit integers, or lanes of them for the row drive.
template <class I, class U>
__attribute__((always_inline)) inline I Ramp8Of(I v, int32_t lo, int32_t hi, uint32_t scale) {
  const I zero = I{};
  // (v - lo) * scale stays below 2^32 - 2^23, so the rounding term fits;
  // outside lo..hi the product is not used.
  const I inside = (I)(((U)(v - lo) * scale + 0x800000u) >> 24);
  return v <= zero + lo ? zero : v >= zero + hi ? zero + 255 : inside;
}
}  // namespace

uint32_t KeepDropRamp8(int32_t v, const TRampPoints& ramp) {
  return uint32_t(Ramp8Of<int32_t, uint32_t>(v, ramp.lo, ramp.hi, ramp.scale));
}

int32_t RestoreBlend(int32_t current, int32_t source, int32_t newMask, int32_t mask, int32_t full) {
  const int64_t divisor = full - mask;
  return int32_t((int64_t(current) * (full - newMask) + int64_t(source) * (newMask - mask) + divisor / 2) /
                 divisor);
}

// ---------------------------------------------------------------------------
// No list.

template <class D>
TNonePresentOpOf<D>::TNonePresentOpOf() {
  restore = GetEraseRestoreMode() == kRestoreMode;
  core = restore ? Sample(D::kFull) : Sample(0);
  const TKeepDropColour& ref = *ReferenceColour;
  for (int32_t c = 0; c < 4; ++c) reference[c] = ref.mean[c];
  const int32_t low = ThresholdTransition->Low(), high = ThresholdTransition->High();
  const double margin = D::kDeep ? 15360.0 : 120.0;
  const double least = D::kDeep ? 1280.0 : 10.0;
  // 16-bit samples include 32768: a top bound of 32768 would put white
  // outside every box, so the top is one past the largest sample.
  const double top = D::kDeep ? 32769.0 : 256.0;
  const int32_t x = restore ? low : 255 - high;
  const double m1 = margin * (double(x) / 255.0);
  const double m2 = margin * (double(high - low) / 255.0 + double(x) / 255.0);
  for (int32_t c = 0; c < 4; ++c) {
    coreBox[c] = softBox[c] = {0.0, top};
    if (c >= KeepDropChannelCount) continue;
    const double r = double(reference[c]) + 0.5;
    double dLo = double(reference[c]) - double(ref.ranges[c].min);
    double dHi = double(ref.ranges[c].max) - double(reference[c]);
    if (dLo <= least) dLo = least;
    if (dHi <= least) dHi = least;
    coreBox[c] = {std::max(0.0, r - dLo - m1), std::min(top, r + dHi + m1)};
    softBox[c] = {std::max(0.0, r - dLo - m2), std::min(top, r + dHi + m2)};
  }
  if constexpr (!D::kDeep) {
    fCodes.resize(4 * 256);
    for (int32_t c = 0; c < 4; ++c)
      for (int32_t v = 0; v < 256; ++v) fCodes[size_t(c * 256 + v)] = uint16_t(ChannelCode(c, v));
    fValues.resize(size_t(kOutside) + 1);
    for (int32_t code = 0; code <= kOutside; ++code) fValues[size_t(code)] = ValueOfCode(code);
  }
}

template <class D>
int32_t TNonePresentOpOf<D>::ChannelCode(int32_t channel, int32_t x) const {
  const TKeepDropBox& k = coreBox[channel];
  const TKeepDropBox& s = softBox[channel];
  const double value = double(x);
  if (value < s.low || value >= s.high) return kOutside;
  double f;
  if (value < k.low)
    f = (k.low - value) / (k.low - s.low);
  else if (value >= k.high)
    f = (value - k.high) / (s.high - k.high);
  else
    return 0;
  return 1 + int32_t(std::floor(double(D::kFull) * f + 0.5));
}

template <class D>
typename D::Sample TNonePresentOpOf<D>::ValueOfCode(int32_t code) const {
  if (code == 0) return core;
  if (code == kOutside) return Sample(D::kFull - core);
  const int32_t v = code - 1;
  return Sample(restore ? D::kFull - v : v);
}

template <class D>
template <int32_t kC>
int32_t TNonePresentOpOf<D>::Classify(const Sample* source) const {
  int32_t code = 0;
  for (int32_t c = 0; c < Channels<kC>(); ++c) code = std::max(code, ChannelCode(c, source[c]));
  return code == 0 ? 0 : code == kOutside ? 2 : 1;
}

template <class D>
template <int32_t kC>
typename D::Sample TNonePresentOpOf<D>::NewValue(const Sample* source) const {
  int32_t code = 0;
  if constexpr (D::kDeep) {
    for (int32_t c = 0; c < Channels<kC>(); ++c) code = std::max(code, ChannelCode(c, source[c]));
    return ValueOfCode(code);
  } else {
    const uint16_t* codes = fCodes.data();
    for (int32_t c = 0; c < Channels<kC>(); ++c) code = std::max<int32_t>(code, codes[c * 256 + source[c]]);
    return fValues[size_t(code)];
  }
}

template <class D>
template <int32_t kC>
void TNonePresentOpOf<D>::ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode) {
  output[0] = CombineByMode<Sample>(NewValue<kC>(source), current[0], mode);
}

TESSARY_APPLY_FORMS(TNonePresentOpOf)

// ---------------------------------------------------------------------------
// One list.

template <class D>
TOnePresentOpOf<D>::TOnePresentOpOf(int32_t lo, int32_t hi, bool keep) : source(keep) {
  const int32_t channels = KeepDropChannelCount;
  if (channels < 1 || channels > 4) throw std::logic_error("keep/drop operator without a channel count");
  lowerThreshold = uint32_t(channels) * uint32_t(2 * lo) * uint32_t(2 * lo);
  upperThreshold = uint32_t(channels) * uint32_t(2 * hi) * uint32_t(2 * hi);
  distanceMultiplier = 65025 / channels;
  rampDivisor = 2 * (hi - lo);
  rampOffset = 510 * lo;
  // Distances past both thresholds score full; below them lie at most
  // 4 x 510² / 81 of them.
  const uint32_t firstFull = std::max((upperThreshold + 80) / 81, lowerThreshold / 81 + 1);
  fScores.resize(firstFull);
  for (uint32_t d2 = 0; d2 < firstFull; ++d2) fScores[d2] = uint16_t(ScoreOfDistance2(d2));
}

template <class D>
uint32_t TOnePresentOpOf<D>::ScoreOfDistance2(uint32_t d2) const {
  const uint32_t t = 81u * d2;
  if (t <= lowerThreshold) return 0;
  if (t >= upperThreshold) return uint32_t(D::kFull);
  // 9 sqrt(65025 / n d2) is 510 times 4.5 the channels' root-mean-square distance.
  int32_t r = 9 * int32_t(RootFloor(uint32_t(distanceMultiplier) * d2)) - rampOffset;
  if (r < 0) r = 0;
  if constexpr (D::kDeep) return std::min<uint32_t>(uint32_t((r * 128) / rampDivisor), 32768u);
  return uint32_t(r / rampDivisor);
}

template <class D>
template <int32_t kC>
uint32_t TOnePresentOpOf<D>::NearestDistance2(const Sample* pixel) const {
  uint32_t best = 0xFFFFFFFFu;
  for (const TKeepDropColourValue& colour : source.Colours()) {
    uint32_t sum = 0;
    for (int32_t c = 0; c < Channels<kC>(); ++c) {
      int32_t difference = int32_t(colour[size_t(c)]) - int32_t(pixel[c]);
      if constexpr (D::kDeep) difference /= 128;  // truncated toward zero, then squared
      sum += uint32_t(difference * difference);
    }
    best = std::min(best, sum);
  }
  return best;
}

template <class D>
template <int32_t kC>
uint32_t TOnePresentOpOf<D>::Score(const Sample* pixel) const {
  if (source.HasLocalMap() && source.Highlighted()) return 0;
  const uint32_t d2 = NearestDistance2<kC>(pixel);
  return d2 < fScores.size() ? fScores[d2] : uint32_t(D::kFull);
}

template <class D>
TKeepPresentOpOf<D>::TKeepPresentOpOf()
    : TOnePresentOpOf<D>(ThresholdTransition->Low(), ThresholdTransition->High(), true) {}

template <class D>
template <int32_t kC>
void TKeepPresentOpOf<D>::ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode) {
  output[0] = Combined<D>(Sample(D::kFull - this->template Score<kC>(source)), current[0], mode);
}

template <class D>
TDropPresentOpOf<D>::TDropPresentOpOf()
    : TOnePresentOpOf<D>(255 - ThresholdTransition->High(), 255 - ThresholdTransition->Low(), false) {}

template <class D>
template <int32_t kC>
void TDropPresentOpOf<D>::ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode) {
  output[0] = Combined<D>(Sample(this->template Score<kC>(source)), current[0], mode);
}

template <class D>
template <int32_t kC>
bool TOnePresentOpOf<D>::ListRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
                                 const Sample* pixels, int32_t pixelStep, int32_t count, bool keepSide) {
  constexpr size_t kMostColours = 16;
  const std::vector<TKeepDropColourValue>& colours = source.Colours();
  const size_t n = colours.size();
  if (kC == 0 || source.HasLocalMap() || n == 0 || n > kMostColours) return false;
  int32_t table[kMostColours][4];
  for (size_t k = 0; k < n; ++k)
    for (int32_t c = 0; c < 4; ++c) table[k][c] = int32_t(colours[k][size_t(c)]);
  const int32_t mode = GetEraseRestoreMode();
  const uint16_t* scores = fScores.data();
  const uint32_t tabled = uint32_t(fScores.size());
  // Eight pixels at a time, channel by channel, so that the distances run
  // in the vector unit.
  constexpr int32_t kBlock = 8;
  for (int32_t done = 0; done < count; done += kBlock) {
    const int32_t m = std::min(kBlock, count - done);
    int32_t px[kC > 0 ? kC : 1][kBlock] = {};
    for (int32_t j = 0; j < m; ++j)
      for (int32_t c = 0; c < kC; ++c) px[c][j] = int32_t(StepPointer(pixels, intptr_t(j) * pixelStep)[c]);
    uint32_t best[kBlock];
    std::fill(best, best + kBlock, 0xFFFFFFFFu);
    for (size_t k = 0; k < n; ++k) {
      uint32_t sum[kBlock] = {};
      for (int32_t c = 0; c < kC; ++c)
        for (int32_t j = 0; j < kBlock; ++j) {
          int32_t difference = table[k][c] - px[c][j];
          if constexpr (D::kDeep) difference /= 128;  // truncated toward zero, then squared
          sum[j] += uint32_t(difference * difference);
        }
      for (int32_t j = 0; j < kBlock; ++j) best[j] = std::min(best[j], sum[j]);
    }
    for (int32_t j = 0; j < m; ++j) {
      const uint32_t score = best[j] < tabled ? scores[best[j]] : uint32_t(D::kFull);
      output[0] = Combined<D>(Sample(keepSide ? uint32_t(D::kFull) - score : score), current[0], mode);
      output = StepPointer(output, outputStep);
      current = StepPointer(current, currentStep);
    }
    pixels = StepPointer(pixels, intptr_t(m) * pixelStep);
  }
  source.Advance(VPoint{0, count});
  return true;
}

#define TESSARY_ONE_LIST_FORMS(Class, keepSide)                                                 \
  template <class D>                                                                            \
  void Class<D>::Apply(Sample* output, const Sample* current, const Sample* source) {          \
    WithChannels([&](auto c) { this->template ApplyAt<decltype(c)::value>(output, current, source, GetEraseRestoreMode()); }); \
  }                                                                                             \
  template <class D>                                                                            \
  void Class<D>::ApplyRow(Sample* output, int32_t outputStep, const Sample* current,           \
                          int32_t currentStep, const Sample* source, int32_t sourceStep,       \
                          int32_t count) {                                                      \
    WithChannels([&](auto c) {                                                                  \
      constexpr int32_t kC = decltype(c)::value;                                                \
      if (this->template ListRow<kC>(output, outputStep, current, currentStep, source, sourceStep, \
                                     count, keepSide))                                          \
        return;                                                                                 \
      DriveRow<kC>(*this, output, outputStep, current, currentStep, source, sourceStep, count); \
    });                                                                                         \
  }

TESSARY_ONE_LIST_FORMS(TKeepPresentOpOf, true)
TESSARY_ONE_LIST_FORMS(TDropPresentOpOf, false)

// ---------------------------------------------------------------------------
// Both lists.

namespace {

// The row drive's lanes: 32-bit integers, one pixel a lane. One generic body
// serves both widths: 4 lanes in SSE2 (every build), 8 in AVX2 where the
// processor has it, chosen at run time.
typedef int32_t TLanes4 __attribute__((vector_size(16)));
typedef uint32_t TULanes4 __attribute__((vector_size(16)));
typedef int32_t TLanes8 __attribute__((vector_size(32)));
typedef uint32_t TULanes8 __attribute__((vector_size(32)));
typedef double TDoubles4 __attribute__((vector_size(32)));
typedef double TDoubles8 __attribute__((vector_size(64)));
typedef float TFloats4 __attribute__((vector_size(16)));
typedef float TFloats8 __attribute__((vector_size(32)));
constexpr size_t kMostLanes = 8;
// Pixels a row drive takes the lanes' values of at one time.
constexpr int32_t kLaneRun = 64;
// Lanes rows of a local slot's pair: A, n and the inverse (16 bits: then d).
template <bool kDeep>
constexpr size_t kLocalPairRows = kDeep ? 7 : 3;

template <class D>
TKeepDropPair MakePair(const TKeepDropColourValue& k, const TKeepDropColourValue& d) {
  // Every slot: those past the document's channels hold 0 on both sides.
  TKeepDropPair pair{};
  for (int32_t c = 0; c < 4; ++c) {
    int32_t kc = k[size_t(c)], dc = d[size_t(c)];
    if constexpr (D::kDeep) {
      kc >>= 7;
      dc >>= 7;
    }
    pair.d[c] = kc - dc;
    pair.a += pair.d[c] * dc;
    pair.b += pair.d[c] * kc;
  }
  pair.n = pair.b - pair.a;  // the squared length: never negative
  pair.inverse = pair.n > 0 ? 0xFFFFFFFFu / uint32_t(pair.n) : 0u;
  return pair;
}

}  // namespace

template <class D>
TKeepAndDropPresentOpOf<D>::TKeepAndDropPresentOpOf() : keep(true), drop(false) {
  keepProjections.assign(size_t(keep.ColourCount()), 0);
  dropProjections.assign(size_t(drop.ColourCount()), 0);
  fKeepDots.assign(keepProjections.size(), 0);
  fDropDots.assign(dropProjections.size(), 0);
  const TRampPoints ramp = KeepDropRampPoints(ThresholdTransition->Low(), ThresholdTransition->High());
  lo = ramp.lo;
  hi = ramp.hi;
  scale = ramp.scale;
  const size_t pairs = TableSize(keepProjections.size(), dropProjections.size());
  fPairs.resize(pairs);
  fPairA.resize(pairs);
  fPairN.resize(pairs);
  fPairInverse.resize(pairs);
  fPositions.resize(pairs);
  size_t i = 0;
  for (const TKeepDropColourValue& d : drop.Colours())
    for (const TKeepDropColourValue& k : keep.Colours()) SetPair(i++, MakePair<D>(k, d));
  if (RowLanes()) {
    for (const TKeepDropColourValue& k : keep.Colours()) fKeepColours.insert(fKeepColours.end(), k.begin(), k.end());
    for (const TKeepDropColourValue& d : drop.Colours()) fDropColours.insert(fDropColours.end(), d.begin(), d.end());
    // Two lanes records per keep colour; the decontaminating form also keeps
    // every colour's own, one per channel.
    fLaneScratch.resize(TableSize(6 * keepProjections.size() + 4 * dropProjections.size(), kMostLanes));
    // Per pixel of a run: each local slot's colour, and A, n and the inverse
    // of its pairs with every colour of the other side (16 bits: and d).
    const size_t perSide =
        4 + TableSize(kLocalPairRows<D::kDeep>, std::max(keepProjections.size(), dropProjections.size()));
    fLocalLanes.resize(TableSize(2 * perSide, kLaneRun));
    // 16 bits: the pixel is projected on each pair's d, term by term; the
    // decontaminating form moves the colour along them.
    fPairD.reserve(TableSize(pairs, 4));
    for (const TKeepDropPair& pair : fPairs) fPairD.insert(fPairD.end(), pair.d, pair.d + 4);
  }
}

template <class D>
bool TKeepAndDropPresentOpOf<D>::RowLanes() const {
  return !keepProjections.empty() && !dropProjections.empty();
}

template <class D>
void TKeepAndDropPresentOpOf<D>::Advance(const VPoint& delta) {
  keep.Advance(delta);
  drop.Advance(delta);
}
template <class D>
void TKeepAndDropPresentOpOf<D>::Retreat(const VPoint& delta) {
  keep.Retreat(delta);
  drop.Retreat(delta);
}
template <class D>
void TKeepAndDropPresentOpOf<D>::Previous() {
  keep.Previous();
  drop.Previous();
}
template <class D>
void TKeepAndDropPresentOpOf<D>::Next() {
  keep.Next();
  drop.Next();
}
template <class D>
void TKeepAndDropPresentOpOf<D>::Begin(const VRect& rect) {
  keep.Begin(rect);
  drop.Begin(rect);
}
template <class D>
void TKeepAndDropPresentOpOf<D>::End(const VRect& rect) {
  keep.End();
  drop.End();
}

template <class D>
void TKeepAndDropPresentOpOf<D>::SetPair(size_t i, const TKeepDropPair& pair) {
  fPairs[i] = pair;
  fPairA[i] = pair.a;
  fPairN[i] = pair.n;
  fPairInverse[i] = pair.inverse;
  if (fPairD.size() >= 4 * (i + 1)) std::copy(pair.d, pair.d + 4, fPairD.begin() + intptr_t(4 * i));
}

template <class D>
void TKeepAndDropPresentOpOf<D>::RefreshLocalPairs() {
  const size_t nk = keepProjections.size();
  const auto& keeps = keep.Colours();
  const auto& drops = drop.Colours();
  if (keep.HasLocalSlot())
    for (size_t d = 0; d < drops.size(); ++d) SetPair(d * nk, MakePair<D>(keeps[0], drops[d]));
  if (drop.HasLocalSlot())
    for (size_t k = 0; k < nk; ++k) SetPair(k, MakePair<D>(keeps[k], drops[0]));
}

template <class D>
template <int32_t kC>
int32_t TKeepAndDropPresentOpOf<D>::ProjectionOf(const TKeepDropPair& pair, const Sample* source) const {
  int32_t p = 0;
  for (int32_t c = 0; c < Channels<kC>(); ++c) {
    // 16 bits: the pixel is not shifted; each term is divided by 128,
    // truncated toward zero (not >> 7, which would floor the negative ones).
    if constexpr (D::kDeep)
      p += (int32_t(source[c]) * pair.d[c]) / 128;
    else
      p += pair.d[c] * int32_t(source[c]);
  }
  return p;
}

// One pair's 16.16 position of the pixel along drop -> keep, clipped to
// 0..65536: 0 at or beyond the drop end (P <= A, tested first, so equal
// colours give 0 there), 65536 at or beyond the keep end (P >= B). Inside,
// (P - A) * (0xFFFFFFFF / n) >> 16 stays below 2^32 because P - A < n.
// Written with selects: the tests are unpredictable per pixel. I and U are
// 32-bit integers, or lanes of them (one pixel a lane) for the row drive.
template <class I, class U>
__attribute__((always_inline)) inline I PairPositionOf(I p, I a, I n, U inverse) {
  const I zero = I{};
  const I diff = p - a;
  // diff clipped to 0..n: 0 gives 0 by itself; the keep end is replaced.
  const I low = diff > zero ? diff : zero;
  const I clipped = low < n ? low : n;
  const I t = (I)(((U)clipped * inverse) >> 16);
  return ((diff >= n) & (diff > zero)) ? zero + 65536 : t;
}
inline int32_t PairPosition(int32_t p, int32_t a, int32_t n, uint32_t inverse) {
  return PairPositionOf<int32_t, uint32_t>(p, a, n, inverse);
}

template <class D>
template <int32_t kC, bool kGather>
int32_t TKeepAndDropPresentOpOf<D>::Project(const Sample* source, int64_t* total, int64_t& weight) {
  RefreshLocalPairs();
  const int32_t channels = Channels<kC>();
  const size_t nk = keepProjections.size(), nd = dropProjections.size();
  int32_t* keepP = keepProjections.data();
  int32_t* dropP = dropProjections.data();
  int32_t* keepDots = fKeepDots.data();
  int32_t* dropDots = fDropDots.data();
  if constexpr (!D::kDeep) {
    // 8 bits: P = d.p = K.p - D.p, so one dot product per colour, not per pair.
    const auto& keeps = keep.Colours();
    const auto& drops = drop.Colours();
    for (size_t k = 0; k < nk; ++k) {
      int32_t dot = 0;
      for (int32_t c = 0; c < channels; ++c) dot += int32_t(keeps[k][size_t(c)]) * int32_t(source[c]);
      keepDots[k] = dot;
    }
    for (size_t d = 0; d < nd; ++d) {
      int32_t dot = 0;
      for (int32_t c = 0; c < channels; ++c) dot += int32_t(drops[d][size_t(c)]) * int32_t(source[c]);
      dropDots[d] = dot;
    }
  }
  // First every pair's position, in one plain pass over the pair arrays
  // (which the compiler vectorises), then the reductions.
  int32_t* __restrict positions = fPositions.data();
  const size_t count = nk * nd;
  for (size_t d = 0, i = 0; d < nd; ++d)
    for (size_t k = 0; k < nk; ++k, ++i) {
      if constexpr (D::kDeep)
        positions[i] = ProjectionOf<kC>(fPairs[i], source);
      else
        positions[i] = keepDots[k] - dropDots[d];
    }
  {
    const int32_t* __restrict a = fPairA.data();
    const int32_t* __restrict n = fPairN.data();
    const uint32_t* __restrict inverse = fPairInverse.data();
    for (size_t i = 0; i < count; ++i) positions[i] = PairPosition(positions[i], a[i], n[i], inverse[i]);
  }
  // Each keep projection ends as the smallest position over the drop
  // colours, each drop projection as the largest over the keep colours.
  std::fill(keepP, keepP + nk, 65536);
  const TKeepDropPair* pair = fPairs.data();
  for (size_t d = 0; d < nd; ++d) {
    const int32_t* row = positions + d * nk;
    int32_t dropMax = 0;
    for (size_t k = 0; k < nk; ++k) {
      dropMax = std::max(dropMax, row[k]);
      keepP[k] = std::min(keepP[k], row[k]);
    }
    dropP[d] = dropMax;
    if constexpr (kGather) {
      int64_t acc[4] = {0, 0, 0, 0};
      int64_t w = 0;
      for (size_t k = 0; k < nk; ++k, ++pair) {
        const int32_t t = row[k];
        for (int32_t c = 0; c < channels; ++c) acc[c] += int64_t(pair->d[c]) * (t + 1);
        w += t + 1;
      }
      // Drop colours the pixel lies far beyond weigh least.
      const int64_t weightD = 65537 - dropMax;
      for (int32_t c = 0; c < channels; ++c) total[c] += (acc[c] / w) * weightD;
      weight += weightD;
    }
  }
  int32_t v = *std::min_element(dropP, dropP + nd);
  // Below the middle of some segment: as kept as the best keep colour's
  // worst case allows.
  if (v < 32768) v = *std::max_element(keepP, keepP + nk);
  return v;
}

template <class D>
template <int32_t kC>
int32_t TKeepAndDropPresentOpOf<D>::Position(const Sample* source) {
  int64_t weight = 0;
  return Project<kC, false>(source, nullptr, weight);
}

template <class D>
typename D::Sample TKeepAndDropPresentOpOf<D>::RampValue(int32_t v) const {
  if constexpr (D::kDeep) {
    if (v <= lo) return 0;
    if (v >= hi) return 32768;
  }
  return Sample(KeepDropRamp8(v, {lo, hi, scale}) * (D::kDeep ? 128u : 1u));
}

template <class D>
template <int32_t kC>
typename D::Sample TKeepAndDropPresentOpOf<D>::NewValue(const Sample* source) {
  if (keep.Highlighted()) return Sample(D::kFull);
  if (drop.Highlighted()) return 0;
  return RampValue(Position<kC>(source));
}

template <class D>
template <int32_t kC>
void TKeepAndDropPresentOpOf<D>::ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode) {
  output[0] = Combined<D>(NewValue<kC>(source), current[0], mode);
}

namespace {

// What the lanes read: the colours (four slots each), the pairs drop-major,
// and room for two lanes records per keep colour.
struct TPairLanesInput {
  const int32_t* keeps;
  const int32_t* drops;
  const int32_t* a;
  const int32_t* n;
  const uint32_t* inverse;
  size_t keepCount, dropCount;
  int32_t lo, hi;
  uint32_t scale;
  int32_t* scratch;
  // A local slot's lanes, kLaneRun pixels a row: its colour (a row per
  // channel), then A, n and the inverse of its pairs (a row per pair, with
  // each colour of the other side in order). Null without the slot.
  int32_t* keepLocal;
  int32_t* dropLocal;
  // Each pair's d, four slots a pair (16 bits, and the decontaminating form).
  const int32_t* pairD;
};

template <class I>
__attribute__((always_inline)) inline I LoadLanes(const int32_t* p) {
  I v;
  std::memcpy(&v, p, sizeof(I));
  return v;
}
template <class I>
__attribute__((always_inline)) inline void StoreLanes(int32_t* p, I v) {
  std::memcpy(p, &v, sizeof(I));
}

// The ramp values of as many pixels as there are lanes, their positions taken
// as Project takes them one at a time: the same integers, so the same values.
template <class I, class U, int32_t kC, bool kLocal>
__attribute__((always_inline)) inline void PairLanes(const TPairLanesInput& in, const uint8_t* source,
                                                     int32_t sourceStep, int32_t at, int32_t* out) {
  constexpr size_t kW = sizeof(I) / sizeof(int32_t);
  const I zero = I{};
  I s[kC];
  for (int32_t c = 0; c < kC; ++c) {
    int32_t lane[kW];
    for (size_t j = 0; j < kW; ++j) lane[j] = source[intptr_t(j) * sourceStep + c];
    s[c] = LoadLanes<I>(lane);
  }
  // Row r of a local slot's lanes, at this record's pixels. (No lambdas
  // here: they would not take the wide lanes' target.)
#define TESSARY_LOCAL_LANES(lanes, r) LoadLanes<I>((lanes) + (r) * kLaneRun + size_t(at))
  int32_t* keepDots = in.scratch;
  int32_t* keepLeast = in.scratch + in.keepCount * kW;
  for (size_t k = 0; k < in.keepCount; ++k) {
    I dot = zero;
    for (int32_t c = 0; c < kC; ++c) dot += s[c] * in.keeps[k * 4 + size_t(c)];
    if (kLocal && k == 0 && in.keepLocal) {
      dot = zero;
      for (int32_t c = 0; c < kC; ++c) dot += s[c] * TESSARY_LOCAL_LANES(in.keepLocal, size_t(c));
    }
    StoreLanes(keepDots + k * kW, dot);
    StoreLanes(keepLeast + k * kW, zero + 65536);
  }
  I least = zero + 65536;
  for (size_t d = 0, i = 0; d < in.dropCount; ++d) {
    I dot = zero;
    for (int32_t c = 0; c < kC; ++c) dot += s[c] * in.drops[d * 4 + size_t(c)];
    if (kLocal && d == 0 && in.dropLocal) {
      dot = zero;
      for (int32_t c = 0; c < kC; ++c) dot += s[c] * TESSARY_LOCAL_LANES(in.dropLocal, size_t(c));
    }
    I most = zero;
    for (size_t k = 0; k < in.keepCount; ++k, ++i) {
      I a = zero + in.a[i], n = zero + in.n[i];
      U inverse = (U)zero + in.inverse[i];
      // A local slot's pairs differ from pixel to pixel (the keep slot's
      // row holds the pair of both slots).
      if (kLocal && k == 0 && in.keepLocal) {
        const size_t r = 4 + 3 * d;
        a = TESSARY_LOCAL_LANES(in.keepLocal, r);
        n = TESSARY_LOCAL_LANES(in.keepLocal, r + 1);
        inverse = (U)TESSARY_LOCAL_LANES(in.keepLocal, r + 2);
      } else if (kLocal && d == 0 && in.dropLocal) {
        const size_t r = 4 + 3 * k;
        a = TESSARY_LOCAL_LANES(in.dropLocal, r);
        n = TESSARY_LOCAL_LANES(in.dropLocal, r + 1);
        inverse = (U)TESSARY_LOCAL_LANES(in.dropLocal, r + 2);
      }
      const I t = PairPositionOf<I, U>(LoadLanes<I>(keepDots + k * kW) - dot, a, n, inverse);
      most = t > most ? t : most;
      const I kept = LoadLanes<I>(keepLeast + k * kW);
      StoreLanes(keepLeast + k * kW, t < kept ? t : kept);
    }
    least = most < least ? most : least;
  }
  I best = zero;
  for (size_t k = 0; k < in.keepCount; ++k) {
    const I kept = LoadLanes<I>(keepLeast + k * kW);
    best = kept > best ? kept : best;
  }
  StoreLanes(out, Ramp8Of<I, U>(least < zero + 32768 ? best : least, in.lo, in.hi, in.scale));
#undef TESSARY_LOCAL_LANES
}

// 0xFFFFFFFF / n for lanes of squared lengths (0 for 0), through doubles:
// the rounded quotient of two exact doubles never crosses an integer when
// n < 2^21, so its truncation is the integer quotient. n = 1 is the one
// quotient past the signed range.
template <class I, class F>
__attribute__((always_inline)) inline I InverseLanes(I n) {
  const I zero = I{};
  const I safe = n < zero + 2 ? zero + 2 : n;
  const F q = 4294967295.0 / __builtin_convertvector(safe, F);
  const I t = __builtin_convertvector(q, I);
  return n == zero + 1 ? zero - 1 : n == zero ? zero : t;
}

template <class I>
__attribute__((always_inline)) inline bool AllZero(I v) {
  constexpr size_t kW = sizeof(I) / sizeof(int32_t);
  int32_t lane[kW];
  std::memcpy(lane, &v, sizeof v);
  int32_t any = 0;
  for (size_t j = 0; j < kW; ++j) any |= lane[j];
  return any == 0;
}

// A's, n's and inverses of one local slot's pairs in lanes, as MakePair
// makes them (every slot of both colours).
template <class I, class F, bool kDeep>
__attribute__((always_inline)) inline void PutPairLanes(int32_t* lanes, size_t q, int32_t at, const I* k,
                                                        const I* d) {
  I a = I{}, b = I{}, dc[4];
  for (int32_t c = 0; c < 4; ++c) {
    dc[c] = k[c] - d[c];
    a += dc[c] * d[c];
    b += dc[c] * k[c];
  }
  const I n = b - a;
  int32_t* row = lanes + (4 + kLocalPairRows<kDeep> * q) * kLaneRun + size_t(at);
  StoreLanes(row, a);
  StoreLanes(row + kLaneRun, n);
  StoreLanes(row + 2 * kLaneRun, InverseLanes<I, F>(n));
  if (kDeep)
    for (size_t c = 0; c < 4; ++c) StoreLanes(row + (3 + c) * kLaneRun, dc[c]);
}

// The pairs of the local slots for the whole lanes records of `count`
// pixels, their colours already in the lanes' first rows: the keep slot with
// every drop colour (the drop slot's where it has one), the drop slot with
// every keep colour (the keep slot's likewise).
template <class I, class F, bool kDeep>
__attribute__((always_inline)) inline void LocalPairLanes(const TPairLanesInput& in, int32_t count) {
  constexpr int32_t kW = int32_t(sizeof(I) / sizeof(int32_t));
  // 16 bits: both colours are reduced by >> 7, as MakePair reduces them.
  constexpr int32_t kShift = kDeep ? 7 : 0;
  int32_t* keepLocal = in.keepLocal;
  int32_t* dropLocal = in.dropLocal;
  const size_t keepRows = keepLocal ? 4 + kLocalPairRows<kDeep> * in.dropCount : 0;
  const size_t dropRows = dropLocal ? 4 + kLocalPairRows<kDeep> * in.keepCount : 0;
  for (int32_t at = 0; at + kW <= count; at += kW) {
    I k0[4] = {}, d0[4] = {}, other[4];
    // Pixels of the colours of the pixel before them take its pairs.
    I changed = I{};
    for (size_t c = 0; c < 4; ++c) {
      if (keepLocal) {
        k0[c] = LoadLanes<I>(keepLocal + c * kLaneRun + size_t(at));
        if (at > 0) changed |= k0[c] ^ keepLocal[c * kLaneRun + size_t(at) - 1];
      }
      if (dropLocal) {
        d0[c] = LoadLanes<I>(dropLocal + c * kLaneRun + size_t(at));
        if (at > 0) changed |= d0[c] ^ dropLocal[c * kLaneRun + size_t(at) - 1];
      }
    }
    if (at > 0 && AllZero(changed)) {
      for (size_t r = 4; r < keepRows; ++r)
        StoreLanes(keepLocal + r * kLaneRun + size_t(at), I{} + keepLocal[r * kLaneRun + size_t(at) - 1]);
      for (size_t r = 4; r < dropRows; ++r)
        StoreLanes(dropLocal + r * kLaneRun + size_t(at), I{} + dropLocal[r * kLaneRun + size_t(at) - 1]);
      continue;
    }
    for (size_t c = 0; c < 4; ++c) {
      k0[c] = k0[c] >> kShift;
      d0[c] = d0[c] >> kShift;
    }
    if (keepLocal)
      for (size_t d = 0; d < in.dropCount; ++d) {
        for (size_t c = 0; c < 4; ++c) other[c] = I{} + (in.drops[d * 4 + c] >> kShift);
        PutPairLanes<I, F, kDeep>(keepLocal, d, at, k0, d == 0 && dropLocal ? d0 : other);
      }
    if (dropLocal)
      for (size_t k = 0; k < in.keepCount; ++k) {
        for (size_t c = 0; c < 4; ++c) other[c] = I{} + (in.keeps[k * 4 + c] >> kShift);
        PutPairLanes<I, F, kDeep>(dropLocal, k, at, k == 0 && keepLocal ? k0 : other, d0);
      }
  }
}

// The 16-bit form: each pair's projection term by term, each term divided
// by 128 toward zero (adding 127 to the negative ones before the shift), then
// the same positions, reductions and ramp as one Apply at a time.
template <class I, class U, int32_t kC, bool kLocal>
__attribute__((always_inline)) inline void PairLanesDeep(const TPairLanesInput& in, const uint16_t* source,
                                                         int32_t sourceStep, int32_t at, int32_t* out) {
  constexpr size_t kW = sizeof(I) / sizeof(int32_t);
  const I zero = I{};
  I s[kC];
  for (int32_t c = 0; c < kC; ++c) {
    int32_t lane[kW];
    for (size_t j = 0; j < kW; ++j) lane[j] = source[intptr_t(j) * sourceStep + c];
    s[c] = LoadLanes<I>(lane);
  }
  int32_t* keepLeast = in.scratch;
  for (size_t k = 0; k < in.keepCount; ++k) StoreLanes(keepLeast + k * kW, zero + 65536);
  I least = zero + 65536;
  for (size_t d = 0, i = 0; d < in.dropCount; ++d) {
    I most = zero;
    for (size_t k = 0; k < in.keepCount; ++k, ++i) {
      // A local slot's pair, d included, from its lanes rows.
      const int32_t* local = nullptr;
      if (kLocal && k == 0 && in.keepLocal)
        local = in.keepLocal + (4 + kLocalPairRows<true> * d) * kLaneRun + size_t(at);
      else if (kLocal && d == 0 && in.dropLocal)
        local = in.dropLocal + (4 + kLocalPairRows<true> * k) * kLaneRun + size_t(at);
      I p = zero;
      for (int32_t c = 0; c < kC; ++c) {
        const I dc = kLocal && local ? LoadLanes<I>(local + (3 + size_t(c)) * kLaneRun)
                                     : zero + in.pairD[i * 4 + size_t(c)];
        const I term = s[c] * dc;
        p += (term + ((term >> 31) & 127)) >> 7;
      }
      const I t = kLocal && local ? PairPositionOf<I, U>(p, LoadLanes<I>(local), LoadLanes<I>(local + kLaneRun),
                                                         (U)LoadLanes<I>(local + 2 * kLaneRun))
                                  : PairPositionOf<I, U>(p, zero + in.a[i], zero + in.n[i], (U)zero + in.inverse[i]);
      most = t > most ? t : most;
      const I kept = LoadLanes<I>(keepLeast + k * kW);
      StoreLanes(keepLeast + k * kW, t < kept ? t : kept);
    }
    least = most < least ? most : least;
  }
  I best = zero;
  for (size_t k = 0; k < in.keepCount; ++k) {
    const I kept = LoadLanes<I>(keepLeast + k * kW);
    best = kept > best ? kept : best;
  }
  const I v = least < zero + 32768 ? best : least;
  StoreLanes(out, v >= zero + in.hi ? zero + 32768 : Ramp8Of<I, U>(v, in.lo, in.hi, in.scale) * 128);
}

// Ramp values for whole lanes records of `count` pixels; gives the pixels done.
template <int32_t kC, bool kLocal>
int32_t PairLanesNarrow(const TPairLanesInput& in, const uint8_t* source, int32_t sourceStep, int32_t count,
                        int32_t* out) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4)
    PairLanes<TLanes4, TULanes4, kC, kLocal>(in, source + intptr_t(i) * sourceStep, sourceStep, i, out + i);
  return i;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TESSARY_PAIR_LANES_WIDE 1
template <int32_t kC, bool kLocal>
__attribute__((target("avx2"))) int32_t PairLanesWide(const TPairLanesInput& in, const uint8_t* source,
                                                      int32_t sourceStep, int32_t count, int32_t* out) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    PairLanes<TLanes8, TULanes8, kC, kLocal>(in, source + intptr_t(i) * sourceStep, sourceStep, i, out + i);
  return i;
}
bool gWidePairLanesAllowed = true;
bool WidePairLanes() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available && gWidePairLanesAllowed;
}
template <int32_t kC, bool kLocal>
__attribute__((target("avx2"))) int32_t PairLanesDeepWide(const TPairLanesInput& in, const uint16_t* source,
                                                          int32_t sourceStep, int32_t count, int32_t* out) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    PairLanesDeep<TLanes8, TULanes8, kC, kLocal>(in, source + intptr_t(i) * sourceStep, sourceStep, i, out + i);
  return i;
}
#endif

template <int32_t kC, bool kLocal>
int32_t PairLanesDeepNarrow(const TPairLanesInput& in, const uint16_t* source, int32_t sourceStep, int32_t count,
                            int32_t* out) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4)
    PairLanesDeep<TLanes4, TULanes4, kC, kLocal>(in, source + intptr_t(i) * sourceStep, sourceStep, i, out + i);
  return i;
}

template <int32_t kC>
int32_t PairLanesRow(const TPairLanesInput& in, const uint16_t* source, int32_t sourceStep, int32_t count,
                     int32_t* out) {
  const bool local = in.keepLocal || in.dropLocal;
#ifdef TESSARY_PAIR_LANES_WIDE
  if (WidePairLanes())
    return local ? PairLanesDeepWide<kC, true>(in, source, sourceStep, count, out)
                 : PairLanesDeepWide<kC, false>(in, source, sourceStep, count, out);
#endif
  return local ? PairLanesDeepNarrow<kC, true>(in, source, sourceStep, count, out)
               : PairLanesDeepNarrow<kC, false>(in, source, sourceStep, count, out);
}

template <int32_t kC>
int32_t PairLanesRow(const TPairLanesInput& in, const uint8_t* source, int32_t sourceStep, int32_t count,
                     int32_t* out) {
  // Lists alone make the common kernel, without the local slots' tests.
  const bool local = in.keepLocal || in.dropLocal;
#ifdef TESSARY_PAIR_LANES_WIDE
  if (WidePairLanes())
    return local ? PairLanesWide<kC, true>(in, source, sourceStep, count, out)
                 : PairLanesWide<kC, false>(in, source, sourceStep, count, out);
#endif
  return local ? PairLanesNarrow<kC, true>(in, source, sourceStep, count, out)
               : PairLanesNarrow<kC, false>(in, source, sourceStep, count, out);
}

template <bool kDeep>
void LocalPairsNarrow(const TPairLanesInput& in, int32_t count) {
  LocalPairLanes<TLanes4, TDoubles4, kDeep>(in, count);
}
#ifdef TESSARY_PAIR_LANES_WIDE
template <bool kDeep>
__attribute__((target("avx2"))) void LocalPairsWide(const TPairLanesInput& in, int32_t count) {
  LocalPairLanes<TLanes8, TDoubles8, kDeep>(in, count);
}
#endif

// The local slots' pairs at the lanes' width PairLanesRow takes.
template <bool kDeep>
void LocalPairsRow(const TPairLanesInput& in, int32_t count) {
#ifdef TESSARY_PAIR_LANES_WIDE
  if (WidePairLanes()) return LocalPairsWide<kDeep>(in, count);
#endif
  LocalPairsNarrow<kDeep>(in, count);
}

// The decontaminating form's values for as many pixels as there are lanes:
// the opacity as PairLanes (16 bits: PairLanesDeep) gives it, and each colour
// sample moved along the drop-to-keep directions as Project gathers them,
// the local slots' pairs (d included) from their lanes. With at most
// DecontaminateLanesMost colours a side, the local slot included, every sum
// fits 32 bits.
template <bool kDeep>
constexpr size_t DecontaminateLanesMost() {
  return kDeep ? 127 : 128;
}

// x[c] / b for every c, divided toward zero, where 0 < b < 2^24 and every
// |x[c]| / b is at most 256 (each a weighted mean of directions): through one
// reciprocal in floats, whose truncation of |x| lies within one of the
// quotient (the product is off by less than 2^-13), which the remainder
// puts right. The remainder is taken modulo 2^32: it is small either way.
template <class I, class U, class F, int32_t kN>
__attribute__((always_inline)) inline void TruncatedQuotients(I (&x)[kN], I b) {
  const I zero = I{};
  const F r = 1.0f / __builtin_convertvector(b, F);
  for (int32_t c = 0; c < kN; ++c) {
    const I negative = x[c] < zero;  // every bit set where x < 0
    const I m = (x[c] ^ negative) - negative;
    I q = __builtin_convertvector(__builtin_convertvector(m, F) * r, I);
    const I rest = (I)((U)m - (U)q * (U)b);
    // A true comparison is -1.
    q += rest < zero;
    q -= rest >= b;
    x[c] = (q ^ negative) - negative;
  }
}

// A local slot's pair, from its lanes rows (the keep slot's row holds the
// pair of both slots); null for the lists' own pairs.
template <bool kLocal, bool kDeep>
__attribute__((always_inline)) inline const int32_t* LocalPair(const TPairLanesInput& in, size_t k, size_t d,
                                                               int32_t at) {
  if (kLocal && k == 0 && in.keepLocal) return in.keepLocal + (4 + kLocalPairRows<kDeep> * d) * kLaneRun + size_t(at);
  if (kLocal && d == 0 && in.dropLocal) return in.dropLocal + (4 + kLocalPairRows<kDeep> * k) * kLaneRun + size_t(at);
  return nullptr;
}

// The decontaminating lanes' working space: per keep colour its dot product
// with the pixels (8 bits), its least position, and its samples; per drop
// colour its samples. The samples are in the units of the pairs' d (16 bits:
// >> 7, as MakePair reduces them).
template <size_t kW, int32_t kC>
struct TDecontaminateScratch {
  int32_t *keepDots, *keepLeast, *keepLanes, *dropLanes;
  explicit TDecontaminateScratch(const TPairLanesInput& in)
      : keepDots(in.scratch),
        keepLeast(keepDots + in.keepCount * kW),
        keepLanes(keepLeast + in.keepCount * kW),
        dropLanes(keepLanes + in.keepCount * kC * kW) {}
  int32_t* Keep(size_t k, int32_t c) const { return keepLanes + (k * kC + size_t(c)) * kW; }
  int32_t* Drop(size_t d, int32_t c) const { return dropLanes + (d * kC + size_t(c)) * kW; }
};

// The lists' colours in lanes, once for a row: the samples are the same in
// every lane (a local slot's are made again for each record).
template <class I, int32_t kC, bool kDeep>
void ColourLanesOfRow(const TPairLanesInput& in) {
  constexpr int32_t kShift = kDeep ? 7 : 0;
  const TDecontaminateScratch<sizeof(I) / sizeof(int32_t), kC> scratch(in);
  for (size_t k = 0; k < in.keepCount; ++k)
    for (int32_t c = 0; c < kC; ++c) StoreLanes(scratch.Keep(k, c), I{} + (in.keeps[k * 4 + size_t(c)] >> kShift));
  for (size_t d = 0; d < in.dropCount; ++d)
    for (int32_t c = 0; c < kC; ++c) StoreLanes(scratch.Drop(d, c), I{} + (in.drops[d * 4 + size_t(c)] >> kShift));
}

// A local slot's samples at this record's pixels, in the same units.
template <class I, int32_t kC, bool kDeep>
__attribute__((always_inline)) inline void LocalColourLanes(const int32_t* local, int32_t at, I (&lanes)[kC]) {
  constexpr int32_t kShift = kDeep ? 7 : 0;
  for (int32_t c = 0; c < kC; ++c) lanes[c] = LoadLanes<I>(local + size_t(c) * kLaneRun + size_t(at)) >> kShift;
}

// Each pair's d is K - D, so each drop colour's sum of d (t + 1) over the
// keep colours is the sum of K (t + 1) less D times the weight: the keep
// colours' lanes are made once a record, not once a pair. The positions are
// Project's, the same integers in every lane.
template <class I, class U, class F, int32_t kC, bool kLocal, class S>
__attribute__((always_inline)) inline void DecontaminateLanes(const TPairLanesInput& in, const S* source,
                                                              int32_t sourceStep, int32_t at, int32_t* value,
                                                              int32_t* colour) {
  constexpr bool kDeep = sizeof(S) == 2;
  constexpr size_t kW = sizeof(I) / sizeof(int32_t);
  const I zero = I{};
  I s[kC];
  for (int32_t c = 0; c < kC; ++c) {
    int32_t lane[kW];
    for (size_t j = 0; j < kW; ++j) lane[j] = source[intptr_t(j) * sourceStep + c];
    s[c] = LoadLanes<I>(lane);
  }
  const size_t nk = in.keepCount, nd = in.dropCount;
  const TDecontaminateScratch<kW, kC> scratch(in);
  int32_t* keepDots = scratch.keepDots;
  int32_t* keepLeast = scratch.keepLeast;
  for (size_t k = 0; k < nk; ++k) {
    I kc[kC];
    if (kLocal && k == 0 && in.keepLocal) {
      LocalColourLanes<I, kC, kDeep>(in.keepLocal, at, kc);
      for (int32_t c = 0; c < kC; ++c) StoreLanes(scratch.Keep(0, c), kc[c]);
    } else {
      for (int32_t c = 0; c < kC; ++c) kc[c] = LoadLanes<I>(scratch.Keep(k, c));
    }
    if constexpr (!kDeep) {
      I dot = zero;
      for (int32_t c = 0; c < kC; ++c) dot += s[c] * kc[c];
      StoreLanes(keepDots + k * kW, dot);
    }
    StoreLanes(keepLeast + k * kW, zero + 65536);
  }
  I least = zero + 65536, weight = zero, total[kC];
  for (int32_t c = 0; c < kC; ++c) total[c] = zero;
  for (size_t d = 0, i = 0; d < nd; ++d) {
    I dc[kC];
    if (kLocal && d == 0 && in.dropLocal)
      LocalColourLanes<I, kC, kDeep>(in.dropLocal, at, dc);
    else
      for (int32_t c = 0; c < kC; ++c) dc[c] = LoadLanes<I>(scratch.Drop(d, c));
    I dot = zero;
    if constexpr (!kDeep)
      for (int32_t c = 0; c < kC; ++c) dot += s[c] * dc[c];
    I most = zero, w = zero, acc[kC];
    for (int32_t c = 0; c < kC; ++c) acc[c] = zero;
    for (size_t k = 0; k < nk; ++k, ++i) {
      I kc[kC];
      for (int32_t c = 0; c < kC; ++c) kc[c] = LoadLanes<I>(scratch.Keep(k, c));
      I p = zero;
      if constexpr (kDeep) {
        for (int32_t c = 0; c < kC; ++c) {
          const I term = s[c] * (kc[c] - dc[c]);
          p += (term + ((term >> 31) & 127)) >> 7;
        }
      } else {
        p = LoadLanes<I>(keepDots + k * kW) - dot;
      }
      const int32_t* local = LocalPair<kLocal, kDeep>(in, k, d, at);
      const I t = local ? PairPositionOf<I, U>(p, LoadLanes<I>(local), LoadLanes<I>(local + kLaneRun),
                                               (U)LoadLanes<I>(local + 2 * kLaneRun))
                        : PairPositionOf<I, U>(p, zero + in.a[i], zero + in.n[i], (U)zero + in.inverse[i]);
      most = t > most ? t : most;
      const I kept = LoadLanes<I>(keepLeast + k * kW);
      StoreLanes(keepLeast + k * kW, t < kept ? t : kept);
      const I t1 = t + 1;
      for (int32_t c = 0; c < kC; ++c) acc[c] += t1 * kc[c];
      w += t1;
    }
    for (int32_t c = 0; c < kC; ++c) acc[c] -= dc[c] * w;
    TruncatedQuotients<I, U, F>(acc, w);
    least = most < least ? most : least;
    const I weightD = 65537 - most;
    for (int32_t c = 0; c < kC; ++c) total[c] += acc[c] * weightD;
    weight += weightD;
  }
  I best = zero;
  for (size_t k = 0; k < nk; ++k) {
    const I kept = LoadLanes<I>(keepLeast + k * kW);
    best = kept > best ? kept : best;
  }
  const I v = least < zero + 32768 ? best : least;
  const I ramp = Ramp8Of<I, U>(v, in.lo, in.hi, in.scale);
  const I a = kDeep ? (v >= zero + in.hi ? zero + 32768 : ramp * 128) : ramp;
  StoreLanes(value + at, a);
  TruncatedQuotients<I, U, F>(total, weight);
  constexpr int32_t kFull = kDeep ? 32768 : 255;
  for (int32_t c = 0; c < kC; ++c) {
    // The shift rounds toward minus infinity.
    const I correction = (total[c] * (65536 - v)) >> 16;
    const I moved = kDeep ? correction * 128 + s[c] : s[c] + correction;
    const I clamped = moved < zero ? zero : moved > zero + kFull ? zero + kFull : moved;
    StoreLanes(colour + size_t(c) * kLaneRun + size_t(at), a == zero ? s[c] : clamped);
  }
}

// The values of whole lanes records of `count` pixels (colours a row of
// kLaneRun per channel); gives the pixels done.
template <int32_t kC, bool kLocal, class S>
int32_t DecontaminateNarrow(const TPairLanesInput& in, const S* source, int32_t sourceStep, int32_t count,
                            int32_t* value, int32_t* colour) {
  ColourLanesOfRow<TLanes4, kC, sizeof(S) == 2>(in);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4)
    DecontaminateLanes<TLanes4, TULanes4, TFloats4, kC, kLocal>(in, source + intptr_t(i) * sourceStep, sourceStep,
                                                                  i, value, colour);
  return i;
}
#ifdef TESSARY_PAIR_LANES_WIDE
template <int32_t kC, bool kLocal, class S>
__attribute__((target("avx2"))) int32_t DecontaminateWide(const TPairLanesInput& in, const S* source,
                                                          int32_t sourceStep, int32_t count, int32_t* value,
                                                          int32_t* colour) {
  ColourLanesOfRow<TLanes8, kC, sizeof(S) == 2>(in);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    DecontaminateLanes<TLanes8, TULanes8, TFloats8, kC, kLocal>(in, source + intptr_t(i) * sourceStep, sourceStep,
                                                                  i, value, colour);
  return i;
}
#endif
// Lists alone make the common kernel, without the local slots' tests.
template <int32_t kC, class S>
int32_t DecontaminateRow(const TPairLanesInput& in, const S* source, int32_t sourceStep, int32_t count,
                         int32_t* value, int32_t* colour) {
  const bool local = in.keepLocal || in.dropLocal;
#ifdef TESSARY_PAIR_LANES_WIDE
  if (WidePairLanes())
    return local ? DecontaminateWide<kC, true>(in, source, sourceStep, count, value, colour)
                 : DecontaminateWide<kC, false>(in, source, sourceStep, count, value, colour);
#endif
  return local ? DecontaminateNarrow<kC, true>(in, source, sourceStep, count, value, colour)
               : DecontaminateNarrow<kC, false>(in, source, sourceStep, count, value, colour);
}

// Some pixel of the `count` from the cursor on is highlighted, or a pixel
// beside them in their words: a quick no for the common case of a run of no
// area at all.
inline bool AnyBitOfRun(const VBitCursor& at, int32_t count) {
  const int32_t words = (at.bit + count + 31) / 32;
  uint32_t any = 0;
  for (int32_t w = 0; w < words; ++w) any |= at.word[w];
  return any != 0;
}

}  // namespace

bool AllowWideKeepDropLanes(bool allowed) {
#ifdef TESSARY_PAIR_LANES_WIDE
  const bool before = gWidePairLanesAllowed;
  gWidePairLanesAllowed = allowed;
  return before;
#else
  return allowed;
#endif
}

template <class D>
template <class In>
In TKeepAndDropPresentOpOf<D>::LocalRun(const In& in, int32_t run) {
  In lanesIn = in;
  int32_t* keepLocal = in.keepLocal;
  int32_t* dropLocal = in.dropLocal;
  if (!keepLocal && !dropLocal) return lanesIn;
  // The local slots' colours of the run's pixels, as Colours makes
  // them at each pixel, then their pairs in lanes.
  auto colours = [&](int32_t* lanes, const TKeepDropColourSourceOf<D>& side) {
    const TKeepDropColourValue& at = side.Colours()[0];
    for (int32_t c = 0; c < 4; ++c) {
      int32_t* row = lanes + size_t(c) * kLaneRun;
      if (side.HasLocalMap() && c < KeepDropChannelCount)
        for (int32_t j = 0; j < run; ++j) row[j] = side.LocalColourAt(j)[c];
      else
        std::fill(row, row + run, int32_t(at[size_t(c)]));
    }
  };
  if (keepLocal) colours(keepLocal, keep);
  if (dropLocal) colours(dropLocal, drop);
  // Often a run's local colours are all its first pixel's: then its
  // pairs are made once, and the lists' kernel takes the run.
  auto uniform = [&](const int32_t* lanes) {
    if (!lanes) return true;
    for (size_t c = 0; c < 4; ++c) {
      const int32_t* row = lanes + c * kLaneRun;
      if (std::find_if(row + 1, row + run, [&](int32_t x) { return x != row[0]; }) != row + run)
        return false;
    }
    return true;
  };
  if (uniform(keepLocal) && uniform(dropLocal)) {
    RefreshLocalPairs();
    for (size_t c = 0; c < 4; ++c) {
      if (keepLocal) fKeepColours[c] = keepLocal[c * kLaneRun];
      if (dropLocal) fDropColours[c] = dropLocal[c * kLaneRun];
    }
    lanesIn.keepLocal = lanesIn.dropLocal = nullptr;
  } else {
    LocalPairsRow<D::kDeep>(in, run);
  }
  return lanesIn;
}

template <class D>
void TKeepAndDropPresentOpOf<D>::Apply(Sample* output, const Sample* current, const Sample* source) {
  WithChannels([&](auto c) { this->template ApplyAt<decltype(c)::value>(output, current, source, GetEraseRestoreMode()); });
}

template <class D>
void TKeepAndDropPresentOpOf<D>::ApplyRow(Sample* output, int32_t outputStep, const Sample* current,
                                          int32_t currentStep, const Sample* source, int32_t sourceStep,
                                          int32_t count) {
  WithChannels([&](auto c) {
    constexpr int32_t kC = decltype(c)::value;
    if constexpr (kC != 0) {
      if (RowLanes()) {
        const size_t nk = keepProjections.size(), nd = dropProjections.size();
        int32_t* keepLocal = keep.HasLocalSlot() ? fLocalLanes.data() : nullptr;
        int32_t* dropLocal = drop.HasLocalSlot() ? fLocalLanes.data() + fLocalLanes.size() / 2 : nullptr;
        const TPairLanesInput in{fKeepColours.data(), fDropColours.data(), fPairA.data(), fPairN.data(),
                                 fPairInverse.data(), nk, nd, lo, hi, scale, fLaneScratch.data(),
                                 keepLocal, dropLocal, fPairD.data()};
        const int32_t mode = GetEraseRestoreMode();
        int32_t values[kLaneRun];
        while (count > 0) {
          const int32_t run = std::min(count, kLaneRun);
          const TPairLanesInput lanesIn = LocalRun(in, run);
          const int32_t done = PairLanesRow<kC>(lanesIn, source, sourceStep, run, values);
          if (done == 0) break;
          // The cursors in locals, moved on once for the run: the stores of
          // the outputs could alias the operator's members.
          VBitCursor keepBit = keep.BitCursor(), dropBit = drop.BitCursor();
          if (!AnyBitOfRun(keepBit, done) && !AnyBitOfRun(dropBit, done)) {
            for (int32_t i = 0; i < done; ++i) {
              output[0] = Combined<D>(Sample(values[i]), current[0], mode);
              output = StepPointer(output, outputStep);
              current = StepPointer(current, currentStep);
            }
          } else {
            for (int32_t i = 0; i < done; ++i) {
              // The areas decide before the colours, as in NewValue.
              const Sample value = keepBit.Get()   ? Sample(D::kFull)
                                   : dropBit.Get() ? Sample(0)
                                                   : Sample(values[i]);
              keepBit.Right();
              dropBit.Right();
              output[0] = Combined<D>(value, current[0], mode);
              output = StepPointer(output, outputStep);
              current = StepPointer(current, currentStep);
            }
          }
          source = StepPointer(source, intptr_t(done) * sourceStep);
          // The local slots end on the run's last pixel, as at each pixel.
          for (TKeepDropColourSourceOf<D>* side : {&keep, &drop}) {
            side->Advance({0, done - 1});
            side->Colours();
            side->Next();
          }
          count -= done;
        }
      }
    }
    DriveRow<kC>(*this, output, outputStep, current, currentStep, source, sourceStep, count);
  });
}

// ---------------------------------------------------------------------------
// Decontamination.

template <class D>
template <int32_t kC>
void TKeepAndDropPresentDecontaminateOpOf<D>::ApplyAt(Sample* output, const Sample* current,
                                                       const Sample* source, int32_t mode) {
  const int32_t channels = Channels<kC>();
  const bool keepBit = this->keep.Highlighted();
  if (keepBit || this->drop.Highlighted()) {
    // Highlighted pixels are written as they are, without the combination.
    for (int32_t c = 0; c < channels; ++c) output[c] = source[c];
    output[channels] = keepBit ? Sample(D::kFull) : Sample(0);
    return;
  }
  // 64-bit sums: with more than 128 colours a side 32 bits would wrap.
  int64_t total[4] = {0, 0, 0, 0};
  int64_t weight = 0;
  const int32_t v = this->template Project<kC, true>(source, total, weight);
  const Sample a = this->RampValue(v);
  for (int32_t c = 0; c < channels; ++c) {
    if (a == 0) {
      output[c] = source[c];
      continue;
    }
    // The shift rounds toward minus infinity.
    const int64_t correction = ((total[c] / weight) * (65536 - v)) >> 16;
    if constexpr (D::kDeep)
      output[c] = Clamp<Sample>(correction * 128 + source[c], 32768);
    else
      output[c] = Clamp<Sample>(source[c] + correction, 255);
  }
  output[channels] = Combined<D>(a, current[channels], mode);
}

template <class D>
void TKeepAndDropPresentDecontaminateOpOf<D>::Apply(Sample* output, const Sample* current, const Sample* source) {
  WithChannels([&](auto c) { this->template ApplyAt<decltype(c)::value>(output, current, source, GetEraseRestoreMode()); });
}

template <class D>
void TKeepAndDropPresentDecontaminateOpOf<D>::ApplyRow(Sample* output, int32_t outputStep, const Sample* current,
                                                       int32_t currentStep, const Sample* source,
                                                       int32_t sourceStep, int32_t count) {
  WithChannels([&](auto c) {
    constexpr int32_t kC = decltype(c)::value;
    // Few enough colours for 32-bit sums.
    if constexpr (kC != 0) {
      const size_t nk = this->keepProjections.size(), nd = this->dropProjections.size();
      constexpr size_t most = DecontaminateLanesMost<D::kDeep>();
      if (this->RowLanes() && nk <= most && nd <= most) {
        std::vector<int32_t>& localLanes = this->fLocalLanes;
        int32_t* keepLocal = this->keep.HasLocalSlot() ? localLanes.data() : nullptr;
        int32_t* dropLocal = this->drop.HasLocalSlot() ? localLanes.data() + localLanes.size() / 2 : nullptr;
        const TPairLanesInput in{this->fKeepColours.data(), this->fDropColours.data(), this->fPairA.data(),
                                 this->fPairN.data(), this->fPairInverse.data(), nk, nd, this->lo, this->hi,
                                 this->scale, this->fLaneScratch.data(), keepLocal, dropLocal,
                                 this->fPairD.data()};
        const int32_t mode = GetEraseRestoreMode();
        int32_t values[kLaneRun];
        int32_t colours[kC * kLaneRun];
        while (count > 0) {
          const int32_t run = std::min(count, kLaneRun);
          const TPairLanesInput lanesIn = this->LocalRun(in, run);
          const int32_t done = DecontaminateRow<kC>(lanesIn, source, sourceStep, run, values, colours);
          if (done == 0) break;
          // Cursors, pointers and steps in locals: the stores of the samples
          // could alias whatever the row's lambda reaches by reference.
          VBitCursor keepBit = this->keep.BitCursor(), dropBit = this->drop.BitCursor();
          const bool highlights = AnyBitOfRun(keepBit, done) || AnyBitOfRun(dropBit, done);
          Sample* out = output;
          const Sample* cur = current;
          const Sample* src = source;
          const int32_t outStep = outputStep, curStep = currentStep, srcStep = sourceStep;
          for (int32_t i = 0; i < done; ++i) {
            const bool keepHere = highlights && keepBit.Get();
            if (keepHere || (highlights && dropBit.Get())) {
              // Highlighted pixels are written as they are, without the combination.
              for (int32_t ch = 0; ch < kC; ++ch) out[ch] = src[ch];
              out[kC] = keepHere ? Sample(D::kFull) : Sample(0);
            } else {
              for (int32_t ch = 0; ch < kC; ++ch) out[ch] = Sample(colours[ch * kLaneRun + i]);
              out[kC] = Combined<D>(Sample(values[i]), cur[kC], mode);
            }
            keepBit.Right();
            dropBit.Right();
            out = StepPointer(out, outStep);
            cur = StepPointer(cur, curStep);
            src = StepPointer(src, srcStep);
          }
          output = out;
          current = cur;
          source = src;
          // The local slots end on the run's last pixel, as at each pixel.
          for (TKeepDropColourSourceOf<D>* side : {&this->keep, &this->drop}) {
            side->Advance({0, done - 1});
            side->Colours();
            side->Next();
          }
          count -= done;
        }
      }
    }
    DriveRow<kC>(*this, output, outputStep, current, currentStep, source, sourceStep, count);
  });
}

// ---------------------------------------------------------------------------
// Colour restoration.

template <class Base>
template <int32_t kC>
void TRestoreColourOp<Base>::ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode) {
  const int32_t channels = Channels<kC>();
  constexpr int32_t full = std::is_same_v<Sample, uint8_t> ? 255 : 32768;
  const int32_t mask = current[channels];
  Base::template ApplyAt<kC>(output + channels, current + channels, source, mode);
  const int32_t newMask = output[channels];
  for (int32_t c = 0; c < channels; ++c)
    output[c] = newMask > mask ? Sample(RestoreBlend(current[c], source[c], newMask, mask, full)) : current[c];
}

template <class Base>
void TRestoreColourOp<Base>::Apply(Sample* output, const Sample* current, const Sample* source) {
  WithChannels([&](auto c) {
    this->template ApplyAt<decltype(c)::value>(output, current, source, GetEraseRestoreMode());
  });
}

template <class Base>
void TRestoreColourOp<Base>::ApplyRow(Sample* output, int32_t outputStep, const Sample* current,
                                      int32_t currentStep, const Sample* source, int32_t sourceStep,
                                      int32_t count) {
  WithChannels([&](auto c) {
    DriveRow<decltype(c)::value>(*this, output, outputStep, current, currentStep, source, sourceStep,
                                 count);
  });
}

template <class Base>
EKeepDropOpKind TRestoreColourOp<Base>::Kind() const {
  switch (Base::Kind()) {
    case EKeepDropOpKind::kNonePresent: return EKeepDropOpKind::kRestoreColourNonePresent;
    case EKeepDropOpKind::kKeepPresent: return EKeepDropOpKind::kRestoreColourKeepPresent;
    case EKeepDropOpKind::kDropPresent: return EKeepDropOpKind::kRestoreColourDropPresent;
    default: return EKeepDropOpKind::kRestoreColourKeepAndDropPresent;
  }
}

// ---------------------------------------------------------------------------

template class TNonePresentOpOf<TKeepDropDepth8>;
template class TNonePresentOpOf<TKeepDropDepth16>;
template class TOnePresentOpOf<TKeepDropDepth8>;
template class TOnePresentOpOf<TKeepDropDepth16>;
template class TKeepPresentOpOf<TKeepDropDepth8>;
template class TKeepPresentOpOf<TKeepDropDepth16>;
template class TDropPresentOpOf<TKeepDropDepth8>;
template class TDropPresentOpOf<TKeepDropDepth16>;
template class TKeepAndDropPresentOpOf<TKeepDropDepth8>;
template class TKeepAndDropPresentOpOf<TKeepDropDepth16>;
template class TKeepAndDropPresentDecontaminateOpOf<TKeepDropDepth8>;
template class TKeepAndDropPresentDecontaminateOpOf<TKeepDropDepth16>;
template class TRestoreColourOp<TNonePresentOp>;
template class TRestoreColourOp<TKeepPresentOp>;
template class TRestoreColourOp<TDropPresentOp>;
template class TRestoreColourOp<TKeepAndDropPresentOp>;
template class TRestoreColourOp<TSNonePresentOp>;
template class TRestoreColourOp<TSKeepPresentOp>;
template class TRestoreColourOp<TSDropPresentOp>;
template class TRestoreColourOp<TSKeepAndDropPresentOp>;

// The public per-pixel formulas at the read channel count.
template int32_t TNonePresentOpOf<TKeepDropDepth8>::Classify<0>(const uint8_t*) const;
template int32_t TNonePresentOpOf<TKeepDropDepth16>::Classify<0>(const uint16_t*) const;
template uint8_t TNonePresentOpOf<TKeepDropDepth8>::NewValue<0>(const uint8_t*) const;
template uint16_t TNonePresentOpOf<TKeepDropDepth16>::NewValue<0>(const uint16_t*) const;
template uint32_t TOnePresentOpOf<TKeepDropDepth8>::NearestDistance2<0>(const uint8_t*) const;
template uint32_t TOnePresentOpOf<TKeepDropDepth16>::NearestDistance2<0>(const uint16_t*) const;
template uint32_t TOnePresentOpOf<TKeepDropDepth8>::Score<0>(const uint8_t*) const;
template uint32_t TOnePresentOpOf<TKeepDropDepth16>::Score<0>(const uint16_t*) const;
template int32_t TKeepAndDropPresentOpOf<TKeepDropDepth8>::Position<0>(const uint8_t*);
template int32_t TKeepAndDropPresentOpOf<TKeepDropDepth16>::Position<0>(const uint16_t*);

std::unique_ptr<TKeepDropImp> BuildKeepDropOp(EKeepDropOpKind kind) {
  switch (kind) {
    case EKeepDropOpKind::kNonePresent: return std::make_unique<TNonePresentOp>();
    case EKeepDropOpKind::kKeepPresent: return std::make_unique<TKeepPresentOp>();
    case EKeepDropOpKind::kDropPresent: return std::make_unique<TDropPresentOp>();
    case EKeepDropOpKind::kKeepAndDropPresent: return std::make_unique<TKeepAndDropPresentOp>();
    case EKeepDropOpKind::kKeepAndDropPresentDecontaminate:
      return std::make_unique<TKeepAndDropPresentDecontaminateOp>();
    case EKeepDropOpKind::kRestoreColourNonePresent: return std::make_unique<TRestoreColourOp<TNonePresentOp>>();
    case EKeepDropOpKind::kRestoreColourKeepPresent: return std::make_unique<TRestoreColourOp<TKeepPresentOp>>();
    case EKeepDropOpKind::kRestoreColourDropPresent: return std::make_unique<TRestoreColourOp<TDropPresentOp>>();
    case EKeepDropOpKind::kRestoreColourKeepAndDropPresent:
      return std::make_unique<TRestoreColourOp<TKeepAndDropPresentOp>>();
  }
  throw std::logic_error("unknown keep/drop operator kind");
}

std::unique_ptr<TSKeepDropImp> BuildSKeepDropOp(EKeepDropOpKind kind) {
  switch (kind) {
    case EKeepDropOpKind::kNonePresent: return std::make_unique<TSNonePresentOp>();
    case EKeepDropOpKind::kKeepPresent: return std::make_unique<TSKeepPresentOp>();
    case EKeepDropOpKind::kDropPresent: return std::make_unique<TSDropPresentOp>();
    case EKeepDropOpKind::kKeepAndDropPresent: return std::make_unique<TSKeepAndDropPresentOp>();
    case EKeepDropOpKind::kKeepAndDropPresentDecontaminate:
      return std::make_unique<TSKeepAndDropPresentDecontaminateOp>();
    case EKeepDropOpKind::kRestoreColourNonePresent: return std::make_unique<TSRestoreColourOp<TSNonePresentOp>>();
    case EKeepDropOpKind::kRestoreColourKeepPresent: return std::make_unique<TSRestoreColourOp<TSKeepPresentOp>>();
    case EKeepDropOpKind::kRestoreColourDropPresent: return std::make_unique<TSRestoreColourOp<TSDropPresentOp>>();
    case EKeepDropOpKind::kRestoreColourKeepAndDropPresent:
      return std::make_unique<TSRestoreColourOp<TSKeepAndDropPresentOp>>();
  }
  throw std::logic_error("unknown keep/drop operator kind");
}
