// PNG and JPEG image files of the mini host (grey or RGB, with or without
// alpha; PNG at 8 or 16 bits, JPEG at 8). Samples as in TImageFile: 16-bit
// ones run 0..65535 as in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "minihost/ImageFile.h"

namespace minihost {

// True for a path ending in .png, .jpg or .jpeg (any case): the form to write.
bool IsCompressedImagePath(const std::string& path);
// True when a file's first bytes are a PNG or JPEG signature.
bool LooksLikeCompressedImage(const uint8_t* head, size_t n);

bool ReadCompressedImageFile(const std::string& path, TImageFile& image, std::string& error,
                             int64_t mostPixels = kMostImagePixels);
// A .png path gets a PNG, any other a JPEG; CMYK and Lab images are refused.
bool WriteCompressedImageFile(const std::string& path, const TImageFile& image, std::string& error);

}  // namespace minihost
