// A bound mini host with a started run time for the magic actions and the
// magic brush: a small RGB document of two colours (a red disc on blue) and
// a mask channel of known values, at 8 or 16 bits.
#pragma once

#include "base/RunTime.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "keepdrop/KeepDropColourLists.h"
#include "minihost/MiniHost.h"

#include <cstdint>
#include <vector>

namespace magictest {

constexpr uint8_t kObject[3] = {200, 40, 40};
constexpr uint8_t kBackground[3] = {30, 90, 200};

inline bool InObject(int32_t v, int32_t h) { return (v - 12) * (v - 12) + (h - 15) * (h - 15) < 49; }

struct TMagicHost {
  minihost::THost host;
  TTessaryFilter filter;
  int32_t depth, height, width;

  // `object` (the disc by default) says which pixels take the object's colour.
  // With keepOriginals the read ports keep the document as built (the mask
  // full) while the plug-in writes into planes of their own.
  explicit TMagicHost(int32_t sampleDepth, int32_t h = 24, int32_t w = 40, host::HVPoint tile = {16, 16},
                      bool (*object)(int32_t v, int32_t h) = nullptr, bool keepOriginals = false)
      : depth(sampleDepth), height(h), width(w) {
    host.keepOriginals = keepOriginals;
    if (!object) object = InObject;
    minihost::TDocument& d = host.document;
    d.mode = host::plugInModeRGBColor;
    d.depth = depth;
    d.width = width;
    d.height = height;
    d.tileSize = tile;
    d.colour.resize(size_t(width) * size_t(height) * 3);
    for (int32_t v = 0; v < height; ++v)
      for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < 3; ++c) d.colour[(size_t(v) * size_t(width) + size_t(x)) * 3 + size_t(c)] = Scale(object(v, x) ? kObject[c] : kBackground[c]);
    host.geometry.filterRect = {0, 0, int16_t(height), int16_t(width)};
    host.geometry.wholeSize = {int16_t(height), int16_t(width)};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = d.mode;
    DocumentChannelCount = ChannelsPerMode[d.mode];
    TRunTime::Start();
    ToolboxState = TToolboxState();
    // A mask of steps, so erase, restore and dual all have something to change.
    for (int32_t v = 0; v < height; ++v)
      for (int32_t x = 0; x < width; ++x) Mask().SetSample(v, x, Scale(uint8_t((v * 7 + x * 5) % 256)));
  }
  ~TMagicHost() {
    TRunTime::Stop();
    ToolboxState = TToolboxState();
    filter.SetParameterBlock(nullptr);
    DocumentImageMode = 0;
    DocumentChannelCount = 0;
  }

  uint16_t Scale(uint8_t v) const { return depth == 16 ? minihost::Sample8To16(v) : v; }
  minihost::TChannel& Mask() { return *host.Channel(GetMaskChannel()->writePort); }
  // Every written plane: the colour channels, then the mask.
  std::vector<minihost::TChannel*> Planes() {
    std::vector<minihost::TChannel*> planes;
    for (host::ReadChannelDesc* c = host.DocumentInfo().targetCompositeChannels; c; c = c->next)
      planes.push_back(host.Channel(c->writePort));
    planes.push_back(&Mask());
    return planes;
  }
  std::vector<uint16_t> Samples(const minihost::TChannel& plane) const {
    std::vector<uint16_t> all;
    for (int32_t v = 0; v < height; ++v)
      for (int32_t x = 0; x < width; ++x) all.push_back(plane.Sample(v, x));
    return all;
  }
  std::vector<std::vector<uint16_t>> Snapshot() {
    std::vector<std::vector<uint16_t>> all;
    for (minihost::TChannel* p : Planes()) all.push_back(Samples(*p));
    return all;
  }
  // The same planes behind their read ports: the host document's own.
  std::vector<std::vector<uint16_t>> OwnSnapshot() {
    std::vector<std::vector<uint16_t>> all;
    for (host::ReadChannelDesc* c = host.DocumentInfo().targetCompositeChannels; c; c = c->next)
      all.push_back(Samples(*host.Channel(c->port)));
    all.push_back(Samples(*host.Channel(GetMaskChannel()->port)));
    return all;
  }

  // One entry of one pixel of the colour in the list.
  void AddListColour(bool keep, const uint8_t colour[3]) {
    TKeepDropList& list = GetColourList(keep);
    list.NewColour();
    const uint16_t pixel[4] = {Scale(colour[0]), Scale(colour[1]), Scale(colour[2]), 0};
    list.Selection()->AddPixel(pixel);
  }
};

// A mode with the magic brush current, as the toolbox sets it.
inline void SetMagicMode(int32_t mode) {
  ToolboxState.currentTool = kMagicBrushToolId;
  ToolboxState.restore = mode != kEraseMode;
  ToolboxState.dual = mode == kDualMode;
}

}  // namespace magictest
