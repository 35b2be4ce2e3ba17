// Revert and Invert Mask over a 24-megapixel mask of a mini host document
// that keeps its own samples behind the read ports, 8 and 16 bits, as
// memcpy's time over the mask's bytes divided by the operation's (target at
// least 0.3); and the computed-image write of the blur and chisel actions
// with and without a keep area over half the image, its ratio printed.
#include "bench/MemcpySeconds.h"
#include "core/framework/HostDoc.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "minihost/MiniHost.h"
#include "tools/ComputedImageWrite.h"
#include "tools/InvertAction.h"
#include "tools/RevertActions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kHeight = 4000, kWidth = 6000;

// A grey document whose written mask is a pattern the host's own (full)
// mask does not have.
struct TMaskDocument {
  minihost::THost host;
  TTessaryFilter filter;
  int32_t depth;

  explicit TMaskDocument(int32_t sampleDepth) : depth(sampleDepth) {
    minihost::TDocument& d = host.document;
    d.mode = host::plugInModeGrayScale;
    d.depth = depth;
    d.width = kWidth;
    d.height = kHeight;
    host.keepOriginals = true;
    host.geometry.filterRect = {0, 0, int16_t(kHeight), int16_t(kWidth)};
    host.geometry.wholeSize = {int16_t(kHeight), int16_t(kWidth)};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = d.mode;
    DocumentChannelCount = ChannelsPerMode[d.mode];
    TRunTime::Start();
    minihost::TChannel& mask = *host.Channel(GetMaskChannel()->writePort);
    const uint32_t full = depth == 16 ? 32768 : 255;
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h) mask.SetSample(v, h, uint16_t((v * 7 + h * 13) % (full + 1)));
  }
  ~TMaskDocument() {
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
  }
  size_t MaskBytes() const { return size_t(kHeight) * kWidth * (depth == 16 ? 2 : 1); }
};

template <class Work>
double TimedSeconds(benchmark::State& state, Work work) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seconds / double(state.iterations());
}

void Report(benchmark::State& state, const char* name, int32_t depth, double seconds, size_t bytes) {
  const double copy = MemcpySeconds(bytes);
  state.counters["memcpy_ratio"] = copy / seconds;
  std::printf("%s, %d-bit, 24 megapixels: %.1f ms, memcpy of its %.0f MB %.1f ms, ratio %.2f (target >= 0.3)\n",
              name, depth, seconds * 1e3, double(bytes) / 1e6, copy * 1e3, copy / seconds);
}

// The revert built and applied, as the command does; the undo between
// rounds is not timed. The making and the applying are printed apart.
void Revert(benchmark::State& state) {
  const int32_t depth = int32_t(state.range(0));
  TMaskDocument document(depth);
  THostDoc& doc = THostDoc::Instance();
  double made = 0, applied = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FAction* revert = NewRevertAction();
    const auto built = std::chrono::steady_clock::now();
    doc.DoAction(revert);
    const auto end = std::chrono::steady_clock::now();
    made += std::chrono::duration<double>(built - start).count();
    applied += std::chrono::duration<double>(end - built).count();
    state.PauseTiming();
    doc.Undo();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  std::printf("revert, %d-bit: made in %.1f ms, applied in %.1f ms\n", depth, made * 1e3 / n, applied * 1e3 / n);
  Report(state, "revert (made and applied)", depth, (made + applied) / n, document.MaskBytes());
}

void Invert(benchmark::State& state) {
  const int32_t depth = int32_t(state.range(0));
  TMaskDocument document(depth);
  THostDoc& doc = THostDoc::Instance();
  TInvertAction invert;
  const double seconds = TimedSeconds(state, [&] { invert.Apply(doc); });
  Report(state, "invert mask", depth, seconds, document.MaskBytes());
}

double ComputedWriteSeconds(benchmark::State& state, bool keep) {
  TMaskDocument document(8);
  if (keep) {
    const VRect kept{0, 0, kHeight, kWidth / 2};
    TBitBuffer bits(kept, true);
    GetKeepArea().WriteBits(kept, {bits.Words(), 0, WordsPerRow(XRect(kept).Width())});
  }
  // The host's own mask as the computed image: every pixel differs.
  TInOpacityHostImage computed;
  TReadOutOpacityHostImage current;
  return TimedSeconds(state, [&] {
    THostOpacityAction action(FilterRect, true);
    WriteComputedImage8(action, current, computed);
    benchmark::DoNotOptimize(action.buffer.get());
  });
}

double gWithoutKeep = 0;

void ComputedWrite(benchmark::State& state) {
  gWithoutKeep = ComputedWriteSeconds(state, false);
  Report(state, "computed-image write, no keep area", 8, gWithoutKeep, size_t(kHeight) * kWidth);
}

void ComputedWriteKeep(benchmark::State& state) {
  const double seconds = ComputedWriteSeconds(state, true);
  state.counters["ratio_to_no_keep"] = gWithoutKeep / seconds;
  std::printf("computed-image write, keep area over half: %.1f ms, %.2f of the time without (%.1f ms)\n",
              seconds * 1e3, seconds / gWithoutKeep, gWithoutKeep * 1e3);
}

}  // namespace

BENCHMARK(Revert)->Name("Revert/Whole")->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Invert)->Name("Invert/Whole")->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ComputedWrite)->Name("ComputedWrite/NoKeep")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ComputedWriteKeep)->Name("ComputedWrite/KeepOverHalf")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
