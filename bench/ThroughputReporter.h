// Prints, once every benchmark has run, each operation's throughput beside the
// baseline it is measured against (memcpy or memset over the same bytes, run
// in the same pass), as a ratio; with repetitions, of the medians, once.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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
    // The repetitions' own rows only: with --benchmark_repetitions the
    // aggregate rows (mean, median, stddev, cv) follow under the same name
    // and would overwrite the rates.
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) fRates[run.run_name.function_name].push_back(it->second.value);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // Each operation's median over its repetitions (its one run without them).
    std::map<std::string, double> rates;
    for (auto& [name, all] : fRates) {
      if (all.empty()) continue;
      std::sort(all.begin(), all.end());
      const size_t n = all.size();
      rates[name] = n % 2 ? all[n / 2] : (all[n / 2 - 1] + all[n / 2]) / 2;
    }
    std::printf("\n%-28s %10s  %-24s %8s\n", "operation", "GB/s", "baseline", "ratio");
    for (const auto& [name, rate] : rates) {
      auto base = fBaselines.find(name);
      if (base == fBaselines.end() || base->second.empty()) continue;
      auto baseRate = rates.find(base->second);
      double ratio = baseRate != rates.end() && baseRate->second > 0 ? rate / baseRate->second : 0.0;
      std::printf("%-28s %10.2f  %-24s %8.2f\n", name.c_str(), rate / 1e9, base->second.c_str(), ratio);
    }
  }

 private:
  const std::map<std::string, std::string>& fBaselines;
  std::map<std::string, std::vector<double>> fRates;
};
