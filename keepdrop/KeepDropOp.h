// The keep/drop operator: one source colour pixel in, an opacity (and for the
// colour forms a colour) out. Each depth has one shared operator, built when
// its use count leaves 0 and destroyed when the count returns to 0; handles
// and the kernel records that copy them hold the uses.
//
// Cursor protocol: Begin (rect) puts the operator's cursors on the rectangle's
// top-left pixel, Next / Previous move one pixel right / left, Advance /
// Retreat by a delta of rows and columns, End releases what Begin made.
// Apply speaks of the pixel under the cursors.
#pragma once

#include "core/framework/ToolboxState.h"
#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"

#include <cstdint>

// Colour samples in a source pixel (1, 3 or 4): set by every acquisition
// from its source image and read at every pixel.
extern int32_t KeepDropChannelCount;

// Which class an operator is, for the tests and the drives.
enum class EKeepDropOpKind : int32_t {
  kNonePresent,
  kKeepPresent,
  kDropPresent,
  kKeepAndDropPresent,
  kKeepAndDropPresentDecontaminate,
  kRestoreColourNonePresent,
  kRestoreColourKeepPresent,
  kRestoreColourDropPresent,
  kRestoreColourKeepAndDropPresent,
};
const char* KeepDropOpKindName(EKeepDropOpKind kind);

// The depths: sample type and full value.
struct TKeepDropDepth8 {
  using Sample = uint8_t;
  static constexpr bool kDeep = false;
  static constexpr int32_t kFull = 255;
};
struct TKeepDropDepth16 {
  using Sample = uint16_t;
  static constexpr bool kDeep = true;
  static constexpr int32_t kFull = 32768;
};

template <class D>
class TKeepDropImpOf {
 public:
  using Sample = typename D::Sample;

  TKeepDropImpOf() = default;
  TKeepDropImpOf(const TKeepDropImpOf&) = delete;
  TKeepDropImpOf& operator=(const TKeepDropImpOf&) = delete;
  virtual ~TKeepDropImpOf() = default;

  virtual void Advance(const VPoint& delta) {}
  virtual void Retreat(const VPoint& delta) {}
  virtual void Previous() {}
  virtual void Next() {}
  virtual void Begin(const VRect& rect) {}
  virtual void End(const VRect& rect) {}
  // Source: KeepDropChannelCount colour samples. Current and output: the
  // mask sample, or for the colour forms the colour samples then the mask.
  virtual void Apply(Sample* output, const Sample* current, const Sample* source) = 0;
  // Apply and Next for `count` pixels, the pointers stepping by their steps
  // (in samples): the drives' call, so that the concrete class runs without a
  // virtual call per pixel. Same results as the pixel-by-pixel form.
  virtual void ApplyRow(Sample* output, int32_t outputStep, const Sample* current,
                        int32_t currentStep, const Sample* source, int32_t sourceStep,
                        int32_t count) = 0;
  virtual EKeepDropOpKind Kind() const = 0;
};

using TKeepDropImp = TKeepDropImpOf<TKeepDropDepth8>;
using TSKeepDropImp = TKeepDropImpOf<TKeepDropDepth16>;

// One use of the shared operator of its depth, from its acquisition until it
// goes away (also when an exception ends its scope). A copy takes one further
// use, as a kernel record that copies the handle does.
template <class D>
class TKeepDropOpHandleOf {
 public:
  TKeepDropOpHandleOf(const TKeepDropOpHandleOf& other);
  TKeepDropOpHandleOf& operator=(const TKeepDropOpHandleOf&) = delete;
  ~TKeepDropOpHandleOf();

  // The shared operator this handle holds a use of.
  TKeepDropImpOf<D>& Op() const;

  IOfflineImage* readBack;  // its channel count decides whether the output carries colour
  IOfflineImage* source;    // the document's colour pixels
  VPixelLock readBackCursor{nullptr, 0, 0};
  VPixelLock sourceCursor{nullptr, 0, 0};

 private:
  template <class E>
  friend TKeepDropOpHandleOf<E> AcquireKeepDropOpOf(IOfflineImage*, IOfflineImage*);
  TKeepDropOpHandleOf(IOfflineImage* readBackImage, IOfflineImage* sourceImage)
      : readBack(readBackImage), source(sourceImage) {}
};

using TKeepDropOpHandle = TKeepDropOpHandleOf<TKeepDropDepth8>;
using TSKeepDropOpHandle = TKeepDropOpHandleOf<TKeepDropDepth16>;

// Sets KeepDropChannelCount from the source image; builds the operator when
// no use is held (the class by the lists, areas, settings and mode of this
// moment), else shares the existing one unchanged. The use is counted only
// once the operator exists: a build that throws leaves no use behind.
TKeepDropOpHandle AcquireKeepDropOp(IOfflineImage* readBack, IOfflineImage* source);
TSKeepDropOpHandle AcquireSKeepDropOp(IOfflineImage* readBack, IOfflineImage* source);
// Called by the handles; the last release destroys the operator.
void ReleaseKeepDropOp();
void ReleaseSKeepDropOp();

// The shared operators (null when none lives) and their use counts.
TKeepDropImp* SharedKeepDropOp();
TSKeepDropImp* SharedSKeepDropOp();
int32_t KeepDropOpUseCount();
int32_t SKeepDropOpUseCount();

// A new opacity against the current one by GetEraseRestoreMode, read at each
// call: erase the smaller, restore the larger, dual the new value.
template <class Sample>
inline Sample CombineByMode(Sample value, Sample current, int32_t mode) {
  switch (mode) {
    case kEraseMode: return value < current ? value : current;
    case kRestoreMode: return value > current ? value : current;
    default: return value;
  }
}
template <class Sample>
inline Sample CombineOpacityOf(Sample value, Sample current) {
  return CombineByMode(value, current, GetEraseRestoreMode());
}
inline uint8_t CombineOpacity(uint8_t value, uint8_t current) { return CombineOpacityOf(value, current); }
inline uint16_t CombineSOpacity(uint16_t value, uint16_t current) { return CombineOpacityOf(value, current); }

// Keep (drop) information: the area has a seed, or the list a valid entry.
bool HasKeepOrDropColours();
bool HasKeepAndDropColours();
// The composite channels are writable and both sides exist.
bool CanDecontaminate();
// 'Deco' is on and CanDecontaminate.
bool IsDecontaminating();

// The class a new operator would get for a read-back image of this many
// channels (the choice the acquisitions make).
EKeepDropOpKind ChooseKeepDropOpKind(int32_t readBackChannels);

// The floor of the square root, exact for every 32-bit value.
uint32_t ISqrt(uint32_t x);
