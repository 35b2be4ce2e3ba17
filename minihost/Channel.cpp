#include "minihost/Channel.h"

#include <algorithm>
#include <cstring>
#include <bit>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <type_traits>

namespace minihost {

namespace {
int32_t FloorDiv(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
bool Empty(const host::HVRect& r) { return r.bottom <= r.top || r.right <= r.left; }
host::HVRect Intersect(const host::HVRect& a, const host::HVRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
}
constexpr host::SPErr kParm = host::FourCC("Parm");
}  // namespace

// (v * 32768 + 127) / 255 and (v * 255 + 16384) / 32768: nearest, halves up.
uint16_t Sample8To16(uint8_t v) { return uint16_t((uint32_t(v) * 32768u + 127u) / 255u); }
uint8_t Sample16To8(uint16_t v) {
  uint32_t c = v > 32768 ? 32768u : v;
  return uint8_t((c * 255u + 16384u) / 32768u);
}

uint16_t LoadSample(const host::PixelMemoryDesc& d, int32_t row, int32_t column) {
  int64_t bit = int64_t(row) * d.rowBits + int64_t(column) * d.colBits + d.bitOffset;
  const uint8_t* p = static_cast<const uint8_t*>(d.data) + (bit >> 3);
  if (d.depth == 1) return (*p >> (7 - (bit & 7))) & 1;
  if (d.depth == 8) return *p;
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void StoreSample(const host::PixelMemoryDesc& d, int32_t row, int32_t column, uint16_t value) {
  int64_t bit = int64_t(row) * d.rowBits + int64_t(column) * d.colBits + d.bitOffset;
  uint8_t* p = static_cast<uint8_t*>(d.data) + (bit >> 3);
  if (d.depth == 1) {
    uint8_t m = uint8_t(0x80u >> (bit & 7));
    *p = value ? uint8_t(*p | m) : uint8_t(*p & ~m);
  } else if (d.depth == 8) {
    *p = uint8_t(value);
  } else {
    std::memcpy(p, &value, 2);
  }
}

TChannel::TChannel(const host::HVRect& bounds, int32_t depth, host::HVPoint tileSize,
                   uint16_t fill)
    : fBounds(bounds), fDepth(depth), fTileSize(tileSize) {
  if (fTileSize.v < 1) fTileSize.v = 1;
  if (fTileSize.h < 1) fTileSize.h = 1;
  if (!Empty(bounds)) {
    fFirstTileV = FloorDiv(bounds.top, fTileSize.v);
    fFirstTileH = FloorDiv(bounds.left, fTileSize.h);
    fTilesDown = FloorDiv(bounds.bottom - 1, fTileSize.v) - fFirstTileV + 1;
    fTilesAcross = FloorDiv(bounds.right - 1, fTileSize.h) - fFirstTileH + 1;
  }
  fTiles.assign(size_t(fTilesDown) * size_t(fTilesAcross),
                std::vector<uint16_t>(size_t(fTileSize.v) * size_t(fTileSize.h), fill));
}

uint16_t* TChannel::At(int32_t v, int32_t h) {
  return const_cast<uint16_t*>(static_cast<const TChannel*>(this)->At(v, h));
}

const uint16_t* TChannel::At(int32_t v, int32_t h) const {
  if (v < fBounds.top || v >= fBounds.bottom || h < fBounds.left || h >= fBounds.right)
    return nullptr;
  int32_t tv = FloorDiv(v, fTileSize.v), th = FloorDiv(h, fTileSize.h);
  const std::vector<uint16_t>& tile =
      fTiles[size_t(tv - fFirstTileV) * size_t(fTilesAcross) + size_t(th - fFirstTileH)];
  return &tile[size_t(v - tv * fTileSize.v) * size_t(fTileSize.h) + size_t(h - th * fTileSize.h)];
}

uint16_t TChannel::Sample(int32_t v, int32_t h) const {
  const uint16_t* p = At(v, h);
  return p ? *p : 0;
}

void TChannel::SetSample(int32_t v, int32_t h, uint16_t value) {
  if (uint16_t* p = At(v, h)) *p = value;
}

void TChannel::Fill(uint16_t value) {
  for (auto& t : fTiles) std::fill(t.begin(), t.end(), value);
}

int32_t TChannel::LevelCount() const {
  int32_t side = std::max(fBounds.bottom - fBounds.top, fBounds.right - fBounds.left);
  int32_t n = 1;
  while (side > 1) {
    side = (side + 1) / 2;
    ++n;
  }
  return n;
}

host::HVRect TChannel::LevelBounds(int32_t level) const {
  int32_t step = 1 << level;
  return {FloorDiv(fBounds.top, step), FloorDiv(fBounds.left, step),
          FloorDiv(fBounds.bottom + step - 1, step), FloorDiv(fBounds.right + step - 1, step)};
}

uint16_t TChannel::LevelSample(int32_t level, int32_t v, int32_t h) const {
  return Sample(v * (1 << level), h * (1 << level));
}

int32_t TChannel::SourceLevel(const host::PSScaling& s) const {
  int64_t srcH = s.sourceRect.bottom - s.sourceRect.top, srcW = s.sourceRect.right - s.sourceRect.left;
  int64_t dstH = s.destinationRect.bottom - s.destinationRect.top;
  int64_t dstW = s.destinationRect.right - s.destinationRect.left;
  if (dstH <= 0 || dstW <= 0) return 0;
  int32_t level = 0;
  while (level + 1 < LevelCount() && (dstH << (level + 1)) <= srcH && (dstW << (level + 1)) <= srcW)
    ++level;
  return level;
}

uint16_t TChannel::ScaledSample(const host::PSScaling& s, int32_t v, int32_t h) const {
  int64_t srcH = s.sourceRect.bottom - s.sourceRect.top, srcW = s.sourceRect.right - s.sourceRect.left;
  int64_t dstH = s.destinationRect.bottom - s.destinationRect.top;
  int64_t dstW = s.destinationRect.right - s.destinationRect.left;
  int32_t sv = s.sourceRect.top + int32_t(((2 * int64_t(v - s.destinationRect.top) + 1) * srcH) / (2 * dstH));
  int32_t sh = s.sourceRect.left + int32_t(((2 * int64_t(h - s.destinationRect.left) + 1) * srcW) / (2 * dstW));
  int32_t level = SourceLevel(s);
  return LevelSample(level, FloorDiv(sv, 1 << level), FloorDiv(sh, 1 << level));
}

bool TChannel::Converts(int32_t memoryDepth) const {
  if (memoryDepth == fDepth) return true;
  return (memoryDepth == 8 || memoryDepth == 16) && (fDepth == 8 || fDepth == 16);
}

uint16_t TChannel::ToMemory(uint16_t sample, int32_t memoryDepth) const {
  if (memoryDepth == fDepth) return sample;
  return memoryDepth == 16 ? Sample8To16(uint8_t(sample)) : Sample16To8(sample);
}

uint16_t TChannel::FromMemory(uint16_t value, int32_t memoryDepth) const {
  if (memoryDepth == fDepth) return value;
  return fDepth == 16 ? Sample8To16(uint8_t(value)) : Sample16To8(value);
}

namespace {
// Whole-byte layouts of 8 or 16 bits, which the row copies below serve.
bool ByteAligned(const host::PixelMemoryDesc& d) {
  return (d.depth == 8 || d.depth == 16) && d.rowBits % 8 == 0 && d.colBits % 8 == 0 &&
         d.bitOffset % 8 == 0;
}

// One run of a row between a tile and pixel memory; the step is in bytes.
// Fixed steps for one to four samples a pixel let the loops unroll.
template <class M, class Convert>
void StoreRun(const uint16_t* from, int32_t n, uint8_t* to, int32_t step, Convert convert) {
  auto run = [&](auto fixedStep) {
    for (int32_t i = 0; i < n; ++i) {
      M v = M(convert(from[i]));
      std::memcpy(to + intptr_t(i) * fixedStep, &v, sizeof(M));
    }
  };
  switch (step / int32_t(sizeof(M))) {
    case 1: run(std::integral_constant<int32_t, sizeof(M)>()); break;
    case 3: run(std::integral_constant<int32_t, 3 * sizeof(M)>()); break;
    case 4: run(std::integral_constant<int32_t, 4 * sizeof(M)>()); break;
    default: run(step);
  }
}
template <class M, class Convert>
void LoadRun(const uint8_t* from, int32_t step, int32_t n, uint16_t* to, Convert convert) {
  auto run = [&](auto fixedStep) {
    for (int32_t i = 0; i < n; ++i) {
      M v;
      std::memcpy(&v, from + intptr_t(i) * fixedStep, sizeof(M));
      to[i] = convert(v);
    }
  };
  switch (step / int32_t(sizeof(M))) {
    case 1: run(std::integral_constant<int32_t, sizeof(M)>()); break;
    case 3: run(std::integral_constant<int32_t, 3 * sizeof(M)>()); break;
    case 4: run(std::integral_constant<int32_t, 4 * sizeof(M)>()); break;
    default: run(step);
  }
}
// 8-bit planes interleaved three or four to a pixel, the common case of a
// plug-in's lock, moved eight pixels at a time through 64-bit words: one
// read-modify-write of the block's words instead of a byte store a sample.
// The byte order is the machine's, little-endian on every build of ours.
static_assert(std::endian::native == std::endian::little);

template <int Stride, int Offset>
void ScatterPlane8(const uint16_t* from, int32_t n, uint8_t* pixels) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint8_t* block = pixels + intptr_t(i) * Stride;
    uint64_t w[Stride], v[Stride] = {}, m[Stride] = {};
    // Word by word: one wide copy of the array goes through the stack and
    // stalls on store forwarding.
#pragma GCC unroll 4
    for (int j = 0; j < Stride; ++j) std::memcpy(&w[j], block + 8 * j, 8);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const int p = k * Stride + Offset;
      v[p >> 3] |= uint64_t(uint8_t(from[i + k])) << ((p & 7) * 8);
      m[p >> 3] |= uint64_t(0xFF) << ((p & 7) * 8);
    }
#pragma GCC unroll 4
    for (int j = 0; j < Stride; ++j) {
      uint64_t word = (w[j] & ~m[j]) | v[j];
      std::memcpy(block + 8 * j, &word, 8);
    }
  }
  for (; i < n; ++i) pixels[intptr_t(i) * Stride + Offset] = uint8_t(from[i]);
}

template <int Stride, int Offset>
void GatherPlane8(const uint8_t* pixels, int32_t n, uint16_t* to) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w[Stride], out[2] = {};
#pragma GCC unroll 4
    for (int j = 0; j < Stride; ++j) std::memcpy(&w[j], pixels + intptr_t(i) * Stride + 8 * j, 8);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const int p = k * Stride + Offset;
      out[k >> 2] |= ((w[p >> 3] >> ((p & 7) * 8)) & 0xFF) << ((k & 3) * 16);
    }
    std::memcpy(to + i, &out[0], 8);
    std::memcpy(to + i + 4, &out[1], 8);
  }
  for (; i < n; ++i) to[i] = pixels[intptr_t(i) * Stride + Offset];
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels at a time with byte shuffles where the processor has them:
// the native build's benchmarks run the host side too.
template <int Stride, int Offset>
struct TPlaneShuffles {
  alignas(16) int8_t scatter[Stride][16];  // source sample for each byte, or -128
  alignas(16) int8_t keep[Stride][16];     // -1 where another plane's byte stays
  alignas(16) int8_t gather[Stride][16];   // byte of the block for each sample, or -128
  constexpr TPlaneShuffles() : scatter{}, keep{}, gather{} {
    for (int j = 0; j < Stride; ++j)
      for (int b = 0; b < 16; ++b) gather[j][b] = -128;
    for (int j = 0; j < Stride; ++j)
      for (int b = 0; b < 16; ++b) {
        int p = 16 * j + b;
        bool ours = p >= Offset && (p - Offset) % Stride == 0;
        scatter[j][b] = ours ? int8_t((p - Offset) / Stride) : int8_t(-128);
        keep[j][b] = ours ? 0 : -1;
        if (ours) gather[j][(p - Offset) / Stride] = int8_t(b);
      }
  }
};

template <int Stride, int Offset>
__attribute__((target("ssse3"))) void ScatterPlane8Shuffled(const uint16_t* from, int32_t n,
                                                             uint8_t* pixels) {
  static constexpr TPlaneShuffles<Stride, Offset> t{};
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 8));
    __m128i samples = _mm_packus_epi16(lo, hi);  // 8-bit channels hold 0..255
    uint8_t* block = pixels + intptr_t(i) * Stride;
    for (int j = 0; j < Stride; ++j) {
      __m128i* q = reinterpret_cast<__m128i*>(block + 16 * j);
      __m128i put = _mm_shuffle_epi8(samples, _mm_load_si128(reinterpret_cast<const __m128i*>(t.scatter[j])));
      __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(t.keep[j]));
      _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), keep), put));
    }
  }
  ScatterPlane8<Stride, Offset>(from + i, n - i, pixels + intptr_t(i) * Stride);
}

template <int Stride, int Offset>
__attribute__((target("ssse3"))) void GatherPlane8Shuffled(const uint8_t* pixels, int32_t n,
                                                            uint16_t* to) {
  static constexpr TPlaneShuffles<Stride, Offset> t{};
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint8_t* block = pixels + intptr_t(i) * Stride;
    __m128i samples = _mm_setzero_si128();
    for (int j = 0; j < Stride; ++j)
      samples = _mm_or_si128(samples, _mm_shuffle_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * j)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(t.gather[j]))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(samples, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(samples, _mm_setzero_si128()));
  }
  GatherPlane8<Stride, Offset>(pixels + intptr_t(i) * Stride, n - i, to + i);
}
bool HasByteShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#define TESSARY_PLANE(kind, s, o) (HasByteShuffles() ? &kind##Shuffled<s, o> : &kind<s, o>)
#else
#define TESSARY_PLANE(kind, s, o) (&kind<s, o>)
#endif

using TScatter = void (*)(const uint16_t*, int32_t, uint8_t*);
using TGather = void (*)(const uint8_t*, int32_t, uint16_t*);
// The block forms for a pixel step and plane offset, none for other layouts.
TScatter Scatter8(int32_t step, int32_t offset) {
  static const TScatter k3[] = {TESSARY_PLANE(ScatterPlane8, 3, 0), TESSARY_PLANE(ScatterPlane8, 3, 1),
                                TESSARY_PLANE(ScatterPlane8, 3, 2)};
  static const TScatter k4[] = {TESSARY_PLANE(ScatterPlane8, 4, 0), TESSARY_PLANE(ScatterPlane8, 4, 1),
                                TESSARY_PLANE(ScatterPlane8, 4, 2), TESSARY_PLANE(ScatterPlane8, 4, 3)};
  if (step == 3 && offset >= 0 && offset < 3) return k3[offset];
  if (step == 4 && offset >= 0 && offset < 4) return k4[offset];
  return nullptr;
}
TGather Gather8(int32_t step, int32_t offset) {
  static const TGather k3[] = {TESSARY_PLANE(GatherPlane8, 3, 0), TESSARY_PLANE(GatherPlane8, 3, 1),
                               TESSARY_PLANE(GatherPlane8, 3, 2)};
  static const TGather k4[] = {TESSARY_PLANE(GatherPlane8, 4, 0), TESSARY_PLANE(GatherPlane8, 4, 1),
                               TESSARY_PLANE(GatherPlane8, 4, 2), TESSARY_PLANE(GatherPlane8, 4, 3)};
  if (step == 3 && offset >= 0 && offset < 3) return k3[offset];
  if (step == 4 && offset >= 0 && offset < 4) return k4[offset];
  return nullptr;
}
}  // namespace

// Level 0 in whole bytes: row by row, one run per tile, for a rectangle
// inside the bounds. Tile indices are stepped, not divided out per run.
template <class Body>
void TChannel::ForEachRun(const host::HVRect& rect, Body body) const {
  const int32_t firstColumn = FloorDiv(rect.left, fTileSize.h);
  for (int32_t v = rect.top; v < rect.bottom; ++v) {
    const int32_t tv = FloorDiv(v, fTileSize.v);
    const size_t rowInTile = size_t(v - tv * fTileSize.v) * size_t(fTileSize.h);
    const std::vector<uint16_t>* tiles = fTiles.data() + size_t(tv - fFirstTileV) * size_t(fTilesAcross);
    int32_t th = firstColumn;
    for (int32_t h = rect.left; h < rect.right; ++th) {
      const int32_t end = std::min(rect.right, (th + 1) * fTileSize.h);
      const uint16_t* run =
          tiles[th - fFirstTileH].data() + rowInTile + size_t(h - th * fTileSize.h);
      body(v, h, end - h, const_cast<uint16_t*>(run));
      h = end;
    }
  }
}

host::SPErr TChannel::Read(int32_t level, host::HVRect& rect, const host::PixelMemoryDesc& to) const {
  if (level < 0 || level >= LevelCount() || !to.data || !Converts(to.depth)) return kParm;
  rect = Intersect(rect, LevelBounds(level));
  if (Empty(rect)) {
    rect.bottom = rect.top;
    rect.right = rect.left;
    return host::kSPNoError;
  }
  if (level == 0 && fDepth != 1 && ByteAligned(to)) {
    const int32_t step = to.colBits / 8, depth = to.depth, offset = to.bitOffset / 8;
    const host::HVRect r = rect;
    const TScatter scatter = depth == 8 && fDepth == 8 ? Scatter8(step, offset % step) : nullptr;
    ForEachRun(r, [&](int32_t v, int32_t h, int32_t n, const uint16_t* tile) {
      uint8_t* p = static_cast<uint8_t*>(to.data) + intptr_t(v - r.top) * (to.rowBits / 8) +
                   intptr_t(h - r.left) * step + offset;
      auto same = [](uint16_t s) { return s; };
      if (scatter) scatter(tile, n, p - offset % step);
      else if (depth == 8 && fDepth == 8) StoreRun<uint8_t>(tile, n, p, step, same);
      else if (depth == 16 && fDepth == 16) StoreRun<uint16_t>(tile, n, p, step, same);
      else if (depth == 8) StoreRun<uint8_t>(tile, n, p, step, &Sample16To8);
      else StoreRun<uint16_t>(tile, n, p, step, [](uint16_t s) { return Sample8To16(uint8_t(s)); });
    });
    return host::kSPNoError;
  }
  for (int32_t v = rect.top; v < rect.bottom; ++v)
    for (int32_t h = rect.left; h < rect.right; ++h)
      StoreSample(to, v - rect.top, h - rect.left, ToMemory(LevelSample(level, v, h), to.depth));
  return host::kSPNoError;
}

host::SPErr TChannel::Write(const host::HVRect& rect, const host::PixelMemoryDesc& from) {
  if (!from.data || !Converts(from.depth)) return kParm;
  host::HVRect r = Intersect(rect, fBounds);
  if (Empty(r)) return host::kSPNoError;
  if (fDepth != 1 && ByteAligned(from)) {
    const int32_t step = from.colBits / 8, depth = from.depth, offset = from.bitOffset / 8;
    const TGather gather = depth == 8 && fDepth == 8 ? Gather8(step, offset % step) : nullptr;
    ForEachRun(r, [&](int32_t v, int32_t h, int32_t n, uint16_t* tile) {
      const uint8_t* p = static_cast<const uint8_t*>(from.data) +
                         intptr_t(v - rect.top) * (from.rowBits / 8) +
                         intptr_t(h - rect.left) * step + offset;
      if (gather) gather(p - offset % step, n, tile);
      else if (depth == 8 && fDepth == 8) LoadRun<uint8_t>(p, step, n, tile, [](uint8_t s) { return uint16_t(s); });
      else if (depth == 16 && fDepth == 16) LoadRun<uint16_t>(p, step, n, tile, [](uint16_t s) { return s; });
      else if (depth == 8) LoadRun<uint8_t>(p, step, n, tile, &Sample8To16);
      else LoadRun<uint16_t>(p, step, n, tile, [](uint16_t s) { return uint16_t(Sample16To8(s)); });
    });
    return host::kSPNoError;
  }
  for (int32_t v = r.top; v < r.bottom; ++v)
    for (int32_t h = r.left; h < r.right; ++h)
      SetSample(v, h, FromMemory(LoadSample(from, v - rect.top, h - rect.left), from.depth));
  return host::kSPNoError;
}

host::SPErr TChannel::ReadScaled(host::HVRect& rect, const host::PSScaling& scaling,
                                 const host::PixelMemoryDesc& to) const {
  if (!to.data || !Converts(to.depth) || Empty(scaling.destinationRect) ||
      Empty(scaling.sourceRect))
    return kParm;
  rect = Intersect(rect, scaling.destinationRect);
  if (Empty(rect)) {
    rect.bottom = rect.top;
    rect.right = rect.left;
    return host::kSPNoError;
  }
  for (int32_t v = rect.top; v < rect.bottom; ++v)
    for (int32_t h = rect.left; h < rect.right; ++h)
      StoreSample(to, v - rect.top, h - rect.left, ToMemory(ScaledSample(scaling, v, h), to.depth));
  return host::kSPNoError;
}

}  // namespace minihost
