// The rows of a window that shows every entry of a keep or drop list, one row
// an entry in list order, with each set drawn as a cell at the left spanning
// its rows. The store is the window's own (a list box's item data); these
// functions keep it in step with the list's notifications and answer where
// things are and where a dragged colour or set would go.
#pragma once

#include "keepdrop/KeepDropList.h"

#include <cstdint>

class IKeepDropRowStore {
 public:
  virtual int32_t RowCount() const = 0;
  // The row's entry, or none for a row without item data.
  virtual const TKeepDropColourIterator* RowItem(int32_t row) const = 0;
  // before = -1 appends.
  virtual void InsertRow(int32_t before, const TKeepDropColourIterator& item) = 0;
  virtual void DeleteRow(int32_t row) = 0;

 protected:
  ~IKeepDropRowStore() = default;
};

// The first row of the set, else -1; rows without item data are skipped.
int32_t RowOfSet(const IKeepDropRowStore& rows, TKeepDropSetList::iterator set);
// The row of the entry, else -1.
int32_t RowOfColour(const IKeepDropRowStore& rows, const TKeepDropColourIterator& colour);

// The notifications' row changes: a new entry's row goes before the row of
// the entry after it (the next one of its set, or the next set's first),
// a new set's rows before the next set's first row; at the end when there
// is none.
void InsertColourRow(IKeepDropRowStore& rows, TKeepDropList& list, const TKeepDropColourIterator& colour);
void InsertSetRows(IKeepDropRowStore& rows, TKeepDropList& list, TKeepDropSetList::iterator set);
void RemoveColourRow(IKeepDropRowStore& rows, const TKeepDropColourIterator& colour);
void RemoveSetRows(IKeepDropRowStore& rows, TKeepDropSetList::iterator set);

struct TRowRect {
  int32_t left, top, right, bottom;
  friend bool operator==(const TRowRect&, const TRowRect&) = default;
};

// Where the rows stand in the window's client area.
struct TRowGeometry {
  int32_t topRow;  // the first row shown
  int32_t rowHeight;
  int32_t setCellWidth;
  int32_t clientWidth;
  int32_t RowTop(int32_t row) const { return (row - topRow) * rowHeight; }
};

// The set's cell in client coordinates: its first row's top, the set column
// wide, a row a colour high. Empty when the set has no row.
TRowRect SetCellRect(const IKeepDropRowStore& rows, const TRowGeometry& geometry,
                     TKeepDropSetList::iterator set);
// The row under a client point, else -1.
int32_t RowAtPoint(const IKeepDropRowStore& rows, const TRowGeometry& geometry, int32_t y);

// Where a drop at a point inserts: before `colour` of `set` (its end: at
// the end), or, as a new set, before `set` (the sets' end: at the end).
struct TDropPosition {
  TKeepDropSetList::iterator set;
  TKeepDropSet::iterator colour;
  bool asNewSet = false;
  TRowRect marker{};  // seven pixels centred on the insertion edge
};

// A colour over a row's colour cell goes into that set before or after the
// row's entry; a set, a colour over the set column or below the last row
// becomes a set before or after the set under the point, by the half of the
// row (or set block) the point is in. False when there are no rows.
bool ComputeDropPosition(const IKeepDropRowStore& rows, const TRowGeometry& geometry, bool asSet,
                         int32_t x, int32_t y, TDropPosition& position);

// The marker: a three-pixel bar with seven-pixel wedges at both ends; the
// eight corners of its polygon, x then y.
void DropMarkerPolygon(const TRowRect& marker, int32_t points[16]);

// The swatch inside a colour cell: shrunk by max(3, width / 32) at the sides
// and max(2, height / 16) at the top and bottom.
TRowRect SwatchRect(const TRowRect& cell);
// A hot set cell's face: per channel (face + (face + highlight) / 2) / 2 on
// the packed colour, each channel's lowest bit cleared before each addition.
uint32_t HotSetFace(uint32_t face, uint32_t highlight);
