// The one way to pixels: an image is locked a rectangle at a time and gives a
// VPixelLock (a pointer and two steps) over it; large areas are walked piece by
// piece with the iterator that the image hands out.
#pragma once

#include "core/image/AreaIterator.h"
#include "core/image/Geometry.h"
#include "core/image/Region.h"

#include <cstdint>
#include <memory>

// Steps count bytes in 8-bit images and 16-bit samples in 16-bit ones. The
// samples of one pixel lie next to each other.
struct VPixelLock {
  void* data;
  int32_t columnStep;
  int32_t rowStep;

  uint8_t* Bytes() const { return static_cast<uint8_t*>(data); }
  uint16_t* Samples() const { return static_cast<uint16_t*>(data); }
};

struct IBytesPerPixel {
  int32_t channelCount;  // samples per pixel: 1, 3 or 4
};

struct IImageMode : IBytesPerPixel {
  int32_t imageMode;  // the host's image mode number (1 grayscale for working images)
};

// The bounds (the XRect part) are in document coordinates.
class IOfflineImage : public IImageMode, public XRect {
 public:
  IOfflineImage(const IOfflineImage&) = delete;
  IOfflineImage& operator=(const IOfflineImage&) = delete;

  virtual uint32_t MemorySize() const = 0;
  // The image may shrink rect to what it can lock and writes that back; the
  // lock addresses rect's top-left pixel and holds until the unlock of the
  // same rectangle. An image of the other depth gives an empty lock.
  virtual VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool allocate) = 0;
  virtual VPixelLock& Lock16(VPixelLock& lock, VRect& rect, bool allocate) = 0;
  virtual void Unlock8(const VRect& rect) = 0;
  virtual void Unlock16(const VRect& rect) {}
  virtual bool IsDeep() const { return false; }
  virtual VPoint TileSize() const = 0;
  // Strips of the tile height by default.
  virtual std::unique_ptr<IAreaIterator> NewRegionIterator(const XRegion& region) const;
  virtual std::unique_ptr<IAreaIterator> NewRectIterator(const VRect& area) const;
  virtual ~IOfflineImage() = default;

 protected:
  IOfflineImage(int32_t channelCount, int32_t imageMode, const VRect& bounds)
      : IImageMode{{channelCount}, imageMode}, XRect(bounds) {}
};

// The lock stands for the requested rectangle's top-left pixel even where the
// image clipped that pixel away; only pixels of the clipped rectangle may be
// touched through it.
VPixelLock LockPixels8(IOfflineImage& image, const VRect& rect, bool allocate);
VPixelLock LockPixels16(IOfflineImage& image, const VRect& rect, bool allocate);

// Pointer arithmetic goes through integers: a re-based lock may point outside
// the storage, which pointer arithmetic proper may not.
inline void* OffsetPointer(void* p, intptr_t bytes) {
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(bytes));
}

// A lock moved by dv rows and dh columns; nothing is checked.
inline VPixelLock PixelAt8(const VPixelLock& lock, int32_t dv, int32_t dh) {
  intptr_t offset = intptr_t(dv) * lock.rowStep + intptr_t(dh) * lock.columnStep;
  return {OffsetPointer(lock.data, offset), lock.columnStep, lock.rowStep};
}
inline VPixelLock PixelAt16(const VPixelLock& lock, int32_t dv, int32_t dh) {
  intptr_t offset = intptr_t(dv) * lock.rowStep + intptr_t(dh) * lock.columnStep;
  return {OffsetPointer(lock.data, offset * 2), lock.columnStep, lock.rowStep};
}

struct TPixelDepth8 {
  static VPixelLock Lock(IOfflineImage& image, const VRect& rect, bool allocate) {
    return LockPixels8(image, rect, allocate);
  }
  static void Unlock(IOfflineImage& image, const VRect& rect) { image.Unlock8(rect); }
};
struct TPixelDepth16 {
  static VPixelLock Lock(IOfflineImage& image, const VRect& rect, bool allocate) {
    return LockPixels16(image, rect, allocate);
  }
  static void Unlock(IOfflineImage& image, const VRect& rect) { image.Unlock16(rect); }
};

// A scoped lock of the requested rectangle. Release() unlocks and lets a
// failing write-back throw; the destructor unlocks what was not released and,
// since destructors never throw, swallows a failure there.
template <class Depth>
class TScopedPixelLock {
 public:
  TScopedPixelLock(IOfflineImage& image, const VRect& rect, bool allocate)
      : fLock(Depth::Lock(image, rect, allocate)), fRect(rect), fImage(&image) {}
  TScopedPixelLock(const TScopedPixelLock&) = delete;
  TScopedPixelLock& operator=(const TScopedPixelLock&) = delete;
  ~TScopedPixelLock() {
    try {
      Release();
    } catch (...) {
    }
  }

  void Release() {
    if (IOfflineImage* image = fImage) {
      fImage = nullptr;
      Depth::Unlock(*image, fRect);
    }
  }

  const VPixelLock& Lock() const { return fLock; }
  const VRect& Rect() const { return fRect; }
  uint8_t* Bytes() const { return fLock.Bytes(); }
  uint16_t* Samples() const { return fLock.Samples(); }

 private:
  VPixelLock fLock;
  VRect fRect;  // as requested: the unlock gets the same rectangle
  IOfflineImage* fImage;  // not owned; null once released
};

using TPixelLock = TScopedPixelLock<TPixelDepth8>;
using TSPixelLock = TScopedPixelLock<TPixelDepth16>;
