// One hover of the pen tool over a large path: the anchor, handle and segment
// hit tests that run on every pointer move, over 1000 anchors whose traced
// segments hold 50,000 points. The miss is the slow case (every segment is
// tried); the time per hover is printed beside the 0.2 ms it must stay under.
#include "paths/PathGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr size_t kAnchors = 1000;
constexpr size_t kTracePointsPerSegment = 100;  // every other segment: 50,000 points
constexpr double kTargetMs = 0.2;

class TBenchView final : public IPathView {
 public:
  double PathZoom() const override { return 1; }
  VPoint PathScrollOffset() const override { return {0, 0}; }
  IPathCanvas& PathCanvas() override { throw std::logic_error("the benchmark draws nothing"); }
};

// Anchors round a circle of radius 1800 about (2000, 2000): curved segments
// with handles, and every other segment traced along a wobble outside it.
TPath LargePath() {
  TPath path;
  path.closed = true;
  const double pi = std::acos(-1.0);
  auto at = [&](double angle, double radius) {
    return TDoublePoint{2000 + radius * std::cos(angle), 2000 + radius * std::sin(angle)};
  };
  for (size_t i = 0; i < kAnchors; ++i) {
    double angle = 2 * pi * double(i) / kAnchors;
    TDoublePoint p = at(angle, 1800);
    TPathAnchor a;
    a.x = p.x;
    a.y = p.y;
    a.outDx = -std::sin(angle) * 3;
    a.outDy = std::cos(angle) * 3;
    a.inDx = -a.outDx;
    a.inDy = -a.outDy;
    if (i % 2) {
      a.trace = std::make_unique<TTracedSegment>();
      double start = 2 * pi * double(i - 1) / kAnchors;
      for (size_t k = 0; k < kTracePointsPerSegment; ++k) {
        double u = double(k) / (kTracePointsPerSegment - 1);
        TDoublePoint q = at(start + (angle - start) * u, 1800 + 2 * std::sin(pi * u));
        a.trace->points.push_back(MakeTracePoint(q.x, q.y));
      }
    }
    path.anchors.push_back(std::move(a));
  }
  return path;
}

struct THover {
  bool anchor, handle, segment;
};

THover Hover(const IPathView& view, VShortPoint p, const TPath& path) {
  return {HitTestAnchor(view, p, path).hit, HitTestHandle(view, p, path).hit,
          HitTestSegment(view, p, path).hit};
}

const TPath& Path() {
  static TPath path = LargePath();
  return path;
}

void HoverMiss(benchmark::State& state) {
  TBenchView view;
  const TPath& path = Path();
  for (auto _ : state) benchmark::DoNotOptimize(Hover(view, VShortPoint{2000, 2000}, path));
}
BENCHMARK(HoverMiss)->Name("Path/HoverMiss")->Unit(benchmark::kMicrosecond);

// Near the last traced segment: every earlier segment is tried first.
void HoverNearTheEnd(benchmark::State& state) {
  TBenchView view;
  const TPath& path = Path();
  const TPathAnchor& a = path.anchors[kAnchors - 1];
  VShortPoint p{int16_t(a.trace->points[50].fy), int16_t(a.trace->points[50].fx)};
  if (!Hover(view, p, path).segment) state.SkipWithError("the pointer misses the last segment");
  for (auto _ : state) benchmark::DoNotOptimize(Hover(view, p, path));
}
BENCHMARK(HoverNearTheEnd)->Name("Path/HoverNearTheEnd")->Unit(benchmark::kMicrosecond);

class TTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.iterations > 0) fMs[run.run_name.function_name] = run.GetAdjustedRealTime() / 1000;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-20s %10s %10s\n", "hover", "ms", "target ms");
    for (const auto& [name, ms] : fMs)
      std::printf("%-20s %10.4f %10.1f%s\n", name.c_str(), ms, kTargetMs, ms < kTargetMs ? "" : "  too slow");
  }

 private:
  std::map<std::string, double> fMs;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
