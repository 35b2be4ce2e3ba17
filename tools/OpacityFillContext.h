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
#include "fill/FloodFill.h"
#include "tools/OpacityFillRecord.h"

#include <cstdint>
#include <exception>
#include <stdexcept>

template <class Depth>
class TFillContextOf : public TOpacityFillRecordOf<Depth> {
 public:
  using Sample = typename Depth::Sample;
  static constexpr uint32_t kFull = Depth::k16Bit ? 32768 : 255;

  // The visited bitmap covers `bounds` with `tileSize`, all 0; both images
  // must cover the bounds. std::invalid_argument for a channel index outside
  // its image, or a source with fewer samples than the destination.
  TFillContextOf(IOfflineImage& source, TBufferImageOf<Depth>& destination, Sample fillValue,
                 const VRect& bounds, const VPoint& tileSize, int32_t sourceChannel = 0,
                 int32_t destinationChannel = 0)
      : TOpacityFillRecordOf<Depth>(source, destination, fillValue, destinationChannel),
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
      this->destinationCursor = Depth::Lock(*this->destination, tile, true);
      try {
        this->sourceCursor = Depth::Lock(*this->source, tile, true);
      } catch (...) {
        Depth::Unlock(*this->destination, tile);
        throw;
      }
    } catch (...) {
      fVisited.UnlockBits(tile);
      throw;
    }
    fBits = TFillBitCursor::At(bits);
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

  struct Cursor {
    TFillBitCursor bits;
    Sample* source;
    Sample* destination;
    intptr_t sourceColumn, sourceRow, destinationColumn, destinationRow;
    int32_t sourceChannel, destinationChannel, channels;
    uint32_t low, span;
    Sample fill;

    bool Test() {
      if (bits.TestAndSet()) return false;
      if (uint32_t(source[sourceChannel]) - low > span) return false;
      if (channels == 1)
        destination[0] = Sample(fill ^ source[0]);
      else
        Write();
      return true;
    }
    // The run scans with the visited byte held in a register, stored when
    // the scan leaves it rather than once a pixel, and everything else the
    // loop needs in locals of its own. Direction +1 or -1.
    template <int32_t kDirection>
    int32_t FillRun(int32_t count) {
      uint8_t* byte = bits.byte;
      int32_t bit = bits.bit;
      uint32_t visited = *byte;
      Sample* s = source;
      Sample* d = destination;
      const intptr_t sStep = kDirection * sourceColumn, dStep = kDirection * destinationColumn;
      const int32_t channel = sourceChannel;
      const uint32_t lowest = low, width = span;
      const Sample value = fill;
      const bool single = channels == 1;
      int32_t passed = 0;
      if (single && channel == 0 && sStep == kDirection && dStep == kDirection) {
        // One-channel images: one index for both, each sample read once.
        intptr_t k = 0;
        constexpr int32_t kLastBit = kDirection > 0 ? 7 : 0;
        for (; passed < count; ++passed) {
          // A whole fresh byte of visited bits ahead whose 8 pixels all
          // join: filled in one go.
          while (bit == kLastBit && count - passed >= 8 && byte[kDirection] == 0) {
            bool all = true;
            for (int32_t i = 1; i <= 8; ++i) all &= uint32_t(s[k + i * kDirection]) - lowest <= width;
            if (!all) break;
            for (int32_t i = 1; i <= 8; ++i) d[k + i * kDirection] = Sample(value ^ s[k + i * kDirection]);
            *byte = uint8_t(visited);
            byte += kDirection;
            visited = 0xFF;
            k += 8 * kDirection;
            passed += 8;
          }
          if (passed == count) break;
          bit += kDirection;
          if (bit == (kDirection > 0 ? 8 : -1)) {
            *byte = uint8_t(visited);
            byte += kDirection;
            visited = *byte;
            bit = kDirection > 0 ? 0 : 7;
          }
          k += kDirection;
          const uint32_t mask = 0x80u >> bit;
          if (visited & mask) break;
          visited |= mask;
          const uint32_t sample = s[k];
          if (sample - lowest > width) break;
          d[k] = Sample(value ^ sample);
        }
        s += k;
        d += k;
        count = 0;  // done: the general loop below does not run
      }
      for (; passed < count; ++passed) {
        bit += kDirection;
        if (bit == (kDirection > 0 ? 8 : -1)) {
          *byte = uint8_t(visited);
          byte += kDirection;
          visited = *byte;
          bit = kDirection > 0 ? 0 : 7;
        }
        s += sStep;
        d += dStep;
        const uint32_t mask = 0x80u >> bit;
        if (visited & mask) break;
        visited |= mask;
        if (uint32_t(s[channel]) - lowest > width) break;
        if (single) {
          d[0] = Sample(value ^ s[0]);
        } else {
          source = s;
          destination = d;
          Write();
        }
      }
      *byte = uint8_t(visited);
      bits.byte = byte;
      bits.bit = bit;
      source = s;
      destination = d;
      return passed;
    }
    int32_t FillRight(int32_t count) { return FillRun<1>(count); }
    int32_t FillLeft(int32_t count) { return FillRun<-1>(count); }
    // Fill value at its channel, then XOR of the whole pixel with the source.
    void Write() {
      destination[destinationChannel] = fill;
      for (int32_t c = 0; c < channels; ++c) destination[c] = Sample(destination[c] ^ source[c]);
    }
    void Next() {
      bits.Next();
      source += sourceColumn;
      destination += destinationColumn;
    }
    void Previous() {
      bits.Previous();
      source -= sourceColumn;
      destination -= destinationColumn;
    }
    void Step(int32_t dv, int32_t dh) {
      bits.Step(dv, dh);
      source += intptr_t(dv) * sourceRow + intptr_t(dh) * sourceColumn;
      destination += intptr_t(dv) * destinationRow + intptr_t(dh) * destinationColumn;
    }
  };
  Cursor TileCursor() const {
    return {fBits,
            static_cast<Sample*>(this->sourceCursor.data),
            static_cast<Sample*>(this->destinationCursor.data),
            this->sourceCursor.columnStep,
            this->sourceCursor.rowStep,
            this->destinationCursor.columnStep,
            this->destinationCursor.rowStep,
            fSourceChannel,
            this->destinationChannel,
            fChannels,
            fLow,
            fSpan,
            this->fillValue};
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
    attempt([&] { Depth::Unlock(*this->destination, tile); });
    attempt([&] { this->destination->Compact(tile); });
    attempt([&] { Depth::Unlock(*this->source, tile); });
    fBits.Clear();
    this->sourceCursor = this->destinationCursor = VPixelLock{nullptr, 0, 0};
  }

  int32_t fSourceChannel;
  int32_t fChannels;  // samples of a destination pixel
  ITiledBitmap fVisited;
  uint32_t fLow = 0, fSpan = 0;
  TFillBitCursor fBits;
};

using TFillContext = TFillContextOf<TDepthOps8>;
using TSFillContext = TFillContextOf<TDepthOps16>;
