// Masks for the tracer's tests: soft blobs, combs, spirals and noise, drawn
// from a seed so every failure can be replayed.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct TTraceMask {
  std::string name;
  int32_t height, width;
  std::vector<uint8_t> pixels;  // row by row
  // Pixels outside the mask read as 0, so a shape that touches the border has an edge there.
  uint8_t At(int32_t r, int32_t c) const {
    return r < 0 || c < 0 || r >= height || c >= width ? 0 : pixels[size_t(r) * size_t(width) + size_t(c)];
  }
};

inline TTraceMask MakeTraceMask(const std::string& kind, uint32_t seed, int32_t height,
                                int32_t width) {
  std::mt19937 random(seed);
  TTraceMask m{kind + " " + std::to_string(seed), height, width,
               std::vector<uint8_t>(size_t(height) * size_t(width), 0)};
  // The value is limited before the conversion, since one beyond 0..255 would wrap in the byte and
  // turn a blob's bright middle dark.
  auto set = [&](int32_t r, int32_t c, double value) {
    m.pixels[size_t(r) * size_t(width) + size_t(c)] =
        uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
  };
  if (kind == "blobs") {
    struct Blob {
      double r, c, radius;
    };
    std::vector<Blob> blobs;
    // Centres may lie up to a fifth of the size outside the mask, so that some blobs are cut by
    // its border.
    std::uniform_real_distribution<double> along(-0.2, 1.2), size(1.5, 9.0);
    for (int i = 0; i < 6; ++i) blobs.push_back({along(random) * height, along(random) * width, size(random)});
    for (int32_t r = 0; r < height; ++r)
      for (int32_t c = 0; c < width; ++c) {
        // Nearby blobs add up and melt together. At the centre of a lone blob the value is 300 -
        // 40 = 260, cut to a flat 255, and it reaches 0 where the sum falls below about 0.13.
        double sum = 0;
        for (const Blob& b : blobs)
          sum += std::exp(-((r - b.r) * (r - b.r) + (c - b.c) * (c - b.c)) / (b.radius * b.radius));
        set(r, c, 300.0 * sum - 40.0);
      }
  } else if (kind == "combs") {
    std::uniform_int_distribution<int32_t> pitch(2, 5), tooth(1, 3);
    // The teeth may be as wide as the pitch or wider, as with pitch 2 and tooth 3; they then join
    // into a solid block.
    const int32_t p = pitch(random), t = tooth(random), depth = height * 2 / 3;
    for (int32_t r = 0; r < height; ++r)
      for (int32_t c = 0; c < width; ++c) {
        const bool back = r >= depth;
        // The seed also moves the tips of the teeth down by 0 to 2 rows, so they do not always
        // touch the top border.
        const bool toothHere = (c % p) < t && r >= int32_t(seed % 3);
        set(r, c, back || toothHere ? 255 : (seed & 1) ? 0 : 60);
      }
  } else if (kind == "spirals") {
    std::uniform_real_distribution<double> turn(0.4, 1.2), phase(0, 6.283);
    // The phase grows by k per pixel of radius, so the arms lie 2 pi / k apart, from about 5 to 16
    // pixels.
    const double k = turn(random), ph = phase(random);
    for (int32_t r = 0; r < height; ++r)
      for (int32_t c = 0; c < width; ++c) {
        const double dr = r - height / 2.0, dc = c - width / 2.0;
        const double radius = std::sqrt(dr * dr + dc * dc);
        const double angle = std::atan2(dr, dc) + ph;
        set(r, c, 127.5 + 127.5 * std::sin(angle + radius * k));
      }
  } else {  // noise: values spread over the whole range, some runs equal
    std::uniform_int_distribution<int32_t> value(0, 255), pick(0, 3);
    for (int32_t r = 0; r < height; ++r)
      for (int32_t c = 0; c < width; ++c) {
        // About a quarter of the pixels are 0 and a quarter 255, besides those the full range
        // happens to give. A second number is drawn for the rest alone.
        const int32_t which = pick(random);
        set(r, c, which == 0 ? 0 : which == 1 ? 255 : value(random));
      }
  }
  return m;
}
