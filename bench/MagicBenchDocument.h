// The mini host document the magic tools' benchmarks run over: 8-bit RGB,
// its colours by a function of the pixel, bound as a filter call with the run
// time running for the object's life, and four keep and four drop colours in
// the lists (reddish keeps, bluish drops).
#pragma once

#include "base/RunTime.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "keepdrop/KeepDropColourLists.h"
#include "minihost/MiniHost.h"

#include <array>
#include <cstdint>

struct TMagicBenchDocument {
  minihost::THost host;
  TTessaryFilter filter;

  // colourAt(v, h, noise) gives the pixel's RGB; noise is a fresh 0..31 each pixel.
  template <class ColourAt>
  TMagicBenchDocument(int32_t height, int32_t width, ColourAt colourAt) {
    minihost::TDocument& d = host.document;
    d.mode = host::plugInModeRGBColor;
    d.depth = 8;
    d.width = width;
    d.height = height;
    d.colour.resize(size_t(width) * size_t(height) * 3);
    uint32_t noise = 12345;
    for (int32_t v = 0; v < height; ++v)
      for (int32_t h = 0; h < width; ++h) {
        noise = noise * 1103515245u + 12345u;
        const std::array<int32_t, 3> rgb = colourAt(v, h, int32_t(noise >> 27));
        const size_t i = (size_t(v) * size_t(width) + size_t(h)) * 3;
        for (size_t c = 0; c < 3; ++c) d.colour[i + c] = uint16_t(rgb[c]);
      }
    host.geometry.filterRect = {0, 0, int16_t(height), int16_t(width)};
    host.geometry.wholeSize = {int16_t(height), int16_t(width)};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = d.mode;
    DocumentChannelCount = ChannelsPerMode[d.mode];
    TRunTime::Start();
    for (int32_t i = 0; i < 4; ++i) {
      AddColour(true, uint16_t(180 + 8 * i), uint16_t(55 + 4 * i), uint16_t(45 + 5 * i));
      AddColour(false, uint16_t(35 + 6 * i), uint16_t(85 + 5 * i), uint16_t(170 + 7 * i));
    }
  }
  ~TMagicBenchDocument() {
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
  }
  TMagicBenchDocument(const TMagicBenchDocument&) = delete;
  TMagicBenchDocument& operator=(const TMagicBenchDocument&) = delete;

 private:
  static void AddColour(bool keep, uint16_t r, uint16_t g, uint16_t b) {
    TKeepDropList& list = GetColourList(keep);
    list.NewColour();
    const uint16_t pixel[4] = {r, g, b, 0};
    list.Selection()->AddPixel(pixel);
  }
};
