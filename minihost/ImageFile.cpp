/*
 * Reads and writes uncompressed PAM, PGM and PPM images and passes PNG and JPEG on to the
 * compressed reader and writer. Reading goes by the file's first bytes, writing by the end of the
 * path. A read parses the header, checks size, sample range and tuple type, and only then takes in
 * pixel data, so nothing large is allocated on the word of a bad header. Samples stay in the
 * file's scale; FileToHost16 and HostToFile16 are for callers that need the host's.
 */
#include "minihost/ImageFile.h"

#include "minihost/CompressedImageFile.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <memory>

namespace minihost {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Skips white space and comments, then collects one word; false when the file ends before a word
// starts. A # inside a word is part of it.
bool ReadToken(FILE* f, std::string& token) {
  token.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '#') {
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
      continue;
    }
    if (!std::isspace(c)) break;
  }
  if (c == EOF) return false;
  // One separator is taken and no more: the pixels of a P5 or P6 file follow directly, and their
  // first byte may look like white space.
  do {
    token += char(c);
  } while ((c = std::fgetc(f)) != EOF && !std::isspace(c));
  return true;  // the single whitespace after the token is consumed
}

bool ReadLine(FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') line += char(c);
  // A last line without a line end still counts as a line.
  return c != EOF || !line.empty();
}

bool ParseInt(const std::string& s, int64_t& v) {
  // Ten digits are at most 9999999999, so the 64-bit sum below cannot overflow.
  if (s.empty() || s.size() > 10) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

bool ModelOf(const std::string& tuple, TImageFile& image) {
  std::string base = tuple;
  image.hasAlpha = false;
  const std::string alpha = "_ALPHA";
  // The longer-than test leaves a bare "_ALPHA" unsplit, and it is refused below. "RGB_ALPHA"
  // becomes "RGB" with 3 colour channels and an alpha, 4 in all.
  if (base.size() > alpha.size() && base.compare(base.size() - alpha.size(), alpha.size(), alpha) == 0) {
    image.hasAlpha = true;
    base.resize(base.size() - alpha.size());
  }
  if (base == "GRAYSCALE") image.colourChannels = 1;
  else if (base == "RGB" || base == "LAB") image.colourChannels = 3;
  else if (base == "CMYK") image.colourChannels = 4;
  else return false;
  image.colourModel = base;
  return true;
}

}  // namespace

// The largest input, 65535, makes a sum of 2147483647, which fits 32 bits, and gives 32768.
uint16_t FileToHost16(uint16_t v) { return uint16_t((uint32_t(v) * 32768u + 32767u) / 65535u); }
uint16_t HostToFile16(uint16_t v) {
  // Values above the host's white are clamped, as they would not fit 16 bits after scaling. Below
  // that, 16384 becomes 32768.
  if (v >= 32768) return 65535;
  return uint16_t((uint32_t(v) * 65535u + 16384u) / 32768u);
}

bool ReadImageFile(const std::string& path, TImageFile& image, std::string& error, int64_t mostPixels) {
  image = TImageFile();
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  uint8_t head[4] = {};
  const size_t got = std::fread(head, 1, sizeof head, f.get());
  if (LooksLikeCompressedImage(head, got)) {
    // The file is closed first because the compressed reader opens it again by its path.
    f.reset();
    return ReadCompressedImageFile(path, image, error, mostPixels);
  }
  std::rewind(f.get());
  std::string magic;
  if (!ReadToken(f.get(), magic)) {
    error = path + ": empty file";
    return false;
  }
  // The zeros stand for header keys that are absent, so a PAM file without a width, height or
  // range fails the checks below.
  int64_t width = 0, height = 0, depthCount = 0, maxval = 0;
  std::string tuple;
  if (magic == "P5" || magic == "P6") {
    std::string w, h, m;
    if (!ReadToken(f.get(), w) || !ReadToken(f.get(), h) || !ReadToken(f.get(), m) ||
        !ParseInt(w, width) || !ParseInt(h, height) || !ParseInt(m, maxval)) {
      error = path + ": damaged header";
      return false;
    }
    depthCount = magic == "P5" ? 1 : 3;
    tuple = magic == "P5" ? "GRAYSCALE" : "RGB";
  } else if (magic == "P7") {
    std::string line;
    bool ended = false;
    while (ReadLine(f.get(), line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line == "ENDHDR") {
        ended = true;
        break;
      }
      size_t sp = line.find(' ');
      std::string key = line.substr(0, sp);
      std::string value = sp == std::string::npos ? std::string() : line.substr(sp + 1);
      bool ok = true;
      if (key == "WIDTH") ok = ParseInt(value, width);
      else if (key == "HEIGHT") ok = ParseInt(value, height);
      else if (key == "DEPTH") ok = ParseInt(value, depthCount);
      else if (key == "MAXVAL") ok = ParseInt(value, maxval);
      else if (key == "TUPLTYPE") tuple = value;
      if (!ok) {
        error = path + ": damaged header line \"" + line + "\"";
        return false;
      }
    }
    if (!ended) {
      error = path + ": header without ENDHDR";
      return false;
    }
  } else {
    error = path + ": not a PAM, PGM, PPM, PNG or JPEG file";
    return false;
  }
  // The limit also keeps both sides within the int16_t image size that the host puts in its filter
  // record.
  if (width <= 0 || height <= 0 || width > 30000 || height > 30000) {
    error = path + ": unsupported size";
    return false;
  }
  if (int64_t(width) * int64_t(height) > mostPixels) {
    error = path + ": more pixels than the mini host reads";
    return false;
  }
  if (maxval != 255 && maxval != 65535) {
    error = path + ": only 8-bit (255) and 16-bit (65535) samples are supported";
    return false;
  }
  // The tuple type and the stated depth must agree: RGB_ALPHA needs a DEPTH of 4.
  if (!ModelOf(tuple, image) || image.Channels() != depthCount) {
    error = path + ": unsupported tuple type \"" + tuple + "\"";
    return false;
  }
  image.width = int32_t(width);
  image.height = int32_t(height);
  image.depth = maxval == 255 ? 8 : 16;
  // Sizes from the header in 64 bits: 30000 x 30000 x 5 samples overflow a
  // 32-bit count.
  const uint64_t bytesPer = image.depth == 8 ? 1 : 2;
  const uint64_t wide = uint64_t(width) * uint64_t(height) * uint64_t(depthCount);
  // The doubled count is the byte size of the 16-bit sample vector, which has to stay addressable
  // on a 32-bit build too.
  if (wide * 2 > uint64_t(std::numeric_limits<std::ptrdiff_t>::max())) {
    error = path + ": image too large";
    return false;
  }
  const size_t count = size_t(wide);
  // Read in pieces, so that a header promising more than the file holds is
  // refused without first allocating what it promised.
  std::vector<uint8_t> raw;
  const size_t wanted = size_t(wide * bytesPer);
  while (raw.size() < wanted) {
    size_t at = raw.size(), piece = std::min<size_t>(wanted - at, size_t(1) << 20);
    raw.resize(at + piece);
    if (std::fread(raw.data() + at, 1, piece, f.get()) != piece) {
      error = path + ": pixel data cut short";
      return false;
    }
  }
  image.samples.resize(count);
  // 16-bit samples are stored high byte first: the bytes 0x12 0x34 give 0x1234.
  for (size_t i = 0; i < count; ++i)
    image.samples[i] = bytesPer == 1 ? raw[i] : uint16_t((raw[2 * i] << 8) | raw[2 * i + 1]);
  return true;
}

bool WriteImageFile(const std::string& path, const TImageFile& image, std::string& error) {
  if (IsCompressedImagePath(path)) return WriteCompressedImageFile(path, image, error);
  if (image.samples.size() != size_t(image.width) * size_t(image.height) * size_t(image.Channels())) {
    error = "image samples do not match its size";
    return false;
  }
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error = "cannot create " + path;
    return false;
  }
  std::string tuple = image.colourModel + (image.hasAlpha ? "_ALPHA" : "");
  std::fprintf(f.get(), "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n",
               int(image.width), int(image.height), int(image.Channels()),
               image.depth == 8 ? 255 : 65535, tuple.c_str());
  std::vector<uint8_t> raw;
  raw.reserve(image.samples.size() * (image.depth == 8 ? 1 : 2));
  for (uint16_t s : image.samples) {
    if (image.depth == 8) {
      raw.push_back(uint8_t(s));
    } else {
      raw.push_back(uint8_t(s >> 8));
      raw.push_back(uint8_t(s));
    }
  }
  bool ok = std::fwrite(raw.data(), 1, raw.size(), f.get()) == raw.size();
  // Buffered data may fail to reach the disk only at the close, so its result counts. The pointer
  // is released so that the file is not closed twice, and fclose stands first so that it runs even
  // after a failed write.
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) error = "cannot write " + path;
  return ok;
}

}  // namespace minihost
