// Plain grids of bits for the highlighter tests: one byte a pixel, to set
// up areas and strokes and to compare what the actions and fills made with
// a reference worked out the slow way.
#pragma once

#include "base/Exceptions.h"
#include "core/image/TiledBitmap.h"
#include "keepdrop/KeepDropArea.h"
#include "tests/keepdrop/AreaHost.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace keepdroptest {

struct TBitGrid {
  int32_t height = 0, width = 0;
  std::vector<uint8_t> bits;

  TBitGrid() = default;
  TBitGrid(int32_t h, int32_t w, uint8_t value = 0) : height(h), width(w), bits(size_t(h) * size_t(w), value) {}
  bool Inside(int32_t v, int32_t h) const { return v >= 0 && v < height && h >= 0 && h < width; }
  uint8_t& At(int32_t v, int32_t h) { return bits[size_t(v) * size_t(width) + size_t(h)]; }
  uint8_t At(int32_t v, int32_t h) const { return bits[size_t(v) * size_t(width) + size_t(h)]; }
  void SetRect(const VRect& r, uint8_t value) {
    for (int32_t v = r.top; v < r.bottom; ++v)
      for (int32_t h = r.left; h < r.right; ++h)
        if (Inside(v, h)) At(v, h) = value;
  }
  int32_t Count() const {
    int32_t n = 0;
    for (uint8_t b : bits) n += b;
    return n;
  }
  friend bool operator==(const TBitGrid&, const TBitGrid&) = default;
};

// Each pixel on with the given probability.
inline TBitGrid RandomGrid(std::mt19937& random, int32_t h, int32_t w, double density) {
  TBitGrid g(h, w);
  std::bernoulli_distribution on(density);
  for (uint8_t& b : g.bits) b = on(random) ? 1 : 0;
  return g;
}

// The first differing pixel, for failure messages; empty when equal.
inline std::string FirstDifference(const TBitGrid& got, const TBitGrid& want) {
  if (got.height != want.height || got.width != want.width) return "sizes differ";
  for (int32_t v = 0; v < got.height; ++v)
    for (int32_t h = 0; h < got.width; ++h)
      if (got.At(v, h) != want.At(v, h))
        return "at (" + std::to_string(v) + ", " + std::to_string(h) + "): " + std::to_string(got.At(v, h)) +
               " instead of " + std::to_string(want.At(v, h));
  return "";
}

// The whole area written through WriteBits, so that its seeds follow.
inline void WriteArea(TKeepDropArea& area, const TBitGrid& g) {
  const VRect r{0, 0, g.height, g.width};
  TBitBuffer buffer(r, false);
  for (int32_t v = 0; v < g.height; ++v)
    for (int32_t h = 0; h < g.width; ++h) buffer.BitAddress({v, h}).Set(g.At(v, h) != 0);
  area.WriteBits(r, buffer.BitAddress({0, 0}));
}

// The area's bits as the host holds them.
inline TBitGrid ReadArea(TAreaHost& b, const TKeepDropArea& area) {
  const minihost::TChannel& ch = b.Bits(area);
  const host::HVRect r = ch.Bounds();
  TBitGrid g(r.bottom, r.right);
  for (int32_t v = 0; v < g.height; ++v)
    for (int32_t h = 0; h < g.width; ++h) g.At(v, h) = ch.Sample(v, h) != 0 ? 1 : 0;
  return g;
}

// A bitmap over `bounds` whose bit at (v, h) is the grid's (0 outside it).
// Tiles that come out uniform keep no storage.
inline std::unique_ptr<ITiledBitmap> BitmapOf(const TBitGrid& g, const VRect& bounds, VPoint tileSize) {
  auto bitmap = std::make_unique<ITiledBitmap>(bounds, tileSize, false);
  for (int32_t v = bounds.top; v < bounds.bottom; ++v)
    for (int32_t h = bounds.left; h < bounds.right; ++h) {
      VRect one{v, h, v + 1, h + 1};
      VBitCursor c;
      bitmap->LockBits(c, one, true);
      c.Set(g.Inside(v, h) && g.At(v, h));
      bitmap->UnlockBits(one);
    }
  return bitmap;
}

// The bitmap's bits in a grid of the given size (0 outside the bitmap),
// read without allocating anything.
inline TBitGrid GridOf(ITiledBitmap& bitmap, int32_t height, int32_t width) {
  TBitGrid g(height, width);
  for (int32_t v = bitmap.top; v < bitmap.bottom; ++v)
    for (int32_t h = bitmap.left; h < bitmap.right; ++h) {
      if (!g.Inside(v, h)) continue;
      VRect one{v, h, v + 1, h + 1};
      VBitCursor c;
      try {
        bitmap.LockBits(c, one, false);
        g.At(v, h) = c.Get() ? 1 : 0;
        bitmap.UnlockBits(one);
      } catch (const XUnmapped& u) {
        g.At(v, h) = u.Value(0) != 0 ? 1 : 0;
      }
    }
  return g;
}

// Tiles of the bitmap that hold storage.
inline int32_t BufferedTiles(const ITiledBitmap& bitmap) {
  int32_t n = 0;
  for (int32_t t = 0; t < bitmap.Grid().TileCount(); ++t) n += bitmap.HasBuffer(t) ? 1 : 0;
  return n;
}

}  // namespace keepdroptest
