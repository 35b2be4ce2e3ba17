/*
 * Hands out counted uses of one operator per sample depth and decides which class that operator
 * is. An acquisition checks its images, builds through ChooseKeepDropOpKind when the depth has no
 * use, and returns a handle; copying a handle adds a use and destroying one gives it back through
 * Release. The choice rests on which of the keep and drop sides exist, on whether the read-back
 * carries colour, and on the decontamination setting and brush mode. The two depths keep separate
 * operators and counts but share KeepDropChannelCount.
 */
#include "keepdrop/KeepDropOp.h"

#include "core/framework/SettingsParameters.h"
#include "core/host/DocumentChannels.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropOperators.h"

#include <stdexcept>

int32_t KeepDropChannelCount = 0;

namespace {

template <class D>
struct TShared {
  TKeepDropImpOf<D>* op = nullptr;
  // A plain integer without a lock: acquiring, copying and destroying handles of one depth must
  // not overlap on different threads.
  int32_t uses = 0;
};
TShared<TKeepDropDepth8> gShared8;
TShared<TKeepDropDepth16> gShared16;

// The empty depth value only selects the overload, so the templates below reach the right global,
// and the right builder, by passing D().
TShared<TKeepDropDepth8>& Shared(TKeepDropDepth8) { return gShared8; }
TShared<TKeepDropDepth16>& Shared(TKeepDropDepth16) { return gShared16; }

std::unique_ptr<TKeepDropImp> Build(EKeepDropOpKind kind, TKeepDropDepth8) { return BuildKeepDropOp(kind); }
std::unique_ptr<TSKeepDropImp> Build(EKeepDropOpKind kind, TKeepDropDepth16) { return BuildSKeepDropOp(kind); }

template <class D>
void Release() {
  TShared<D>& shared = Shared(D());
  if (shared.uses <= 0) return;
  if (--shared.uses == 0) {
    delete shared.op;
    // Back to null, so that SharedKeepDropOp and SharedSKeepDropOp report that none lives.
    shared.op = nullptr;
  }
}

// The area is asked first; the list is counted only when it has no seed.
bool SideExists(bool keep) { return GetArea(keep).HasSeeds() || GetColourList(keep).CountColours() > 0; }

}  // namespace

template <class D>
TKeepDropOpHandleOf<D> AcquireKeepDropOpOf(IOfflineImage* readBack, IOfflineImage* source) {
  if (!readBack || !source) throw std::invalid_argument("keep/drop operator without its images");
  // The operators hold four channel slots.
  if (source->channelCount < 1 || source->channelCount > 4)
    throw std::invalid_argument("keep/drop operator over an image of no colour channels or too many");
  // Set before the build because the operators' constructors read it: the one-list form throws on
  // a count outside 1 to 4. A build that throws leaves the new count in place.
  KeepDropChannelCount = source->channelCount;
  TShared<D>& shared = Shared(D());
  // With a use already held, this read-back's channel count is not looked at, so overlapping uses
  // need read-backs of the same form: a mask-only operator writes one sample a pixel, a colour
  // form the colour samples and then the mask.
  if (shared.uses == 0) {
    // Counted only once built: a build that throws leaves no use behind.
    std::unique_ptr<TKeepDropImpOf<D>> op = Build(ChooseKeepDropOpKind(readBack->channelCount), D());
    delete shared.op;
    shared.op = op.release();
  }
  // The handle's private constructor does not count, so this is the use its destructor gives back.
  ++shared.uses;
  return TKeepDropOpHandleOf<D>(readBack, source);
}

template <class D>
TKeepDropOpHandleOf<D>::TKeepDropOpHandleOf(const TKeepDropOpHandleOf& other)
    : readBack(other.readBack),
      source(other.source),
      readBackCursor(other.readBackCursor),
      sourceCursor(other.sourceCursor) {
  // The copied handle holds a use, so the operator already exists and nothing is built here.
  ++Shared(D()).uses;
}

template <class D>
TKeepDropOpHandleOf<D>::~TKeepDropOpHandleOf() {
  Release<D>();
}

template <class D>
TKeepDropImpOf<D>& TKeepDropOpHandleOf<D>::Op() const {
  // There is no null check: the handle's own use is what keeps the operator alive.
  return *Shared(D()).op;
}

template class TKeepDropOpHandleOf<TKeepDropDepth8>;
template class TKeepDropOpHandleOf<TKeepDropDepth16>;

TKeepDropOpHandle AcquireKeepDropOp(IOfflineImage* readBack, IOfflineImage* source) {
  return AcquireKeepDropOpOf<TKeepDropDepth8>(readBack, source);
}
TSKeepDropOpHandle AcquireSKeepDropOp(IOfflineImage* readBack, IOfflineImage* source) {
  return AcquireKeepDropOpOf<TKeepDropDepth16>(readBack, source);
}
void ReleaseKeepDropOp() { Release<TKeepDropDepth8>(); }
void ReleaseSKeepDropOp() { Release<TKeepDropDepth16>(); }

TKeepDropImp* SharedKeepDropOp() { return gShared8.op; }
TSKeepDropImp* SharedSKeepDropOp() { return gShared16.op; }
int32_t KeepDropOpUseCount() { return gShared8.uses; }
int32_t SKeepDropOpUseCount() { return gShared16.uses; }

bool HasKeepOrDropColours() { return SideExists(true) || SideExists(false); }
bool HasKeepAndDropColours() { return SideExists(true) && SideExists(false); }
bool CanDecontaminate() { return HasCompositeWritePort() && HasKeepAndDropColours(); }
bool IsDecontaminating() { return Decontaminate->value != 0 && CanDecontaminate(); }

// For example, with keep information alone, 1 read-back channel gives kKeepPresent and 4 give
// kRestoreColourKeepPresent. With both sides, 4 channels, decontamination on and erase mode, the
// result is kKeepAndDropPresentDecontaminate; the same state with 1 channel gives
// kKeepAndDropPresent.
EKeepDropOpKind ChooseKeepDropOpKind(int32_t readBackChannels) {
  const bool keep = SideExists(true), drop = SideExists(false);
  const bool colour = readBackChannels > 1;
  using K = EKeepDropOpKind;
  if (keep && drop) {
    // Erase and dual alike; a switch to restore takes effect with the next build.
    // Decontamination writes colour and mask a pixel: a read-back of the mask
    // alone has no room for the colour.
    if (colour && IsDecontaminating() && GetEraseRestoreMode() != kRestoreMode)
      return K::kKeepAndDropPresentDecontaminate;
    return colour ? K::kRestoreColourKeepAndDropPresent : K::kKeepAndDropPresent;
  }
  if (keep) return colour ? K::kRestoreColourKeepPresent : K::kKeepPresent;
  if (drop) return colour ? K::kRestoreColourDropPresent : K::kDropPresent;
  return colour ? K::kRestoreColourNonePresent : K::kNonePresent;
}

const char* KeepDropOpKindName(EKeepDropOpKind kind) {
  switch (kind) {
    case EKeepDropOpKind::kNonePresent: return "TNonePresentOp";
    case EKeepDropOpKind::kKeepPresent: return "TKeepPresentOp";
    case EKeepDropOpKind::kDropPresent: return "TDropPresentOp";
    case EKeepDropOpKind::kKeepAndDropPresent: return "TKeepAndDropPresentOp";
    case EKeepDropOpKind::kKeepAndDropPresentDecontaminate: return "TKeepAndDropPresentDecontaminateOp";
    case EKeepDropOpKind::kRestoreColourNonePresent: return "TRestoreColourOp<TNonePresentOp>";
    case EKeepDropOpKind::kRestoreColourKeepPresent: return "TRestoreColourOp<TKeepPresentOp>";
    case EKeepDropOpKind::kRestoreColourDropPresent: return "TRestoreColourOp<TDropPresentOp>";
    case EKeepDropOpKind::kRestoreColourKeepAndDropPresent: return "TRestoreColourOp<TKeepAndDropPresentOp>";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}
