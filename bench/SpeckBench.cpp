// The whole-image speck passes (search, the size rule, the fill into a fresh
// difference buffer) over a 4096 x 4096 mask in 256 x 256 tiles, beside
// OpenCV's connectedComponentsWithStats (4-connected) on the same samples
// with the same steps around it: the qualifying samples picked out, the
// labels' bounding boxes held to the speck size, and the kept labels'
// pixels written. A noisy mask for holes and for islands, and a staircase
// whose bars join one by one from the right, the shape whose merges would
// cost quadratic time if the larger region moved. Ratios of the fastest of
// five repetitions at the end.
#include "bench/TimeRatios.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "minihost/MiniHost.h"
#include "tests/core/host/BoundHost.h"
#include "tools/SpeckRemoval.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kTile = 256;
constexpr int32_t kSpeckSize = 64;

TBoundHost& Host() {
  static TBoundHost bound;
  return bound;
}

enum TShape { kNoisyHoles, kNoisyIslands, kStaircase };

// Noise: opaque ground with one sample in twelve below full, and clear
// ground with one in twelve above 0, the two halves side by side.
std::vector<uint8_t> NoisyPicture() {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide);
  std::mt19937 random(44);
  for (int32_t v = 0; v < kSide; ++v)
    for (int32_t h = 0; h < kSide; ++h) {
      const bool speck = random() % 12 == 0;
      const bool opaque = h < kSide / 2;
      pixels[size_t(v) * kSide + size_t(h)] = opaque ? (speck ? uint8_t(random() % 255) : 255)
                                                     : (speck ? uint8_t(1 + random() % 255) : 0);
    }
  return pixels;
}

// Holes in one-pixel bars on every other column; bar k joins bar k + 1 on
// row 2 x (last - k), so the rightmost pair joins first and every later
// join brings a new bar on the left to the grown group.
std::vector<uint8_t> StaircasePicture() {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide, 255);
  constexpr int32_t kBars = kSide / 2;
  for (int32_t k = 0; k < kBars; ++k) {
    for (int32_t v = 0; v < kSide; ++v) pixels[size_t(v) * kSide + size_t(2 * k)] = 0;
    const int32_t row = 2 * (kBars - 2 - k);
    if (row >= 0 && row < kSide) pixels[size_t(row) * kSide + size_t(2 * k + 1)] = 0;
  }
  return pixels;
}

const std::vector<uint8_t>& Picture(TShape shape) {
  static const std::vector<uint8_t> noisy = NoisyPicture(), stairs = StaircasePicture();
  return shape == kStaircase ? stairs : noisy;
}

void Tessary(benchmark::State& state, TShape shape) {
  Host();
  TBufferImage source(1, 1, VRect{0, 0, kSide, kSide}, kTile, kTile);
  std::vector<uint8_t> pixels = Picture(shape);
  WriteImageArea8(source, source, VPixelLock{pixels.data(), 1, kSide});
  const TSpeckKind kind = shape == kNoisyIslands ? TSpeckKind::kIslands : TSpeckKind::kHoles;
  size_t kept = 0;
  for (auto _ : state) {
    TSpeckRegions regions;
    FindSpecks(regions, source, 0, source, kind);
    KeepSmallSpecks(regions, kSpeckSize);
    TBufferImage difference(1, 1, source, kTile, kTile);
    TOpacityFillRecord record(source, difference, kind == TSpeckKind::kHoles ? 255 : 0);
    FillSpecks(record, regions, source, VPoint{kTile, kTile});
    kept = regions.size();
  }
  state.counters["specks"] = double(kept);
}

#ifdef TESSARY_HAVE_OPENCV
void OpenCV(benchmark::State& state, TShape shape) {
  cv::setNumThreads(1);
  std::vector<uint8_t> pixels = Picture(shape);
  const cv::Mat image(kSide, kSide, CV_8UC1, pixels.data());
  cv::Mat qualifying, labels, stats, centroids, out(kSide, kSide, CV_8UC1);
  const bool holes = shape != kNoisyIslands;
  size_t kept = 0;
  for (auto _ : state) {
    if (holes)
      cv::compare(image, 255, qualifying, cv::CMP_LT);
    else
      cv::compare(image, 0, qualifying, cv::CMP_GT);
    const int n = cv::connectedComponentsWithStats(qualifying, labels, stats, centroids, 4, CV_32S);
    std::vector<uint8_t> small(size_t(n), 0);
    kept = 0;
    for (int i = 1; i < n; ++i) {
      small[size_t(i)] = stats.at<int>(i, cv::CC_STAT_WIDTH) <= kSpeckSize &&
                         stats.at<int>(i, cv::CC_STAT_HEIGHT) <= kSpeckSize;
      kept += small[size_t(i)];
    }
    const uint8_t fill = holes ? 255 : 0;
    for (int v = 0; v < kSide; ++v) {
      const int32_t* l = labels.ptr<int32_t>(v);
      const uint8_t* s = image.ptr<uint8_t>(v);
      uint8_t* d = out.ptr<uint8_t>(v);
      for (int h = 0; h < kSide; ++h) d[h] = small[size_t(l[h])] ? uint8_t(fill ^ s[h]) : 0;
    }
    benchmark::ClobberMemory();
  }
  state.counters["specks"] = double(kept);
}
#endif

const TTimeRatios kRatios = {
    {"Speck/holes", "Speck/OpenCV/holes"},
    {"Speck/islands", "Speck/OpenCV/islands"},
    {"Speck/staircase", "Speck/OpenCV/staircase"},
};

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
      const double seconds = run.real_accumulated_time / double(run.iterations);
      auto [it, added] = fSeconds.emplace(run.run_name.function_name, seconds);
      if (!added && seconds < it->second) it->second = seconds;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintTimeRatios(kRatios, fSeconds, 22);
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
  const std::pair<TShape, const char*> shapes[] = {
      {kNoisyHoles, "holes"}, {kNoisyIslands, "islands"}, {kStaircase, "staircase"}};
  for (const auto& [shape, name] : shapes) {
#ifdef TESSARY_HAVE_OPENCV
    ms(benchmark::RegisterBenchmark((std::string("Speck/OpenCV/") + name).c_str(), OpenCV, shape));
#endif
    ms(benchmark::RegisterBenchmark((std::string("Speck/") + name).c_str(), Tessary, shape));
  }
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
