// One re-route of the magic pen's live-wire search (set-up, search to the
// far end, walk back) for segments of 50, 500 and 2,000 pixels over
// samples/chelsea.pam (mirrored into a larger picture so the longest fits),
// at the default band width ('MPAr' 128) and the widest (255), beside a
// plain Dijkstra over a binary heap with the same band and costs, and
// OpenCV's intelligent scissors (its image applied once, the map built and
// the contour taken per update) when OpenCV is there. Then the edge
// adherence on synthetic noisy edges (mean and largest distance of the trace
// to the true edge: ours refined, the lattice path alone and OpenCV's), and
// the memory a 5000 x 5000 diagonal's search holds.
#include "core/image/OfflineImage.h"
#include "minihost/ImageFile.h"
#include "paths/EdgeSearch.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc/segmentation.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kTargetMs = 16;

// An interleaved 8-bit image in memory, or one made pixel by pixel on each
// lock for the very large case.
class TBenchImage final : public IOfflineImage {
 public:
  TBenchImage(int32_t channels, int32_t height, int32_t width)
      : IOfflineImage(channels, 3, VRect{0, 0, height, width}),
        pixels(size_t(height) * size_t(width) * size_t(channels)) {}
  uint32_t MemorySize() const override { return uint32_t(pixels.size()); }
  VPoint TileSize() const override { return {128, 128}; }
  VPixelLock& Lock16(VPixelLock& lock, VRect&, bool) override { return lock = {nullptr, 0, 0}; }
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool) override {
    XRect r(rect);
    r.Intersect(*this);
    rect = r;
    return lock = {&pixels[(size_t(r.top) * size_t(Width()) + size_t(r.left)) * size_t(channelCount)], channelCount,
                   Width() * channelCount};
  }
  void Unlock8(const VRect&) override {}
  uint8_t* At(int32_t v, int32_t h) { return &pixels[(size_t(v) * size_t(Width()) + size_t(h)) * size_t(channelCount)]; }
  std::vector<uint8_t> pixels;
};

class TPatternImage final : public IOfflineImage {
 public:
  TPatternImage(int32_t height, int32_t width) : IOfflineImage(3, 3, VRect{0, 0, height, width}) {}
  uint32_t MemorySize() const override { return 0; }
  VPoint TileSize() const override { return {128, 128}; }
  VPixelLock& Lock16(VPixelLock& lock, VRect&, bool) override { return lock = {nullptr, 0, 0}; }
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool) override {
    XRect r(rect);
    r.Intersect(*this);
    rect = r;
    fLocked.resize(size_t(r.Height()) * size_t(r.Width()) * 3);
    for (int32_t v = 0; v < r.Height(); ++v)
      for (int32_t h = 0; h < r.Width(); ++h)
        for (int32_t c = 0; c < 3; ++c)
          fLocked[(size_t(v) * size_t(r.Width()) + size_t(h)) * 3 + size_t(c)] =
              uint8_t(((r.top + v) * 7 + (r.left + h) * 13 + c * 50) % 256);
    return lock = {fLocked.data(), 3, r.Width() * 3};
  }
  void Unlock8(const VRect&) override {}

 private:
  std::vector<uint8_t> fLocked;
};

// chelsea.pam mirrored 5 x 5.
TBenchImage& Photo() {
  static TBenchImage* image = [] {
    minihost::TImageFile file;
    std::string error;
    if (!minihost::ReadImageFile(TESSARY_SOURCE_DIR "/samples/chelsea.pam", file, error)) {
      std::fprintf(stderr, "chelsea.pam: %s\n", error.c_str());
      std::exit(1);
    }
    auto* out = new TBenchImage(3, file.height * 5, file.width * 5);
    for (int32_t v = 0; v < out->Height(); ++v)
      for (int32_t h = 0; h < out->Width(); ++h) {
        int32_t sv = v % file.height, sh = h % file.width;
        if ((v / file.height) % 2) sv = file.height - 1 - sv;
        if ((h / file.width) % 2) sh = file.width - 1 - sh;
        for (int32_t c = 0; c < 3; ++c) out->At(v, h)[c] = uint8_t(file.At(sv, sh, c));
      }
    return out;
  }();
  return *image;
}

// The band half-width of band width r.
double BandHalfWidth(int32_t r) { return (double(r + 10) * (r + 10) - 100) * 128 / 70125 + 0.5; }

struct TSegment {
  VPoint a, b;
};
// A segment of about `length` pixels, slanting across the picture.
TSegment SegmentOf(int32_t length) {
  const double angle = 0.35;
  const VPoint a{300, 200};
  return {a, VPoint{a.v + int32_t(length * std::sin(angle)), a.h + int32_t(length * std::cos(angle))}};
}

// The peer: a textbook Dijkstra over the same band, measures and costs,
// with a binary heap, a distance per box point and the strengths cached.
size_t PlainDijkstra(TEdgeSearch& s, VPoint e) {
  const int32_t height = s.box.Height(), width = s.box.Width();
  std::vector<uint32_t> dist(size_t(height) * size_t(width), UINT32_MAX);
  std::vector<int32_t> straight(dist.size(), INT32_MIN), diagonal(dist.size(), 0);
  std::vector<uint8_t> done(dist.size(), 0);
  std::vector<int32_t> from(dist.size(), -1);
  auto index = [&](VPoint p) { return size_t(p.v) * size_t(width) + size_t(p.h); };
  auto strengths = [&](VPoint p) {
    const size_t i = index(p);
    if (straight[i] == INT32_MIN) {
      straight[i] = StraightStrength(s, p.v, p.h);
      diagonal[i] = DiagonalStrength(s, p.v, p.h);
    }
  };
  using TEntry = std::pair<uint32_t, size_t>;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> heap;
  const VPoint er{e.v - s.box.top, e.h - s.box.left};
  strengths(s.start);
  dist[index(s.start)] = 0;
  heap.push({0, index(s.start)});
  const VPoint steps[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  while (!heap.empty()) {
    auto [c, i] = heap.top();
    heap.pop();
    if (done[i]) continue;
    done[i] = 1;
    const VPoint p{int32_t(i / size_t(width)), int32_t(i % size_t(width))};
    if (p == er) break;
    for (const VPoint& o : steps) {
      const VPoint q{p.v + o.v, p.h + o.h};
      if (!s.Searchable(q) || !IsInSearchBand(q, s)) continue;
      const size_t j = index(q);
      if (done[j]) continue;
      strengths(q);
      const TEdgeStepClass kind = o.h == 0   ? TEdgeStepClass::kVertical
                                  : o.v == 0 ? TEdgeStepClass::kHorizontal
                                  : o.v == o.h ? TEdgeStepClass::kFalling
                                               : TEdgeStepClass::kRising;
      const uint32_t nc = c + uint32_t(EdgeStepCost(kind, s.ceilings, straight[i], diagonal[i], straight[j], diagonal[j]));
      if (nc < dist[j]) {
        dist[j] = nc;
        from[j] = int32_t(i);
        heap.push({nc, j});
      }
    }
  }
  size_t steps_ = 0;
  for (int32_t i = from[index(er)]; i >= 0 && size_t(i) != index(s.start); i = from[size_t(i)]) ++steps_;
  return steps_;
}

void Ours(benchmark::State& state) {
  const TSegment seg = SegmentOf(int32_t(state.range(0)));
  const double w = BandHalfWidth(int32_t(state.range(1)));
  SetEdgeCostCeilings(100, 3);
  TBenchImage& photo = Photo();
  for (auto _ : state) {
    TEdgeSearch s;
    SetUpEdgeSearch(seg.a, s, photo, seg.b, w);
    std::vector<TTracePoint> list;
    FindEdgePath(s, list, seg.b);
    benchmark::DoNotOptimize(list.data());
  }
}

void Peer(benchmark::State& state) {
  const TSegment seg = SegmentOf(int32_t(state.range(0)));
  const double w = BandHalfWidth(int32_t(state.range(1)));
  SetEdgeCostCeilings(100, 3);
  TBenchImage& photo = Photo();
  for (auto _ : state) {
    TEdgeSearch s;
    SetUpEdgeSearch(seg.a, s, photo, seg.b, w);
    benchmark::DoNotOptimize(PlainDijkstra(s, seg.b));
  }
}

#ifdef TESSARY_HAVE_OPENCV
cv::Mat MatOf(TBenchImage& image) {
  return cv::Mat(image.Height(), image.Width(), CV_8UC3, image.pixels.data());
}

// The band width means nothing to OpenCV's search, which maps the whole
// picture: each row is timed under the same arguments as ours for the table.
void OpenCv(benchmark::State& state) {
  const TSegment seg = SegmentOf(int32_t(state.range(0)));
  cv::segmentation::IntelligentScissorsMB scissors;
  scissors.applyImage(MatOf(Photo()));
  for (auto _ : state) {
    scissors.buildMap(cv::Point(seg.a.h, seg.a.v));
    cv::Mat contour;
    scissors.getContour(cv::Point(seg.b.h, seg.b.v), contour);
    benchmark::DoNotOptimize(contour.data);
  }
}
#endif

#define EDGE_ARGS ->Args({50, 128})->Args({500, 128})->Args({2000, 128})->Args({50, 255})->Args({500, 255})->Args({2000, 255})
BENCHMARK(Ours)->Name("EdgeSearch/ReRoute") EDGE_ARGS->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)->Name("EdgeSearch/PlainDijkstra") EDGE_ARGS->Unit(benchmark::kMillisecond);
#ifdef TESSARY_HAVE_OPENCV
BENCHMARK(OpenCv)->Name("EdgeSearch/OpenCV") EDGE_ARGS->Unit(benchmark::kMillisecond);
#endif

// Noisy soft straight edges at known positions and slopes: the distance of
// every traced point to the true edge line, ours (refined) and the lattice
// points alone. The trace's ends lie on the edge inside the picture, so a
// steep edge gets a shorter trace: outside the picture there is no edge to
// follow (the copy's padding meets the picture's border there instead).
void PrintAdherence() {
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0, 8);
  double sumOurs = 0, sumLattice = 0, maxOurs = 0, maxLattice = 0;
  size_t count = 0;
  [[maybe_unused]] double sumCv = 0, maxCv = 0;
  [[maybe_unused]] size_t countCv = 0;
  struct TWorst {
    double ours = 0, cv = -1;
  };
  std::map<double, TWorst> worst;
  SetEdgeCostCeilings(100, 3);
  for (double slope : {0.0, 0.13, 0.41, 1.0, 2.3})
    for (double offset : {60.2, 60.5, 60.85}) {
      const int32_t size = 128;
      TBenchImage image(3, size, size);
      // The edge: x = offset + slope (y - 64), coverage by 4 x 4 subsamples.
      const double norm = std::sqrt(1 + slope * slope);
      for (int32_t v = 0; v < size; ++v)
        for (int32_t h = 0; h < size; ++h) {
          double cover = 0;
          for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
              const double x = h + (sx + 0.5) / 4, y = v + (sy + 0.5) / 4;
              cover += x > offset + slope * (y - 64) ? 1.0 / 16 : 0;
            }
          for (int32_t c = 0; c < 3; ++c)
            image.At(v, h)[c] = uint8_t(std::clamp(60 + 120 * cover + noise(random) + c * 10, 0.0, 255.0));
        }
      auto edgeX = [&](double y) { return offset + slope * (y - 64); };
      // Rows 20..108, or fewer where the edge would leave the picture; the
      // points within 8 rows of either end are not counted.
      const int32_t span = slope > 0 ? std::min(44, int32_t(56 / slope)) : 44;
      const int32_t first = 64 - span + 8, last = 64 + span - 8;
      const VPoint a{64 - span, int32_t(std::lround(edgeX(64 - span)))},
          b{64 + span, int32_t(std::lround(edgeX(64 + span)))};
      TEdgeSearch s;
      SetUpEdgeSearch(a, s, image, b, BandHalfWidth(128));
      std::vector<TTracePoint> list;
      FindEdgePath(s, list, b);
#ifdef TESSARY_HAVE_OPENCV
      {
        cv::segmentation::IntelligentScissorsMB scissors;
        scissors.applyImage(MatOf(image));
        scissors.buildMap(cv::Point(a.h, a.v));
        std::vector<cv::Point> contour;
        scissors.getContour(cv::Point(b.h, b.v), contour);
        for (const cv::Point& p : contour) {
          if (p.y < first || p.y > last) continue;
          const double d = std::abs(double(p.x) - edgeX(double(p.y))) / norm;
          sumCv += d;
          maxCv = std::max(maxCv, d);
          worst[slope].cv = std::max(worst[slope].cv, d);
          ++countCv;
        }
      }
#endif
      for (const TTracePoint& p : list) {
        if (p.v < first || p.v > last) continue;
        const double ours = std::abs(p.fx - edgeX(p.fy)) / norm;
        const double lattice = std::abs(double(p.h) - edgeX(double(p.v))) / norm;
        sumOurs += ours;
        sumLattice += lattice;
        maxOurs = std::max(maxOurs, ours);
        maxLattice = std::max(maxLattice, lattice);
        worst[slope].ours = std::max(worst[slope].ours, ours);
        ++count;
      }
    }
  std::printf("\nedge adherence over %zu traced points (pixels to the true edge)\n", count);
  std::printf("%-26s %8s %8s\n", "", "mean", "largest");
  std::printf("%-26s %8.3f %8.3f\n", "refined (fx, fy)", sumOurs / double(count), maxOurs);
  std::printf("%-26s %8.3f %8.3f\n", "lattice path (h, v) alone", sumLattice / double(count), maxLattice);
#ifdef TESSARY_HAVE_OPENCV
  if (countCv > 0) std::printf("%-26s %8.3f %8.3f\n", "OpenCV's contour", sumCv / double(countCv), maxCv);
#endif
  std::printf("largest by slope (x per y):");
  for (const auto& [slope, w] : worst) {
    std::printf(" %.2f: %.3f", slope, w.ours);
    if (w.cv >= 0) std::printf(" (OpenCV %.3f)", w.cv);
  }
  std::printf("\n");
}

void PrintDiagonalMemory() {
  TPatternImage image(5200, 5200);
  SetEdgeCostCeilings(100, 3);
  TEdgeSearch s;
  SetUpEdgeSearch(VPoint{100, 100}, s, image, VPoint{5100, 5100}, BandHalfWidth(128));
  std::vector<TTracePoint> list;
  FindEdgePath(s, list, VPoint{5100, 5100});
  std::printf("\n5000 x 5000 diagonal at the default band: work box %d x %d, %.1f MB held at the end "
              "(state map %.1f, colour copy %.1f), %zu points traced\n",
              s.box.Width(), s.box.Height(), double(s.MemoryBytes()) / 1e6, double(s.state.capacity()) / 1e6,
              double(s.colourStorage.capacity()) / 1e6, list.size());
}

class TReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.iterations > 0 && !run.error_occurred)
        fMs[run.benchmark_name()] = run.GetAdjustedRealTime();  // in the run's unit, ms
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-14s %10s %12s %10s %12s %10s\n", "re-route", "ours ms", "Dijkstra ms", "OpenCV ms",
                "ours/OpenCV", "target ms");
    for (const auto& [name, ms] : fMs) {
      const std::string prefix = "EdgeSearch/ReRoute/";
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string args = name.substr(prefix.size());
      auto msOf = [&](const char* peer) {
        auto it = fMs.find(std::string("EdgeSearch/") + peer + "/" + args);
        return it == fMs.end() ? 0.0 : it->second;
      };
      const double dijkstraMs = msOf("PlainDijkstra"), openCvMs = msOf("OpenCV");
      std::printf("%-14s %10.3f %12.3f %10.3f %12.2f %10.0f%s\n", args.c_str(), ms, dijkstraMs, openCvMs,
                  openCvMs > 0 ? ms / openCvMs : 0, kTargetMs, ms < kTargetMs ? "" : "  too slow");
    }
    PrintAdherence();
    PrintDiagonalMemory();
  }

 private:
  std::map<std::string, double> fMs;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
