// The choke of a 4096 x 4096 mask at whole radii 1, 4 and 8, 8 and 16
// bits, beside OpenCV's erode and dilate with a (2r + 1)^2 rectangle and a
// replicated border on the same samples (target: at most twice OpenCV's
// time), and a monotone ramp, the window's worst case. Ratios at the end.
#include "bench/TimeRatios.h"
#include "module/PlugInEntry.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "minihost/MiniHost.h"
#include "tests/core/host/BoundHost.h"
#include "tools/ChokeKernels.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The picture is square, so kSide serves as height, width and row step alike. At 4096 a side it
// spans 16 x 16 tiles of kTile.
constexpr int32_t kSide = 4096;
constexpr int32_t kTile = 256;

// The bound host is built on the first call and kept for the whole run, while FilterRect is set to
// the full picture again on every call.
TBoundHost& Host() {
  static TBoundHost bound;
  FilterRect = VRect{0, 0, kSide, kSide};
  return bound;
}

// Soft blobs, or a ramp rising along the rows and the columns.
template <class S>
std::vector<S> Picture(bool ramp) {
  // Full scale at 16 bits is 32768, not 65535, so a sample of either depth stays within 0..full.
  const uint32_t full = sizeof(S) == 2 ? 32768 : 255;
  std::vector<S> pixels(size_t(kSide) * kSide);
  for (int32_t v = 0; v < kSide; ++v)
    for (int32_t h = 0; h < kSide; ++h) {
      // The largest ramp product, 8190 * 32768, still fits in 32 bits, and the ramp ends just
      // below full: 254 at 8 bits, 32760 at 16. The other picture is a checkerboard of 37 x 53
      // cells whose low four bits are flipped by a fine texture.
      uint32_t s = ramp ? uint32_t(v + h) * full / uint32_t(2 * kSide)
                        : (((v / 37) ^ (h / 53)) & 1 ? full : 0) ^ (uint32_t(v * 7 + h * 3) & 15);
      // The clamp matters only for bright 16-bit cells: 32768 ^ 15 is 32783 and becomes 32768,
      // while 255 ^ 15 is 240 and passes unchanged.
      pixels[size_t(v) * kSide + size_t(h)] = S(s > full ? full : s);
    }
  return pixels;
}

template <class S>
void Choke(benchmark::State& state, int32_t r, bool ramp, bool erode) {
  // Called for its effects alone: the host is bound and FilterRect set before the image is made
  // and choked.
  Host();
  std::vector<S> pixels = Picture<S>(ramp);
  using Image = std::conditional_t<sizeof(S) == 2, TSBufferImage, TBufferImage>;
  Image image(1, 1, VRect{0, 0, kSide, kSide}, kTile, kTile);
  // The steps are 1 and kSide at both depths, so they count samples, not bytes.
  const VPixelLock all{pixels.data(), 1, kSide};
  if constexpr (sizeof(S) == 2)
    WriteImageArea16(image, image, all);
  else
    WriteImageArea8(image, image, all);
  // The sign picks the operation: radius 4 erodes as 4.0 and dilates as -4.0.
  const double d = erode ? r : -r;
  // The picture is made and copied in before this loop, so only the choke is timed.
  for (auto _ : state) {
    if constexpr (sizeof(S) == 2)
      benchmark::DoNotOptimize(ChokeImage16(image, image, d));
    else
      benchmark::DoNotOptimize(ChokeImage8(image, image, d));
  }
}

#ifdef TESSARY_HAVE_OPENCV
template <class S>
void OpenCV(benchmark::State& state, int32_t r, bool erode) {
  // Keeps OpenCV on one thread, so its times don't depend on the number of cores.
  cv::setNumThreads(1);
  std::vector<S> pixels = Picture<S>(false);
  const int type = sizeof(S) == 2 ? CV_16UC1 : CV_8UC1;
  // The source matrix wraps the vector's memory without copying it, so pixels must outlive it.
  cv::Mat source(kSide, kSide, type, pixels.data()), destination(kSide, kSide, type);
  // The side 2r + 1 reaches r samples each way from the centre: r = 4 gives a 9 x 9 rectangle.
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1));
  for (auto _ : state) {
    if (erode)
      cv::erode(source, destination, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    else
      cv::dilate(source, destination, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
}
#endif

// These names must match the ones main registers letter for letter, for instance
// "Choke/ours/8/erode/r1", since times are looked up by name. The ramp is divided by OpenCV's time
// on the blobs, because OpenCV is not run on a ramp.
TTimeRatios Ratios() {
  TTimeRatios ratios;
  for (const char* depth : {"8", "16"})
    for (int r : {1, 4, 8})
      for (const char* op : {"erode", "dilate"}) {
        const std::string tail = std::string("/") + depth + "/" + op + "/r" + std::to_string(r);
        ratios.push_back({"Choke/ours" + tail, "Choke/OpenCV" + tail});
        ratios.push_back({"Choke/ramp" + tail, "Choke/OpenCV" + tail});
      }
  return ratios;
}

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the library also reports means and deviations; those are skipped so they
      // can't replace a measured time.
      if (run.run_type != Run::RT_Iteration) continue;
      if (run.iterations > 0)
        fSeconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    }
  }
  // The library calls this after the last run, when fSeconds is complete.
  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintTimeRatios(Ratios(), fSeconds, 26);
  }

 private:
  std::map<std::string, double> fSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
  for (bool deep : {false, true})
    for (int32_t r : {1, 4, 8})
      for (bool erode : {true, false}) {
        // Must build the same text as the tail in Ratios().
        const std::string tail = std::string("/") + (deep ? "16" : "8") + "/" + (erode ? "erode" : "dilate") +
                                 "/r" + std::to_string(r);
#ifdef TESSARY_HAVE_OPENCV
        ms(benchmark::RegisterBenchmark(("Choke/OpenCV" + tail).c_str(),
                                        deep ? OpenCV<uint16_t> : OpenCV<uint8_t>, r, erode));
#endif
        // The arguments after the function are passed on after the state: radius, ramp, erode.
        ms(benchmark::RegisterBenchmark(("Choke/ours" + tail).c_str(), deep ? Choke<uint16_t> : Choke<uint8_t>, r,
                                        false, erode));
        ms(benchmark::RegisterBenchmark(("Choke/ramp" + tail).c_str(), deep ? Choke<uint16_t> : Choke<uint8_t>, r,
                                        true, erode));
      }
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
