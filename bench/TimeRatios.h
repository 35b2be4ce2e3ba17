// The closing table of the benchmarks that hold an operation against a peer
// by time: each pair's milliseconds side by side, and ours over theirs.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using TTimeRatios = std::vector<std::pair<std::string, std::string>>;

// `seconds` by run name; a pair whose own run is missing is left out, one
// whose peer is missing (OpenCV not installed) says so.
inline void PrintTimeRatios(const TTimeRatios& ratios, const std::map<std::string, double>& seconds,
                            int nameWidth = 16) {
  std::printf("\n%-*s %12s  %-*s %12s %8s\n", nameWidth, "operation", "ms", nameWidth, "against", "ms", "ratio");
  for (const auto& [ours, theirs] : ratios) {
    auto own = seconds.find(ours);
    if (own == seconds.end()) continue;
    auto peer = seconds.find(theirs);
    if (peer == seconds.end()) {
      std::printf("%-*s %12.3f  %-*s %12s %8s\n", nameWidth, ours.c_str(), own->second * 1e3, nameWidth,
                  theirs.c_str(), "not built", "-");
      continue;
    }
    std::printf("%-*s %12.3f  %-*s %12.3f %8.2f\n", nameWidth, ours.c_str(), own->second * 1e3, nameWidth,
                theirs.c_str(), peer->second * 1e3, own->second / peer->second);
  }
}
