// The mask-to-path tracer over 4096 x 4096 masks (a soft blob, text-like
// strokes, noise) beside OpenCV's findContours with approxPolyDP, and beside
// potrace when its library is installed, in the same run. Every side traces
// at level 127 with a nominal deviation of one pixel (our tolerance 1.0,
// approxPolyDP's epsilon 1.0, potrace's polygon stage alone); node counts are
// printed with the ratios of the fastest of three repetitions.
#include "bench/TimeRatios.h"
#include "paths/ContourTracer.h"

#include <benchmark/benchmark.h>

#ifdef TESSARY_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef TESSARY_HAVE_POTRACE
#include <potracelib.h>
#endif

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kLevel = 127;
constexpr double kDeviation = 1.0;

std::vector<uint8_t> SoftBlob() {
  std::vector<uint8_t> m(size_t(kSide) * kSide);
  for (int32_t r = 0; r < kSide; ++r)
    for (int32_t c = 0; c < kSide; ++c) {
      const double y = r - kSide / 2.0, x = c - kSide / 2.0;
      const double rim = 1500 + 180 * std::sin(5 * std::atan2(y, x)) + 60 * std::cos(13 * std::atan2(y, x));
      const double t = (rim - std::sqrt(x * x + y * y)) / 40.0 + 0.5;
      m[size_t(r) * kSide + size_t(c)] = uint8_t(std::lround(255 * std::fmin(1.0, std::fmax(0.0, t))));
    }
  return m;
}

// Lines of "letters": short strokes 3 pixels wide, soft at their edges.
std::vector<uint8_t> TextLike() {
  std::vector<uint8_t> m(size_t(kSide) * kSide);
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> pick(0, 5);
  for (int32_t top = 20; top + 24 < kSide; top += 32)
    for (int32_t left = 16; left + 16 < kSide; left += 20) {
      const int32_t shape = pick(random);
      auto stroke = [&](int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
        for (int32_t r = r0; r <= r1; ++r)
          for (int32_t c = c0; c <= c1; ++c) m[size_t(top + r) * kSide + size_t(left + c)] = 255;
      };
      stroke(0, 0, 23, 2);                      // a stem
      if (shape & 1) stroke(0, 0, 2, 13);       // a bar on top
      if (shape & 2) stroke(10, 0, 12, 11);     // one in the middle
      if (shape >= 4) stroke(0, 11, 23, 13);    // a second stem
      else stroke(21, 0, 23, 13);               // a foot
    }
  // A light blur of the edges, so crossings fall between pixels.
  std::vector<uint8_t> soft(m.size());
  for (int32_t r = 0; r < kSide; ++r)
    for (int32_t c = 0; c < kSide; ++c) {
      int32_t sum = 0;
      for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) {
          const int32_t rr = std::min(kSide - 1, std::max(0, r + dr));
          const int32_t cc = std::min(kSide - 1, std::max(0, c + dc));
          sum += m[size_t(rr) * kSide + size_t(cc)];
        }
      soft[size_t(r) * kSide + size_t(c)] = uint8_t(sum / 9);
    }
  return soft;
}

// Random values in 4 x 4 blocks: about a million small pieces and holes.
std::vector<uint8_t> Noise() {
  constexpr int32_t kBlock = 4, kBlocks = kSide / kBlock;
  std::vector<uint8_t> blocks(size_t(kBlocks) * kBlocks);
  std::mt19937 random(11);
  for (uint8_t& v : blocks) v = uint8_t(random() & 0xFF);
  std::vector<uint8_t> m(size_t(kSide) * kSide);
  for (int32_t r = 0; r < kSide; ++r)
    for (int32_t c = 0; c < kSide; ++c)
      m[size_t(r) * kSide + size_t(c)] = blocks[size_t(r / kBlock) * kBlocks + size_t(c / kBlock)];
  return m;
}

std::map<std::string, size_t> gNodes;

void Ours(benchmark::State& state, const std::vector<uint8_t>* mask, std::string name) {
  size_t nodes = 0;
  for (auto _ : state) {
    TContourSet set = TracePlainRows(mask->data(), kSide, 0, 0, kSide, kSide, kLevel, kDeviation);
    nodes = set.points.size();
    benchmark::DoNotOptimize(set.points.data());
  }
  gNodes[name] = nodes;
}

#ifdef TESSARY_HAVE_OPENCV
void OpenCV(benchmark::State& state, const std::vector<uint8_t>* mask, std::string name) {
  size_t nodes = 0;
  const cv::Mat source(kSide, kSide, CV_8UC1, const_cast<uint8_t*>(mask->data()));
  for (auto _ : state) {
    cv::Mat binary;
    cv::threshold(source, binary, kLevel, 255, cv::THRESH_BINARY);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    nodes = 0;
    std::vector<cv::Point> approx;
    for (const auto& c : contours) {
      cv::approxPolyDP(c, approx, kDeviation, true);
      nodes += approx.size();
    }
    benchmark::DoNotOptimize(nodes);
  }
  gNodes[name] = nodes;
}
#endif

#ifdef TESSARY_HAVE_POTRACE
void Potrace(benchmark::State& state, const std::vector<uint8_t>* mask, std::string name) {
  constexpr int kBits = int(sizeof(potrace_word) * 8);
  const int dy = (kSide + kBits - 1) / kBits;
  std::vector<potrace_word> words(size_t(dy) * kSide, 0);
  for (int32_t r = 0; r < kSide; ++r)
    for (int32_t c = 0; c < kSide; ++c)
      if ((*mask)[size_t(r) * kSide + size_t(c)] > kLevel)
        words[size_t(r) * dy + size_t(c / kBits)] |= potrace_word(1) << (kBits - 1 - c % kBits);
  potrace_bitmap_t bitmap{kSide, kSide, dy, words.data()};
  potrace_param_t* param = potrace_param_default();
  param->turdsize = 0;
  param->alphamax = 0;  // corners only: a polygon, as the others give
  param->opticurve = 0;
  size_t nodes = 0;
  for (auto _ : state) {
    potrace_state_t* traced = potrace_trace(param, &bitmap);
    nodes = 0;
    if (traced && traced->status == POTRACE_STATUS_OK)
      for (potrace_path_t* p = traced->plist; p; p = p->next) nodes += size_t(p->curve.n);
    potrace_state_free(traced);
    benchmark::DoNotOptimize(nodes);
  }
  potrace_param_free(param);
  gNodes[name] = nodes;
}
#endif

// The fastest repetition of each run, in seconds.
class TFastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // The fastest: the machine may be shared, and other work only slows a run.
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
      const double s = r.real_accumulated_time / double(r.iterations);
      auto [it, added] = seconds.emplace(r.run_name.function_name, s);
      if (!added && s < it->second) it->second = s;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const std::vector<uint8_t> blob = SoftBlob(), text = TextLike(), noise = Noise();
  const std::pair<std::string, const std::vector<uint8_t>*> masks[] = {
      {"blob", &blob}, {"text", &text}, {"noise", &noise}};
  TTimeRatios ratios;
  for (const auto& [shape, mask] : masks) {
    auto setUp = [](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->Iterations(1);
    };
    setUp(benchmark::RegisterBenchmark(("Trace/" + shape).c_str(), Ours, mask, "Trace/" + shape));
#ifdef TESSARY_HAVE_OPENCV
    setUp(benchmark::RegisterBenchmark(("OpenCV/" + shape).c_str(), OpenCV, mask, "OpenCV/" + shape));
#endif
#ifdef TESSARY_HAVE_POTRACE
    setUp(benchmark::RegisterBenchmark(("potrace/" + shape).c_str(), Potrace, mask, "potrace/" + shape));
#endif
    ratios.push_back({"Trace/" + shape, "OpenCV/" + shape});
    ratios.push_back({"Trace/" + shape, "potrace/" + shape});
  }
  TFastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeRatios(ratios, reporter.seconds);
  std::printf("\n%-16s %12s\n", "nodes", "count");
  for (const auto& [name, count] : gNodes) std::printf("%-16s %12zu\n", name.c_str(), count);
  benchmark::Shutdown();
  return 0;
}
