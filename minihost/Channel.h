// One channel of the mini host's documents: samples in tiles on a grid whose
// lines lie at multiples of the tile size counted from 0, over the channel's
// data bounds. Depth 1, 8 or 16 (16-bit samples run 0..32768); 1- and 8-bit
// channels keep a byte a sample, so their copies move half the bytes. The
// channel is its own port handle. Levels above 0 are the pyramid the host
// serves scaled reads from: level l takes every 2^l-th sample of level 0.
#pragma once

#include "core/host/HostApi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {
struct ChannelPortRecord {
  virtual ~ChannelPortRecord() = default;
};
}  // namespace host

namespace minihost {

// The host's one rounding between 8-bit and 16-bit samples, used both ways:
// round to nearest, halves up.
uint16_t Sample8To16(uint8_t v);
uint8_t Sample16To8(uint16_t v);

class TChannel : public host::ChannelPortRecord {
 public:
  TChannel(const host::HVRect& bounds, int32_t depth, host::HVPoint tileSize = {64, 64},
           uint16_t fill = 0);

  host::PIChannelPort Port() { return this; }
  static TChannel* FromPort(host::PIChannelPort port) { return static_cast<TChannel*>(port); }

  int32_t Depth() const { return fDepth; }
  const host::HVRect& Bounds() const { return fBounds; }
  host::HVPoint TileSize() const { return fTileSize; }
  // Grid cells meeting the bounds, row by row.
  int32_t TilesDown() const { return fTilesDown; }
  int32_t TilesAcross() const { return fTilesAcross; }

  // Level 0 samples; outside the bounds reads give 0 and writes are dropped.
  // Channels of 1 and 8 bits keep the low byte of what is set.
  uint16_t Sample(int32_t v, int32_t h) const;
  void SetSample(int32_t v, int32_t h, uint16_t value);
  void Fill(uint16_t value);

  // The tiling grid the host reports for a level: the base tile size unless
  // one was set for that level (a host whose pyramid has tiles of their own).
  host::HVPoint LevelTileSize(int32_t level) const;
  void SetLevelTileSize(int32_t level, host::HVPoint size);
  // Every level reports this size instead, kept as given (0 or less too): a
  // host whose tile size means "untiled". The samples keep their own grid.
  void ReportTileSize(host::HVPoint size) { fReportedTileSize = size; }
  // Reads of this channel alone are cut to this rectangle as well (in the
  // read's own coordinates: the level's, or the destination's for a scaled
  // read), as a host that serves one plane less than the others; a limit
  // whose corner lies inside the rectangle asked moves that corner.
  std::optional<host::HVRect> readLimit;

  int32_t LevelCount() const;
  host::HVRect LevelBounds(int32_t level) const;
  uint16_t LevelSample(int32_t level, int32_t v, int32_t h) const;
  // The deepest level whose step still fits the scaling's reduction.
  int32_t SourceLevel(const host::PSScaling& scaling) const;
  // The level-0 sample behind destination pixel (v, h) of a scaled read:
  // the source pixel under the destination pixel's centre, taken from the
  // source level.
  uint16_t ScaledSample(const host::PSScaling& scaling, int32_t v, int32_t h) const;

  // Transfers through pixel memory. The memory's depth may be the channel's
  // or, between 8 and 16 bits, the other one (converted with the rounding
  // above); a scaled read also takes a one-bit channel into 8 bits (0 and
  // 255), as the view overlays read the keep/drop areas; anything else is
  // 'Parm'. One-bit memory is addressed at any bit offset and row-bit
  // stride, pixel 0 of a byte in its most significant bit. Reads clip `rect` to the level's bounds
  // and give the clipped rectangle back; the memory's first pixel is its
  // top-left. Writes address the memory from the top-left of `rect` as given
  // and drop what lies outside the bounds.
  host::SPErr Read(int32_t level, host::HVRect& rect, const host::PixelMemoryDesc& to) const;
  host::SPErr Write(const host::HVRect& rect, const host::PixelMemoryDesc& from);
  host::SPErr ReadScaled(host::HVRect& rect, const host::PSScaling& scaling,
                         const host::PixelMemoryDesc& to) const;

 private:
  const uint8_t* Tile(int32_t tileV, int32_t tileH) const {
    return fSamples.data() +
           (size_t(tileV - fFirstTileV) * size_t(fTilesAcross) + size_t(tileH - fFirstTileH)) * fTileBytes;
  }
  uint8_t* At(int32_t v, int32_t h);
  const uint8_t* At(int32_t v, int32_t h) const;
  bool Converts(int32_t memoryDepth) const;
  // Scaled reads also take a one-bit channel into 8-bit memory, as 0 and 255.
  bool ScalesInto(int32_t memoryDepth) const;
  uint16_t ToMemory(uint16_t sample, int32_t memoryDepth) const;
  uint16_t FromMemory(uint16_t value, int32_t memoryDepth) const;
  template <class Body>
  void ForEachBlock(const host::HVRect& rect, Body body) const;

  host::HVRect fBounds;
  int32_t fDepth;
  int32_t fSampleBytes;  // 2 at 16 bits, else 1
  host::HVPoint fTileSize;
  std::vector<host::HVPoint> fLevelTileSizes;  // {0, 0}: the base size
  std::optional<host::HVPoint> fReportedTileSize;
  int32_t fFirstTileV = 0, fFirstTileH = 0, fTilesDown = 0, fTilesAcross = 0;
  // Tile after tile, row by row of the grid, in one block, so that a walk
  // along the grid streams through memory; samples in the machine's order.
  size_t fTileBytes = 0;
  std::vector<uint8_t> fSamples;
};

// Pixel memory addressing: the sample of pixel (row, column) of a transfer.
uint16_t LoadSample(const host::PixelMemoryDesc& d, int32_t row, int32_t column);
void StoreSample(const host::PixelMemoryDesc& d, int32_t row, int32_t column, uint16_t value);

}  // namespace minihost
