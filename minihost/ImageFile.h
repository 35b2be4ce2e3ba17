// Image files of the mini host: PAM (and the PGM/PPM forms of the same
// family) with 8 or 16 bits per sample. Tuple types name the colour mode:
// GRAYSCALE, RGB, CMYK, LAB, each optionally with "_ALPHA" for transparency.
// 16-bit samples are kept as in the file (0..65535); the host scales them to
// its own 0..32768 range when it builds a document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace minihost {

// The most pixels an image file may have, checked from its header before
// anything is decoded: a few hundred bytes of header can promise gigabytes.
constexpr int64_t kMostImagePixels = 50000000;

struct TImageFile {
  int32_t width = 0;
  int32_t height = 0;
  int32_t colourChannels = 0;  // 1 grey, 3 RGB or Lab, 4 CMYK
  bool hasAlpha = false;
  int32_t depth = 8;           // 8 or 16 bits per sample
  std::string colourModel;     // "GRAYSCALE", "RGB", "CMYK" or "LAB"
  std::vector<uint16_t> samples;  // interleaved, row by row, alpha last

  int32_t Channels() const { return colourChannels + (hasAlpha ? 1 : 0); }
  uint16_t& At(int32_t v, int32_t h, int32_t c) {
    return samples[(size_t(v) * size_t(width) + size_t(h)) * size_t(Channels()) + size_t(c)];
  }
  uint16_t At(int32_t v, int32_t h, int32_t c) const {
    return samples[(size_t(v) * size_t(width) + size_t(h)) * size_t(Channels()) + size_t(c)];
  }
};

// Reads a PAM, PGM (P5), PPM (P6), PNG or JPEG file; false with a reason
// when it cannot, or when its header promises more than mostPixels.
bool ReadImageFile(const std::string& path, TImageFile& image, std::string& error,
                   int64_t mostPixels = kMostImagePixels);
// Writes a PNG or JPEG file where the path ends so, else a PAM file; false
// with a reason when it cannot.
bool WriteImageFile(const std::string& path, const TImageFile& image, std::string& error);

// 16-bit samples between the file's 0..65535 and the host's 0..32768, rounding.
uint16_t FileToHost16(uint16_t v);
uint16_t HostToFile16(uint16_t v);

}  // namespace minihost
