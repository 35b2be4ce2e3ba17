// Writing a computed opacity into an opacity action at both depths: kept
// pixels and unchanged ones leave 0, a keep area over everything leaves
// nothing, and Esc in the second cell leaves no action, lock or change.
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Progress.h"
#include "core/host/HostImages.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "tests/tools/MagicHost.h"
#include "tools/ComputedImageWrite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using magictest::TMagicHost;

// Read without allocating: a tile without storage gives its one value.
template <class Depth>
uint32_t SampleOf(IOfflineImage& image, int32_t v, int32_t h) {
  try {
    // Passing false asks for a lock that makes no storage; otherwise these reads would raise the
    // count of mapped tiles checked after them. For a tile with no storage the lock throws, and
    // the exception carries the tile's value, taken here for channel 0.
    TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, false);
    return *static_cast<const typename Depth::Sample*>(lock.Lock().data);
  } catch (const XUnmapped& unmapped) {
    return uint32_t(unmapped.Value(0));
  }
}
template <class Depth>
void SetSampleOf(IOfflineImage& image, int32_t v, int32_t h, uint32_t value) {
  TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, true);
  *static_cast<typename Depth::Sample*>(lock.Lock().data) = typename Depth::Sample(value);
}

void PaintKeep(const VRect& kept) {
  TBitBuffer bits(kept, true);
  GetKeepArea().WriteBits(kept, {bits.Words(), 0, WordsPerRow(XRect(kept).Width())});
}

template <class Depth>
using ActionOf = std::conditional_t<Depth::k16Bit, THostSOpacityAction, THostOpacityAction>;

template <class Depth>
void Write(ActionOf<Depth>& action, IOfflineImage& current, IOfflineImage& computed) {
  // The choice is made at compile time so that the call for the other depth is not compiled with
  // an action type it does not take.
  if constexpr (Depth::k16Bit)
    WriteComputedImage16(action, current, computed);
  else
    WriteComputedImage8(action, current, computed);
}

// The computed image: the current mask, except columns 20 and on, which
// take a value of their own.
template <class Depth>
std::unique_ptr<TBufferImageOf<Depth>> Computed(TMagicHost& b, uint32_t value) {
  auto computed = std::make_unique<TBufferImageOf<Depth>>(1, 1, VRect{0, 0, b.height, b.width}, 16, 16);
  // Columns below 20 copy the document's mask, so this must run before an action changes that
  // mask, or they would no longer count as unchanged.
  for (int32_t v = 0; v < b.height; ++v)
    for (int32_t h = 0; h < b.width; ++h) SetSampleOf<Depth>(*computed, v, h, h >= 20 ? value : b.Mask().Sample(v, h));
  return computed;
}

template <class Depth>
void CheckKeptAndUnchangedLeaveZero() {
  const std::string name = Depth::k16Bit ? "16-bit" : "8-bit";
  TMagicHost b(Depth::k16Bit ? 16 : 8);
  const uint32_t value = Depth::k16Bit ? 12345 : 77;
  PaintKeep(VRect{8, 24, 16, 34});
  auto computed = Computed<Depth>(b, value);
  TReadOutOpacityHostImage current;
  ActionOf<Depth> action(FilterRect, true);
  Write<Depth>(action, current, *computed);
  for (int32_t v = 0; v < b.height; ++v)
    for (int32_t h = 0; h < b.width; ++h) {
      // The kept rectangle lies wholly in the changed columns, so its zeros come from the keep
      // area, while those left of column 20 come from equal samples.
      const bool kept = v >= 8 && v < 16 && h >= 24 && h < 34;
      const uint32_t diff = SampleOf<Depth>(*action.buffer, v, h);
      if (kept || h < 20)
        ASSERT_EQ(diff, 0u) << name << (kept ? " kept" : " unchanged") << " at " << v << "," << h;
      else
        ASSERT_EQ(diff ^ b.Mask().Sample(v, h), value) << name << " at " << v << "," << h;
    }
  // The cells of 16 over columns 0 to 15 hold nothing but zeros and give their storage back.
  // Column 20 lies in the next cell, and the kept rectangle fills no cell completely, so the cells
  // from column 16 on still hold differences.
  EXPECT_EQ(action.buffer->MappedTiles(), 4) << name << ": the unchanged cells are freed again";
  action.Apply(THostDoc::Instance());
  EXPECT_EQ(b.Mask().Sample(3, 30), value) << name;
  EXPECT_EQ(b.Mask().Sample(10, 30), b.Scale(uint8_t((10 * 7 + 30 * 5) % 256))) << name << ": kept";
}

TEST(ComputedImageWrite, KeptPixelsAndUnchangedPixelsLeaveZeroAtBothDepths) {
  CheckKeptAndUnchangedLeaveZero<TDepthOps8>();
  CheckKeptAndUnchangedLeaveZero<TDepthOps16>();
}

template <class Depth>
void CheckAllKept() {
  TMagicHost b(Depth::k16Bit ? 16 : 8);
  PaintKeep(VRect{0, 0, b.height, b.width});
  // The computed image does differ from the mask from column 20 on, so an empty action here is the
  // work of the keep area and not of equal images.
  auto computed = Computed<Depth>(b, 3);
  TReadOutOpacityHostImage current;
  ActionOf<Depth> action(FilterRect, true);
  Write<Depth>(action, current, *computed);
  EXPECT_EQ(action.buffer->MappedTiles(), 0);
  EXPECT_TRUE(ActionOf<Depth>::DiscardIfUnchanged(action));
}

TEST(ComputedImageWrite, AKeepAreaOverEverythingLeavesTheActionUnchanged) {
  CheckAllKept<TDepthOps8>();
  CheckAllKept<TDepthOps16>();
}

// Esc is waiting all along; the first poll falls in the silent first
// second and the second, in the second cell, hears it.
class TEscInSecondCell final : public IProgressPlatform {
 public:
  // Time moves only when it is read, 600 ms each time, so which poll passes the first second does
  // not depend on the speed of the machine.
  uint32_t Milliseconds() override { return now += 600; }
  bool EscapePending() override { return ++asked >= 1; }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override {}
  uint32_t now = 0;
  int32_t asked = 0;
};

template <class Depth>
void CheckEscInSecondCell() {
  const std::string name = Depth::k16Bit ? "16-bit" : "8-bit";
  TMagicHost b(Depth::k16Bit ? 16 : 8);
  auto computed = Computed<Depth>(b, 5);
  // Every sample becomes 5, also left of column 20; otherwise the first cell would be all zeros,
  // give its storage back and be missing from the two mapped tiles expected below.
  for (int32_t v = 0; v < b.height; ++v)
    for (int32_t h = 0; h < b.width; ++h) SetSampleOf<Depth>(*computed, v, h, 5);
  const auto before = b.Snapshot();
  const int32_t buffers = b.host.LiveBuffers();
  TReadOutOpacityHostImage current;
  TEscInSecondCell user;
  IProgressPlatform* previous = SetProgressPlatform(&user);
  {
    // The inner scope ends the action's life before the buffers are counted, yet lets its mapped
    // tiles be read after the throw.
    auto action = std::make_unique<ActionOf<Depth>>(FilterRect, true);
    EXPECT_THROW(Write<Depth>(*action, current, *computed), XCancel) << name;
    EXPECT_EQ(action->buffer->MappedTiles(), 2) << name << ": the cells up to the one in hand, no further";
  }
  // The platform pointer refers to a local object, so the earlier one must be back before this
  // function returns. The checks above use EXPECT, which lets control reach this line even when
  // they fail.
  SetProgressPlatform(previous);
  EXPECT_EQ(user.asked, 1) << name;
  EXPECT_EQ(b.host.LiveBuffers(), buffers) << name << ": the action's buffer is gone";
  // No lock was left open: both images lock the second cell again.
  EXPECT_NO_THROW({
    TScopedPixelLock<Depth> a(current, VRect{0, 16, 16, 32}, true);
    TScopedPixelLock<Depth> c(*computed, VRect{0, 16, 16, 32}, true);
  }) << name;
  EXPECT_EQ(b.Snapshot(), before) << name;
  EXPECT_EQ(THostDoc::Instance().HistoryLength(), 0u);
}

TEST(ComputedImageWrite, EscInTheSecondCellLeavesNoActionNoLockAndNoChange) {
  CheckEscInSecondCell<TDepthOps8>();
  CheckEscInSecondCell<TDepthOps16>();
}

}  // namespace
