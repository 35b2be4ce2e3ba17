/*
 * Keeps a plane of samples in tiles, one or two bytes a sample, and copies rectangles of it to and
 * from pixel memory whose layout is described in bits, converting between 8 and 16 bits on the
 * way. Read and Write clip the rectangle, choose one block copy for the layout and run it on each
 * tile the rectangle touches; layouts without a block copy go sample by sample through LoadSample
 * and StoreSample. Levels above 0 have no storage: their samples are picked from level 0 at a
 * stride, and ReadScaled picks from them in turn. A one-bit channel also spends a byte a sample in
 * its tiles and is packed into bits on the way out.
 */
#include "minihost/Channel.h"

#include <algorithm>
#include <cstring>
#include <bit>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <type_traits>
#include <vector>

namespace minihost {

namespace {
// Rounds towards minus infinity for a positive divisor, where plain division rounds towards zero.
// With tiles of 64, coordinate -1 belongs to tile -1: the quotient is 0 with remainder -1, so 1 is
// taken off. Without this, tiles 0 and -1 would share an index.
int32_t FloorDiv(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
bool Empty(const host::HVRect& r) { return r.bottom <= r.top || r.right <= r.left; }
// Rectangles that do not meet give an inverted result, bottom above top or right before left,
// which Empty recognises; callers test for it before using the sides.
host::HVRect Intersect(const host::HVRect& a, const host::HVRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
}
constexpr host::SPErr kParm = host::FourCC("Parm");
}  // namespace

// (v * 32768 + 127) / 255 and (v * 255 + 16384) / 32768: nearest, halves up.
uint16_t Sample8To16(uint8_t v) { return uint16_t((uint32_t(v) * 32768u + 127u) / 255u); }
// Full scale is 32768 here, not 65535. Larger values are held to it first: 65535 would come to 510
// and wrap to 254 in a byte. 16384 gives (16384 x 255 + 16384) / 32768 = 128.
uint8_t Sample16To8(uint16_t v) {
  uint32_t c = v > 32768 ? 32768u : v;
  return uint8_t((c * 255u + 16384u) / 32768u);
}

// The place is counted in bits, in 64 bits so that large planes do not overflow, and then split
// into a byte and a bit within it. One-bit pixels start at a byte's highest bit: bit 10 is in byte
// 1, shifted down by 7 - 2 = 5. A depth other than 1 or 8 is read as two bytes, copied because the
// address may be odd.
uint16_t LoadSample(const host::PixelMemoryDesc& d, int32_t row, int32_t column) {
  int64_t bit = int64_t(row) * d.rowBits + int64_t(column) * d.colBits + d.bitOffset;
  const uint8_t* p = static_cast<const uint8_t*>(d.data) + (bit >> 3);
  if (d.depth == 1) return (*p >> (7 - (bit & 7))) & 1;
  if (d.depth == 8) return *p;
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The counterpart of LoadSample, with the same addressing. At depth 8 just the low byte of the
// value is kept, so callers convert before they store.
void StoreSample(const host::PixelMemoryDesc& d, int32_t row, int32_t column, uint16_t value) {
  int64_t bit = int64_t(row) * d.rowBits + int64_t(column) * d.colBits + d.bitOffset;
  uint8_t* p = static_cast<uint8_t*>(d.data) + (bit >> 3);
  if (d.depth == 1) {
    // The byte is shared with seven other pixels, so one bit is set or cleared and the rest is
    // written back. Any nonzero value sets it.
    uint8_t m = uint8_t(0x80u >> (bit & 7));
    *p = value ? uint8_t(*p | m) : uint8_t(*p & ~m);
  } else if (d.depth == 8) {
    *p = uint8_t(value);
  } else {
    std::memcpy(p, &value, 2);
  }
}

namespace {
// One-byte samples take the low byte of the value. Two-byte samples are copied in machine order,
// the order in which Sample reads them back.
void FillSamples(std::vector<uint8_t>& samples, int32_t sampleBytes, uint16_t value) {
  if (sampleBytes == 1) return std::fill(samples.begin(), samples.end(), uint8_t(value));
  for (size_t i = 0; i + 1 < samples.size(); i += 2) std::memcpy(&samples[i], &value, 2);
}
}  // namespace

TChannel::TChannel(const host::HVRect& bounds, int32_t depth, host::HVPoint tileSize,
                   uint16_t fill)
    : fBounds(bounds), fDepth(depth), fSampleBytes(depth > 8 ? 2 : 1), fTileSize(tileSize) {
  // The tile sides divide coordinates from here on, so a zero or negative side is raised to 1
  // first.
  if (fTileSize.v < 1) fTileSize.v = 1;
  if (fTileSize.h < 1) fTileSize.h = 1;
  if (!Empty(bounds)) {
    fFirstTileV = FloorDiv(bounds.top, fTileSize.v);
    fFirstTileH = FloorDiv(bounds.left, fTileSize.h);
    // Bounds are half-open, so the last tile is the one that holds bottom - 1. Rows -10 to 100
    // with tiles of 64 start in tile -1 and end in tile 99 / 64 = 1, three tiles down.
    fTilesDown = FloorDiv(bounds.bottom - 1, fTileSize.v) - fFirstTileV + 1;
    fTilesAcross = FloorDiv(bounds.right - 1, fTileSize.h) - fFirstTileH + 1;
  }
  // Tiles at the edges get full storage as well, although the bounds cover them in part. That
  // keeps one offset formula and one row length for every tile.
  fTileBytes = size_t(fTileSize.v) * size_t(fTileSize.h) * size_t(fSampleBytes);
  fSamples.assign(size_t(fTilesDown) * size_t(fTilesAcross) * fTileBytes, 0);
  if (fill) FillSamples(fSamples, fSampleBytes, fill);
}

// Shares the const lookup; the cast takes off the const that this call itself put on.
uint8_t* TChannel::At(int32_t v, int32_t h) {
  return const_cast<uint8_t*>(static_cast<const TChannel*>(this)->At(v, h));
}

// Null outside the bounds, even where an edge tile has storage for the position, so Sample and
// SetSample need no range test of their own.
const uint8_t* TChannel::At(int32_t v, int32_t h) const {
  if (v < fBounds.top || v >= fBounds.bottom || h < fBounds.left || h >= fBounds.right)
    return nullptr;
  int32_t tv = FloorDiv(v, fTileSize.v), th = FloorDiv(h, fTileSize.h);
  // The offset counts from the tile's own corner. With 64 x 64 tiles of one byte, (70, -1) lies in
  // tile (1, -1) at row 70 - 64 = 6 and column -1 + 64 = 63, which is byte 6 x 64 + 63 = 447.
  return Tile(tv, th) +
         (size_t(v - tv * fTileSize.v) * size_t(fTileSize.h) + size_t(h - th * fTileSize.h)) *
             size_t(fSampleBytes);
}

// A position outside the bounds reads as 0. The level and scaled reads rely on this, as their
// positions can fall beyond the edge.
uint16_t TChannel::Sample(int32_t v, int32_t h) const {
  const uint8_t* p = At(v, h);
  if (!p) return 0;
  if (fSampleBytes == 1) return *p;
  uint16_t s;
  std::memcpy(&s, p, 2);
  return s;
}

// A position outside the bounds is ignored, and a one-byte channel keeps the low byte of the
// value.
void TChannel::SetSample(int32_t v, int32_t h, uint16_t value) {
  uint8_t* p = At(v, h);
  if (!p) return;
  if (fSampleBytes == 1) *p = uint8_t(value);
  else std::memcpy(p, &value, 2);
}

// Fills whole tiles, including the parts of edge tiles that lie outside the bounds.
void TChannel::Fill(uint16_t value) {
  FillSamples(fSamples, fSampleBytes, value);
}

// The size given out, which need not be the storage's: the one reported for all levels comes
// first, then the level's own, then the real tile size. An entry with v of 0 counts as not set.
host::HVPoint TChannel::LevelTileSize(int32_t level) const {
  if (fReportedTileSize) return *fReportedTileSize;
  if (level >= 0 && size_t(level) < fLevelTileSizes.size() && fLevelTileSizes[size_t(level)].v > 0)
    return fLevelTileSizes[size_t(level)];
  return fTileSize;
}

void TChannel::SetLevelTileSize(int32_t level, host::HVPoint size) {
  if (level < 0) return;
  // Levels skipped over get {0, 0}, which LevelTileSize passes over in favour of the storage's
  // size.
  if (fLevelTileSizes.size() <= size_t(level)) fLevelTileSizes.resize(size_t(level) + 1, host::HVPoint{0, 0});
  fLevelTileSizes[size_t(level)] = size;
}

// Halves the longer side, rounding up, until one sample is left. A side of 100 goes 50, 25, 13, 7,
// 4, 2, 1 and makes 8 levels; empty bounds still have level 0.
int32_t TChannel::LevelCount() const {
  int32_t side = std::max(fBounds.bottom - fBounds.top, fBounds.right - fBounds.left);
  int32_t n = 1;
  while (side > 1) {
    side = (side + 1) / 2;
    ++n;
  }
  return n;
}

// The near sides round down and the far sides round up, so a level covers every sample of level 0.
// Rows -3 to 10 at level 2 become -1 to (10 + 3) / 4 = 3.
host::HVRect TChannel::LevelBounds(int32_t level) const {
  int32_t step = 1 << level;
  return {FloorDiv(fBounds.top, step), FloorDiv(fBounds.left, step),
          FloorDiv(fBounds.bottom + step - 1, step), FloorDiv(fBounds.right + step - 1, step)};
}

// Picks the first sample of the square that a level's pixel stands for and averages nothing: (3,
// 5) at level 2 is the level 0 sample at (12, 20).
uint16_t TChannel::LevelSample(int32_t level, int32_t v, int32_t h) const {
  return Sample(v * (1 << level), h * (1 << level));
}

// The coarsest level that still has at least as many samples as the destination on both axes. A
// source side of 1000 shown in 200 passes at 400 and 800 but not at 1600, so level 2 is taken.
// Enlarging stays at level 0.
int32_t TChannel::SourceLevel(const host::PSScaling& s) const {
  int64_t srcH = s.sourceRect.bottom - s.sourceRect.top, srcW = s.sourceRect.right - s.sourceRect.left;
  int64_t dstH = s.destinationRect.bottom - s.destinationRect.top;
  int64_t dstW = s.destinationRect.right - s.destinationRect.left;
  // A destination side of 0 would pass the size test at each step and run up to the last level.
  if (dstH <= 0 || dstW <= 0) return 0;
  int32_t level = 0;
  while (level + 1 < LevelCount() && (dstH << (level + 1)) <= srcH && (dstW << (level + 1)) <= srcW)
    ++level;
  return level;
}

// Maps the centre of a destination pixel into the source, with everything doubled to stay in whole
// numbers. Ten source samples in four pixels give 10/8, 30/8, 50/8 and 70/8, so samples 1, 3, 6
// and 8. The destination must not be empty, since its sides are divisors.
uint16_t TChannel::ScaledSample(const host::PSScaling& s, int32_t v, int32_t h) const {
  int64_t srcH = s.sourceRect.bottom - s.sourceRect.top, srcW = s.sourceRect.right - s.sourceRect.left;
  int64_t dstH = s.destinationRect.bottom - s.destinationRect.top;
  int64_t dstW = s.destinationRect.right - s.destinationRect.left;
  int32_t sv = s.sourceRect.top + int32_t(((2 * int64_t(v - s.destinationRect.top) + 1) * srcH) / (2 * dstH));
  int32_t sh = s.sourceRect.left + int32_t(((2 * int64_t(h - s.destinationRect.left) + 1) * srcW) / (2 * dstW));
  int32_t level = SourceLevel(s);
  return LevelSample(level, FloorDiv(sv, 1 << level), FloorDiv(sh, 1 << level));
}

// 8 and 16 bits convert into each other both ways; a one-bit channel exchanges just with one-bit
// memory.
bool TChannel::Converts(int32_t memoryDepth) const {
  if (memoryDepth == fDepth) return true;
  return (memoryDepth == 8 || memoryDepth == 16) && (fDepth == 8 || fDepth == 16);
}

// Scaled reads also let a one-bit channel out into 8-bit memory. Read and Write refuse that pair
// because they ask Converts.
bool TChannel::ScalesInto(int32_t memoryDepth) const {
  return Converts(memoryDepth) || (fDepth == 1 && memoryDepth == 8);
}

// Expects a pair of depths that Converts or ScalesInto has accepted: once equal depths and the
// one-bit case are gone, the last line takes it that one side is 8 bits and the other 16.
uint16_t TChannel::ToMemory(uint16_t sample, int32_t memoryDepth) const {
  if (memoryDepth == fDepth) return sample;
  if (fDepth == 1) return sample ? 255 : 0;  // a one-bit port read for display
  return memoryDepth == 16 ? Sample8To16(uint8_t(sample)) : Sample16To8(sample);
}

// The way back for Write, under the same condition: with unequal depths, one side is 8 bits and
// the other 16.
uint16_t TChannel::FromMemory(uint16_t value, int32_t memoryDepth) const {
  if (memoryDepth == fDepth) return value;
  return fDepth == 16 ? Sample8To16(uint8_t(value)) : Sample16To8(value);
}


namespace {
// Whole-byte layouts of 8 or 16 bits, which the block copies below serve.
bool ByteAligned(const host::PixelMemoryDesc& d) {
  return (d.depth == 8 || d.depth == 16) && d.rowBits % 8 == 0 && d.colBits % 8 == 0 &&
         d.bitOffset % 8 == 0;
}

// A rectangle inside one tile and its place in pixel memory: `memory` is the
// block's first sample, `step` the pixel step in bytes.
struct TBlock {
  // The source when the channel is read and the target when it is written; the copy chosen decides
  // the direction.
  uint8_t* tile;
  size_t tileRow;  // bytes
  uint8_t* memory;
  intptr_t memoryRow;  // bytes
  int32_t step;
  int32_t rows, columns;
};
using TBlockCopy = void (*)(const TBlock&);

// Conversions are types rather than function pointers, so each MoveRow instance has its conversion
// built in and can inline it in the loop.
struct TSame {
  uint16_t operator()(uint16_t s) const { return s; }
};
struct TTo8 {
  uint16_t operator()(uint16_t s) const { return Sample16To8(s); }
};
struct TTo16 {
  uint16_t operator()(uint16_t s) const { return Sample8To16(uint8_t(s)); }
};

// Any pixel step: one sample at a time, with fixed steps for one, three and
// four samples a pixel so that the loops unroll. The steps are in bytes; a
// step that is no multiple of the sample takes the general loop.
template <class From, class To, class Convert>
void MoveRow(const uint8_t* from, int32_t fromStep, uint8_t* to, int32_t toStep, int32_t n) {
  // Each step comes either as an integral_constant, whose value is known when the loop is
  // compiled, or as a plain number. Samples go through memcpy because a 16-bit one may lie at an
  // odd address.
  auto run = [&](auto fixedFrom, auto fixedTo) {
    for (int32_t i = 0; i < n; ++i) {
      From s;
      std::memcpy(&s, from + intptr_t(i) * fixedFrom, sizeof(From));
      const To v = To(Convert()(s));
      std::memcpy(to + intptr_t(i) * fixedTo, &v, sizeof(To));
    }
  };
  using std::integral_constant;
  // The tile side is always packed; the memory side takes its own step.
  if (fromStep == int32_t(sizeof(From))) {
    // Steps are in bytes, so they are compared with multiples of the memory's sample size: three
    // 16-bit samples a pixel make a step of 6 = 3 x 2.
    constexpr int32_t m = sizeof(To);
    if (toStep == m) return run(integral_constant<int32_t, sizeof(From)>(), integral_constant<int32_t, m>());
    if (toStep == 3 * m) return run(integral_constant<int32_t, sizeof(From)>(), integral_constant<int32_t, 3 * m>());
    if (toStep == 4 * m) return run(integral_constant<int32_t, sizeof(From)>(), integral_constant<int32_t, 4 * m>());
    return run(integral_constant<int32_t, sizeof(From)>(), toStep);
  }
  // From here the memory is the source and the tile the target, so the target's step is taken as
  // packed and toStep is not looked at.
  constexpr int32_t m = sizeof(From);
  if (fromStep == m) return run(integral_constant<int32_t, m>(), integral_constant<int32_t, sizeof(To)>());
  if (fromStep == 3 * m) return run(integral_constant<int32_t, 3 * m>(), integral_constant<int32_t, sizeof(To)>());
  if (fromStep == 4 * m) return run(integral_constant<int32_t, 4 * m>(), integral_constant<int32_t, sizeof(To)>());
  return run(fromStep, integral_constant<int32_t, sizeof(To)>());
}

// T is the tile's sample, M the memory's.
template <class T, class M, class Convert>
void StoreBlock(const TBlock& b) {
  for (int32_t r = 0; r < b.rows; ++r)
    MoveRow<T, M, Convert>(b.tile + size_t(r) * b.tileRow, int32_t(sizeof(T)),
                           b.memory + intptr_t(r) * b.memoryRow, b.step, b.columns);
}
template <class T, class M, class Convert>
void LoadBlock(const TBlock& b) {
  // The reverse of StoreBlock: the memory's rows are the source, and the pixel step applies to the
  // reading side.
  for (int32_t r = 0; r < b.rows; ++r)
    MoveRow<M, T, Convert>(b.memory + intptr_t(r) * b.memoryRow, b.step,
                           b.tile + size_t(r) * b.tileRow, int32_t(sizeof(T)), b.columns);
}

// A plane alone in its memory at the tile's depth: rows are plain copies, and
// a block whose rows meet in both places is one copy.
template <int SampleBytes>
void StorePacked(const TBlock& b) {
  // The tile's row length equals this when the block is as wide as the tile. Both row lengths have
  // to match for the single copy; otherwise it would run over samples or padding beside the block.
  const size_t bytes = size_t(b.columns) * SampleBytes;
  if (b.tileRow == bytes && b.memoryRow == intptr_t(bytes))
    return void(std::memcpy(b.memory, b.tile, bytes * size_t(b.rows)));
  for (int32_t r = 0; r < b.rows; ++r)
    std::memcpy(b.memory + intptr_t(r) * b.memoryRow, b.tile + size_t(r) * b.tileRow, bytes);
}
template <int SampleBytes>
void LoadPacked(const TBlock& b) {
  const size_t bytes = size_t(b.columns) * SampleBytes;
  if (b.tileRow == bytes && b.memoryRow == intptr_t(bytes))
    return void(std::memcpy(b.tile, b.memory, bytes * size_t(b.rows)));
  for (int32_t r = 0; r < b.rows; ++r)
    std::memcpy(b.tile + size_t(r) * b.tileRow, b.memory + intptr_t(r) * b.memoryRow, bytes);
}

// 8-bit planes interleaved three or four to a pixel, the common case of a
// plug-in's lock, moved eight pixels at a time through 64-bit words: one
// read-modify-write of the block's words instead of a byte store a sample.
// The byte order is the machine's, little-endian on every build of ours.
static_assert(std::endian::native == std::endian::little);

// Eight pixels of Stride bytes fill exactly Stride words. v collects the new bytes and m marks
// their places: with a stride of 3 and offset 1, sample 3 goes to byte 10, which is word 1 shifted
// by 16. The other planes' bytes are read and written back unchanged, so the memory must hold
// whole pixels and no other thread may write those planes meanwhile.
template <int Stride, int Offset>
void ScatterRow(const uint8_t* from, int32_t n, uint8_t* pixels) {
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
      v[p >> 3] |= uint64_t(from[i + k]) << ((p & 7) * 8);
      m[p >> 3] |= uint64_t(0xFF) << ((p & 7) * 8);
    }
#pragma GCC unroll 4
    for (int j = 0; j < Stride; ++j) {
      uint64_t word = (w[j] & ~m[j]) | v[j];
      std::memcpy(block + 8 * j, &word, 8);
    }
  }
  // The last pixels, seven at most, are stored byte by byte, so nothing past the row's end is
  // touched.
  for (; i < n; ++i) pixels[intptr_t(i) * Stride + Offset] = from[i];
}

// The reverse of ScatterRow: the plane's byte is cut out of each pixel and the eight are packed
// into one word. With a stride of 4 and offset 2, pixel 5 is byte 22, so word 2 shifted down by
// 48, and it lands at bit 40 of the result.
template <int Stride, int Offset>
void GatherRow(const uint8_t* pixels, int32_t n, uint8_t* to) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w[Stride], out = 0;
#pragma GCC unroll 4
    for (int j = 0; j < Stride; ++j) std::memcpy(&w[j], pixels + intptr_t(i) * Stride + 8 * j, 8);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const int p = k * Stride + Offset;
      out |= ((w[p >> 3] >> ((p & 7) * 8)) & 0xFF) << (k * 8);
    }
    std::memcpy(to + i, &out, 8);
  }
  for (; i < n; ++i) to[i] = pixels[intptr_t(i) * Stride + Offset];
}

// The block's memory points at its first sample; the row forms want the
// pixel's first byte.
template <int Stride, int Offset>
void ScatterBlock(const TBlock& b) {
  for (int32_t r = 0; r < b.rows; ++r)
    ScatterRow<Stride, Offset>(b.tile + size_t(r) * b.tileRow, b.columns,
                               b.memory + intptr_t(r) * b.memoryRow - Offset);
}
template <int Stride, int Offset>
void GatherBlock(const TBlock& b) {
  for (int32_t r = 0; r < b.rows; ++r)
    GatherRow<Stride, Offset>(b.memory + intptr_t(r) * b.memoryRow - Offset, b.columns,
                              b.tile + size_t(r) * b.tileRow);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels at a time with byte shuffles where the processor has them:
// the native build's benchmarks run the host side too.
template <int Stride, int Offset>
struct TPlaneShuffles {
  alignas(16) int8_t scatter[Stride][16];  // source sample for each byte, or -128
  alignas(16) int8_t keep[Stride][16];     // -1 where another plane's byte stays
  alignas(16) int8_t gather[Stride][16];   // byte of the block for each sample, or -128
  // Filled in when compiled. A shuffle index with its high bit set, as in -128, yields a zero
  // byte, which lets the parts be joined with OR. gather is set to -128 throughout first, because
  // the second loop visits just the plane's own bytes.
  constexpr TPlaneShuffles() : scatter{}, keep{}, gather{} {
    for (int j = 0; j < Stride; ++j)
      for (int b = 0; b < 16; ++b) gather[j][b] = -128;
    for (int j = 0; j < Stride; ++j)
      for (int b = 0; b < 16; ++b) {
        // The byte's place in the whole block of 16 pixels. With a stride of 3 and offset 1,
        // register 1 byte 0 is place 16 and holds sample (16 - 1) / 3 = 5, so scatter[1][0] is 5
        // and gather[1][5] is 0.
        int p = 16 * j + b;
        bool ours = p >= Offset && (p - Offset) % Stride == 0;
        scatter[j][b] = ours ? int8_t((p - Offset) / Stride) : int8_t(-128);
        keep[j][b] = ours ? 0 : -1;
        if (ours) gather[j][(p - Offset) / Stride] = int8_t(b);
      }
  }
};

// Compiled for SSSE3 whatever the build's own target is, so it may run only after HasByteShuffles
// has said yes. Whole registers are written back, other planes included, as in ScatterRow.
template <int Stride, int Offset>
__attribute__((target("ssse3"))) void ScatterBlockShuffled(const TBlock& b) {
  static constexpr TPlaneShuffles<Stride, Offset> t{};
  __m128i scatter[Stride], keep[Stride];
  for (int j = 0; j < Stride; ++j) {
    scatter[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.scatter[j]));
    keep[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.keep[j]));
  }
  const int32_t columns = b.columns;  // kept out of memory the stores may alias
  for (int32_t r = 0; r < b.rows; ++r) {
    const uint8_t* from = b.tile + size_t(r) * b.tileRow;
    uint8_t* pixels = b.memory + intptr_t(r) * b.memoryRow - Offset;
    int32_t i = 0;
    for (; i + 16 <= columns; i += 16) {
      const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      uint8_t* block = pixels + intptr_t(i) * Stride;
#pragma GCC unroll 4
      // Each register of the block keeps the other planes' bytes and has the plane's own cleared
      // by the mask, ready for the shuffled samples to be joined in.
      for (int j = 0; j < Stride; ++j) {
        __m128i* q = reinterpret_cast<__m128i*>(block + 16 * j);
        _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), keep[j]),
                                         _mm_shuffle_epi8(samples, scatter[j])));
      }
    }
    // Up to 15 pixels remain; ScatterRow takes eight of them through words if it can and the rest
    // singly.
    if (i < columns) ScatterRow<Stride, Offset>(from + i, columns - i, pixels + intptr_t(i) * Stride);
  }
}

// Needs SSSE3 like its counterpart, and picks the plane's bytes out of Stride registers for each
// 16 samples.
template <int Stride, int Offset>
__attribute__((target("ssse3"))) void GatherBlockShuffled(const TBlock& b) {
  static constexpr TPlaneShuffles<Stride, Offset> t{};
  __m128i gather[Stride];
  for (int j = 0; j < Stride; ++j)
    gather[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.gather[j]));
  const int32_t columns = b.columns;
  for (int32_t r = 0; r < b.rows; ++r) {
    const uint8_t* pixels = b.memory + intptr_t(r) * b.memoryRow - Offset;
    uint8_t* to = b.tile + size_t(r) * b.tileRow;
    int32_t i = 0;
    for (; i + 16 <= columns; i += 16) {
      const uint8_t* block = pixels + intptr_t(i) * Stride;
      __m128i samples = _mm_setzero_si128();
#pragma GCC unroll 4
      // A sample lies in exactly one of the registers, and the others give zero in its place, so
      // OR puts the 16 samples together in order.
      for (int j = 0; j < Stride; ++j)
        samples = _mm_or_si128(samples, _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * j)), gather[j]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), samples);
    }
    if (i < columns) GatherRow<Stride, Offset>(pixels + intptr_t(i) * Stride, columns - i, to + i);
  }
}
// The processor is asked once, on the first call, and the answer is kept.
bool HasByteShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
// Both forms have the same signature and leave the same bytes in the block, so a table entry can
// be either one.
#define TESSARY_PLANE(kind, s, o) (HasByteShuffles() ? &kind##Shuffled<s, o> : &kind<s, o>)
#else
#define TESSARY_PLANE(kind, s, o) (&kind<s, o>)
#endif

// The block forms for a pixel step and plane offset, none for other layouts.
TBlockCopy Scatter8(int32_t step, int32_t offset) {
  // Built on the first call, so the choice between shuffles and words is made once and not for
  // each transfer.
  static const TBlockCopy k3[] = {TESSARY_PLANE(ScatterBlock, 3, 0), TESSARY_PLANE(ScatterBlock, 3, 1),
                                  TESSARY_PLANE(ScatterBlock, 3, 2)};
  static const TBlockCopy k4[] = {TESSARY_PLANE(ScatterBlock, 4, 0), TESSARY_PLANE(ScatterBlock, 4, 1),
                                  TESSARY_PLANE(ScatterBlock, 4, 2), TESSARY_PLANE(ScatterBlock, 4, 3)};
  if (step == 3 && offset >= 0 && offset < 3) return k3[offset];
  if (step == 4 && offset >= 0 && offset < 4) return k4[offset];
  return nullptr;
}
// The same tables for the other direction, from memory into tiles.
TBlockCopy Gather8(int32_t step, int32_t offset) {
  static const TBlockCopy k3[] = {TESSARY_PLANE(GatherBlock, 3, 0), TESSARY_PLANE(GatherBlock, 3, 1),
                                  TESSARY_PLANE(GatherBlock, 3, 2)};
  static const TBlockCopy k4[] = {TESSARY_PLANE(GatherBlock, 4, 0), TESSARY_PLANE(GatherBlock, 4, 1),
                                  TESSARY_PLANE(GatherBlock, 4, 2), TESSARY_PLANE(GatherBlock, 4, 3)};
  if (step == 3 && offset >= 0 && offset < 3) return k3[offset];
  if (step == 4 && offset >= 0 && offset < 4) return k4[offset];
  return nullptr;
}

// The copy for one transfer, chosen once: tiles to memory when reading.
TBlockCopy ReadCopy(int32_t tileDepth, int32_t memoryDepth, int32_t step, int32_t offset) {
  // Only depths of 8 and 16 come here: the callers keep one-bit channels out, and Converts has
  // refused other unequal pairs.
  if (tileDepth == 8 && memoryDepth == 8) {
    if (step == 1) return &StorePacked<1>;
    // The offset may lie beyond the first pixel, and what matters is the plane within a pixel: a
    // byte offset of 7 with a step of 4 is plane 3. Layouts of other widths fall through to the
    // general loop.
    if (TBlockCopy c = Scatter8(step, offset % step)) return c;
    return &StoreBlock<uint8_t, uint8_t, TSame>;
  }
  if (tileDepth == 16 && memoryDepth == 16)
    return step == 2 ? &StorePacked<2> : &StoreBlock<uint16_t, uint16_t, TSame>;
  if (tileDepth == 16) return &StoreBlock<uint16_t, uint8_t, TTo8>;
  return &StoreBlock<uint8_t, uint16_t, TTo16>;
}
// Mirrors ReadCopy with the conversions turned round: 8-bit memory widens into a 16-bit tile, and
// 16-bit memory narrows into an 8-bit one.
TBlockCopy WriteCopy(int32_t tileDepth, int32_t memoryDepth, int32_t step, int32_t offset) {
  if (tileDepth == 8 && memoryDepth == 8) {
    if (step == 1) return &LoadPacked<1>;
    if (TBlockCopy c = Gather8(step, offset % step)) return c;
    return &LoadBlock<uint8_t, uint8_t, TSame>;
  }
  if (tileDepth == 16 && memoryDepth == 16)
    return step == 2 ? &LoadPacked<2> : &LoadBlock<uint16_t, uint16_t, TSame>;
  if (tileDepth == 16) return &LoadBlock<uint16_t, uint8_t, TTo16>;
  return &LoadBlock<uint8_t, uint16_t, TTo8>;
}
// One-bit memory, one bit a pixel from bit `bit` on, beside a one-bit
// channel's tile row of a byte a sample (any nonzero byte is a 1). Whole
// bytes of memory are moved eight pixels at once.
bool OneBitPlane(const host::PixelMemoryDesc& d) { return d.depth == 1 && d.colBits == 1; }

// Bits before and after the run share bytes with it and are preserved. Twelve samples from bit 5
// go as three single bits up to bit 8, one whole byte, and one single bit.
void PackBits(const uint8_t* samples, int32_t n, uint8_t* memory, int64_t bit) {
  int32_t i = 0;
  auto one = [&] {
    uint8_t& byte = memory[bit >> 3];
    const uint8_t m = uint8_t(0x80u >> (bit & 7));
    byte = samples[i] ? uint8_t(byte | m) : uint8_t(byte & ~m);
    ++i;
    ++bit;
  };
  while (i < n && (bit & 7) != 0) one();
  for (; i + 8 <= n; i += 8, bit += 8) {
    uint32_t byte = 0;
    // The first sample is shifted furthest and ends in the highest bit, the same order as the
    // single-bit path.
    for (int32_t k = 0; k < 8; ++k) byte = (byte << 1) | uint32_t(samples[i + k] != 0);
    memory[bit >> 3] = uint8_t(byte);
  }
  while (i < n) one();
}

// Leaves 0 or 1 in each sample byte and just reads the memory, so the run needs no special care at
// its ends.
void UnpackBits(const uint8_t* memory, int64_t bit, int32_t n, uint8_t* samples) {
  for (int32_t i = 0; i < n; ++i, ++bit) samples[i] = uint8_t((memory[bit >> 3] >> (7 - (bit & 7))) & 1);
}

}  // namespace

// Level 0 tile by tile for a rectangle inside the bounds: each block is the
// part of the rectangle in one tile, its rows one after the other in the
// tile. Tile indices are stepped, not divided out per row.
template <class Body>
void TChannel::ForEachBlock(const host::HVRect& rect, Body body) const {
  // The rectangle must already be clipped to the bounds, since Tile is called here without the
  // range test that At makes.
  const int32_t tileV = fTileSize.v, tileH = fTileSize.h;
  const size_t tileRow = size_t(tileH) * size_t(fSampleBytes);
  const int32_t firstColumn = FloorDiv(rect.left, tileH);
  for (int32_t tv = FloorDiv(rect.top, tileV), v = rect.top; v < rect.bottom; ++tv) {
    // A block ends at the tile's edge or the rectangle's, whichever comes first. Rows 50 to 140
    // with tiles of 64 give blocks 50 to 64, 64 to 128 and 128 to 140.
    const int32_t bottom = std::min(rect.bottom, (tv + 1) * tileV);
    // Nonzero in the first row of tiles at most; later ones are entered at their top.
    const size_t rowInTile = size_t(v - tv * tileV) * tileRow;
    for (int32_t th = firstColumn, h = rect.left; h < rect.right; ++th) {
      const int32_t right = std::min(rect.right, (th + 1) * tileH);
      const uint8_t* first = Tile(tv, th) + rowInTile +
                             size_t(h - th * tileH) * size_t(fSampleBytes);
      // Read and Write share this walk, so it is const and takes the const off the tile pointer;
      // the bodies that Write passes do change the tile.
      body(v, h, bottom - v, right - h, const_cast<uint8_t*>(first), tileRow);
      h = right;
    }
    v = bottom;
  }
}

// rect goes in as the wish and comes out as the part delivered. The memory's first sample is the
// corner of the clipped rectangle, so a caller must place the result by the returned rect and not
// by the one it asked for.
host::SPErr TChannel::Read(int32_t level, host::HVRect& rect, const host::PixelMemoryDesc& to) const {
  if (level < 0 || level >= LevelCount() || !to.data || !Converts(to.depth)) return kParm;
  rect = Intersect(rect, LevelBounds(level));
  // Applied in the coordinates of the level being read, without scaling it to the level.
  if (readLimit) rect = Intersect(rect, *readLimit);
  // Nothing to read is no error: the memory stays untouched and the rectangle comes back with zero
  // height and width.
  if (Empty(rect)) {
    rect.bottom = rect.top;
    rect.right = rect.left;
    return host::kSPNoError;
  }
  // Block copies work on stored samples, hence level 0. The pixel step must be positive because
  // the plane is found by taking the offset modulo the step.
  if (level == 0 && fDepth != 1 && ByteAligned(to) && to.colBits > 0) {
    const int32_t step = to.colBits / 8, offset = to.bitOffset / 8;
    const intptr_t rowBytes = to.rowBits / 8;
    const TBlockCopy copy = ReadCopy(fDepth, to.depth, step, offset);
    const host::HVRect r = rect;
    ForEachBlock(r, [&](int32_t v, int32_t h, int32_t rows, int32_t columns, uint8_t* tile,
                        size_t tileRow) {
      uint8_t* memory = static_cast<uint8_t*>(to.data) + intptr_t(v - r.top) * rowBytes +
                        intptr_t(h - r.left) * step + offset;
      copy({tile, tileRow, memory, rowBytes, step, rows, columns});
    });
    return host::kSPNoError;
  }
  if (level == 0 && fDepth == 1 && OneBitPlane(to)) {
    // The keep/drop areas' bitmaps, read a cell at a time by every operator pass.
    const host::HVRect r = rect;
    ForEachBlock(r, [&](int32_t v, int32_t h, int32_t rows, int32_t columns, uint8_t* tile, size_t tileRow) {
      for (int32_t row = 0; row < rows; ++row)
        PackBits(tile + size_t(row) * tileRow, columns, static_cast<uint8_t*>(to.data),
                 int64_t(v + row - r.top) * to.rowBits + int64_t(h - r.left) + to.bitOffset);
    });
    return host::kSPNoError;
  }
  // What remains is the levels above 0 and layouts that are not whole bytes, computed and stored
  // one sample at a time.
  for (int32_t v = rect.top; v < rect.bottom; ++v)
    for (int32_t h = rect.left; h < rect.right; ++h)
      StoreSample(to, v - rect.top, h - rect.left, ToMemory(LevelSample(level, v, h), to.depth));
  return host::kSPNoError;
}

// Writes level 0. Unlike Read it leaves the caller's rectangle alone, and the memory's first
// sample stays at the corner of the unclipped rect: with rect.left at -5 and bounds from 0, the
// first column stored comes from memory column 5.
host::SPErr TChannel::Write(const host::HVRect& rect, const host::PixelMemoryDesc& from) {
  if (!from.data || !Converts(from.depth)) return kParm;
  host::HVRect r = Intersect(rect, fBounds);
  // A rectangle wholly outside the bounds is a success that changes nothing.
  if (Empty(r)) return host::kSPNoError;
  if (fDepth != 1 && ByteAligned(from) && from.colBits > 0) {
    const int32_t step = from.colBits / 8, offset = from.bitOffset / 8;
    const intptr_t rowBytes = from.rowBits / 8;
    const TBlockCopy copy = WriteCopy(fDepth, from.depth, step, offset);
    ForEachBlock(r, [&](int32_t v, int32_t h, int32_t rows, int32_t columns, uint8_t* tile,
                        size_t tileRow) {
      // Counted from rect and not from r, so the part clipped off is skipped in memory too.
      uint8_t* memory = static_cast<uint8_t*>(from.data) + intptr_t(v - rect.top) * rowBytes +
                        intptr_t(h - rect.left) * step + offset;
      copy({tile, tileRow, memory, rowBytes, step, rows, columns});
    });
    return host::kSPNoError;
  }
  if (fDepth == 1 && OneBitPlane(from)) {
    ForEachBlock(r, [&](int32_t v, int32_t h, int32_t rows, int32_t columns, uint8_t* tile, size_t tileRow) {
      for (int32_t row = 0; row < rows; ++row)
        UnpackBits(static_cast<const uint8_t*>(from.data),
                   int64_t(v + row - rect.top) * from.rowBits + int64_t(h - rect.left) + from.bitOffset, columns,
                   tile + size_t(row) * tileRow);
    });
    return host::kSPNoError;
  }
  // The slow path for the remaining layouts, such as one-bit samples more than a bit apart.
  for (int32_t v = r.top; v < r.bottom; ++v)
    for (int32_t h = r.left; h < r.right; ++h)
      SetSample(v, h, FromMemory(LoadSample(from, v - rect.top, h - rect.left), from.depth));
  return host::kSPNoError;
}

// rect is in destination coordinates and, as in Read, returns clipped with the memory starting at
// its corner. The source is not clipped to the channel: positions outside the bounds come out as
// 0.
host::SPErr TChannel::ReadScaled(host::HVRect& rect, const host::PSScaling& scaling,
                                 const host::PixelMemoryDesc& to) const {
  if (!to.data || !ScalesInto(to.depth) || Empty(scaling.destinationRect) ||
      Empty(scaling.sourceRect))
    return kParm;
  rect = Intersect(rect, scaling.destinationRect);
  // The limit is compared in destination coordinates here.
  if (readLimit) rect = Intersect(rect, *readLimit);
  if (Empty(rect)) {
    rect.bottom = rect.top;
    rect.right = rect.left;
    return host::kSPNoError;
  }
  // ScaledSample's arithmetic with the level and each column's source
  // taken once: per sample they cost a display read most of its time.
  const int32_t level = SourceLevel(scaling);
  const int64_t srcH = scaling.sourceRect.bottom - scaling.sourceRect.top;
  const int64_t srcW = scaling.sourceRect.right - scaling.sourceRect.left;
  const int64_t dstH = scaling.destinationRect.bottom - scaling.destinationRect.top;
  const int64_t dstW = scaling.destinationRect.right - scaling.destinationRect.left;
  // Source columns in the level's coordinates, indexed from rect.left. They are the same for each
  // row, so the divisions are done once a column.
  std::vector<int32_t> columns;
  columns.reserve(size_t(rect.right - rect.left));
  for (int32_t h = rect.left; h < rect.right; ++h)
    columns.push_back(FloorDiv(scaling.sourceRect.left +
                                   int32_t(((2 * int64_t(h - scaling.destinationRect.left) + 1) * srcW) / (2 * dstW)),
                               1 << level));
  for (int32_t v = rect.top; v < rect.bottom; ++v) {
    const int32_t sv = scaling.sourceRect.top +
                       int32_t(((2 * int64_t(v - scaling.destinationRect.top) + 1) * srcH) / (2 * dstH));
    // Going to the level rounds the source down to its stride. With 1000 rows shown in 200, level
    // 2 is used: destination row 11 maps to 23 x 1000 / 400 = 57, level row 14, which reads level
    // 0 row 56.
    const int32_t row = FloorDiv(sv, 1 << level);
    for (int32_t h = rect.left; h < rect.right; ++h)
      StoreSample(to, v - rect.top, h - rect.left,
                  ToMemory(LevelSample(level, row, columns[size_t(h - rect.left)]), to.depth));
  }
  return host::kSPNoError;
}

}  // namespace minihost
