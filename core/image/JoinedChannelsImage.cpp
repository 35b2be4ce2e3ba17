/*
 * Presents two images as one by copying. Each lock builds a fresh interleaved raster, zeroes it,
 * then copies in the overlap with the first image and after it the second, whose samples follow
 * the first's within each pixel. The raster lives in a member per depth until the unlock or the
 * next lock of that depth, so only one lock per depth can be held at a time.
 */
#include "core/image/JoinedChannelsImage.h"

#include "core/image/DepthOps.h"
#include "core/image/WholeCellRead.h"

#include <algorithm>

namespace {

VRect Holding(const XRect& a, const XRect& b) {
  // An empty side is skipped, since plain minimum and maximum would let {0,0,0,0} stretch
  // {10,10,20,20} to {0,0,20,20}.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return VRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
               std::max(a.right, b.right)};
}

// The part's pixels inside the lock's rectangle into its channels from `first` on.
template <class Depth>
void ReadPart(IOfflineImage& part, const XRect& rect, const VPixelLock& to, int32_t first) {
  using Sample = typename Depth::Sample;
  const XRect inside = IntersectRects(rect, part);
  if (inside.IsEmpty()) return;
  TWholeCellRead<Depth> read;
  const VPixelLock from = read.Lock(part, inside);
  try {
    for (int32_t v = inside.top; v < inside.bottom; ++v) {
      const Sample* s = static_cast<const Sample*>(Depth::At(from, v - inside.top, 0).data);
      // The target is indexed from the lock's corner, not the part's: with rect.left 5 and
      // inside.left 8, writing starts 3 pixels in, plus `first` samples.
      Sample* d = static_cast<Sample*>(Depth::At(to, v - rect.top, inside.left - rect.left).data) + first;
      for (int32_t h = inside.left; h < inside.right; ++h, s += from.columnStep, d += to.columnStep)
        for (int32_t c = 0; c < part.channelCount; ++c) d[c] = s[c];
    }
  } catch (...) {
    // The part must not stay locked when a copy fails.
    read.Unlock(part, inside);
    throw;
  }
  read.Unlock(part, inside);
}

}  // namespace

TJoinedChannelsImage::TJoinedChannelsImage(IOfflineImage& first, IOfflineImage& second)
    : IOfflineImage(first.channelCount + second.channelCount, first.imageMode, Holding(first, second)),
      fFirst(first),
      fSecond(second) {}

uint32_t TJoinedChannelsImage::MemorySize() const {
  // 16-bit samples take two bytes each.
  return (fLock8 ? fLock8->SampleCount() : 0) + 2 * (fLock16 ? fLock16->SampleCount() : 0);
}

template <class Depth, class Raster>
VPixelLock& TJoinedChannelsImage::LockJoined(VPixelLock& lock, VRect& rect, std::unique_ptr<Raster>& held) {
  held.reset();
  XRect cut = IntersectRects(rect, *this);
  // A miss would leave an inverted rectangle; this makes it empty at the requested corner.
  if (cut.IsEmpty()) cut = XRect(VRect{rect.top, rect.left, rect.top, rect.left});
  rect = cut;
  auto raster = std::make_unique<Raster>(cut, channelCount);
  const typename Depth::Sample zero[8] = {};
  if (!cut.IsEmpty()) {
    const VPixelLock to = raster->Lock();
    for (int32_t v = 0; v < cut.Height(); ++v) {
      auto* d = static_cast<typename Depth::Sample*>(Depth::At(to, v, 0).data);
      // Zeroed first because the parts need not cover the whole cut.
      std::fill(d, d + size_t(cut.Width()) * size_t(channelCount), zero[0]);
    }
    ReadPart<Depth>(fFirst, cut, to, 0);
    ReadPart<Depth>(fSecond, cut, to, fFirst.channelCount);
  }
  // Stored only after both reads succeed, so a throw leaves nothing held.
  held = std::move(raster);
  lock = held->Lock();
  return lock;
}

VPixelLock& TJoinedChannelsImage::Lock8(VPixelLock& lock, VRect& rect, bool) {
  return LockJoined<TDepthOps8>(lock, rect, fLock8);
}
VPixelLock& TJoinedChannelsImage::Lock16(VPixelLock& lock, VRect& rect, bool) {
  return LockJoined<TDepthOps16>(lock, rect, fLock16);
}
void TJoinedChannelsImage::Unlock8(const VRect&) { fLock8.reset(); }
void TJoinedChannelsImage::Unlock16(const VRect&) { fLock16.reset(); }
