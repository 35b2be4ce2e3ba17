// The magic brush driven through the tool framework's dispatchers over a
// two-colour mini host document, its stroke points scripted into the
// sampler's ring: drag steps and undo steps, the reference colour, the
// whole-image command, the cursors, the brush-tool base (cue, pressure), and
// the golden mask bytes that both builds must give.
#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/MouseSampler.h"
#include "core/framework/Progress.h"
#include "core/framework/SettingsParameters.h"
#include "keepdrop/KeepDropOp.h"
#include "tests/support/EscProgress.h"
#include "tests/support/ToolStrokeRun.h"
#include "tests/tools/MagicHost.h"
#include "tools/BrushEngine.h"
#include "tools/MagicBrushTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using magictest::SetMagicMode;
using magictest::TMagicHost;

using tooltest::TCursorWatch;

struct TBrushRun : tooltest::TToolStrokeRun {
  explicit TBrushRun(int32_t depth) : TToolStrokeRun(depth) { FTool::Select(&*MagicBrushTool); }
  std::vector<uint16_t> Mask() { return b.Samples(b.Mask()); }
};

TEST(MagicBrush, OnlyTheFirstCommittedStepOfAStrokeStartsAnUndoStep) {
  TBrushRun r(8);
  r.b.AddListColour(true, magictest::kObject);
  r.b.AddListColour(false, magictest::kBackground);
  SetMagicMode(kDualMode);
  // A small brush, so the second stroke finds pixels the first left alone.
  MagicBrushTool->SizePair().SetValue(4);
  MagicBrushTool->SizePair().SetHigh(8);
  const auto original = r.Mask();

  r.Press({6, 4});
  r.Drag();  // no point yet: nothing built, the next step is still the first
  EXPECT_EQ(r.History(), 0u);
  r.Sample({6, 4});
  r.Sample({8, 12});
  r.Drag();
  EXPECT_EQ(r.History(), 1u);
  r.Drag();
  EXPECT_EQ(r.History(), 1u) << "a step without new points builds nothing";
  r.Sample({12, 22});
  r.Drag();
  r.Release();  // only the end marker is left: nothing more
  EXPECT_EQ(r.History(), 2u);
  const auto afterFirst = r.Mask();
  EXPECT_NE(afterFirst, original);

  r.Press({18, 30});
  r.Drag();
  r.Sample({18, 30});
  r.Sample({20, 36});
  r.Drag();
  r.Sample({14, 38});
  r.Release();  // the release's drag step paints the last point
  EXPECT_EQ(r.History(), 4u);
  EXPECT_NE(r.Mask(), afterFirst);

  THostDoc::Instance().UndoStroke();
  EXPECT_EQ(r.Mask(), afterFirst) << "Undo Stroke takes back exactly the second stroke";
  THostDoc::Instance().UndoStroke();
  EXPECT_EQ(r.Mask(), original);
}

TEST(MagicBrush, EscLosesTheStepButTheStrokesFirstCommittedStepStillStartsTheUndoStep) {
  TBrushRun r(8);
  r.b.AddListColour(true, magictest::kObject);
  r.b.AddListColour(false, magictest::kBackground);
  SetMagicMode(kDualMode);
  MagicBrushTool->SizePair().SetValue(4);
  MagicBrushTool->SizePair().SetHigh(8);
  r.Press({4, 4});
  r.Sample({4, 4});
  r.Drag();
  const auto afterFirst = r.Mask();
  r.Release();

  TCursorWatch watch;
  TCursorPortOverride port(watch);
  r.Press({10, 10});
  r.Sample({10, 10});
  r.Sample({14, 20});
  {
    TEscPressed user;
    IProgressPlatform* previous = SetProgressPlatform(&user);
    EXPECT_THROW(r.Drag(), XCancel);
    CursorId = 4242;
    EXPECT_THROW(MagicBrushTool->Reselect(true), XCancel);
    EXPECT_EQ(CursorId, 4242) << "the whole-image command puts the cursor back";
    SetProgressPlatform(previous);
  }
  EXPECT_EQ(r.History(), 1u);
  EXPECT_EQ(r.Mask(), afterFirst);
  r.Sample({18, 30});
  r.Release();
  EXPECT_EQ(r.History(), 2u);
  THostDoc::Instance().UndoStroke();
  EXPECT_EQ(r.Mask(), afterFirst) << "the step after the lost one started the undo step";
  EXPECT_EQ(KeepDropOpUseCount(), 0);
}

// Keep and drop lists, dual mode and a small brush, as the stroke tests use.
void SmallDualBrush(TBrushRun& r) {
  r.b.AddListColour(true, magictest::kObject);
  r.b.AddListColour(false, magictest::kBackground);
  SetMagicMode(kDualMode);
  MagicBrushTool->SizePair().SetValue(4);
  MagicBrushTool->SizePair().SetHigh(8);
}

// A stroke as the mouse messages would give it: a drag step before the
// last point, which the release brings.
void ScriptedStroke(TBrushRun& r, const std::vector<VShortPoint>& points) {
  r.Press(points.front());
  for (size_t i = 0; i + 1 < points.size(); ++i) r.Sample(points[i]);
  r.Drag();
  r.Sample(points.back());
  r.Release();
}

// The mask of one short stroke alone, its ring written by the test.
std::vector<uint16_t> StrokeAlone(const std::vector<VShortPoint>& points) {
  TBrushRun r(8);
  SmallDualBrush(r);
  ScriptedStroke(r, points);
  return r.Mask();
}

TEST(MagicBrush, ACancelledStrokeLeavesNothingForTheNextPressToJoin) {
  const std::vector<VShortPoint> dot = {{30, 40}, {30, 41}};
  const auto expected = StrokeAlone(dot);
  // A drag cancelled by Esc, or by a tool key, or by the capture going: the
  // sampler had written points with the button still down.
  TBrushRun r(8);
  SmallDualBrush(r);
  r.Press({4, 4});
  r.Sample({4, 4});
  r.Sample({6, 10});
  r.Sample({8, 16});
  FTool::CancelMouse();
  EXPECT_FALSE(FTool::sMouseDown);
  ScriptedStroke(r, dot);
  EXPECT_EQ(r.Mask(), expected) << "the next press continued the cancelled stroke";
}

// A system on which the sampler thread cannot start.
class TNoThread final : public IMouseSampleSource {
 public:
  bool CanStartThread() override { return false; }
  TStrokePoint PointerPosition() override { return TStrokePoint{0, 0}; }
  bool ShiftDown() override { return false; }
  bool PrimaryButtonDown() override { return true; }
};

TEST(MagicBrush, WithoutItsSamplerThreadTheStrokeIsPaintedFromTheMouseMessages) {
  const std::vector<VShortPoint> path = {{6, 4}, {8, 12}, {12, 22}};
  const auto expected = StrokeAlone(path);
  TBrushRun r(8);
  SmallDualBrush(r);
  const auto original = r.Mask();
  TNoThread system;
  TMouseSampleSourceOverride use(system);
  FTool::DispatchMouseDown(&r.view, path[0], 0);
  EXPECT_TRUE(IsSamplingFromMessages());
  FTool::DispatchMouseDrag(&r.view, path[1], 0);
  FTool::DispatchMouseUp(&r.view, path[2], 0);
  EXPECT_FALSE(IsSamplingFromMessages());
  EXPECT_NE(r.Mask(), original);
  EXPECT_EQ(r.Mask(), expected);
}

TEST(MagicBrush, PressSamplesTheReferenceColourAndOneOutsideKeepsTheLastOne) {
  TBrushRun r(8);
  struct Case {
    const char* name;
    VShortPoint at;
    const uint8_t* want;
  } cases[] = {
      {"in the object", {12, 15}, magictest::kObject},
      {"on the background", {2, 36}, magictest::kBackground},
      {"outside the document", {-30, -40}, magictest::kBackground},
      {"in the object again", {13, 14}, magictest::kObject},
  };
  for (const Case& c : cases) {
    r.Press(c.at);
    r.Release();
    ASSERT_TRUE(ReferenceColour->HasPixels()) << c.name;
    for (int32_t ch = 0; ch < 3; ++ch) EXPECT_EQ(ReferenceColour->mean[ch], c.want[ch]) << c.name;
  }
  EXPECT_EQ(r.History(), 0u) << "no keep or drop colours, the reference matches itself: still nothing drawn";
}

TEST(MagicBrush, WholeImageCommandSamplesTheCornerDiscUnderTheWaitCursor) {
  TBrushRun r(8);
  SetMagicMode(kEraseMode);
  TCursorWatch watch;
  TCursorPortOverride port(watch);
  FTool::sLastView = nullptr;
  MagicBrushTool->Reselect(true);
  EXPECT_EQ(r.History(), 0u) << "no view";
  FTool::DispatchHover(&r.view, {5, 5}, 0);
  MagicBrushTool->Reselect(false);
  EXPECT_EQ(r.History(), 0u);

  CursorId = 4242;
  watch.shown.clear();
  MagicBrushTool->Reselect(true);
  EXPECT_EQ(r.History(), 1u);
  EXPECT_EQ(watch.shown, (std::vector<int32_t>{kWaitCursor, 4242}));
  EXPECT_EQ(CursorId, 4242);
  // The disc of radius 4 at the corner holds only its quarter inside the
  // image: rows 0..3 of 4, 4, 4 and 3 pixels.
  EXPECT_EQ(ReferenceColour->count, 15u);
  EXPECT_EQ(ReferenceColour->mean[2], magictest::kBackground[2]);
}

TEST(MagicBrush, CursorByCapsLockAndMode) {
  TBrushRun r(8);
  TCursorWatch watch;
  TCursorPortOverride port(watch);
  struct Case {
    int32_t mode;
    ModifierWord modifiers;
    int32_t cursor;
  } cases[] = {
      {kEraseMode, 0, 3262}, {kRestoreMode, 0, 3261}, {kDualMode, 0, 3260}, {kDualMode, kCapsLockBit, 3200},
  };
  for (const Case& c : cases) {
    SetMagicMode(c.mode);
    FTool::DispatchHover(&r.view, {5, 5}, c.modifiers);
    EXPECT_EQ(CursorId, c.cursor) << c.mode << " " << c.modifiers;
  }
  EXPECT_EQ(MagicBrushTool->GetSecondParameter(), &*ThresholdTransition);
  EXPECT_EQ(MagicBrushTool->GetParameter()->key, kMagicBrushSizeKey);
}

TEST(BrushTool, CueCirclesFollowTheSizeAndTheZoomAndRedrawOnAChange) {
  TBrushRun r(8);
  struct Case {
    int32_t s, e;
    double zoom;
    int32_t inner, outer;
  } cases[] = {
      {0, 0, 1.0, 0, 2},
      {255, 0, 1.0, 128, 130},
      {255, 0, 0.5, 64, 65},
      {100, 20, 2.0, 44, 55},
  };
  for (const Case& c : cases) {
    const TBrushCueRadii radii = BrushCueRadii(c.s, c.e, c.zoom);
    EXPECT_EQ(radii.inner, c.inner) << c.s << "/" << c.e << " at " << c.zoom;
    EXPECT_EQ(radii.outer, c.outer) << c.s << "/" << c.e << " at " << c.zoom;
  }
  // Default pair 128 / 144 at 100 %: two circles at the pointer.
  FTool::DispatchHover(&r.view, {10, 20}, 0);
  const TBrushCueRadii radii = BrushCueRadii(128, 16, 1.0);
  ASSERT_EQ(r.window.xorEllipses.size(), 2u);
  EXPECT_EQ(r.window.xorEllipses[0], BrushCueBox({10, 20}, radii.inner));
  EXPECT_EQ(r.window.xorEllipses[1], BrushCueBox({10, 20}, radii.outer));
  EXPECT_EQ(BrushCueBox({10, 20}, 3), (VShortRect{7, 17, 14, 24}));
  // A size change hides the cue and shows it at the new radii.
  MagicBrushTool->SizePair().SetHigh(128);
  ASSERT_EQ(r.window.xorEllipses.size(), 6u);
  EXPECT_EQ(r.window.xorEllipses[2], r.window.xorEllipses[0]);
  EXPECT_EQ(r.window.xorEllipses[5], BrushCueBox({10, 20}, BrushCueRadii(128, 0, 1.0).outer));
}

TEST(BrushTool, PressureNarrowsTheEdgeAndLiftingThePenRestoresIt) {
  TBrushRun r(8);
  TDoubleParameter& pair = MagicBrushTool->SizePair();
  pair.SetHigh(200);
  struct Step {
    int32_t pressure, outer;
  } steps[] = {
      {10, 200},   // (100 - 10) x 2.6 = 234: never above the size at the start
      {50, 130},   // 130
      {30, 182},   // lighter again: 182, still below 200
      {100, 128},  // full pressure: down to the inner size
      {0, 200},    // lifted: back to the remembered size
      {0, 200},
  };
  for (const Step& s : steps) {
    MagicBrushTool->ApplyPressure(s.pressure);
    EXPECT_EQ(pair.High(), s.outer) << s.pressure;
  }
  EXPECT_TRUE(MagicBrushTool->pressureIdle);
}

// FNV-1a over the mask's samples, low byte first.
uint64_t MaskHash(const std::vector<uint16_t>& mask) {
  uint64_t hash = 14695981039346656037ull;
  for (uint16_t s : mask)
    for (int32_t i = 0; i < 2; ++i) {
      hash ^= uint8_t(s >> (8 * i));
      hash *= 1099511628211ull;
    }
  return hash;
}

std::string MaskRows(const std::vector<uint16_t>& mask, int32_t width, int32_t depth) {
  std::string rows;
  for (size_t i = 0; i < mask.size(); ++i) {
    char cell[8];
    std::snprintf(cell, sizeof cell, "%3u%c", unsigned(depth == 16 ? mask[i] >> 7 : mask[i]),
                  (i + 1) % size_t(width) ? ' ' : '\n');
    rows += cell;
  }
  return rows;
}

// One scripted stroke across the object's edge with the default brush,
// keep = the object's colour, drop = the background's, in dual mode; then
// the whole-image command in erase mode. The same bytes in both builds.
TEST(MagicBrushGolden, StrokeAndWholeImageGiveTheSameMaskInEveryBuild) {
  struct Case {
    int32_t depth;
    uint64_t stroke, whole;
  } cases[] = {
      {8, 1929991137654069918ull, 15322887926946835657ull},
      {16, 5505917909428812177ull, 16933790421084159486ull},
  };
  for (const Case& c : cases) {
    TBrushRun r(c.depth);
    r.b.AddListColour(true, magictest::kObject);
    r.b.AddListColour(false, magictest::kBackground);
    MagicBrushTool->SizePair().SetValue(6);
    MagicBrushTool->SizePair().SetHigh(14);
    SetMagicMode(kDualMode);
    r.Press({3, 2});
    r.Sample({3, 2});
    r.Sample({9, 11});
    r.Drag();
    r.Sample({14, 19});
    r.Sample({20, 33});
    r.Release();
    const auto stroke = r.Mask();
    EXPECT_EQ(MaskHash(stroke), c.stroke) << c.depth << "-bit stroke:\n" << MaskRows(stroke, r.b.width, c.depth);

    SetMagicMode(kEraseMode);
    FTool::DispatchHover(&r.view, {5, 5}, 0);
    MagicBrushTool->Reselect(true);
    const auto whole = r.Mask();
    EXPECT_EQ(MaskHash(whole), c.whole) << c.depth << "-bit whole image:\n" << MaskRows(whole, r.b.width, c.depth);
  }
}

}  // namespace
