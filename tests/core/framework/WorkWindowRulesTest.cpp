// The work window's decisions: accelerator rows, child layout, placement,
// fit and the View menu's popups.
#include "core/framework/WorkWindowRules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

std::vector<TAcceleratorEntry> TableRows() {
  std::vector<TAcceleratorEntry> rows;
#define TESSARY_ACCEL(key, modifiers, command) \
  rows.push_back({uint8_t(kAccelVirtKey | kAccelNoInvert | (modifiers)), uint16_t(key), uint16_t(command)});
#include "resources/AcceleratorRows.inc"
#undef TESSARY_ACCEL
  return rows;
}

TEST(WorkWindowAccelerators, TheTableHas53DistinctChordsAndMarksTheFourTildeRows) {
  std::vector<TAcceleratorEntry> rows = TableRows();
  EXPECT_EQ(rows.size(), 53u);
  std::set<std::pair<int, int>> chords;
  std::set<int> tildeCommands;
  for (const TAcceleratorEntry& e : rows) {
    EXPECT_TRUE(chords.insert({e.key, e.flags}).second) << "chord twice for " << e.command;
    if (e.key == kAccelTildeKey) tildeCommands.insert(e.command);
  }
  EXPECT_EQ(tildeCommands, (std::set<int>{32901, 32951, 33000, 230}));
}

TEST(WorkWindowAccelerators, MarkedRowsTakeTheLayoutsKeyAndNothingElseMoves) {
  for (int32_t layoutKey : {0xC0 /* US */, 0xDC /* a layout with ^ there */, 27 /* none: Esc */}) {
    std::vector<TAcceleratorEntry> rows = TableRows();
    const std::vector<TAcceleratorEntry> before = rows;
    EXPECT_EQ(RekeyTildeAccelerators(rows, layoutKey), 4) << layoutKey;
    for (size_t i = 0; i < rows.size(); ++i) {
      TAcceleratorEntry expected = before[i];
      if (expected.key == kAccelTildeKey) expected.key = uint16_t(layoutKey);
      EXPECT_EQ(rows[i], expected) << "row " << i << " layout key " << layoutKey;
    }
    // Once keyed, a second pass finds nothing to change.
    EXPECT_EQ(RekeyTildeAccelerators(rows, layoutKey), 0);
  }
}

TEST(WorkWindowLayout, ChildrenFollowTheClientSizeAndTheScrollBarMetrics) {
  struct Case {
    int32_t cx, cy, sw, sh, channels;
    TWorkWindowLayout expected;
  };
  const Case cases[] = {
      // RGB: a right bar of four buttons (all and three channels).
      {800, 600, 17, 17, 3,
       {{583, 783, 600, 800}, {583, 0, 600, 222}, {583, 222, 600, 783}, {0, 783, 64, 800},
        {64, 783, 583, 800}, {0, 0, 583, 783}}},
      // CMYK with other metrics: five buttons.
      {640, 480, 20, 16, 4,
       {{464, 620, 480, 640}, {464, 0, 480, 240}, {464, 240, 480, 620}, {0, 620, 75, 640},
        {75, 620, 464, 640}, {0, 0, 464, 620}}},
      // Grey: no right bar, the vertical bar from the top.
      {400, 320, 17, 17, 1,
       {{303, 383, 320, 400}, {303, 0, 320, 222}, {303, 222, 320, 383}, {0, 383, 0, 400},
        {0, 383, 303, 400}, {0, 0, 303, 383}}},
      // Narrower than the bottom bar: the horizontal bar's width goes negative.
      {200, 320, 17, 17, 3,
       {{303, 183, 320, 200}, {303, 0, 320, 222}, {303, 222, 320, 183}, {0, 183, 64, 200},
        {64, 183, 303, 200}, {0, 0, 303, 183}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " channels " << c.channels);
    const TWorkWindowLayout l = LayoutWorkWindow(c.cx, c.cy, c.sw, c.sh, c.channels);
    EXPECT_EQ(l.sizeGrip, c.expected.sizeGrip);
    EXPECT_EQ(l.bottomBar, c.expected.bottomBar);
    EXPECT_EQ(l.hScrollBar, c.expected.hScrollBar);
    EXPECT_EQ(l.rightBar, c.expected.rightBar);
    EXPECT_EQ(l.vScrollBar, c.expected.vScrollBar);
    EXPECT_EQ(l.view, c.expected.view);
    EXPECT_EQ(l.hScrollBar.right - l.hScrollBar.left, c.cx - 7 * c.sw - 120);
  }
}

TEST(WorkWindowPlacement, TheFirstPlacementStaysInsideWorkAreasThatDoNotStartAtZero) {
  struct Case {
    const char* name;
    VShortRect area;
  };
  const Case cases[] = {
      {"taskbar at the bottom", {0, 0, 1040, 1920}},
      {"taskbar at the top", {40, 0, 1080, 1920}},
      {"taskbar at the left", {0, 60, 1080, 1920}},
      {"second monitor to the right", {0, 1920, 1200, 3840}},
  };
  for (const Case& c : cases) {
    const VRect r = FirstPlacement(c.area);
    EXPECT_EQ(r, (VRect{c.area.top + 4, c.area.left + 4, c.area.bottom, c.area.right})) << c.name;
  }
}

TEST(WorkWindowPlacement, OnlyPalettesAtTheLeftOrRightEdgeNarrowTheFitArea) {
  const VShortRect a{0, 0, 1000, 1600};
  struct Case {
    const char* name;
    std::vector<VShortRect> palettes;
    VShortRect expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, a},
      {"at the left edge", {{100, 3, 500, 203}}, {0, 203, 1000, 1600}},
      {"at the right edge", {{100, 1400, 500, 1595}}, {0, 0, 1000, 1400}},
      {"both edges", {{0, 0, 300, 150}, {0, 1450, 300, 1600}}, {0, 150, 1000, 1450}},
      {"in the middle, overlapping", {{100, 600, 500, 900}}, a},
      {"8 pixels in is no longer at the edge", {{100, 8, 500, 200}, {100, 1400, 500, 1592}}, a},
      {"beyond the area", {{100, -300, 500, -100}}, a},
      // Both compare with the area passed in: the later palette's edge wins,
      // when it still overlaps what is left.
      {"two at the left", {{0, 0, 200, 250}, {300, 2, 600, 400}}, {0, 400, 1000, 1600}},
      {"a second one inside the first's strip", {{0, 0, 200, 250}, {300, 2, 600, 180}},
       {0, 250, 1000, 1600}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExcludeEdgePalettes(a, c.palettes), c.expected) << c.name;
}

TEST(WorkWindowFit, TheZoomIsTheSmallerQuotientOfTheAreaLessMarginsAndFrame) {
  // 1600 x 1000 area: 1596 x 996 after the margins.
  const VShortRect area{0, 0, 1000, 1600};
  const TFitPlan restored = PlanFitToImage(area, false, 60, 20, {2000, 3000});
  EXPECT_EQ(restored.area, (VShortRect{2, 2, 998, 1598}));
  EXPECT_DOUBLE_EQ(restored.zoom, std::min(1576.0 / 3000, 936.0 / 2000));
  // Maximized: the frame stays where it is and is not given up.
  const TFitPlan maximized = PlanFitToImage(area, true, 60, 20, {2000, 3000});
  EXPECT_DOUBLE_EQ(maximized.zoom, std::min(1596.0 / 3000, 996.0 / 2000));
  // A tall document is fitted by its height, a wide one by its width.
  EXPECT_DOUBLE_EQ(PlanFitToImage(area, true, 0, 0, {4000, 100}).zoom, 996.0 / 4000);
  EXPECT_DOUBLE_EQ(PlanFitToImage(area, true, 0, 0, {100, 4000}).zoom, 1596.0 / 4000);
}

TEST(WorkWindowMenus, TheViewMenuGetsThePopupsOfItsKindModeAndLayers) {
  struct Case {
    bool filter;
    int32_t pixelMapMode;
    bool background;
    TViewMenuPlan expected;
  };
  const Case cases[] = {
      {true, 3, true, {1911, false, 1903}},   // filter, RGB, background layer
      {true, 3, false, {1911, true, 1903}},   // no background: no Composite
      {false, 4, true, {1912, false, 1904}},  // selection, CMYK
      {true, 9, false, {1911, true, 1909}},   // Lab
      {true, 1, false, {1911, true, 0}},      // grey: no channel popup
      {true, 8, true, {1911, false, 0}},      // duotone
      {false, 1, true, {1912, false, 0}},
  };
  for (const Case& c : cases) {
    const TViewMenuPlan p = PlanViewMenu(c.filter, c.pixelMapMode, c.background);
    EXPECT_EQ(p.viewModePopup, c.expected.viewModePopup) << c.pixelMapMode;
    EXPECT_EQ(p.dropComposite, c.expected.dropComposite) << c.pixelMapMode;
    EXPECT_EQ(p.channelPopup, c.expected.channelPopup) << c.pixelMapMode;
  }
}

TEST(WorkWindowTitle, ShowsTheDocumentsFileNameAndTheZoomInThreeOrFourDigits) {
  struct Case {
    const char* documentTitle;
    double zoom;
    const char* title;
  };
  const Case cases[] = {
      {"Beach.tif", 0.5, "Tessary - Beach.tif @ 50%"},
      {"Beach.tif", 1.0 / 3, "Tessary - Beach.tif @ 33.3%"},
      {"Beach.tif", 12.5, "Tessary - Beach.tif @ 1250%"},
      {"Beach.tif", 1.0 / 12, "Tessary - Beach.tif @ 8.33%"},
      {"Beach.tif", 0.015, "Tessary - Beach.tif @ 1.5%"},
      {"Beach.tif", 16, "Tessary - Beach.tif @ 1600%"},
      {"Beach.tif", 0.7345678, "Tessary - Beach.tif @ 73.5%"},
      {"Beach.tif", 10.006, "Tessary - Beach.tif @ 1001%"},
      // Three digits would round this to 1e+03.
      {"Beach.tif", 9.9996, "Tessary - Beach.tif @ 1000%"},
      {"C:\\Pictures\\2024\\Beach at dusk.psd", 1, "Tessary - Beach at dusk.psd @ 100%"},
      {"Untitled-1", 2, "Tessary - Untitled-1 @ 200%"},
      {"C:\\Pictures\\", 1, "Tessary -  @ 100%"},
      {"", 4, "Tessary -  @ 400%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WorkWindowTitle("Tessary", c.documentTitle, c.zoom), c.title)
        << c.documentTitle << " at " << c.zoom;
}

}  // namespace
