// A map view beside a work view, each in a test parent window: the frame
// follows the work view's visible part at the map's pixels, stays on the
// image at its edges, is XOR, and the pointer over the map brings the
// navigator tool.
#include "base/RunTime.h"
#include "core/framework/Tool.h"
#include "core/framework/win/DrawingPort.h"
#include "core/framework/HostRendering.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "minihost/win/LoopDriver.h"
#include "tests/support/BoundRun.h"
#include "tests/support/win/TestWindows.h"
#include "tests/support/win/WindowPixels.h"
#include "ui/MapView.h"
#include "ui/WorkView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDocWidth = 160, kDocHeight = 120;
constexpr int kWorkLeft = 40, kWorkTop = 40, kWorkWidth = 80, kWorkHeight = 60;
constexpr int kMapLeft = 200, kMapTop = 40, kMapSide = 100;
constexpr uint32_t kColour = 0xC81E1E;  // the document: RGB 200, 30, 30 everywhere
constexpr uint32_t kFramed = kColour ^ 0x808080;

void Settle() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  GdiFlush();
}

struct TMapTestParent : TTestParent {
  TMapTestParent(int left, int top, int width, int height)
      : TTestParent(L"TessaryMapViewTestParent", left, top, width, height) {}
};

// The document: one colour, fully opaque.
TBoundRGBRun::TPixel OneColour(int32_t, int32_t) { return {{200, 30, 30}, 255}; }

class MapView : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    ASSERT_TRUE(work->CreateIn(workParent.Handle()));
    work->ScrollToRect(VRect{0, 0, kWorkHeight, kWorkWidth}, false);
    ASSERT_TRUE(map.Create(mapParent.Handle()));
    map.ScrollToRect(VRect{0, 0, kMapSide, kMapSide}, false);
    map.ShowWholeDocument();
    Settle();
  }
  void TearDown() override {
    minihost::PressButton(false, false);
    minihost::MovePointer(5, 5);
    Settle();
  }

  std::vector<uint32_t> MapPixels() { return ClientPixels(map.Window().Handle(), kMapSide, kMapSide); }

  // Where the map's image differs from the document's colour with exactly
  // the 2-pixel ring just outside the frame rectangle XORed (none: no ring);
  // empty when it does not.
  std::string FrameMismatch(const std::vector<uint32_t>& pixels, std::optional<VRect> frame) {
    int wrong = 0;
    std::string first;
    for (int32_t v = 0; v < map.viewSize.v; ++v)
      for (int32_t h = 0; h < map.viewSize.h; ++h) {
        bool inRing = false;
        if (frame) {
          const int32_t dv = std::max({frame->top - v, v - (frame->bottom - 1), 0});
          const int32_t dh = std::max({frame->left - h, h - (frame->right - 1), 0});
          inRing = std::max(dv, dh) >= 1 && std::max(dv, dh) <= 2;
        }
        const int32_t cv = v - map.origin.v, ch = h - map.origin.h;
        const uint32_t seen = pixels[size_t(cv) * kMapSide + size_t(ch)];
        const uint32_t expected = inRing ? kFramed : kColour;
        if (seen == expected) continue;
        if (wrong++ == 0) {
          char text[96];
          snprintf(text, sizeof text, "at view %d, %d: %06X instead of %06X", int(v), int(h),
                   unsigned(seen), unsigned(expected));
          first = text;
        }
      }
    return wrong ? std::to_string(wrong) + " pixels wrong, first " + first : "";
  }

  TBoundRGBRun run{kDocWidth, kDocHeight, OneColour};
  TMapTestParent workParent{kWorkLeft, kWorkTop, kWorkWidth, kWorkHeight};
  TMapTestParent mapParent{kMapLeft, kMapTop, kMapSide, kMapSide};
  std::unique_ptr<TWorkView> work = std::make_unique<TWorkView>();
  TMapView map;
};

TEST_F(MapView, StartsOnTheOriginalWithoutHighlightersAndShowsTheWholeDocumentAtAStep) {
  EXPECT_EQ(map.parameters.viewMode.value, kViewOriginal);
  EXPECT_EQ(map.parameters.highlighterOpacity.value, 0);
  EXPECT_EQ(map.parameters.channelMask.value, 1);
  // 100 pixels over 160 x 120 fits 0.625, snapped down to the step 0.5.
  EXPECT_EQ(map.zoom, 0.5);
  EXPECT_EQ(map.viewSize, (VPoint{60, 80}));
  EXPECT_EQ(map.ScrollOffset(), (VPoint{0, 0}));
}

TEST_F(MapView, TheFrameFollowsTheWorkViewsScrollAndZoomAndStaysOnTheImageAtItsEdges) {
  ASSERT_EQ(TWorkView::sActive, work.get());
  struct Step {
    const char* what;
    void (*act)(TWorkView&);
    VRect frame;  // in the map's view coordinates, at its zoom 0.5
  };
  const Step steps[] = {
      // Document {0, 0, 60, 80}: at the top-left edge the frame keeps 2 pixels in.
      {"as opened", [](TWorkView&) {}, {2, 2, 30, 40}},
      {"scrolled by 20, 40", [](TWorkView& w) { w.ScrollBy(VPoint{20, 40}, true); },
       {10, 20, 40, 60}},
      // Zoom 2 centred on 60, 80: the document's {45, 60, 75, 100}.
      {"zoomed in", [](TWorkView& w) { w.ZoomToRect(VRect{40, 60, 80, 100}, 2.0); },
       {22, 30, 38, 50}},
      // The document's {90, 120, 120, 160}: its bottom-right corner.
      {"scrolled to the bottom-right", [](TWorkView& w) { w.ScrollBy(VPoint{1000, 1000}, true); },
       {45, 60, 58, 78}},
      {"scrolled back to the top-left", [](TWorkView& w) { w.ScrollToPoint(VPoint{0, 0}); },
       {2, 2, 15, 20}},
  };
  for (const Step& s : steps) {
    s.act(*work);
    Settle();
    EXPECT_EQ(FrameMismatch(MapPixels(), s.frame), "") << s.what;
  }
  // The active work view takes the frame with it.
  work.reset();
  EXPECT_EQ(TWorkView::sActive, nullptr);
  Settle();
  EXPECT_EQ(FrameMismatch(MapPixels(), std::nullopt), "") << "after the work view went";
}

TEST_F(MapView, DrawingTheFrameTwiceRestoresThePixelsAlsoWithTheDrawingOpenOnTheWorkView) {
  const VRect frame{2, 2, 30, 40};
  const std::vector<uint32_t> framed = MapPixels();
  ASSERT_EQ(FrameMismatch(framed, frame), "");
  const std::vector<uint32_t> workBefore =
      ClientPixels(work->Window().Handle(), kWorkWidth, kWorkHeight);
  for (bool workDrawing : {false, true}) {
    SCOPED_TRACE(workDrawing ? "a drawing open on the work view" : "no drawing open");
    std::optional<TDrawingScope> drawing;
    if (workDrawing) drawing.emplace(work->Window());
    map.DrawOverlay(true);
    GdiFlush();
    EXPECT_EQ(FrameMismatch(MapPixels(), std::nullopt), "") << "one more draw erases it";
    map.DrawOverlay(true);
    GdiFlush();
    EXPECT_TRUE(MapPixels() == framed) << "the second draw restores every pixel";
    drawing.reset();
    EXPECT_TRUE(ClientPixels(work->Window().Handle(), kWorkWidth, kWorkHeight) == workBefore)
        << "the frame went onto the work view";
  }
}

// Counts what the framework asks of the current tool's cue.
class TCueCountingTool final : public FTool {
 public:
  TCueCountingTool() : FTool(9902) {}
  void ShowCue() override {
    ++shows;
    FTool::sCueShown = true;
  }
  void HideCue() override {
    ++hides;
    FTool::sCueShown = false;
  }
  int shows = 0, hides = 0;
};

TEST_F(MapView, ActivatingAWorkViewMovesTheFrameButLeavesTheToolsViewAndCueToThePointer) {
  TMapTestParent otherParent{kWorkLeft, kWorkTop + 80, kWorkWidth, kWorkHeight};
  TWorkView other;
  ASSERT_TRUE(other.CreateIn(otherParent.Handle()));
  ASSERT_EQ(TWorkView::sActive, work.get()) << "a second work view does not take over";
  other.ScrollToRect(VRect{0, 0, kWorkHeight, kWorkWidth}, false);
  other.ScrollBy(VPoint{40, 60}, false);
  Settle();
  ASSERT_EQ(FrameMismatch(MapPixels(), VRect{2, 2, 30, 40}), "");

  TCueCountingTool tool;
  FTool::Push(&tool);
  tool.shows = tool.hides = 0;
  // The pointer was last over the map: the tools keep it as their view.
  FTool::sView = FTool::sLastView = &map;
  struct Step {
    const char* what;
    TWorkView* view;
    VRect frame;  // the newly active view's visible part at the map's zoom 0.5
  };
  const Step steps[] = {
      {"the second work view", &other, {20, 30, 50, 70}},
      {"the first again", work.get(), {2, 2, 30, 40}},
      {"the first once more", work.get(), {2, 2, 30, 40}},
  };
  for (const Step& s : steps) {
    s.view->Activate();
    Settle();
    EXPECT_EQ(TWorkView::sActive, s.view) << s.what;
    EXPECT_EQ(FrameMismatch(MapPixels(), s.frame), "") << s.what;
    EXPECT_EQ(FTool::sView, &map) << s.what;
    EXPECT_EQ(FTool::sLastView, &map) << s.what;
    EXPECT_EQ(tool.hides, 0) << s.what;
    EXPECT_EQ(tool.shows, 0) << s.what;
  }
  FTool::sView = FTool::sLastView = nullptr;
  FTool::PopToTool(nullptr);
}

// A tool that counts its presses; the navigator's stand-in always counts as
// used, as the navigator tool does, so ending it brings back the tool below.
class TStandInTool final : public FTool {
 public:
  explicit TStandInTool(int32_t id) : FTool(id) {}
  void MouseDown() override {
    ++downs;
    FTool::MouseDown();
  }
  void MouseUp(bool) override { ++ups; }
  void SetCursor() override {}
  void ResetUsed() override { SetUsed(id == kNavigatorToolId); }
  int downs = 0, ups = 0;
};

TEST_F(MapView, ThePointerOverTheMapBringsTheNavigatorToolUnlessTheHandIsCurrent) {
  struct Case {
    const char* what;
    bool handCurrent;
    bool standIn;  // else the run's own navigator tool
  };
  const Case cases[] = {
      {"the zoom tool gives way and comes back in the work view", false, true},
      {"the hand tool keeps its hold", true, true},
      {"the run's navigator tool comes, zooms the work view and goes", false, false},
  };
  // On the map's image, off the frame: the image is centred in the map, so
  // this is view point 45, 65, below and right of the frame {2, 2, 30, 40}.
  const POINT overMap{kMapLeft + 75, kMapTop + 65};
  const POINT overWork{kWorkLeft + kWorkWidth / 2, kWorkTop + kWorkHeight / 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStandInTool zoom(3320), hand(3315);
    std::optional<TStandInTool> navigator;
    if (c.standIn) navigator.emplace(kNavigatorToolId);
    FTool* const chosen = c.handCurrent ? static_cast<FTool*>(&hand) : &zoom;
    FTool* const overTheMap = c.handCurrent ? chosen : c.standIn ? &*navigator : NavigatorTool();
    ASSERT_NE(overTheMap, nullptr);
    const double zoomBefore = work->zoom;
    auto clicked = [&] {
      // Off the frame the run's tool zooms the work view onto the pixel's area.
      if (!c.standIn) return work->zoom > zoomBefore;
      return static_cast<TStandInTool*>(overTheMap)->ups == 1;
    };
    minihost::TLoopDriver driver;
    driver.Do("choose the tool", [&] { FTool::Select(chosen); })
        .Do("over the map", [&] { minihost::MovePointer(overMap.x, overMap.y); })
        .Pause(150)
        .WaitFor("the tool over the map", [&] { return FTool::sCurrent == overTheMap; })
        .Do("click in the map", [&] { minihost::ClickAt(overMap.x, overMap.y); })
        .WaitFor("the click reached the tool", clicked)
        .Do("into the work view", [&] { minihost::MovePointer(overWork.x, overWork.y); })
        .Pause(150)
        .WaitFor("the chosen tool again", [&] { return FTool::sCurrent == chosen; });
    driver.Start();
    driver.RunPlainLoop(10000);
    EXPECT_EQ(driver.Failure(), "");
    if (c.standIn) EXPECT_EQ(static_cast<TStandInTool*>(overTheMap)->downs, 1);
    minihost::MovePointer(5, 5);
    Settle();
    FTool::PopToTool(nullptr);
  }
}

}  // namespace
