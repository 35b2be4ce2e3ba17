// The document's channels that the program works on.
#pragma once

#include "core/host/HostApi.h"

// The channel that receives the filter's mask: the target layer's layer mask
// when targeted, else its transparency when targeted, else the first targeted
// alpha channel; none when there is no such channel.
host::ReadChannelDesc* GetFilterMaskChannel();
// The mask channel of the current plug-in kind: the filter's rule above; for
// the selection plug-ins the document's selection, else a descriptor made
// from the selection record's new-selection channel.
host::ReadChannelDesc* GetMaskChannel();
