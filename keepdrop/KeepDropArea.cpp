#include "keepdrop/KeepDropArea.h"

#include "base/Exceptions.h"
#include "base/HostErrors.h"
#include "base/RunTime.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/HostSuites.h"
#include "core/host/PlugIn.h"
#include "core/image/AreaIterator.h"
#include "keepdrop/LocalColour.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Floor division, also for negative bit positions.
int32_t FloorDiv(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

host::PixelMemoryDesc BitMemory(const VBitCursor& at) {
  return {at.word, at.wordsPerRow * 32, 1, at.bit, 1};
}

// The host may answer a transfer with user-cancel while it is busy; the same
// call goes again, a bounded number of times.
template <class Call>
void RetryWhileCancelled(Call call) {
  for (int32_t attempt = 1;; ++attempt) {
    try {
      call();
      return;
    } catch (const suites::user_canceled&) {
      if (attempt >= kBitTransferAttempts) throw XCancel();
    }
  }
}

VRect Grown(const VRect& r, int32_t by) {
  return {r.top - by, r.left - by, r.bottom + by, r.right + by};
}

}  // namespace

VBitCursor BitCursorAt(const VBitCursor& at, const VRect& requested, const VRect& clipped) {
  const int32_t bit = at.bit + (clipped.left - requested.left);
  const intptr_t words = intptr_t(FloorDiv(bit, 32)) +
                         intptr_t(clipped.top - requested.top) * at.wordsPerRow;
  // Through integers: the moved position may lie before the buffer's first
  // word while only the clipped part is ever touched.
  uint32_t* word = static_cast<uint32_t*>(
      OffsetPointer(at.word, words * intptr_t(sizeof(uint32_t))));
  return {word, bit - FloorDiv(bit, 32) * 32, at.wordsPerRow};
}

// ---------------------------------------------------------------------------

TKeepDropArea::TKeepDropArea(const VRect& rect)
    : fBounds(rect), fPort(std::make_unique<TChannelPort>(rect)) {
  ClearBitPort(fPort->Port());
}

TKeepDropArea::~TKeepDropArea() = default;

TLocalColourScratch& TKeepDropArea::MapScratch() {
  if (!fScratch) fScratch = std::make_unique<TLocalColourScratch>();
  return *fScratch;
}

VRect TKeepDropArea::ReadBits(const VRect& rect, const VBitCursor& at) const {
  const XRect clipped = IntersectRects(rect, GetPortDataBounds(Port()));
  if (clipped.IsEmpty()) return clipped;
  const host::PixelMemoryDesc memory = BitMemory(BitCursorAt(at, rect, clipped));
  RetryWhileCancelled([&] { ReadPortPixels(Port(), clipped, memory); });
  return clipped;
}

bool TKeepDropArea::HasSeedsInside(const VRect& rect) const {
  const std::vector<TKeepDropSeed>& seeds = fSeeds.byRow;
  auto first = [&](auto from, int32_t v) {
    return std::lower_bound(from, seeds.end(), TKeepDropSeed{{0, 0, 0, 0}, v, rect.left}, &SeedBeforeByRow);
  };
  // Row by row of the seeds, each row entered at the rectangle's left edge.
  auto it = seeds.begin();
  for (int32_t v = rect.top;;) {
    it = first(it, v);
    if (it == seeds.end() || it->v >= rect.bottom) return false;
    if (it->v > v) {
      v = it->v;  // the next row with seeds, entered again at the left edge
    } else {
      if (it->h < rect.right) return true;
      ++v;
    }
  }
}

VRect TKeepDropArea::ReadIntoBuffer(TBitBuffer& buffer) const {
  const XRect& b = buffer.Bounds();
  if (b.IsEmpty()) return IntersectRects(b, GetPortDataBounds(Port()));
  return ReadBits(b, {buffer.Words(), 0, int32_t(buffer.WordCount() / uint32_t(b.Height()))});
}

VRect TKeepDropArea::WriteBits(const VRect& rect, const VBitCursor& at) {
  const XRect clipped = IntersectRects(rect, GetPortDataBounds(Port()));
  if (!clipped.IsEmpty()) {
    const host::PixelMemoryDesc memory = BitMemory(BitCursorAt(at, rect, clipped));
    RetryWhileCancelled([&] { WritePortPixels(Port(), clipped, memory); });
  }
  UpdatePending(clipped);
  return clipped;
}

void TKeepDropArea::UpdatePending(const XRect& more) {
  if (!more.IsEmpty()) {
    if (fPending.IsEmpty())
      fPending = more;
    else
      UnionRect(fPending, more);
  }
  if (fBatchDepth > 0 || fPending.IsEmpty()) return;
  UpdateSeeds(fPending);
  fPending = XRect();
}

void TKeepDropArea::EndSeedBatch() {
  if (fBatchDepth > 0) --fBatchDepth;
  UpdatePending(XRect());
}

namespace {

// The seeds among the pixels of `piece`: bits 1 with a 4-neighbour 0. `bits`
// covers the piece grown by one pixel, with 1s outside the data bounds.
// `colour` addresses the top-left pixel of `locked`, the part of the piece
// the image could lock; pixels outside it (an image smaller than the area)
// get colour 0.
template <class Sample>
void CollectSeeds(const TBitBuffer& bits, const XRect& piece, const VPixelLock& colour,
                  const XRect& locked, int32_t channels, std::vector<TKeepDropSeed>& out) {
  const XRect& b = bits.Bounds();
  const int32_t wordsPerRow = int32_t(bits.WordCount() / uint32_t(b.Height()));
  // 32 pixels at a time: a word with its bytes swapped holds the row's
  // pixels from its top bit down, so the left and right neighbours are the
  // word shifted by one with a bit of the word beside it. Words outside the
  // row read 0; they only reach pixels of the one-pixel rim, never the piece.
  auto word = [&](int32_t v, int32_t w) -> uint32_t {
    if (w < 0 || w >= wordsPerRow) return 0;
    return __builtin_bswap32(bits.Words()[intptr_t(v - b.top) * wordsPerRow + w]);
  };
  const int32_t x0 = piece.left - b.left, x1 = piece.right - b.left;  // the piece's bit columns
  for (int32_t v = piece.top; v < piece.bottom; ++v)
    for (int32_t w = x0 / 32; w <= (x1 - 1) / 32; ++w) {
      const uint32_t centre = word(v, w);
      if (centre == 0) continue;
      const uint32_t left = (centre >> 1) | (word(v, w - 1) << 31);
      const uint32_t right = (centre << 1) | (word(v, w + 1) >> 31);
      uint32_t seeds = centre & ~(left & right & word(v - 1, w) & word(v + 1, w));
      const int32_t lo = std::max(x0 - 32 * w, 0), hi = std::min(x1 - 32 * w, 32);
      seeds &= (~uint32_t(0) >> lo) & (hi == 32 ? ~uint32_t(0) : ~(~uint32_t(0) >> hi));
      while (seeds != 0) {
        const int32_t i = __builtin_clz(seeds);
        seeds &= ~(uint32_t(0x80000000u) >> i);
        const int32_t h = b.left + 32 * w + i;
        TKeepDropSeed s{{0, 0, 0, 0}, v, h};
        if (locked.top <= v && v < locked.bottom && locked.left <= h && h < locked.right) {
          const Sample* p = static_cast<const Sample*>(colour.data) +
                            intptr_t(v - locked.top) * colour.rowStep +
                            intptr_t(h - locked.left) * colour.columnStep;
          for (int32_t c = 0; c < channels && c < 4; ++c) s.colour[c] = p[c];
        }
        out.push_back(s);
      }
    }
}

}  // namespace

void TKeepDropArea::UpdateSeeds(const VRect& rect) {
  if (IsEmptyRect(rect)) return;
  const XRect g = IntersectRects(Grown(rect, 1), GetPortDataBounds(Port()));
  if (g.IsEmpty()) return;

  // Ones first: pixels outside the data bounds read as highlighted, so the
  // document's edge makes no seeds.
  TBitBuffer bits(Grown(g, 1), true);
  ReadIntoBuffer(bits);

  std::vector<TKeepDropSeed> fresh;
  TInColourHostImage image;
  const bool deep = Is16Bit();
  const int32_t channels = DocumentChannelCount;
  ITileRectIterator pieces(g, image.TileSize());
  while (pieces.Next()) {
    const XRect piece = pieces;
    VRect locked = piece;
    VPixelLock lock{nullptr, 0, 0};
    if (deep) {
      image.Lock16(lock, locked, false);
      CollectSeeds<uint16_t>(bits, piece, lock, locked, channels, fresh);
      image.Unlock16(locked);
    } else {
      image.Lock8(lock, locked, false);
      CollectSeeds<uint8_t>(bits, piece, lock, locked, channels, fresh);
      image.Unlock8(locked);
    }
  }

  ReplaceSeedsInside(fSeeds, g, std::move(fresh));
  EmptyMapCaches();
  NotifyListeners(g);
}

void TKeepDropArea::EmptyMapCaches() {
  fCache8.clear();
  fCache16.clear();
}

void TKeepDropArea::AddListener(TKeepDropAreaUI* listener) {
  if (!listener) throw std::invalid_argument("a keep/drop area listener must not be null");
  fListeners.push_back(listener);
  listener->AreaChanged(*this, GetPortDataBounds(Port()));
}

void TKeepDropArea::RemoveListener(TKeepDropAreaUI* listener) {
  fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}

void TKeepDropArea::NotifyListeners(const VRect& rect) {
  // A listener may detach itself or another one while it is told: each is
  // looked up again before its turn, so none that left is called.
  const std::vector<TKeepDropAreaUI*> listeners = fListeners;
  for (size_t i = 0; i < listeners.size(); ++i) {
    const size_t attached = size_t(std::count(fListeners.begin(), fListeners.end(), listeners[i]));
    const size_t before = size_t(std::count(listeners.begin(), listeners.begin() + intptr_t(i), listeners[i]));
    if (before < attached) listeners[i]->AreaChanged(*this, rect);
  }
}

VRect TKeepDropArea::ReadScaled(TRasterBuffer& destination, const host::PSScaling& scaling) const {
  VRect rect = destination.Bounds();
  const VPixelLock& lock = destination.Lock();
  const host::PixelMemoryDesc memory{lock.data, lock.rowStep * 8, lock.columnStep * 8, 0, 8};
  try {
    ReadScaledPortPixels(Port(), rect, scaling, memory);
  } catch (const suites::user_canceled&) {
    throw XCancel();
  }
  return rect;
}

// ---------------------------------------------------------------------------

namespace {

TKeepDropArea* gKeepArea = nullptr;
TKeepDropArea* gDropArea = nullptr;

TKeepDropArea& AreaOfThisRun(TKeepDropArea*& area) {
  if (!area) {
    if (!TRunTime::Started()) throw std::logic_error("a keep/drop area is used outside a run");
    auto made = std::make_unique<TKeepDropArea>(FilterRect);
    TKeepDropArea** slot = &area;
    TRunTime::AtStop([slot] {
      delete *slot;
      *slot = nullptr;
    });
    area = made.release();
  }
  return *area;
}

}  // namespace

TKeepDropArea& GetKeepArea() { return AreaOfThisRun(gKeepArea); }
TKeepDropArea& GetDropArea() { return AreaOfThisRun(gDropArea); }

void ClearBitPort(host::PIChannelPort port) {
  const XRect bounds = GetPortDataBounds(port);
  const VPoint tile = GetPortTileSize(port, 0);
  if (bounds.IsEmpty()) return;
  // The buffer covers the largest piece the iterator makes: its grid rule
  // (a size of 0 or less is one tile over everything), cut to the bounds so a
  // host with huge tiles does not make us allocate for pixels that do not exist.
  const int32_t rows = std::min(TileGridSize(tile.v), bounds.Height());
  const int32_t columns = std::min(TileGridSize(tile.h), bounds.Width());
  TBitBuffer zero({0, 0, rows, columns}, false);
  const VBitCursor at{zero.Words(), 0, WordsPerRow(columns)};
  ITileRectIterator pieces(bounds, tile);
  while (pieces.Next()) {
    const XRect piece = pieces;
    RetryWhileCancelled([&] { WritePortPixels(port, piece, BitMemory(at)); });
  }
}
