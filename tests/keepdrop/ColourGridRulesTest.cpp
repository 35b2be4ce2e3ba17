/*
 * Checks the arithmetic and list handling behind a grid of colour cells, with no window involved.
 * Points are turned into cells, bands into selections, and a selection decides which colours move
 * from one list to another. Selections and lists are written out as short strings, so a failure
 * shows the whole state at once. Most cases use five columns and 13 cells, which leaves the last
 * row partly filled.
 */
#include "keepdrop/ColourGridRules.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// One character a cell, row after row: with five columns, characters 0 to 4 are the first row and
// 5 to 9 the second.
std::string Selected(const TGridSelection& s, int32_t cells) {
  std::string out;
  for (int32_t k = 0; k < cells; ++k) out += s.Selected(k) ? '#' : '.';
  return out;
}

TEST(ColourGridRules, HitTestsPackTheCellsInRows) {
  const struct {
    // Cells are 16 pixels square. The point (40, 40) is in column 2 of row 2, so its cell is 2 * 5
    // + 2 = 12. The point (48, 32) would be cell 13, one past the last, and gives -1.
    int32_t x, y, cell;
  } cases[] = {{0, 0, 0}, {15, 15, 0}, {16, 0, 1}, {79, 0, 4}, {0, 16, 5}, {40, 40, 12},
               {47, 47, 12}, {48, 32, -1}, {-1, 0, -1}, {0, -1, -1}, {0, 160, -1}};
  // Five columns, 13 cells: the last row holds three.
  for (const auto& c : cases) EXPECT_EQ(GridCellAt(c.x, c.y, 5, 13), c.cell) << c.x << "," << c.y;
  // Zero columns must give no cell rather than a division by zero.
  EXPECT_EQ(GridCellAt(5, 5, 0, 13), -1);
}

TEST(ColourGridRules, BandSelectsTheCellsItOverlaps) {
  // The two points may be any opposite corners. From (20, 4) to (40, 20) the band covers columns 1
  // and 2 of rows 0 and 1, which are cells 1, 2, 6 and 7. Without add, the cells selected before
  // are cleared.
  struct TCase {
    const char* name;
    TGridPoint start, current;
    bool add;
    const char* before;
    const char* after;
  };
  // Five columns, 13 cells.
  const TCase cases[] = {
      {"one cell", {3, 3}, {3, 3}, false, ".#...........", "#............"},
      {"a block of two by two", {20, 4}, {40, 20}, false, "#............", ".##...##....."},
      {"dragged up and left", {40, 20}, {20, 4}, false, ".............", ".##...##....."},
      {"past the last cell", {36, 36}, {300, 300}, false, ".............", "............#"},
      {"added with Ctrl", {68, 4}, {70, 6}, true, "#............", "#...#........"},
      {"from a cell to past the columns", {200, 4}, {20, 20}, false, "#............", ".####.####..."},
  };
  for (const TCase& c : cases) {
    TGridSelection s;
    for (int32_t k = 0; c.before[k]; ++k)
      if (c.before[k] == '#') s.Select(k);
    SelectBand(s, 5, 13, c.start, c.current, c.add);
    EXPECT_EQ(Selected(s, 13), c.after) << c.name;
  }
}

TEST(ColourGridRules, BandPastTheLastColumnTakesOnlyCellsItOverlaps) {
  // The bottom-right corner's column lies past the last one, so its number
  // runs into the next row; that cell is not under the band.
  TGridSelection s;
  // The band lies in row 1 and overlaps column 4, cell 9. Its right edge at 90 falls in column 5,
  // and 1 * 5 + 5 would be cell 10, the first of row 2.
  SelectBand(s, 5, 13, {70, 17}, {90, 20}, false);  // x 70..90: columns 4 and past
  EXPECT_EQ(Selected(s, 13), ".........#...");
  TGridSelection t;
  t.Select(0);
  // A band without extent still selects the cell under it: column 0 of row 2 is cell 10, and cell
  // 0 is cleared.
  SelectBand(t, 5, 13, {2, 40}, {2, 40}, false);
  EXPECT_EQ(Selected(t, 13), "..........#..");
}

TEST(ColourGridRules, SelectionGrowsToAtLeastTheCellCount) {
  TGridSelection s;
  EXPECT_EQ(s.Capacity(), 200);
  s.Recount(250);
  EXPECT_EQ(s.Capacity(), 300);
  // A jump by more than the step: every cell still has its byte.
  s.Recount(1000);
  EXPECT_GE(s.Capacity(), 1000);
  s.Select(999);
  EXPECT_TRUE(s.Selected(999));
  // The count has not changed, yet the selection is cleared: Recount starts afresh on every call.
  s.Recount(1000);
  EXPECT_FALSE(s.Selected(999));
  EXPECT_EQ(s.Count(1000), 0);
}

TEST(ColourGridRules, ScrollMaximumReachesTheLastRow) {
  EXPECT_EQ(GridScrollMaximum(0, 5, 64), 0);
  EXPECT_EQ(GridScrollMaximum(20, 5, 64), 0);    // four rows in four
  EXPECT_EQ(GridScrollMaximum(21, 5, 64), 16);   // a fifth row
  // 100 cells in nine columns make 12 rows. A height of 150 shows 9 whole rows, so 3 rows of 16
  // pixels remain to scroll. Counting the partly shown row would give 42, which is no multiple of
  // a row.
  EXPECT_EQ(GridScrollMaximum(100, 9, 150), 48); // 12 rows, 9 shown
  EXPECT_EQ(GridScrollMaximum(3, 0, 64), 0);
}

// Adds the same value for every pixel, so the mean is v and the count is the number of pixels. The
// point is there so that a test can see whether it gets dropped.
TKeepDropColour Sampled(uint16_t v, int32_t pixels) {
  TKeepDropColour c;
  const uint16_t s[4] = {v, v, v, 0};
  for (int32_t i = 0; i < pixels; ++i) c.AddPixel(s);
  c.points = {{1, 2}};
  return c;
}

// The lists' entries with their pixel counts: "mean/count" set by set.
std::string Entries(const TKeepDropList& list) {
  std::string out;
  for (const TKeepDropSet& set : list.Sets()) {
    if (!out.empty()) out += "|";
    // A disabled set is marked and a bar separates sets, so the string also shows when sets were
    // merged or enabled again.
    if (!set.enabled) out += "off:";
    for (const TKeepDropColour& c : set.colours)
      out += std::to_string(c.HasPixels() ? c.mean[0] : 0) + "/" + std::to_string(c.count) + " ";
  }
  return out;
}

TEST(ColourGridRules, TakingSelectedCellsMovesOnePixelColoursAndRebuildsTheSource) {
  TKeepDropList source;
  auto first = source.SetsBegin();
  source.InsertColour(first, first->colours.end(), Sampled(10, 3));
  source.InsertColour(first, first->colours.end(), Sampled(20, 2));
  source.AppendSet();  // an empty entry: no cell
  auto second = std::prev(source.SetsEnd());
  source.InsertColour(second, second->colours.end(), Sampled(30, 5));
  source.EnableSet(second, false);
  // The disabled set's colour counts as a cell; the appended set's empty entry does not.
  EXPECT_EQ(GridCellCount(source), 3);
  // The cells are read from a copy because the call rebuilds the source itself.
  const TKeepDropList shown = source;
  TGridSelection selection;
  selection.Recount(3);
  selection.Select(1);  // 20
  TKeepDropList target;
  EXPECT_EQ(TakeSelectedColours(shown, selection, target, source), 1);
  EXPECT_EQ(Entries(target), "20/1 ");
  // The colours left behind end up in one enabled set with one pixel each, whatever their sets and
  // counts were before.
  EXPECT_EQ(Entries(source), "10/1 30/1 ");
  EXPECT_TRUE(source.SetsBegin()->colours.front().points.empty());
  // Nothing selected: nothing moves, the source is still rebuilt.
  TGridSelection none;
  TKeepDropList other;
  const TKeepDropList again = source;
  EXPECT_EQ(TakeSelectedColours(again, none, other, source), 0);
  // An untouched list has one set with one empty colour, which prints as 0/0.
  EXPECT_EQ(Entries(other), "0/0 ");
  EXPECT_EQ(Entries(source), "10/1 30/1 ");
  AddOnePixelColours(target, other);
  EXPECT_EQ(Entries(other), "20/1 ");
  // Adding a list to itself must leave it as it is, with no second 20 and no endless growth.
  AddOnePixelColours(other, other);
  EXPECT_EQ(Entries(other), "20/1 ");
}

}  // namespace
