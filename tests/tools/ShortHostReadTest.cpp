// The cell-by-cell passes that read the host's document over a host that
// hands back a few rows per read: the same document as from a host that
// reads whole cells, at both depths; a host that leaves columns out gives an
// error and nothing changes.
#include "core/framework/HostDoc.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/BufferImage.h"
#include "tests/tools/MagicHost.h"
#include "tools/BlurActions.h"
#include "tools/ChokeActions.h"
#include "tools/MagicFillActions.h"
#include "tools/MaskedImageWrite.h"
#include "tools/RevertActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using magictest::TMagicHost;

// A masked write as a chisel stroke makes one: a computed image weighed
// against the current mask by a coverage of its own.
template <class Depth>
FAction* MaskedWrite() {
  using Action = std::conditional_t<Depth::k16Bit, THostSOpacityAction, THostOpacityAction>;
  using Sample = typename Depth::Sample;
  // The unique_ptr frees the action if a read throws further down, which the check on live buffers
  // after a failed pass depends on.
  auto action = std::make_unique<Action>(FilterRect, true);
  TBufferImageOf<Depth> computed(1, 1, FilterRect, 16, 16), mask(1, 1, FilterRect, 16, 16);
  for (TBufferImageOf<Depth>* image : {&computed, &mask}) {
    // The lock ends with each turn of the loop, so both images are unlocked before the masked
    // write reads them.
    TScopedPixelLock<Depth> lock(*image, FilterRect, true);
    for (int32_t v = FilterRect.top; v < FilterRect.bottom; ++v)
      for (int32_t h = FilterRect.left; h < FilterRect.right; ++h) {
        // The coverage repeats every 64 columns: column 10 gives 40, while columns 0 and 64 give 0
        // and so keep the current mask there. At 16 bits values are multiplied by 128, so the
        // largest coverage, 252, becomes 32256, still under 32768.
        const uint32_t value = image == &mask ? (h * 4) % 256 : (v * 3 + h) % 200;
        static_cast<Sample*>(Depth::At(lock.Lock(), v - FilterRect.top, h - FilterRect.left).data)[0] =
            Sample(Depth::k16Bit ? value * 128 : value);
      }
  }
  TReadOutOpacityHostImage current;
  if constexpr (Depth::k16Bit)
    WriteMaskedImage16(*action, current, computed, mask);
  else
    WriteMaskedImage8(*action, current, computed, mask);
  // Ownership passes to the caller, which hands the action to the document.
  return action.release();
}

// RunPass calls shape before it limits the host's reads and make after, so only the pass itself
// meets the short reads.
struct TPassCase {
  const char* name;
  // Shapes the document before the pass (the host's samples, its flags).
  std::function<void(TMagicHost&)> shape;
  std::function<FAction*(int32_t depth)> make;
};

const TPassCase kPasses[] = {
    {"revert, colour form",
     [](TMagicHost& b) { THostDoc::Instance().colourChanged = true; },
     [](int32_t) { return NewRevertAction(); }},
    {"revert, mask form", [](TMagicHost&) {}, [](int32_t) { return NewRevertAction(); }},
    {"whole-image colour restore (revert without a host mask)",
     [](TMagicHost&) {
       THostDoc::Instance().colourChanged = true;
       GetMaskChannel()->port = nullptr;
     },
     [](int32_t) { return NewRevertAction(); }},
    {"speck restore with colour",
     [](TMagicHost& b) {
       // Full but for one-pixel holes on rows that fall in different reads.
       for (int32_t v = 0; v < b.height; ++v)
         for (int32_t x = 0; x < b.width; ++x) b.Mask().SetSample(v, x, b.Scale(255));
       for (auto [v, x] : {std::pair{2, 5}, {7, 33}, {17, 60}, {29, 12}, {38, 68}}) b.Mask().SetSample(v, x, 0);
     },
     [](int32_t depth) -> FAction* {
       // The two returns have different pointer types, so the lambda must name FAction* as its
       // result.
       if (depth == 16) return new TSMagicFillAction(3);
       return new TMagicFillAction(3);
     }},
    {"whole-image blur", [](TMagicHost&) {},
     [](int32_t depth) -> FAction* {
       if (depth == 16) return new TSBlurAction(3.0);
       return new TBlurAction(3.0);
     }},
    {"whole-image choke", [](TMagicHost&) {},
     [](int32_t depth) -> FAction* {
       if (depth == 16) return new TSChokeAction(50.0);
       return new TChokeAction(50.0);
     }},
    {"masked write", [](TMagicHost&) {},
     [](int32_t depth) -> FAction* {
       if (depth == 16) return MaskedWrite<TDepthOps16>();
       return MaskedWrite<TDepthOps8>();
     }},
};

// The document after the pass, or nothing when it threw.
std::optional<std::vector<std::vector<uint16_t>>> RunPass(const TPassCase& c, int32_t depth, int32_t rowsPerRead,
                                                          std::optional<host::HVRect> readLimit,
                                                          std::string* error = nullptr) {
  // Each run gets a fresh host, so results of separate runs can be compared directly and no
  // history carries over.
  TMagicHost b(depth, 40, 70, {16, 16}, nullptr, true);
  c.shape(b);
  // Taken after shape, so the samples that shape wrote count as the starting state.
  const auto before = b.Snapshot();
  const int32_t buffers = b.host.LiveBuffers();
  b.host.rowsPerRead = rowsPerRead;
  b.host.readLimit = readLimit;
  THostDoc& doc = THostDoc::Instance();
  try {
    // Building and applying both sit inside the try, so a failed read is caught in either step.
    FAction* action = c.make(depth);
    EXPECT_NE(action, nullptr) << c.name;
    doc.DoAction(action);
  } catch (const std::runtime_error& e) {
    if (error) *error = e.what();
    // The limit is lifted first so that it cannot affect the snapshot being compared.
    b.host.readLimit.reset();
    EXPECT_EQ(b.Snapshot(), before) << c.name << ": nothing changed";
    EXPECT_EQ(doc.HistoryLength(), 0u) << c.name;
    EXPECT_EQ(b.host.LiveBuffers(), buffers) << c.name << ": nothing held";
    return std::nullopt;
  }
  b.host.readLimit.reset();
  // Guards the comparison between runs: two passes that did nothing would also agree.
  EXPECT_NE(b.Snapshot(), before) << c.name << ": the pass changes something";
  return b.Snapshot();
}

TEST(ShortHostReads, APassOverAHostReadingAFewRowsAtATimeGivesTheWholeReadsDocument) {
  for (const TPassCase& c : kPasses)
    for (int32_t depth : {8, 16}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(depth) + " bits");
      // Zero rows per read stands for a host that reads whole cells; this result is the reference
      // for the runs below.
      const auto whole = RunPass(c, depth, 0, std::nullopt);
      ASSERT_TRUE(whole);
      // Neither 3 nor 7 divides the tile height of 16: at 7 rows a read, 16 rows arrive as 7, 7
      // and 2.
      for (int32_t rows : {1, 3, 7}) {
        const auto pieces = RunPass(c, depth, rows, std::nullopt);
        ASSERT_TRUE(pieces) << rows;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole documents.
        EXPECT_TRUE(*pieces == *whole) << rows << " rows a read";
      }
    }
}

TEST(ShortHostReads, AHostThatLeavesColumnsOutGivesAnErrorAndChangesNothing) {
  for (const TPassCase& c : kPasses)
    for (int32_t depth : {8, 16}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(depth) + " bits");
      std::string error;
      // The limit covers all 40 rows but only columns 0 to 19 of 70, so asking again for the
      // remaining rows cannot complete the read. The checks for an unchanged document run inside
      // RunPass.
      EXPECT_FALSE(RunPass(c, depth, 0, host::HVRect{0, 0, 40, 20}, &error));
      EXPECT_NE(error.find("could not be read"), std::string::npos) << error;
    }
}

}  // namespace
