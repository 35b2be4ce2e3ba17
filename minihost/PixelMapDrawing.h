// Drawing a display-pixels map into a device context: the Windows build draws
// for real (so screenshots show what the plug-in displayed); the native build
// has no device contexts and draws nothing.
#pragma once

#include "core/host/HostApi.h"

namespace minihost {

host::OSErr DrawPixelMap(const host::PSPixelMap& map, const host::HVRect& sourceRect,
                         int32_t destinationRow, int32_t destinationColumn, void* context);

}  // namespace minihost
