/*
 * Checks that list box rows stay in step with a keep/drop list, and that drop positions, cell
 * rectangles and drawing values come out right. A plain vector of optional list iterators plays
 * the list box. In the script test a listener turns every list notice into a call of the row
 * functions, and after each step the rows are compared with a fresh walk over the list. The other
 * row tests fill the vector directly, set by set, without a listener. Positions are then computed
 * from the rows together with a small geometry of scroll position and cell sizes.
 */
#include "keepdrop/KeepDropRows.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Rows as a list box keeps them: item data per row, some rows without.
class TRowVector : public IKeepDropRowStore {
 public:
  int32_t RowCount() const override { return int32_t(rows.size()); }
  // The row must be in range. The pointer leads into the vector, so it holds only until the next
  // insertion or deletion; null marks a row without item data.
  const TKeepDropColourIterator* RowItem(int32_t row) const override {
    const auto& r = rows[size_t(row)];
    return r ? &*r : nullptr;
  }
  void InsertRow(int32_t before, const TKeepDropColourIterator& item) override {
    // A negative position means append, so callers need not know the row count.
    if (before < 0) rows.push_back(item);
    else rows.insert(rows.begin() + before, item);
  }
  void DeleteRow(int32_t row) override { rows.erase(rows.begin() + row); }

  std::vector<std::optional<TKeepDropColourIterator>> rows;
};

// A listener that keeps its rows with the same functions the list box uses.
class TRowListener : public TKeepDropListUI, public TRowVector {
 public:
  // Registering reports the sets already in the list, which the "replay" step relies on. fList and
  // the row vector must therefore be ready before this call, and they are: bases and members are
  // built before the constructor body runs.
  explicit TRowListener(TKeepDropList& list) : fList(list) { list.AddListener(this); }
  // Unregisters while the rows still exist, so no later notice can reach a destroyed object.
  ~TRowListener() override { fList.RemoveListener(this); }
  void ColourInserted(colour_iterator c) override { InsertColourRow(*this, fList, c); }
  void ColourRemoved(colour_iterator c) override { RemoveColourRow(*this, c); }
  void SetInserted(set_iterator s) override { InsertSetRows(*this, fList, s); }
  void SetRemoved(set_iterator s) override { RemoveSetRows(*this, s); }

 private:
  TKeepDropList& fList;
};

TKeepDropColour Pixel(uint16_t value) {
  TKeepDropColour c;
  const uint16_t v[4] = {value, value, value, 0};
  c.AddPixel(v);
  return c;
}

// Every entry of the list in order, one row each.
std::string RowsWalkTheList(TKeepDropList& list, const TRowVector& rows) {
  // The row number runs on across sets. An empty string means agreement; otherwise the text names
  // the first difference, or says that rows are missing or left over.
  size_t row = 0;
  for (auto set = list.SetsBegin(); set != list.SetsEnd(); ++set)
    for (auto entry = set->colours.begin(); entry != set->colours.end(); ++entry, ++row) {
      if (row >= rows.rows.size()) return "too few rows";
      if (!rows.rows[row] || !(*rows.rows[row] == list.At(set, entry)))
        return "row " + std::to_string(row) + " names another entry";
    }
  return row == rows.rows.size() ? "" : "too many rows";
}

TEST(KeepDropRows, RowsFollowEveryStepOfAListScript) {
  TKeepDropList list;
  TRowListener rows(list);
  // Plain function pointers suffice because the steps capture nothing and work only on the list
  // passed in.
  struct TStep {
    const char* name;
    void (*run)(TKeepDropList&);
  };
  // The steps build on one another, so their order matters. The list starts with one set of one
  // entry, hence one row; appending a set makes two and the two colours make four. The set
  // inserted second is also the one erased later as the middle set.
  const TStep steps[] = {
      {"replay", [](TKeepDropList&) {}},
      {"append a set", [](TKeepDropList& l) { l.AppendSet(); }},
      {"colours into the first set",
       [](TKeepDropList& l) {
         auto s = l.SetsBegin();
         l.InsertColour(s, s->colours.end(), Pixel(10));
         l.InsertColour(s, s->colours.end(), Pixel(20));
       }},
      {"new colour", [](TKeepDropList& l) {
         l.Select(l.At(l.SetsBegin(), l.SetsBegin()->colours.begin()));
         l.NewColour();
       }},
      {"insert mid-set",
       [](TKeepDropList& l) {
         auto s = l.SetsBegin();
         l.InsertColour(s, std::next(s->colours.begin()), Pixel(30));
       }},
      {"insert a set in the middle",
       [](TKeepDropList& l) {
         TKeepDropSet set(Pixel(40));
         set.colours.push_back(Pixel(50));
         l.InsertSet(std::next(l.SetsBegin()), set);
       }},
      {"erase a colour",
       [](TKeepDropList& l) { l.EraseColour(l.At(l.SetsBegin(), std::next(l.SetsBegin()->colours.begin()))); }},
      {"erase the middle set", [](TKeepDropList& l) { l.EraseSet(std::next(l.SetsBegin())); }},
      {"erase the last colour of the last set",
       [](TKeepDropList& l) {
         auto s = std::prev(l.SetsEnd());
         l.EraseColour(l.At(s, std::prev(s->colours.end())));
       }},
      {"clear", [](TKeepDropList& l) { l.Clear(); }},
  };
  for (const TStep& step : steps) {
    step.run(list);
    EXPECT_EQ(RowsWalkTheList(list, rows), "") << step.name;
  }
}

TEST(KeepDropRows, LookupsSkipRowsWithoutItemData) {
  TKeepDropList list;
  list.AppendSet();
  TRowVector rows;
  // A row without item data at the top shifts the sets down by one: they are found at rows 1 and
  // 2, not 0 and 1.
  rows.rows.push_back(std::nullopt);
  for (auto s = list.SetsBegin(); s != list.SetsEnd(); ++s) InsertSetRows(rows, list, s);
  auto second = std::next(list.SetsBegin());
  EXPECT_EQ(RowOfSet(rows, list.SetsBegin()), 1);
  EXPECT_EQ(RowOfSet(rows, second), 2);
  EXPECT_EQ(RowOfColour(rows, list.At(second, second->colours.begin())), 2);
  // An end iterator names no row, so the lookup gives -1.
  EXPECT_EQ(RowOfSet(rows, list.SetsEnd()), -1);
  EXPECT_EQ(RowOfColour(rows, list.end()), -1);
}

// Three sets of 3, 1 and 2 colours; rows 20 high, the set column 20 wide.
class DropPosition : public testing::Test {
 protected:
  // New sets come with one empty entry, so two added colours make three in the first set and one
  // makes two in the last. The sets take rows 0 to 2, row 3 and rows 4 to 5, or pixels 0-59, 60-79
  // and 80-119.
  void SetUp() override {
    list.InsertColour(list.SetsBegin(), list.SetsBegin()->colours.end(), Pixel(1));
    list.InsertColour(list.SetsBegin(), list.SetsBegin()->colours.end(), Pixel(2));
    list.AppendSet();
    list.AppendSet();
    auto c = std::prev(list.SetsEnd());
    list.InsertColour(c, c->colours.end(), Pixel(3));
    for (auto s = list.SetsBegin(); s != list.SetsEnd(); ++s) InsertSetRows(rows, list, s);
    a = list.SetsBegin();
    b = std::next(a);
    // The local c hides the member of the same name, hence the explicit this.
    this->c = c;
  }
  TKeepDropList list;
  TRowVector rows;
  TKeepDropSetList::iterator a, b, c;
  TRowGeometry geometry{0, 20, 20, 100};
};

TEST_F(DropPosition, RowHalvesSetColumnAndBelowTheLastRow) {
  struct TCase {
    const char* name;
    bool asSet;
    int32_t x, y, topRow;
    int32_t set;     // 0 a, 1 b, 2 c, 3 the end
    int32_t colour;  // index in the set, its size for the set's end; -1 unchecked
    bool asNewSet;
    TRowRect marker;
  };
  // At y 55 the pointer is in row 2 (40 to 59), below its middle, so the colour goes in at index 3
  // and the marker straddles the edge at 60, from 56 to 63. For sets the whole block is halved:
  // the first spans 0 to 60, so y 25 falls before it and y 35 after. Scrolled by two rows it spans
  // -40 to 20, so even y 5 is in its lower half.
  const TCase cases[] = {
      {"upper half of a row", false, 50, 5, 0, 0, 0, false, {20, -4, 100, 3}},
      {"lower half of a row", false, 50, 15, 0, 0, 1, false, {20, 16, 100, 23}},
      {"lower half of a set's last row", false, 50, 55, 0, 0, 3, false, {20, 56, 100, 63}},
      {"the only row of a set, lower half", false, 50, 75, 0, 1, 1, false, {20, 76, 100, 83}},
      {"set column, upper half of the block", false, 10, 25, 0, 0, -1, true, {0, -4, 100, 3}},
      {"set column, lower half of the block", false, 10, 35, 0, 1, -1, true, {0, 56, 100, 63}},
      {"a set over a colour cell", true, 50, 65, 0, 1, -1, true, {0, 56, 100, 63}},
      {"a set, lower half of its block", true, 50, 105, 0, 3, -1, true, {0, 116, 100, 123}},
      {"below the last row", false, 50, 200, 0, 3, -1, true, {0, 116, 100, 123}},
      {"scrolled by two rows", false, 50, 5, 2, 0, 2, false, {20, -4, 100, 3}},
      {"scrolled, set column: the whole block counts", false, 10, 5, 2, 1, -1, true, {0, 16, 100, 23}},
  };
  const TKeepDropSetList::iterator sets[] = {a, b, c, list.SetsEnd()};
  for (const TCase& k : cases) {
    TRowGeometry g = geometry;
    g.topRow = k.topRow;
    TDropPosition p;
    ASSERT_TRUE(ComputeDropPosition(rows, g, k.asSet, k.x, k.y, p)) << k.name;
    EXPECT_EQ(p.asNewSet, k.asNewSet) << k.name;
    EXPECT_TRUE(p.set == sets[k.set]) << k.name;
    // Where the set may be the end iterator the case holds -1, because reading its colours would
    // then be undefined.
    if (k.colour >= 0) {
      EXPECT_EQ(std::distance(p.set->colours.begin(), p.colour), k.colour) << k.name;
    }
    EXPECT_EQ(p.marker, k.marker) << k.name;
  }
}

TEST_F(DropPosition, NoRowsNoPosition) {
  TRowVector none;
  TDropPosition p;
  EXPECT_FALSE(ComputeDropPosition(none, geometry, false, 50, 5, p));
}

TEST_F(DropPosition, SetCellsSpanTheirRows) {
  EXPECT_EQ(SetCellRect(rows, geometry, a), (TRowRect{0, 0, 20, 60}));
  EXPECT_EQ(SetCellRect(rows, geometry, b), (TRowRect{0, 60, 20, 80}));
  // Scrolled down by one row, the last set's rows 4 and 5 move up from 80-120 to 60-100.
  EXPECT_EQ(SetCellRect(rows, {1, 20, 20, 100}, c), (TRowRect{0, 60, 20, 100}));
  EXPECT_EQ(RowAtPoint(rows, geometry, 119), 5);
  // Six rows of 20 end at 120, which is exclusive: 119 is still row 5.
  EXPECT_EQ(RowAtPoint(rows, geometry, 120), -1);
  EXPECT_EQ(RowAtPoint(rows, geometry, -1), -1);
}

TEST(KeepDropRows, MarkerSwatchAndHotFace) {
  // Eight points as x, y pairs. The rectangle's right and bottom edges are exclusive, so the
  // outline reaches 49 and 26, not 50 and 27.
  int32_t pt[16];
  DropMarkerPolygon({10, 20, 50, 27}, pt);
  const int32_t expected[16] = {10, 20, 12, 22, 47, 22, 49, 20, 49, 26, 47, 24, 12, 24, 10, 26};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pt[i], expected[i]) << i;

  // The inset grows with the cell: a 32nd of the width and a 16th of the height fit both cases,
  // 100 x 32 giving 3 and 2, and 640 x 80 giving 20 and 5.
  EXPECT_EQ(SwatchRect({20, 0, 120, 32}), (TRowRect{23, 2, 117, 30}));
  EXPECT_EQ(SwatchRect({20, 0, 660, 80}), (TRowRect{40, 5, 640, 75}));

  // Face 192, highlight 255 per channel: (192 + (192 + 254) / 2) / 2 = 207 with
  // the low bits cleared (192 + 223 -> 192 + 222 = 414 / 2).
  EXPECT_EQ(HotSetFace(0xC0C0C0, 0xFFFFFF), 0xCFCFCFu);
  // Channels do not bleed into each other.
  EXPECT_EQ(HotSetFace(0x0000FF, 0x0000FF), 0x0000FEu);
  // The top channel is 255 against a highlight of 0: the inner mean is 127, then 254 / 2 + 126 / 2
  // = 190, which is BE.
  EXPECT_EQ(HotSetFace(0xFF0000, 0x000000), 0xBE0000u);
}

}  // namespace
