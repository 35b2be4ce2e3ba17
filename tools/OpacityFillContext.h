// The opacity fill contexts of the tiled flood fill: a pixel joins while its
// source sample is not yet at the fill value (full: 255 or 32768, where
// 16-bit samples above 32768 count as full; clear: 0), and a joined pixel's
// destination receives the fill value XOR the source, the difference that
// makes the source's pixel the fill value. The source is never written, so
// the filled set does not depend on the order of the walk.
// TFillContext holds 8-bit samples, TSFillContext 16-bit ones.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "core/image/TiledBitmap.h"
#include "tools/FloodFill.h"

#include <cstdint>
#include <exception>
#include <stdexcept>

template <class Depth>
class TFillContextOf {
 public:
  using Sample = typename Depth::Sample;
  static constexpr uint32_t kFull = Depth::k16Bit ? 32768 : 255;

  // The visited bitmap covers `bounds` with `tileSize`, all 0; both images
  // must cover the bounds. std::invalid_argument for a channel index outside
  // its image, or a source with fewer samples than the destination.
  TFillContextOf(IOfflineImage& source, TBufferImageOf<Depth>& destination, Sample fillValue,
                 const VRect& bounds, const VPoint& tileSize, int32_t sourceChannel = 0,
                 int32_t destinationChannel = 0)
      : fSource(source),
        fDestination(destination),
        fFillValue(fillValue),
        fDestinationChannel(destinationChannel),
        fSourceChannel(sourceChannel),
        fChannels(destination.channelCount),
        fVisited(bounds, tileSize, false) {
    if (sourceChannel < 0 || sourceChannel >= source.channelCount || destinationChannel < 0 ||
        destinationChannel >= destination.channelCount || source.channelCount < destination.channelCount)
      throw std::invalid_argument("fill channels");
    // Fillable samples lie in [low, low + span]: below full for a full
    // fill, above 0 for a clear one; one unsigned compare tests both.
    fLow = fillValue != 0 ? 0u : 1u;
    fSpan = fillValue != 0 ? kFull - 1 : uint32_t(Sample(~Sample(0))) - 1;
  }
  TFillContextOf(const TFillContextOf&) = delete;
  TFillContextOf& operator=(const TFillContextOf&) = delete;

  XRect GetBounds() const { return fVisited; }
  VPoint TileSize() const { return fVisited.TileSize(); }
  const ITiledBitmap& Visited() const { return fVisited; }

  void BeginTile(const VRect& tile) {
    VRect bitsRect = tile;
    VBitCursor bits;
    fVisited.LockBits(bits, bitsRect, true);
    try {
      fDestinationLock = Depth::Lock(fDestination, tile, true);
      try {
        fSourceLock = Depth::Lock(fSource, tile, true);
      } catch (...) {
        Depth::Unlock(fDestination, tile);
        throw;
      }
    } catch (...) {
      fVisited.UnlockBits(tile);
      throw;
    }
    fBits = TFillBitCursor::At(bits);
    fSourcePixel = static_cast<Sample*>(fSourceLock.data);
    fDestinationPixel = static_cast<Sample*>(fDestinationLock.data);
  }
  void EndTile(const VRect& tile) {
    std::exception_ptr failure;
    Release(tile, failure);
    if (failure) std::rethrow_exception(failure);
  }
  void AbortTile(const VRect& tile) noexcept {
    try {
      std::exception_ptr ignored;
      Release(tile, ignored);
    } catch (...) {
    }
  }

  bool Test() {
    if (fBits.TestAndSet()) return false;
    if (uint32_t(fSourcePixel[fSourceChannel]) - fLow > fSpan) return false;
    fDestinationPixel[fDestinationChannel] = fFillValue;
    for (int32_t c = 0; c < fChannels; ++c)
      fDestinationPixel[c] = Sample(fDestinationPixel[c] ^ fSourcePixel[c]);
    return true;
  }
  void Next() {
    fBits.Next();
    fSourcePixel += fSourceLock.columnStep;
    fDestinationPixel += fDestinationLock.columnStep;
  }
  void Previous() {
    fBits.Previous();
    fSourcePixel -= fSourceLock.columnStep;
    fDestinationPixel -= fDestinationLock.columnStep;
  }
  void Step(int32_t dv, int32_t dh) {
    fBits.Step(dv, dh);
    fSourcePixel += intptr_t(dv) * fSourceLock.rowStep + intptr_t(dh) * fSourceLock.columnStep;
    fDestinationPixel += intptr_t(dv) * fDestinationLock.rowStep + intptr_t(dh) * fDestinationLock.columnStep;
  }

 private:
  // Every unlock runs; the first failure is kept for the caller.
  void Release(const VRect& tile, std::exception_ptr& failure) {
    auto attempt = [&](auto&& step) {
      try {
        step();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    };
    attempt([&] { fVisited.UnlockBits(tile); });
    // Compacted after its unlock, so that no host buffer is freed while
    // locked; a tile that came out uniform gives its memory back.
    attempt([&] { Depth::Unlock(fDestination, tile); });
    attempt([&] { fDestination.Compact(tile); });
    attempt([&] { Depth::Unlock(fSource, tile); });
    fBits.Clear();
    fSourceLock = fDestinationLock = VPixelLock{nullptr, 0, 0};
    fSourcePixel = fDestinationPixel = nullptr;
  }

  IOfflineImage& fSource;
  TBufferImageOf<Depth>& fDestination;
  Sample fFillValue;
  int32_t fDestinationChannel;
  int32_t fSourceChannel;
  int32_t fChannels;  // samples of a destination pixel
  ITiledBitmap fVisited;
  uint32_t fLow = 0, fSpan = 0;
  TFillBitCursor fBits;
  VPixelLock fSourceLock{nullptr, 0, 0}, fDestinationLock{nullptr, 0, 0};
  Sample* fSourcePixel = nullptr;
  Sample* fDestinationPixel = nullptr;
};

using TFillContext = TFillContextOf<TDepthOps8>;
using TSFillContext = TFillContextOf<TDepthOps16>;
