// The masked write's table, the chisel's amount and cursor, and its stroke:
// passes over one spot never go past one full pass, a stroke gives the same
// result however its coverage was split into steps, a full-strength stroke
// inside an opaque area leaves it opaque, kept pixels stay, a second stroke
// chokes again, and no work image outlives the stroke or the run.
#include "base/Exceptions.h"
#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/host/HostImages.h"
#include "module/PlugInEntry.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "tests/tools/MagicHost.h"
#include "tools/ChokeActions.h"
#include "tools/ChokeKernels.h"
#include "tools/ChokePrefs.h"
#include "tools/ChokeTool.h"
#include "tools/MaskedImageWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using magictest::TMagicHost;

// Asks for no storage, and a tile that has none answers with its one value through the exception.
template <class Depth>
uint32_t SampleOf(IOfflineImage& image, int32_t v, int32_t h) {
  try {
    TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, false);
    return *static_cast<const typename Depth::Sample*>(lock.Lock().data);
  } catch (const XUnmapped& unmapped) {
    return uint32_t(unmapped.Value(0));
  }
}
// The lock's data starts at the rectangle's own corner, so the loops count from 0 and not from
// rect.top and rect.left.
template <class Depth>
void Fill(IOfflineImage& image, const VRect& rect, uint32_t value) {
  TScopedPixelLock<Depth> lock(image, rect, true);
  const VPixelLock l = lock.Lock();
  const XRect r(rect);
  for (int32_t v = 0; v < r.Height(); ++v)
    for (int32_t h = 0; h < r.Width(); ++h)
      *static_cast<typename Depth::Sample*>(Depth::At(l, v, h).data) = typename Depth::Sample(value);
}

// Marks the rectangle as kept in the shared keep area, using a bit buffer with every bit set. The
// row length handed over is that of the rectangle, not of the document.
void PaintKeep(const VRect& kept) {
  TBitBuffer bits(kept, true);
  GetKeepArea().WriteBits(kept, {bits.Words(), 0, WordsPerRow(XRect(kept).Width())});
}

template <class Depth>
constexpr uint32_t kFull = Depth::k16Bit ? 32768u : 255u;
template <class Depth>
using ActionOf = std::conditional_t<Depth::k16Bit, THostSOpacityAction, THostOpacityAction>;
template <class Depth>
using ChokeOf = std::conditional_t<Depth::k16Bit, TSChokeAction, TChokeAction>;

// Uses the blend the tools themselves use, so the checks built on it are about which coverage
// reaches a pixel, not about the rounding of the blend.
template <class Depth>
uint32_t Blend(uint32_t current, uint32_t computed, uint32_t m) {
  return Depth::k16Bit ? MaskedBlend16(current, computed, m) : MaskedBlend8(current, computed, m);
}

template <class Depth>
void CheckMaskedWriteTable() {
  const std::string name = Depth::k16Bit ? "16-bit" : "8-bit";
  // 16 by 64 on 16-pixel tiles is one row of four tiles, one for each kind of mask.
  TMagicHost b(Depth::k16Bit ? 16 : 8, 16, 64);
  const uint32_t full = kFull<Depth>, half = Depth::k16Bit ? 16384 : 128, computedValue = Depth::k16Bit ? 30000 : 222;
  TBufferImageOf<Depth> computed(1, 1, FilterRect, 16, 16);
  Fill<Depth>(computed, FilterRect, computedValue);
  // Mask columns by tile: 0, half, full, and a tile without storage whose
  // one value is half.
  TBufferImageOf<Depth> mask(1, 1, FilterRect, 16, 16);
  Fill<Depth>(mask, VRect{0, 16, 16, 32}, half);
  Fill<Depth>(mask, VRect{0, 32, 16, 48}, full);
  const typename Depth::Sample uniform = typename Depth::Sample(half);
  // This tile answers with its one half value. The first tile is left unwritten and reads as 0.
  mask.UnmapTile(VPoint{0, 48}, &uniform);
  // The kept block lies in the full-mask tile, where each pixel would otherwise take the computed
  // value outright.
  PaintKeep(VRect{4, 36, 6, 40});
  TReadOutOpacityHostImage current;
  ActionOf<Depth> action(FilterRect, true);
  if constexpr (Depth::k16Bit)
    WriteMaskedImage16(action, current, computed, mask);
  else
    WriteMaskedImage8(action, current, computed, mask);
  EXPECT_EQ(mask.MappedTiles(), 2) << name << ": the unmapped tile is read, not given storage";
  for (int32_t v = 0; v < 16; ++v)
    for (int32_t h = 0; h < 64; ++h) {
      const uint32_t cur = b.Mask().Sample(v, h);
      const uint32_t m = h < 16 ? 0 : h < 32 ? half : h < 48 ? full : half;
      const bool kept = v >= 4 && v < 6 && h >= 36 && h < 40;
      // Kept wins over any mask value. A full mask has to give the computed sample exactly and a
      // zero mask the current one, with the blend used in between.
      const uint32_t expected = kept ? cur : m == full ? computedValue : m == 0 ? cur : Blend<Depth>(cur, computedValue, m);
      // The action's buffer holds the exclusive or of the old and new samples, so applying it with
      // the current one gives the new. With 200 current and 222 computed the buffer holds 22, and
      // 22 ^ 200 = 222. An unchanged pixel holds 0.
      ASSERT_EQ(SampleOf<Depth>(*action.buffer, v, h) ^ cur, expected) << name << " at " << v << "," << h;
    }
}

TEST(MaskedImageWrite, MaskZeroHalfFullKeptAndUnmappedMaskTilesAtBothDepths) {
  CheckMaskedWriteTable<TDepthOps8>();
  CheckMaskedWriteTable<TDepthOps16>();
}

TEST(ChokeTool, AmountsBecomeTheirDistanceAndRestoreSpreadsWithTheOtherCursor) {
  TMagicHost b(8);
  ASSERT_TRUE(ChokeTool.Live());
  EXPECT_EQ(ChokeTool->GetId(), kChokeToolId);
  EXPECT_EQ(ChokeTool->GetSecondParameter(), &ChokeTool->amount);
  EXPECT_EQ(ChokeTool->amount.value, 50);
  // D is the distance in 256ths of a pixel: the amount times 8 / 254 pixels. So 254 is 8 pixels or
  // 2048, and 50 is 1.5748 pixels or 403.
  struct {
    int32_t value, D;
  } cases[] = {{50, 403}, {127, 1024}, {254, 2048}, {255, 2056}, {1, 8}};
  for (const auto& c : cases) {
    ChokeTool->amount.SetValue(c.value);
    ToolboxState.restore = false;
    const double d = ChokeTool->GetAmount();
    EXPECT_EQ(int32_t(std::floor(d * 256 + 0.5)), c.D) << c.value;
    ToolboxState.restore = true;
    // Restore changes the sign and nothing else; a negative distance spreads.
    EXPECT_EQ(ChokeTool->GetAmount(), -d) << c.value;
  }
  // The command counts its amount in hundredths of a pixel, so its 50 is half a pixel, not the
  // tool's 1.57.
  EXPECT_EQ(int32_t(std::floor(50 * 0.01 * 256 + 0.5)), 128);  // the Choke command's 50
  ToolboxState.restore = false;
  ChokeTool->SetCursor();
  EXPECT_EQ(CursorId, 3332);
  ToolboxState.restore = true;
  ChokeTool->SetCursor();
  EXPECT_EQ(CursorId, 3331);
}

// A document of its own: soft edges at both depths, 64 x 64 on 16-pixel tiles.
template <class Depth>
struct TStrokeCase {
  TMagicHost b{Depth::k16Bit ? 16 : 8, 64, 64};
  using Image = TBufferImageOf<Depth>;

  // Opaque to 14 pixels from the centre at row 30, column 34, and falling to 0 at 20. At 17 pixels
  // the opacity is 0.5, which gives 127.5 and rounds to 128 before it is scaled to the depth.
  void SoftDisc() {
    for (int32_t v = 0; v < 64; ++v)
      for (int32_t h = 0; h < 64; ++h) {
        const double r = std::sqrt(double((v - 30) * (v - 30) + (h - 34) * (h - 34)));
        const double o = std::clamp((20.0 - r) / 6.0, 0.0, 1.0);
        b.Mask().SetSample(v, h, b.Scale(uint8_t(std::lround(o * 255))));
      }
  }
  void Opaque() {
    for (int32_t v = 0; v < 64; ++v)
      for (int32_t h = 0; h < 64; ++h) b.Mask().SetSample(v, h, b.Scale(255));
  }
  // A copy of the document's mask as it is at the call, so it can serve as the stroke's start
  // after the document has changed.
  std::unique_ptr<Image> MaskImage() {
    auto image = std::make_unique<Image>(1, 1, FilterRect, 16, 16);
    for (int32_t v = 0; v < 64; ++v)
      for (int32_t h = 0; h < 64; ++h) Fill<Depth>(*image, VRect{v, h, v + 1, h + 1}, b.Mask().Sample(v, h));
    return image;
  }
  std::unique_ptr<Image> StrokeMask(const VRect& rect, uint32_t value) {
    auto mask = std::make_unique<Image>(1, 1, rect, 16, 16);
    Fill<Depth>(*mask, rect, value);
    return mask;
  }
  // One drag step; false when it built nothing.
  bool Step(const VRect& rect, uint32_t value, bool newStep) {
    auto mask = StrokeMask(rect, value);
    // Both arms have to compile at either depth, hence the casts; the arm that runs casts the mask
    // to its own type. The mask lives to the end of the function and so outlasts Apply.
    std::unique_ptr<FAction> action(Depth::k16Bit ? ChokeTool->NewStrokeSAction(
                                                        *reinterpret_cast<TSBufferImage*>(mask.get()), newStep)
                                                  : ChokeTool->NewStrokeAction(
                                                        *reinterpret_cast<TBufferImage*>(mask.get()), newStep));
    // The tool gives no action when no stroke has begun.
    if (!action) return false;
    action->Apply(THostDoc::Instance());
    return true;
  }
  std::unique_ptr<Image> Choked(Image& source, const VRect& area, double d) {
    if constexpr (Depth::k16Bit)
      return ChokeImage16(area, source, d);
    else
      return ChokeImage8(area, source, d);
  }
};

template <class Depth>
void CheckRepeatedPassesAndSplitSteps() {
  const std::string name = Depth::k16Bit ? "16-bit" : "8-bit";
  const VRect spot{18, 20, 42, 44};
  for (int32_t passes : {1, 3}) {
    // A fresh document for each count, so that three passes start from the same disc as one.
    TStrokeCase<Depth> s;
    s.SoftDisc();
    ToolboxState.restore = false;
    ChokeTool->amount.SetValue(80);
    const auto start = s.MaskImage();
    // Made from the start image with one choke, so three passes that choked their own results
    // would differ.
    const auto expected = s.Choked(*start, spot, ChokeTool->GetAmount());
    // The steps need the work images made here, and the depth given has to match the masks that
    // follow.
    TChokeTool::BeginStroke(Depth::k16Bit);
    for (int32_t i = 0; i < passes; ++i) ASSERT_TRUE(s.Step(spot, kFull<Depth>, i == 0));
    TChokeTool::EndStroke();
    for (int32_t v = 0; v < 64; ++v)
      for (int32_t h = 0; h < 64; ++h) {
        // Outside the spot the document has to be untouched, although the choke reads there.
        const bool in = v >= spot.top && v < spot.bottom && h >= spot.left && h < spot.right;
        ASSERT_EQ(uint32_t(s.b.Mask().Sample(v, h)),
                  in ? SampleOf<Depth>(*expected, v, h) : SampleOf<Depth>(*start, v, h))
            << name << " " << passes << " passes at " << v << "," << h;
      }
  }
  // Half coverage twice: the stroke's total coverage over the choke of the
  // stroke's start, the same as one step of that coverage would give.
  TStrokeCase<Depth> s;
  s.SoftDisc();
  ToolboxState.restore = true;
  ChokeTool->amount.SetValue(127);
  const auto start = s.MaskImage();
  const auto choked = s.Choked(*start, spot, ChokeTool->GetAmount());
  const uint32_t half = Depth::k16Bit ? 16384 : 128;
  // Two half coverages add as m + (1 - m) * m. At 16 bits that is 24576, three quarters of 32768.
  // At 8 bits the sum is 49023, and multiplying by 65793 and shifting by 24 stands in for dividing
  // by 255, which gives 192. The product still fits 32 bits.
  const uint32_t total = Depth::k16Bit ? ((32768u - half) * half + half * 32768u + 16384u) >> 15
                                       : ((half * 255u + (255u - half) * half + 127u) * 65793u) >> 24;
  TChokeTool::BeginStroke(Depth::k16Bit);
  ASSERT_TRUE(s.Step(spot, half, true));
  ASSERT_TRUE(s.Step(spot, half, false));
  TChokeTool::EndStroke();
  int32_t changed = 0;
  for (int32_t v = spot.top; v < spot.bottom; ++v)
    for (int32_t h = spot.left; h < spot.right; ++h) {
      const uint32_t was = SampleOf<Depth>(*start, v, h);
      const uint32_t got = s.b.Mask().Sample(v, h);
      // Counts the pixels that really changed, so the check after the loop rules out a stroke that
      // did nothing.
      changed += got != was;
      // The result is one blend from the starting sample at the total coverage, not a blend on top
      // of the first step's output.
      ASSERT_EQ(got, Blend<Depth>(was, SampleOf<Depth>(*choked, v, h), total)) << name << " at " << v << "," << h;
    }
  EXPECT_GT(changed, 50) << name;
}

TEST(ChokeTool, PassesOverOneSpotEqualOneFullPassAndSplitCoverageGivesOneResult) {
  CheckRepeatedPassesAndSplitSteps<TDepthOps8>();
  CheckRepeatedPassesAndSplitSteps<TDepthOps16>();
}

template <class Depth>
void CheckOpaqueStaysOpaqueAndKeptStays() {
  const std::string name = Depth::k16Bit ? "16-bit" : "8-bit";
  {
    TStrokeCase<Depth> s;
    s.Opaque();
    ToolboxState.restore = false;
    ChokeTool->amount.SetValue(255);  // 8 pixels and 8/256: the choke reads 9 out
    TChokeTool::BeginStroke(Depth::k16Bit);
    // Reading 9 pixels out takes in rows and columns 15 to 48, well outside the stroke's own
    // rectangle. Those have to hold the document's opaque samples; zeros there would eat into the
    // edges of the stroke.
    ASSERT_TRUE(s.Step(VRect{24, 24, 40, 40}, kFull<Depth>, true));
    TChokeTool::EndStroke();
    for (int32_t v = 0; v < 64; ++v)
      for (int32_t h = 0; h < 64; ++h)
        ASSERT_EQ(uint32_t(s.b.Mask().Sample(v, h)), kFull<Depth>) << name << " at " << v << "," << h;
  }

  // Kept pixels stay through a stroke; an opaque border is not eaten from
  // outside; a second stroke chokes the first one's result again.
  TStrokeCase<Depth> t;
  t.SoftDisc();
  ToolboxState.restore = false;
  // The kept block lies around the disc's centre, away from row 20, which is checked further down.
  PaintKeep(VRect{28, 30, 34, 38});
  ChokeTool->amount.SetValue(127);
  const auto start = t.MaskImage();
  TChokeTool::BeginStroke(Depth::k16Bit);
  ASSERT_TRUE(t.Step(VRect{0, 0, 64, 64}, kFull<Depth>, true));
  TChokeTool::EndStroke();
  // Taken between the strokes, as the start the second one is expected to choke from.
  const auto afterFirst = t.MaskImage();
  for (int32_t v = 28; v < 34; ++v)
    for (int32_t h = 30; h < 38; ++h)
      ASSERT_EQ(uint32_t(t.b.Mask().Sample(v, h)), SampleOf<Depth>(*start, v, h)) << name << " kept";
  // A new stroke starts from the mask as it now is, with its coverage at zero again.
  TChokeTool::BeginStroke(Depth::k16Bit);
  ASSERT_TRUE(t.Step(VRect{0, 0, 64, 64}, kFull<Depth>, true));
  TChokeTool::EndStroke();
  const auto again = t.Choked(*afterFirst, VRect{0, 0, 64, 64}, ChokeTool->GetAmount());
  EXPECT_EQ(uint32_t(t.b.Mask().Sample(20, 34)), SampleOf<Depth>(*again, 20, 34)) << name;
  // Strictly lower, because a second stroke that went back to the first one's start would only
  // give the first result once more.
  EXPECT_LT(uint32_t(t.b.Mask().Sample(20, 34)), SampleOf<Depth>(*afterFirst, 20, 34)) << name;
}

TEST(ChokeTool, AFullStrengthStrokeInsideAnOpaqueAreaLeavesItOpaqueAndKeptPixelsStay) {
  CheckOpaqueStaysOpaqueAndKeptStays<TDepthOps8>();
  CheckOpaqueStaysOpaqueAndKeptStays<TDepthOps16>();
}

TEST(ChokeTool, WithoutWorkImagesAStepBuildsNothingAndNoneOutlivesTheRun) {
  {
    TStrokeCase<TDepthOps8> s;
    // Nothing exists until BeginStroke, and the step below therefore returns false instead of
    // painting.
    EXPECT_FALSE(TChokeTool::StrokeImagesExist());
    EXPECT_FALSE(s.Step(VRect{0, 0, 16, 16}, 255, true));
    // No EndStroke follows: leaving the scope takes the host down in mid-stroke, and the work
    // images have to go with it.
    TChokeTool::BeginStroke(false);
    EXPECT_TRUE(TChokeTool::StrokeImagesExist());
  }
  EXPECT_FALSE(TChokeTool::StrokeImagesExist());
}

TEST(ChokeAction, TheWholeImageChokeEqualsTheKernelAndNothingChangesAtZero) {
  for (int32_t depth : {8, 16}) {
    TMagicHost b(depth);
    TReadOutOpacityHostImage current;
    if (depth == 8) {
      // The choke reads the document's own mask, so the expected image is made before the action
      // changes it.
      const auto expected = ChokeImage8(FilterRect, current, 0.5);
      TChokeAction whole(0.5);
      whole.Apply(THostDoc::Instance());
      for (int32_t v = 0; v < b.height; ++v)
        for (int32_t h = 0; h < b.width; ++h)
          ASSERT_EQ(uint32_t(b.Mask().Sample(v, h)), SampleOf<TDepthOps8>(*expected, v, h)) << v << "," << h;
      // A distance of zero leaves every sample as it was, and the action reports that it can be
      // dropped.
      TChokeAction none(0.0);
      EXPECT_TRUE(TChokeAction::DiscardIfUnchanged(none));
    } else {
      const auto expected = ChokeImage16(FilterRect, current, -1.5);
      // The 16-bit half uses a negative, fractional distance, so between them the two depths cover
      // a choke and a spread.
      TSChokeAction whole(-1.5);
      whole.Apply(THostDoc::Instance());
      for (int32_t v = 0; v < b.height; ++v)
        for (int32_t h = 0; h < b.width; ++h)
          ASSERT_EQ(uint32_t(b.Mask().Sample(v, h)), SampleOf<TDepthOps16>(*expected, v, h)) << v << "," << h;
      TSChokeAction none(0.0);
      EXPECT_TRUE(TSChokeAction::DiscardIfUnchanged(none));
    }
  }
}

}  // namespace

namespace {

// The dialog's answers as the command sees them.
int32_t gTyped = 0;
// Globals, because the dialog is handed over as a plain function that has no other place to take
// its answers from.
bool gOk = true;
// Stores the amount whether or not it answers OK, as a user may edit the field and then cancel.
bool Answer(int32_t* amount) {
  *amount = gTyped;
  return gOk;
}

TEST(ChokeCommand, OkChokesByTheAmountCancelKeepsTheEditAndZeroCommitsNothing) {
  TMagicHost b(8);
  EXPECT_EQ(ChokePrefs().amount, 50);
  EXPECT_FALSE(RunChokeCommand(THostDoc::Instance(), nullptr)) << "no dialog, no choke";
  TReadOutOpacityHostImage current;
  // Half a pixel is the command's amount of 50, in hundredths.
  const auto expected = ChokeImage8(FilterRect, current, 0.5);
  gTyped = 50;
  gOk = true;
  ASSERT_TRUE(RunChokeCommand(THostDoc::Instance(), Answer));
  for (int32_t v = 0; v < b.height; ++v)
    for (int32_t h = 0; h < b.width; ++h)
      ASSERT_EQ(uint32_t(b.Mask().Sample(v, h)), SampleOf<TDepthOps8>(*expected, v, h)) << v << "," << h;
  // Kept to show that neither the cancelled run nor the zero one changes the mask.
  const std::vector<uint16_t> after = b.Samples(b.Mask());
  gTyped = -120;
  gOk = false;
  EXPECT_FALSE(RunChokeCommand(THostDoc::Instance(), Answer));
  EXPECT_EQ(ChokePrefs().amount, -120) << "Cancel keeps the edited amount";
  // OK with zero returns false just as Cancel does, because there is nothing to commit.
  gTyped = 0;
  gOk = true;
  EXPECT_FALSE(RunChokeCommand(THostDoc::Instance(), Answer));
  EXPECT_EQ(b.Samples(b.Mask()), after);
  // The command holds the amount to 500 itself, so it runs as 5 pixels and stores the held value.
  gTyped = 900;  // beyond what the dialog lets through
  EXPECT_TRUE(RunChokeCommand(THostDoc::Instance(), Answer));
  EXPECT_EQ(ChokePrefs().amount, 500);
}

TEST(ChokeCommand, TheAmountRecordReadsHeldToItsRange) {
  TMagicHost b(8);
  // A record is taken with key 32790 and length 4, and its value is held to -500 to 500: 501
  // becomes 500 and -9999 becomes -500. A wrong length or another key leaves the default of 50.
  struct {
    uint32_t key, length;
    int32_t value, expected;
  } cases[] = {{32790, 4, -7, -7}, {32790, 4, 501, 500}, {32790, 4, -9999, -500}, {32790, 3, 9, 50}, {32791, 4, 9, 50}};
  for (const auto& c : cases) {
    // Back to 50 before each case, so that a refused record shows the default and not the value of
    // the case before.
    ChokePrefs().Reset();
    uint8_t payload[4];
    // A negative amount is stored as its unsigned 32-bit pattern, -7 as 0xFFFFFFF9, and has to
    // come back with its sign.
    PutRecordU32(payload, uint32_t(c.value));
    ChokePrefs().ReadRecord(c.key, c.length, payload, false);
    EXPECT_EQ(ChokePrefs().amount, c.expected) << c.key << " " << c.length << " " << c.value;
  }
}

}  // namespace
