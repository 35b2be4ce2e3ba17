// Rendering the path into the mask through a bound mini host at 8 and 16
// bits: the softness table, the clicks inside and outside in both modes, the
// coverage's uniform tiles, a path beside the document and one without edges,
// Undo and Redo bit for bit with the path, the XOR drawing on a recording
// view, and the wait cursor on every way out.
#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/image/GaussianBlur.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathDrawing.h"
#include "tests/support/RecordingPathView.h"
#include "tests/tools/MagicHost.h"
#include "tools/PathRender.h"
#include "tools/RenderAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using magictest::TMagicHost;

TEST(PathRenderGeometry, SoftnessGivesSigmaAndMargin) {
  struct {
    int32_t s;
    double sigma;
    int32_t margin;
  } cases[] = {{0, 0, -1}, {1, 21.0 * 64 / 70125, -1}, {16, 0.52569, -2}, {128, 17.2894, -46}};
  for (const auto& c : cases) {
    EXPECT_NEAR(PathRenderSigma(c.s), c.sigma, 5e-5) << c.s;
    EXPECT_EQ(PathRenderMargin(c.s), c.margin) << c.s;
  }
  // The blur may stop at the widened rectangle only while its radius stays
  // within the margin.
  for (int32_t s = 0; s <= 128; ++s) EXPECT_LE(BlurRadius(PathRenderSigma(s)), -PathRenderMargin(s)) << s;
}

TEST(PathRenderGeometry, RectanglesAreClippedToTheMask) {
  const VRect mask{0, 0, 48, 64};
  struct {
    const char* name;
    TDoubleRect bounds;
    bool hasEdges;
    int32_t s;
    VRect path, widened;
  } cases[] = {
      {"inside", {10.5, 8.25, 30, 26.75}, true, 0, {8, 10, 27, 30}, {7, 9, 28, 31}},
      {"over the left and bottom", {-5.5, 3.2, 20.1, 70}, true, 16, {3, 0, 48, 21}, {1, 0, 48, 23}},
      {"wholly right of the mask", {80, 10, 90, 20}, true, 16, {10, 64, 20, 64}, {8, 62, 22, 64}},
      {"huge", {-1e300, -1e300, 1e300, 1e300}, true, 128, {0, 0, 48, 64}, {0, 0, 48, 64}},
      {"no edges", {1e30, 1e30, -1e30, -1e30}, false, 16, {0, 0, 0, 0}, {0, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    const TPathRenderRects r = PathRenderRects(c.bounds, c.hasEdges, mask, c.s);
    EXPECT_EQ(static_cast<const VRect&>(r.path), c.path) << c.name;
    EXPECT_EQ(static_cast<const VRect&>(r.widened), c.widened) << c.name;
    EXPECT_TRUE(r.path.IsEmpty() || c.hasEdges) << c.name;
  }
}

TEST(PathRenderGeometry, WidenedCoverageReachesFull16BitOpacity) {
  EXPECT_EQ(WidenedCoverage(0), 0);
  EXPECT_EQ(WidenedCoverage(1), 129);
  EXPECT_EQ(WidenedCoverage(128), 16448);
  EXPECT_EQ(WidenedCoverage(255), 32768);
}

TPathAnchor Corner(double x, double y) {
  TPathAnchor a;
  a.x = x;
  a.y = y;
  return a;
}

void SetRectanglePath(TPath& path, double x0, double y0, double x1, double y1) {
  path.anchors.clear();
  for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) path.anchors.push_back(Corner(x, y));
  path.closed = true;
}

std::vector<double> Coordinates(const TPath& path) {
  std::vector<double> out;
  for (const TPathAnchor& a : path.anchors) out.insert(out.end(), {a.x, a.y, a.inDx, a.inDy, a.outDx, a.outDy});
  return out;
}

class TCursorLog final : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

// A document of 48 x 64 pixels on 16 x 16 tiles with a mask that no 8-bit
// value can stand for at 16 bits, the square (10, 8)..(30, 26) as the path,
// shown on a recording view at zoom 2 scrolled by (4, 6).
class PathRender : public ::testing::TestWithParam<int32_t> {
 protected:
  static constexpr int32_t kHeight = 48, kWidth = 64;

  PathRender() : host(GetParam(), kHeight, kWidth, {16, 16}), view(2, VPoint{6, 4}) {
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h)
        host.Mask().SetSample(v, h, uint16_t(Is16() ? 1 + (v * 523 + h * 97) % 32767 : 1 + (v * 7 + h * 5) % 254));
    SetActivePathView(&view);
    SetRectanglePath(Path(), 10, 8, 30, 26);
    DrawPath(&view, Path());
    shown = view.canvas.Left();
    view.canvas.Clear();
    ToolboxState.restore = false;
  }
  ~PathRender() override { SetActivePathView(nullptr); }

  bool Is16() const { return GetParam() == 16; }
  uint16_t Full() const { return Is16() ? 32768 : 255; }
  TPath& Path() { return DocumentPath(THostDoc::Instance()); }
  std::vector<uint16_t> Mask() { return host.Samples(host.Mask()); }
  uint16_t At(const std::vector<uint16_t>& mask, int32_t v, int32_t h) { return mask[size_t(v) * kWidth + size_t(h)]; }
  // A document point as the view point that shows it.
  VShortPoint ViewPoint(double x, double y) {
    return VShortPoint{int16_t(y * view.zoom - view.offset.v), int16_t(x * view.zoom - view.offset.h)};
  }
  // Inside the square by at least 3 pixels, or outside it by as much.
  static bool Deep(int32_t v, int32_t h) { return v >= 11 && v < 23 && h >= 13 && h < 27; }
  static bool Far(int32_t v, int32_t h) { return v < 5 || v >= 29 || h < 7 || h >= 33; }

  // Undo brings the mask back bit for bit with the path drawn again; Redo
  // takes both away again.
  void CheckUndoRedo(const std::vector<uint16_t>& before, const std::vector<double>& pathBefore) {
    const std::vector<uint16_t> after = Mask();
    view.canvas.Clear();
    THostDoc::Instance().Undo();
    EXPECT_EQ(Mask(), before);
    EXPECT_EQ(Coordinates(Path()), pathBefore);
    EXPECT_TRUE(Path().closed);
    EXPECT_EQ(view.canvas.Left(), shown);
    THostDoc::Instance().Redo();
    EXPECT_EQ(Mask(), after);
    EXPECT_TRUE(Path().anchors.empty());
    EXPECT_TRUE(view.canvas.Left().empty());
    EXPECT_EQ(view.canvas.misuse, 0);
  }

  TMagicHost host;
  TRecordingPathView view;
  std::vector<TRecordedPrimitive> shown;
};

TEST_P(PathRender, EraseClickInsideDropsTheInsideAndLeavesTheOutside) {
  const std::vector<uint16_t> before = Mask();
  const std::vector<double> path = Coordinates(Path());
  RenderPathToMask(ViewPoint(20, 17), 16);
  const std::vector<uint16_t> after = Mask();
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t h = 0; h < kWidth; ++h) {
      if (Deep(v, h)) {
        ASSERT_EQ(At(after, v, h), 0) << v << "," << h;
      }
      if (Far(v, h)) {
        ASSERT_EQ(At(after, v, h), At(before, v, h)) << v << "," << h;
      }
    }
  // The path is gone from the document and, drawn once more in XOR, from
  // the view.
  EXPECT_TRUE(Path().anchors.empty());
  EXPECT_EQ(view.canvas.Left(), shown);
  EXPECT_TRUE(THostDoc::Instance().modified);
  CheckUndoRedo(before, path);
}

TEST_P(PathRender, EraseClickOutsideChangesTheFarPixelsOnly) {
  const std::vector<uint16_t> before = Mask();
  const std::vector<double> path = Coordinates(Path());
  RenderPathToMask(ViewPoint(55, 40), 16);
  const std::vector<uint16_t> after = Mask();
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t h = 0; h < kWidth; ++h) {
      // Untouched 16-bit samples keep every bit: nothing went through 8 bits.
      if (Deep(v, h)) {
        ASSERT_EQ(At(after, v, h), At(before, v, h)) << v << "," << h;
      }
      if (Far(v, h)) {
        ASSERT_EQ(At(after, v, h), 0) << v << "," << h;
      }
    }
  CheckUndoRedo(before, path);
}

TEST_P(PathRender, RestoreClickInsideMakesTheInsideOpaque) {
  ToolboxState.restore = true;
  const std::vector<uint16_t> before = Mask();
  const std::vector<double> path = Coordinates(Path());
  RenderPathToMask(ViewPoint(20, 17), 0);
  const std::vector<uint16_t> after = Mask();
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t h = 0; h < kWidth; ++h) {
      const bool in = v >= 8 && v < 26 && h >= 10 && h < 30;
      // Softness 0: the pixel-aligned square's edge stays sharp.
      ASSERT_EQ(At(after, v, h), in ? Full() : At(before, v, h)) << v << "," << h;
    }
  CheckUndoRedo(before, path);
}

TEST_P(PathRender, PathBesideTheDocumentClickedInsideOnlyTakesThePathAway) {
  SetRectanglePath(Path(), -40, 8, -10, 26);
  view.canvas.Clear();
  DrawPath(&view, Path());
  shown = view.canvas.Left();
  view.canvas.Clear();
  const std::vector<uint16_t> before = Mask();
  const std::vector<double> path = Coordinates(Path());
  RenderPathToMask(ViewPoint(-20, 17), 16);
  EXPECT_EQ(Mask(), before);
  EXPECT_TRUE(Path().anchors.empty());
  CheckUndoRedo(before, path);
}

TEST_P(PathRender, PathWithoutEdgesCountsAsAClickOutside) {
  Path().anchors.resize(1);
  view.canvas.Clear();
  const std::vector<double> path = Coordinates(Path());
  RenderPathToMask(ViewPoint(10, 8), 16);
  for (uint16_t s : Mask()) ASSERT_EQ(s, 0);
  EXPECT_TRUE(Path().anchors.empty());
  THostDoc::Instance().Undo();
  EXPECT_EQ(Coordinates(Path()), path);
}

TEST_P(PathRender, WaitCursorShownAndPutBackAlsoWhenTheRenderFails) {
  TCursorLog log;
  TCursorPortOverride port(log);
  CursorId = kArrowCursor;
  RenderPathToMask(ViewPoint(20, 17), 16);
  EXPECT_EQ(log.shown, (std::vector<int32_t>{kWaitCursor, kArrowCursor}));
  EXPECT_EQ(CursorId, kArrowCursor);

  // Undo, then a render whose buffers cannot be had: nothing changes.
  THostDoc::Instance().Undo();
  const std::vector<uint16_t> before = Mask();
  const std::vector<double> path = Coordinates(Path());
  log.shown.clear();
  host.host.failBufferAllocationsFrom = host.host.bufferAllocations;
  EXPECT_ANY_THROW(RenderPathToMask(ViewPoint(20, 17), 16));
  host.host.failBufferAllocationsFrom = -1;
  EXPECT_EQ(CursorId, kArrowCursor);
  ASSERT_FALSE(log.shown.empty());
  EXPECT_EQ(log.shown.back(), kArrowCursor);
  EXPECT_EQ(Mask(), before);
  EXPECT_EQ(Coordinates(Path()), path);
}

TEST_P(PathRender, UndoWhoseMaskChangeFailsLeavesThePathWithTheMask) {
  RenderPathToMask(ViewPoint(20, 17), 16);
  const std::vector<uint16_t> after = Mask();
  view.canvas.Clear();
  host.host.FailCalls(minihost::ECallback::kPortRead, host::memFullErr, 1000000);
  EXPECT_ANY_THROW(THostDoc::Instance().Undo());
  host.host.FailCalls(minihost::ECallback::kPortRead, 0, 0);
  // Neither came back: the history still holds the render to undo.
  EXPECT_EQ(Mask(), after);
  EXPECT_TRUE(Path().anchors.empty());
  EXPECT_TRUE(view.canvas.Left().empty());
  EXPECT_EQ(view.canvas.misuse, 0);
  THostDoc::Instance().Undo();
  EXPECT_EQ(Path().anchors.size(), 4u);
  EXPECT_EQ(view.canvas.Left(), shown);
}

TEST_P(PathRender, ClickOutsideKeepsTheCoveragesFarTilesUniform) {
  TPathPolygon polygon;
  FlattenPath(Path(), polygon);
  std::vector<TPathEdge> edges;
  TDoubleRect bounds{1e30, 1e30, -1e30, -1e30};
  BuildPathEdges(polygon, edges, bounds);
  const VRect mask{0, 0, kHeight, kWidth};
  const TPathRenderRects rects = PathRenderRects(bounds, true, mask, 16);
  std::unique_ptr<TBufferImage> coverage = RenderPathCoverage(edges, rects, false, mask, VPoint{16, 16}, 16);
  EXPECT_EQ(static_cast<const VRect&>(*coverage), mask);
  // Tiles the widened square (rows 6..28, columns 8..32) does not reach keep
  // no storage.
  int32_t uniform = 0;
  for (int32_t v = 0; v < kHeight; v += 16)
    for (int32_t h = 0; h < kWidth; h += 16) {
      const bool reached = v < 28 && v + 16 > 6 && h < 32 && h + 16 > 8;
      uint8_t value = 0;
      const bool isUniform = coverage->IsUniform(VRect{v, h, v + 16, h + 16}, &value);
      EXPECT_EQ(isUniform, !reached) << v << "," << h;
      if (isUniform) {
        EXPECT_EQ(value, 255) << v << "," << h;
        ++uniform;
      }
    }
  EXPECT_EQ(uniform, 12 - 4);
  EXPECT_EQ(coverage->MappedTiles(), 4);
  // Its 16-bit copy keeps them so.
  std::unique_ptr<TSBufferImage> wide = WidenCoverage(*coverage);
  EXPECT_EQ(wide->MappedTiles(), 4);
  uint16_t value = 0;
  EXPECT_TRUE(wide->IsUniform(VRect{32, 48, 48, 64}, &value));
  EXPECT_EQ(value, 32768);
}

INSTANTIATE_TEST_SUITE_P(Depths, PathRender, ::testing::Values(8, 16),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == 16 ? std::string("Bits16") : std::string("Bits8");
                         });

}  // namespace
