// The rules that turn the Make Work Path settings into tracer inputs and a
// preview picture. Plain arithmetic, shared with the build tool that draws
// the previews.
#pragma once

#include <cstdint>

// Choke 0..100 percent to the tracer's level: 0 gives 2, 50 gives 127, 100 gives 252.
constexpr int32_t PathTraceLevel(int32_t choke) { return (choke * 250 + 50) / 100 + 2; }

// Tolerance in hundredths of a pixel to pixels.
constexpr double PathTolerancePixels(int32_t tolerance) { return tolerance / 100.0; }

constexpr int32_t kPreviewChokes[5] = {0, 25, 50, 75, 100};
constexpr int32_t kPreviewTolerances[9] = {0, 25, 50, 75, 100, 125, 150, 175, 200};
constexpr int32_t kFirstPreviewBitmap = 4000;
constexpr int32_t kPreviewWidth = 250;
constexpr int32_t kPreviewHeight = 256;

// The index of the entry nearest to value; a later entry wins only when
// strictly nearer.
template <int32_t N>
constexpr int32_t NearestEntry(const int32_t (&table)[N], int32_t value) {
  int32_t best = 0;
  for (int32_t i = 1; i < N; ++i) {
    const int32_t d = table[i] > value ? table[i] - value : value - table[i];
    const int32_t b = table[best] > value ? table[best] - value : value - table[best];
    if (d < b) best = i;
  }
  return best;
}

constexpr int32_t PreviewBitmapId(int32_t choke, int32_t tolerance) {
  return kFirstPreviewBitmap + 10 * NearestEntry(kPreviewChokes, choke) +
         NearestEntry(kPreviewTolerances, tolerance);
}
