// The tiled flood fill: one 4-connected scan-line seed fill for every fill of
// the program, run one tile of the host's tile grid at a time. What crosses a
// tile's left or right edge waits as one flag per row (the edge masks), what
// crosses into the tile row above or below waits as spans (the pending
// spans). Only the tile in hand is locked, the visited bitmap allocates only
// the tiles the fill reaches, and progress and Esc are polled between tiles.
//
// The driver and the per-tile kernel are templates over the fill context, so
// that the pixel test inlines into the scans. A context provides:
//   XRect GetBounds() const;      the image bounds (its visited bitmap's)
//   VPoint TileSize() const;      the visited bitmap's tile size {v, h}
//   void BeginTile(const VRect& tile);
//       locks the visited bits, then the destination, then the other images,
//       each on the tile with allocation; when a lock fails it gives back
//       what it had locked and throws.
//   Cursor TileCursor();          its cursors at the locked tile's top-left
//   void EndTile(const VRect& tile);
//       unlocks the visited bits, then the destination (compacted), then the
//       other images, and clears its cursors. It unlocks everything even when
//       one unlock throws, and then lets that exception go on.
//   void AbortTile(const VRect& tile) noexcept;
//       the same when an exception leaves the tile; swallows what it meets.
// and its Cursor, a small value that moves all its cursors together:
//   bool Test();                  at the cursors: false when the pixel was
//       visited before or is not fillable (marking it visited either way),
//       else fills it and gives true
//   void Next(); void Previous(); one column right / left
//   void Step(int32_t dv, int32_t dh);  by a distance
//   int32_t FillRight(int32_t n), FillLeft(int32_t n);  optional, see ScanFillRight
// The kernel keeps the cursor in a local: the samples it writes are bytes,
// which may alias anything in memory, but never a local whose address stays
// unknown, so the cursor's pointers stay in registers through the scans.
#pragma once

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/image/BitBuffer.h"
#include "core/image/Geometry.h"

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

// One piece of waiting work.
struct TFillSpan {
  int32_t v;          // the row to scan
  int32_t h;          // the first column to test
  int32_t direction;  // +1 parent run in row v - 1, -1 in row v + 1, 0 a caller's seed,
                      // +2 / -2 a seed entering from the left / right neighbour tile
  int32_t end;        // exclusive end column of the parent run, or kSinglePointSeed
  friend bool operator==(const TFillSpan&, const TFillSpan&) = default;
};

// The run through (v, h), spreading both up and down.
constexpr int32_t kSinglePointSeed = INT32_MIN;

// Orders keys (v, h) by row band of tiles, then by column: keys of one band
// and one column are equivalent whatever their rows.
struct TTileOrder {
  int32_t tileHeight;

  bool Before(int32_t av, int32_t ah, int32_t bv, int32_t bh) const {
    if (av != bv) {
      const int32_t aBand = av / tileHeight, bBand = bv / tileHeight;
      if (aBand != bBand) return aBand < bBand;
    }
    return ah < bh;
  }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return Before(a.v, a.h, b.v, b.h);
  }
};

// Spans whose row lies outside the tile in hand; equivalent spans are all
// kept, a new one after those already there.
using TPendingSpans = std::multiset<TFillSpan, TTileOrder>;
// One flag (0 or 1) per row of a tile; flag i stands for row key.v + i.
// Bytes rather than packed bits, so that the masking and widening run as
// plain loops over a tile's rows on every visit.
using TEdgeMask = std::vector<uint8_t>;
// Keys are (top row of a tile, column of the receiving tile's edge).
using TEdgeMasks = std::multimap<VPoint, TEdgeMask, TTileOrder>;
// The tile's own spans, last in first out.
using TSpanStack = std::vector<TFillSpan>;

void InsertPendingSpan(TPendingSpans& pending, const TFillSpan& span);
TPendingSpans::iterator LowerBoundPendingSpan(TPendingSpans& pending, const TFillSpan& key);
TPendingSpans::iterator UpperBoundPendingSpan(TPendingSpans& pending, const TFillSpan& key);
// Looks only at the row: spans the kernel makes start inside the tile's
// columns. Rows inside the tile go on the stack, other rows inside the
// bounds to the pending spans; the rest are dropped.
inline void RouteFillSpan(const TFillSpan& span, const VRect& tile, TPendingSpans& pending, const VRect& bounds,
                          TSpanStack& stack) {
  if (span.v >= tile.top && span.v < tile.bottom)
    stack.push_back(span);
  else if (span.v >= bounds.top && span.v < bounds.bottom)
    InsertPendingSpan(pending, span);
}
// Every flag becomes the OR of itself and its two neighbours (none beyond the ends).
void DilateEdgeMask(TEdgeMask& mask);
// Clears the out-mask's flags that the in-mask has set; true when any is left.
bool MaskOutEdgeMask(TEdgeMask& out, const TEdgeMask& in);
// The grid cell holding the key (lines at multiples of the tile size from 0),
// clipped to the bounds.
XRect FillWorkTile(const VPoint& key, const VPoint& tileSize, const VRect& bounds);

// The visited bit of a pixel, for the contexts: a byte and the bit in it,
// since a bitmap row's pixels lie in its bytes in order, the first pixel of
// each byte in its most significant bit.
struct TFillBitCursor {
  uint8_t* byte = nullptr;
  int32_t bit = 0;  // 0..7, pixel 0 in the byte's top bit
  intptr_t rowBytes = 0;

  static TFillBitCursor At(const VBitCursor& c) {
    return {reinterpret_cast<uint8_t*>(c.word) + c.bit / 8, c.bit % 8, intptr_t(c.wordsPerRow) * 4};
  }
  // True when the bit was set already; sets it either way.
  bool TestAndSet() const {
    const uint8_t mask = uint8_t(0x80u >> bit);
    if (*byte & mask) return true;
    *byte = uint8_t(*byte | mask);
    return false;
  }
  bool Get() const { return (*byte & (0x80u >> bit)) != 0; }
  void Next() {
    if (++bit == 8) {
      bit = 0;
      ++byte;
    }
  }
  void Previous() {
    if (--bit < 0) {
      bit = 7;
      --byte;
    }
  }
  // Arithmetic shift and mask floor the bit position for moves to the left.
  void Step(int32_t dv, int32_t dh) {
    const int32_t b = bit + dh;
    byte += intptr_t(b >> 3) + intptr_t(dv) * rowBytes;
    bit = b & 7;
  }
  void Clear() { *this = TFillBitCursor(); }
};

// Tests up to `count` pixels one after another to the right (left) of the
// cursor's, stopping after the first that fails; the cursor ends at the last
// pixel tested. Gives the number that passed. A cursor with FillRight and
// FillLeft of its own does the same in one call, which can keep a run's
// visited bits in a register instead of storing and reloading a byte a pixel.
template <class Cursor>
int32_t ScanFillRight(Cursor& cursor, int32_t count) {
  if constexpr (requires { cursor.FillRight(count); }) {
    return cursor.FillRight(count);
  } else {
    int32_t passed = 0;
    for (; passed < count; ++passed) {
      cursor.Next();
      if (!cursor.Test()) break;
    }
    return passed;
  }
}
template <class Cursor>
int32_t ScanFillLeft(Cursor& cursor, int32_t count) {
  if constexpr (requires { cursor.FillLeft(count); }) {
    return cursor.FillLeft(count);
  } else {
    int32_t passed = 0;
    for (; passed < count; ++passed) {
      cursor.Previous();
      if (!cursor.Test()) break;
    }
    return passed;
  }
}

// Runs until the stack is empty: fills the runs that the tile's spans reach,
// routes the follow-up spans and flags the rows at which a run reaches the
// tile's left or right column (flag index = row - tile.top). The cursor
// stands at the tile's top-left pixel before and after every span, and never
// leaves the tile.
template <class Context>
void FillTileSpans(Context& context, TSpanStack& stack, const VRect& tile, TPendingSpans& pending,
                   TEdgeMask& leftOut, TEdgeMask& rightOut) {
  const XRect bounds = context.GetBounds();
  auto cursor = context.TileCursor();
  while (!stack.empty()) {
    const TFillSpan span = stack.back();
    stack.pop_back();
    const int32_t v = span.v;
    int32_t end = span.end;
    // Only -1 turns the scan upwards; +1, 0 and the neighbour seeds go down.
    const int32_t forward = span.direction == -1 ? -1 : 1;
    cursor.Step(v - tile.top, span.h - tile.left);
    int32_t at = span.h;  // the cursors' column
    auto seek = [&](int32_t column) __attribute__((always_inline)) {
      if (column == at + 1)
        cursor.Next();
      else if (column == at - 1)
        cursor.Previous();
      else if (column != at)
        cursor.Step(0, column - at);
      at = column;
    };
    auto route = [&](int32_t row, int32_t h, int32_t direction, int32_t parentEnd) {
      RouteFillSpan(TFillSpan{row, h, direction, parentEnd}, tile, pending, bounds, stack);
    };
    int32_t runEnd = kSinglePointSeed;
    // Fills rightwards from a filled pixel `from` of the run that starts at
    // `first`; gives the run's exclusive end.
    auto scanRight = [&](int32_t first, int32_t from) __attribute__((always_inline)) {
      seek(from);
      const int32_t count = tile.right - 1 - from;
      const int32_t passed = ScanFillRight(cursor, count);
      at = from + passed + (passed < count ? 1 : 0);
      const int32_t x = from + 1 + passed;
      if (x == tile.right) rightOut[size_t(v - tile.top)] = 1;
      runEnd = x;
      route(v + forward, first, forward, x);
      return x;
    };

    int32_t x = span.h;
    if (cursor.Test()) {
      const int32_t leftCount = span.h - tile.left;
      const int32_t passed = ScanFillLeft(cursor, leftCount);
      at = span.h - passed - (passed < leftCount ? 1 : 0);
      const int32_t first = span.h - passed;
      if (first == tile.left) leftOut[size_t(v - tile.top)] = 1;
      if (end == kSinglePointSeed)
        end = first - 1;  // so the right leak below sends the whole run back
      else if (first < span.h - 1)
        route(v - forward, first, -forward, span.h - 1);
      x = scanRight(first, span.h);
    }
    // The rest of the parent's columns: runs that start further right. The
    // pixel that stopped a run was tested already.
    for (++x; x < end; ++x) {
      seek(x);
      if (cursor.Test()) x = scanRight(x, x);
    }
    // Column `end` of the parent row stopped the parent's scan: left out.
    if (runEnd > end + 1) route(v - forward, end + 1, -forward, runEnd);
    cursor.Step(tile.top - v, tile.left - at);
  }
}

// Fills every pixel 4-connected to a seed through fillable pixels, each
// written once. Seeds lie inside the context's bounds (not checked); the
// context comes with a fresh visited bitmap and nothing locked. XCancel when
// a poll between tiles finds Esc, std::bad_alloc when memory runs out: the
// tile in hand is unlocked and the progress bar closed before either leaves,
// and what was written stays in the context's destination.
template <class Context>
void TiledFloodFill(const VPoint* first, const VPoint* last, Context& context, int32_t progressKind) {
  if (first == last) return;
  TProgressWindowScope closeBar;
  TProgress progress = StartProgress(progressKind, 0, 0, true);
  const VPoint tileSize = context.TileSize();
  const XRect bounds = context.GetBounds();
  const TTileOrder order{tileSize.v};
  const size_t flags = size_t(tileSize.v);

  TPendingSpans pending(order);
  for (const VPoint* seed = first; seed != last; ++seed)
    InsertPendingSpan(pending, TFillSpan{seed->v, seed->h, 0, kSinglePointSeed});
  TEdgeMasks edges(order);
  TSpanStack stack;
  TEdgeMask leftIn, rightIn, leftOut, rightOut;

  // The first entry's flags when it has exactly this key.
  auto take = [&](int32_t v, int32_t h, TEdgeMask& mask) {
    if (!edges.empty() && edges.begin()->first == VPoint{v, h}) {
      mask = std::move(edges.begin()->second);
      edges.erase(edges.begin());
      return true;
    }
    mask.assign(flags, 0);
    return false;
  };
  auto seedRows = [&](const XRect& t, const TEdgeMask& mask, int32_t h, int32_t direction) {
    for (int32_t r = t.top; r < t.bottom; ++r)
      if (mask[size_t(r - t.top)]) stack.push_back(TFillSpan{r, h, direction, kSinglePointSeed});
  };

  for (;;) {
    VPoint key;
    if (!edges.empty())
      key = edges.begin()->first;
    else if (!pending.empty())
      key = VPoint{pending.begin()->v, pending.begin()->h};
    else
      break;
    const XRect tile = FillWorkTile(key, tileSize, bounds);
    stack.clear();
    leftOut.assign(flags, 0);
    if (take(tile.top, tile.left, leftIn)) {
      seedRows(tile, leftIn, tile.left, 2);
      DilateEdgeMask(leftIn);
    }
    if (take(tile.top, tile.right - 1, rightIn)) {
      seedRows(tile, rightIn, tile.right - 1, -2);
      DilateEdgeMask(rightIn);
    }
    // What an earlier visit left for the right neighbour grows on.
    take(tile.top, tile.right, rightOut);
    const auto from = LowerBoundPendingSpan(pending, TFillSpan{tile.top, tile.left, 0, 0});
    const auto to = UpperBoundPendingSpan(pending, TFillSpan{tile.top, tile.right - 1, 0, 0});
    stack.insert(stack.end(), from, to);
    pending.erase(from, to);

    context.BeginTile(tile);
    try {
      FillTileSpans(context, stack, tile, pending, leftOut, rightOut);
    } catch (...) {
      context.AbortTile(tile);
      throw;
    }
    context.EndTile(tile);

    // With tiles one column wide a left and a right in-mask have the same
    // key, so either may have come from either side: masking by them could
    // drop flags the neighbour never saw. Unmasked flags only cost visits.
    if (tileSize.h == 1) {
      leftIn.assign(flags, 0);
      rightIn.assign(flags, 0);
    }
    if (tile.right < bounds.right && MaskOutEdgeMask(rightOut, rightIn))
      edges.emplace(VPoint{tile.top, tile.right}, std::move(rightOut));
    if (tile.left - 1 >= bounds.left && MaskOutEdgeMask(leftOut, leftIn))
      edges.emplace(VPoint{tile.top, tile.left - 1}, std::move(leftOut));
    if (!PollProgress(progress, 0)) throw XCancel();
  }
}
