#include "core/host/HostServices.h"

#include "core/framework/HostErrors.h"
#include "core/host/PlugIn.h"

#include <stdexcept>

const int32_t ChannelsPerMode[14] = {1, 1, 1, 3, 4, 3, 3, 1, 1, 3, 1, 3, 3, 4};
const int32_t ColourSpacePerMode[14] = {4, 4, 4, 0, 2, 5, 1, 4, 4, 3, 4, 0, 3, 2};
const int32_t PixelMapModePerMode[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 3, 9, 4};

int32_t GetDocumentModeProperty() {
  if (!HostCallbacks.getProperty) throw XPlugInError(host::paramErr);
  intptr_t value = 0;
  CheckHostResult(HostCallbacks.getProperty(HostCallbacks.hostSig, host::propImageMode, 0, &value,
                                            nullptr));
  return int32_t(value);
}
