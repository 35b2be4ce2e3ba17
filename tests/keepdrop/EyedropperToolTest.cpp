// The keep and drop eyedroppers driven through the tool framework's
// dispatchers over a mini host document, as a view delivers its mouse events.
#include "core/framework/Cursor.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/Tool.h"
#include "keepdrop/EyedropperTool.h"
#include "keepdrop/KeepDropColourLists.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using keepdroptest::TAreaHost;

// Counts the notices of one list, so that a test can tell one change from several and see that the
// other list stayed silent.
class TChangeCounter final : public TKeepDropListUI {
 public:
  void ColourChanged(colour_iterator) override { ++changes; }
  int changes = 0;
};

class TWorkView : public FMagnifiedView {};

// Keeps the cursor ids in the order they were shown, so a repeated or extra call shows up as well
// as a wrong id.
class TCursorWatch final : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

// A run of the run time over a 40 x 70 document shown at 100 % in a view
// with a 30 x 50 visible part, each list holding one entry of one pixel.
class Eyedropper : public testing::Test {
 protected:
  // The run time is started first because the lists are used right after it. The single pixel and
  // point put into each selected entry let a test tell a replaced entry (21 pixels after a press)
  // from one that grew (22) or was left alone (1).
  void SetUp() override {
    TRunTime::Start();
    view.SetDocument(&doc);
    view.visible = VRect{0, 0, 30, 50};
    for (TKeepDropList* list : {&*KeepColours, &*DropColours}) {
      const uint16_t one[4] = {1, 1, 1, 0};
      list->Selection()->AddPixel(one);
      list->Selection()->points.push_back({0, 0});
    }
    // Some tests run SetUp again for each case while the counters live as long as the fixture, so
    // they go back to 0 here. Listening starts after the entries are filled, which keeps the
    // preparation out of the counts.
    keepWatch.changes = dropWatch.changes = 0;
    KeepColours->AddListener(&keepWatch);
    DropColours->AddListener(&dropWatch);
  }
  // Undoes SetUp in reverse: the tools are popped and the listeners removed while the run time is
  // still up, and it stops last.
  void TearDown() override {
    FTool::PopToTool(nullptr);
    KeepColours->RemoveListener(&keepWatch);
    DropColours->RemoveListener(&dropWatch);
    TRunTime::Stop();
  }

  FTool* Tool(int32_t id) { return id == kKeepEyedropperId ? &*KeepEyedropper : &*DropEyedropper; }
  // Sends the mouse down only; a test that wants the press to end dispatches the mouse up itself.
  // Points are row first, so the default is row 20, column 30 of the 40 x 70 document.
  void Press(int32_t id, ModifierWord m, VShortPoint at = {20, 30}) {
    FTool::Select(Tool(id));
    FTool::DispatchMouseDown(&view, at, m);
  }

  TAreaHost b;
  TSizedDocument doc{{40, 70}};
  TWorkView view;
  // Bound to view, so it must stay declared after it.
  TFakeViewWindow window{view};
  TChangeCounter keepWatch, dropWatch;
};

// The position of the selected set counted from the first, 0 for the first; SelectedEntryIndex
// does the same for the entry within that set.
size_t SelectedSetIndex(TKeepDropList& list) {
  return size_t(std::distance(list.SetsBegin(), list.Selection().Set()));
}
size_t SelectedEntryIndex(TKeepDropList& list) {
  return size_t(std::distance(list.Selection().Set()->colours.begin(), list.Selection().Entry()));
}

TEST_F(Eyedropper, PressChoosesTheListTheEntryAndReplacesItBySample) {
  const ModifierWord shift = kShiftBit, alt = kAltBit, ctrl = kControlBit, right = kRightButtonBit;
  const int32_t keep = kKeepEyedropperId, drop = kDropEyedropperId;
  // The rows spell out an order of precedence: the right button gives a new set whatever else is
  // held, then Shift gives a new colour, then Alt replaces the selection, and with none of these
  // the option decides. Ctrl is independent of that and swaps the target list. The counts and
  // indexes are those of the target list after the press, with entries counted in its selected
  // set.
  struct Case {
    const char* name;
    int32_t tool;
    int32_t option;  // 'EyAA'
    ModifierWord modifiers;
    bool intoKeep;
    size_t sets, entries, selectedSet, selectedEntry;
  } cases[] = {
      {"plain, option on: a new colour", keep, 1, 0, true, 1, 2, 0, 1},
      {"plain, option off: replaces the selection", keep, 0, 0, true, 1, 1, 0, 0},
      {"Alt, option on: replaces", keep, 1, alt, true, 1, 1, 0, 0},
      {"Shift, option off: a new colour", keep, 0, shift, true, 1, 2, 0, 1},
      {"Shift and Alt: Shift wins", keep, 0, shift | alt, true, 1, 2, 0, 1},
      {"right button: a new set", keep, 0, right, true, 2, 1, 1, 0},
      {"right button with Alt: a new set", keep, 1, right | alt, true, 2, 1, 1, 0},
      {"right button with Shift: one new set only", keep, 1, right | shift, true, 2, 1, 1, 0},
      {"Ctrl: the drop list", keep, 1, ctrl, false, 1, 2, 0, 1},
      {"drop eyedropper", drop, 1, 0, false, 1, 2, 0, 1},
      {"drop eyedropper, option off", drop, 0, 0, false, 1, 1, 0, 0},
      {"drop eyedropper with Ctrl and Alt: the keep list", drop, 1, ctrl | alt, true, 1, 1, 0, 0},
      {"drop eyedropper with Ctrl, right button", drop, 0, ctrl | right, true, 2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture has already run SetUp before the body, so each case first tears that down and
    // starts afresh. The last SetUp is matched by the fixture's own TearDown.
    TearDown();
    SetUp();
    EyedropperOption->SetValue(c.option);
    // A press carries one button: the left bit is added only where the case does not hold the
    // right one.
    const ModifierWord button = (c.modifiers & right) ? ModifierWord(0) : ModifierWord(kLeftButtonBit);
    Press(c.tool, c.modifiers | button);
    TKeepDropList& target = c.intoKeep ? *KeepColours : *DropColours;
    TKeepDropList& other = c.intoKeep ? *DropColours : *KeepColours;
    EXPECT_EQ(target.SetCount(), c.sets);
    EXPECT_EQ(target.Selection().Set()->colours.size(), c.entries);
    EXPECT_EQ(SelectedSetIndex(target), c.selectedSet);
    EXPECT_EQ(SelectedEntryIndex(target), c.selectedEntry);
    // Replaced, points included: the earlier pixel is gone from a reused entry.
    EXPECT_EQ(target.Selection()->count, 21u);
    EXPECT_EQ(target.Selection()->points, (std::vector<TKeepDropPoint>{{20, 30}}));
    // With one set of one entry the first entry is the one just sampled, with 21 pixels. Otherwise
    // it is the entry from SetUp, which must still have its 1 pixel.
    const bool reused = c.sets == 1 && c.entries == 1;
    EXPECT_EQ(target.Sets().front().colours.front().count, reused ? 21u : 1u);
    EXPECT_EQ((c.intoKeep ? keepWatch : dropWatch).changes, 1);
    EXPECT_EQ((c.intoKeep ? dropWatch : keepWatch).changes, 0);
    EXPECT_EQ(other.SetCount(), 1u);
    EXPECT_EQ(other.Selection()->count, 1u);
    EXPECT_TRUE(KeepEyedropper->WasUsed() || DropEyedropper->WasUsed());
    FTool::DispatchMouseUp(&view, {20, 30}, c.modifiers);
  }
}

TEST_F(Eyedropper, ThreePlainClicksGiveThreeEntriesOrOneByTheOption) {
  for (int32_t option : {1, 0}) {
    TearDown();
    SetUp();
    EyedropperOption->SetValue(option);
    // An empty selected entry is filled before new ones are added, so with the option on three
    // clicks give 3 entries and not 4. With it off each click replaces the same entry, and just
    // the last point is left.
    KeepColours->Selection()->count = 0;  // start from an empty entry
    KeepColours->Selection()->points.clear();
    for (VShortPoint at : {VShortPoint{5, 5}, VShortPoint{20, 30}, VShortPoint{35, 60}}) {
      Press(kKeepEyedropperId, kLeftButtonBit, at);
      FTool::DispatchMouseUp(&view, at, kLeftButtonBit);
    }
    const TKeepDropSet& set = KeepColours->Sets().front();
    EXPECT_EQ(set.colours.size(), option ? 3u : 1u) << "option " << option;
    EXPECT_EQ(KeepColours->Selection()->points, (std::vector<TKeepDropPoint>{{35, 60}}));
  }
}

TEST_F(Eyedropper, WithoutViewOrOutsideTheDocumentThePressLeavesAnEmptyEntry) {
  Press(kKeepEyedropperId, kRightButtonBit, {-20, -20});
  EXPECT_EQ(KeepColours->SetCount(), 2u);
  EXPECT_FALSE(KeepColours->Selection()->HasPixels());
  EXPECT_TRUE(KeepColours->Selection()->points.empty());
  FTool::DispatchMouseUp(&view, {-20, -20}, 0);
  EyedropperOption->SetValue(0);
  // With the option off this press reuses the selected empty entry, so the set count stays at 2.
  // Without a view there is nothing to sample, yet the press still reports a change, which makes 2
  // with the one before.
  FTool::DispatchMouseDown(nullptr, {20, 30}, kLeftButtonBit);
  EXPECT_EQ(KeepColours->SetCount(), 2u);
  EXPECT_FALSE(KeepColours->Selection()->HasPixels());
  EXPECT_EQ(keepWatch.changes, 2);
}

TEST_F(Eyedropper, DragGrowsTheEntryOfTheListCtrlNamesAtEachEvent) {
  Press(kKeepEyedropperId, kLeftButtonBit, {20, 30});
  // The same disc again counts its pixels twice.
  FTool::DispatchMouseDrag(&view, {20, 30}, kLeftButtonBit);
  EXPECT_EQ(KeepColours->Selection()->count, 42u);
  FTool::DispatchMouseDrag(&view, {10, 10}, kLeftButtonBit);
  EXPECT_EQ(KeepColours->Selection()->count, 63u);
  EXPECT_EQ(KeepColours->Selection()->points,
            (std::vector<TKeepDropPoint>{{20, 30}, {20, 30}, {10, 10}}));
  // Ctrl pressed halfway: the drop list's selected entry grows instead.
  FTool::DispatchMouseDrag(&view, {12, 12}, kLeftButtonBit | kControlBit);
  EXPECT_EQ(KeepColours->Selection()->count, 63u);
  // A drag adds to the entry that is selected in the drop list, here the one from SetUp, and
  // starts no new one although the option is on.
  EXPECT_EQ(DropColours->Selection()->count, 1u + 21u);
  EXPECT_EQ(DropColours->Selection()->points, (std::vector<TKeepDropPoint>{{0, 0}, {12, 12}}));
  FTool::DispatchMouseDrag(&view, {14, 14}, kLeftButtonBit);
  EXPECT_EQ(KeepColours->Selection()->count, 84u);
  // The press and the three drags without Ctrl; the drag with Ctrl counts for the drop list.
  EXPECT_EQ(keepWatch.changes, 4);
  EXPECT_EQ(dropWatch.changes, 1);
  // Beyond the document nothing is merged; beyond the visible part the view
  // scrolls by the overshoot.
  EXPECT_EQ(view.visible, (VRect{0, 0, 30, 50})) << "drags inside the visible part scroll nothing";
  const size_t points = KeepColours->Selection()->points.size();
  // Column 80 is past the document's 70, so nothing is sampled. Row 34 is 5 rows beyond the last
  // visible one counted inclusively (34 + 1 - 30), so top becomes 5. Across, the overshoot would
  // be 31, but left stops at 70 - 50 = 20.
  FTool::DispatchMouseDrag(&view, {34, 80}, kLeftButtonBit);
  EXPECT_EQ(KeepColours->Selection()->count, 84u);
  EXPECT_EQ(KeepColours->Selection()->points.size(), points);
  EXPECT_EQ(view.visible.top, 5);
  EXPECT_EQ(view.visible.left, 20);
  FTool::DispatchMouseUp(&view, {34, 80}, 0);
}

TEST_F(Eyedropper, CursorFollowsTheTargetListAndTheStartingModifiers) {
  TCursorWatch watch;
  TCursorPortOverride use(watch);
  const int32_t keep = kKeepEyedropperId, drop = kDropEyedropperId;
  // The target list picks 3230 or 3250, and Shift or the right button adds 1. Alt alone changes
  // nothing, and Caps Lock gives 3201 for either list.
  struct Case {
    int32_t tool;
    ModifierWord modifiers;
    int32_t cursor;
  } cases[] = {
      {keep, 0, 3230},
      {keep, kAltBit, 3230},
      {keep, kShiftBit, 3231},
      {keep, kRightButtonBit, 3231},
      {keep, kControlBit, 3250},
      {keep, kControlBit | kShiftBit, 3251},
      {drop, 0, 3250},
      {drop, kRightButtonBit | kAltBit, 3251},
      {drop, kControlBit, 3230},
      {drop, kControlBit | kRightButtonBit, 3231},
      {keep, kCapsLockBit | kShiftBit, 3201},
      {drop, kCapsLockBit | kControlBit, 3201},
  };
  for (const Case& c : cases) {
    FTool::Select(Tool(c.tool));
    // Cleared after the selection, so that what is compared is the hover's single call.
    watch.shown.clear();
    FTool::DispatchHover(&view, {3, 3}, c.modifiers);
    EXPECT_EQ(CursorId, c.cursor) << "tool " << c.tool << ", modifiers " << c.modifiers;
    EXPECT_EQ(watch.shown, std::vector<int32_t>{c.cursor});
  }
}

TEST_F(Eyedropper, ToolsJoinTheRegistryAfterTheOptionAndSelectThemselvesByTheirId) {
  EXPECT_EQ(FindTool(3220), &*KeepEyedropper);
  EXPECT_EQ(FindTool(3240), &*DropEyedropper);
  EXPECT_EQ(DropEyedropper->next, &*KeepEyedropper);
  EXPECT_EQ(EyedropperOption->value, 1);
  // Static because the lambda below captures nothing and could not reach an ordinary local;
  // cleared in case the test is repeated in one process.
  static std::vector<int32_t> selected;
  selected.clear();
  ToolboxSelectTool = [](int32_t id) { selected.push_back(id); };
  FTool::Select(&*DropEyedropper);
  FTool::Select(&*KeepEyedropper);
  // The hook is taken out before the press below selects a tool again.
  ToolboxSelectTool = nullptr;
  EXPECT_EQ(selected, (std::vector<int32_t>{3240, 3220}));
  // No cue: a press draws nothing on the view.
  Press(kKeepEyedropperId, kLeftButtonBit);
  FTool::DispatchMouseDrag(&view, {21, 31}, kLeftButtonBit);
  FTool::DispatchMouseUp(&view, {21, 31}, 0);
  EXPECT_TRUE(window.xorRects.empty());
}

}  // namespace
