// Applying a whole-document difference to a 4096 x 4096 16-bit mask through
// the host actions, host side included, as a ratio to memcpy over the mask's
// bytes in the same run: once with every tile of the difference allocated,
// once with half of them uniformly 0, which should cost next to nothing.
#include "bench/ThroughputReporter.h"
#include "core/framework/Document.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "tools/HostActions.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kBytes = size_t(kSide) * kSide * 2;

class TBenchDocument final : public FDocument {
 public:
  VPoint GetSize() const override { return {kSide, kSide}; }
};

struct TDocumentHost {
  minihost::THost host;
  TTessaryFilter filter;
  TBenchDocument document;
  std::vector<uint8_t> a, b;  // the memcpy baseline's buffers
  std::unique_ptr<THostSOpacityAction> full, half;

  TDocumentHost() : a(kBytes, 7), b(kBytes) {
    host.document.width = kSide;
    host.document.height = kSide;
    host.document.depth = 16;
    host.document.mode = host::plugInModeRGBColor;
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = host.document.mode;
    DocumentChannelCount = ChannelsPerMode[DocumentImageMode];
    full = MakeAction(false);
    half = MakeAction(true);
  }

  // Every tile mapped with a pattern, or every other tile left uniformly 0.
  static std::unique_ptr<THostSOpacityAction> MakeAction(bool halfUniform) {
    const VRect whole{0, 0, kSide, kSide};
    auto action = std::make_unique<THostSOpacityAction>(whole, true);
    TSBufferImage& buffer = *action->buffer;
    for (int32_t t = 0; t < buffer.Grid().TileCount(); ++t) {
      if (halfUniform && t % 2) continue;
      const VPoint corner = buffer.Grid().TileCorner(t);
      const XRect tile = buffer.Grid().TileRectAt(corner.v, corner.h);
      TSPixelLock lock(buffer, tile, true);
      for (int32_t v = 0; v < tile.Height(); ++v)
        for (int32_t h = 0; h < tile.Width(); ++h)
          lock.Samples()[v * lock.Lock().rowStep + h] = uint16_t((v * 31 + h * 7 + t) & 0x7FFF);
    }
    return action;
  }
};

TDocumentHost& Document() {
  static TDocumentHost d;
  return d;
}

std::map<std::string, std::string> gBaseline;

template <class Body>
void Register(const std::string& name, const std::string& baseline, Body body) {
  // Every name starts with the area, so one filter selects it in every program.
  const std::string full = "Undo/" + name;
  gBaseline[full] = baseline.empty() ? baseline : "Undo/" + baseline;
  benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) {
    TDocumentHost& d = Document();
    for (auto _ : state) {
      body(d);
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Register("memcpy", "", [](TDocumentHost& d) { std::memcpy(d.b.data(), d.a.data(), kBytes); });
  // Each apply does or undoes the change; both cost the same.
  Register("ApplyAllTilesMapped", "memcpy", [](TDocumentHost& d) { d.full->Apply(d.document); });
  Register("ApplyHalfTilesUniform", "memcpy", [](TDocumentHost& d) { d.half->Apply(d.document); });
  TThroughputReporter reporter(gBaseline);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
