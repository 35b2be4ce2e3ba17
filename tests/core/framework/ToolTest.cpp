/*
 * Checks the tool framework: the registry of tools, the stack of temporary tools, the dispatch of
 * mouse events and the cue drawn on the view. Logging tools append each operation to one shared
 * string, so a test compares the exact order of calls. Selecting replaces the stack and pushing
 * adds to its top, while popping or ending a temporary tool unwinds it through the links between
 * the tools. The framework keeps this state in static members, which the fixture resets around
 * each test. A fake clock and a fake window stand in for the system.
 */
#include "core/framework/Cursor.h"
#include "core/framework/Parameter.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolboxTool.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The trace shared by all logging tools and views of a test. It only grows, so a test clears it
// just before the step it wants to check.
std::string gLog;

// Time moves only when a test sets it. The double-click time is fixed at 500, and the limits in
// the reselect test depend on that.
class TFakeClock final : public IToolClock {
 public:
  uint32_t TickCount() override { return now; }
  uint32_t DoubleClickTime() override { return 500; }
  uint32_t now = 1000;
};

// Logs every operation the framework calls, keeping the defaults.
class TLogTool : public TToolboxTool {
 public:
  TLogTool(const char* name, int32_t toolId, bool sticky = true)
      : TToolboxTool(toolId), fName(name), fSticky(sticky) {}
  // The star marks a cue drawn while a press is recorded. The position is the stored point, which
  // shows whether the cue is erased where it was drawn or drawn at the new place.
  void DrawCue(bool on) override {
    Log(std::string("draw") + (sMouseDown ? "*" : "") + "@" + std::to_string(sPoint.v) + "," +
        std::to_string(sPoint.h));
    FTool::DrawCue(on);
  }
  void ShowCue() override {
    Log("show");
    FTool::ShowCue();
  }
  void HideCue() override {
    Log("hide");
    FTool::HideCue();
  }
  void MouseDown() override {
    Log("down");
    FTool::MouseDown();
    // Runs after the default handling but still inside the dispatch, so a test can change the
    // current tool in the middle of a press.
    if (onDown) onDown();
  }
  void MouseDrag() override { Log("drag"); }
  void MouseUp(bool cancelled) override { Log(cancelled ? "up(cancelled)" : "up"); }
  void SetCursor() override { Log("cursor"); }
  void Activate() override { Log("activate"); }
  void Cancel() override {
    Log("cancel");
    FTool::Cancel();
  }
  void ResetUsed() override {
    Log("reset");
    FTool::ResetUsed();
  }
  bool IsSticky() override { return fSticky; }
  void Reselect(bool doubleClick) override { Log(doubleClick ? "reselect(double)" : "reselect"); }
  void Deactivate() override { Log("deactivate"); }

  std::function<void()> onDown;

 private:
  void Log(const std::string& what) { gLog += fName + "." + what + " "; }
  std::string fName;
  bool fSticky;
};

// The stack from the top, by tool names.
std::string Stack(const std::vector<std::pair<FTool*, const char*>>& names) {
  std::string out;
  // Follows the links from the current tool downward. A tool that is not in the list of names is
  // left out of the text, so a test has to name all the tools it pushes.
  for (FTool* t = FTool::sCurrent; t; t = t->below) {
    for (auto& n : names)
      if (n.first == t) out += std::string(out.empty() ? "" : " ") + n.second;
  }
  return out;
}

class ToolFramework : public testing::Test {
 protected:
  void SetUp() override {
    // The registry head is not reset, because tools leave the registry when they are destroyed.
    // The stack can still refer to tools that were locals of a test, so it has to be emptied.
    FTool::sCurrent = nullptr;
    FTool::sView = FTool::sLastView = nullptr;
    FTool::sMouseDown = FTool::sCueShown = false;
    FTool::sLastSelectTick = 0;
    gLog.clear();
  }
  void TearDown() override {
    FTool::sCurrent = nullptr;
    FTool::sView = FTool::sLastView = nullptr;
    FTool::sMouseDown = FTool::sCueShown = false;
  }
  TFakeClock clock;
  // Declared after the clock it refers to, so it is built later and destroyed first.
  TToolClockOverride clockOverride{clock};
};

TEST_F(ToolFramework, RegistryLinksAtTheFrontAndFindsTheFirstWithTheId) {
  // Other tools may already be registered, so the test compares with the head it found and does
  // not expect null.
  FTool* head = FTool::sFirst;
  TLogTool a("a", 10), b("b", 20);
  {
    TLogTool c("c", 10);
    EXPECT_EQ(FTool::sFirst, &c);
    EXPECT_EQ(c.next, &b);
    EXPECT_EQ(b.next, &a);
    // Both a and c have id 10. The newer one stands in front and hides the older, which is found
    // again once c is gone.
    EXPECT_EQ(FindTool(10), &c);
  }
  EXPECT_EQ(FindTool(10), &a);
  EXPECT_EQ(FindTool(20), &b);
  EXPECT_EQ(FindTool(30), nullptr);
  EXPECT_EQ(FTool::sFirst, &b);
  EXPECT_EQ(a.next, head);
}

TEST_F(ToolFramework, DispatchersHideTheCueBeforeStoringAndShowItOnTheToolCurrentAfterwards) {
  TSizedDocument d({100, 100});
  FView view;
  TFakeViewWindow window(view);
  TLogTool a("a", 1), b("b", 2);
  FTool::Select(&a);
  EXPECT_EQ(gLog, "a.reset a.activate a.show a.draw@0,0 ");

  // The steps build on one another: the point at which a step first erases the cue is the one
  // where the step before it drew it. The cue is erased before the new point is stored, since
  // otherwise it would be drawn off at a place where it never was.
  struct Step {
    const char* name;
    std::function<void()> run;
    const char* log;
  } steps[] = {
      {"hover", [&] { FTool::DispatchHover(&view, {3, 4}, 0); },
       "a.hide a.draw@0,0 a.cursor a.show a.draw@3,4 "},
      {"up without a press", [&] { FTool::DispatchMouseUp(&view, {3, 4}, 0); }, ""},
      {"down", [&] { FTool::DispatchMouseDown(&view, {5, 6}, 1); },
       "a.hide a.draw@3,4 a.down a.show a.draw*@5,6 "},
      {"drag", [&] { FTool::DispatchMouseDrag(&view, {7, 9}, 1); },
       "a.hide a.draw*@5,6 a.drag a.show a.draw*@7,9 "},
      {"leave during the press", [&] { FTool::DispatchHover(nullptr, {0, 0}, 0); },
       "a.hide a.draw*@7,9 a.cursor a.show a.draw*@0,0 "},
      {"up", [&] { FTool::DispatchMouseUp(&view, {8, 9}, 0); },
       "a.hide a.draw*@0,0 a.up a.show a.draw@8,9 "},
      {"a press that changes the tool", [&] {
         // The push happens while the cue is already hidden, so a logs a hide without a draw. It
         // also hears of its cancelled press before b takes over. The dispatcher then shows the
         // cue of the tool now current; b has shown its own already, so its second show draws
         // nothing.
         a.onDown = [&] { FTool::PushTemporary(&b); };
         FTool::DispatchMouseDown(&view, {1, 1}, 1);
         a.onDown = nullptr;
       },
       "a.hide a.draw@8,9 a.down a.hide a.cancel a.up(cancelled) b.reset b.activate b.show "
       "b.draw*@1,1 b.show "},
  };
  for (const Step& s : steps) {
    gLog.clear();
    s.run();
    EXPECT_EQ(gLog, s.log) << s.name;
  }
  EXPECT_EQ(FTool::sView, &view);
  EXPECT_EQ(FTool::sLastView, &view);
  // The anchor is the point of the last press. Hovering and dragging move the current point and
  // leave the anchor alone.
  EXPECT_EQ(FTool::sAnchor, (VShortPoint{1, 1}));
  EXPECT_EQ(FTool::sModifiers, 1u);
  // The leave stored no view but kept the last one.
  FTool::DispatchHover(nullptr, {0, 0}, 0);
  EXPECT_EQ(FTool::sView, nullptr);
  EXPECT_EQ(FTool::sLastView, &view);
  // Nothing is dispatched without a current tool.
  FTool::PopToTool(nullptr);
  gLog.clear();
  FTool::DispatchMouseDown(&view, {2, 2}, 1);
  EXPECT_EQ(gLog, "");
}

// The rectangle runs from the smaller coordinates to one past the larger, so a point covers 1 x 1
// and the direction of the drag does not matter: 5,6 and 9,20 give 5,6,10,21 both ways. 32766 is
// the last coordinate for which the added one still fits in 16 bits.
TEST_F(ToolFramework, TheDefaultCueIsARubberBandThatDrawingTwiceErases) {
  struct Case {
    VShortPoint anchor, point;
    VShortRect rect;
  } cases[] = {
      {{5, 6}, {5, 6}, {5, 6, 6, 7}},         // a press without movement: 1 x 1
      {{5, 6}, {9, 20}, {5, 6, 10, 21}},      // down and right
      {{9, 20}, {5, 6}, {5, 6, 10, 21}},      // up and left: the same rectangle
      {{-3, 8}, {4, -2}, {-3, -2, 5, 9}},     // across the origin
      {{0, 0}, {32766, 0}, {0, 0, 32767, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RubberBandRect(c.anchor, c.point), c.rect) << c.anchor.v << "," << c.anchor.h;

  FView view;
  TFakeViewWindow window(view);
  FTool plain(7);
  FTool::Select(&plain);
  FTool::DispatchMouseDown(&view, {5, 6}, 1);
  FTool::DispatchMouseDrag(&view, {9, 20}, 1);
  FTool::DispatchMouseUp(&view, {9, 20}, 0);
  // Shown at the press, hidden and shown at the drag, hidden at the release:
  // every rectangle drawn an even number of times.
  EXPECT_EQ(window.xorRects, (std::vector<VShortRect>{{5, 6, 6, 7}, {5, 6, 6, 7}, {5, 6, 10, 21},
                                                      {5, 6, 10, 21}}));
  // A leave during a press dispatches no view: the cue draws nothing.
  window.xorRects.clear();
  FTool::DispatchMouseDown(&view, {1, 1}, 1);
  // The old rectangle is erased while the old view is still stored. Storing the null view first
  // would leave the rectangle on the screen.
  FTool::DispatchHover(nullptr, {0, 0}, 0);
  EXPECT_EQ(window.xorRects, (std::vector<VShortRect>{{1, 1, 2, 2}, {1, 1, 2, 2}}));
  // This press never gets its release, so the flag is cleared by hand.
  FTool::sMouseDown = false;
}

// Only the top tool can have a cue or a press, so it alone is hidden and cancelled; the tools
// below it are just deactivated. The target itself logs nothing, so popping neither activates it
// nor shows its cue.
TEST_F(ToolFramework, PopToToolCancelsTheTopThenDeactivatesDownToTheTarget) {
  TLogTool b("b", 1), k("k", 2), t("t", 3);
  std::vector<std::pair<FTool*, const char*>> names{{&b, "b"}, {&k, "k"}, {&t, "t"}};
  FTool::Select(&b);
  FTool::PushTemporary(&k);
  FTool::PushTemporary(&t);
  ASSERT_EQ(Stack(names), "t k b");
  FTool::sMouseDown = true;  // a press in progress is cancelled, and stays recorded
  gLog.clear();
  FTool::PopToTool(&b);
  EXPECT_EQ(gLog, "t.hide t.draw*@0,0 t.cancel t.up(cancelled) t.deactivate k.deactivate ");
  EXPECT_EQ(Stack(names), "b");
  EXPECT_TRUE(FTool::sMouseDown);
  // The links of popped tools are cleared, so these tools can go back on the stack without
  // dragging old neighbours along.
  EXPECT_EQ(t.below, nullptr);
  EXPECT_EQ(k.below, nullptr);
  FTool::sMouseDown = false;

  // The key of a tool further down the stack pops the tools above it.
  FTool::PushTemporary(&k);
  FTool::PushTemporary(&t);
  gLog.clear();
  FTool::PushTemporary(&k);
  // A tool already on the stack is activated again but not reset, unlike a tool that is newly
  // pushed.
  EXPECT_EQ(gLog, "t.hide t.draw@0,0 t.cancel t.deactivate k.activate k.show k.draw@0,0 ");
  EXPECT_EQ(Stack(names), "k b");

  gLog.clear();
  FTool::PopToTool(nullptr);
  EXPECT_EQ(gLog, "k.hide k.draw@0,0 k.cancel k.deactivate b.deactivate ");
  EXPECT_EQ(FTool::sCurrent, nullptr);
}

// A used tool goes away with everything above it, and the tool below returns. An unused sticky
// tool stays and becomes the whole stack, as if it had been chosen in the toolbox. An unused tool
// that is not sticky changes nothing. A tool that has left the stack is ignored in all four
// combinations.
TEST_F(ToolFramework, EndingATemporaryToolFollowsUseStickinessAndWhereItIs) {
  struct Case {
    const char* where;  // "top", "further down", "not on the stack"
    bool used, sticky;
    const char* stack;  // after the key release, from the top
  } cases[] = {
      {"top", true, true, "b"},
      {"top", true, false, "b"},
      {"top", false, true, "k"},
      {"top", false, false, "k b"},
      {"further down", true, true, "b"},
      {"further down", true, false, "b"},
      {"further down", false, true, "k"},
      {"further down", false, false, "t k b"},
      // A toolbox click chose c meanwhile: the key's release changes nothing.
      {"not on the stack", true, true, "c"},
      {"not on the stack", true, false, "c"},
      {"not on the stack", false, true, "c"},
      {"not on the stack", false, false, "c"},
  };
  for (const Case& c : cases) {
    // The fixture prepares the state once per test, so it is run again by hand for each case of
    // the loop.
    SetUp();
    std::string name = std::string(c.where) + (c.used ? " used" : " unused") +
                       (c.sticky ? " sticky" : " not sticky");
    TLogTool b("b", 1), k("k", 2, c.sticky), t("t", 3), other("c", 4);
    std::vector<std::pair<FTool*, const char*>> names{{&b, "b"}, {&k, "k"}, {&t, "t"}, {&other, "c"}};
    FTool::Select(&b);
    FTool::PushTemporary(&k);
    // Has to follow the push, because pushing a new tool resets its used state.
    if (c.used) k.SetUsed(true);
    EXPECT_EQ(Stack(names), "k b") << name;
    if (std::string(c.where) == "further down") FTool::PushTemporary(&t);
    if (std::string(c.where) == "not on the stack") FTool::Select(&other);
    FTool::EndTemporary(&k);
    EXPECT_EQ(Stack(names), c.stack) << name;
    // Empties the stack while the tools of this case still exist, since they are destroyed at the
    // end of the loop body.
    FTool::PopToTool(nullptr);
  }
}

// The time between choices is an unsigned difference, which survives the wrap of the tick counter:
// 0xF0 - 0xFFFFFF00 is 0x1F0, or 496, and counts as a double click. Exactly 500 no longer does.
TEST_F(ToolFramework, ChoosingTheCurrentToolAgainReselectsWithinTheDoubleClickTimeAcrossTheTickWrap) {
  TLogTool a("a", 1), b("b", 2);
  struct Step {
    const char* name;
    bool temporary;
    FTool* tool;
    uint32_t tick;
    const char* log;
  } steps[] = {
      {"first choice", false, &a, 0xFFFFFF00u, "a.reset a.activate a.show a.draw@0,0 "},
      {"again across the wrap, 496 ms", false, &a, 0x000000F0u, "a.reselect(double) "},
      {"again after exactly 500 ms", false, &a, 0x000000F0u + 500, "a.reselect "},
      {"another tool stores the tick too", false, &b, 0x00001000u,
       "a.hide a.draw@0,0 a.cancel a.deactivate b.reset b.activate b.show b.draw@0,0 "},
      {"its key within the time", true, &b, 0x00001000u + 100, "b.reselect(double) "},
      {"its key much later", true, &b, 0x00009000u, "b.reselect "},
  };
  for (const Step& s : steps) {
    clock.now = s.tick;
    gLog.clear();
    if (s.temporary)
      FTool::PushTemporary(s.tool);
    else
      FTool::Select(s.tool);
    EXPECT_EQ(gLog, s.log) << s.name;
    // The tick is stored on each choice, whichever tool and whichever way, so the next choice is
    // measured from this one and not from the first of a series.
    EXPECT_EQ(FTool::sLastSelectTick, s.tick) << s.name;
  }
  FTool::PopToTool(nullptr);
}

// A view that answers a cancelled release as the work view does: by
// cancelling the tools' press again.
class TCancellingView : public FView {
 public:
  void MouseUp(VShortPoint p, ModifierWord m, bool cancelled) override {
    gLog += "view.up" + std::string(cancelled ? "(cancelled)@" : "@") + std::to_string(p.v) + "," +
            std::to_string(p.h) + " ";
    // Calls back into CancelMouse while the outer call is still running, which is the case the
    // test below is about.
    if (cancelled) FTool::CancelMouse();
  }
};

TEST_F(ToolFramework, CancelMouseReleasesTheViewsCaptureAndTellsTheToolOnce) {
  TCancellingView view;
  TFakeViewWindow window(view);
  TLogTool a("a", 1);
  FTool::Select(&a);
  // The window gives the view its capture here, and the tool hears of the press through the
  // separate dispatch that follows. Both are needed, because cancelling has to undo both.
  view.ButtonPressed({4, 5}, 1);
  FTool::DispatchMouseDown(&view, {4, 5}, 1);
  window.cursor = VShortPoint{6, 7};
  gLog.clear();
  FTool::CancelMouse();
  EXPECT_FALSE(window.capture);
  EXPECT_FALSE(FTool::sMouseDown);
  // The outer call erases the cue and releases the view, whose answer starts the inner call. The
  // inner one tells the tool and shows the cue again, without the star because the press is over.
  // The outer call then finds no press left, so the tool gets one cancelled release. The view is
  // given the cursor position 6,7, while the cue stays at 4,5.
  EXPECT_EQ(gLog,
            "a.hide a.draw*@4,5 view.up(cancelled)@6,7 a.hide a.up(cancelled) a.show a.draw@4,5 ");
  // Without a press nothing happens.
  gLog.clear();
  FTool::CancelMouse();
  EXPECT_EQ(gLog, "");
  FTool::PopToTool(nullptr);
}

TEST_F(ToolFramework, ToolsWithAPreferenceParameterLeaveBothRegistries) {
  FPreference* prefHead = FPreference::sFirst;
  FTool* toolHead = FTool::sFirst;
  // Registered before the tool, so it stands right behind the tool's parameter in the list, where
  // a faulty unlink would damage it.
  TPreferenceParameter neighbour('Nbr1', 1, 0, 10);
  {
    TPreferenceParameterTool<TPreferenceParameter> tool(3270, 'BrTs', 5, 0, 100);
    EXPECT_TRUE(tool.parameter.Linked());
    EXPECT_EQ(FindTool(3270), &tool);
    EXPECT_EQ(tool.parameter.value, 5);
    // Unlinking twice (as the tool's and the parameter's destructors both do)
    // leaves the registry whole.
    tool.parameter.Unlink();
    tool.parameter.Unlink();
    EXPECT_TRUE(neighbour.Linked());
    // Linked again, so that the destructors below start from the ordinary state of a registered
    // parameter.
    tool.parameter.Link();
  }
  EXPECT_EQ(FindTool(3270), nullptr);
  EXPECT_EQ(FTool::sFirst, toolHead);
  // The tool and its parameter are both gone from the front of their lists, and the links behind
  // them are as they were.
  EXPECT_EQ(FPreference::sFirst, &neighbour);
  EXPECT_EQ(neighbour.Next(), prefHead);
}

// Destroying a tool that is on the stack empties the whole stack and does not fall back to b.
// Otherwise the current tool would point to a destroyed object.
TEST_F(ToolFramework, ADestroyedToolLeavesNoStackBehind) {
  TLogTool b("b", 1);
  {
    TLogTool k("k", 2);
    FTool::Select(&b);
    FTool::PushTemporary(&k);
  }
  EXPECT_EQ(FTool::sCurrent, nullptr);
  EXPECT_EQ(b.below, nullptr);
}

}  // namespace
