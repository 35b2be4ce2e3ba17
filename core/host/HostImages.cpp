/*
 * Binds the document's channel lists and the host's ports to ready-made image adapters. Most
 * constructors hand their base class a half-open range, a channel count and a mode; the read-out
 * forms hand it a temporary writer instead. A null end lets the range run to the end of the list.
 * The channels are looked up at construction, and a document without the wanted one gives a null
 * start, which is why callers check first.
 */
#include "core/host/HostImages.h"

#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"

namespace {

// Null when the host gave no document information; the helpers below pass that null on and do not
// follow it.
host::ReadImageDocumentDesc* Document() { return HostCallbacks.documentInfo; }
host::ReadChannelDesc* Composite() { return Document() ? Document()->targetCompositeChannels : nullptr; }
host::ReadChannelDesc* Selection() { return Document() ? Document()->selection : nullptr; }
host::ReadChannelDesc* Transparency() {
  return Document() ? Document()->targetTransparency : nullptr;
}

// The composite channel at the index, counted from 0; none past the end.
host::ReadChannelDesc* CompositeAt(int32_t index) {
  // Index 2 follows two links. A list that ends sooner gives null, and a negative index gives the
  // first channel.
  host::ReadChannelDesc* c = Composite();
  for (int32_t i = 0; c && i < index; ++i) c = c->next;
  return c;
}

// One descriptor alone: the end is the one after it.
host::ReadChannelDesc* After(host::ReadChannelDesc* d) { return d ? d->next : nullptr; }

}  // namespace

TInColourHostImage::TInColourHostImage(double zoom)
    : TReadChannelImage(Composite(), nullptr, DocumentChannelCount, DocumentImageMode,
                        EPortKind::kRead, zoom) {}

// Unlike the single-channel forms below, the end is null and not the next descriptor, so it is the
// count of 1 that limits the image to one channel.
TInColourHostImage::TInColourHostImage(int32_t index, double zoom)
    : TReadChannelImage(CompositeAt(index), nullptr, 1, 1, EPortKind::kRead, zoom) {}

TInSelectionHostImage::TInSelectionHostImage(double zoom)
    : TReadChannelImage(Selection(), After(Selection()), 1, 1, EPortKind::kRead, zoom) {}

TInTransparencyHostImage::TInTransparencyHostImage(double zoom)
    : TReadChannelImage(Transparency(), After(Transparency()), 1, 1, EPortKind::kRead, zoom) {}

// Both calls must give the same descriptor, or the end would not follow the start.
TInOpacityHostImage::TInOpacityHostImage(double zoom)
    : TReadChannelImage(GetMaskChannel(), After(GetMaskChannel()), 1, 1, EPortKind::kRead, zoom) {}

// The extra channel is the mask: 3 colour channels make an image of 4, still opened under the
// document's own mode.
TInHostImage::TInHostImage()
    : TReadChannelImage(GetReadPorts().begin(), GetReadPorts().end(), DocumentChannelCount + 1,
                        DocumentImageMode) {}

TOutOpacityHostImage::TOutOpacityHostImage()
    : TWriteChannelImage(GetMaskChannel(), After(GetMaskChannel()), 1, 1) {}

TOutHostImage::TOutHostImage()
    : TWriteChannelImage(GetWritePorts().begin(), GetWritePorts().end(), DocumentChannelCount + 1,
                         DocumentImageMode) {}

TOutColourHostImage::TOutColourHostImage()
    : TWriteChannelImage(Composite(), nullptr, DocumentChannelCount, DocumentImageMode) {}

TOutColourHostImage::TOutColourHostImage(int32_t index)
    : TWriteChannelImage(CompositeAt(index), nullptr, 1, 1) {}

// Going through the writer keeps the choice of channels, count and mode in one place, so the
// reader cannot differ from it.
TReadOutColourHostImage::TReadOutColourHostImage(double zoom)
    : TReadChannelImage(TOutColourHostImage(), zoom) {}

TReadOutColourHostImage::TReadOutColourHostImage(int32_t index, double zoom)
    : TReadChannelImage(TOutColourHostImage(index), zoom) {}

TReadOutOpacityHostImage::TReadOutOpacityHostImage()
    : TReadChannelImage(TOutOpacityHostImage()) {}

TReadOutOpacityHostImage::TReadOutOpacityHostImage(double zoom)
    : TReadChannelImage(TOutOpacityHostImage(), zoom) {}

TReadOutHostImage::TReadOutHostImage() : TReadChannelImage(TOutHostImage()) {}

// The background list is opened with the document's channel count and mode, not with values of its
// own.
TBackgroundColourHostImage::TBackgroundColourHostImage(double zoom)
    : TReadChannelImage(GetBackgroundColourChannels(), nullptr, DocumentChannelCount,
                        DocumentImageMode, EPortKind::kRead, zoom) {}

TBackgroundTransparencyHostImage::TBackgroundTransparencyHostImage(double zoom)
    : TReadChannelImage(GetBackgroundTransparencyChannel(),
                        After(GetBackgroundTransparencyChannel()), 1, 1, EPortKind::kRead, zoom) {}
