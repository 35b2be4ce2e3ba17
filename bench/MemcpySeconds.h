// The baseline of the whole-image benchmarks: memcpy's seconds over the same
// bytes, in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// memcpy's seconds over `bytes`, the best of three.
inline double MemcpySeconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}
