// The blur tool's kernels:
// - BlurImage8 and BlurImage16 over a 4096 x 4096 mask at amounts 10 and 40
//   (sigma 1 and 4) beside OpenCV's GaussianBlur on the same image (one
//   thread, replicated border): target at most 1x OpenCV in 8 bits, the
//   16-bit ratio printed; with the largest difference of each from a float
//   Gaussian over a patch of the image;
// - one by-mask drag step over a 300 x 300 box at amount 40 on a mini host
//   document, as a share of the sampler's 25 ms period (target at most 0.2).
#include "bench/MagicBenchDocument.h"
#include "bench/TimeRatios.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "tests/core/host/BoundHost.h"
#include "tools/BlurActions.h"
#include "tools/BlurKernels.h"
#include "tools/BlurTool.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kTile = 256;
constexpr int32_t kPatch = 256;  // the float reference's patch, at the image's top-left

// Built on first use and kept for the whole run; the benchmarks that create an image of their own
// call it first.
TBoundHost& Host() {
  static TBoundHost bound;
  return bound;
}

// A mask with soft and hard edges: blobs of opacity over noise.
template <class Sample>
std::vector<Sample> Picture(uint32_t full) {
  std::vector<Sample> pixels(size_t(kSide) * kSide);
  for (int32_t v = 0; v < kSide; ++v)
    for (int32_t h = 0; h < kSide; ++h) {
      // The product is cut to 32 bits and its top 8 are kept, which gives repeatable noise from 0
      // to 255.
      const uint32_t noise = uint32_t((size_t(v) * kSide + size_t(h)) * 2654435761u) >> 24;
      const bool inside = ((v / 37) + (h / 53)) % 3 == 0;
      // Cells 37 rows high and 53 columns wide, every third one at full value. Noise elsewhere
      // reaches a quarter of full: at most 63 in 8 bits and 8192 in 16.
      pixels[size_t(v) * kSide + size_t(h)] = Sample(inside ? full : (noise * full) / 255 / 4);
    }
  return pixels;
}

template <class Sample>
const std::vector<Sample>& PictureOf() {
  // One picture per sample type, built once, so both blurs work on the same pixels. Full opacity
  // is 32768 in 16 bits, not 65535.
  static const std::vector<Sample> p = Picture<Sample>(sizeof(Sample) == 1 ? 255 : 32768);
  return p;
}

// A float Gaussian of the patch (sampled density, normalised, replicated
// border), rows then columns.
template <class Sample>
std::vector<double> FloatGaussian(const std::vector<Sample>& pixels, double sigma) {
  // The kernel reaches four sigma each way: sigma 1 gives r = 4 and 9 weights, sigma 4 gives r =
  // 16 and 33 weights.
  const int32_t r = int32_t(std::ceil(4 * sigma));
  std::vector<double> w(size_t(2 * r + 1));
  double sum = 0;
  for (int32_t k = -r; k <= r; ++k) sum += w[size_t(k + r)] = std::exp(-0.5 * k * k / (sigma * sigma));
  for (double& x : w) x /= sum;
  // The column pass needs r more rows above and below the patch: 256 + 2 * 16 = 288 for sigma 4.
  const int32_t n = kPatch + 2 * r;  // first-pass rows around the patch
  auto at = [&](int32_t v, int32_t h) {
    // The patch lies in the image's corner, so rows and columns down to -r are asked for; clamping
    // repeats the edge pixel, as the other blurs' borders do.
    v = std::clamp(v, 0, kSide - 1);
    h = std::clamp(h, 0, kSide - 1);
    return double(pixels[size_t(v) * kSide + size_t(h)]);
  };
  std::vector<double> rows(size_t(n) * kPatch), out(size_t(kPatch) * kPatch);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t h = 0; h < kPatch; ++h) {
      double acc = 0;
      for (int32_t k = -r; k <= r; ++k) acc += w[size_t(k + r)] * at(i - r, h + k);
      rows[size_t(i) * kPatch + size_t(h)] = acc;
    }
  for (int32_t v = 0; v < kPatch; ++v)
    for (int32_t h = 0; h < kPatch; ++h) {
      double acc = 0;
      // Row i of the first pass is image row i - r, clamped into the image.
      for (int32_t k = -r; k <= r; ++k) acc += w[size_t(k + r)] * rows[size_t(v + k + r) * kPatch + size_t(h)];
      out[size_t(v) * kPatch + size_t(h)] = acc;
    }
  return out;
}

// Filled by NoteDifference after each timed loop and printed by the reporter's Finalize.
std::map<std::string, double> gDifference;

template <class Sample, class Get>
void NoteDifference(const std::string& name, double sigma, Get get) {
  const std::vector<double> reference = FloatGaussian(PictureOf<Sample>(), sigma);
  double worst = 0;
  for (int32_t v = 0; v < kPatch; ++v)
    for (int32_t h = 0; h < kPatch; ++h) worst = std::max(worst, std::fabs(get(v, h) - reference[size_t(v) * kPatch + size_t(h)]));
  // The library may call a benchmark several times while it settles the iteration count; the later
  // call simply overwrites the entry. The value is in sample units, so 8-bit and 16-bit figures
  // are on different scales.
  gDifference[name] = worst;
}

template <class Depth>
void OurBlur(benchmark::State& state, int32_t amount, std::string name) {
  using Sample = typename Depth::Sample;
  Host();
  TBufferImageOf<Depth> image(1, 1, VRect{0, 0, kSide, kSide}, kTile, kTile);
  const std::vector<Sample>& pixels = PictureOf<Sample>();
  if constexpr (Depth::k16Bit)
    WriteImageArea16(image, image, VPixelLock{const_cast<Sample*>(pixels.data()), 1, kSide});
  else
    WriteImageArea8(image, image, VPixelLock{const_cast<Sample*>(pixels.data()), 1, kSide});
  // Declared outside the loop so that the last result can be compared afterwards. Each assignment
  // frees the previous image within the timed loop, once the new one exists, so two results are
  // alive for a moment.
  std::unique_ptr<TBufferImageOf<Depth>> result;
  for (auto _ : state) {
    if constexpr (Depth::k16Bit)
      result = BlurArea16(image, image, BlurWholeRadius(amount));
    else
      result = BlurArea8(image, image, BlurWholeRadius(amount));
    benchmark::DoNotOptimize(result.get());
  }
  std::vector<Sample> patch(size_t(kPatch) * kPatch);
  if constexpr (Depth::k16Bit)
    ReadImageArea16(*result, VRect{0, 0, kPatch, kPatch}, VPixelLock{patch.data(), 1, kPatch});
  else
    ReadImageArea8(*result, VRect{0, 0, kPatch, kPatch}, VPixelLock{patch.data(), 1, kPatch});
  // An amount is ten times its sigma: 40 is compared with a Gaussian of sigma 4.
  NoteDifference<Sample>(name, amount / 10.0,
                         [&](int32_t v, int32_t h) { return double(patch[size_t(v) * kPatch + size_t(h)]); });
}

#ifdef TESSARY_HAVE_OPENCV
template <class Sample>
void OpenCVBlur(benchmark::State& state, int32_t amount, std::string name) {
  // Keeps OpenCV to one thread, so the ratio does not depend on the processor count.
  cv::setNumThreads(1);
  const int type = sizeof(Sample) == 1 ? CV_8UC1 : CV_16UC1;
  const std::vector<Sample>& pixels = PictureOf<Sample>();
  // The source wraps the shared pixels without copying them. The destination already has the right
  // size and type, so OpenCV reuses it, whereas OurBlur receives a new image in each iteration.
  cv::Mat source(kSide, kSide, type, const_cast<Sample*>(pixels.data())), destination(kSide, kSide, type);
  const double sigma = amount / 10.0;
  for (auto _ : state) {
    // A zero kernel size lets OpenCV derive the kernel from sigma.
    cv::GaussianBlur(source, destination, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
  NoteDifference<Sample>(name, sigma,
                         [&](int32_t v, int32_t h) { return double(destination.at<Sample>(v, h)); });
}
#endif

// One drag step of amount 40 over a 300 x 300 box of a 1024 x 1024 document:
// full coverage in a disc with a soft rim.
void ByMaskStep(benchmark::State& state) {
  TMagicBenchDocument document(1024, 1024, [](int32_t, int32_t h, int32_t n) {
    return std::array<int32_t, 3>{90 + n, 120 + n, 150 + (h & 63)};
  });
  constexpr int32_t c = 512, r = 150;
  // Rows and columns 362 up to but not including 662, which is the 300 x 300 box.
  TBufferImage mask(1, 1, VRect{c - r, c - r, c + r, c + r}, 128, 128);
  for (int32_t v = -r; v < r; ++v) {
    // One row is locked at a time, and the lock ends with the loop body, before the next row is
    // locked.
    TPixelLock lock(mask, VRect{c + v, c - r, c + v + 1, c + r}, true);
    uint8_t* row = lock.Lock().Bytes();
    for (int32_t h = -r; h < r; ++h) {
      const double d = std::sqrt(double(v) * v + double(h) * h);
      // Full up to d = 140, zero from 150, and a linear ramp between: d = 145 gives 255 * 5 / 10,
      // cut to 127.
      row[h + r] = d <= r - 10 ? 255 : d >= r ? 0 : uint8_t(255 * (r - d) / 10);
    }
  }
  double seconds = 0;
  for (auto _ : state) {
    // Timed by hand so that share_of_25ms covers making the action only. Its destruction falls
    // outside this interval but inside the benchmark's own time, from which Finalize prints its
    // share.
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(NewBlurStrokeAction(mask, true, BlurStrokeRadius(40)));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(action.get());
  }
  // Mean seconds per step over the 25 ms period: a 5 ms step gives 0.2, just on target.
  const double share = seconds / double(state.iterations()) / 0.025;
  state.counters["share_of_25ms"] = share;
}

// These names must match those registered in main letter for letter, since times are looked up by
// name.
const TTimeRatios kRatios = {
    {"Blur/8/amount10", "OpenCV/8/sigma1"},
    {"Blur/8/amount40", "OpenCV/8/sigma4"},
    {"Blur/16/amount10", "OpenCV/16/sigma1"},
    {"Blur/16/amount40", "OpenCV/16/sigma4"},
};

// Prints the usual console table while collecting the seconds per iteration of each benchmark,
// then adds the ratios, the differences and the drag step's share at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the library also reports aggregates such as the mean under the same name;
      // they would overwrite the measured times.
      if (run.run_type != Run::RT_Iteration) continue;
      // The bare name, without suffixes such as the one UseRealTime adds, so it equals the
      // registered one.
      const std::string name = run.run_name.function_name;
      // The accumulated time is in seconds whatever unit the table shows, hence the factor 1e3 for
      // milliseconds in Finalize.
      if (run.iterations > 0) fSeconds[name] = run.real_accumulated_time / double(run.iterations);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintTimeRatios(kRatios, fSeconds, 18);
    std::printf("(targets: 8 bits at most 1.00; 16 bits printed)\n\nlargest difference from a float Gaussian over "
                "a %d x %d patch:\n", kPatch, kPatch);
    for (const auto& [name, worst] : gDifference) std::printf("  %-20s %10.2f\n", name.c_str(), worst);
    // A command-line filter can leave this benchmark out; without the test, operator[] would
    // insert a zero and print it.
    if (fSeconds.count("Blur/ByMaskStep/300"))
      std::printf("\nby-mask drag step over 300 x 300 at amount 40: %.2f ms, %.3f of the 25 ms sampler period "
                  "(target <= 0.2)\n",
                  fSeconds["Blur/ByMaskStep/300"] * 1e3, fSeconds["Blur/ByMaskStep/300"] / 0.025);
  }

 private:
  std::map<std::string, double> fSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Wall-clock time is what the reporter reads, so iteration counts are settled by it too.
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
  for (int32_t amount : {10, 40}) {
    // Amounts must be multiples of ten here: the integer division turns 40 into the "4" of
    // "sigma4".
    const std::string a = std::to_string(amount), s = std::to_string(amount / 10);
#ifdef TESSARY_HAVE_OPENCV
    ms(benchmark::RegisterBenchmark(("OpenCV/8/sigma" + s).c_str(), OpenCVBlur<uint8_t>, amount, "OpenCV/8/sigma" + s));
    ms(benchmark::RegisterBenchmark(("OpenCV/16/sigma" + s).c_str(), OpenCVBlur<uint16_t>, amount, "OpenCV/16/sigma" + s));
#endif
    // The arguments after the function are stored and passed to it at each call; the name goes
    // along so that NoteDifference can file its result under it.
    ms(benchmark::RegisterBenchmark(("Blur/8/amount" + a).c_str(), OurBlur<TDepthOps8>, amount, "Blur/8/amount" + a));
    ms(benchmark::RegisterBenchmark(("Blur/16/amount" + a).c_str(), OurBlur<TDepthOps16>, amount, "Blur/16/amount" + a));
  }
  ms(benchmark::RegisterBenchmark("Blur/ByMaskStep/300", ByMaskStep));
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
