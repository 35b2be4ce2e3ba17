/*
 * Maps content points to numbered cells, keeps the selection in step with them, and works out
 * scroll positions from whole cells. A cell number counts only entries with pixels, in list order,
 * and the selection, the hit test and the moving of colours all rely on that numbering. Taking
 * colours reads the grid's copy of a list, sorts its entries by selection and then writes both
 * real lists.
 */
#include "keepdrop/ColourGridRules.h"

#include <algorithm>

int32_t GridCellAt(int32_t x, int32_t y, int32_t columns, int32_t cellCount) {
  if (x < 0 || y < 0 || columns <= 0) return -1;
  // The row is widened to 64 bits before the product, so a far-off y cannot overflow. With 5
  // columns the point (40, 20) gives row 1, column 2 and so cell 7.
  const int64_t cell = int64_t(y / kGridCell) * columns + x / kGridCell;
  return cell < cellCount ? int32_t(cell) : -1;
}

void TGridSelection::Recount(int32_t cellCount) {
  // Growing replaces the bytes and zeroes them all: from 200, a count of 201 gives 300 and a count
  // of 450 gives 450. Without growth, only the first cellCount bytes are cleared.
  if (cellCount > Capacity())
    fBytes.assign(size_t(std::max(Capacity() + kGridCapacityStep, cellCount)), 0);
  std::fill_n(fBytes.begin(), std::max(cellCount, 0), uint8_t(0));
}

int32_t TGridSelection::Count(int32_t cellCount) const {
  int32_t n = 0;
  for (int32_t k = 0; k < cellCount && k < Capacity(); ++k) n += fBytes[size_t(k)] ? 1 : 0;
  return n;
}

void SelectBand(TGridSelection& selection, int32_t columns, int32_t cellCount, TGridPoint start,
                TGridPoint current, bool add) {
  // Clearing comes before the checks, so a band over an empty grid still drops the old selection.
  if (!add) selection.Clear();
  if (cellCount <= 0 || columns <= 0) return;
  const int32_t left = std::min(start.x, current.x), right = std::max(start.x, current.x);
  const int32_t top = std::min(start.y, current.y), bottom = std::max(start.y, current.y);
  int32_t first = GridCellAt(left, top, columns, cellCount);
  if (first < 0) first = 0;
  int32_t last = GridCellAt(right, bottom, columns, cellCount);
  if (last < 0) last = cellCount - 1;
  // The overlap test below is strict and would miss a click exactly on a cell's left or top edge,
  // such as x = 16, so a band within one cell selects it directly.
  if (first == last) {
    selection.Select(first);
    return;
  }
  for (int32_t k = first; k <= last; ++k) {
    const int32_t cl = (k % columns) * kGridCell, ct = (k / columns) * kGridCell;
    // The run from first to last also holds cells beside the band. With 5 columns, a band from
    // (20, 4) to (40, 20) runs over cells 1 to 7 but selects only 1, 2, 6 and 7.
    if (cl < right && cl + kGridCell > left && ct < bottom && ct + kGridCell > top) selection.Select(k);
  }
}

int32_t GridScrollMaximum(int32_t cellCount, int32_t columns, int32_t clientHeight) {
  if (cellCount <= 0 || columns <= 0) return 0;
  // Rounded up so that a part-filled last row counts: 12 cells in 5 columns make 3 rows, and a
  // client 40 high shows 2 of them, which leaves a maximum of 16.
  const int32_t rows = (cellCount + columns - 1) / columns;
  const int32_t visible = std::max(clientHeight / kGridCell, 1);
  return std::max(rows - visible, 0) * kGridCell;
}

int32_t GridColumns(int32_t clientWidth) {
  return std::max((clientWidth - kGridScrollBarWidth) / kGridCell, 1);
}

bool GridNeedsScrolling(int32_t cellCount, int32_t columns, int32_t clientHeight) {
  if (cellCount <= 0 || columns <= 0) return false;
  return int64_t(std::max(clientHeight, 0) / kGridCell) * columns < cellCount;
}

int32_t GridScrollAfter(int32_t code, int32_t position, int32_t thumb, int32_t page, int32_t maximum) {
  // std::clamp needs its bounds in order, so a negative maximum becomes 0 before it is used.
  maximum = std::max(maximum, 0);
  int64_t to = position;
  switch (EGridScroll(code)) {
    case EGridScroll::kLineUp:
      if (position > 0) to = int64_t(position) - kGridCell;
      break;
    case EGridScroll::kLineDown:
      if (position < maximum) to = int64_t(position) + kGridCell;
      break;
    case EGridScroll::kPageUp:
      to = int64_t(position) - std::max(page, 0);
      break;
    case EGridScroll::kPageDown:
      to = int64_t(position) + std::max(page, 0);
      break;
    case EGridScroll::kThumbPosition:
    case EGridScroll::kThumbTrack:
      to = int64_t(std::max(thumb, 0)) / kGridCell * kGridCell;
      break;
    case EGridScroll::kTop:
      to = 0;
      break;
    case EGridScroll::kBottom:
      to = maximum;
      break;
    default:
      break;
  }
  return int32_t(std::clamp<int64_t>(to, 0, maximum));
}

int32_t GridCellCount(const TKeepDropList& list) {
  int32_t n = 0;
  for (const TKeepDropSet& set : list.Sets())
    for (const TKeepDropColour& c : set.colours) n += c.HasPixels() ? 1 : 0;
  return n;
}

namespace {
// A fresh entry of the list's selected set holding one pixel of the mean.
void AddOnePixel(TKeepDropList& list, const TKeepDropColour& colour) {
  list.NewColour();
  const TKeepDropList::colour_iterator entry = list.Selection();
  if (!entry.NamesEntry()) return;
  entry->AddPixel(colour.mean);
  list.NotifyColourChanged(entry);
}
}  // namespace

int32_t TakeSelectedColours(const TKeepDropList& shown, const TGridSelection& selection, TKeepDropList& target,
                            TKeepDropList& source) {
  // The unselected colours are copied out before source is emptied, because source is refilled
  // from these copies.
  std::vector<TKeepDropColour> rest;
  int32_t cell = 0, taken = 0;
  for (const TKeepDropSet& set : shown.Sets())
    for (const TKeepDropColour& c : set.colours) {
      // Entries without pixels have no cell, so they must be skipped before cell advances;
      // otherwise later selection bytes would name the wrong colours.
      if (!c.HasPixels()) continue;
      if (selection.Selected(cell++)) {
        AddOnePixel(target, c);
        ++taken;
      } else {
        rest.push_back(c);
      }
    }
  while (source.SetCount() > 1) source.EraseSet(source.SetsBegin());
  source.EraseSet(source.SetsBegin());
  for (const TKeepDropColour& c : rest) AddOnePixel(source, c);
  return taken;
}

void AddOnePixelColours(const TKeepDropList& colours, TKeepDropList& list) {
  // Into itself it would never end.
  if (&colours == &list) return;
  for (const TKeepDropSet& set : colours.Sets())
    for (const TKeepDropColour& c : set.colours)
      if (c.HasPixels()) AddOnePixel(list, c);
}
