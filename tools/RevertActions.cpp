#include "tools/RevertActions.h"

#include "core/framework/HostDoc.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/JoinedChannelsImage.h"
#include "paths/DocumentPath.h"
#include "tools/ComputedImageWrite.h"
#include "tools/EraseRestoreKernels.h"
#include "tools/RestoreFillContext.h"

#include <memory>
#include <new>
#include <utility>

namespace {

void ExchangePaths(TPath& a, TPath& b) {
  std::swap(a.anchors, b.anchors);
  std::swap(a.closed, b.closed);
}

// The mask as the host document holds it can be read.
bool MaskReadable() {
  const host::ReadChannelDesc* mask = GetMaskChannel();
  return mask && mask->port;
}

template <class Depth>
void RevertColour(TBufferImageOf<Depth>& buffer) {
  TReadOutHostImage current;
  if (!MaskReadable()) {
    // No host mask to go back to: the host's colour, and full opacity.
    TInColourHostImage source;
    RunRestoreArea<Depth>(buffer, TRestoreFillContextOf<Depth>(current, source));
    return;
  }
  TInColourHostImage colour;
  TInOpacityHostImage mask;
  if (XRect(colour) == XRect(mask)) {
    TInHostImage own;
    WriteThroughTileCursors<Depth>(buffer, current, own, nullptr, kRevertingProgressKind);
    return;
  }
  // Kept over different bounds (a selection of its own bounds): each comes
  // back over its own, the mask 0 beyond it as in the mask form.
  TJoinedChannelsImage own(colour, mask);
  WriteThroughTileCursors<Depth>(buffer, current, own, nullptr, kRevertingProgressKind);
}

template <class Depth>
void RevertOpacity(TBufferImageOf<Depth>& buffer) {
  TReadOutOpacityHostImage current;
  if (!MaskReadable()) {
    constexpr typename Depth::Sample kFull = Depth::k16Bit ? 32768 : 255;
    TOpacityFillKernelOf<Depth>::Run(buffer, current, kFull, kRevertingProgressKind);
    return;
  }
  // The host's mask may cover less than the mask written (a selection of
  // its own bounds): 0 beyond it. Quick enough to go without a bar.
  TInOpacityHostImage own;
  WriteThroughTileCursors<Depth>(buffer, current, own, nullptr, -1);
}

template <class Action>
FAction* Unless(Action* action) {
  if (action && Action::DiscardIfUnchanged(*action)) {
    delete action;
    return nullptr;
  }
  return action;
}

}  // namespace

template <class Base>
FAction* TRevertActionOf<Base>::Apply(FDocument& document) {
  THostDoc* doc = dynamic_cast<THostDoc*>(&document);
  if (doc) ExchangePaths(heldPath, DocumentPath(*doc));
  const VPoint size = document.GetSize();
  document.InvalidateRect(VRect{0, 0, size.v, size.h});
  try {
    Base::Apply(document);
  } catch (...) {
    if (doc) ExchangePaths(heldPath, DocumentPath(*doc));
    throw;
  }
  return this;
}

template <class Base>
uint32_t TRevertActionOf<Base>::MemorySize() const {
  return (this->buffer ? this->buffer->MemorySize() : 0) + 56 * uint32_t(heldPath.anchors.size()) + 36;
}

TRevertAction::TRevertAction() : TRevertActionOf(FilterRect, kColoursOwn, true, kNotModified) {
  RevertColour<TDepthOps8>(*buffer);
}
TRevertSAction::TRevertSAction() : TRevertActionOf(FilterRect, kColoursOwn, true, kNotModified) {
  RevertColour<TDepthOps16>(*buffer);
}
TRevertOpacityAction::TRevertOpacityAction() : TRevertActionOf(FilterRect, true, kNotModified) {
  RevertOpacity<TDepthOps8>(*buffer);
}
TRevertSOpacityAction::TRevertSOpacityAction() : TRevertActionOf(FilterRect, true, kNotModified) {
  RevertOpacity<TDepthOps16>(*buffer);
}

FAction* NewRevertAction() {
  if (!GetMaskChannel()) return nullptr;
  const bool colour = THostDoc::Instance().colourChanged;
  if (Is16Bit()) {
    if (colour) return Unless(new (std::nothrow) TRevertSAction());
    return Unless(new (std::nothrow) TRevertSOpacityAction());
  }
  if (colour) return Unless(new (std::nothrow) TRevertAction());
  return Unless(new (std::nothrow) TRevertOpacityAction());
}

template class TRevertActionOf<THostAction>;
template class TRevertActionOf<THostSAction>;
template class TRevertActionOf<THostOpacityAction>;
template class TRevertActionOf<THostSOpacityAction>;
