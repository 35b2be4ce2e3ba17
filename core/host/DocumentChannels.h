// The document's channels that the program works on: the mask channel that
// receives the mask and its depth, the target layer and the background layer
// under it, and the port lists of the combined colour-and-mask images. Every
// value is taken from the host on first use in a run of the run time and
// forgotten when it stops, so no later call sees another document's channels.
#pragma once

#include "core/host/HostApi.h"

#include <cstdint>

// The channel that receives the filter's mask: the target layer's layer mask
// when targeted, else its transparency when targeted, else the first targeted
// alpha channel; none when there is no such channel.
host::ReadChannelDesc* GetFilterMaskChannel();
// The mask channel of the current plug-in kind: the filter's rule above; for
// the selection plug-ins the document's selection, else a descriptor made
// from the selection record's new-selection channel; none for other kinds.
host::ReadChannelDesc* GetMaskChannel();
// The mask channel exists and holds more than 8 bits a sample: every choice
// between the 8-bit and 16-bit forms of images, actions and kernels follows it.
bool Is16Bit();

// The read (or write) ports of the target composite channels in list order,
// then the mask channel's. One module-wide array, overwritten by each call:
// callers copy it into an image at once.
struct TPortArray {
  static constexpr int32_t kCapacity = 5;  // four colour channels and the mask
  host::PIChannelPort ports[kCapacity];
  int32_t count;
  const host::PIChannelPort* begin() const { return ports; }
  const host::PIChannelPort* end() const { return ports + count; }
};
const TPortArray& GetReadPorts();
const TPortArray& GetWritePorts();

// The document has target composite channels and the first has a write port.
bool HasCompositeWritePort();

// The target layer by the host's 'tgly' index; no index, no target layer.
bool IsTargetLayer(const host::ReadLayerDesc* layer);
// Walks the layers once: the target layer takes the document's target and
// shown flags, every other layer loses its target flags.
host::ReadLayerDesc* FindTargetLayer();
host::ReadLayerDesc* GetTargetLayer();  // kept for the run

// The last visible layer below the visible target layer, or none.
host::ReadLayerDesc* GetBackgroundLayer();
host::ReadChannelDesc* GetBackgroundColourChannels();
host::ReadChannelDesc* GetBackgroundTransparencyChannel();

// The channel type the host gives a selection mask.
constexpr int16_t kSelectionMaskChannelType = 19;
