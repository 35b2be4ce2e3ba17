// Two images read as one: the channels of the first, then those of the
// second, over the smallest rectangle holding both. Where an image has no
// pixels its channels read 0. Read only; both images have one depth. A
// revert reads the host's colour and its mask this way when the two are
// kept over different bounds.
#pragma once

#include "core/image/OfflineImage.h"
#include "core/image/RasterBuffer.h"

#include <cstdint>
#include <memory>

class TJoinedChannelsImage final : public IOfflineImage {
 public:
  TJoinedChannelsImage(IOfflineImage& first, IOfflineImage& second);

  uint32_t MemorySize() const override;
  // The rectangle is cut to the bounds; the lock holds a copy of our own.
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool allocate) override;
  VPixelLock& Lock16(VPixelLock& lock, VRect& rect, bool allocate) override;
  void Unlock8(const VRect& rect) override;
  void Unlock16(const VRect& rect) override;
  bool IsDeep() const override { return fFirst.IsDeep(); }
  VPoint TileSize() const override { return fFirst.TileSize(); }

 private:
  template <class Depth, class Raster>
  VPixelLock& LockJoined(VPixelLock& lock, VRect& rect, std::unique_ptr<Raster>& held);

  IOfflineImage& fFirst;
  IOfflineImage& fSecond;
  std::unique_ptr<TRasterBuffer> fLock8;
  std::unique_ptr<TSRasterBuffer> fLock16;
};
