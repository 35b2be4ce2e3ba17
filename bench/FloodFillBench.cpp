// The tiled flood fill with the 8-bit full opacity context over a 4096 x 4096
// image in 256 x 256 tiles, beside OpenCV's floodFill (4-connected, fixed
// range, writing only its mask) on the same pixels in the same run: the whole
// image open, and a maze of 3-pixel corridors between 1-pixel walls. Both
// sides pay for their outputs each time: a fresh difference buffer and
// visited bitmap for ours, a cleared mask for OpenCV's. Beside the context
// alone, the whole bucket fill action (TFillOpacityAction) over the same
// pixels as the layer mask of a mini host document: the read-back of the
// mask from the host, the fill, the compaction of the difference buffer.
// Ratios of the fastest of five repetitions at the end.
#include "bench/TimeRatios.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "minihost/MiniHost.h"
#include "tests/core/host/BoundHost.h"
#include "tools/FillActions.h"
#include "tools/OpacityFillContext.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kTile = 256;
constexpr uint8_t kWall = 255;  // stops a full fill

// The mini host's buffer procedures stand behind the images, bound as a
// plug-in call binds them.
TBoundHost& Host() {
  static TBoundHost bound;
  return bound;
}

// Open pixels carry opacities 0..199, so the fill compares real samples.
std::vector<uint8_t> OpenPicture() {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(((i * 2654435761u) >> 13) % 200);
  return pixels;
}

// A perfect maze over 4 x 4 cells (a 3 x 3 room and its wall on the right
// and bottom), carved by a depth-first walk with its own stack.
std::vector<uint8_t> MazePicture() {
  std::vector<uint8_t> pixels = OpenPicture();
  constexpr int32_t kCell = 4, kCells = kSide / kCell;
  for (int32_t v = 0; v < kSide; ++v)
    for (int32_t h = 0; h < kSide; ++h)
      if (v % kCell == kCell - 1 || h % kCell == kCell - 1) pixels[size_t(v) * kSide + size_t(h)] = kWall;
  std::vector<uint8_t> seen(size_t(kCells) * kCells);
  std::vector<std::pair<int32_t, int32_t>> stack{{0, 0}};
  seen[0] = 1;
  std::mt19937 random(27);
  const int32_t dv[4] = {-1, 1, 0, 0}, dh[4] = {0, 0, -1, 1};
  while (!stack.empty()) {
    const auto [cv, ch] = stack.back();
    int32_t options[4], n = 0;
    for (int32_t d = 0; d < 4; ++d) {
      const int32_t nv = cv + dv[d], nh = ch + dh[d];
      if (nv >= 0 && nv < kCells && nh >= 0 && nh < kCells && !seen[size_t(nv) * kCells + size_t(nh)])
        options[n++] = d;
    }
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const int32_t d = options[random() % uint32_t(n)];
    const int32_t nv = cv + dv[d], nh = ch + dh[d];
    seen[size_t(nv) * kCells + size_t(nh)] = 1;
    // Open the wall between the two rooms.
    const int32_t wv = std::max(cv, nv) * kCell - (dv[d] != 0 ? 1 : 0);
    const int32_t wh = std::max(ch, nh) * kCell - (dh[d] != 0 ? 1 : 0);
    for (int32_t i = 0; i < kCell - 1; ++i) {
      const int32_t v = dv[d] != 0 ? wv : std::min(cv, nv) * kCell + i;
      const int32_t h = dh[d] != 0 ? wh : std::min(ch, nh) * kCell + i;
      pixels[size_t(v) * kSide + size_t(h)] = uint8_t(i * 50);
    }
    stack.push_back({nv, nh});
  }
  return pixels;
}

const std::vector<uint8_t>& Picture(bool maze) {
  static const std::vector<uint8_t> open = OpenPicture(), mazed = MazePicture();
  return maze ? mazed : open;
}

constexpr VPoint kSeed{kSide / 2 + 1, kSide / 2 + 1};  // inside a maze room

void Tessary(benchmark::State& state, bool maze) {
  Host().Bind();  // again after a document's run, which unbinds at its end
  TBufferImage source(1, 1, VRect{0, 0, kSide, kSide}, kTile, kTile);
  std::vector<uint8_t> pixels = Picture(maze);
  WriteImageArea8(source, source, VPixelLock{pixels.data(), 1, kSide});
  int32_t mapped = 0;
  for (auto _ : state) {
    TBufferImage difference(1, 1, source, kTile, kTile);
    TFillContext context(source, difference, 255, source, VPoint{kTile, kTile});
    TiledFloodFill(&kSeed, &kSeed + 1, context, 2);
    mapped = difference.MappedTiles();
  }
  state.counters["tiles"] = mapped;
}

// A grey document of the picture's size whose layer mask is the picture, on
// the context line's tiles, bound as a filter call with the run time running.
struct TFillDocument {
  minihost::THost host;
  TTessaryFilter filter;

  explicit TFillDocument(const std::vector<uint8_t>& mask) {
    minihost::TDocument& d = host.document;
    d.mode = host::plugInModeGrayScale;
    d.depth = 8;
    d.width = d.height = kSide;
    d.tileSize = {kTile, kTile};
    d.targetLayerMask = true;
    d.layerMask.assign(mask.begin(), mask.end());
    host.geometry.filterRect = {0, 0, int16_t(kSide), int16_t(kSide)};
    host.geometry.wholeSize = {int16_t(kSide), int16_t(kSide)};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = d.mode;
    DocumentChannelCount = ChannelsPerMode[d.mode];
    TRunTime::Start();
    ToolboxState.currentTool = 3290;
    ToolboxState.restore = true;  // fill to full, stopped by the walls
  }
  ~TFillDocument() {
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
  }
};

void Action(benchmark::State& state, bool maze) {
  Host();
  TFillDocument document(Picture(maze));
  int32_t mapped = 0;
  for (auto _ : state) {
    TFillOpacityAction action(kSeed);
    mapped = action.buffer->MappedTiles();
  }
  state.counters["tiles"] = mapped;
}

#ifdef TESSARY_HAVE_OPENCV
void OpenCV(benchmark::State& state, bool maze) {
  cv::setNumThreads(1);
  std::vector<uint8_t> pixels = Picture(maze);
  cv::Mat image(kSide, kSide, CV_8UC1, pixels.data());
  cv::Mat mask(kSide + 2, kSide + 2, CV_8UC1);
  const int seedValue = pixels[size_t(kSeed.v) * kSide + size_t(kSeed.h)];
  // Every open sample lies in [seed - lo, seed + up], the walls above it.
  const int flags = 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8);
  int32_t area = 0;
  for (auto _ : state) {
    mask.setTo(0);
    area = cv::floodFill(image, mask, cv::Point(kSeed.h, kSeed.v), cv::Scalar(255), nullptr,
                         cv::Scalar(seedValue), cv::Scalar(kWall - 1 - seedValue), flags);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = area;
}
#endif

// The context's target is at most 1.5; the action's is printed beside it.
const TTimeRatios kRatios = {
    {"Fill/whole", "Fill/OpenCV/whole"},
    {"Fill/Action/whole", "Fill/OpenCV/whole"},
    {"Fill/maze", "Fill/OpenCV/maze"},
    {"Fill/Action/maze", "Fill/OpenCV/maze"},
};

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The fastest repetition of each: the machine may be shared, and
    // other work only ever slows a run down.
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
      const double seconds = run.real_accumulated_time / double(run.iterations);
      auto [it, added] = fSeconds.emplace(run.run_name.function_name, seconds);
      if (!added && seconds < it->second) it->second = seconds;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintTimeRatios(kRatios, fSeconds, 18);
  }

 private:
  std::map<std::string, double> fSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto ms = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
  };
  for (const bool maze : {false, true}) {
    const std::string shape = maze ? "maze" : "whole";
#ifdef TESSARY_HAVE_OPENCV
    ms(benchmark::RegisterBenchmark(("Fill/OpenCV/" + shape).c_str(), OpenCV, maze));
#endif
    ms(benchmark::RegisterBenchmark(("Fill/" + shape).c_str(), Tessary, maze));
    ms(benchmark::RegisterBenchmark(("Fill/Action/" + shape).c_str(), Action, maze));
  }
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
