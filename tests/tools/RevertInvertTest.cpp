// Revert over a document whose read ports keep the host's own samples, at
// both depths and in both forms, with the path and both flags through undo
// and redo; Invert Mask at both depths, and Esc held through it.
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Progress.h"
#include "paths/DocumentPath.h"
#include "tests/support/EscProgress.h"
#include "tests/tools/MagicHost.h"
#include "tools/EraseRestoreActions.h"
#include "tools/InvertAction.h"
#include "core/host/HostImages.h"
#include "tools/RevertActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace {

using magictest::TMagicHost;

// A stroke mask over {4, 6, 20, 30} of one coverage.
template <class Mask>
std::unique_ptr<Mask> StrokeMask(uint32_t coverage) {
  // The rectangle reads top, left, bottom, right, as the loops show: rows 4 to 19 and columns 6 to
  // 29, with the two ends exclusive.
  auto mask = std::make_unique<Mask>(1, 1, VRect{4, 6, 20, 30}, 16, 16);
  for (int32_t v = 4; v < 20; ++v)
    for (int32_t h = 6; h < 30; ++h) {
      // The branch follows the size of the mask's sample. The one not taken is not instantiated,
      // so each mask type need only fit the lock of its own depth.
      if constexpr (sizeof(typename Mask::Sample) == 2) {
        // One pixel is locked at a time, so a lock stays within one tile even though the 24
        // columns cannot fit in a tile 16 wide.
        TScopedPixelLock<TPixelDepth16> probe(*mask, VRect{v, h, v + 1, h + 1}, true);
        *probe.Samples() = uint16_t(coverage);
      } else {
        TScopedPixelLock<TPixelDepth8> probe(*mask, VRect{v, h, v + 1, h + 1}, true);
        *probe.Bytes() = uint8_t(coverage);
      }
    }
  return mask;
}

// A colour change of the test's own, as a decontaminating pass makes one:
// over the rectangle every colour sample becomes 7 and the mask 9, and
// applying it marks the colours changed.
template <class Base>
class TPaintColour final : public Base {
 public:
  // The buffer receives target XOR current. A current colour of 5 stores 7 ^ 5 = 2; XOR with 2
  // turns 5 into 7 when applied and 7 back into 5 when undone. The base class fixes the sample
  // type, so it has to match the document's depth.
  explicit TPaintColour(const VRect& rect) : Base(rect, kColoursChanged, true) {
    using Depth = std::conditional_t<std::is_same_v<Base, THostSAction>, TDepthOps16, TDepthOps8>;
    using Sample = typename Depth::Sample;
    TReadOutHostImage current;
    for (int32_t v = rect.top; v < rect.bottom; ++v)
      for (int32_t h = rect.left; h < rect.right; ++h) {
        const VRect at{v, h, v + 1, h + 1};
        TScopedPixelLock<Depth> d(*this->buffer, at, true);
        TScopedPixelLock<Depth> c(current, at, true);
        Sample* out = static_cast<Sample*>(d.Lock().data);
        const Sample* now = static_cast<const Sample*>(c.Lock().data);
        const int32_t n = this->buffer->channelCount;
        // The last channel is the mask and aims at 9; the channels before it are colour and aim at
        // 7.
        for (int32_t ch = 0; ch < n; ++ch) out[ch] = Sample((ch + 1 == n ? 9 : 7) ^ now[ch]);
      }
  }
};

// The path is written straight into the document, outside the history, so after a revert only the
// revert action itself can bring these values back.
void GivePath(THostDoc& doc) {
  TPath& path = DocumentPath(doc);
  path.anchors.resize(2);
  path.anchors[0].x = 3;
  path.anchors[1].x = 30;
  path.closed = true;
}

TEST(RevertActions, RevertGivesTheHostsSamplesBackAndUndoRedoCarryPathAndFlags) {
  struct Case {
    int32_t depth;
    bool colour;
    // A type_info cannot be copied, so the table holds addresses and the comparison below
    // dereferences them.
    const std::type_info* type;
  } cases[] = {
      {8, false, &typeid(TRevertOpacityAction)},
      {16, false, &typeid(TRevertSOpacityAction)},
      {8, true, &typeid(TRevertAction)},
      {16, true, &typeid(TRevertSAction)},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.depth) + (c.colour ? "-bit colour" : "-bit opacity");
    TMagicHost b(c.depth, 40, 70, {16, 16}, nullptr, true);
    THostDoc& doc = THostDoc::Instance();
    const auto own = b.OwnSnapshot();
    if (c.colour) {
      // Neither pointer type converts to the other, so one branch is cast to FAction* to give the
      // conditional a common type.
      doc.DoAction(c.depth == 16 ? static_cast<FAction*>(new TPaintColour<THostSAction>(VRect{2, 3, 18, 27}))
                                 : new TPaintColour<THostAction>(VRect{2, 3, 18, 27}));
      ASSERT_TRUE(doc.colourChanged) << name;
    }
    ToolboxState.currentTool = 3270;
    ToolboxState.restore = false;
    ToolboxState.dual = false;
    // Both coverages are partial, 200 of 255 and 25000 of 32768. Both masks are built in each
    // case, but only the one of the case's depth is used.
    auto mask8 = StrokeMask<TBufferImage>(200);
    auto mask16 = StrokeMask<TSBufferImage>(25000);
    doc.DoAction(c.depth == 16 ? NewBrushStrokeSAction(*mask16, true) : NewBrushStrokeAction(*mask8, true));
    GivePath(doc);
    const auto edited = b.Snapshot();
    // Without a real change here, the later comparison with the host's samples would pass even if
    // revert did nothing.
    ASSERT_NE(edited, own) << name;
    if (c.colour) {
      ASSERT_NE(edited[0], own[0]) << name << ": the colours were changed";
    }
    ASSERT_TRUE(doc.modified);

    FAction* revert = NewRevertAction();
    ASSERT_NE(revert, nullptr) << name;
    // typeid of the dereferenced pointer gives the dynamic type, so the match is exact: depth and
    // the colour flag together pick one of four classes.
    EXPECT_EQ(typeid(*revert), *c.type) << name;
    EXPECT_TRUE(revert->newStep) << name;
    // The raw pointer is read again below, which relies on the document keeping the action alive
    // in its history after applying it.
    doc.DoAction(revert);
    EXPECT_EQ(b.Snapshot(), own) << name << ": the host's samples, bit for bit";
    EXPECT_TRUE(DocumentPath(doc).anchors.empty()) << name;
    EXPECT_FALSE(doc.modified) << name;
    EXPECT_FALSE(doc.colourChanged) << name;
    const uint32_t bufferSize = c.depth == 16 ? dynamic_cast<TSBufferAction&>(*revert).buffer->MemorySize()
                                              : dynamic_cast<TBufferAction&>(*revert).buffer->MemorySize();
    // The expected size is 148 above the buffer's own, 112 of it for the two anchors. The
    // document's path is empty by now, so the anchors are held by the action.
    EXPECT_EQ(revert->MemorySize(), bufferSize + 56 * 2 + 36) << name << ": two anchors held";

    doc.Undo();
    EXPECT_EQ(b.Snapshot(), edited) << name << ": undone";
    EXPECT_EQ(DocumentPath(doc).anchors.size(), 2u) << name;
    EXPECT_TRUE(DocumentPath(doc).closed) << name;
    EXPECT_EQ(DocumentPath(doc).anchors[1].x, 30) << name;
    EXPECT_TRUE(doc.modified) << name;
    // Undo gives back the flag as it stood before the revert, which is false in the opacity cases,
    // and does not simply set it.
    EXPECT_EQ(doc.colourChanged, c.colour) << name;

    doc.Redo();
    EXPECT_EQ(b.Snapshot(), own) << name << ": redone";
    EXPECT_TRUE(DocumentPath(doc).anchors.empty()) << name;
    EXPECT_FALSE(doc.modified) << name;
    EXPECT_FALSE(doc.colourChanged) << name;
  }
}

TEST(RevertActions, NothingDifferingMakesNothingAndKeepsThePath) {
  for (int32_t depth : {8, 16}) {
    TMagicHost b(depth, 24, 40, {16, 16}, nullptr, true);
    // The host's own mask made the same as the one written.
    minihost::TChannel& own = *b.host.Channel(GetMaskChannel()->port);
    // Copying the written mask into the read port's plane leaves no mask sample for revert to
    // change.
    for (int32_t v = 0; v < b.height; ++v)
      for (int32_t h = 0; h < b.width; ++h) own.SetSample(v, h, b.Mask().Sample(v, h));
    THostDoc& doc = THostDoc::Instance();
    GivePath(doc);
    EXPECT_EQ(NewRevertAction(), nullptr) << depth;
    // The path must survive a null result: with no action in the history, no undo could return it.
    EXPECT_EQ(DocumentPath(doc).anchors.size(), 2u) << depth;
    EXPECT_EQ(doc.HistoryLength(), 0u);
  }
}

TEST(RevertActions, WithoutAReadPortTheMaskBecomesFullyOpaqueAndUndoesBitForBit) {
  for (int32_t depth : {8, 16}) {
    for (bool colour : {false, true}) {
      TMagicHost b(depth, 40, 70, {16, 16}, nullptr, true);
      const auto own = b.OwnSnapshot();
      GetMaskChannel()->port = nullptr;  // a mask with no host data of its own
      THostDoc& doc = THostDoc::Instance();
      // Setting the flag by hand picks the form of revert without a colour edit having to run
      // first.
      doc.colourChanged = colour;
      const auto before = b.Snapshot();
      doc.DoAction(NewRevertAction());
      ASSERT_EQ(doc.HistoryLength(), 1u) << depth << colour;
      // Full opacity is 32768 at 16 bits, not 65535, and 255 at 8 bits.
      for (uint16_t s : b.Samples(b.Mask())) ASSERT_EQ(s, depth == 16 ? 32768 : 255) << depth << colour;
      if (colour) {
        EXPECT_EQ(b.Snapshot()[0], own[0]) << depth << ": the host's colour";
      }
      doc.Undo();
      EXPECT_EQ(b.Snapshot(), before) << depth << colour;
    }
  }
}

TEST(RevertActions, EscDuringTheRevertCommitsNothing) {
  TMagicHost b(8, 40, 70, {16, 16}, nullptr, true);
  THostDoc& doc = THostDoc::Instance();
  doc.colourChanged = true;  // the colour form shows progress
  const auto before = b.Snapshot();
  // The count is compared again after the exception, so whatever host buffers the abandoned revert
  // had taken must be released while it unwinds.
  const int32_t buffers = b.host.LiveBuffers();
  TEscPressed user;
  IProgressPlatform* previous = SetProgressPlatform(&user);
  // The cancel comes while the action is being built, so nothing reaches DoAction and the document
  // has nothing to roll back.
  EXPECT_THROW(NewRevertAction(), XCancel);
  // The platform pointer refers to a local object, so the previous one goes back before this scope
  // ends.
  SetProgressPlatform(previous);
  EXPECT_EQ(b.Snapshot(), before);
  EXPECT_EQ(b.host.LiveBuffers(), buffers);
}

TEST(InvertAction, TwiceIsTheIdentityIn8BitsAnd32767EndsAt32768In16Bits) {
  {
    TMagicHost b(8, 40, 70);
    THostDoc& doc = THostDoc::Instance();
    const auto before = b.Samples(b.Mask());
    doc.DoAction(new TInvertAction());
    const auto once = b.Samples(b.Mask());
    for (size_t i = 0; i < once.size(); ++i) ASSERT_EQ(once[i], 255 - before[i]) << i;
    EXPECT_TRUE(doc.modified);
    doc.Undo();
    EXPECT_EQ(b.Samples(b.Mask()), before);
  }
  {
    TMagicHost b(16, 40, 70);
    const uint16_t edge[] = {0, 1, 2, 16383, 16384, 32766, 32767, 32768};
    for (int32_t v = 0; v < b.height; ++v)
      for (int32_t h = 0; h < b.width; ++h)
        if (h < 8) b.Mask().SetSample(v, h, edge[h]);
    THostDoc& doc = THostDoc::Instance();
    const auto before = b.Samples(b.Mask());
    doc.DoAction(new TInvertAction());
    // At 16 bits a sample s becomes 32767 - s, as 1 becomes 32766, except that 0 becomes 32768 and
    // 32768 becomes 0. Both 32767 and 32768 therefore end at 0.
    const uint16_t inverted[] = {32768, 32766, 32765, 16384, 16383, 1, 0, 0};
    for (int32_t h = 0; h < 8; ++h) EXPECT_EQ(b.Mask().Sample(5, h), inverted[h]) << edge[h];
    doc.Undo();
    const auto after = b.Samples(b.Mask());
    // Undo cannot tell which of the two values a 0 came from and gives 32768 for both; the other
    // samples return exactly.
    for (size_t i = 0; i < after.size(); ++i)
      ASSERT_EQ(after[i], before[i] == 32767 ? 32768 : before[i]) << i << " from " << before[i];
  }
}

TEST(InvertAction, EscHeldThroughInvertUndoAndRedoLeavesMaskAndHistoryAgreeing) {
  for (int32_t depth : {8, 16}) {
    TMagicHost b(depth, 100, 130);
    THostDoc& doc = THostDoc::Instance();
    const auto before = b.Samples(b.Mask());
    TEscPressed user(60);
    IProgressPlatform* previous = SetProgressPlatform(&user);
    doc.DoAction(new TInvertAction());
    const auto inverted = b.Samples(b.Mask());
    doc.Undo();
    const auto undone = b.Samples(b.Mask());
    doc.Redo();
    const auto redone = b.Samples(b.Mask());
    // The platform is put back before the checks, as a failing ASSERT returns at once and would
    // leave the pointer aimed at a dead local.
    SetProgressPlatform(previous);
    EXPECT_EQ(doc.HistoryLength(), 1u) << depth;
    EXPECT_EQ(doc.Position(), 1u) << depth;
    EXPECT_EQ(undone, before) << depth;
    EXPECT_EQ(redone, inverted) << depth;
    // Inequality is enough to prove a sample was inverted: s = 255 - s and s = 32767 - s have no
    // whole solution, because both constants are odd.
    for (size_t i = 0; i < before.size(); ++i)
      ASSERT_NE(inverted[i], before[i]) << depth << ": every piece inverted, at " << i;
    // Invert, undo and redo each account for one closed bar.
    EXPECT_GE(user.destroyed, 3) << "the bar shows and closes each time";
  }
}

}  // namespace
