// The blur tool through the stroke road and its whole-image step: amount 4
// in a stroke leaves both depths as they were and still commits each step,
// kept pixels never change, Esc commits nothing, and the amount picks the
// row.
#include "base/Exceptions.h"
#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ModifierKeys.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/MouseSampler.h"
#include "core/framework/Progress.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "tests/support/EscProgress.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/tools/MagicHost.h"
#include "tools/BlurKernels.h"
#include "tools/BlurTool.h"
#include "tools/BrushEngine.h"
#include "tools/HostActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using magictest::TMagicHost;

class TWorkView : public FMagnifiedView {};

// Reports a released button at the origin, so whatever the override hands out differs plainly from
// the pressed samples that Stroke writes by hand.
class TButtonUp final : public IMouseSampleSource {
 public:
  TStrokePoint PointerPosition() override { return TStrokePoint{0, 0}; }
  bool ShiftDown() override { return false; }
  bool PrimaryButtonDown() override { return false; }
};

// Differs from zero and between the axes, so a missing offset or swapped axes would move the
// stroke. View point {20, 24} becomes screen point {120, 224}.
constexpr VShortPoint kScreenOrigin{100, 200};

// Member order matters here: the window is built on the view and the override on buttonUp, so the
// things they refer to are declared first and destroyed last.
struct TBlurRun {
  TMagicHost b;
  TWorkView view;
  TFakeViewWindow window{view};
  TButtonUp buttonUp;
  TMouseSampleSourceOverride source{buttonUp};
  VShortPoint last{0, 0};

  explicit TBlurRun(int32_t depth, int32_t height = 40, int32_t width = 48) : b(depth, height, width) {
    window.screenOrigin = kScreenOrigin;
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, height, width};
    // The ring and the dither position are shared by the whole program. Resetting both makes a
    // stroke independent of the tests that ran before it.
    ResetStrokeRing();
    SetDitherPosition(255);
    FTool::Select(&*BlurTool);
    FTool::sLastView = &view;
    BlurTool->SizePair().SetValue(4);
    BlurTool->SizePair().SetHigh(8);
  }
  // This body runs before the members are destroyed, so sLastView and the view's document pointer
  // are cleared while the view still exists. Otherwise the static pointer would be left dangling.
  ~TBlurRun() {
    StopMouseSampler();
    FTool::PopToTool(nullptr);
    FTool::sLastView = nullptr;
    view.SetDocument(nullptr);
  }
  // A press, one drag step per point, the release's step.
  void Stroke(const std::vector<VShortPoint>& points) {
    last = points.front();
    FTool::DispatchMouseDown(&view, last, 0);
    // Stopped before the first sample is written, so the loop below decides which points the drag
    // steps find.
    StopMouseSampler();
    // The first point is used for the press and again for a drag, so n points give n drag steps. A
    // single point is therefore a complete dab.
    for (const VShortPoint& p : points) {
      last = p;
      // The ring takes screen coordinates while the dispatch call takes view coordinates. The
      // casts are needed because the sums are int and braces do not allow narrowing.
      WriteStrokeSample(TStrokePoint{int16_t(p.v + kScreenOrigin.v), int16_t(p.h + kScreenOrigin.h)}, false, true);
      FTool::DispatchMouseDrag(&view, last, 0);
    }
    // The closing sample repeats the last position with the button flag false. It has to be in the
    // ring before the mouse-up is dispatched.
    WriteStrokeSample(TStrokePoint{int16_t(last.v + kScreenOrigin.v), int16_t(last.h + kScreenOrigin.h)}, false,
                      false);
    FTool::DispatchMouseUp(&view, last, 0);
  }
  // Left half 0, right half full: an edge to soften.
  void Edge() {
    // Full opacity is 32768 in 16-bit samples, not 65535. With the default width of 48, columns 0
    // to 23 are empty and column 24 is the first full one.
    const uint16_t full = b.depth == 16 ? 32768 : 255;
    for (int32_t v = 0; v < b.height; ++v)
      for (int32_t h = 0; h < b.width; ++h) b.Mask().SetSample(v, h, h < b.width / 2 ? 0 : full);
  }
  size_t History() const { return THostDoc::Instance().HistoryLength(); }
};

const std::vector<VShortPoint> kAcross = {{10, 10}, {14, 20}, {18, 30}, {22, 38}};

void PaintKeep(const VRect& kept) {
  TBitBuffer bits(kept, true);
  GetKeepArea().WriteBits(kept, {bits.Words(), 0, WordsPerRow(XRect(kept).Width())});
}

TEST(BlurTool, AmountFourInAStrokeChangesNothingAtEitherDepthAndStillCommitsEachStep) {
  for (int32_t depth : {8, 16}) {
    TBlurRun r(depth);
    BlurTool->amount.SetValue(4);
    // A pixel of 100 in the stroke's box: as written it would come back 128.
    r.b.Mask().SetSample(4, 4, depth == 16 ? 100 : 3);
    const auto before = r.b.Samples(r.b.Mask());
    r.Stroke(kAcross);
    EXPECT_EQ(r.History(), kAcross.size()) << depth << ": one action per drag step";
    EXPECT_EQ(r.b.Samples(r.b.Mask()), before) << depth;
  }
}

TEST(BlurTool, A16BitStrokeLeavesTheBoxOutsideTheBrushExact) {
  TBlurRun r(16);
  BlurTool->amount.SetValue(40);
  r.Edge();
  const std::vector<VShortPoint> dab = {{20, 24}};
  r.Stroke(dab);
  ASSERT_EQ(r.History(), 1u);
  // The first stroke only serves to find out which box a dab at this point commits. After the undo
  // the same dab is painted again, now with a marked pixel in that box.
  auto* step = dynamic_cast<THostSOpacityAction*>(THostDoc::Instance().ActionAt(0));
  ASSERT_NE(step, nullptr);
  // Copied by value, so the box can be used below without going back to the action after the undo.
  const XRect box = *step->buffer;
  THostDoc::Instance().Undo();
  // The box's corner lies beyond the brush's reach: no coverage there.
  r.b.Mask().SetSample(box.top, box.left, 100);
  const auto before = r.b.Samples(r.b.Mask());
  r.Stroke(dab);
  EXPECT_NE(r.b.Samples(r.b.Mask()), before) << "the edge under the brush is softened";
  // 100 is not a multiple of 128, unlike the blurred values checked on the next line. A pixel
  // merely passed through the 8-bit sums could not come back as 100.
  EXPECT_EQ(r.b.Mask().Sample(box.top, box.left), 100) << "in the box without coverage";
  EXPECT_EQ(r.b.Mask().Sample(20, 24) % 128, 0) << "blurred pixels keep the 8-bit sums";
}

TEST(BlurTool, KeptPixelsNeverChange) {
  for (int32_t depth : {8, 16}) {
    TBlurRun r(depth);
    BlurTool->amount.SetValue(40);
    r.Edge();
    // The kept band, columns 20 to 27, straddles the edge at column 24, where blurring has the
    // strongest effect.
    PaintKeep(VRect{0, 20, 40, 28});
    const auto before = r.b.Samples(r.b.Mask());
    r.Stroke({{10, 24}, {30, 24}});
    // Runs on top of the stroke without an undo, so one comparison with the starting samples
    // covers both ways of blurring.
    BlurTool->Reselect(true);
    const auto after = r.b.Samples(r.b.Mask());
    // Without a change somewhere outside the band, the loop below would pass even if the tool did
    // nothing.
    EXPECT_NE(after, before) << depth;
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t h = 20; h < 28; ++h)
        ASSERT_EQ(r.b.Mask().Sample(v, h), before[size_t(v) * 48 + size_t(h)]) << depth << " at " << v << "," << h;
  }
}

TEST(BlurTool, EscCommitsNothingAndLeavesNothingOpen) {
  for (int32_t depth : {8, 16}) {
    TBlurRun r(depth);
    r.Edge();
    const auto before = r.b.Snapshot();
    const int32_t buffers = r.b.host.LiveBuffers();
    TEscPressed user;
    IProgressPlatform* previous = SetProgressPlatform(&user);
    EXPECT_THROW(BlurTool->Reselect(true), XCancel) << depth;
    // Restored straight away because user is a local object. EXPECT_THROW does not leave the test
    // on failure, so this line is reached either way.
    SetProgressPlatform(previous);
    EXPECT_EQ(r.History(), 0u) << depth;
    EXPECT_EQ(r.b.Snapshot(), before) << depth;
    EXPECT_EQ(r.b.host.LiveBuffers(), buffers) << depth;
  }
}

TEST(BlurTool, TheWholeImageStepBlursWithTheRowOfTheAmount) {
  const std::vector<std::pair<int32_t, int32_t>> rows = {{4, 4}, {10, 10}, {23, 23}, {29, 29}, {40, 40}};
  for (const auto& [amount, row] : rows) {
    EXPECT_EQ(BlurRowForRadius(BlurWholeRadius(amount)), row) << amount;
    // The stroke radius is doubled before the lookup, and must then lead to the same row as the
    // whole-image radius.
    EXPECT_EQ(BlurRowForRadius(BlurStrokeRadius(amount) * 2), row) << amount;
  }
  for (int32_t depth : {8, 16}) {
    // Amount 4 is included because it leaves a stroke's pixels alone, yet here it must soften the
    // edge.
    for (int32_t amount : {4, 40}) {
      TBlurRun r(depth);
      r.Edge();
      BlurTool->amount.SetValue(amount);
      // What the kernels give for the current opacity, to compare with.
      std::vector<uint16_t> expected;
      {
        // The expected samples are read before the tool runs, as afterwards the opacity is already
        // blurred. The kernels take the amount in tenths: 4 becomes 0.4 and 40 becomes 4.0.
        TReadOutOpacityHostImage source;
        if (depth == 16) {
          auto computed = BlurImage16(source, amount / 10.0);
          for (int32_t v = 0; v < r.b.height; ++v)
            for (int32_t h = 0; h < r.b.width; ++h) {
              TSPixelLock lock(*computed, VRect{v, h, v + 1, h + 1}, true);
              expected.push_back(*lock.Samples());
            }
        } else {
          auto computed = BlurImage8(source, amount / 10.0);
          for (int32_t v = 0; v < r.b.height; ++v)
            for (int32_t h = 0; h < r.b.width; ++h) {
              TPixelLock lock(*computed, VRect{v, h, v + 1, h + 1}, true);
              expected.push_back(*lock.Bytes());
            }
        }
      }
      BlurTool->Reselect(true);
      EXPECT_EQ(r.History(), 1u);
      EXPECT_EQ(r.b.Samples(r.b.Mask()), expected) << depth << " amount " << amount;
      const uint32_t full = depth == 16 ? 32768 : 255;
      // Column 24 is the first full one, next to the empty half, so a blur has to pull it below
      // full. The undo must bring back exactly full.
      const uint32_t mid = r.b.Mask().Sample(20, 24);
      EXPECT_GT(mid, 0u);
      EXPECT_LT(mid, full) << "the edge is soft";
      THostDoc::Instance().Undo();
      EXPECT_EQ(r.b.Mask().Sample(20, 24), full);
    }
  }
}

TEST(BlurTool, CursorAndNothingWithoutAView) {
  TBlurRun r(8);
  FTool::sModifiers = 0;
  BlurTool->SetCursor();
  EXPECT_EQ(CursorId, kBlurToolId);
  FTool::sModifiers = kCapsLockBit;
  BlurTool->SetCursor();
  EXPECT_EQ(CursorId, kCapsLockCursor);
  // The modifiers are static, so a caps lock bit left here would reach the following checks and
  // tests.
  FTool::sModifiers = 0;
  FTool::sLastView = nullptr;
  BlurTool->Reselect(true);
  EXPECT_EQ(r.History(), 0u);
  // The view is put back so that the false argument alone accounts for the empty history.
  FTool::sLastView = &r.view;
  BlurTool->Reselect(false);
  EXPECT_EQ(r.History(), 0u);
}

}  // namespace
