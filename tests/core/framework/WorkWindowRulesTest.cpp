// The work window's decisions: accelerator rows, child layout, placement,
// fit and the View menu's popups.
#include "core/framework/WorkWindowRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Builds the table under test from the resource list itself, so the tests below examine the rows
// in that list and not a copy that could drift from it.
std::vector<TAcceleratorEntry> TableRows() {
  std::vector<TAcceleratorEntry> rows;
// The included list has one TESSARY_ACCEL per row, and each expands to a push_back here, so the
// macro has to exist before the include. The two flags common to all rows are added at this point,
// leaving the list to name just Shift, Ctrl and Alt.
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
    // A chord is the key with its flags; the command is left out on purpose. Two commands on one
    // chord fail here, since insert reports an existing pair, while two chords for one command,
    // such as Ctrl+Q and Ctrl+W, are allowed.
    EXPECT_TRUE(chords.insert({e.key, e.flags}).second) << "chord twice for " << e.command;
    if (e.key == kAccelTildeKey) tildeCommands.insert(e.command);
  }
  EXPECT_EQ(tildeCommands, (std::set<int>{32901, 32951, 33000, 230}));
}

// The table as the work window's documentation gives it, written out row by
// row on its own, so a swapped key or command fails here.
std::vector<TAcceleratorEntry> DocumentedRows() {
  constexpr uint8_t S = kAccelShift, C = kAccelCtrl, A = kAccelAlt;
  constexpr uint16_t kTilde = kAccelTildeKey, kAdd = 0x6B, kSubtract = 0x6D, kPlus = 0xBB,
                     kMinus = 0xBD, kF6 = 0x75;
  struct Row {
    uint16_t key;
    uint8_t modifiers;
    uint16_t command;
  };
  // These 20 rows follow no pattern and are listed singly. The loops below add 6 function keys, 17
  // mode, channel and navigator keys and 10 opacities, which makes the 53 rows that the comparison
  // requires.
  std::vector<Row> rows = {
      {'A', C, 32796},     {'I', C, 32795},     {'I', S | C, 32795}, {'N', C, 32803},
      {'Q', C, 32771},     {'W', C, 32771},     {'S', C, 32768},     {'Y', C, 32791},
      {'Y', S | C, 32794}, {'Z', C, 32792},     {'Z', S | C, 32793}, {'E', C, 32797},
      {0x7B, 0, 32776},    {kAdd, C, 32850},    {kPlus, C, 32850},   {kSubtract, C, 32851},
      {kMinus, C, 32851},  {'0', C, 32852},     {'0', A | C, 32853}, {kTilde, S, 33000},
  };
  const uint16_t functionKeys[] = {1940, 1963, 1962, 1960, 1961, 1964};
  // The key codes of the function keys are consecutive, so 0x75 + i runs from F6 to F11. F12,
  // 0x7B, has its own row above because it is not in this command list.
  for (uint16_t i = 0; i < 6; ++i) rows.push_back({uint16_t(kF6 + i), 0, functionKeys[i]});
  // ~, 1 to 5: view modes; Ctrl: channels (to 4); Alt+Ctrl: navigators.
  const uint16_t modeKeys[] = {kTilde, '1', '2', '3', '4', '5'};
  for (uint16_t i = 0; i < 6; ++i) {
    rows.push_back({modeKeys[i], 0, uint16_t(32901 + i)});
    // The channel commands stop at key 4, so i = 5 adds no Ctrl row: 32951 for the tilde up to
    // 32955 for 4. That gives 6 + 5 + 6 = 17 rows from this loop.
    if (i < 5) rows.push_back({modeKeys[i], C, uint16_t(32951 + i)});
    rows.push_back({modeKeys[i], A | C, uint16_t(230 + i)});
  }
  // Shift+1 to Shift+9, Shift+0: the opacities 10 % to 100 %.
  for (uint16_t i = 1; i <= 9; ++i) rows.push_back({uint16_t('0' + i), S, uint16_t(33003 + i)});
  // The digit 0 comes before 1 as a character but last as an opacity, so the loop's formula does
  // not fit it. Its command continues the series: Shift+9 is 33012 and Shift+0 is 33013.
  rows.push_back({'0', S, 33013});
  std::vector<TAcceleratorEntry> entries;
  for (const Row& r : rows)
    entries.push_back({uint8_t(kAccelVirtKey | kAccelNoInvert | r.modifiers), r.key, r.command});
  return entries;
}

// Sorting a copy of each list makes the comparison independent of row order. The command is the
// last sort key, so even rows with the same chord would have a fixed order and a mismatch would be
// reported the same way each time.
std::vector<TAcceleratorEntry> SortedRows(std::vector<TAcceleratorEntry> rows) {
  std::sort(rows.begin(), rows.end(), [](const TAcceleratorEntry& a, const TAcceleratorEntry& b) {
    return std::tie(a.key, a.flags, a.command) < std::tie(b.key, b.flags, b.command);
  });
  return rows;
}

TEST(WorkWindowAccelerators, EveryRowIsTheDocumentedKeyModifiersAndCommand) {
  const std::vector<TAcceleratorEntry> want = SortedRows(DocumentedRows());
  const std::vector<TAcceleratorEntry> got = SortedRows(TableRows());
  // Both sizes are asserted, not merely expected, because the loop indexes both lists by the same
  // i and would run past the end of a shorter one.
  ASSERT_EQ(want.size(), 53u);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(got[i] == want[i]) << "row " << i << ": key " << got[i].key << " flags "
                                   << int(got[i].flags) << " command " << got[i].command
                                   << ", documented key " << want[i].key << " flags "
                                   << int(want[i].flags) << " command " << want[i].command;
}

TEST(WorkWindowAccelerators, MarkedRowsTakeTheLayoutsKeyAndNothingElseMoves) {
  // The second pass has to return 0 with every one of these keys after the first returned 4. This
  // works only if the marker kAccelTildeKey differs from all real key codes used here; if it were
  // 0xC0, the US rows would still look marked.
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

// Rectangles are written top, left, bottom, right. The bottom bar is 6 * sw + 120 wide: 222 for 17
// and 240 for 20. The right bar's height in these rows equals the number of buttons times sh - 1,
// so 4 * 16 = 64 and 5 * 15 = 75, and it is 0 for one channel. The scroll bars take what remains
// up to the size grip.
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
    // What is left of the width after the grip (sw) and the bottom bar (6 * sw + 120). For 800
    // this is 561; for 200 it is -39, and the layout passes that on without clamping, so whoever
    // uses the rectangle has to expect it.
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
    // Only the top left corner moves, by 4 each way, while the bottom and right edges stay those
    // of the area: {40, 0, 1080, 1920} gives {44, 4, 1080, 1920}. Areas that start elsewhere than
    // 0 would expose a result that mixed up edges and sizes.
    const VRect r = FirstPlacement(c.area);
    EXPECT_EQ(r, (VRect{c.area.top + 4, c.area.left + 4, c.area.bottom, c.area.right})) << c.name;
  }
}

// A palette counts as docked when its outer edge is within a few pixels of the area's: 3 and 5
// pixels still do, 8 no longer does. The area then ends at the palette's inner edge over its whole
// height, however short the palette is. Top and bottom never change in these rows.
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
  // The frame is given as height, then width, and the document as v, then h. This leaves 996 - 60
  // = 936 and 1596 - 20 = 1576, so the quotients are 0.468 and about 0.525. The smaller is used,
  // since the larger would push the document's height out of the area.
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
  // Each part of the plan depends on one input: filter chooses 1911 or 1912, a missing background
  // drops Composite, and the pixel map mode picks the channel popup. In these rows that is 1900
  // plus the mode for 3, 4 and 9, and 0, meaning none, for 1 and 8.
  for (const Case& c : cases) {
    const TViewMenuPlan p = PlanViewMenu(c.filter, c.pixelMapMode, c.background);
    EXPECT_EQ(p.viewModePopup, c.expected.viewModePopup) << c.pixelMapMode;
    EXPECT_EQ(p.dropComposite, c.expected.dropComposite) << c.pixelMapMode;
    EXPECT_EQ(p.channelPopup, c.expected.channelPopup) << c.pixelMapMode;
  }
}

// The percentage has three significant digits, so 1/12 becomes 8.33 and 0.7345678 becomes 73.5,
// without trailing zeros. From about 1000 % a fourth digit is needed to avoid exponent notation.
// The name is whatever follows the last backslash; a path ending in one leaves it empty, with both
// spaces around it kept.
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
