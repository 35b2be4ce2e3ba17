// One highlighter drag step on a 36-megapixel document (7360 x 4912, 8-bit
// RGB with a layer mask) as the work window takes it at the fit zoom of a
// 1200 x 800 view: the band from the last point (pen 255, 800 pixels long,
// about 0.25 megapixels), the action over both areas with their seed
// updates, the colour sampled under the pen (a disc of the pen's radius in
// view pixels, as the tool takes it), and the redraw of the changed
// area through the view's render with both highlighters shown. Six long
// strokes lie on the document before, so the areas hold seeds as they do
// mid-session. The keep and the drop highlighter take turns over the same
// place, so every step does the same work. Printed as a share of the
// sampler's 25 ms period (target at most 0.5).
#include "base/RunTime.h"
#include "core/framework/Document.h"
#include "core/framework/HostRendering.h"
#include "core/host/HostServices.h"
#include "core/host/HostSuites.h"
#include "core/host/PlugIn.h"
#include "keepdrop/AreaHighlights.h"
#include "keepdrop/HiliterAction.h"
#include "keepdrop/HiliterStroke.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropColour.h"
#include "keepdrop/SampleDisc.h"
#include "minihost/MiniHost.h"
#include "module/PlugInEntry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int32_t kHeight = 4912, kWidth = 7360;
constexpr double kRadius = 127.5;  // pen size 255
constexpr double kStepLength = 800;

class TBenchDocument final : public FDocument {
 public:
  VPoint GetSize() const override { return {kHeight, kWidth}; }
};

struct TStepHost {
  minihost::THost host;
  TTessaryFilter filter;
  TBenchDocument document;
  TAreaHighlights highlights;
  double zoom = 0;

  TStepHost() {
    minihost::TDocument& d = host.document;
    d.mode = host::plugInModeRGBColor;
    d.depth = 8;
    d.width = kWidth;
    d.height = kHeight;
    const size_t pixels = size_t(kWidth) * size_t(kHeight);
    d.colour.resize(pixels * 3);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels; ++i) {
      noise = noise * 1103515245u + 12345u;
      const uint32_t v = uint32_t(i / size_t(kWidth)), h = uint32_t(i % size_t(kWidth));
      d.colour[i * 3] = uint16_t((v / 8 + (noise >> 28)) & 255);
      d.colour[i * 3 + 1] = uint16_t((h / 16 + (noise >> 29)) & 255);
      d.colour[i * 3 + 2] = uint16_t(((v + h) / 32) & 255);
    }
    d.targetLayerMask = true;
    d.layerMask.assign(pixels, 200);
    host.geometry.filterRect = {0, 0, int16_t(kHeight), int16_t(kWidth)};
    host.geometry.wholeSize = {int16_t(kHeight), int16_t(kWidth)};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = d.mode;
    DocumentChannelCount = ChannelsPerMode[d.mode];
    TRunTime::Start();
    zoom = std::min(800.0 / kHeight, 1200.0 / kWidth);
    // Six strokes across the document, keep and drop in turn.
    for (int32_t i = 0; i < 6; ++i) {
      const double y = 500 + i * 700;
      Step(THiliterPoint{300, y}, THiliterPoint{kWidth - 300.0, y + 300}, i % 2 == 0, true);
    }
  }
  ~TStepHost() {
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
  }

  // One step as the tool takes it; false when nothing was drawn.
  bool Step(const THiliterPoint& from, const THiliterPoint& to, bool keep, bool first) {
    auto stroke = MakeHighlightStroke(from, to, kRadius, FilterRect, GetPortTileSize(GetKeepArea().Port(), 0));
    if (!stroke) throw std::runtime_error("no stroke");
    const XRect changed = *stroke;
    auto action = std::make_unique<THiliterAction>(*stroke, keep, first);
    TKeepDropColour sample;
    // The tool samples a disc of the pen's radius in view pixels.
    SampleDisc(sample, int32_t(to.v), int32_t(to.h), kRadius / zoom);
    benchmark::DoNotOptimize(&sample);
    action->Apply(document);
    host.displays.clear();
    return Redraw(changed);
  }

  // The view area over the document rectangle, at the fit zoom.
  bool Redraw(const XRect& docRect) {
    const VPoint viewSize{int32_t(std::ceil(kHeight * zoom)), int32_t(std::ceil(kWidth * zoom))};
    const VRect viewRect{int32_t(std::floor(docRect.top * zoom)), int32_t(std::floor(docRect.left * zoom)),
                         int32_t(std::ceil(docRect.bottom * zoom)) + 1, int32_t(std::ceil(docRect.right * zoom)) + 1};
    const TRenderRequest q{kPlugInKindFilter, kViewSingleLayer, 1,   128, zoom, viewSize, {0, 0}, {kHeight, kWidth},
                           {255, 255, 255},   {255, 0, 0},      {0, 200, 0}, {200, 0, 0}};
    static char context;
    return TRendering::RenderImagePart(XRegion(viewRect), q, &highlights, &context);
  }
};

TStepHost& Host() {
  static TStepHost h;
  return h;
}

void Step(benchmark::State& state) {
  TStepHost& h = Host();
  const THiliterPoint a{2000, 1000}, b{2000 + kStepLength, 1000};
  int64_t steps = 0;
  for (auto _ : state) {
    if (!h.Step(a, b, true, true) || !h.Step(a, b, false, true)) {
      state.SkipWithError("the redraw drew nothing");
      return;
    }
    steps += 2;
  }
  state.SetItemsProcessed(steps);
}

class TStepReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        fSeconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations) / 2;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (fSeconds.count("Highlighter/Step"))
      std::printf("\nHighlighter/Step over %.2f megapixels at the fit zoom of 36 megapixels: %.2f ms, %.3f of the "
                  "25 ms sampler period (target <= 0.5)\n",
                  (2 * kRadius * kStepLength + M_PI * kRadius * kRadius) / 1e6, fSeconds["Highlighter/Step"] * 1e3,
                  fSeconds["Highlighter/Step"] / 0.025);
  }

 private:
  std::map<std::string, double> fSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Highlighter/Step", Step)->Unit(benchmark::kMillisecond)->UseRealTime();
  TStepReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
