// The arithmetic of a colour grid: packed square cells in rows of `columns`,
// hit tests, the selection band and the scroll range. Points are in content
// coordinates (client y plus the scroll position).
#pragma once

#include "keepdrop/KeepDropList.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <vector>

constexpr int32_t kGridCell = 16;
constexpr int32_t kGridInitialCapacity = 200;
constexpr int32_t kGridCapacityStep = 100;

struct TGridPoint {
  int32_t x, y;
};

// The cell under a point, else -1.
int32_t GridCellAt(int32_t x, int32_t y, int32_t columns, int32_t cellCount);

// The selection: one byte a cell, 1 = selected. It grows by the step when
// the cells outgrow it, and always to at least the cell count, so a list
// that jumps by more than the step still fits.
class TGridSelection {
 public:
  TGridSelection() : fBytes(kGridInitialCapacity, 0) {}
  int32_t Capacity() const { return int32_t(fBytes.size()); }
  // Grows as needed and clears the first cellCount bytes.
  void Recount(int32_t cellCount);
  void Clear() { std::fill(fBytes.begin(), fBytes.end(), uint8_t(0)); }
  bool Selected(int32_t cell) const { return cell >= 0 && cell < Capacity() && fBytes[size_t(cell)]; }
  void Select(int32_t cell) {
    if (cell >= 0 && cell < Capacity()) fBytes[size_t(cell)] = 1;
  }
  int32_t Count(int32_t cellCount) const;

 private:
  std::vector<uint8_t> fBytes;
};

// The band between two points selects the cells it overlaps from the one
// under its top-left corner (the first cell when that is outside) to the one
// under its bottom-right (the last cell when outside); without `add` the
// selection is cleared first.
void SelectBand(TGridSelection& selection, int32_t columns, int32_t cellCount, TGridPoint start,
                TGridPoint current, bool add);

// The largest scroll position: the last row's bottom at the client's bottom,
// in whole cells; 0 when everything fits.
int32_t GridScrollMaximum(int32_t cellCount, int32_t columns, int32_t clientHeight);

// The width a grid keeps at its right for its scroll bar, and the columns
// of a client width: whole cells left of the scroll bar, so that no cell
// lies under it; at least one.
constexpr int32_t kGridScrollBarWidth = 15;
int32_t GridColumns(int32_t clientWidth);
// Whether the grid needs its scroll bar: fewer whole rows fit than it has.
bool GridNeedsScrolling(int32_t cellCount, int32_t columns, int32_t clientHeight);

// A scroll bar request, by the system's codes.
enum class EGridScroll : int32_t {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kTop = 6,
  kBottom = 7,
};
// The scroll position after a request: lines move by a cell, pages by the
// page, the thumb sets its own (down to a whole cell); the result always
// lies within 0 and the maximum. Other codes keep the position.
int32_t GridScrollAfter(int32_t code, int32_t position, int32_t thumb, int32_t page, int32_t maximum);

// The cells of a list: its entries with pixels, in list order (every set,
// switched on or off).
int32_t GridCellCount(const TKeepDropList& list);

// Moves the selected cells' colours of `shown` (the grid's copy of `source`)
// into `target` as one-pixel colours of their means; `source` is rebuilt as
// one enabled set of the unselected cells' one-pixel colours. The number of
// colours moved.
int32_t TakeSelectedColours(const TKeepDropList& shown, const TGridSelection& selection, TKeepDropList& target,
                            TKeepDropList& source);
// Adds every entry with pixels of `colours` to `list` as a one-pixel colour
// of its mean, each in a fresh entry of the list's selected set.
void AddOnePixelColours(const TKeepDropList& colours, TKeepDropList& list);
