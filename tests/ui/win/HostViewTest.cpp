// A host view on screen: the document, its mask and the background as the
// mini host draws them into the view's window, repainting on every change of
// the view's parameters and display colours; the tools' view follows
// activation and destruction.
#include "base/RunTime.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/Tool.h"
#include "module/PlugInEntry.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "minihost/MiniHost.h"
#include "tests/support/BoundRun.h"
#include "tests/support/win/TestWindows.h"
#include "tests/support/win/WindowPixels.h"
#include "ui/HostView.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

constexpr int kWidth = 120, kHeight = 100;
constexpr int32_t kDocWidth = 24, kDocHeight = 16;

struct TParent : TTestParent {
  TParent() : TTestParent(L"TessaryHostViewTestParent", 60, 60, kWidth, kHeight) {}
};

class TTestView final : public THostView {
 public:
  void DrawOverlay(bool) override { ++overlays; }
  int overlays = 0;
};

// A two-colour document (left red, right blue) whose mask, its
// transparency, is erased in the bottom half.
TBoundRGBRun::TPixel TwoColours(int32_t v, int32_t h) {
  const bool left = h < kDocWidth / 2;
  return {{uint16_t(left ? 200 : 30), 30, uint16_t(left ? 30 : 200)}, uint16_t(v < kDocHeight / 2 ? 255 : 0)};
}

class HostView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(parent.Handle(), nullptr);
    ASSERT_TRUE(view.Create(parent.Handle()));
    ASSERT_NE(view.document, nullptr);
    view.ScrollToRect(VRect{0, 0, kHeight, kWidth}, false);
    Repaint();
  }
  void Repaint() {
    InvalidateRect(view.Window().Handle(), nullptr, FALSE);
    UpdateWindow(view.Window().Handle());
    PumpMessages();
    GdiFlush();
  }
  // The colour shown at a drawing point of the view.
  COLORREF At(int32_t v, int32_t h) {
    HDC dc = GetDC(view.Window().Handle());
    COLORREF c = GetPixel(dc, h - view.origin.h, v - view.origin.v);
    ReleaseDC(view.Window().Handle(), dc);
    return c;
  }
  bool UpdatePending() { return GetUpdateRect(view.Window().Handle(), nullptr, FALSE) != 0; }

  TBoundRGBRun run{kDocWidth, kDocHeight, TwoColours};
  TParent parent;
  TTestView view;
};

TEST_F(HostView, ShowsTheLayerOverTheCheckerboardWhereTheMaskIsErased) {
  // The small document is centred: drawing 0 lies inside the client area.
  ASSERT_LT(view.origin.v, 0);
  ASSERT_LT(view.origin.h, 0);
  ASSERT_EQ(view.parameters.viewMode.value, kViewSingleLayer);
  struct Probe {
    int32_t v, h;
    COLORREF colour;
  } probes[] = {
      {2, 3, RGB(200, 30, 30)},    // kept, left
      {7, 20, RGB(30, 30, 200)},   // kept, right
      {12, 2, RGB(204, 204, 204)}, // erased: the checkerboard's dark square
      {12, 9, RGB(255, 255, 255)}, // and its light one
      {-1, -1, RGB(0, 0, 0)},      // the frame just outside the image
      {kDocHeight, kDocWidth, RGB(0, 0, 0)},
      {-5, -5, GetSysColor(COLOR_APPWORKSPACE)},
      {kDocHeight + 4, 3, GetSysColor(COLOR_APPWORKSPACE)},
  };
  for (const Probe& p : probes) EXPECT_EQ(At(p.v, p.h), p.colour) << p.v << ", " << p.h;

  // The mask mode shows the mask itself: white kept, black erased.
  view.parameters.viewMode.SetValue(kViewMask);
  EXPECT_TRUE(UpdatePending());
  UpdateWindow(view.Window().Handle());
  GdiFlush();
  EXPECT_EQ(At(2, 3), RGB(255, 255, 255));
  EXPECT_EQ(At(12, 20), RGB(0, 0, 0));
}

TEST_F(HostView, EveryObservedParameterRepaintsTheWholeView) {
  ASSERT_FALSE(UpdatePending());
  const auto changes = {
      +[](TTestView& v) { v.parameters.viewMode.SetValue(kViewOriginal); },
      +[](TTestView& v) { v.parameters.channelMask.SetValue(2); },
      +[](TTestView& v) { v.parameters.highlighterOpacity.SetValue(0); },
      +[](TTestView&) { SolidColour->SetValue(0x123456); },
      +[](TTestView&) { QuickMaskColour->SetValue(0x123456); },
      +[](TTestView&) { KeepHighlightColour->SetValue(0x123456); },
      +[](TTestView&) { DropHighlightColour->SetValue(0x123456); },
  };
  int i = 0;
  for (auto change : changes) {
    change(view);
    RECT r{};
    EXPECT_TRUE(GetUpdateRect(view.Window().Handle(), &r, FALSE)) << "change " << i;
    EXPECT_EQ(r.right - r.left, kWidth) << "change " << i;
    EXPECT_EQ(r.bottom - r.top, kHeight) << "change " << i;
    ValidateRect(view.Window().Handle(), nullptr);
    ++i;
  }
  // Setting a value it already has changes nothing.
  view.parameters.channelMask.SetValue(2);
  EXPECT_FALSE(UpdatePending());
}

TEST_F(HostView, ActivationMakesItTheToolsViewAndDestructionLeavesThem) {
  view.Activate();
  EXPECT_EQ(FTool::sView, &view);
  EXPECT_EQ(FTool::sLastView, &view);
  // The overlay of the derived view is drawn only while a work view shows
  // the same document.
  view.overlays = 0;
  Repaint();
  EXPECT_EQ(view.overlays, 0);
  THostView::sActiveWorkView = &view;
  Repaint();
  EXPECT_EQ(view.overlays, 1);
  THostView::sActiveWorkView = nullptr;
  DestroyWindow(view.Window().Handle());
  EXPECT_EQ(FTool::sView, nullptr);
}

// Counts what the framework asks of the current tool's cue.
class TCueTool final : public FTool {
 public:
  TCueTool() : FTool(9901) {}
  void DrawCue(bool on) override { on ? ++draws : ++erases; }
  void ShowCue() override {
    ++shows;
    FTool::sCueShown = true;
  }
  void HideCue() override {
    ++hides;
    FTool::sCueShown = false;
  }
  int draws = 0, erases = 0, shows = 0, hides = 0;
};

TEST_F(HostView, CueMovesWithActivationIsRedrawnOverFreshPixelsAndHiddenOnDeactivation) {
  TCueTool tool;
  FTool::Push(&tool);
  tool.shows = 0;
  view.Activate();
  EXPECT_EQ(tool.hides, 1);
  EXPECT_EQ(tool.shows, 1);
  EXPECT_EQ(FTool::sView, &view);
  // A paint over a shown cue draws it again, so the XOR stays consistent.
  Repaint();
  EXPECT_EQ(tool.draws, 1);
  view.Deactivate();
  EXPECT_EQ(tool.hides, 2);
  Repaint();
  EXPECT_EQ(tool.draws, 1);
  DestroyWindow(view.Window().Handle());
  EXPECT_EQ(FTool::sView, nullptr);
  FTool::PopToTool(nullptr);
}

// Odd sides, so that fractional zooms leave a partial last view row and
// column: red, with the last three rows and columns blue and painted keep.
constexpr int32_t kOddWidth = 25, kOddHeight = 17, kEdgeFrom = 3;
constexpr COLORREF kRed = RGB(200, 30, 30), kBlue = RGB(30, 30, 200);

bool OnFarEdge(int32_t v, int32_t h) {
  return v >= kOddHeight - kEdgeFrom || h >= kOddWidth - kEdgeFrom;
}

TBoundRGBRun::TPixel FarEdgesBlue(int32_t v, int32_t h) {
  const bool edge = OnFarEdge(v, h);
  return {{uint16_t(edge ? 30 : 200), 30, uint16_t(edge ? 200 : 30)}, 255};
}

class HostViewFarEdges : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(parent.Handle(), nullptr);
    ASSERT_TRUE(view.Create(parent.Handle()));
    ASSERT_NE(view.document, nullptr);
    for (int32_t v = 0; v < kOddHeight; ++v)
      for (int32_t h = 0; h < kOddWidth; ++h)
        if (OnFarEdge(v, h)) {
          const VRect pixel{v, h, v + 1, h + 1};
          TBitBuffer bits(pixel, true);
          GetKeepArea().WriteBits(pixel, {bits.Words(), 0, WordsPerRow(1)});
        }
    KeepHighlightColour->SetValue(RGB(0, 255, 0));
    view.parameters.highlighterOpacity.SetValue(128);
  }
  void Show(double zoom) {
    view.SetZoom(zoom, false);
    view.ScrollToRect(VRect{0, 0, kHeight, kWidth}, false);
    InvalidateRect(view.Window().Handle(), nullptr, FALSE);
    UpdateWindow(view.Window().Handle());
    PumpMessages();
    RECT client{};
    GetClientRect(view.Window().Handle(), &client);
    width = client.right;
    height = client.bottom;
    pixels = ClientPixels(view.Window().Handle(), width, height);
  }
  // The colour at a drawing point, as a COLORREF.
  COLORREF At(int32_t v, int32_t h) const {
    const int32_t x = h - view.origin.h, y = v - view.origin.v;
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

  TBoundRGBRun run{kOddWidth, kOddHeight, FarEdgesBlue};
  TParent parent;
  TTestView view;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

TEST_F(HostViewFarEdges, PictureEndsWhereTheZoomedImagesEndWithTheHighlighterOnIt) {
  // The zoomed images round down, the view's extent rounds up: the partial
  // row and column between them show the workspace, never data read as 0
  // (the checkerboard, black), and the keep highlight covers exactly the
  // blue edges of the picture.
  struct Case {
    double zoom;
    VPoint picture, extent;  // {height, width}
  } cases[] = {
      {1.0 / 3, {5, 8}, {6, 9}},   {2.0 / 3, {11, 16}, {12, 17}}, {0.5, {8, 12}, {9, 13}},
      {0.3, {5, 7}, {6, 8}},       {1, {17, 25}, {17, 25}},       {2, {34, 50}, {34, 50}},
  };
  const COLORREF workspace = GetSysColor(COLOR_APPWORKSPACE);
  for (const Case& c : cases) {
    const std::string what = "zoom " + std::to_string(c.zoom);
    view.parameters.viewMode.SetValue(kViewSingleLayer);
    view.parameters.highlighterOpacity.SetValue(128);
    Show(c.zoom);
    ASSERT_EQ(view.viewSize, c.extent) << what;
    ASSERT_LT(view.origin.v, -1) << what;
    ASSERT_LT(view.origin.h, -1) << what;
    ASSERT_LE(c.extent.v - view.origin.v, height) << what;
    ASSERT_LE(c.extent.h - view.origin.h, width) << what;

    // Inside the picture: plain red, or the one highlighted blue.
    const COLORREF edge = At(c.picture.v - 1, c.picture.h - 1);
    EXPECT_NE(edge, kBlue) << what << ": blue without its highlight";
    EXPECT_GT(GetGValue(edge), 30) << what;
    EXPECT_EQ(At(0, 0), kRed) << what;
    int strays = 0;
    for (int32_t v = 0; v < c.picture.v; ++v)
      for (int32_t h = 0; h < c.picture.h; ++h) {
        const COLORREF got = At(v, h);
        if (got != kRed && got != edge && strays++ < 4)
          ADD_FAILURE() << what << " at " << v << ", " << h << ": " << std::hex << got;
      }
    // The far row and column of the picture are on the edge.
    for (int32_t v = 0; v < c.picture.v; ++v)
      EXPECT_EQ(At(v, c.picture.h - 1), edge) << what << " row " << v;
    for (int32_t h = 0; h < c.picture.h; ++h)
      EXPECT_EQ(At(c.picture.v - 1, h), edge) << what << " column " << h;

    // Beyond it up to the view's extent the workspace, then the frame.
    auto beyond = [&](const char* mode) {
      int wrong = 0;
      for (int32_t v = 0; v < c.extent.v; ++v)
        for (int32_t h = 0; h < c.extent.h; ++h)
          if ((v >= c.picture.v || h >= c.picture.h) && At(v, h) != workspace && wrong++ < 2)
            ADD_FAILURE() << what << " " << mode << " at " << v << ", " << h << ": " << std::hex
                          << At(v, h);
      EXPECT_EQ(wrong, 0) << what << " " << mode;
      EXPECT_EQ(At(c.extent.v, c.extent.h / 2), RGB(0, 0, 0)) << what << " " << mode;
      EXPECT_EQ(At(c.extent.v / 2, c.extent.h), RGB(0, 0, 0)) << what << " " << mode;
    };
    beyond("single layer");

    // The mask mode shows the whole mask kept up to the same edge.
    view.parameters.viewMode.SetValue(kViewMask);
    view.parameters.highlighterOpacity.SetValue(0);
    Show(c.zoom);
    for (int32_t v = 0; v < c.picture.v; ++v)
      EXPECT_EQ(At(v, c.picture.h - 1), RGB(255, 255, 255)) << what << " mask row " << v;
    for (int32_t h = 0; h < c.picture.h; ++h)
      EXPECT_EQ(At(c.picture.v - 1, h), RGB(255, 255, 255)) << what << " mask column " << h;
    beyond("mask");
  }
}

}  // namespace
