// Reading and writing a whole 4096 x 4096 RGB document through the channel
// images, host side included (the mini host's own copy counts against us),
// printed as a ratio to memcpy over the same bytes in the same run.
#include "bench/ThroughputReporter.h"
#include "core/host/HostImages.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kBytes = size_t(kSide) * kSide * 3;

// The document bound as a filter call binds it.
struct TDocumentHost {
  minihost::THost host;
  TTessaryFilter filter;
  std::vector<uint8_t> a, b;  // the memcpy baseline's buffers
  TDocumentHost() : a(kBytes, 7), b(kBytes) {
    host.document.width = kSide;
    host.document.height = kSide;
    host.document.mode = host::plugInModeRGBColor;
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = host.document.mode;
    DocumentChannelCount = ChannelsPerMode[DocumentImageMode];
  }
};
TDocumentHost& Document() {
  static TDocumentHost d;
  return d;
}

// Every cell of the image's own walk locked and unlocked once.
void WalkCells(IOfflineImage& image) {
  std::unique_ptr<IAreaIterator> cells = image.NewRectIterator(image);
  while (cells->Next()) {
    const VRect cell = *cells;
    VPixelLock lock = LockPixels8(image, cell, false);
    benchmark::DoNotOptimize(lock.data);
    image.Unlock8(cell);
  }
}

std::map<std::string, std::string> gBaseline;

template <class Body>
void Register(const std::string& name, const std::string& baseline, size_t bytes, Body body) {
  // Every name starts with the area, so one filter selects it in every program.
  const std::string full = "Channels/" + name;
  gBaseline[full] = baseline.empty() ? baseline : "Channels/" + baseline;
  benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) {
    TDocumentHost& d = Document();
    for (auto _ : state) {
      body(d);
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Register("memcpy", "", kBytes,
           [](TDocumentHost& d) { std::memcpy(d.b.data(), d.a.data(), kBytes); });
  // A read moves the document's bytes once; a write image reads each cell
  // and writes it back, twice the bytes.
  Register("ReadDocument", "memcpy", kBytes, [](TDocumentHost&) {
    TInColourHostImage image;
    WalkCells(image);
  });
  Register("ReadAndWriteDocument", "memcpy", 2 * kBytes, [](TDocumentHost&) {
    TOutColourHostImage image;
    WalkCells(image);
  });
  TThroughputReporter reporter(gBaseline);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
