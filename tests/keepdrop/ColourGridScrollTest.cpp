// The colour grid's columns beside its scroll bar and its scroll requests.
#include "keepdrop/ColourGridRules.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourGridScroll, ColumnsStopLeftOfTheScrollBar) {
  struct Case {
    int32_t width, columns;
  } cases[] = {
      {225, 13},  // 14 whole cells fit, but the last would lie under the bar
      {239, 14},  // 224 + 15: the bar starts at the 15th cell's place
      {238, 13},
      {0, 1},
      {-40, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GridColumns(c.width), c.columns) << "width " << c.width;
}

TEST(ColourGridScroll, ScrollingIsNeededWhenTheWholeRowsHoldFewerCells) {
  EXPECT_FALSE(GridNeedsScrolling(0, 5, 10));
  EXPECT_FALSE(GridNeedsScrolling(20, 5, 64));
  EXPECT_TRUE(GridNeedsScrolling(21, 5, 64));
  EXPECT_TRUE(GridNeedsScrolling(21, 5, 79));  // a part row does not count
  EXPECT_FALSE(GridNeedsScrolling(21, 5, 80));
  EXPECT_FALSE(GridNeedsScrolling(21, 0, 64));
}

TEST(ColourGridScroll, EveryRequestEndsWithinZeroAndTheMaximum) {
  enum { kLineUp, kLineDown, kPageUp, kPageDown, kThumbPosition, kThumbTrack, kTop, kBottom, kEnd = 8 };
  struct Case {
    const char* name;
    int32_t code, position, thumb, expected;
  } cases[] = {
      {"line up", kLineUp, 48, 0, 32},
      {"line up at the top", kLineUp, 0, 0, 0},
      {"line down", kLineDown, 48, 0, 64},
      {"line down at the maximum", kLineDown, 160, 0, 160},
      {"page up", kPageUp, 112, 0, 32},
      {"page up past the top", kPageUp, 48, 0, 0},
      {"page down", kPageDown, 32, 0, 112},
      {"page down past the maximum", kPageDown, 112, 0, 160},
      {"thumb to a whole cell", kThumbTrack, 0, 71, 64},
      {"thumb position", kThumbPosition, 0, 96, 96},
      {"thumb past the maximum", kThumbTrack, 0, 900, 160},
      {"top", kTop, 96, 0, 0},
      {"bottom", kBottom, 16, 0, 160},
      {"the end of a scroll keeps the place", kEnd, 80, 0, 80},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridScrollAfter(c.code, c.position, c.thumb, 80, 160), c.expected) << c.name;
  // Nothing to scroll: every request stays at 0.
  for (int32_t code = kLineUp; code <= kEnd; ++code)
    EXPECT_EQ(GridScrollAfter(code, 0, 50, 80, 0), 0) << "code " << code;
}

}  // namespace
