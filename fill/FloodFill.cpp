/*
 * Holds the parts of the tiled fill that need no context type: access to the ordered spans,
 * arithmetic on edge flags, and the tile rectangle for a key.
 */
#include "fill/FloodFill.h"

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
  for (size_t i = n - 1; i > 0; --i) mask[i] = uint8_t(mask[i] | mask[i - 1]);
  // Each pass reads a neighbour it has not yet changed, so a flag cannot smear on: 00100 becomes
  // 00110, then 01110.
  for (size_t i = 0; i + 1 < n; ++i) mask[i] = uint8_t(mask[i] | mask[i + 1]);
}

bool MaskOutEdgeMask(TEdgeMask& out, const TEdgeMask& in) {
  const size_t n = out.size() < in.size() ? out.size() : in.size();
  uint8_t any = 0;
  for (size_t i = 0; i < n; ++i) {
    out[i] = uint8_t(out[i] & ~in[i]);
    any = uint8_t(any | out[i]);
  }
  for (size_t i = n; i < out.size(); ++i) any = uint8_t(any | out[i]);
  return any != 0;
}

XRect FillWorkTile(const VPoint& key, const VPoint& tileSize, const VRect& bounds) {
  // For row 300 and tiles 128 high, top is 300 - 44 = 256.
  const int32_t top = key.v - key.v % tileSize.v, left = key.h - key.h % tileSize.h;
  return IntersectRects(VRect{top, left, top + tileSize.v, left + tileSize.h}, bounds);
}
