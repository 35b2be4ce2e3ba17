// PNG and JPEG files for the mini host, through Debian's stb headers, so a
// user can run the plug-in on a photo of their own and look at the result.
// stb writes only 8-bit PNGs; 16-bit ones are put together here from its
// deflate and our own chunk framing.
#include "minihost/CompressedImageFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#define STBI_MAX_DIMENSIONS 30000
// Zeroed allocations: a damaged JPEG can use a Huffman table it never
// defined, which the decoder then reads from its fresh allocation; zeroed,
// that is a plain refusal or a plain picture instead of whatever the heap
// held before (a wild read under the fuzzer).
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace minihost {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct StbFree {
  void operator()(void* p) const { stbi_image_free(p); }
};

// A PNG's chunks each within the file. The decoder grows its buffer to a
// chunk's announced length before reading it, so a few damaged bytes could
// ask for gigabytes. Leaves the file at its start; true for anything else.
bool PngChunksFitFile(FILE* f) {
  uint8_t head[8];
  const bool png = std::fread(head, 1, 8, f) == 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' &&
                   head[3] == 'G';
  bool fits = true;
  if (png && std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    long at = 8;
    while (size >= 0 && at + 8 <= size) {
      uint8_t chunk[8];
      if (std::fseek(f, at, SEEK_SET) != 0 || std::fread(chunk, 1, 8, f) != 8) break;
      const uint32_t length = uint32_t(chunk[0]) << 24 | uint32_t(chunk[1]) << 16 | uint32_t(chunk[2]) << 8 | chunk[3];
      // Length, type, data and CRC.
      if (int64_t(length) > int64_t(size) - int64_t(at) - 12) {
        fits = false;
        break;
      }
      if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
      at += 12 + long(length);
    }
  }
  std::fseek(f, 0, SEEK_SET);
  return fits;
}

bool HasSuffix(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// CRC-32 of the PNG chunk framing (polynomial 0xEDB88320, reflected).
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void PutChunk(std::vector<uint8_t>& out, const char type[5], const uint8_t* data, size_t n) {
  PutBig32(out, uint32_t(n));
  size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + n);
  PutBig32(out, Crc32(out.data() + at, n + 4));
}

void AppendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

bool Encode16BitPng(const TImageFile& image, std::vector<uint8_t>& out, std::string& error) {
  const size_t channels = size_t(image.Channels());
  const size_t rowBytes = 1 + size_t(image.width) * channels * 2;
  const uint64_t total = uint64_t(rowBytes) * uint64_t(image.height);
  if (total > uint64_t(std::numeric_limits<int>::max())) {
    error = "image too large for a 16-bit PNG";
    return false;
  }
  std::vector<uint8_t> raw;
  raw.reserve(size_t(total));
  size_t s = 0;
  for (int32_t v = 0; v < image.height; ++v) {
    raw.push_back(0);  // no row filter
    for (size_t i = 0; i < size_t(image.width) * channels; ++i, ++s) {
      raw.push_back(uint8_t(image.samples[s] >> 8));
      raw.push_back(uint8_t(image.samples[s]));
    }
  }
  int packedSize = 0;
  std::unique_ptr<unsigned char, decltype(&free)> packed(
      stbi_zlib_compress(raw.data(), int(raw.size()), &packedSize, 8), &free);
  if (!packed) {
    error = "cannot compress the PNG data";
    return false;
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.assign(kSignature, kSignature + 8);
  static const uint8_t kColourType[5] = {0, 0, 4, 2, 6};  // by channel count
  std::vector<uint8_t> header;
  PutBig32(header, uint32_t(image.width));
  PutBig32(header, uint32_t(image.height));
  header.push_back(16);
  header.push_back(kColourType[channels]);
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(0);  // no interlace
  PutChunk(out, "IHDR", header.data(), header.size());
  PutChunk(out, "IDAT", packed.get(), size_t(packedSize));
  PutChunk(out, "IEND", nullptr, 0);
  return true;
}

}  // namespace

bool IsCompressedImagePath(const std::string& path) {
  return HasSuffix(path, ".png") || HasSuffix(path, ".jpg") || HasSuffix(path, ".jpeg");
}

bool LooksLikeCompressedImage(const uint8_t* head, size_t n) {
  static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
  if (n >= 4 && std::memcmp(head, kPng, 4) == 0) return true;
  return n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool ReadCompressedImageFile(const std::string& path, TImageFile& image, std::string& error,
                             int64_t mostPixels) {
  image = TImageFile();
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  if (!PngChunksFitFile(f.get())) {
    error = path + ": not a readable PNG or JPEG file (a chunk runs past the end of the file)";
    return false;
  }
  int w = 0, h = 0, comp = 0;
  // The header alone first: the decoder would allocate whatever it promises.
  if (!stbi_info_from_file(f.get(), &w, &h, &comp)) {
    const char* why = stbi_failure_reason();
    error = path + ": not a readable PNG or JPEG file (" + (why ? why : "unknown") + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || int64_t(w) * int64_t(h) > mostPixels) {
    error = path + ": more pixels than the mini host reads";
    return false;
  }
  const bool deep = stbi_is_16_bit_from_file(f.get()) != 0;
  std::unique_ptr<void, StbFree> pixels(
      deep ? static_cast<void*>(stbi_load_from_file_16(f.get(), &w, &h, &comp, 0))
           : static_cast<void*>(stbi_load_from_file(f.get(), &w, &h, &comp, 0)));
  if (!pixels) {
    const char* why = stbi_failure_reason();
    // The decoder's reason when it gives one; never empty brackets.
    error = path + ": not a readable PNG or JPEG file";
    if (why && *why) error += std::string(" (") + why + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || comp < 1 || comp > 4) {
    error = path + ": unsupported image layout";
    return false;
  }
  image.width = w;
  image.height = h;
  image.depth = deep ? 16 : 8;
  image.colourChannels = comp <= 2 ? 1 : 3;
  image.hasAlpha = comp == 2 || comp == 4;
  image.colourModel = comp <= 2 ? "GRAYSCALE" : "RGB";
  const size_t count = size_t(w) * size_t(h) * size_t(comp);
  image.samples.resize(count);
  if (deep) {
    const uint16_t* p = static_cast<const uint16_t*>(pixels.get());
    std::memcpy(image.samples.data(), p, count * sizeof(uint16_t));
  } else {
    const uint8_t* p = static_cast<const uint8_t*>(pixels.get());
    for (size_t i = 0; i < count; ++i) image.samples[i] = p[i];
  }
  return true;
}

bool WriteCompressedImageFile(const std::string& path, const TImageFile& image, std::string& error) {
  if (image.colourModel != "GRAYSCALE" && image.colourModel != "RGB") {
    error = path + ": PNG and JPEG files hold grey or RGB images only";
    return false;
  }
  if (image.samples.size() != size_t(image.width) * size_t(image.height) * size_t(image.Channels())) {
    error = "image samples do not match its size";
    return false;
  }
  const bool jpeg = !HasSuffix(path, ".png");
  std::vector<uint8_t> out;
  if (image.depth == 16 && !jpeg) {
    if (!Encode16BitPng(image, out, error)) return false;
  } else {
    // JPEG has 8 bits only: 16-bit samples are narrowed, rounding.
    std::vector<uint8_t> narrow(image.samples.size());
    for (size_t i = 0; i < narrow.size(); ++i)
      narrow[i] = image.depth == 8 ? uint8_t(image.samples[i])
                                   : uint8_t((uint32_t(image.samples[i]) * 255 + 32767) / 65535);
    const int comp = image.Channels();
    int ok = jpeg ? stbi_write_jpg_to_func(AppendToVector, &out, image.width, image.height, comp,
                                           narrow.data(), 95)
                  : stbi_write_png_to_func(AppendToVector, &out, image.width, image.height, comp,
                                           narrow.data(), image.width * comp);
    if (!ok) {
      error = "cannot encode " + path;
      return false;
    }
  }
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error = "cannot create " + path;
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) error = "cannot write " + path;
  return ok;
}

}  // namespace minihost
