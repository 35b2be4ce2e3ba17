// The bucket fill and its actions over a mini host document whose mask has a
// partly transparent region inside a ring of 0 on an opaque ground (with an
// opaque island in the region and a separate partly transparent patch in a
// corner), driven through the tool framework's dispatchers: erase and restore
// against the breadth-first reference, Undo, the restore of the host's colour,
// a mask channel smaller than the document, Esc, and the cursors.
#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Progress.h"
#include "module/PlugInEntry.h"
#include "tests/support/EscProgress.h"
#include "tests/support/FourConnected.h"
#include "tests/support/ToolClickRun.h"
#include "tests/tools/MagicHost.h"
#include "tools/FillActions.h"
#include "tools/FillTool.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

using magictest::TMagicHost;

// Moves the global toolbox state that the tool reads: the bucket fill becomes the current tool,
// and restore is set for kRestoreMode alone, so any other mode passed here means erase.
void SetFillMode(int32_t mode) {
  ToolboxState.currentTool = kFillToolId;
  ToolboxState.restore = mode == kRestoreMode;
}

constexpr int32_t kHeight = 24, kWidth = 40;
// Rectangles are top, left, bottom, right with the last two exclusive, so the ring runs along rows
// 3 and 20 and columns 6 and 33.
constexpr VRect kRing{3, 6, 21, 34};  // its outermost pixels are the ring
constexpr VRect kIsland{10, 15, 13, 18};
constexpr VRect kPatch{0, 36, 3, 40};
constexpr VPoint kInside{12, 24};

bool In(const VRect& r, int32_t v, int32_t h) { return v >= r.top && v < r.bottom && h >= r.left && h < r.right; }
bool OnRing(int32_t v, int32_t h) {
  return In(kRing, v, h) && (v == kRing.top || v == kRing.bottom - 1 || h == kRing.left || h == kRing.right - 1);
}

// The fixture's mask at 8 bits.
uint8_t FixtureMask(int32_t v, int32_t h) {
  // The patch is tested first because it lies outside the ring, where the next line would make it
  // 255.
  if (In(kPatch, v, h)) return 100;
  if (!In(kRing, v, h) || In(kIsland, v, h)) return 255;
  if (OnRing(v, h)) return 0;
  // The remainder is 0 to 253, so the region holds 1 to 254: never 0, which would stop an erase,
  // and never 255, which would stop a restore. At row 12, column 24 it is 1 + 204 = 205.
  return uint8_t(1 + (v * 7 + h * 5) % 254);
}

// The document shown whole at 100 %: view points are document pixels.
struct TFillRun : tooltest::TToolClickRun {
  // Leaves the fill selected in erase mode over the fixture's mask; a test that restores calls
  // SetFillMode after constructing this.
  explicit TFillRun(int32_t depth = 8) : TToolClickRun(depth, kHeight, kWidth, host::HVPoint{5, 7}) {
    FTool::Select(&*FillTool);
    SetFillMode(kEraseMode);
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h) b.Mask().SetSample(v, h, b.Scale(FixtureMask(v, h)));
  }
  // Press and release at one point. The fill runs on the release, so a test that expects a cancel
  // sends the two halves itself.
  void Click(VPoint at, ModifierWord m = 0) {
    const VShortPoint p{int16_t(at.v), int16_t(at.h)};
    FTool::DispatchMouseDown(&view, p, m);
    FTool::DispatchMouseUp(&view, p, m);
  }
  // The mask the fill should leave: the region around the point, of pixels
  // that do not hold the mode's value yet, given that value.
  std::vector<uint16_t> Expected(VPoint at, bool erase) {
    // Reads the mask as it is now, so this has to be called before the click whose result it
    // predicts.
    std::vector<uint16_t> mask = b.Samples(b.Mask());
    const std::vector<uint8_t> in = FourConnectedRegion(kWidth, kHeight, {at}, [&](size_t i) {
      // The restore test is "below full" and not "other than full", so 16-bit samples above 32768
      // bound the region as full ones do.
      return erase ? mask[i] != 0 : mask[i] < Full();
    });
    // The mask changes only once the whole region is known, because the search above reads the
    // same vector to decide where it may go.
    for (size_t i = 0; i < mask.size(); ++i)
      if (in[i]) mask[i] = erase ? 0 : Full();
    return mask;
  }
};

TEST(FillTool, EraseClearsTheRegionInsideTheRingAndOneUndoBringsItBack) {
  for (int32_t depth : {8, 16}) {
    TFillRun r(depth);
    const auto before = r.b.Snapshot();
    // An erase region is whatever is not 0 yet, so it runs through the opaque island and stops at
    // the ring of 0.
    const std::vector<uint16_t> want = r.Expected(kInside, true);
    r.Click(kInside);
    ASSERT_EQ(r.History(), 1u) << depth;
    EXPECT_EQ(r.b.Samples(r.b.Mask()), want) << depth;
    EXPECT_EQ(r.b.Mask().Sample(12, 16), 0) << depth << ": the island inside goes too";
    EXPECT_EQ(r.b.Mask().Sample(kRing.top - 1, 20), r.Full()) << depth << ": outside the ring";
    EXPECT_EQ(r.b.Mask().Sample(1, 37), r.b.Scale(100)) << depth << ": the patch";
    EXPECT_TRUE(THostDoc::Instance().modified) << depth;
    EXPECT_TRUE(THostDoc::Instance().ActionAt(0)->newStep) << depth;
    // typeid on the dereferenced action gives its dynamic type, which tells the 16-bit class from
    // the 8-bit one.
    const std::type_info& kind = typeid(*THostDoc::Instance().ActionAt(0));
    EXPECT_EQ(kind, depth == 16 ? typeid(TSFillOpacityAction) : typeid(TFillOpacityAction)) << depth;
    THostDoc::Instance().Undo();
    EXPECT_EQ(r.b.Snapshot(), before) << depth;
  }
}

TEST(FillTool, RestoreFillsTheNotOpaqueRegionUpToOpaquePixelsAndAFullPixelRecordsNothing) {
  for (int32_t depth : {8, 16}) {
    TFillRun r(depth);
    SetFillMode(kRestoreMode);
    const auto before = r.b.Snapshot();
    // On the island: already full, nothing to do.
    r.Click(VPoint{11, 16});
    EXPECT_EQ(r.History(), 0u) << depth;
    EXPECT_FALSE(THostDoc::Instance().modified) << depth << ": the modified flag left alone";
    EXPECT_EQ(r.b.Snapshot(), before) << depth;
    // 16-bit samples above full count as full: a click on one is the same.
    if (depth == 16) {
      // 40000 lies above the full value 32768, and a click there must still find nothing to
      // restore.
      r.b.Mask().SetSample(0, 0, 40000);
      r.Click(VPoint{0, 0});
      EXPECT_EQ(r.History(), 0u);
      // Put back because the snapshot taken at the start holds 32768 here, and the comparison
      // after Undo would otherwise fail on this pixel.
      r.b.Mask().SetSample(0, 0, 32768);
    }
    // Inside the ring: the region and the ring, up to the opaque ground.
    const std::vector<uint16_t> want = r.Expected(kInside, false);
    r.Click(kInside);
    ASSERT_EQ(r.History(), 1u) << depth;
    EXPECT_EQ(r.b.Samples(r.b.Mask()), want) << depth;
    EXPECT_EQ(r.b.Mask().Sample(kRing.top, 20), r.Full()) << depth << ": the ring is not opaque: it fills";
    EXPECT_EQ(r.b.Mask().Sample(1, 37), r.b.Scale(100)) << depth << ": the patch beyond the ground stays";
    // Plane 0 of the snapshot is a colour plane; the mask is the last one.
    EXPECT_EQ(r.b.Snapshot()[0], before[0]) << depth << ": colours changed none: the colour stays";
    THostDoc::Instance().Undo();
    EXPECT_EQ(r.b.Snapshot(), before) << depth;
  }
}

// The host's own colour behind the read ports, and a changed colour where
// this run writes: what decontamination leaves.
void SplitColour(TFillRun& r) {
  TMagicHost& b = r.b;
  for (host::ReadChannelDesc* c = b.host.DocumentInfo().targetCompositeChannels; c; c = c->next) {
    // Read port and write port start on the same samples. After this loop the read port leads to a
    // copy and the write port still leads to the first channel.
    minihost::TChannel& written = *b.host.Channel(c->writePort);
    minihost::TChannel& own = b.host.NewChannel(written.Bounds(), written.Depth(), written.TileSize());
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h) {
        // The copy has to come first, since the next line overwrites the sample it is taken from.
        own.SetSample(v, h, written.Sample(v, h));
        written.SetSample(v, h, b.Scale(uint8_t((v * 11 + h * 3) % 200)));
      }
    // Only the read port moves, so reads give the host's colour while writes and snapshots still
    // go to the changed one.
    c->port = own.Port();
  }
  // Without the flag a restore would take the mask-only action, as the test before this one shows.
  THostDoc::Instance().colourChanged = true;
}

TEST(FillTool, RestoreWithColoursChangedGivesTheHostsColourBackWithTheMaskAndUndoTakesBothBack) {
  for (int32_t depth : {8, 16}) {
    TFillRun r(depth);
    SplitColour(r);
    SetFillMode(kRestoreMode);
    // Collected after SplitColour has moved the read ports, so these are the channels with the
    // host's colour and not the written ones.
    std::vector<minihost::TChannel*> own;
    for (host::ReadChannelDesc* c = r.b.host.DocumentInfo().targetCompositeChannels; c; c = c->next)
      own.push_back(r.b.host.Channel(c->port));
    const auto before = r.b.Snapshot();
    const std::vector<uint16_t> want = r.Expected(kInside, false);
    // The same region as in Expected, needed here as a membership map for the colour planes;
    // before.back() is the mask plane.
    const std::vector<uint8_t> in = FourConnectedRegion(kWidth, kHeight, {kInside}, [&](size_t i) {
      return before.back()[i] < r.Full();
    });
    r.Click(kInside);
    ASSERT_EQ(r.History(), 1u) << depth;
    const std::type_info& kind = typeid(*THostDoc::Instance().ActionAt(0));
    EXPECT_EQ(kind, depth == 16 ? typeid(TSRestoreFillAction) : typeid(TRestoreFillAction)) << depth;
    EXPECT_EQ(r.b.Samples(r.b.Mask()), want) << depth;
    const auto after = r.b.Snapshot();
    int32_t wrong = 0;
    for (size_t c = 0; c < own.size(); ++c) {
      const std::vector<uint16_t> host = r.b.Samples(*own[c]);
      // Each comparison adds 0 or 1, so a failure reports one count of wrong samples over all
      // colour planes and not a message per pixel.
      for (size_t i = 0; i < in.size(); ++i) wrong += after[c][i] != (in[i] ? host[i] : before[c][i]);
    }
    EXPECT_EQ(wrong, 0) << depth << ": the host's colour on the region, the written one elsewhere";
    EXPECT_TRUE(THostDoc::Instance().colourChanged) << depth << ": the flag left alone";
    THostDoc::Instance().Undo();
    EXPECT_EQ(r.b.Snapshot(), before) << depth;
    EXPECT_TRUE(THostDoc::Instance().colourChanged) << depth;
  }
}

TEST(FillTool, AMaskChannelSmallerThanTheDocumentIsFilledInsideItsBoundsOnly) {
  for (int32_t depth : {8, 16}) {
    TFillRun r(depth);
    // The mask's data: rows 2..17, columns 4..28, partly transparent
    // throughout, so an erase fill reaches every edge of it.
    const host::HVRect small{2, 4, 18, 29};
    host::ReadChannelDesc* mask = GetMaskChannel();
    minihost::TChannel& data = r.b.host.NewChannel(small, depth, host::HVPoint{5, 7}, r.b.Scale(90));
    // Both ports move to the new channel, so the fill reads and writes the small data and the
    // fixture's mask no longer takes part.
    mask->port = mask->writePort = data.Port();
    mask->bounds = small;
    // Row 18 is the first below the data and row 1 the last above it; both points are on the
    // document, so only the mask's bounds can turn them away.
    r.Click(VPoint{small.bottom, small.right - 1});
    r.Click(VPoint{small.top - 1, small.left});
    EXPECT_EQ(r.History(), 0u) << depth << ": a click outside the mask's data does nothing";
    // The bottom right pixel, row 17 and column 28, is the last that counts as inside. All 16 x 25
    // samples are 90, so the erase must empty the whole rectangle.
    r.Click(VPoint{small.bottom - 1, small.right - 1});
    ASSERT_EQ(r.History(), 1u) << depth;
    int32_t left = 0;
    for (int32_t v = small.top; v < small.bottom; ++v)
      for (int32_t h = small.left; h < small.right; ++h) left += data.Sample(v, h) != 0;
    EXPECT_EQ(left, 0) << depth;
    const XRect walk = FillWalkBounds(VRect{0, 0, kHeight, kWidth}, VRect{2, 4, 18, 29});
    EXPECT_EQ(VRect(walk), (VRect{2, 4, 18, 29})) << depth;
  }
}

TEST(FillTool, WalkBoundsAreFilterRectAndEveryImage) {
  TFillRun r;
  // FilterRect is global, so its value is kept and put back for the tests that follow.
  const VRect saved = FilterRect;
  FilterRect = VRect{1, 2, 20, 30};
  const VRect colour{0, 5, 24, 40};
  // The intersection of all three: top is the largest of 1, 0 and 3, left of 2, 0 and 0, bottom
  // the smallest of 20, 24 and 24, right of 30, 40 and 28.
  EXPECT_EQ(VRect(FillWalkBounds(VRect{0, 0, 24, 40}, VRect{3, 0, 24, 28})), (VRect{3, 2, 20, 28}));
  // The colour image adds a fourth rectangle, whose left edge of 5 replaces the 2.
  EXPECT_EQ(VRect(FillWalkBounds(VRect{0, 0, 24, 40}, VRect{3, 0, 24, 28}, &colour)), (VRect{3, 5, 20, 28}));
  // A click inside the mask but outside FilterRect fills nothing.
  r.Click(VPoint{21, 20});
  EXPECT_EQ(r.History(), 0u);
  r.Click(kInside);
  // Restored before the ASSERT below, which leaves the test at once when it fails.
  FilterRect = saved;
  ASSERT_EQ(r.History(), 1u);
  EXPECT_EQ(r.b.Mask().Sample(kInside.v, kInside.h), 0);
  EXPECT_EQ(r.b.Mask().Sample(kInside.v, 29), 0) << "FilterRect's last column";
  // Column 30 is inside the ring and connected to the click, so FilterRect alone keeps its 235.
  EXPECT_EQ(r.b.Mask().Sample(kInside.v, 30), FixtureMask(kInside.v, 30)) << "the region beyond it stays";
}

TEST(FillTool, EscDuringAFillRecordsNothingPutsTheCursorBackAndHoldsNothing) {
  for (int32_t depth : {8, 16}) {
    // The colour pass needs both the split channels and restore mode to reach the action that also
    // writes colour.
    for (bool colour : {false, true}) {
      TFillRun r(depth);
      if (colour) SplitColour(r);
      SetFillMode(colour ? kRestoreMode : kEraseMode);
      const auto before = r.b.Snapshot();
      const int32_t buffers = r.b.host.LiveBuffers();
      TEscPressed user;
      IProgressPlatform* previous = SetProgressPlatform(&user);
      // A marker no mode of the tool uses, so finding it again proves that the earlier cursor was
      // put back.
      CursorId = 4242;
      FTool::DispatchMouseDown(&r.view, {12, 24}, 0);
      // The cancel must come out of the dispatcher as XCancel, not be swallowed on the way.
      EXPECT_THROW(FTool::DispatchMouseUp(&r.view, {12, 24}, 0), XCancel);
      // The platform goes back before the checks, because user is a local and must not stay
      // installed when this pass ends.
      SetProgressPlatform(previous);
      EXPECT_EQ(CursorId, 4242);
      EXPECT_EQ(r.cursors.shown.back(), 4242);
      EXPECT_EQ(r.History(), 0u);
      EXPECT_EQ(r.b.Snapshot(), before);
      EXPECT_EQ(r.b.host.LiveBuffers(), buffers) << "every tile and lock given back";
      EXPECT_GE(user.destroyed, 1) << "the bar closes";
    }
  }
}

TEST(FillTool, ACancelledReleaseAndAReleaseOffTheDocumentDoNothing) {
  TFillRun r;
  FTool::DispatchMouseDown(&r.view, {12, 24}, 0);
  // The press may have shown a cursor, so the list is emptied to leave only what the release
  // shows.
  r.cursors.shown.clear();
  FillTool->MouseUp(true);
  EXPECT_TRUE(r.cursors.shown.empty());
  EXPECT_EQ(r.History(), 0u);
  // One point past each edge: column 40 and row 24 are the first beyond the document, and the
  // negative ones lie before it.
  for (VShortPoint off : {VShortPoint{12, 40}, VShortPoint{24, 3}, VShortPoint{-1, 5}, VShortPoint{5, -3}}) {
    FTool::DispatchMouseDown(&r.view, off, 0);
    r.cursors.shown.clear();
    FTool::DispatchMouseUp(&r.view, off, 0);
    EXPECT_TRUE(r.cursors.shown.empty()) << off.v << "," << off.h << ": no wait cursor";
    EXPECT_EQ(r.History(), 0u) << off.v << "," << off.h;
  }
}

TEST(FillTool, CursorsByModeAndCapsLockAndTheWholeImageApplyOfTheBrush) {
  TFillRun r;
  // Caps Lock wins over the mode: both modes then show the same cursor.
  struct Case {
    int32_t mode;
    ModifierWord modifiers;
    int32_t cursor;
  } cases[] = {
      {kEraseMode, 0, 3292},
      {kRestoreMode, 0, 3291},
      {kEraseMode, kCapsLockBit, 3200},
      {kRestoreMode, kCapsLockBit, 3200},
  };
  for (const Case& c : cases) {
    SetFillMode(c.mode);
    FTool::DispatchHover(&r.view, {5, 5}, c.modifiers);
    EXPECT_EQ(CursorId, c.cursor) << c.mode << " " << c.modifiers;
  }
  EXPECT_EQ(FindTool(kFillToolId), &*FillTool);
  EXPECT_EQ(FillTool->GetParameter(), nullptr);
  EXPECT_EQ(FillTool->GetSecondParameter(), nullptr);

  // The last case above left restore mode on, and the whole-image step below is checked as an
  // erase.
  SetFillMode(kEraseMode);
  FillTool->Reselect(false);
  EXPECT_EQ(r.History(), 0u);
  FillTool->Reselect(true);
  ASSERT_EQ(r.History(), 1u) << "one whole-image step";
  // No region limits this form: the ground outside the ring and the patch become 0 as well.
  for (uint16_t s : r.b.Samples(r.b.Mask())) ASSERT_EQ(s, 0);
}

}  // namespace
