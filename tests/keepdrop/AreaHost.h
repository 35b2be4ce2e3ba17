// A mini host document bound as a filter call binds it, for the keep/drop
// areas: its colour is a known function of the pixel, so a seed's colour can
// be checked, and the area's bits can be read straight from the host's port.
#pragma once

#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "keepdrop/KeepDropArea.h"
#include "minihost/MiniHost.h"

#include <cstdint>
#include <vector>

namespace keepdroptest {

// The document colour of channel c at (v, h), in the document's scale.
inline uint16_t DocumentColour(int32_t c, int32_t v, int32_t h, int32_t depth) {
  const uint16_t narrow = uint16_t((c * 71 + v * 13 + h * 7) % 256);
  return depth == 16 ? minihost::Sample8To16(uint8_t(narrow)) : narrow;
}

struct TAreaHost {
  minihost::THost host;
  TTessaryFilter filter;

  explicit TAreaHost(int32_t height = 40, int32_t width = 70, int32_t depth = 8,
                     int32_t mode = host::plugInModeRGBColor, host::HVPoint tile = {16, 32}) {
    minihost::TDocument& d = host.document;
    d.mode = mode;
    d.depth = depth;
    d.width = width;
    d.height = height;
    d.tileSize = tile;
    const int32_t planes = minihost::ChannelsOfMode(mode);
    d.colour.resize(size_t(width) * size_t(height) * size_t(planes));
    for (int32_t v = 0; v < height; ++v)
      for (int32_t h = 0; h < width; ++h)
        for (int32_t c = 0; c < planes; ++c)
          d.colour[(size_t(v) * size_t(width) + size_t(h)) * size_t(planes) + size_t(c)] =
              DocumentColour(c, v, h, depth);
    host.geometry.filterRect = {0, 0, int16_t(height), int16_t(width)};
    host.geometry.wholeSize = {int16_t(height), int16_t(width)};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = mode;
    DocumentChannelCount = ChannelsPerMode[mode];
  }
  ~TAreaHost() {
    filter.SetParameterBlock(nullptr);
    DocumentImageMode = 0;
    DocumentChannelCount = 0;
  }

  minihost::TChannel& Bits(const TKeepDropArea& area) { return *host.Channel(area.Port()); }
};

// Writes a rectangle of one value into the area through WriteBits.
inline void PaintRect(TKeepDropArea& area, const VRect& r, bool on) {
  TBitBuffer bits(r, on);
  area.WriteBits(r, {bits.Words(), 0, WordsPerRow(XRect(r).Width())});
}

// The seeds as a brute-force scan of the port sees them, sorted by row.
inline std::vector<TKeepDropSeed> ScanSeeds(TAreaHost& b, const TKeepDropArea& area) {
  const minihost::TChannel& ch = b.Bits(area);
  const host::HVRect r = ch.Bounds();
  auto on = [&](int32_t v, int32_t h) {
    if (v < r.top || v >= r.bottom || h < r.left || h >= r.right) return true;
    return ch.Sample(v, h) != 0;
  };
  std::vector<TKeepDropSeed> seeds;
  for (int32_t v = r.top; v < r.bottom; ++v)
    for (int32_t h = r.left; h < r.right; ++h) {
      if (!on(v, h) || (on(v - 1, h) && on(v + 1, h) && on(v, h - 1) && on(v, h + 1))) continue;
      TKeepDropSeed s{{0, 0, 0, 0}, v, h};
      for (int32_t c = 0; c < DocumentChannelCount; ++c)
        s.colour[c] = DocumentColour(c, v, h, b.host.document.depth);
      seeds.push_back(s);
    }
  return seeds;
}

}  // namespace keepdroptest
