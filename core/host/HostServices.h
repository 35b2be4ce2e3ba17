// Per-mode tables and the host properties that the plug-in call reads.
#pragma once

#include <cstdint>

// Indexed by the host image mode 0..13.
extern const int32_t ChannelsPerMode[14];
extern const int32_t ColourSpacePerMode[14];  // 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grey, 5 HSL
extern const int32_t PixelMapModePerMode[14];

// The simple property 'mode' (index 0) under the host's signature.
int32_t GetDocumentModeProperty();

#include <string>

// The complex property 'titl' (index 0): the handle's whole content, without
// terminator; the handle is disposed afterwards. Host results go through
// CheckHostResult.
std::string ReadDocumentTitle();
// The title read on the first request of each run of the run time and kept
// until the run time stops.
const std::string& GetDocumentTitle();

// The simple property 'tgly' (index 0) under '8BIM': the index of the target
// layer in the host's layer list. Gives the host's result back, throws nothing.
int16_t GetTargetLayerIndexProperty(int32_t& index);
