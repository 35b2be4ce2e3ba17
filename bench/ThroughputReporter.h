// Prints, once every benchmark has run, each operation's throughput beside the
// baseline it is measured against (memcpy or memset over the same bytes, run
// in the same pass), as a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TThroughputReporter : public benchmark::ConsoleReporter {
 public:
  // Maps an operation's name to its baseline's; operations without one are
  // not listed.
  explicit TThroughputReporter(const std::map<std::string, std::string>& baselines)
      : fBaselines(baselines) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) fRate[run.run_name.function_name] = it->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %10s  %-14s %8s\n", "operation", "GB/s", "baseline", "ratio");
    for (const auto& [name, rate] : fRate) {
      auto base = fBaselines.find(name);
      if (base == fBaselines.end() || base->second.empty()) continue;
      auto baseRate = fRate.find(base->second);
      double ratio = baseRate != fRate.end() && baseRate->second > 0 ? rate / baseRate->second : 0.0;
      std::printf("%-28s %10.2f  %-14s %8.2f\n", name.c_str(), rate / 1e9, base->second.c_str(), ratio);
    }
  }

 private:
  const std::map<std::string, std::string>& fBaselines;
  std::map<std::string, double> fRate;
};
