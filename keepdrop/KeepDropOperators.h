// The keep/drop operator classes, each as an 8-bit form and its 16-bit twin
// (one template over the depth; the names below are the two forms):
// no list (the reference colour's boxes), one list (distance to the nearest
// colour), both lists (projection onto every drop-to-keep segment), the
// decontaminating form and the colour-restoring wrapper.
#pragma once

#include "keepdrop/KeepDropColourSource.h"
#include "keepdrop/KeepDropOp.h"

#include <cstdint>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Neither side: pixels like the reference colour are erased (restored in
// restore mode), unlike ones left, with a ramp between an inner and an outer
// box around the reference.

struct TKeepDropBox {
  double low, high;  // low included, high excluded
};

template <class D>
class TNonePresentOpOf : public TKeepDropImpOf<D> {
 public:
  using Sample = typename D::Sample;
  // Codes of one channel's sample: 0 inside the core box, 1 + v in the ramp
  // (v the rounded depth 0..full), kOutside outside the soft box. The largest
  // code over the channels decides the pixel, since the rounding is monotonic.
  static constexpr int32_t kOutside = D::kFull + 2;

  TNonePresentOpOf();
  void Apply(Sample* output, const Sample* current, const Sample* source) override;
  void ApplyRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
                const Sample* source, int32_t sourceStep, int32_t count) override;
  // The mode is the caller's reading of GetEraseRestoreMode: Apply reads it
  // for its pixel, ApplyRow once for its row (nothing can change it between
  // the pixels of a row).
  template <int32_t kC>
  void ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode);
  EKeepDropOpKind Kind() const override { return EKeepDropOpKind::kNonePresent; }

  // 0 inside the core box, 2 outside the soft box, else 1.
  template <int32_t kC = 0>
  int32_t Classify(const Sample* source) const;
  // The value before the combination.
  template <int32_t kC = 0>
  Sample NewValue(const Sample* source) const;
  int32_t ChannelCode(int32_t channel, int32_t x) const;

  bool restore;
  Sample core;
  uint16_t reference[4];
  TKeepDropBox coreBox[4];
  TKeepDropBox softBox[4];

 protected:
  Sample ValueOfCode(int32_t code) const;
  // 8-bit: each channel's code for every sample, and each code's value.
  std::vector<uint16_t> fCodes;
  std::vector<Sample> fValues;
};

// ---------------------------------------------------------------------------
// One side: a score from 0 (near one of the side's colours) to full (far
// from all of them).

template <class D>
class TOnePresentOpOf : public TKeepDropImpOf<D> {
 public:
  using Sample = typename D::Sample;

  TOnePresentOpOf(int32_t lo, int32_t hi, bool keep);
  void Advance(const VPoint& delta) override { source.Advance(delta); }
  void Retreat(const VPoint& delta) override { source.Retreat(delta); }
  void Previous() override { source.Previous(); }
  void Next() override { source.Next(); }
  void Begin(const VRect& rect) override { source.Begin(rect); }
  void End(const VRect& rect) override { source.End(); }

  template <int32_t kC = 0>
  uint32_t NearestDistance2(const Sample* pixel) const;
  template <int32_t kC = 0>
  uint32_t Score(const Sample* pixel) const;
  // The score of a pixel in no highlighted area whose nearest colour lies
  // d2 away (squared).
  uint32_t ScoreOfDistance2(uint32_t d2) const;
  // Apply and Next over a row for a side without a local map, its colours
  // read once for the row; the keep side's value is full less the score.
  // False, doing nothing, where the pixel-by-pixel drive must run instead.
  template <int32_t kC>
  bool ListRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
               const Sample* pixels, int32_t pixelStep, int32_t count, bool keepSide);

  TKeepDropColourSourceOf<D> source;
  uint32_t lowerThreshold;
  uint32_t upperThreshold;
  int32_t distanceMultiplier;
  int32_t rampDivisor;
  int32_t rampOffset;

 protected:
  // ScoreOfDistance2 of every distance below the first that scores full:
  // the ramp's root and division once per distance, not once per pixel.
  std::vector<uint16_t> fScores;
};

template <class D>
class TKeepPresentOpOf : public TOnePresentOpOf<D> {
 public:
  using Sample = typename D::Sample;
  TKeepPresentOpOf();
  void Apply(Sample* output, const Sample* current, const Sample* source) override;
  void ApplyRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
                const Sample* source, int32_t sourceStep, int32_t count) override;
  // The mode is the caller's reading of GetEraseRestoreMode: Apply reads it
  // for its pixel, ApplyRow once for its row (nothing can change it between
  // the pixels of a row).
  template <int32_t kC>
  void ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode);
  EKeepDropOpKind Kind() const override { return EKeepDropOpKind::kKeepPresent; }
};

template <class D>
class TDropPresentOpOf : public TOnePresentOpOf<D> {
 public:
  using Sample = typename D::Sample;
  TDropPresentOpOf();
  void Apply(Sample* output, const Sample* current, const Sample* source) override;
  void ApplyRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
                const Sample* source, int32_t sourceStep, int32_t count) override;
  // The mode is the caller's reading of GetEraseRestoreMode: Apply reads it
  // for its pixel, ApplyRow once for its row (nothing can change it between
  // the pixels of a row).
  template <int32_t kC>
  void ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode);
  EKeepDropOpKind Kind() const override { return EKeepDropOpKind::kDropPresent; }
};

// ---------------------------------------------------------------------------
// Both sides: the pixel projected onto the segment from every drop colour to
// every keep colour, as a 16.16 fraction from the drop end (0) to the keep
// end (65536).

// What a drop-keep pair needs beyond the pixel: d = K - D per channel (8-bit
// units; the 16-bit form reduces both colours by >> 7 first), A = d.D,
// B = d.K, and 0xFFFFFFFF / (B - A) (0 for equal colours).
struct TKeepDropPair {
  int32_t d[4];
  int32_t a, b, n;
  uint32_t inverse;
};

template <class D>
class TKeepAndDropPresentOpOf : public TKeepDropImpOf<D> {
 public:
  using Sample = typename D::Sample;

  TKeepAndDropPresentOpOf();
  void Advance(const VPoint& delta) override;
  void Retreat(const VPoint& delta) override;
  void Previous() override;
  void Next() override;
  void Begin(const VRect& rect) override;
  void End(const VRect& rect) override;
  void Apply(Sample* output, const Sample* current, const Sample* source) override;
  void ApplyRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
                const Sample* source, int32_t sourceStep, int32_t count) override;
  // The mode is the caller's reading of GetEraseRestoreMode: Apply reads it
  // for its pixel, ApplyRow once for its row (nothing can change it between
  // the pixels of a row).
  template <int32_t kC>
  void ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode);
  EKeepDropOpKind Kind() const override { return EKeepDropOpKind::kKeepAndDropPresent; }

  // The value before the combination, for a pixel in neither area.
  template <int32_t kC = 0>
  Sample NewValue(const Sample* source);
  // v: the pixel's 16.16 position (after the projections).
  template <int32_t kC = 0>
  int32_t Position(const Sample* source);

  TKeepDropColourSourceOf<D> keep;
  TKeepDropColourSourceOf<D> drop;
  std::vector<int32_t> keepProjections;
  std::vector<int32_t> dropProjections;
  int32_t lo, hi;
  uint32_t scale;

 protected:
  // The pairs, drop-major; those of a local slot are made again per pixel.
  void RefreshLocalPairs();
  template <int32_t kC>
  int32_t ProjectionOf(const TKeepDropPair& pair, const Sample* source) const;
  // Positions of every pair into the projections; the decontaminating form
  // gathers its directions from the same pass.
  template <int32_t kC, bool kGather>
  int32_t Project(const Sample* source, int64_t* total, int64_t& weight);
  Sample RampValue(int32_t v) const;
  void SetPair(size_t i, const TKeepDropPair& pair);
  std::vector<TKeepDropPair> fPairs;
  // The same pairs' A, n and inverse side by side, and each pair's position.
  std::vector<int32_t> fPairA, fPairN, fPositions;
  std::vector<uint32_t> fPairInverse;
  std::vector<int32_t> fKeepDots, fDropDots;  // 8 bits: each colour's dot product with the pixel
  // The row drive takes the positions of several pixels at once. The
  // colours as 32-bit values, four slots each (a local slot's is made again
  // for each pixel, with its pairs), and the lanes' working space.
  bool RowLanes() const;
  std::vector<int32_t> fKeepColours, fDropColours;
  std::vector<int32_t> fLaneScratch;
  std::vector<int32_t> fLocalLanes;
  std::vector<int32_t> fPairD;  // 16 bits: each pair's d, four slots a pair
  // The lanes' input for a run of `run` pixels from the cursors on: the
  // local slots' colours and pairs in their lanes; or, when every local
  // colour of the run is its first pixel's, its pairs made once into the
  // lists' arrays, and no local lanes.
  template <class In>
  In LocalRun(const In& in, int32_t run);
};

// Both sides, with the pixel's colour moved away from the drop colours by as
// much as it is background. Colour output.
template <class D>
class TKeepAndDropPresentDecontaminateOpOf : public TKeepAndDropPresentOpOf<D> {
 public:
  using Sample = typename D::Sample;
  using TKeepAndDropPresentOpOf<D>::TKeepAndDropPresentOpOf;
  void Apply(Sample* output, const Sample* current, const Sample* source) override;
  void ApplyRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
                const Sample* source, int32_t sourceStep, int32_t count) override;
  // The mode is the caller's reading of GetEraseRestoreMode: Apply reads it
  // for its pixel, ApplyRow once for its row (nothing can change it between
  // the pixels of a row).
  template <int32_t kC>
  void ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode);
  EKeepDropOpKind Kind() const override {
    return EKeepDropOpKind::kKeepAndDropPresentDecontaminate;
  }
};

// A mask operator for colour outputs: where the opacity rises, the colour
// moves from the current colour toward the source colour.
template <class Base>
class TRestoreColourOp : public Base {
 public:
  using Sample = typename Base::Sample;
  using Base::Base;
  void Apply(Sample* output, const Sample* current, const Sample* source) override;
  void ApplyRow(Sample* output, int32_t outputStep, const Sample* current, int32_t currentStep,
                const Sample* source, int32_t sourceStep, int32_t count) override;
  // The mode is the caller's reading of GetEraseRestoreMode: Apply reads it
  // for its pixel, ApplyRow once for its row (nothing can change it between
  // the pixels of a row).
  template <int32_t kC>
  void ApplyAt(Sample* output, const Sample* current, const Sample* source, int32_t mode);
  EKeepDropOpKind Kind() const override;
};
template <class Base>
using TSRestoreColourOp = TRestoreColourOp<Base>;

using TNonePresentOp = TNonePresentOpOf<TKeepDropDepth8>;
using TSNonePresentOp = TNonePresentOpOf<TKeepDropDepth16>;
using TOnePresentOp = TOnePresentOpOf<TKeepDropDepth8>;
using TSOnePresentOp = TOnePresentOpOf<TKeepDropDepth16>;
using TKeepPresentOp = TKeepPresentOpOf<TKeepDropDepth8>;
using TSKeepPresentOp = TKeepPresentOpOf<TKeepDropDepth16>;
using TDropPresentOp = TDropPresentOpOf<TKeepDropDepth8>;
using TSDropPresentOp = TDropPresentOpOf<TKeepDropDepth16>;
using TKeepAndDropPresentOp = TKeepAndDropPresentOpOf<TKeepDropDepth8>;
using TSKeepAndDropPresentOp = TKeepAndDropPresentOpOf<TKeepDropDepth16>;
using TKeepAndDropPresentDecontaminateOp = TKeepAndDropPresentDecontaminateOpOf<TKeepDropDepth8>;
using TSKeepAndDropPresentDecontaminateOp = TKeepAndDropPresentDecontaminateOpOf<TKeepDropDepth16>;

// The formulas, each in one place.
// ISqrt's values from the machine's square root, for the one-list ramp:
// the bit-by-bit root branches unpredictably sixteen times a pixel.
uint32_t RootFloor(uint32_t x);
// 16.16 ramp points of ThresholdTransition (L, H): lo from H, hi from L.
struct TRampPoints {
  int32_t lo, hi;
  uint32_t scale;
};
TRampPoints KeepDropRampPoints(int32_t low, int32_t high);
// The 8-bit ramp: 0 at or below lo, 255 at or above hi, else
// ((v - lo) * scale + 0x800000) >> 24, a rounded 255 (v - lo) / (hi - lo).
uint32_t KeepDropRamp8(int32_t v, const TRampPoints& ramp);
// The restore blend: from the current colour toward the source by
// (a' - a) / (full - a), rounded by half the divisor, truncated.
int32_t RestoreBlend(int32_t current, int32_t source, int32_t newMask, int32_t mask, int32_t full);

// Whether the both-lists row drive may use 256-bit lanes where the processor
// has them (for the tests of both widths); gives the previous setting.
bool AllowWideKeepDropLanes(bool allowed);

// The operator that the acquisitions build for this kind.
std::unique_ptr<TKeepDropImp> BuildKeepDropOp(EKeepDropOpKind kind);
std::unique_ptr<TSKeepDropImp> BuildSKeepDropOp(EKeepDropOpKind kind);
