/*
 * Span-set, edge-flag and tile-rectangle helpers for a flood fill that works tile by tile.
 */
#include "tools/FloodFill.h"

void InsertPendingSpan(TPendingSpans& pending, const TFillSpan& span) { pending.insert(span); }

TPendingSpans::iterator LowerBoundPendingSpan(TPendingSpans& pending, const TFillSpan& key) {
  return pending.lower_bound(key);
}

TPendingSpans::iterator UpperBoundPendingSpan(TPendingSpans& pending, const TFillSpan& key) {
  return pending.upper_bound(key);
}

void DilateEdgeMask(TEdgeMask& mask) {
  const size_t n = mask.size();
  if (n < 2) return;
  // Down a row, then up a row over that result: each flag ends as the OR of
  // itself and both neighbours.
  for (size_t i = n - 1; i > 0; --i)
    if (mask[i - 1]) mask[i] = true;
  // Going upwards reads each neighbour before it is altered, so a flag spreads one place only:
  // 0100 becomes 0110, then 1110.
  for (size_t i = 0; i + 1 < n; ++i)
    if (mask[i + 1]) mask[i] = true;
}

bool MaskOutEdgeMask(TEdgeMask& out, const TEdgeMask& in) {
  bool any = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i < in.size() && in[i]) out[i] = false;
    any = any || out[i];
  }
  return any;
}

XRect FillWorkTile(const VPoint& key, const VPoint& tileSize, const VRect& bounds) {
  // Rounds the key down to its tile's corner: v = 130 with tiles of 64 gives rows 128 to 192, cut
  // to 150 if the bounds end there.
  const int32_t top = key.v - key.v % tileSize.v, left = key.h - key.h % tileSize.h;
  return IntersectRects(VRect{top, left, top + tileSize.v, left + tileSize.h}, bounds);
}
