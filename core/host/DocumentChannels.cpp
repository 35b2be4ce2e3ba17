#include "core/host/DocumentChannels.h"

#include "core/framework/RunTime.h"
#include "core/host/PlugIn.h"

namespace {
bool Targeted(const host::ReadChannelDesc* d) { return d && d->target; }

// Built from the selection record when the document has no selection; lives
// for one run of the run time.
host::ReadChannelDesc* gSubstitute = nullptr;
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
  if (PlugInKind == kPlugInKindFilter) return GetFilterMaskChannel();
  host::ReadImageDocumentDesc* doc = HostCallbacks.documentInfo;
  if (doc && doc->selection) return doc->selection;
  if (!SelectionRecordPtr || !SelectionRecordPtr->newSelection) return nullptr;
  if (!gSubstitute) {
    const host::WriteChannelDesc& s = *SelectionRecordPtr->newSelection;
    gSubstitute = new host::ReadChannelDesc{};
    gSubstitute->minVersion = 0;
    gSubstitute->maxVersion = 1;
    gSubstitute->bounds = s.bounds;
    gSubstitute->depth = s.depth;
    gSubstitute->tileSize = s.tileSize;
    gSubstitute->tileOrigin = s.tileOrigin;
    gSubstitute->channelType = s.channelType;
    gSubstitute->contextInfo = s.contextInfo;
    gSubstitute->name = s.name;
    gSubstitute->port = nullptr;  // no existing selection to read
    gSubstitute->writePort = s.port;
    TRunTime::AtStop([] {
      delete gSubstitute;
      gSubstitute = nullptr;
    });
  }
  return gSubstitute;
}
