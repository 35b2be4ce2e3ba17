#include "tools/WandActions.h"

#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "keepdrop/KeepDropOp.h"
#include "tools/MagicActions.h"
#include "tools/WandFillContext.h"

#include <new>
#include <stdexcept>

namespace {

bool Inside(const VRect& r, const VPoint& p) { return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right; }

template <class D>
TKeepDropOpHandleOf<D> Acquire(IOfflineImage* readBack, IOfflineImage* source) {
  if constexpr (D::kDeep)
    return AcquireSKeepDropOp(readBack, source);
  else
    return AcquireKeepDropOp(readBack, source);
}

// The read-back shows the document as the plug-in has written it so far.
template <class ReadBack, class D, class Buffer>
void GrowFromClick(Buffer& buffer, const VPoint& click) {
  // A click outside the working rectangle (or the document) grows nothing.
  if (!Inside(buffer, click)) return;
  ReadBack readBack;
  TInColourHostImage source;
  const TKeepDropOpHandleOf<D> op = Acquire<D>(&readBack, &source);
  // The colour operators write KeepDropChannelCount colours and the mask; a
  // read-back or buffer of another pixel would take the XOR over channels
  // the operator never wrote, or leave some out.
  if (!WandSampleCountsAgree(readBack.channelCount, buffer.channelCount, KeepDropChannelCount))
    throw std::invalid_argument("The document's channels do not match the colour channels the wand reads.");
  const bool erase = GetEraseRestoreMode() == kEraseMode;
  TWandFillContextOf<D> context(op, buffer, buffer, readBack.TileSize(), readBack.channelCount - 1, erase);
  GrowWandRegion(&click, &click + 1, context);
}

}  // namespace

bool WandSampleCountsAgree(int32_t readBackChannels, int32_t bufferChannels, int32_t colourSamples) {
  if (readBackChannels != bufferChannels || readBackChannels < 1 || readBackChannels > kWandScratchSamples)
    return false;
  return readBackChannels == 1 || readBackChannels == colourSamples + 1;
}

TWandAction::TWandAction(const VPoint& click) : THostOpacityAction(FilterRect, true) {
  GrowFromClick<TReadOutOpacityHostImage, TKeepDropDepth8>(*buffer, click);
}
TSWandAction::TSWandAction(const VPoint& click) : THostSOpacityAction(FilterRect, true) {
  GrowFromClick<TReadOutOpacityHostImage, TKeepDropDepth16>(*buffer, click);
}
TColourWandAction::TColourWandAction(const VPoint& click) : THostAction(FilterRect, kColoursChanged, true) {
  GrowFromClick<TReadOutHostImage, TKeepDropDepth8>(*buffer, click);
}
TSColourWandAction::TSColourWandAction(const VPoint& click) : THostSAction(FilterRect, kColoursChanged, true) {
  GrowFromClick<TReadOutHostImage, TKeepDropDepth16>(*buffer, click);
}

FAction* NewWandAction(const VPoint& click) {
  const bool colour = MagicActionCarriesColour();
  if (Is16Bit()) {
    if (colour) return new (std::nothrow) TSColourWandAction(click);
    return new (std::nothrow) TSWandAction(click);
  }
  if (colour) return new (std::nothrow) TColourWandAction(click);
  return new (std::nothrow) TWandAction(click);
}
