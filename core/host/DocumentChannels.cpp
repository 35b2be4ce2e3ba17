/*
 * Works out which host channels and layers the current run reads and writes, and remembers the
 * answers. The mask, target and background getters ask KeepValues first: during a run the first
 * answer goes into gValues and is reused, outside one it is worked out afresh. The background
 * search depends on the target search, which also rewrites target and shown flags in the host's
 * own layer records. The port lists end with the mask channel's port, so they follow the mask
 * choice.
 */
#include "core/host/DocumentChannels.h"

#include "base/RunTime.h"
#include "core/host/PlugIn.h"

namespace {

bool Targeted(const host::ReadChannelDesc* d) { return d && d->target; }

// Values taken from the host's document, kept while the run time runs and
// dropped when it stops. Outside a run nothing is kept.
struct TDocumentValues {
  bool registered = false;
  // Each kept pointer has its own known flag because null is a valid answer: without the flag, a
  // document with no mask would be searched again on each call.
  bool maskKnown = false;
  host::ReadChannelDesc* mask = nullptr;
  bool substituteBuilt = false;
  host::ReadChannelDesc substitute{};
  bool targetKnown = false;
  host::ReadLayerDesc* target = nullptr;
  bool backgroundKnown = false;
  host::ReadLayerDesc* background = nullptr;
};
TDocumentValues gValues;
TPortArray gPorts{};

// True when the value may be kept: the run time is running, and the values
// are dropped when it stops.
bool KeepValues() {
  if (!TRunTime::Started()) {
    gValues = TDocumentValues{};
    return false;
  }
  if (!gValues.registered) {
    gValues.registered = true;
    TRunTime::AtStop([] { gValues = TDocumentValues{}; });
  }
  return true;
}

// The result points into gValues, so outside a run it holds only until the next KeepValues call
// clears it. The caller must have checked SelectionRecordPtr and newSelection, as
// ChooseMaskChannel does.
host::ReadChannelDesc* Substitute() {
  const host::WriteChannelDesc& s = *SelectionRecordPtr->newSelection;
  if (!KeepValues() || !gValues.substituteBuilt) {
    host::ReadChannelDesc d{};
    d.minVersion = s.minVersion;
    d.maxVersion = s.maxVersion;
    d.next = nullptr;
    d.port = nullptr;  // there is no selection to read
    d.bounds = s.bounds;
    d.depth = s.depth;
    d.tileSize = s.tileSize;
    d.tileOrigin = s.tileOrigin;
    d.target = 1;
    d.shown = 0;
    d.channelType = kSelectionMaskChannelType;
    d.contextInfo = s.contextInfo;
    d.name = s.name;
    // The new-selection port is for writing, so it goes here while port stays null; GetReadPorts
    // then ends with a null port and GetWritePorts with this one.
    d.writePort = s.port;
    gValues.substitute = d;
    gValues.substituteBuilt = TRunTime::Started();
  }
  return &gValues.substitute;
}

host::ReadChannelDesc* ChooseMaskChannel() {
  if (PlugInKind == kPlugInKindFilter) return GetFilterMaskChannel();
  if (PlugInKind != kPlugInKindSelection) return nullptr;
  host::ReadImageDocumentDesc* doc = HostCallbacks.documentInfo;
  if (doc && doc->selection) return doc->selection;
  if (!SelectionRecordPtr || !SelectionRecordPtr->newSelection) return nullptr;
  return Substitute();
}

// layersDescriptor belongs to version 2 of the record; a record of an older version need not reach
// that far, so the version is tested before the field is read.
host::ReadLayerDesc* Layers() {
  host::ReadImageDocumentDesc* doc = HostCallbacks.documentInfo;
  return doc && doc->maxVersion >= 2 ? doc->layersDescriptor : nullptr;
}

void CopyFlags(host::ReadChannelDesc* to, const host::ReadChannelDesc* from) {
  if (!to || !from) return;
  to->target = from->target;
  to->shown = from->shown;
}

void ClearTarget(host::ReadChannelDesc* d) {
  if (d) d->target = 0;
}

// With visible A, hidden B and visible target C in list order, the result is A. If the target is
// the first visible layer, last is still null and so is the result.
host::ReadLayerDesc* FindBackgroundLayer() {
  host::ReadLayerDesc* target = GetTargetLayer();
  host::ReadLayerDesc* last = nullptr;
  for (host::ReadLayerDesc* l = Layers(); l; l = l->next) {
    if (!l->isVisible) continue;
    if (l == target) return last;
    last = l;
  }
  return nullptr;  // the target is hidden, or there is none
}

// Four colour channels and the mask fill the array; a longer colour list is
// cut so that the copy stays inside it and the mask keeps the last entry.
const TPortArray& FillPorts(bool write) {
  gPorts = TPortArray{};
  host::ReadImageDocumentDesc* doc = HostCallbacks.documentInfo;
  int32_t n = 0;
  for (host::ReadChannelDesc* c = doc ? doc->targetCompositeChannels : nullptr;
       c && n < TPortArray::kCapacity - 1; c = c->next)
    gPorts.ports[n++] = write ? c->writePort : c->port;
  host::ReadChannelDesc* mask = GetMaskChannel();
  // The mask entry is written even when null, so count is the colour count plus one: three colour
  // channels give count 4 with the mask at index 3.
  gPorts.ports[n++] = mask ? (write ? mask->writePort : mask->port) : nullptr;
  gPorts.count = n;
  return gPorts;
}

}  // namespace

host::ReadChannelDesc* GetFilterMaskChannel() {
  host::ReadImageDocumentDesc* doc = HostCallbacks.documentInfo;
  if (!doc) return nullptr;
  if (Targeted(doc->targetLayerMask)) return doc->targetLayerMask;
  if (Targeted(doc->targetTransparency)) return doc->targetTransparency;
  for (host::ReadChannelDesc* c = doc->alphaChannels; c; c = c->next)
    if (c->target) return c;
  return nullptr;
}

host::ReadChannelDesc* GetMaskChannel() {
  if (!KeepValues()) return ChooseMaskChannel();
  if (!gValues.maskKnown) {
    gValues.mask = ChooseMaskChannel();
    gValues.maskKnown = true;
  }
  return gValues.mask;
}

bool Is16Bit() {
  const host::ReadChannelDesc* mask = GetMaskChannel();
  // Depth 16 gives 2 and passes, 8 gives 1 and does not; a missing mask also counts as not 16-bit.
  return mask && mask->depth / 8 > 1;
}

const TPortArray& GetReadPorts() { return FillPorts(false); }
const TPortArray& GetWritePorts() { return FillPorts(true); }

bool HasCompositeWritePort() {
  host::ReadImageDocumentDesc* doc = HostCallbacks.documentInfo;
  return doc && doc->targetCompositeChannels && doc->targetCompositeChannels->writePort;
}

bool IsTargetLayer(const host::ReadLayerDesc* layer) {
  // Stays -1 if the callback is missing or fails without writing, which is why its result code can
  // be ignored.
  intptr_t index = -1;
  host::PropertyProcs* procs = HostCallbacks.propertyProcs;
  if (procs && procs->getPropertyProc)
    (void)procs->getPropertyProc(host::kVendorSignature, host::propTargetLayerIndex, 0, &index,
                                 nullptr);
  if (index < 0) return false;
  intptr_t position = 0;
  for (const host::ReadLayerDesc* l = Layers(); l; l = l->next, ++position)
    if (l == layer) return position == index;
  return false;
}

host::ReadLayerDesc* FindTargetLayer() {
  host::ReadImageDocumentDesc* doc = HostCallbacks.documentInfo;
  host::ReadLayerDesc* target = nullptr;
  for (host::ReadLayerDesc* l = Layers(); l; l = l->next) {
    if (!target && IsTargetLayer(l)) {
      target = l;
      // doc is not null here, since Layers took this layer from it. The two lists are stepped
      // together and the shorter one ends the copy.
      host::ReadChannelDesc* from = doc->targetCompositeChannels;
      for (host::ReadChannelDesc* to = l->compositeChannelsList; to && from;
           to = to->next, from = from->next)
        CopyFlags(to, from);
      CopyFlags(l->transparency, doc->targetTransparency);
      CopyFlags(l->layerMask, doc->targetLayerMask);
      continue;
    }
    for (host::ReadChannelDesc* c = l->compositeChannelsList; c; c = c->next) ClearTarget(c);
    if (l->transparency) {
      ClearTarget(l->transparency);
      ClearTarget(l->layerMask);
    }
  }
  return target;
}

host::ReadLayerDesc* GetTargetLayer() {
  if (!KeepValues()) return FindTargetLayer();
  // Searching once also means that the layer flags are rewritten once in a run.
  if (!gValues.targetKnown) {
    gValues.target = FindTargetLayer();
    gValues.targetKnown = true;
  }
  return gValues.target;
}

host::ReadLayerDesc* GetBackgroundLayer() {
  if (!KeepValues()) return FindBackgroundLayer();
  if (!gValues.backgroundKnown) {
    gValues.background = FindBackgroundLayer();
    gValues.backgroundKnown = true;
  }
  return gValues.background;
}

host::ReadChannelDesc* GetBackgroundColourChannels() {
  host::ReadLayerDesc* l = GetBackgroundLayer();
  return l ? l->compositeChannelsList : nullptr;
}

host::ReadChannelDesc* GetBackgroundTransparencyChannel() {
  host::ReadLayerDesc* l = GetBackgroundLayer();
  return l ? l->transparency : nullptr;
}
