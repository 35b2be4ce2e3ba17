// The erase and restore kernels on buffer images of known samples, the
// creators' choice of class over a mini host document, apply and apply again,
// the keep highlight under the airbrush, and Esc during a whole-image restore.
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Progress.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "tests/support/EscProgress.h"
#include "tests/tools/MagicHost.h"
#include "tools/EraseRestoreActions.h"
#include "tools/EraseRestoreKernels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

using magictest::TMagicHost;

template <class Depth>
using Sample = typename Depth::Sample;

// One pixel of an image, all its samples.
template <class Depth>
std::vector<uint32_t> PixelOf(IOfflineImage& image, int32_t v, int32_t h) {
  // The lock asks for storage, so reading a bare tile maps it. Tile counts in these tests are
  // taken on images that have not been read through this function.
  TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, true);
  const Sample<Depth>* p = static_cast<const Sample<Depth>*>(lock.Lock().data);
  return std::vector<uint32_t>(p, p + image.channelCount);
}
template <class Depth>
void SetPixel(IOfflineImage& image, int32_t v, int32_t h, const std::vector<uint32_t>& samples) {
  TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, true);
  Sample<Depth>* p = static_cast<Sample<Depth>*>(lock.Lock().data);
  for (size_t c = 0; c < samples.size(); ++c) p[c] = Sample<Depth>(samples[c]);
}

// The kernel's new pixel: the buffer XOR the current pixel.
template <class Depth>
std::vector<uint32_t> NewPixel(IOfflineImage& buffer, IOfflineImage& current, int32_t v, int32_t h) {
  std::vector<uint32_t> d = PixelOf<Depth>(buffer, v, h);
  const std::vector<uint32_t> c = PixelOf<Depth>(current, v, h);
  for (size_t i = 0; i < d.size(); ++i) d[i] ^= c[i];
  return d;
}

constexpr VRect kArea{0, 0, 1, 1};

// One row of the kernel table; which fields count depends on the kernel. kFill and kRestoreArea
// ignore the coverage, the two colour restores ignore the target, and current holds four samples
// for a colour restore but one otherwise.
struct TKernelCase {
  const char* name;
  int32_t depth;
  enum { kStroke, kFill, kRestoreStroke, kRestoreArea } kernel;
  uint32_t target, coverage;
  std::vector<uint32_t> current;  // colour then mask, or the mask alone
  std::vector<uint32_t> want;
};

template <class Depth>
void RunKernelCase(const TKernelCase& c) {
  TMagicHost host(c.depth);  // the buffers' host memory
  using Buffer = TBufferImageOf<Depth>;
  // A colour restore works on three colours and the mask together, hence four channels; the
  // opacity kernels see the mask alone.
  const bool colour = c.kernel == TKernelCase::kRestoreStroke || c.kernel == TKernelCase::kRestoreArea;
  const int32_t channels = colour ? 4 : 1;
  Buffer current(channels, 3, kArea, 16, 16), out(channels, 3, kArea, 16, 16);
  Buffer source(3, 3, kArea, 16, 16), coverage(1, 1, kArea, 16, 16);
  SetPixel<Depth>(current, 0, 0, c.current);
  SetPixel<Depth>(source, 0, 0, {200, 100, 50});
  SetPixel<Depth>(coverage, 0, 0, {c.coverage});
  switch (c.kernel) {
    case TKernelCase::kStroke:
      TOpacityStrokeKernelOf<Depth>::Run(out, current, coverage, Sample<Depth>(c.target), nullptr);
      break;
    case TKernelCase::kFill:
      TOpacityFillKernelOf<Depth>::Run(out, current, Sample<Depth>(c.target), kErasingProgressKind);
      break;
    case TKernelCase::kRestoreStroke:
      TRestoreStrokeKernelOf<Depth>::Run(out, current, source, coverage, nullptr);
      break;
    // The area restore takes no coverage and acts as if it were full everywhere: the table wants
    // the source colour and a full mask from it.
    case TKernelCase::kRestoreArea:
      RunRestoreArea<Depth>(out, TRestoreFillContextOf<Depth>(current, source));
      break;
  }
  EXPECT_EQ(NewPixel<Depth>(out, current, 0, 0), c.want) << c.name;
}

TEST(EraseRestoreKernels, NewPixelsOfEveryKernelAtBothDepths) {
  // Half coverage at 8 bits is 128 of 255: erasing 255 leaves 127, and restoring colour from 0
  // gives 200 * 128 / 255 = 100, then 50, 25 and a mask of 128. At 16 bits full is 32768, and a
  // coverage of 32640 falls short by 128, so that much opacity stays after the erase until
  // overlapping dabs bring the coverage to 32768.
  const TKernelCase cases[] = {
      {"erase, full coverage", 8, TKernelCase::kStroke, 0, 255, {255}, {0}},
      {"erase, half coverage", 8, TKernelCase::kStroke, 0, 128, {255}, {127}},
      {"erase, no coverage", 8, TKernelCase::kStroke, 0, 0, {201}, {201}},
      {"restore, half coverage", 8, TKernelCase::kStroke, 255, 128, {0}, {128}},
      {"16-bit erase, one full dab", 16, TKernelCase::kStroke, 0, 32640, {32768}, {128}},
      {"16-bit erase, overlapping dabs", 16, TKernelCase::kStroke, 0, 32768, {32768}, {0}},
      {"16-bit restore, one full dab", 16, TKernelCase::kStroke, 32768, 32640, {0}, {32640}},
      {"fill to 0", 8, TKernelCase::kFill, 0, 0, {77}, {0}},
      {"16-bit fill to full", 16, TKernelCase::kFill, 32768, 0, {123}, {32768}},
      {"colour restore, full", 8, TKernelCase::kRestoreStroke, 0, 255, {10, 20, 30, 40}, {200, 100, 50, 255}},
      {"colour restore, none", 8, TKernelCase::kRestoreStroke, 0, 0, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"colour restore, half", 8, TKernelCase::kRestoreStroke, 0, 128, {0, 0, 0, 0}, {100, 50, 25, 128}},
      {"16-bit colour restore, full", 16, TKernelCase::kRestoreStroke, 0, 32768, {10, 20, 30, 40},
       {200, 100, 50, 32768}},
      {"colour restore, area", 8, TKernelCase::kRestoreArea, 0, 0, {10, 20, 30, 40}, {200, 100, 50, 255}},
      {"16-bit colour restore, area", 16, TKernelCase::kRestoreArea, 0, 0, {10, 20, 30, 40},
       {200, 100, 50, 32768}},
  };
  for (const TKernelCase& c : cases) {
    if (c.depth == 16)
      RunKernelCase<TDepthOps16>(c);
    else
      RunKernelCase<TDepthOps8>(c);
  }
}

// A coverage tile without storage gives what the same value stored gives,
// over a buffer of several tiles, and the uniform result tiles are compacted.
template <class Depth>
void CheckUnmappedCoverage(uint32_t value) {
  TMagicHost host(8);
  using Buffer = TBufferImageOf<Depth>;
  // The edges fall inside tiles of 8, so the outer tiles reach beyond the area on each side.
  const VRect area{2, 3, 30, 37};
  Buffer current(1, 1, area, 8, 8), unmapped(1, 1, area, 8, 8), stored(1, 1, area, 8, 8);
  for (int32_t v = area.top; v < area.bottom; ++v)
    for (int32_t h = area.left; h < area.right; ++h) {
      // The pattern changes from pixel to pixel, so a sample taken from or written to the wrong
      // place shows up in the comparison.
      SetPixel<Depth>(current, v, h, {uint32_t((v * 13 + h * 7) % 250)});
      SetPixel<Depth>(stored, v, h, {value});
    }
  const Sample<Depth> fill = Sample<Depth>(value);
  // Each tile gets the value as its single sample in place of storage. Tiles start at multiples of
  // 8, and the point naming one is kept inside the area: the first tile starts at 0,0 but is named
  // by 2,3.
  for (int32_t v = 0; v < 32; v += 8)
    for (int32_t h = 0; h < 40; h += 8)
      unmapped.UnmapTile(VPoint{v < area.top ? area.top : v, h < area.left ? area.left : h}, &fill);
  ASSERT_EQ(unmapped.MappedTiles(), 0);
  Buffer a(1, 1, area, 8, 8), b(1, 1, area, 8, 8);
  // Both runs share the current image and a target of 0 and differ just in how the coverage is
  // stored, so equal buffers mean that storage makes no difference to the blend.
  TOpacityStrokeKernelOf<Depth>::Run(a, current, unmapped, 0, nullptr);
  TOpacityStrokeKernelOf<Depth>::Run(b, current, stored, 0, nullptr);
  for (int32_t v = area.top; v < area.bottom; ++v)
    for (int32_t h = area.left; h < area.right; ++h)
      ASSERT_EQ(PixelOf<Depth>(a, v, h), PixelOf<Depth>(b, v, h)) << value << " at " << v << "," << h;
  EXPECT_EQ(unmapped.MappedTiles(), 0) << "the coverage is read without allocating";
}

TEST(EraseRestoreKernels, UnmappedCoverageReadsAsItsOneValue) {
  CheckUnmappedCoverage<TDepthOps8>(255);
  CheckUnmappedCoverage<TDepthOps8>(90);
  CheckUnmappedCoverage<TDepthOps16>(32768);
  CheckUnmappedCoverage<TDepthOps16>(1000);
}

TEST(EraseRestoreKernels, CoverageOnAFinerTileGridIsReadTileByTile) {
  TMagicHost host(8);
  // Coverage tiles of 8: the first stored at full, the rest unmapped at 0;
  // the buffer's cells of 16 each span four of them.
  const VRect area{0, 0, 16, 16};
  TBufferImage current(1, 1, area, 16, 16), coverage(1, 1, area, 8, 8), out(1, 1, area, 16, 16);
  for (int32_t v = 0; v < 16; ++v)
    for (int32_t h = 0; h < 16; ++h) {
      SetPixel<TDepthOps8>(current, v, h, {255});
      if (v < 8 && h < 8) SetPixel<TDepthOps8>(coverage, v, h, {255});
    }
  ASSERT_EQ(coverage.MappedTiles(), 1);
  // The kernel works in cells of 16, so it must look up the coverage again for each tile of 8
  // inside one. Taking the first tile's full coverage for the entire cell would clear all 256
  // pixels instead of 64.
  TOpacityStrokeKernel::Run(out, current, coverage, 0, nullptr);
  for (int32_t v = 0; v < 16; ++v)
    for (int32_t h = 0; h < 16; ++h)
      ASSERT_EQ(NewPixel<TDepthOps8>(out, current, v, h), std::vector<uint32_t>{v < 8 && h < 8 ? 0u : 255u})
          << v << "," << h;
}

TEST(EraseRestoreKernels, NothingToChangeLeavesNoStorage) {
  TMagicHost host(8);
  // Zero coverage everywhere: every finished cell compacts back to 0.
  TBufferImage current(1, 1, VRect{0, 0, 40, 40}, 16, 16), coverage(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  // One sample makes the first cell of the current image uneven, yet its new value equals the old
  // one, so the XOR is still 0 throughout and the cell can be compacted.
  SetPixel<TDepthOps8>(current, 5, 5, {9});
  TBufferImage out(1, 1, VRect{0, 0, 40, 40}, 16, 16);
  TOpacityStrokeKernel::Run(out, current, coverage, 0, nullptr);
  EXPECT_EQ(out.MappedTiles(), 0);
}

// A stroke mask over {4, 6, 20, 30} of one coverage.
template <class Mask>
std::unique_ptr<Mask> StrokeMask(uint32_t coverage, VRect bounds = VRect{4, 6, 20, 30}) {
  // The sample size decides the depth, so one helper fills either kind of mask. The default bounds
  // cross a tile edge at row 16 and at column 16, so such a stroke touches four tiles.
  auto mask = std::make_unique<Mask>(1, 1, bounds, 16, 16);
  using Depth = std::conditional_t<sizeof(typename Mask::Sample) == 2, TDepthOps16, TDepthOps8>;
  for (int32_t v = bounds.top; v < bounds.bottom; ++v)
    for (int32_t h = bounds.left; h < bounds.right; ++h) SetPixel<Depth>(*mask, v, h, {coverage});
  return mask;
}

// The creators take no mode as an argument and read it from this shared state, so each test sets
// it before calling one.
void SetMode(int32_t mode) {
  ToolboxState.currentTool = 3270;
  ToolboxState.restore = mode == kRestoreMode;
}

TEST(EraseRestoreActions, CreatorsChooseTheClassByModeColourStateAndDepth) {
  struct Case {
    int32_t mode;
    bool colourChanged;
    // One expected class for each creator and depth, in pairs of 8 and 16 bits. The objects typeid
    // gives live to the end of the program, so pointers to them stay valid.
    const std::type_info *brush8, *brush16, *air8, *air16, *whole8, *whole16;
    uint32_t wantMask;  // the mask under full coverage after applying, as 8 bits
    uint32_t colourState;
  } cases[] = {
      {kEraseMode, false, &typeid(TSetOpacityAction), &typeid(TSetSOpacityAction),
       &typeid(TSetAirbrushOpacityAction), &typeid(TSetSAirbrushOpacityAction), &typeid(TSetOpacityAction),
       &typeid(TSetSOpacityAction), 0, kColoursLeave},
      {kEraseMode, true, &typeid(TSetOpacityAction), &typeid(TSetSOpacityAction),
       &typeid(TSetAirbrushOpacityAction), &typeid(TSetSAirbrushOpacityAction), &typeid(TSetOpacityAction),
       &typeid(TSetSOpacityAction), 0, kColoursLeave},
      {kRestoreMode, false, &typeid(TSetOpacityAction), &typeid(TSetSOpacityAction),
       &typeid(TSetAirbrushOpacityAction), &typeid(TSetSAirbrushOpacityAction), &typeid(TSetOpacityAction),
       &typeid(TSetSOpacityAction), 255, kColoursLeave},
      {kRestoreMode, true, &typeid(TRestoreAction), &typeid(TRestoreSAction), &typeid(TRestoreAction),
       &typeid(TRestoreSAction), &typeid(TRestoreAction), &typeid(TRestoreSAction), 255, kColoursChanged},
  };
  for (const Case& c : cases) {
    for (int32_t depth : {8, 16}) {
      const std::string name = std::to_string(c.mode) + (c.colourChanged ? " changed " : " own ") +
                               std::to_string(depth);
      TMagicHost b(depth);
      SetMode(c.mode);
      THostDoc& doc = THostDoc::Instance();
      // The creators look at this flag when they choose: with it set, restoring must bring back
      // colours too and yields a restore action, while erasing yields an opacity action either
      // way.
      doc.colourChanged = c.colourChanged;
      auto mask8 = StrokeMask<TBufferImage>(255);
      auto mask16 = StrokeMask<TSBufferImage>(32768);
      // The second argument comes back as newStep: false for the brush here and true for the
      // airbrush, so the checks can tell that it is passed on.
      std::unique_ptr<FAction> brush(depth == 16 ? NewBrushStrokeSAction(*mask16, false)
                                                 : NewBrushStrokeAction(*mask8, false));
      std::unique_ptr<FAction> air(depth == 16 ? NewAirbrushStrokeSAction(*mask16, true)
                                               : NewAirbrushStrokeAction(*mask8, true));
      std::unique_ptr<FAction> whole(depth == 16 ? NewWholeImageSAction() : NewWholeImageAction());
      EXPECT_EQ(typeid(*brush), depth == 16 ? *c.brush16 : *c.brush8) << name;
      EXPECT_EQ(typeid(*air), depth == 16 ? *c.air16 : *c.air8) << name;
      EXPECT_EQ(typeid(*whole), depth == 16 ? *c.whole16 : *c.whole8) << name;
      EXPECT_FALSE(brush->newStep) << name;
      EXPECT_TRUE(air->newStep) << name;
      EXPECT_TRUE(whole->newStep) << name;
      EXPECT_EQ(brush->modifiedState, kModified) << name;
      EXPECT_EQ(whole->modifiedState, kModified) << name;
      // Opacity actions are not asked for a colour state; kColoursLeave marks their rows. A
      // restored stroke covers only part of the image and leaves the colours changed, while
      // restoring the whole image makes them the document's own again.
      if (c.colourState != kColoursLeave) {
        const uint32_t brushState = depth == 16 ? static_cast<TRestoreSAction&>(*brush).colourState
                                                : static_cast<TRestoreAction&>(*brush).colourState;
        const uint32_t wholeState = depth == 16 ? static_cast<TRestoreSAction&>(*whole).colourState
                                                : static_cast<TRestoreAction&>(*whole).colourState;
        EXPECT_EQ(brushState, kColoursChanged) << name;
        EXPECT_EQ(wholeState, kColoursOwn) << name;
      }
      const uint32_t full = depth == 16 ? 32768 : 255;
      // wantMask is read as a flag, so its 255 stands for 32768 at 16 bits.
      const uint32_t want = c.wantMask ? full : 0;
      brush->Apply(doc);
      EXPECT_EQ(b.Mask().Sample(10, 10), want) << name << ": under the stroke";
      EXPECT_EQ(b.Mask().Sample(2, 2), b.Scale(uint8_t((2 * 7 + 2 * 5) % 256))) << name << ": outside";
      // The second apply takes the stroke back. The whole-image action was made from the untouched
      // document and holds XOR differences, so applying it over the stroke would give wrong
      // samples there.
      brush->Apply(doc);
      whole->Apply(doc);
      EXPECT_EQ(b.Mask().Sample(2, 2), want) << name << ": the whole image";
      EXPECT_EQ(b.Mask().Sample(23, 39), want) << name << ": the whole image";
      const VRect wholeBounds = depth == 16 ? VRect(*static_cast<TSBufferAction&>(*whole).buffer)
                                            : VRect(*static_cast<TBufferAction&>(*whole).buffer);
      EXPECT_EQ(wholeBounds, FilterRect) << name;
    }
  }
}

template <class Action, class Mask>
void CheckRestoreRoundTrip(int32_t depth) {
  TMagicHost b(depth);
  SetMode(kRestoreMode);
  THostDoc& doc = THostDoc::Instance();
  doc.colourChanged = true;
  // A stroke of falling coverage, so blends of every weight are taken back.
  const uint32_t full = depth == 16 ? 32768 : 255;
  auto mask = std::make_unique<Mask>(1, 1, VRect{3, 5, 21, 33}, 16, 16);
  using Depth = std::conditional_t<sizeof(typename Mask::Sample) == 2, TDepthOps16, TDepthOps8>;
  // Coverage grows from 0 at column 5 to full at column 32: column 14 gets 255 * 9 / 27 = 85 at 8
  // bits.
  for (int32_t v = 3; v < 21; ++v)
    for (int32_t h = 5; h < 33; ++h) SetPixel<Depth>(*mask, v, h, {full * uint32_t(h - 5) / 27});
  const auto before = b.Snapshot();
  Action action(*mask, true);
  // The same call does, undoes and redoes: each apply XORs the buffer into the document, so odd
  // calls give the new samples and even calls the old.
  action.Apply(doc);
  const auto after = b.Snapshot();
  EXPECT_NE(after, before);
  EXPECT_TRUE(doc.colourChanged);
  EXPECT_EQ(b.Mask().Sample(10, 32), full) << "full coverage gives full opacity";
  action.Apply(doc);
  EXPECT_EQ(b.Snapshot(), before) << depth << ": undone bit for bit";
  EXPECT_TRUE(doc.colourChanged) << "undo gives the flag back as it was";
  // With the flag true before and after, the first round cannot show whether the old value is
  // kept. Starting again from false does: the redo sets true and the undo must bring false back.
  doc.colourChanged = false;
  action.Apply(doc);
  EXPECT_EQ(b.Snapshot(), after) << depth << ": redone bit for bit";
  EXPECT_TRUE(doc.colourChanged);
  action.Apply(doc);
  EXPECT_FALSE(doc.colourChanged);
}

TEST(EraseRestoreActions, RestoreStrokeDoesUndoesAndRedoesBitForBitWithTheColourFlag) {
  CheckRestoreRoundTrip<TRestoreAction, TBufferImage>(8);
  CheckRestoreRoundTrip<TRestoreSAction, TSBufferImage>(16);
}

TEST(EraseRestoreActions, WholeImageEraseClearsEveryMaskSampleAndUndoesBitForBit) {
  for (int32_t depth : {8, 16}) {
    TMagicHost b(depth, 40, 70);
    SetMode(kEraseMode);
    THostDoc& doc = THostDoc::Instance();
    const auto before = b.Snapshot();
    doc.DoAction(depth == 16 ? NewWholeImageSAction() : NewWholeImageAction());
    for (uint16_t s : b.Samples(b.Mask())) ASSERT_EQ(s, 0) << depth;
    EXPECT_EQ(doc.HistoryLength(), 1u);
    doc.Undo();
    EXPECT_EQ(b.Snapshot(), before) << depth;
  }
}

TEST(EraseRestoreActions, StrokeOutsideTheDocumentChangesNothing) {
  TMagicHost b(8);
  SetMode(kEraseMode);
  // The bounds lie outside the document. The creator still hands back an action, and
  // DiscardIfUnchanged then reports that it holds no change.
  auto mask = StrokeMask<TBufferImage>(255, VRect{30, 50, 40, 60});
  std::unique_ptr<FAction> action(NewBrushStrokeAction(*mask, true));
  ASSERT_TRUE(action);
  EXPECT_TRUE(TBufferAction::DiscardIfUnchanged(static_cast<TBufferAction&>(*action)));
}

// The keep highlight painted over rows 8..15, columns 10..25.
void PaintKeep() {
  const VRect kept{8, 10, 16, 26};
  TBitBuffer bits(kept, true);
  GetKeepArea().WriteBits(kept, {bits.Words(), 0, WordsPerRow(XRect(kept).Width())});
}
// These bounds repeat those in PaintKeep and must change with them.
bool IsKept(int32_t v, int32_t h) { return v >= 8 && v < 16 && h >= 10 && h < 26; }

TEST(EraseRestoreActions, TheAirbrushLeavesKeptPixelsAloneAndTheBrushDoesNot) {
  struct Case {
    const char* name;
    int32_t mode;
    bool colourChanged, airbrush;
  } cases[] = {
      {"airbrush erase", kEraseMode, false, true},
      {"airbrush restore", kRestoreMode, false, true},
      {"airbrush restore, colours changed", kRestoreMode, true, true},
      {"brush erase", kEraseMode, false, false},
      {"brush restore, colours changed", kRestoreMode, true, false},
  };
  for (const Case& c : cases) {
    for (int32_t depth : {8, 16}) {
      TMagicHost b(depth);
      PaintKeep();
      SetMode(c.mode);
      THostDoc& doc = THostDoc::Instance();
      doc.colourChanged = c.colourChanged;
      const auto before = b.Samples(b.Mask());
      auto mask8 = StrokeMask<TBufferImage>(200);
      auto mask16 = StrokeMask<TSBufferImage>(25000);
      std::unique_ptr<FAction> action(
          c.airbrush ? (depth == 16 ? NewAirbrushStrokeSAction(*mask16, true) : NewAirbrushStrokeAction(*mask8, true))
                     : (depth == 16 ? NewBrushStrokeSAction(*mask16, true) : NewBrushStrokeAction(*mask8, true)));
      action->Apply(doc);
      const auto after = b.Samples(b.Mask());
      // The stroke covers 16 * 24 = 384 pixels, of which 128 are kept and 256 are not. The limits
      // of 100 leave room for samples that the blend cannot change, such as a mask already at 0
      // when erasing.
      int32_t keptChanged = 0, otherChanged = 0;
      for (int32_t v = 4; v < 20; ++v)
        for (int32_t h = 6; h < 30; ++h) {
          const size_t i = size_t(v) * size_t(b.width) + size_t(h);
          if (after[i] == before[i]) continue;
          (IsKept(v, h) ? keptChanged : otherChanged)++;
        }
      EXPECT_GT(otherChanged, 100) << c.name << " " << depth;
      if (c.airbrush)
        EXPECT_EQ(keptChanged, 0) << c.name << " " << depth;
      else
        EXPECT_GT(keptChanged, 100) << c.name << " " << depth;
    }
  }
}

TEST(EraseRestoreActions, EscDuringAWholeImageRestoreMakesNothingAndHoldsNothing) {
  for (int32_t depth : {8, 16}) {
    // The flag switches between the opacity kernels and the colour restore, so Esc is tried in
    // both at each depth.
    for (bool colour : {false, true}) {
      TMagicHost b(depth);
      SetMode(kRestoreMode);
      THostDoc::Instance().colourChanged = colour;
      const auto before = b.Snapshot();
      auto mask8 = StrokeMask<TBufferImage>(255);
      auto mask16 = StrokeMask<TSBufferImage>(32768);
      // The masks already exist at this count, so a surplus later would be memory left by a
      // creator that was stopped.
      const int32_t buffers = b.host.LiveBuffers();
      TEscPressed user;
      IProgressPlatform* previous = SetProgressPlatform(&user);
      // A creator runs its kernel before it returns, so Esc leaves as XCancel out of the call
      // itself and no action pointer reaches the caller.
      EXPECT_THROW(depth == 16 ? NewWholeImageSAction() : NewWholeImageAction(), XCancel);
      EXPECT_THROW(depth == 16 ? NewAirbrushStrokeSAction(*mask16, true) : NewAirbrushStrokeAction(*mask8, true),
                   XCancel);
      // The user object is local to this pass of the loop, so the platform it replaced goes back
      // before the pass ends.
      SetProgressPlatform(previous);
      EXPECT_EQ(b.Snapshot(), before);
      EXPECT_EQ(b.host.LiveBuffers(), buffers) << "every tile and lock given back";
      EXPECT_EQ(THostDoc::Instance().HistoryLength(), 0u);
      // Two creators were stopped, and each must close its own progress bar.
      EXPECT_GE(user.destroyed, 2) << "the bar closes";
    }
  }
}

}  // namespace
