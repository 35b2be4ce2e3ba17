// The mini host bound as a filter call over an RGB document made pixel by
// pixel, with the run time running for the object's life: what a view test
// needs around the view.
#pragma once

#include "base/RunTime.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"

#include <array>
#include <cstdint>
#include <functional>

struct TBoundRGBRun {
  struct TPixel {
    std::array<uint16_t, 3> rgb;
    uint16_t transparency;  // the layer's, which is the mask the views show
  };
  minihost::THost host;
  TTessaryFilter filter;

  TBoundRGBRun(int32_t width, int32_t height, const std::function<TPixel(int32_t v, int32_t h)>& pixel) {
    minihost::TDocument& d = host.document;
    d.width = width;
    d.height = height;
    for (int32_t v = 0; v < height; ++v)
      for (int32_t h = 0; h < width; ++h) {
        const TPixel p = pixel(v, h);
        d.colour.insert(d.colour.end(), p.rgb.begin(), p.rgb.end());
        d.transparency.push_back(p.transparency);
      }
    host.geometry.filterRect = {0, 0, height, width};
    host.geometry.wholeSize = {height, width};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = host::plugInModeRGBColor;
    DocumentChannelCount = 3;
    TRunTime::Start();
  }
  ~TBoundRGBRun() {
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
    DocumentImageMode = 0;
    DocumentChannelCount = 0;
  }
  TBoundRGBRun(const TBoundRGBRun&) = delete;
  TBoundRGBRun& operator=(const TBoundRGBRun&) = delete;
};
