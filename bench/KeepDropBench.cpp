// The keep/drop areas' two hot paths. The nearest-seed grid of one 256 x 256
// tile grown by 64 on each side (384 x 384 cells), with 2,000 and 50,000
// seeds in the area, beside OpenCV's labelled L2 distance transform over the
// same grid in the same run; and the seed update after a one-tile write in an
// area of 100,000 seeds, the merge beside a full re-sort of both orders; and
// the tile's local colour map (3 channels, 8 bits) from planes reused from map
// to map, beside the same map from a grid of cells averaged cell by cell.
#include "bench/TimeRatios.h"
#include "keepdrop/KeepDropSeeds.h"
#include "keepdrop/LocalColour.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kTile = 256;
constexpr int32_t kSide = 4096;  // the area
// The tile in the middle of the area and its grid.
constexpr VRect kTileRect{1792, 1792, 1792 + kTile, 1792 + kTile};
constexpr VRect kGrid{kTileRect.top - kLocalColourMargin, kTileRect.left - kLocalColourMargin,
                      kTileRect.bottom + kLocalColourMargin, kTileRect.right + kLocalColourMargin};

// Boundary pixels of random discs, as painted areas give them, until `count`
// seeds are found; the first discs are centred near the grid so that it holds
// seeds of its own, the rest anywhere in the area.
std::vector<TKeepDropSeed> DiscSeeds(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> on(size_t(kSide) * kSide, 0);
  auto at = [&](int32_t v, int32_t h) -> uint8_t& { return on[size_t(v) * kSide + size_t(h)]; };
  std::vector<TKeepDropSeed> seeds;
  for (int32_t disc = 0; seeds.size() < count; ++disc) {
    const bool near = disc < 6;
    const int32_t radius = std::uniform_int_distribution<int32_t>(4, near ? 60 : 40)(random);
    const int32_t cv = near ? std::uniform_int_distribution<int32_t>(kGrid.top, kGrid.bottom)(random)
                            : std::uniform_int_distribution<int32_t>(radius, kSide - radius - 1)(random);
    const int32_t ch = near ? std::uniform_int_distribution<int32_t>(kGrid.left, kGrid.right)(random)
                            : std::uniform_int_distribution<int32_t>(radius, kSide - radius - 1)(random);
    std::vector<TKeepDropSeed> ring;
    for (int32_t v = cv - radius; v <= cv + radius; ++v)
      for (int32_t h = ch - radius; h <= ch + radius; ++h) {
        const int32_t d2 = (v - cv) * (v - cv) + (h - ch) * (h - ch);
        // The pixels inside the disc with a neighbour outside it.
        auto inside = [&](int32_t y, int32_t x) { return (y - cv) * (y - cv) + (x - ch) * (x - ch) <= radius * radius; };
        if (d2 > radius * radius || at(v, h)) continue;
        if (inside(v - 1, h) && inside(v + 1, h) && inside(v, h - 1) && inside(v, h + 1)) continue;
        at(v, h) = 1;
        ring.push_back({{uint16_t(h % 256), uint16_t(v % 256), uint16_t(disc % 256), 0}, v, h});
      }
    for (const TKeepDropSeed& s : ring)
      if (seeds.size() < count) seeds.push_back(s);
  }
  return seeds;
}

const TKeepDropSeeds& AreaSeeds(size_t count) {
  static std::map<size_t, TKeepDropSeeds> made;
  auto it = made.find(count);
  if (it == made.end()) it = made.emplace(count, SortedSeeds(DiscSeeds(count, uint32_t(count)))).first;
  return it->second;
}

void NearestSeeds(benchmark::State& state) {
  const TKeepDropSeeds& seeds = AreaSeeds(size_t(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<TNearestSeedGrid> grid = ComputeNearestSeeds(seeds, kGrid);
    benchmark::DoNotOptimize(grid->cells.data());
  }
}

// The tile map as made in passes: its working memory kept from map to map.
void TileMap(benchmark::State& state) {
  const TKeepDropSeeds& seeds = AreaSeeds(size_t(state.range(0)));
  TLocalColourScratch scratch;
  for (auto _ : state) {
    std::unique_ptr<TRasterBuffer> map = MakeTileColourMap(seeds, kTileRect, 3, scratch);
    benchmark::DoNotOptimize(map->Data());
  }
}

// The same map from a grid of cells, each row then each column averaged.
void CellGridMap(benchmark::State& state) {
  const TKeepDropSeeds& seeds = AreaSeeds(size_t(state.range(0)));
  const XRect t = kTileRect;
  const XRect g = kGrid;
  for (auto _ : state) {
    std::unique_ptr<TNearestSeedGrid> grid = ComputeNearestSeeds(seeds, g);
    for (int32_t v = g.top; v < g.bottom; ++v) BoxAverageRows<uint8_t>(&grid->At(v, t.left), t.Width(), 3);
    auto map = std::make_unique<TRasterBuffer>(t, 3);
    const VPixelLock& lock = map->Lock();
    for (int32_t h = t.left; h < t.right; ++h)
      BoxAverageColumns<uint8_t>(&grid->At(t.top, h), t.Height(), g.Width(),
                                 map->Data() + intptr_t(h - t.left) * lock.columnStep, lock.rowStep, 3);
    benchmark::DoNotOptimize(map->Data());
  }
}

#ifdef TESSARY_HAVE_OPENCV
// The same grid as OpenCV sees it: 0 at the seeds inside it.
void OpenCVNearestSeeds(benchmark::State& state) {
  cv::setNumThreads(1);
  const TKeepDropSeeds& seeds = AreaSeeds(size_t(state.range(0)));
  const XRect g = kGrid;
  cv::Mat source(g.Height(), g.Width(), CV_8UC1, cv::Scalar(255)), distance, labels;
  for (const TKeepDropSeed& s : seeds.byColumn)
    if (SeedInside(s, g)) source.at<uint8_t>(s.v - g.top, s.h - g.left) = 0;
  int mask = cv::DIST_MASK_PRECISE;
  try {
    cv::distanceTransform(source, distance, labels, cv::DIST_L2, mask, cv::DIST_LABEL_PIXEL);
  } catch (const cv::Exception&) {
    // This OpenCV refuses labels with the precise mask: its best is 5 x 5.
    mask = cv::DIST_MASK_5;
    state.SetLabel("5x5 mask: precise refused with labels");
  }
  for (auto _ : state) {
    cv::distanceTransform(source, distance, labels, cv::DIST_L2, mask, cv::DIST_LABEL_PIXEL);
    benchmark::DoNotOptimize(labels.data);
  }
}
#endif

// A one-tile write: the seeds of the tile grown by one are found again. The
// fresh seeds are the ones that were there, so every iteration does the same
// work on the same set.
struct TUpdateCase {
  TKeepDropSeeds seeds;
  VRect changed;
  std::vector<TKeepDropSeed> fresh;
};
TUpdateCase& Update() {
  static TUpdateCase u = [] {
    TUpdateCase c;
    c.seeds = AreaSeeds(100000);
    c.changed = {kTileRect.top - 1, kTileRect.left - 1, kTileRect.bottom + 1, kTileRect.right + 1};
    for (const TKeepDropSeed& s : c.seeds.byRow)
      if (SeedInside(s, c.changed)) c.fresh.push_back(s);
    // Found in tile order, not sorted.
    std::shuffle(c.fresh.begin(), c.fresh.end(), std::mt19937(5));
    return c;
  }();
  return u;
}

void SeedMerge(benchmark::State& state) {
  TUpdateCase& u = Update();
  for (auto _ : state) {
    ReplaceSeedsInside(u.seeds, u.changed, u.fresh);
    benchmark::DoNotOptimize(u.seeds.byRow.data());
  }
  state.counters["seeds"] = double(u.seeds.Size());
  state.counters["fresh"] = double(u.fresh.size());
}

void SeedResort(benchmark::State& state) {
  TUpdateCase& u = Update();
  for (auto _ : state) {
    std::vector<TKeepDropSeed> all;
    all.reserve(u.seeds.Size() + u.fresh.size());
    for (const TKeepDropSeed& s : u.seeds.byColumn)
      if (!SeedInside(s, u.changed)) all.push_back(s);
    all.insert(all.end(), u.fresh.begin(), u.fresh.end());
    TKeepDropSeeds sorted = SortedSeeds(std::move(all));
    u.seeds.byColumn.swap(sorted.byColumn);
    u.seeds.byRow.swap(sorted.byRow);
    benchmark::DoNotOptimize(u.seeds.byRow.data());
  }
}

const TTimeRatios kRatios = {
    {"Seeds/Nearest/2000", "Seeds/OpenCV/2000"},
    {"Seeds/Nearest/50000", "Seeds/OpenCV/50000"},
    {"Seeds/Merge", "Seeds/Resort"},
    {"Seeds/TileMap/2000", "Seeds/CellGridMap/2000"},
    {"Seeds/TileMap/50000", "Seeds/CellGridMap/50000"},
};

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
        fSeconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
            run.real_accumulated_time / double(run.iterations);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintTimeRatios(kRatios, fSeconds, 24);
    std::printf("targets: nearest seeds at most 1.5 x OpenCV; the merge clearly below 1; the tile map\n"
                "from reused planes below its cell-grid form\n");
  }

 private:
  std::map<std::string, double> fSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
  for (int64_t seeds : {2000, 50000}) {
#ifdef TESSARY_HAVE_OPENCV
    ms(benchmark::RegisterBenchmark("Seeds/OpenCV", OpenCVNearestSeeds)->Arg(seeds));
#endif
    ms(benchmark::RegisterBenchmark("Seeds/Nearest", NearestSeeds)->Arg(seeds));
    ms(benchmark::RegisterBenchmark("Seeds/CellGridMap", CellGridMap)->Arg(seeds));
    ms(benchmark::RegisterBenchmark("Seeds/TileMap", TileMap)->Arg(seeds));
  }
  ms(benchmark::RegisterBenchmark("Seeds/Merge", SeedMerge));
  ms(benchmark::RegisterBenchmark("Seeds/Resort", SeedResort));
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
