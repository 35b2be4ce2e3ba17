// The magic wand's click on a 24-megapixel mini host document, 8-bit RGB,
// four keep and four drop colours, erase mode on an opaque mask: the whole
// document is background, so the region grows over every pixel through the
// operator. Its time is printed beside the whole-image command over the same
// document (one operator pass without the growing) as a ratio.
#include "core/framework/RunTime.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "core/host/PlugIn.h"
#include "keepdrop/KeepDropColourLists.h"
#include "minihost/MiniHost.h"
#include "tools/MagicActions.h"
#include "tools/WandActions.h"
#include "tools/WandTool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kHeight = 4000, kWidth = 6000;

struct TBenchDocument {
  minihost::THost host;
  TTessaryFilter filter;

  TBenchDocument() {
    minihost::TDocument& d = host.document;
    d.mode = host::plugInModeRGBColor;
    d.depth = 8;
    d.width = kWidth;
    d.height = kHeight;
    d.colour.resize(size_t(kWidth) * size_t(kHeight) * 3);
    uint32_t noise = 12345;
    for (size_t i = 0; i < d.colour.size(); i += 3) {
      noise = noise * 1103515245u + 12345u;
      const uint16_t n = uint16_t(noise >> 27);
      d.colour[i] = uint16_t(40 + n);
      d.colour[i + 1] = uint16_t(90 + n);
      d.colour[i + 2] = uint16_t(180 + n);
    }
    host.geometry.filterRect = {0, 0, int16_t(kHeight), int16_t(kWidth)};
    host.geometry.wholeSize = {int16_t(kHeight), int16_t(kWidth)};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = d.mode;
    DocumentChannelCount = ChannelsPerMode[d.mode];
    TRunTime::Start();
    ToolboxState.currentTool = kWandToolId;
    ToolboxState.restore = false;
    for (int32_t i = 0; i < 4; ++i) {
      AddColour(true, uint16_t(180 + 8 * i), uint16_t(55 + 4 * i), uint16_t(45 + 5 * i));
      AddColour(false, uint16_t(35 + 6 * i), uint16_t(85 + 5 * i), uint16_t(170 + 7 * i));
    }
    minihost::TChannel& mask = *host.Channel(GetMaskChannel()->writePort);
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h) mask.SetSample(v, h, 255);
  }
  ~TBenchDocument() {
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
  }
  static void AddColour(bool keep, uint16_t r, uint16_t g, uint16_t b) {
    TKeepDropList& list = GetColourList(keep);
    list.NewColour();
    const uint16_t pixel[4] = {r, g, b, 0};
    list.Selection()->AddPixel(pixel);
  }
};

template <class Make>
double Seconds(Make make) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<FAction> action(make());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(action.get());
  return seconds;
}

void WandClick(benchmark::State& state) {
  TBenchDocument document;
  double wand = 0, whole = 0;
  for (auto _ : state) {
    wand += Seconds([] { return NewWandAction(VPoint{kHeight / 2, kWidth / 2}); });
    whole += Seconds([] { return NewMagicWholeAction(); });
  }
  const double n = double(state.iterations());
  state.counters["wand_s"] = wand / n;
  state.counters["ratio_to_whole_image"] = wand / whole;
  std::printf("wand click growing over 24 megapixels: %.2f s; the whole-image command %.2f s; ratio %.2f\n",
              wand / n, whole / n, wand / whole);
}

}  // namespace

BENCHMARK(WandClick)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
