/*
 * Supplies the default iterators, which walk an area in strips one tile high, and the lock
 * helpers, which let callers address pixels from the rectangle they asked for even when the image
 * clipped it.
 */
#include "core/image/OfflineImage.h"

std::unique_ptr<IAreaIterator> IOfflineImage::NewRegionIterator(const XRegion& region) const {
  return std::make_unique<IStripRegionIterator>(region, TileSize().v);
}

std::unique_ptr<IAreaIterator> IOfflineImage::NewRectIterator(const VRect& area) const {
  return std::make_unique<IStripRectIterator>(area, TileSize().v);
}

namespace {

// Moves the image's lock of the clipped rectangle back to the requested
// top-left pixel; both differences are 0 or negative. bytesPerSample is 1 or 2.
VPixelLock Rebase(const VPixelLock& lock, const VRect& requested, const VRect& locked,
                  intptr_t bytesPerSample) {
  // With requested.top -3, locked.top 0 and a rowStep of 100, this gives -300 samples, or -600
  // bytes at 16 bits.
  intptr_t samples = intptr_t(requested.top - locked.top) * lock.rowStep +
                     intptr_t(requested.left - locked.left) * lock.columnStep;
  return {OffsetPointer(lock.data, samples * bytesPerSample), lock.columnStep, lock.rowStep};
}

}  // namespace

VPixelLock LockPixels8(IOfflineImage& image, const VRect& rect, bool allocate) {
  // Locking may shrink this copy, while `rect` keeps the request for the rebase.
  VRect r = rect;
  VPixelLock lock{nullptr, 0, 0};
  image.Lock8(lock, r, allocate);
  return Rebase(lock, rect, r, 1);
}

VPixelLock LockPixels16(IOfflineImage& image, const VRect& rect, bool allocate) {
  VRect r = rect;
  // Zero steps keep an empty lock's pointer null through the rebase.
  VPixelLock lock{nullptr, 0, 0};
  image.Lock16(lock, r, allocate);
  return Rebase(lock, rect, r, 2);
}
