// Per-mode tables and the host properties that the plug-in call reads.
#pragma once

#include <cstdint>

// Indexed by the host image mode 0..13.
extern const int32_t ChannelsPerMode[14];
extern const int32_t ColourSpacePerMode[14];  // 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grey, 5 HSL
extern const int32_t PixelMapModePerMode[14];

// The simple property 'mode' (index 0) under the host's signature.
int32_t GetDocumentModeProperty();
