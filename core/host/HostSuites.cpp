#include "core/host/HostSuites.h"

#include "base/HostErrors.h"
#include "core/host/PlugIn.h"

namespace {

// Module-wide and lock-free: suites are used on the host's UI thread only.
struct TSuiteBinding {
  const char* name;
  int32_t version;
  const void* table = nullptr;
  const char* acquiredName = nullptr;
  int32_t uses = 0;

  void Acquire() {
    if (!table) {
      host::SPBasicSuite* basic = HostCallbacks.basicSuite;
      if (!basic || !basic->AcquireSuite) throw suites::generic_exception('!IMP');
      const void* t = nullptr;
      CheckSuiteError(basic->AcquireSuite(name, version, &t));
      if (!t) throw suites::generic_exception('!IMP');
      table = t;
      acquiredName = name;
    }
    ++uses;
  }
  void Release() {
    if (uses <= 0) return;
    if (--uses > 0) return;
    host::SPBasicSuite* basic = HostCallbacks.basicSuite;
    if (basic && basic->ReleaseSuite) (void)basic->ReleaseSuite(acquiredName, version);
    table = nullptr;
    acquiredName = nullptr;
  }
};

TSuiteBinding gChannelPorts{host::kPSChannelPortsSuite, host::kPSChannelPortsSuiteVersion3};
TSuiteBinding gColorSpace{host::kPSColorSpaceSuite, host::kPSColorSpaceSuiteVersion1};

const host::PSChannelPortsSuite3& Ports() {
  if (!gChannelPorts.table) throw suites::generic_exception('fbar');
  return *static_cast<const host::PSChannelPortsSuite3*>(gChannelPorts.table);
}
const host::PSColorSpaceSuite1& ColourSpace() {
  if (!gColorSpace.table) throw suites::generic_exception('fbar');
  return *static_cast<const host::PSColorSpaceSuite1*>(gColorSpace.table);
}

host::HVRect ToHost(const VRect& r) { return {r.top, r.left, r.bottom, r.right}; }
VRect FromHost(const host::HVRect& r) { return {r.top, r.left, r.bottom, r.right}; }

// A slot the host left empty is an unimplemented operation, not a crash.
template <class F>
F Slot(F f) {
  if (!f) throw suites::generic_exception('!IMP');
  return f;
}

}  // namespace

void ResetSuiteBindings() {
  for (TSuiteBinding* b : {&gChannelPorts, &gColorSpace}) {
    b->table = nullptr;
    b->acquiredName = nullptr;
    b->uses = 0;
  }
}

void AcquireChannelPortsSuite() { gChannelPorts.Acquire(); }
void ReleaseChannelPortsSuite() { gChannelPorts.Release(); }
int32_t ChannelPortsSuiteUses() { return gChannelPorts.uses; }
void AcquireColorSpaceSuite() { gColorSpace.Acquire(); }
void ReleaseColorSpaceSuite() { gColorSpace.Release(); }
int32_t ColorSpaceSuiteUses() { return gColorSpace.uses; }

host::PixelMemoryDesc PortPixelMemory(void* data, int32_t rowStepBytes, int32_t samplesPerPixel,
                                      int32_t bytesPerSample, int32_t plane) {
  return {data, rowStepBytes * 8, samplesPerPixel * bytesPerSample * 8, plane * bytesPerSample * 8,
          bytesPerSample * 8};
}

int32_t GetPortDepth(host::PIChannelPort port) {
  int32_t depth = 0;
  CheckSuiteError(Slot(Ports().GetDepth)(port, 0, &depth));
  return depth;
}

VRect GetPortDataBounds(host::PIChannelPort port) {
  host::HVRect b{};
  CheckSuiteError(Slot(Ports().GetDataBounds)(port, 0, &b));
  return FromHost(b);
}

void GetPortTilingGrid(host::PIChannelPort port, int32_t level, VPoint& origin, VPoint& size) {
  host::HVPoint o{}, s{};
  CheckSuiteError(Slot(Ports().GetTilingGrid)(port, level, &o, &s));
  origin = {o.v, o.h};
  size = {s.v, s.h};
}

VPoint GetPortTileSize(host::PIChannelPort port, int32_t level) {
  VPoint origin, size;
  GetPortTilingGrid(port, level, origin, size);
  return size;
}

VRect ReadPortPixels(host::PIChannelPort port, const VRect& rect,
                     const host::PixelMemoryDesc& destination) {
  host::HVRect r = ToHost(rect);
  CheckSuiteError(Slot(Ports().ReadPixelsFromLevel)(port, 0, &r, &destination));
  return FromHost(r);
}

void WritePortPixels(host::PIChannelPort port, const VRect& rect,
                     const host::PixelMemoryDesc& source) {
  host::HVRect r = ToHost(rect);
  CheckSuiteError(Slot(Ports().WritePixelsToBaseLevel)(port, &r, &source));
}

void ReadScaledPortPixels(host::PIChannelPort port, VRect& rect, const host::PSScaling& scaling,
                          const host::PixelMemoryDesc& destination) {
  host::HVRect r = ToHost(rect);
  CheckSuiteError(Slot(Ports().ReadScaledPixels)(port, &r, &scaling, &destination));
  rect = FromHost(r);
}

int32_t FindScaledReadLevel(host::PIChannelPort port, const VRect& rect,
                            const host::PSScaling& scaling) {
  host::HVRect r = ToHost(rect), sourceRect{}, scaledSourceRect{};
  int32_t level = 0;
  CheckSuiteError(Slot(Ports().FindSourceForScaledRead)(port, &r, &scaling, 8, &level, &sourceRect,
                                                        &scaledSourceRect));
  return level;
}

host::PIChannelPort NewPort(const VRect& rect) {
  host::HVRect r = ToHost(rect);
  host::PIChannelPort port = nullptr;
  CheckSuiteError(Slot(Ports().New)(&port, &r, 1, 0));
  return port;
}

void DisposePort(host::PIChannelPort& port) {
  if (!port) return;
  if (gChannelPorts.table && Ports().Dispose) (void)Ports().Dispose(&port);
  port = nullptr;
}

// Pointers advance by whole chunks: 32767 bytes on the 8-bit side, 65534 on
// the 16-bit side.
namespace {
template <class From, class To, class Member>
void ConvertInChunks(const From* source, To* destination, int32_t count, Member slot) {
  if (count <= 0) return;
  TColorSpaceSuiteUse use;
  auto convert = Slot(ColourSpace().*slot);
  while (count > 0) {
    int32_t n = count < kMaxSamplesPerConversion ? count : kMaxSamplesPerConversion;
    CheckSuiteError(convert(source, destination, int16_t(n)));
    source += n;
    destination += n;
    count -= n;
  }
}
}  // namespace

void Convert8To16(const uint8_t* source, uint16_t* destination, int32_t count) {
  ConvertInChunks(source, destination, count, &host::PSColorSpaceSuite1::Convert8to16);
}

void Convert16To8(const uint16_t* source, uint8_t* destination, int32_t count) {
  ConvertInChunks(source, destination, count, &host::PSColorSpaceSuite1::Convert16to8);
}
