// The magic actions over a two-colour mini host document: the stroke form
// against the whole-image form, apply and apply again, the class choice, and
// Esc during the computation.
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Progress.h"
#include "core/framework/SettingsParameters.h"
#include "keepdrop/KeepDropOp.h"
#include "tests/support/EscProgress.h"
#include "tests/tools/MagicHost.h"
#include "tools/MagicActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

using magictest::SetMagicMode;
using magictest::TMagicHost;

// A stroke mask over {4, 6, 20, 30}: full coverage on its left half, half
// coverage on its right half.
template <class Mask>
std::unique_ptr<Mask> HalfAndFullMask(int32_t depth) {
  // Rows 4 to 19 and columns 6 to 29; the split at column 18 gives two halves of 12 columns, which
  // the callers' checks repeat as h < 18.
  auto mask = std::make_unique<Mask>(1, 1, VRect{4, 6, 20, 30}, 16, 16);
  using Sample = typename Mask::Sample;
  // Half coverage is 16384 at 16 bits but 127 at 8 bits, since 255 / 2 is cut down; Blend's
  // weights follow from these.
  const uint32_t full = depth == 16 ? 32768 : 255;
  using LockDepth = std::conditional_t<sizeof(Sample) == 2, TPixelDepth16, TPixelDepth8>;
  for (int32_t v = 4; v < 20; ++v)
    for (int32_t h = 6; h < 30; ++h) {
      // One lock per pixel makes data point straight at that sample, so no row or column steps are
      // needed.
      TScopedPixelLock<LockDepth> lock(*mask, VRect{v, h, v + 1, h + 1}, true);
      *static_cast<Sample*>(lock.Lock().data) = Sample(h < 18 ? full : full / 2);
    }
  return mask;
}

uint16_t Blend(int32_t depth, uint32_t old, uint32_t value, bool full) {
  // Equal weights of 16384 out of 32768, with half of the divisor added so that ties go up: old 3
  // and value 0 give 65536 >> 15 = 2.
  if (depth == 16) return full ? uint16_t(value) : uint16_t((old * 16384 + value * 16384 + 16384) >> 15);
  // Weights 128 and 127 out of 255. The factor stands in for a division by 255 but is slightly
  // below 2^24 / 255, so an exact multiple comes out one lower: old 1 and value 0 give 255, and
  // 255 * 65793 >> 24 is 0, not 1. The largest sum, 65152, still fits 32 bits after the
  // multiplication.
  return full ? uint16_t(value) : uint16_t(((old * 128 + value * 127 + 127) * 65793u) >> 24);
}

// Applies the whole-image action of the class to learn the operator's result,
// takes it back, then checks the stroke action against it and its undo.
template <class Action, class Mask>
void CheckStrokeRoundTrip(const std::string& name, int32_t depth, bool colour) {
  TMagicHost b(depth);
  b.AddListColour(true, magictest::kObject);
  b.AddListColour(false, magictest::kBackground);
  // Each mode goes with the action class under test: restore for the colour form, dual for the
  // mask-only form.
  SetMagicMode(colour ? kRestoreMode : kDualMode);
  THostDoc& doc = THostDoc::Instance();
  const auto before = b.Snapshot();

  std::unique_ptr<FAction> whole(new Action());
  whole->Apply(doc);
  const auto operatorResult = b.Snapshot();
  // Applying an action again takes it back. This has to happen before the stroke action is made,
  // because that one computes from the document when constructed.
  whole->Apply(doc);
  ASSERT_EQ(b.Snapshot(), before) << name << ": the whole-image action undoes";
  // If the operator changed nothing, every comparison below would hold without proving anything.
  ASSERT_NE(operatorResult, before) << name << ": the operator changes something";

  auto mask = HalfAndFullMask<Mask>(depth);
  // The false is the new-step flag, which the stroke form takes from its caller.
  std::unique_ptr<Action> stroke(new Action(*mask, false));
  EXPECT_FALSE(stroke->newStep) << name;
  stroke->Apply(doc);
  const auto after = b.Snapshot();
  for (size_t p = 0; p < after.size(); ++p)
    for (int32_t v = 0; v < b.height; ++v)
      for (int32_t h = 0; h < b.width; ++h) {
        const size_t i = size_t(v) * size_t(b.width) + size_t(h);
        const bool under = v >= 4 && v < 20 && h >= 6 && h < 30;
        // Under the mask the operator's full result is mixed with the old sample by coverage;
        // elsewhere the old sample must survive exactly.
        const uint16_t want = under ? Blend(depth, before[p][i], operatorResult[p][i], h < 18) : before[p][i];
        ASSERT_EQ(after[p][i], want) << name << " plane " << p << " at " << v << "," << h;
      }
  if (colour) {
    EXPECT_TRUE(doc.colourChanged) << name;
  }
  stroke->Apply(doc);
  EXPECT_EQ(b.Snapshot(), before) << name << ": applied twice, bit for bit";
  if (colour) {
    EXPECT_FALSE(doc.colourChanged) << name;
  }
  // Checked while both actions are still alive, so they keep no hold on the shared operators after
  // computing.
  EXPECT_EQ(KeepDropOpUseCount() + SKeepDropOpUseCount(), 0) << name;
}

TEST(MagicActions, StrokeBlendsTheOperatorsResultByCoverageAndAppliedTwiceRestores) {
  // Mask type, action type and depth must agree: the S classes go with 16 bits.
  CheckStrokeRoundTrip<TMagicToolAction, TBufferImage>("8-bit opacity", 8, false);
  CheckStrokeRoundTrip<TSMagicToolAction, TSBufferImage>("16-bit opacity", 16, false);
  CheckStrokeRoundTrip<TColourMagicToolAction, TBufferImage>("8-bit colour", 8, true);
  CheckStrokeRoundTrip<TSColourMagicToolAction, TSBufferImage>("16-bit colour", 16, true);
}

TEST(MagicActions, ZeroCoverageGivesAnEmptyBufferAndTheWholeImageFormIsAlwaysANewStep) {
  TMagicHost b(8);
  SetMagicMode(kDualMode);
  const uint16_t pixel[4] = {200, 40, 40, 0};
  ReferenceColour->AddPixel(pixel);
  // Never written to, so its coverage is 0 everywhere although it spans the whole document.
  TBufferImage nothing(1, 1, VRect{0, 0, 24, 40}, 16, 16);
  TMagicToolAction stroke(nothing, true);
  EXPECT_TRUE(stroke.newStep);
  // No tile is mapped when nothing changes, which is what lets DiscardIfUnchanged drop the buffer.
  EXPECT_EQ(stroke.buffer->MappedTiles(), 0);
  EXPECT_TRUE(TBufferAction::DiscardIfUnchanged(stroke));

  TMagicToolAction whole;
  EXPECT_TRUE(whole.newStep);
  // Without a mask the action takes its extent from FilterRect.
  EXPECT_EQ(static_cast<const VRect&>(*whole.buffer), FilterRect);
}

TEST(MagicActions, ColourClassesWhenDecontaminatingOrGivingOpacityBackAfterColourChanges) {
  // Two ways lead to the colour class: decontaminating with colours in both lists, or colours
  // already changed in a mode other than erase. Each remaining row lacks one part of such a pair.
  struct Case {
    const char* name;
    bool decontaminate, bothSides, colourChanged;
    int32_t mode;
    bool colour;
  } cases[] = {
      {"plain erase", false, true, false, kEraseMode, false},
      {"plain dual", false, true, false, kDualMode, false},
      {"decontaminating", true, true, false, kEraseMode, true},
      {"decontaminate without drop colours", true, false, false, kDualMode, false},
      {"changed colours, erase", false, true, true, kEraseMode, false},
      {"changed colours, restore", false, true, true, kRestoreMode, true},
      {"changed colours, dual", false, false, true, kDualMode, true},
  };
  for (const Case& c : cases) {
    for (int32_t depth : {8, 16}) {
      TMagicHost b(depth);
      b.AddListColour(true, magictest::kObject);
      if (c.bothSides) b.AddListColour(false, magictest::kBackground);
      Decontaminate->SetValue(c.decontaminate ? 1 : 0);
      THostDoc::Instance().colourChanged = c.colourChanged;
      SetMagicMode(c.mode);
      EXPECT_EQ(MagicActionCarriesColour(), c.colour) << c.name;
      // Both masks are built on every pass because the two factories take different types; only
      // the one matching the depth is used.
      TBufferImage mask8(1, 1, VRect{0, 0, 4, 4}, 16, 16);
      TSBufferImage mask16(1, 1, VRect{0, 0, 4, 4}, 16, 16);
      std::unique_ptr<FAction> stroke(depth == 16 ? NewMagicStrokeSAction(mask16, true)
                                                  : NewMagicStrokeAction(mask8, true));
      std::unique_ptr<FAction> whole(depth == 16 ? NewMagicWholeSAction() : NewMagicWholeAction());
      // typeid yields lvalues, so the nested choice binds by reference; type_info cannot be
      // copied.
      const std::type_info& want =
          depth == 16 ? (c.colour ? typeid(TSColourMagicToolAction) : typeid(TSMagicToolAction))
                      : (c.colour ? typeid(TColourMagicToolAction) : typeid(TMagicToolAction));
      EXPECT_EQ(typeid(*stroke), want) << c.name << " " << depth;
      EXPECT_EQ(typeid(*whole), want) << c.name << " " << depth;
    }
  }
}

TEST(MagicActions, EscDuringTheComputationMakesNothingAndHoldsNothing) {
  for (int32_t depth : {8, 16}) {
    TMagicHost b(depth);
    b.AddListColour(true, magictest::kObject);
    b.AddListColour(false, magictest::kBackground);
    SetMagicMode(kDualMode);
    const auto before = b.Snapshot();
    TEscPressed user;
    IProgressPlatform* previous = SetProgressPlatform(&user);
    auto mask8 = HalfAndFullMask<TBufferImage>(8);
    auto mask16 = HalfAndFullMask<TSBufferImage>(16);
    // The operator runs while the action is being constructed, so Esc surfaces from the factory
    // and no action exists to apply or undo.
    EXPECT_THROW(depth == 16 ? NewMagicStrokeSAction(*mask16, true) : NewMagicStrokeAction(*mask8, true), XCancel);
    EXPECT_THROW(depth == 16 ? NewMagicWholeSAction() : NewMagicWholeAction(), XCancel);
    // Put back before user goes out of scope, so that no later test polls a destroyed object.
    SetProgressPlatform(previous);
    EXPECT_EQ(b.Snapshot(), before) << depth;
    EXPECT_EQ(KeepDropOpUseCount() + SKeepDropOpUseCount(), 0) << depth;
    EXPECT_GE(user.destroyed, 2) << depth << ": the bar closes with each drive";
  }
}

}  // namespace
