// The tiled buffer images and the blur: the blur at radius 2 and 10 over a
// 4096 x 4096 8-bit single channel beside OpenCV's GaussianBlur at the same
// sigma (both on one thread, clamped edges), the lock and unlock of a whole
// tile, Compact beside a memcmp over the same bytes, and the memory of a
// 16384 x 16384 image of uniform tiles. Ratios are printed at the end.
#include "bench/TimeRatios.h"
#include "module/PlugInEntry.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "core/image/GaussianBlur.h"
#include "minihost/MiniHost.h"
#include "tests/core/host/BoundHost.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Every allocation of the program is counted, so that the lock benchmark can
// show it allocates nothing.
namespace {
std::atomic<uint64_t> gAllocations{0};
}
void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kTile = 256;  // a host's usual tile size
// sigma 0.8 gives radius 2 and sigma 3.75 radius 10.
constexpr double kSigmaRadius2 = 0.8;
constexpr double kSigmaRadius10 = 3.75;

// The mini host's buffer procedures stand behind the images, bound as a
// plug-in call binds them.
TBoundHost& Host() {
  static TBoundHost bound;
  return bound;
}

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 2654435761u) >> 13);
  return pixels;
}

std::unique_ptr<TBufferImage> PictureImage() {
  Host();
  auto image = std::make_unique<TBufferImage>(1, 1, VRect{0, 0, kSide, kSide}, kTile, kTile);
  std::vector<uint8_t> pixels = Picture();
  WriteImageArea8(*image, *image, VPixelLock{pixels.data(), 1, kSide});
  return image;
}

void Blur(benchmark::State& state, double sigma) {
  std::unique_ptr<TBufferImage> image = PictureImage();
  for (auto _ : state) GaussianBlur8(*image, *image, sigma);
  state.counters["radius"] = BlurRadius(sigma);
}

#ifdef TESSARY_HAVE_OPENCV
void OpenCVBlur(benchmark::State& state, double sigma) {
  cv::setNumThreads(1);
  std::vector<uint8_t> pixels = Picture();
  cv::Mat source(kSide, kSide, CV_8UC1, pixels.data()), destination(kSide, kSide, CV_8UC1);
  for (auto _ : state) {
    cv::GaussianBlur(source, destination, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
}
#endif

void LockWholeTile(benchmark::State& state) {
  std::unique_ptr<TBufferImage> image = PictureImage();
  const VRect tile{kTile, kTile, 2 * kTile, 2 * kTile};
  const uint64_t before = gAllocations.load();
  for (auto _ : state) {
    VRect r = tile;
    VPixelLock lock{};
    image->Lock8(lock, r, false);
    benchmark::DoNotOptimize(lock.data);
    image->Unlock8(r);
  }
  state.counters["allocations"] = double(gAllocations.load() - before);
}

// Every tile uniform but for its last pixel: Compact reads every byte and
// keeps every tile, the slowest case.
void Compact(benchmark::State& state) {
  Host();
  TBufferImage image(1, 1, VRect{0, 0, kSide, kSide}, kTile, kTile);
  std::vector<uint8_t> pixels(size_t(kSide) * kSide, 9);
  for (int32_t v = kTile - 1; v < kSide; v += kTile)
    for (int32_t h = kTile - 1; h < kSide; h += kTile) pixels[size_t(v) * kSide + size_t(h)] = 10;
  WriteImageArea8(image, image, VPixelLock{pixels.data(), 1, kSide});
  for (auto _ : state) image.Compact(image);
  state.counters["tiles_kept"] = image.MappedTiles();
}

void MemcmpScan(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kSide) * kSide, 9), b(a);
  b.back() = 10;
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
}

// Uniform tiles cost only their identifier and fill value.
void UniformHugeImage(benchmark::State& state) {
  Host();
  const int32_t liveBefore = Host().host.LiveBuffers();
  uint32_t bytes = 0;
  for (auto _ : state) {
    TBufferImage image(1, 1, VRect{0, 0, 16384, 16384}, kTile, kTile);
    uint8_t value = 0;
    benchmark::DoNotOptimize(image.IsUniform(image, &value));
    bytes = image.MemorySize();
    state.counters["tile_buffers"] = Host().host.LiveBuffers() - liveBefore;
  }
  state.counters["bytes_held"] = bytes;
}

// Each ratio's numerator and denominator by run name.
const TTimeRatios kRatios = {
    {"Image/Blur/radius2", "Image/OpenCV/radius2"},
    {"Image/Blur/radius10", "Image/OpenCV/radius10"},
    {"Image/Compact/4096", "Image/memcmp/4096"},
};

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      // Repetitions' aggregate rows would overwrite the runs' own times.
      if (run.run_type != Run::RT_Iteration) continue;
      if (run.iterations > 0) fSeconds[name] = run.real_accumulated_time / double(run.iterations);
      for (const auto& [counter, value] : run.counters) fCounters[name + " " + counter] = value.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintTimeRatios(kRatios, fSeconds);
    if (fSeconds.count("Image/LockWholeTile"))
      std::printf("lock + unlock of a whole tile: %.1f ns, %.0f allocations\n", fSeconds["Image/LockWholeTile"] * 1e9,
                  fCounters["Image/LockWholeTile allocations"]);
    if (fCounters.count("Image/UniformHuge/16384 bytes_held"))
      std::printf("16384 x 16384 uniform image: %.0f bytes held, %.0f tile buffers\n",
                  fCounters["Image/UniformHuge/16384 bytes_held"], fCounters["Image/UniformHuge/16384 tile_buffers"]);
  }

 private:
  std::map<std::string, double> fSeconds;
  std::map<std::string, double> fCounters;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
#ifdef TESSARY_HAVE_OPENCV
  ms(benchmark::RegisterBenchmark("Image/OpenCV/radius2", OpenCVBlur, kSigmaRadius2));
#endif
  ms(benchmark::RegisterBenchmark("Image/Blur/radius2", Blur, kSigmaRadius2));
#ifdef TESSARY_HAVE_OPENCV
  ms(benchmark::RegisterBenchmark("Image/OpenCV/radius10", OpenCVBlur, kSigmaRadius10));
#endif
  ms(benchmark::RegisterBenchmark("Image/Blur/radius10", Blur, kSigmaRadius10));
  benchmark::RegisterBenchmark("Image/LockWholeTile", LockWholeTile)->UseRealTime();
  ms(benchmark::RegisterBenchmark("Image/memcmp/4096", MemcmpScan));
  ms(benchmark::RegisterBenchmark("Image/Compact/4096", Compact));
  ms(benchmark::RegisterBenchmark("Image/UniformHuge/16384", UniformHugeImage));
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
