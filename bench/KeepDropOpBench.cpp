// The keep/drop operator over a whole 4096 x 4096 RGB image, driven as the
// tile kernels drive it (128 x 128 cells, one row call per row): no list, 4
// keep colours, 4 keep x 4 drop colours, and the decontaminating form, each
// beside OpenCV's inRange over the same image in the same run (a per-pixel
// colour-box test: the floor for any colour operator), in nanoseconds per
// pixel and as a ratio; 4 x 4 colours (plain and decontaminating) over the
// same image at 16 bits; and 4 x 4 colours with painted keep and drop areas
// (at 8 and 16 bits, plain and decontaminating) over an RGB document of the
// same pixels, where every cell takes local colours from both areas' seeds.
// Before timing, each form's row drive is checked against its pixel-by-pixel
// form.
#include "base/RunTime.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolboxState.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropOperators.h"
#include "tests/keepdrop/AreaHost.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kCell = 128;
constexpr double kPixels = double(kSide) * kSide;

std::vector<uint8_t>& SourcePixels() {
  static std::vector<uint8_t> pixels = [] {
    // Smooth colour fields with noise: half of it near the keep colours.
    std::vector<uint8_t> p(size_t(kSide) * kSide * 3);
    std::mt19937 random(11);
    for (int32_t v = 0; v < kSide; ++v)
      for (int32_t h = 0; h < kSide; ++h) {
        uint8_t* px = &p[(size_t(v) * kSide + size_t(h)) * 3];
        const int32_t noise = int32_t(random() % 24);
        px[0] = uint8_t((h / 16 + noise) % 256);
        px[1] = uint8_t((v / 16 + noise) % 256);
        px[2] = uint8_t(((h + v) / 32 + noise) % 256);
      }
    return p;
  }();
  return pixels;
}

// The same pixels at 16 bits: each 8-bit value times 128, with low bits of its own.
std::vector<uint16_t>& SourcePixels16() {
  static std::vector<uint16_t> pixels = [] {
    const std::vector<uint8_t>& narrow = SourcePixels();
    std::vector<uint16_t> p(narrow.size());
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint16_t(narrow[i] * 128 + (i * 37) % 128);
    return p;
  }();
  return pixels;
}

template <class S>
const S* Source();
template <>
const uint8_t* Source<uint8_t>() { return SourcePixels().data(); }
template <>
const uint16_t* Source<uint16_t>() { return SourcePixels16().data(); }

int32_t gScale = 1;  // 128 for the 16-bit cases' colours

void Sample(TKeepDropList& list, uint16_t r, uint16_t g, uint16_t b) {
  list.NewColour();
  const uint16_t value[4] = {uint16_t(r * gScale), uint16_t(g * gScale), uint16_t(b * gScale), 0};
  list.Selection()->AddPixel(value);
}

// Strokes as a user paints them: keep over the middle of the image, drop
// toward its edges, some crossing cell edges.
void PaintAreas() {
  std::mt19937 random(5);
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t v = 1024 + int32_t(random() % 2000), h = 1024 + int32_t(random() % 2000);
    const bool across = i % 2 == 0;
    keepdroptest::PaintRect(GetKeepArea(), {v, h, v + (across ? 24 : 400), h + (across ? 400 : 24)}, true);
  }
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t v = 64 + int32_t(random() % 3500), h = i % 2 ? 64 + int32_t(random() % 500) : 3400 + int32_t(random() % 500);
    const bool across = i % 3 == 0;
    keepdroptest::PaintRect(GetDropArea(), {v, h, v + (across ? 24 : 500), h + (across ? 500 : 24)}, true);
  }
}

// One run of the run time with the lists of a case; areas over the whole
// image, painted or not.
struct TCase {
  keepdroptest::TAreaHost host;
  TCase(int32_t keeps, int32_t drops, bool painted = false, int32_t depth = 8)
      : host(kSide, kSide, depth, painted ? host::plugInModeRGBColor : host::plugInModeGrayScale, {kCell, kCell}) {
    gScale = depth == 16 ? 128 : 1;
    if (painted) {
      // The document holds the pixels the pass reads, so the seeds take their colours.
      if (depth == 16) {
        host.host.document.colour = SourcePixels16();
      } else {
        const std::vector<uint8_t>& pixels = SourcePixels();
        host.host.document.colour.assign(pixels.begin(), pixels.end());
      }
      host.host.Build();
      host.filter.SetParameterBlock(&host.host.Filter());
    }
    TRunTime::Start();
    ToolboxState = {kMagicBrushToolId, false, false};  // erase
    const uint16_t ref[4] = {uint16_t(100 * gScale), uint16_t(120 * gScale), uint16_t(90 * gScale), 0};
    ReferenceColour->AddPixel(ref);
    for (int32_t i = 0; i < keeps; ++i) Sample(*KeepColours, uint16_t(40 + 50 * i), uint16_t(200 - 30 * i), 60);
    for (int32_t i = 0; i < drops; ++i) Sample(*DropColours, 30, uint16_t(20 + 45 * i), uint16_t(220 - 40 * i));
    KeepDropChannelCount = 3;
    if (painted) PaintAreas();
  }
  ~TCase() { TRunTime::Stop(); }
};

// The drive of one whole-image pass, a cell at a time; without rows, only
// the cells' set-up (the areas' bits read from the host, for both sides).
template <class D>
void Pass(TKeepDropImpOf<D>& op, typename D::Sample* output, const typename D::Sample* current, int32_t maskChannels,
          bool rows = true) {
  const typename D::Sample* source = Source<typename D::Sample>();
  for (int32_t top = 0; top < kSide; top += kCell)
    for (int32_t left = 0; left < kSide; left += kCell) {
      const VRect cell{top, left, top + kCell, left + kCell};
      op.Begin(cell);
      for (int32_t v = top; rows && v < top + kCell; ++v) {
        const size_t at = size_t(v) * kSide + size_t(left);
        op.ApplyRow(output + at * size_t(maskChannels), maskChannels, current + at * size_t(maskChannels),
                    maskChannels, source + at * 3, 3, kCell);
        op.Advance({1, -kCell});
      }
      op.End(cell);
    }
}

// The same pixels one Apply at a time, over the first cell.
template <class D, class S = typename D::Sample>
bool RowsMatchPixels(TKeepDropImpOf<D>& op, const std::vector<S>& rows, const std::vector<S>& current,
                     int32_t maskChannels) {
  const S* source = Source<S>();
  const VRect cell{0, 0, kCell, kCell};
  std::vector<S> out(static_cast<size_t>(maskChannels));
  bool same = true;
  op.Begin(cell);
  for (int32_t v = 0; v < kCell; ++v) {
    for (int32_t h = 0; h < kCell; ++h) {
      const size_t at = size_t(v) * kSide + size_t(h);
      op.Apply(out.data(), &current[at * size_t(maskChannels)], source + at * 3);
      for (int32_t c = 0; c < maskChannels; ++c) same = same && out[size_t(c)] == rows[at * size_t(maskChannels) + size_t(c)];
      op.Next();
    }
    op.Advance({1, -kCell});
  }
  op.End(cell);
  return same;
}

std::map<std::string, std::string> gChecks;

std::unique_ptr<TKeepDropImp> Build(EKeepDropOpKind kind, TKeepDropDepth8) { return BuildKeepDropOp(kind); }
std::unique_ptr<TSKeepDropImp> Build(EKeepDropOpKind kind, TKeepDropDepth16) { return BuildSKeepDropOp(kind); }

template <class D = TKeepDropDepth8>
void RunOp(benchmark::State& state, const char* name, EKeepDropOpKind kind, int32_t keeps, int32_t drops,
           bool rows = true, bool painted = false) {
  using S = typename D::Sample;
  TCase run(keeps, drops, painted, D::kDeep ? 16 : 8);
  const int32_t maskChannels = kind == EKeepDropOpKind::kKeepAndDropPresentDecontaminate ? 4 : 1;
  std::vector<S> current(size_t(kPixels) * size_t(maskChannels), S(D::kFull));
  std::vector<S> output(current.size());
  std::unique_ptr<TKeepDropImpOf<D>> op = Build(kind, D());
  Pass(*op, output.data(), current.data(), maskChannels);
  gChecks[name] = RowsMatchPixels(*op, output, current, maskChannels) ? "identical" : "DIFFERENT";
  for (auto _ : state) {
    Pass(*op, output.data(), current.data(), maskChannels, rows);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NoList(benchmark::State& s) { RunOp(s, "BM_NoList", EKeepDropOpKind::kNonePresent, 0, 0); }
void BM_Keep4(benchmark::State& s) { RunOp(s, "BM_Keep4", EKeepDropOpKind::kKeepPresent, 4, 0); }
void BM_Keep4Drop4(benchmark::State& s) { RunOp(s, "BM_Keep4Drop4", EKeepDropOpKind::kKeepAndDropPresent, 4, 4); }
void BM_Keep4Drop4Deep(benchmark::State& s) {
  RunOp<TKeepDropDepth16>(s, "BM_Keep4Drop4Deep", EKeepDropOpKind::kKeepAndDropPresent, 4, 4);
}
void BM_CellsOnly4x4(benchmark::State& s) {
  RunOp(s, "BM_CellsOnly4x4", EKeepDropOpKind::kKeepAndDropPresent, 4, 4, false);
}
void BM_Painted4x4(benchmark::State& s) {
  RunOp(s, "BM_Painted4x4", EKeepDropOpKind::kKeepAndDropPresent, 4, 4, true, true);
}
void BM_Painted4x4Deep(benchmark::State& s) {
  RunOp<TKeepDropDepth16>(s, "BM_Painted4x4Deep", EKeepDropOpKind::kKeepAndDropPresent, 4, 4, true, true);
}
void BM_PaintedCellsOnly4x4(benchmark::State& s) {
  RunOp(s, "BM_PaintedCellsOnly4x4", EKeepDropOpKind::kKeepAndDropPresent, 4, 4, false, true);
}
void BM_Decontaminate4x4(benchmark::State& s) {
  RunOp(s, "BM_Decontaminate4x4", EKeepDropOpKind::kKeepAndDropPresentDecontaminate, 4, 4);
}
void BM_Decontaminate4x4Deep(benchmark::State& s) {
  RunOp<TKeepDropDepth16>(s, "BM_Decontaminate4x4Deep", EKeepDropOpKind::kKeepAndDropPresentDecontaminate, 4, 4);
}
void BM_PaintedDecontaminate4x4(benchmark::State& s) {
  RunOp(s, "BM_PaintedDecontaminate4x4", EKeepDropOpKind::kKeepAndDropPresentDecontaminate, 4, 4, true, true);
}
void BM_PaintedDecontaminate4x4Deep(benchmark::State& s) {
  RunOp<TKeepDropDepth16>(s, "BM_PaintedDecontaminate4x4Deep", EKeepDropOpKind::kKeepAndDropPresentDecontaminate, 4,
                          4, true, true);
}

#ifdef TESSARY_HAVE_OPENCV
void BM_InRange(benchmark::State& state) {
  cv::Mat source(kSide, kSide, CV_8UC3, SourcePixels().data());
  cv::Mat mask(kSide, kSide, CV_8UC1);
  for (auto _ : state) {
    cv::inRange(source, cv::Scalar(80, 100, 70), cv::Scalar(120, 140, 110), mask);
    benchmark::DoNotOptimize(mask.data);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InRange)->Name("KeepDropOp/InRange")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_NoList)->Name("KeepDropOp/NoList")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keep4)->Name("KeepDropOp/Keep4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keep4Drop4)->Name("KeepDropOp/Keep4Drop4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keep4Drop4Deep)->Name("KeepDropOp/Keep4Drop4Deep")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decontaminate4x4)->Name("KeepDropOp/Decontaminate4x4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decontaminate4x4Deep)->Name("KeepDropOp/Decontaminate4x4Deep")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsOnly4x4)->Name("KeepDropOp/CellsOnly4x4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painted4x4)->Name("KeepDropOp/Painted4x4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintedCellsOnly4x4)->Name("KeepDropOp/PaintedCellsOnly4x4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painted4x4Deep)->Name("KeepDropOp/Painted4x4Deep")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintedDecontaminate4x4)->Name("KeepDropOp/PaintedDecontaminate4x4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintedDecontaminate4x4Deep)
    ->Name("KeepDropOp/PaintedDecontaminate4x4Deep")
    ->Unit(benchmark::kMillisecond);

// Prints every pass in ns per pixel beside inRange, with its target.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("ns_per_pixel");
      // "KeepDropOp/NoList" is the pass BM_NoList.
      const std::string name = run.run_name.function_name;
      const size_t slash = name.find('/');
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration) fNs["BM_" + name.substr(slash + 1)] = it->second.value * 1e9;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::map<std::string, double> targets = {{"BM_NoList", 3},
                                                   {"BM_Keep4Drop4", 15},
                                                   {"BM_Painted4x4", 15},
                                                   {"BM_Decontaminate4x4", 12},
                                                   {"BM_PaintedDecontaminate4x4", 12}};
    const double base = fNs.count("BM_InRange") ? fNs["BM_InRange"] : 0;
    std::printf("\n%-28s %12s %14s %8s  %s\n", "pass", "ns/pixel", "x inRange", "target", "rows vs pixels");
    for (const char* name : {"BM_InRange", "BM_NoList", "BM_Keep4", "BM_Keep4Drop4", "BM_Keep4Drop4Deep", "BM_Decontaminate4x4",
                             "BM_Decontaminate4x4Deep", "BM_CellsOnly4x4", "BM_Painted4x4", "BM_PaintedCellsOnly4x4",
                             "BM_Painted4x4Deep", "BM_PaintedDecontaminate4x4", "BM_PaintedDecontaminate4x4Deep"}) {
      if (!fNs.count(name)) continue;
      const auto target = targets.find(name);
      const std::string shown = std::string("KeepDropOp/") + (name + 3);  // its run's name
      std::printf("%-34s %12.3f %14.2f %8s  %s\n", shown.c_str(), fNs[name], base > 0 ? fNs[name] / base : 0.0,
                  target != targets.end() ? ("<= " + std::to_string(int(target->second))).c_str() : "",
                  gChecks.count(name) ? gChecks[name].c_str() : "");
    }
  }

 private:
  std::map<std::string, double> fNs;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
