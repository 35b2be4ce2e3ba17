// The brush and the airbrush driven through the tool framework's dispatchers
// over a mini host document, their stroke points scripted into the sampler's
// ring: one action per drag step, the airbrush's gentle dab and its reset,
// pressure under the tablet switch, the cursors, and the whole-image apply.
#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/MouseSampler.h"
#include "core/framework/Progress.h"
#include "tests/support/EscProgress.h"
#include "tests/support/ToolStrokeRun.h"
#include "tests/tools/MagicHost.h"
#include "tools/AirbrushTool.h"
#include "tools/BrushEngine.h"
#include "tools/BrushTool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using magictest::TMagicHost;

using tooltest::TCursorWatch;

// Building a run selects the tool the dispatchers will then drive. The tools and ToolboxState are
// globals that outlive a run, so a test sets the mode, sizes and intensity it depends on instead
// of relying on what the test before it left.
struct TStrokeRun : tooltest::TToolStrokeRun {
  TStrokeRun(int32_t depth, bool airbrush) : TToolStrokeRun(depth) {
    // The cast gives both arms of the conditional one pointer type, FTool*.
    FTool::Select(airbrush ? static_cast<FTool*>(&*AirbrushTool) : &*BrushTool);
  }
  // No drag is dispatched here, so whatever a dab paints comes from the press and the release with
  // one sample in the ring.
  void Dab(VShortPoint at) {
    Press(at);
    Sample(at);
    Release();
  }
  // Writes the mask samples directly, not through an action.
  void FillMask(uint16_t value) {
    for (int32_t v = 0; v < b.height; ++v)
      for (int32_t h = 0; h < b.width; ++h) b.Mask().SetSample(v, h, value);
  }
};

// False makes the brushes erase the mask toward 0, true makes them restore it toward full.
void SetMode(bool restore) { ToolboxState.restore = restore; }

TEST(BrushTools, EveryDragStepMakesOneActionAndOnlyTheFirstStartsTheUndoStep) {
  for (bool airbrush : {false, true}) {
    for (int32_t depth : {8, 16}) {
      TStrokeRun r(depth, airbrush);
      SetMode(false);
      TBrushTool& tool = airbrush ? static_cast<TBrushTool&>(*AirbrushTool) : *BrushTool;
      tool.SizePair().SetValue(4);
      tool.SizePair().SetHigh(8);
      const auto original = r.b.Samples(r.b.Mask());
      // The press comes first, then each point is put into the ring before the drag that is to
      // consume it. Four points give four drags.
      r.Press({4, 4});
      const VShortPoint points[] = {{4, 4}, {8, 12}, {12, 20}, {16, 30}};
      for (const VShortPoint& p : points) {
        r.Sample(p);
        r.Drag();
      }
      r.Release();
      const char* name = airbrush ? "airbrush" : "brush";
      // Exactly four entries also means that the press and the release add no action of their own.
      ASSERT_EQ(r.History(), 4u) << name << " " << depth;
      for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(THostDoc::Instance().ActionAt(i)->newStep, i == 0) << name << " step " << i;
      // Without this check a stroke that painted nothing would pass the undo comparison below.
      EXPECT_NE(r.b.Samples(r.b.Mask()), original);
      THostDoc::Instance().UndoStroke();
      EXPECT_EQ(r.b.Samples(r.b.Mask()), original) << name << ": Undo Stroke takes the whole stroke back";
    }
  }
}

TEST(BrushTools, TheAirbrushDabsAtItsIntensityAndTheBrushAtFullCoverageAfterItsCancel) {
  TStrokeRun r(8, true);
  SetMode(false);
  r.FillMask(255);
  AirbrushTool->intensity.SetValue(96);
  r.Dab({12, 20});
  EXPECT_EQ(r.b.Mask().Sample(12, 20), 159) << "255 erased by 96 of 255";
  // The scale is 96 * 256 = 24576 and still stands after the release; it is the change of tool
  // below that puts it back.
  EXPECT_EQ(CoverageScale(), 96 * 256);
  FTool::Select(&*BrushTool);
  EXPECT_EQ(CoverageScale(), kFullCoverageScale) << "the airbrush's cancel resets the scale";
  // The airbrush left 159 at the spot, so the mask is filled again to show the brush taking 255 to
  // 0 in one dab.
  r.FillMask(255);
  r.Dab({12, 20});
  EXPECT_EQ(r.b.Mask().Sample(12, 20), 0);
}

// A pressure source under the test's control. It hands over the packet's pressure even when it
// answers false, so a caller that ignored the answer would be caught by the switched-off cases.
struct TPressureSwitch {
  static inline bool on = false;
  static bool Source(const TTabletPacket& packet, int32_t& pressure) {
    pressure = int32_t(packet.normalPressure);
    return on;
  }
};

TEST(BrushTools, PressureNarrowsTheOuterSizeOnlyWithTheSwitchOn) {
  TStrokeRun r(8, false);
  FTool::DispatchHover(&r.view, {5, 5}, 0);
  TDoubleParameter& pair = BrushTool->SizePair();
  // The source is a global, so it is saved here and put back at the end. The checks between are
  // EXPECTs, which do not leave the function, so the restore is reached after a failure too.
  const TBrushPressureSource previous = BrushPressureSource;
  BrushPressureSource = TPressureSwitch::Source;
  // Pressure 100 brings the outer size from 144 down to the inner 128, and pressure 1 leaves it at
  // 144. Pressure 50 gives 130 rather than the midpoint 136, so the narrowing is not linear.
  struct Case {
    bool on;
    uint32_t pressure;
    int32_t outer;
  } cases[] = {{true, 100, 128}, {true, 50, 130}, {true, 1, 144}, {false, 100, 144}, {false, 50, 144}};
  for (const Case& c : cases) {
    pair.SetValue(128);
    pair.SetHigh(144);
    TPressureSwitch::on = c.on;
    BrushTool->TabletPacket(TTabletPacket{0, 1, 0, 0, c.pressure});
    EXPECT_EQ(pair.High(), c.outer) << c.on << " " << c.pressure;
    // A packet with no pressure is the pen lifting: the outer size returns to the 144 it had
    // before the press, and the tool is idle again.
    BrushTool->TabletPacket(TTabletPacket{0, 0, 0, 0, 0});
    EXPECT_EQ(pair.High(), 144) << "lifted: " << c.on << " " << c.pressure;
    EXPECT_TRUE(BrushTool->pressureIdle);
  }
  BrushPressureSource = nullptr;
  // The same packet narrowed the pair to 128 in the first case, so 144 here shows that a null
  // source stops it.
  BrushTool->TabletPacket(TTabletPacket{0, 1, 0, 0, 100});
  EXPECT_EQ(pair.High(), 144) << "without a tablet packets do nothing";
  BrushPressureSource = previous;
}

TEST(BrushTools, TheWorkWindowsPressureCountsOnlyWithTheSwitchOnAndAToolboxTool) {
  TStrokeRun r(8, false);
  class TPlainTool final : public FTool {
   public:
    TPlainTool() : FTool(4711) {}
  } plain;
  // Readings are held to 0 to 100: 140 counts as 100 and -3 as 0. Where the pressure does not
  // count, the output keeps the -1 it was given.
  struct Case {
    bool on;
    FTool* tool;
    int32_t reading;
    bool counts;
    int32_t pressure;
  } cases[] = {
      {true, &*BrushTool, 50, true, 50},   {true, &*AirbrushTool, 140, true, 100},
      {true, &*BrushTool, -3, true, 0},    {false, &*BrushTool, 50, false, -1},
      {true, &plain, 50, false, -1},       {true, nullptr, 50, false, -1},
  };
  for (const Case& c : cases) {
    int32_t pressure = -1;
    EXPECT_EQ(BrushPressureFrom(c.on, c.tool, c.reading, pressure), c.counts) << c.reading;
    EXPECT_EQ(pressure, c.pressure) << c.reading;
  }
}

TEST(BrushTools, CursorsByModeAndCapsLockAndNoneForTheAirbrushWithoutAView) {
  TCursorWatch watch;
  TCursorPortOverride port(watch);
  for (bool airbrush : {false, true}) {
    TStrokeRun r(8, airbrush);
    const int32_t id = airbrush ? 3310 : 3270;
    struct Case {
      bool restore;
      ModifierWord modifiers;
      int32_t cursor;
    } cases[] = {{true, 0, id + 1}, {false, 0, id + 2}, {false, kCapsLockBit, 3200}};
    for (const Case& c : cases) {
      SetMode(c.restore);
      FTool::DispatchHover(&r.view, {5, 5}, c.modifiers);
      EXPECT_EQ(CursorId, c.cursor) << id << " " << c.restore;
    }
  }
  TStrokeRun r(8, true);
  // 4242 is a marker: finding it unchanged shows that SetCursor set nothing when there was no
  // view.
  CursorId = 4242;
  FTool::sView = nullptr;
  AirbrushTool->SetCursor();
  EXPECT_EQ(CursorId, 4242);
  EXPECT_EQ(AirbrushTool->GetSecondParameter(), &AirbrushTool->intensity);
  EXPECT_EQ(BrushTool->GetSecondParameter(), nullptr);
  EXPECT_EQ(AirbrushTool->intensity.key, kAirbrushIntensityKey);
}

TEST(BrushTools, WholeImageApplyErasesOrRestoresInOneStepAndEscLeavesNothing) {
  for (int32_t depth : {8, 16}) {
    TStrokeRun r(depth, false);
    FTool::DispatchHover(&r.view, {5, 5}, 0);
    SetMode(false);
    BrushTool->Reselect(false);
    EXPECT_EQ(r.History(), 0u);
    BrushTool->Reselect(true);
    for (uint16_t s : r.b.Samples(r.b.Mask())) ASSERT_EQ(s, 0);
    SetMode(true);
    // The airbrush applies although the brush is selected, and it follows the same mode flag.
    AirbrushTool->Reselect(true);
    const uint16_t full = depth == 16 ? 32768 : 255;
    for (uint16_t s : r.b.Samples(r.b.Mask())) ASSERT_EQ(s, full);
    EXPECT_EQ(r.History(), 2u);

    THostDoc::Instance().colourChanged = true;
    // The samples, the live buffer count and the history length are taken before the cancelled
    // apply, so that each can be compared after it.
    const auto before = r.b.Snapshot();
    const int32_t buffers = r.b.host.LiveBuffers();
    TCursorWatch watch;
    TCursorPortOverride port(watch);
    CursorId = 4242;
    TEscPressed user;
    IProgressPlatform* previous = SetProgressPlatform(&user);
    EXPECT_THROW(BrushTool->Reselect(true), XCancel);
    // Put back before the checks because user is a local. EXPECT_THROW catches the exception, so
    // this line is reached.
    SetProgressPlatform(previous);
    EXPECT_EQ(r.History(), 2u) << "no action";
    EXPECT_EQ(r.b.Snapshot(), before);
    EXPECT_EQ(r.b.host.LiveBuffers(), buffers) << "no lock or tile held";
    EXPECT_EQ(CursorId, 4242) << "the wait cursor goes";
  }
}

}  // namespace
