// The two suites the module acquires through the host's basic suite, and the
// calls it makes on them. Each suite has one use-counted binding for the whole
// module: the first user acquires it, the last one gives it back, so a suite
// stays bound while in use rather than around each call.
#pragma once

#include "core/host/HostApi.h"
#include "core/image/Geometry.h"

#include <cstdint>

// Empties both bindings without releasing anything (the run time's start).
void ResetSuiteBindings();

// Adds one use; the first use acquires the suite. A failing acquire throws its
// suites:: exception and adds no use.
void AcquireChannelPortsSuite();
// Takes one use away; the last one releases the suite (its result ignored).
void ReleaseChannelPortsSuite();
int32_t ChannelPortsSuiteUses();

void AcquireColorSpaceSuite();
void ReleaseColorSpaceSuite();
int32_t ColorSpaceSuiteUses();

// One use of a suite, given back once.
template <void (*Acquire)(), void (*Release)()>
class TSuiteUse {
 public:
  TSuiteUse() { Acquire(); }
  ~TSuiteUse() {
    if (fHeld) Release();
  }
  TSuiteUse(TSuiteUse&& other) noexcept : fHeld(other.fHeld) { other.fHeld = false; }
  TSuiteUse& operator=(TSuiteUse&&) = delete;
  TSuiteUse(const TSuiteUse&) = delete;
  TSuiteUse& operator=(const TSuiteUse&) = delete;

 private:
  bool fHeld = true;
};
using TChannelPortsSuiteUse = TSuiteUse<&AcquireChannelPortsSuite, &ReleaseChannelPortsSuite>;
using TColorSpaceSuiteUse = TSuiteUse<&AcquireColorSpaceSuite, &ReleaseColorSpaceSuite>;

// ---------------------------------------------------------------------------
// Channel ports. Each call needs the suite bound (a live channel port holds a
// use) and throws suites::generic_exception('fbar') without; every result
// goes through CheckSuiteError. Rectangles are in host coordinates.

// Pixel memory for ports: planes interleaved in one buffer.
host::PixelMemoryDesc PortPixelMemory(void* data, int32_t rowStepBytes, int32_t samplesPerPixel,
                                      int32_t bytesPerSample, int32_t plane);

int32_t GetPortDepth(host::PIChannelPort port);  // bits per sample at level 0
VRect GetPortDataBounds(host::PIChannelPort port);  // level 0
void GetPortTilingGrid(host::PIChannelPort port, int32_t level, VPoint& origin, VPoint& size);
VPoint GetPortTileSize(host::PIChannelPort port, int32_t level);
// Reads from level 0; returns the rectangle the host read, which may be
// smaller. The memory's first pixel is that rectangle's top-left.
VRect ReadPortPixels(host::PIChannelPort port, const VRect& rect,
                     const host::PixelMemoryDesc& destination);
void WritePortPixels(host::PIChannelPort port, const VRect& rect,
                     const host::PixelMemoryDesc& source);
// `rect` is in scaled coordinates and becomes what the host read.
void ReadScaledPortPixels(host::PIChannelPort port, VRect& rect, const host::PSScaling& scaling,
                          const host::PixelMemoryDesc& destination);
// The level a scaled read of `rect` at depth 8 would come from.
int32_t FindScaledReadLevel(host::PIChannelPort port, const VRect& rect,
                            const host::PSScaling& scaling);
// A 1-bit port of the module's own, not global.
host::PIChannelPort NewPort(const VRect& rect);
// Disposes the port (result ignored) and clears the handle.
void DisposePort(host::PIChannelPort& port);

// ---------------------------------------------------------------------------
// Sample conversions through the colour-space suite (0..255 and 0..32768).
// Each holds one suite use for its span. The suite counts in 16 bits, so
// longer runs go in chunks of at most kMaxSamplesPerConversion.
constexpr int32_t kMaxSamplesPerConversion = 32767;
void Convert8To16(const uint8_t* source, uint16_t* destination, int32_t count);
void Convert16To8(const uint16_t* source, uint8_t* destination, int32_t count);
