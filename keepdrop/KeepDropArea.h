// The keep area and the drop area: the regions the highlighters paint. Each
// keeps one bit a pixel in a depth-1 host channel port of its own (the host
// holds the bitmap in its tiled storage), its boundary seeds in both orders,
// the listeners that redraw when it changes, and the caches of local colour
// maps (newest first, at most kMapCacheSize per depth), emptied by every write.
//
// Bit buffers are rows of 32-bit words in the layout of TBitBuffer; a
// position in one is a VBitCursor (word, bit 0..31, words per row). Area
// coordinates are the plug-in's own: the port is made over FilterRect and no
// document origin applies to it.
#pragma once

#include "core/host/ChannelImage.h"
#include "core/host/HostApi.h"
#include "core/image/BitBuffer.h"
#include "core/image/Geometry.h"
#include "core/image/RasterBuffer.h"
#include "keepdrop/KeepDropSeeds.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TKeepDropArea;

// Told synchronously, in attachment order, that bits changed inside a rectangle.
class TKeepDropAreaUI {
 public:
  virtual void AreaChanged(TKeepDropArea& area, const VRect& rect) = 0;

 protected:
  ~TKeepDropAreaUI() = default;
};

// How often a bit transfer the host answers with user-cancel is issued again
// before it gives up with XCancel: a host that keeps cancelling (Esc held, the
// host closing) must not hold the interface thread for ever.
constexpr int32_t kBitTransferAttempts = 16;

constexpr size_t kMapCacheSize = 8;

// The local colour spread's working grids, kept from map to map.
struct TLocalColourScratch;

class TKeepDropArea {
 public:
  // A new port of depth 1 over the rectangle, every bit 0.
  explicit TKeepDropArea(const VRect& rect);
  // Disposes the port; no listener is told.
  ~TKeepDropArea();
  TKeepDropArea(const TKeepDropArea&) = delete;
  TKeepDropArea& operator=(const TKeepDropArea&) = delete;

  const VRect& Bounds() const { return fBounds; }
  host::PIChannelPort Port() const { return fPort->Port(); }

  // The requested rectangle clipped to the port's data bounds (asked each
  // time) is read into / written from the buffer whose position `at` names
  // the requested rectangle's top-left pixel. Buffer pixels outside the
  // clipped part are not touched. Returns the clipped rectangle.
  VRect ReadBits(const VRect& rect, const VBitCursor& at) const;
  // The buffer's own bounds into its words.
  VRect ReadIntoBuffer(TBitBuffer& buffer) const;
  // Then brings the seeds up to date around the clipped rectangle.
  VRect WriteBits(const VRect& rect, const VBitCursor& at);

  // After the bits inside the rectangle changed: the seeds in the rectangle
  // grown by one pixel are found again, both map caches are emptied and the
  // listeners told of the grown rectangle. Nothing for an empty rectangle.
  // A failure leaves the seeds and caches as they were.
  void UpdateSeeds(const VRect& rect);

  // While a batch is open (they nest), WriteBits only gathers the bounding
  // box of what it wrote; the last EndSeedBatch finds the seeds once over
  // it. A write of many tiles then sorts and merges the seeds once rather
  // than once a tile. A box whose update failed stays gathered for the next
  // update, so the seeds catch up with the bits.
  void BeginSeedBatch() { ++fBatchDepth; }
  void EndSeedBatch();

  // Appends the listener (twice attached, twice told) and tells it alone of
  // the port's data bounds. RemoveListener detaches every attachment of it;
  // a listener that dies before its area must call it.
  void AddListener(TKeepDropAreaUI* listener);
  void RemoveListener(TKeepDropAreaUI* listener);
  void NotifyListeners(const VRect& rect);

  // The bits scaled into an 8-bit buffer for the view overlays: the buffer's
  // rectangle, in the scaling's destination coordinates. XCancel when the
  // host answers user-cancel. Returns what the host read.
  VRect ReadScaled(TRasterBuffer& destination, const host::PSScaling& scaling) const;

  const TKeepDropSeeds& Seeds() const { return fSeeds; }
  const std::vector<TKeepDropSeed>& SeedsByColumn() const { return fSeeds.byColumn; }
  const std::vector<TKeepDropSeed>& SeedsByRow() const { return fSeeds.byRow; }
  bool HasSeeds() const { return !fSeeds.byColumn.empty(); }
  // Some seed lies inside the rectangle. Without one, the rectangle's part
  // inside the area holds one value throughout (a 1 beside a 0 there would
  // be a seed), as far as every write has brought the seeds up to date.
  bool HasSeedsInside(const VRect& rect) const;

  // The local colour caches, newest first (kept by the local colour spread).
  std::deque<std::unique_ptr<TRasterBuffer>>& MapCache8() { return fCache8; }
  std::deque<std::unique_ptr<TSRasterBuffer>>& MapCache16() { return fCache16; }
  void EmptyMapCaches();
  // The grids the maps of this area are built in, made on first use.
  TLocalColourScratch& MapScratch();

 private:
  friend class TResetKeepDropAreaAction;

  VRect fBounds;
  std::unique_ptr<TChannelPort> fPort;
  TKeepDropSeeds fSeeds;
  std::vector<TKeepDropAreaUI*> fListeners;  // not owned
  std::deque<std::unique_ptr<TRasterBuffer>> fCache8;
  std::deque<std::unique_ptr<TSRasterBuffer>> fCache16;
  int32_t fBatchDepth = 0;
  XRect fPending;  // written, seeds not yet found; empty when none
  void UpdatePending(const XRect& more);
  std::unique_ptr<TLocalColourScratch> fScratch;
};

// A seed batch over one scope: Finish ends it with any failure passed on;
// left without Finish (an exception), it ends it and swallows the failure.
class TSeedBatch {
 public:
  explicit TSeedBatch(TKeepDropArea& area) : fArea(area) { fArea.BeginSeedBatch(); }
  ~TSeedBatch() {
    if (fOpen) try {
        fArea.EndSeedBatch();
      } catch (...) {
      }
  }
  TSeedBatch(const TSeedBatch&) = delete;
  TSeedBatch& operator=(const TSeedBatch&) = delete;
  void Finish() {
    fOpen = false;
    fArea.EndSeedBatch();
  }

 private:
  TKeepDropArea& fArea;
  bool fOpen = true;
};

// The two areas of the current run of the run time: built over the
// FilterRect of the first call and destroyed when the run time stops. Outside
// a run they throw std::logic_error.
TKeepDropArea& GetKeepArea();
TKeepDropArea& GetDropArea();
inline TKeepDropArea& GetArea(bool keep) { return keep ? GetKeepArea() : GetDropArea(); }

// Writes 0 into every bit of the port's data bounds, a tile of the port's
// grid at a time from one zeroed tile buffer.
void ClearBitPort(host::PIChannelPort port);

// The clipped rectangle and the buffer position moved to its top-left pixel;
// the bit index is reduced by floor division, so a clipped left edge that
// lies left of the position's bit moves the word pointer back. Exposed for
// the tests of the addressing.
VBitCursor BitCursorAt(const VBitCursor& at, const VRect& requested, const VRect& clipped);
