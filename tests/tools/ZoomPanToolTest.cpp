// The zoom and hand tools driven through the tool framework's dispatchers
// over a view of a plain document: what a click, a drag and Alt do at
// several zooms, the cursors at the zoom limits, the hand's grab and the
// mode that a press fixes, and what choosing either again at once does.
#include "core/framework/ApplicationTargets.h"
#include "core/framework/Cursor.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/ToolView.h"
#include "tools/PanTool.h"
#include "tools/ZoomTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kDocHeight = 600, kDocWidth = 800;
constexpr int32_t kShownHeight = 120, kShownWidth = 160;

struct TZoomStage {
  TSizedDocument document{VPoint{kDocHeight, kDocWidth}};
  FMagnifiedView view;
  TFakeViewWindow window{view};
  tooltest::TCursorWatch cursors;
  TCursorPortOverride port{cursors};

  explicit TZoomStage(double zoom, VPoint scroll = {0, 0}) {
    view.SetDocument(&document);
    view.SetZoom(zoom, false);
    view.ScrollToRect(VRect{scroll.v, scroll.h, scroll.v + kShownHeight, scroll.h + kShownWidth}, false);
  }
  ~TZoomStage() {
    FTool::PopToTool(nullptr);
    FTool::sView = FTool::sLastView = nullptr;
    view.SetDocument(nullptr);
  }
  // Points are given from the top-left of what is shown (client points).
  VShortPoint At(VShortPoint client) const {
    const VRect shown = view.GetVisibleRect();
    return VShortPoint{int16_t(shown.top + client.v), int16_t(shown.left + client.h)};
  }
  void Press(VShortPoint p, ModifierWord m = 0) { FTool::DispatchMouseDown(&view, At(p), m); }
  void Drag(VShortPoint p, ModifierWord m = 0) { FTool::DispatchMouseDrag(&view, At(p), m); }
  void Release(VShortPoint p, ModifierWord m = 0) { FTool::DispatchMouseUp(&view, At(p), m); }
  void Hover(VShortPoint p, ModifierWord m = 0) { FTool::DispatchHover(&view, At(p), m); }
  // The document point at the middle of what is shown.
  VPoint ShownCentre() const {
    VRect shown = view.GetVisibleRect();
    view.ViewToDocRect(shown);
    return VPoint{(shown.top + shown.bottom) / 2, (shown.left + shown.right) / 2};
  }
  VPoint DocumentPointAt(VShortPoint p) const {
    const VShortPoint inView = At(p);
    VPoint at{inView.v, inView.h};
    view.ViewToDocPoint(at);
    return at;
  }
};

TEST(ZoomTool, AClickStepsInADragFillsTheViewAndAltStepsOutAtEveryZoom) {
  struct Case {
    const char* what;
    double zoom;
    VShortPoint anchor, point;
    ModifierWord modifiers;
    TZoomRequest expected;
  };
  const Case cases[] = {
      // 6 x 6 view pixels: a click, one step in about the dragged pixels.
      {"6 x 6 at 1", 1.0, {40, 50}, {45, 55}, 0, {{40, 50, 46, 56}, 2.0}},
      {"6 x 6 at 1/3", 1.0 / 3, {40, 50}, {45, 55}, 0, {{120, 150, 138, 168}, 0.5}},
      {"6 x 6 at 4", 4.0, {40, 50}, {45, 55}, 0, {{10, 12, 12, 14}, 5.0}},
      // 7 pixels one way is a rectangle to fill the view.
      {"7 x 1 at 1", 1.0, {40, 50}, {40, 56}, 0, {{40, 50, 41, 57}, 0.0}},
      {"7 x 1 at 1/3", 1.0 / 3, {40, 50}, {40, 56}, 0, {{120, 150, 123, 171}, 0.0}},
      {"1 x 7 at 4", 4.0, {40, 50}, {46, 50}, 0, {{10, 12, 12, 13}, 0.0}},
      // From bottom-right to top-left gives the same.
      {"7 x 1 reversed at 1", 1.0, {40, 56}, {40, 50}, 0, {{40, 50, 41, 57}, 0.0}},
      {"6 x 6 reversed at 4", 4.0, {45, 55}, {40, 50}, 0, {{10, 12, 12, 14}, 5.0}},
      // Alt: the visible part one step out, whatever was dragged.
      {"Alt click at 1", 1.0, {40, 50}, {40, 50}, kAltBit, {{0, 0, 120, 160}, 2.0 / 3}},
      {"Alt drag at 1/3", 1.0 / 3, {10, 10}, {100, 150}, kAltBit, {{0, 0, 360, 480}, 0.25}},
      {"Alt drag at 4", 4.0, {100, 150}, {10, 10}, kAltBit, {{0, 0, 30, 40}, 3.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZoomStage stage(c.zoom);
    EXPECT_EQ(ZoomToolRequest(stage.view, c.anchor, c.point, c.modifiers), c.expected);

    // Through the tool: the view zooms as asked and centres the rectangle.
    TZoomTool tool;
    FTool::Push(&tool);
    stage.Press(c.anchor, c.modifiers);
    stage.Drag(c.point, c.modifiers);
    stage.Release(c.point, c.modifiers);
    const VRect r = c.expected.documentRect;
    const double fit = std::min(double(kShownHeight) / (r.bottom - r.top),
                                double(kShownWidth) / (r.right - r.left));
    EXPECT_DOUBLE_EQ(stage.view.zoom, c.expected.zoom != 0 ? c.expected.zoom
                                                           : std::min(fit, stage.view.MaxZoom()));
    // Centred on the rectangle, as far as the view stays on the document.
    auto kept = [](double centre, double shown, double size) {
      return std::max(shown / 2, std::min(size - shown / 2, centre));
    };
    const VPoint centre = stage.ShownCentre();
    const double z = stage.view.zoom;
    EXPECT_NEAR(centre.v, kept((r.top + r.bottom) / 2.0, kShownHeight / z, kDocHeight), 1.5);
    EXPECT_NEAR(centre.h, kept((r.left + r.right) / 2.0, kShownWidth / z, kDocWidth), 1.5);
  }
}

TEST(ZoomTool, TheCursorShowsWhenTheZoomCannotGoFurther) {
  struct Case {
    const char* what;
    bool atLargest;  // else at the smallest
    ModifierWord modifiers;
    int32_t cursor;
  };
  const Case cases[] = {
      {"in at the largest step", true, 0, kZoomLimitCursor},
      {"out at the largest step", true, kAltBit, kZoomOutCursor},
      {"in at the smallest step", false, 0, kZoomInCursor},
      {"out at the smallest step", false, kAltBit, kZoomLimitCursor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZoomStage stage(c.atLargest ? 16.0 : 0.01);
    EXPECT_EQ(ZoomCursorFor(stage.view, c.modifiers), c.cursor);
    for (bool hand : {false, true}) {
      // The hand tool with Ctrl (in) or Alt (out) shows the zoom's cursors.
      TZoomTool zoom;
      TPanTool pan;
      FTool::Push(hand ? static_cast<FTool*>(&pan) : &zoom);
      stage.cursors.shown.clear();
      const ModifierWord m = hand && !(c.modifiers & kAltBit) ? ModifierWord(kControlBit) : c.modifiers;
      stage.Hover({30, 30}, m);
      ASSERT_FALSE(stage.cursors.shown.empty());
      EXPECT_EQ(stage.cursors.shown.back(), c.cursor) << (hand ? "hand" : "zoom");
      FTool::PopToTool(nullptr);
    }
  }
}

TEST(PanTool, ADragBringsTheGrabbedPointBackUnderThePointer) {
  struct Case {
    const char* what;
    double zoom;
    VPoint scroll;
    VShortPoint press, to;
  };
  const Case cases[] = {
      {"at 1, picture dragged up and left", 1.0, {100, 100}, {60, 80}, {30, 20}},
      {"at 2, dragged down and right", 2.0, {300, 400}, {20, 30}, {70, 120}},
      {"at 1/3, diagonal", 1.0 / 3, {40, 40}, {100, 150}, {60, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZoomStage stage(c.zoom, c.scroll);
    TPanTool pan;
    FTool::Push(&pan);
    stage.Hover(c.press);
    const VPoint grabbed = stage.DocumentPointAt(c.press);
    stage.Press(c.press);
    const VShortPoint half{int16_t((c.press.v + c.to.v) / 2), int16_t((c.press.h + c.to.h) / 2)};
    stage.Drag(half);
    EXPECT_EQ(stage.DocumentPointAt(half), grabbed) << "half way";
    stage.Drag(c.to);
    stage.Release(c.to);
    EXPECT_EQ(stage.DocumentPointAt(c.to), grabbed);
    EXPECT_DOUBLE_EQ(stage.view.zoom, c.zoom) << "the hand does not zoom";
  }
  // At the image's edge the view stops: the picture cannot leave its place.
  TZoomStage stage(1.0);
  TPanTool pan;
  FTool::Push(&pan);
  stage.Hover({50, 50});
  stage.Press({50, 50});
  stage.Drag({100, 120});
  stage.Release({100, 120});
  EXPECT_EQ(stage.view.visible.top, 0);
  EXPECT_EQ(stage.view.visible.left, 0);
}

TEST(PanTool, CtrlOrAltChangedDuringADragDoesNotSwitchBetweenPanningAndZooming) {
  struct Case {
    const char* what;
    ModifierWord atPress, duringDrag;
    bool pans;
  };
  const Case cases[] = {
      {"Ctrl pressed during a pan", 0, kControlBit, true},
      {"Alt pressed during a pan", 0, kAltBit, true},
      {"Ctrl let go during a zoom", kControlBit, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZoomStage stage(1.0, {100, 100});
    TPanTool pan;
    FTool::Push(&pan);
    stage.Hover({60, 60}, c.atPress);
    const VPoint grabbed = stage.DocumentPointAt({60, 60});
    stage.Press({60, 60}, c.atPress);
    // The keys re-send the pointer, as the application does after a key.
    stage.Hover({50, 40}, c.duringDrag);
    stage.Drag({40, 30}, c.duringDrag);
    stage.Release({40, 30}, c.duringDrag);
    if (c.pans) {
      EXPECT_DOUBLE_EQ(stage.view.zoom, 1.0);
      EXPECT_EQ(stage.DocumentPointAt({40, 30}), grabbed);
    } else {
      // A drag of 21 x 31 pixels fills the view.
      EXPECT_GT(stage.view.zoom, 4.0);
    }
    // With the button up the keys rule again.
    stage.Hover({40, 30}, 0);
    EXPECT_TRUE(TPanTool::sHandMode);
  }
}

// Records the work window's fit.
class TFitTargets final : public IApplicationTargets {
 public:
  bool HasWorkWindow() override { return true; }
  void FitWorkWindow() override { ++fits; }
  int fits = 0;
};

TEST(ZoomAndPanTools, ChosenAgainAtOnceTheZoomShows100PercentAndTheHandFits) {
  TFitTargets targets;
  IApplicationTargets* previous = InstallApplicationTargets(&targets);
  {
    TZoomStage stage(3.0, {600, 900});
    const VPoint centre = stage.ShownCentre();
    TZoomTool zoom;
    FTool::Push(&zoom);
    stage.Hover({30, 30});
    zoom.Reselect(false);
    EXPECT_DOUBLE_EQ(stage.view.zoom, 3.0) << "not at once: nothing";
    EXPECT_FALSE(zoom.WasUsed());
    zoom.Reselect(true);
    EXPECT_DOUBLE_EQ(stage.view.zoom, 1.0);
    EXPECT_TRUE(zoom.WasUsed()) << "so releasing its key returns to the tool below";
    EXPECT_LE(std::abs(stage.ShownCentre().v - centre.v), 1);
    EXPECT_LE(std::abs(stage.ShownCentre().h - centre.h), 1);
    FTool::PopToTool(nullptr);

    TPanTool pan;
    FTool::Push(&pan);
    stage.Hover({30, 30});
    pan.Reselect(true);
    EXPECT_EQ(targets.fits, 1);
    EXPECT_DOUBLE_EQ(stage.view.zoom, 1.0) << "the fit is the work window's";
    // With Ctrl the hand is the zoom tool, also chosen again.
    stage.Hover({30, 30}, kControlBit);
    stage.view.SetZoom(4.0, false);
    pan.Reselect(true);
    EXPECT_EQ(targets.fits, 1);
    EXPECT_DOUBLE_EQ(stage.view.zoom, 1.0);
  }
  InstallApplicationTargets(previous);
}

}  // namespace
