#include "keepdrop/KeepDropOperators.h"

#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolboxState.h"
#include "keepdrop/KeepDropColourLists.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>

namespace {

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

uint32_t KeepDropRamp8(int32_t v, const TRampPoints& ramp) {
  if (v <= ramp.lo) return 0;
  if (v >= ramp.hi) return 255;
  // (v - lo) * scale stays below 2^32 - 2^23, so the rounding term fits.
  return (uint32_t(v - ramp.lo) * ramp.scale + 0x800000u) >> 24;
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

TESSARY_APPLY_FORMS(TKeepPresentOpOf)
TESSARY_APPLY_FORMS(TDropPresentOpOf)

// ---------------------------------------------------------------------------
// Both lists.

namespace {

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
  const size_t pairs = keepProjections.size() * dropProjections.size();
  fPairs.resize(pairs);
  fPairA.resize(pairs);
  fPairN.resize(pairs);
  fPairInverse.resize(pairs);
  fPositions.resize(pairs);
  size_t i = 0;
  for (const TKeepDropColourValue& d : drop.Colours())
    for (const TKeepDropColourValue& k : keep.Colours()) SetPair(i++, MakePair<D>(k, d));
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
// Written with selects: the tests are unpredictable per pixel.
inline int32_t PairPosition(int32_t p, int32_t a, int32_t n, uint32_t inverse) {
  const int32_t diff = p - a;
  // diff clipped to 0..n: 0 gives 0 by itself; the keep end is replaced.
  const int32_t clipped = std::min(std::max(diff, 0), n);
  const uint32_t t = (uint32_t(clipped) * inverse) >> 16;
  const uint32_t atKeep = uint32_t(diff >= n) & uint32_t(diff > 0);
  return int32_t(t + ((65536u - t) & (0u - atKeep)));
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

TESSARY_APPLY_FORMS(TKeepAndDropPresentOpOf)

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

TESSARY_APPLY_FORMS(TKeepAndDropPresentDecontaminateOpOf)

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
