// A read image's lock of one whole cell. A host may hand back fewer rows than
// asked; the rest is then asked for again from where it stopped and the
// pieces are gathered into a raster of our own, so the cursor always covers
// the whole cell. A piece that does not go on from where the last one
// stopped (other columns, another first row, no rows at all) is refused with
// std::runtime_error, with nothing left locked or held.
#pragma once

#include "core/image/DepthOps.h"
#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

template <class Depth>
class TWholeCellRead {
 public:
  using Sample = typename Depth::Sample;

  // The lock addresses the cell's top-left pixel and covers the whole cell.
  VPixelLock Lock(IOfflineImage& image, const VRect& cell) {
    fGathered.reset();
    fImageLocked = false;
    VRect asked = cell, got = cell;
    VPixelLock lock = LockImage(image, got);
    bool held = true;
    if (got.top == cell.top && got.left == cell.left && got.bottom == cell.bottom && got.right == cell.right &&
        lock.data) {
      fImageLocked = true;
      return lock;
    }
    // Gathered: every piece is released before the next is asked for.
    try {
      const XRect whole(cell);
      auto gathered = std::make_unique<typename Depth::Raster>(cell, image.channelCount);
      const VPixelLock to = gathered->Lock();
      for (int32_t y = cell.top;;) {
        if (got.top != y || got.left != cell.left || got.right != cell.right || got.bottom <= y ||
            got.bottom > cell.bottom || !lock.data)
          throw std::runtime_error("The document's rows could not be read.");
        const int32_t samples = whole.Width() * image.channelCount;
        for (int32_t v = got.top; v < got.bottom; ++v) {
          const Sample* s = static_cast<const Sample*>(Depth::At(lock, v - got.top, 0).data);
          Sample* d = static_cast<Sample*>(Depth::At(to, v - cell.top, 0).data);
          if (lock.columnStep == image.channelCount) {
            for (int32_t i = 0; i < samples; ++i) d[i] = s[i];
            continue;
          }
          for (int32_t h = 0; h < whole.Width(); ++h, s += lock.columnStep, d += to.columnStep)
            for (int32_t c = 0; c < image.channelCount; ++c) d[c] = s[c];
        }
        y = got.bottom;
        lock = VPixelLock{nullptr, 0, 0};
        held = false;
        Depth::Unlock(image, asked);
        if (y == cell.bottom) break;
        asked = VRect{y, cell.left, cell.bottom, cell.right};
        got = asked;
        lock = LockImage(image, got);
        held = true;
      }
      fGathered = std::move(gathered);
      return fGathered->Lock();
    } catch (...) {
      if (held) {
        try {
          Depth::Unlock(image, asked);
        } catch (...) {
        }
      }
      throw;
    }
  }

  // Gives back what Lock holds: the image's lock, or the gathered raster.
  void Unlock(IOfflineImage& image, const VRect& cell) {
    fGathered.reset();
    if (fImageLocked) {
      fImageLocked = false;
      Depth::Unlock(image, cell);
    }
  }

 private:
  static VPixelLock LockImage(IOfflineImage& image, VRect& rect) {
    VPixelLock lock{nullptr, 0, 0};
    if constexpr (Depth::k16Bit)
      image.Lock16(lock, rect, true);
    else
      image.Lock8(lock, rect, true);
    return lock;
  }

  std::unique_ptr<typename Depth::Raster> fGathered;
  bool fImageLocked = false;
};
