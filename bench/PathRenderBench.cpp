// Rendering the path into the mask on a mini host document, 8-bit, erase
// mode, the default softness 16:
// - a 2,000-vertex closed path (a star of sharp spikes) over 4096 x 4096,
//   clicked inside;
// - the same kind of path clicked outside on a 24-megapixel mask.
// Each prints the whole render's time with the shares of the blur and of the
// nested mask action (computing and applying its difference), the rest
// being flattening, edges, rasterising and the inversion; and memcpy over the
// coverage's bytes in the same run as the yardstick.
#include "bench/MagicBenchDocument.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/image/GaussianBlur.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "tools/EraseRestoreActions.h"
#include "tools/PathRender.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSoftness = 16;
constexpr size_t kVertices = 2000;

class TNullCanvas final : public IPathCanvas {
 public:
  bool DrawingOpen() const override { return fOpen; }
  void BeginDrawing() override { fOpen = true; }
  void EndDrawing() override { fOpen = false; }
  void BeginXorPen() override {}
  void EndXorPen() override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override {}
  void FillRect(const VRect&) override {}
  void HollowRect(const VRect&) override {}

 private:
  bool fOpen = false;
};

class TBenchView final : public IPathView {
 public:
  double PathZoom() const override { return 1; }
  VPoint PathScrollOffset() const override { return {0, 0}; }
  IPathCanvas& PathCanvas() override { return fCanvas; }

 private:
  TNullCanvas fCanvas;
};

// Straight segments between vertices alternately at the outer and the inner
// radius round (cx, cy): every segment a monotone edge of its own.
TPath StarPath(double cx, double cy, double outer, double inner) {
  TPath path;
  path.closed = true;
  const double pi = std::acos(-1.0);
  for (size_t i = 0; i < kVertices; ++i) {
    const double angle = 2 * pi * (double(i) + 0.37) / kVertices;
    const double r = i % 2 ? inner : outer;
    TPathAnchor a;
    a.x = cx + r * std::cos(angle);
    a.y = cy + r * std::sin(angle);
    path.anchors.push_back(std::move(a));
  }
  return path;
}

struct TBenchDocument : TMagicBenchDocument {
  TBenchDocument(int32_t height, int32_t width)
      : TMagicBenchDocument(height, width, [](int32_t, int32_t, int32_t n) {
          return std::array<int32_t, 3>{90 + n, 120 + n, 150 + n};
        }) {
    ToolboxState.currentTool = 0;
    ToolboxState.restore = false;
  }
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MemcpySeconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    best = std::min(best, Seconds(start));
  }
  return best;
}

void Render(benchmark::State& state, const char* name, int32_t height, int32_t width, TPath star, bool inside) {
  TBenchDocument document(height, width);
  TBenchView view;
  SetActivePathView(&view);
  THostDoc& doc = THostDoc::Instance();
  TPath& path = DocumentPath(doc);
  path.anchors = std::move(star.anchors);
  path.closed = true;

  // The phases on their own, over the same coverage the render makes.
  TPathPolygon polygon;
  FlattenPath(path, polygon);
  std::vector<TPathEdge> edges;
  TDoubleRect bounds{1e30, 1e30, -1e30, -1e30};
  BuildPathEdges(polygon, edges, bounds);
  const VRect mask{0, 0, height, width};
  const TPathRenderRects rects = PathRenderRects(bounds, true, mask, kSoftness);
  const VShortPoint click = inside ? VShortPoint{int16_t(height / 2), int16_t(width / 2)} : VShortPoint{5, 5};

  double total = 0, blur = 0, nested = 0;
  size_t coverageBytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    RenderPathToMask(click, kSoftness);
    total += Seconds(start);
    doc.Undo();

    std::unique_ptr<TBufferImage> coverage = RenderPathCoverage(edges, rects, inside, mask, VPoint{128, 128}, 0);
    coverageBytes = size_t(coverage->Width()) * size_t(coverage->Height());
    start = std::chrono::steady_clock::now();
    GaussianBlur8(*coverage, rects.widened, PathRenderSigma(kSoftness));
    blur += Seconds(start);

    start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(NewAirbrushStrokeAction(*coverage, true));
    action->Apply(doc);
    nested += Seconds(start);
    action->Apply(doc);
  }
  SetActivePathView(nullptr);
  const double n = double(state.iterations());
  total /= n;
  blur /= n;
  nested /= n;
  const double copy = MemcpySeconds(coverageBytes);
  state.counters["blur_share"] = blur / total;
  state.counters["nested_share"] = nested / total;
  std::printf(
      "%s: %.1f ms; blur %.1f ms (%.2f), nested action %.1f ms (%.2f), the rest %.1f ms (%.2f); "
      "memcpy of the coverage's %.1f MB %.2f ms\n",
      name, total * 1e3, blur * 1e3, blur / total, nested * 1e3, nested / total, (total - blur - nested) * 1e3,
      (total - blur - nested) / total, double(coverageBytes) / 1e6, copy * 1e3);
}

void InsideClick4096(benchmark::State& state) {
  Render(state, "2,000-vertex path over 4096 x 4096, click inside", 4096, 4096, StarPath(2048, 2048, 1900, 1500),
         true);
}

void OutsideClick24MP(benchmark::State& state) {
  Render(state, "2,000-vertex path on 24 megapixels, click outside", 4000, 6000, StarPath(3000, 2000, 1200, 900),
         false);
}

}  // namespace

BENCHMARK(InsideClick4096)->Name("PathRender/InsideClick4096")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OutsideClick24MP)->Name("PathRender/OutsideClick24MP")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
