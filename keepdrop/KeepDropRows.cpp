/*
 * Keeps a row store in step with a list of sets and turns client points into insertion places.
 * Insertions look up the row of whatever follows the new entry or set, so the list must already
 * hold the new item while the store does not yet. Hit testing goes from a point to a row, from the
 * row's item to its set and entry, and from there to a band whose middle decides between before
 * and after. The functions keep no state of their own; the caller supplies the rows and geometry.
 */
#include "keepdrop/KeepDropRows.h"

#include <algorithm>
#include <iterator>

int32_t RowOfSet(const IKeepDropRowStore& rows, TKeepDropSetList::iterator set) {
  for (int32_t i = 0, n = rows.RowCount(); i < n; ++i)
    if (const TKeepDropColourIterator* item = rows.RowItem(i); item && item->NamesEntry() && item->Set() == set)
      return i;
  return -1;
}

int32_t RowOfColour(const IKeepDropRowStore& rows, const TKeepDropColourIterator& colour) {
  for (int32_t i = 0, n = rows.RowCount(); i < n; ++i)
    if (const TKeepDropColourIterator* item = rows.RowItem(i); item && *item == colour) return i;
  return -1;
}

void InsertColourRow(IKeepDropRowStore& rows, TKeepDropList& list, const TKeepDropColourIterator& colour) {
  if (!colour.NamesEntry()) return;
  int32_t before = -1;
  auto next = std::next(colour.Entry());
  if (next != colour.Set()->colours.end()) {
    before = RowOfColour(rows, list.At(colour.Set(), next));
  } else if (auto nextSet = std::next(colour.Set()); nextSet != list.SetsEnd()) {
    before = RowOfSet(rows, nextSet);
  }
  rows.InsertRow(before, colour);
}

void InsertSetRows(IKeepDropRowStore& rows, TKeepDropList& list, TKeepDropSetList::iterator set) {
  if (set == list.SetsEnd()) return;
  auto nextSet = std::next(set);
  int32_t before = nextSet == list.SetsEnd() ? -1 : RowOfSet(rows, nextSet);
  for (auto entry = set->colours.begin(); entry != set->colours.end(); ++entry) {
    rows.InsertRow(before, list.At(set, entry));
    // Each insertion pushes the next set's first row down by one, so stepping along keeps the
    // entries in order: with before = 4, three entries land in rows 4, 5 and 6. At -1 every entry
    // is appended instead.
    if (before >= 0) ++before;
  }
}

void RemoveColourRow(IKeepDropRowStore& rows, const TKeepDropColourIterator& colour) {
  if (int32_t row = RowOfColour(rows, colour); row >= 0) rows.DeleteRow(row);
}

void RemoveSetRows(IKeepDropRowStore& rows, TKeepDropSetList::iterator set) {
  // Runs from the end because a deletion renumbers only the rows after it, which have been visited
  // already.
  for (int32_t i = rows.RowCount() - 1; i >= 0; --i)
    if (const TKeepDropColourIterator* item = rows.RowItem(i); item && item->NamesEntry() && item->Set() == set)
      rows.DeleteRow(i);
}

TRowRect SetCellRect(const IKeepDropRowStore& rows, const TRowGeometry& g, TKeepDropSetList::iterator set) {
  const int32_t first = RowOfSet(rows, set);
  if (first < 0) return {};
  const int32_t top = g.RowTop(first);
  // The height comes from the set's entry count, not from its rows, so it relies on the set's rows
  // being adjacent and complete. The top is negative when the set begins above the first row
  // shown.
  return {0, top, g.setCellWidth, top + g.rowHeight * int32_t(set->colours.size())};
}

int32_t RowAtPoint(const IKeepDropRowStore& rows, const TRowGeometry& g, int32_t y) {
  // Division truncates toward zero, so without this test a y just above the client area would hit
  // the top row.
  if (y < 0 || g.rowHeight <= 0) return -1;
  const int32_t row = g.topRow + y / g.rowHeight;
  return row < rows.RowCount() ? row : -1;
}

bool ComputeDropPosition(const IKeepDropRowStore& rows, const TRowGeometry& g, bool asSet, int32_t x,
                         int32_t y, TDropPosition& p) {
  const int32_t count = rows.RowCount();
  if (count <= 0 || g.rowHeight <= 0) return false;
  int32_t row = RowAtPoint(rows, g, y);
  bool outside = false;
  if (row < 0) {
    // Above the first row shown counts as on it; below the last, outside.
    row = y < 0 ? std::min(g.topRow, count - 1) : count - 1;
    outside = y >= 0;
  }
  const TKeepDropColourIterator* item = rows.RowItem(row);
  // Every false return comes before the first write to p, which then keeps its old contents.
  if (!item || !item->NamesEntry()) return false;
  p.set = item->Set();
  p.colour = item->Entry();
  TRowRect band;
  if (!asSet && !outside && x >= g.setCellWidth) {
    p.asNewSet = false;
    band = {g.setCellWidth, g.RowTop(row), g.clientWidth, g.RowTop(row) + g.rowHeight};
  } else {
    p.asNewSet = true;
    const TRowRect cell = SetCellRect(rows, g, p.set);
    band = {0, cell.top, g.clientWidth, cell.bottom};
  }
  p.marker = {band.left, band.top - 4, band.right, band.top + 3};
  // A point exactly on the middle still goes before. With a band from 40 to 60, y = 50 leaves the
  // marker at 36 to 43, while y = 51 moves it to 56 to 63 and steps to the next position.
  if (y > (band.top + band.bottom) / 2) {
    if (p.asNewSet) ++p.set;
    else ++p.colour;
    const int32_t height = band.bottom - band.top;
    p.marker.top += height;
    p.marker.bottom += height;
  }
  return true;
}

void DropMarkerPolygon(const TRowRect& m, int32_t pt[16]) {
  const int32_t L = m.left, T = m.top, R = m.right, B = m.bottom;
  // A marker 7 high gives d = 2, so the bar covers T + 2 to T + 4. Right and bottom are exclusive,
  // hence the - 1 on those corners.
  const int32_t d = (B - T) / 2 - 1;
  const int32_t xy[16] = {L,         T,         L + d,     T + d,         R - d - 1, T + d,
                          R - 1,     T,         R - 1,     B - 1,         R - d - 1, B - d - 1,
                          L + d,     B - d - 1, L,         B - 1};
  std::copy(std::begin(xy), std::end(xy), pt);
}

TRowRect SwatchRect(const TRowRect& c) {
  const int32_t dx = std::max(3, (c.right - c.left) / 32);
  const int32_t dy = std::max(2, (c.bottom - c.top) / 16);
  return {c.left + dx, c.top + dy, c.right - dx, c.bottom - dy};
}

namespace {
// Half the sum per channel of a packed colour: with each channel's lowest
// bit cleared, a channel's carry lands in the next one's empty lowest bit.
uint32_t HalfSum(uint32_t a, uint32_t b) { return ((a & 0xFEFEFEu) + (b & 0xFEFEFEu)) >> 1; }
}  // namespace

// Gives about three parts face to one part highlight: 0xC0C0C0 with 0xFFFFFF gives 0xDFDFDF, then
// 0xCFCFCF.
uint32_t HotSetFace(uint32_t face, uint32_t highlight) { return HalfSum(face, HalfSum(face, highlight)); }
