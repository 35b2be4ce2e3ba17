// The host opacity and colour actions over the mini host's document: apply,
// undo and redo bit for bit, the colour-changed flag, discarding, host writes
// and invalidations, and hosts that cancel or refuse.
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Progress.h"
#include "base/RunTime.h"
#include "core/host/ChannelImage.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "tools/HostActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

using minihost::ECallback;
using minihost::TChannel;

namespace {

// 150 x 100 on 64-pixel tiles: the right and bottom tiles are cut short.
constexpr int32_t kWidth = 150, kHeight = 100;
const VRect kWhole{0, 0, kHeight, kWidth};

class TRecordingView final : public IDocumentView {
 public:
  void DocToViewRect(VRect&) const override {}
  void InvalidateViewRect(VRect r) override { rects.push_back(r); }
  std::vector<VRect> rects;
};

// A clock that jumps a second a read, with Esc always pending: every poll
// after the first sees the key, and an apply must not hear it.
class TImpatientUser final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override { return now += 1000; }
  bool EscapePending() override {
    ++escapeChecks;
    return true;
  }
  void UpdateBar(const TProgress&) override { ++updates; }
  void DestroyBar() override { ++destroyed; }
  uint32_t now = 0;
  int escapeChecks = 0, updates = 0, destroyed = 0;
};

// A bound mini host with a started run time and the planes an action writes.
struct TDocumentUnderTest {
  minihost::THost host;
  TTessaryFilter filter;
  TRecordingView view;
  std::vector<TChannel*> planes;  // colour planes (colour forms), then the mask
  std::vector<std::vector<uint16_t>> old;

  TDocumentUnderTest(int32_t depth, bool colour, uint32_t seed = 1) {
    host.document.depth = depth;
    host.document.width = kWidth;
    host.document.height = kHeight;
    host.document.tileSize = {64, 64};
    host.Build();
    filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = host.document.mode;
    DocumentChannelCount = ChannelsPerMode[host.document.mode];
    TRunTime::Start();
    if (colour)
      for (host::ReadChannelDesc* d = host.DocumentInfo().targetCompositeChannels; d; d = d->next)
        planes.push_back(host.Channel(d->writePort));
    planes.push_back(host.Channel(GetMaskChannel()->writePort));
    std::mt19937 random(seed);
    const uint32_t top = depth == 16 ? 32769 : 256;
    for (TChannel* p : planes) {
      old.emplace_back();
      for (int32_t v = 0; v < kHeight; ++v)
        for (int32_t h = 0; h < kWidth; ++h) {
          p->SetSample(v, h, uint16_t(random() % top));
          old.back().push_back(p->Sample(v, h));
        }
    }
    THostDoc::Instance().AttachView(&view);
  }
  ~TDocumentUnderTest() {
    THostDoc::Instance().DetachView(&view);
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
    DocumentImageMode = 0;
    DocumentChannelCount = 0;
  }
  uint16_t Old(size_t plane, int32_t v, int32_t h) const { return old[plane][size_t(v) * kWidth + size_t(h)]; }
};

// Fills the buffer tile by tile: a random new value per sample, a uniform
// constant (0 in some channels), or no change; gives the expected difference.
template <class Action>
std::vector<std::vector<uint16_t>> FillDifference(Action& action, const TDocumentUnderTest& d, int32_t depth) {
  using Sample = typename Action::Sample;
  auto& b = *action.buffer;
  const int32_t channels = b.channelCount;
  std::vector<std::vector<uint16_t>> diff(size_t(channels), std::vector<uint16_t>(size_t(kWidth) * kHeight, 0));
  std::mt19937 random(7);
  const uint32_t top = depth == 16 ? 32769 : 256;
  for (int32_t t = 0; t < b.Grid().TileCount(); ++t) {
    const VPoint corner = b.Grid().TileCorner(t);
    const XRect tile = b.Grid().TileRectAt(corner.v, corner.h);
    if (t % 3 == 0) {
      using LockDepth = std::conditional_t<sizeof(Sample) == 2, TPixelDepth16, TPixelDepth8>;
      TScopedPixelLock<LockDepth> lock(b, tile, true);
      for (int32_t v = tile.top; v < tile.bottom; ++v)
        for (int32_t h = tile.left; h < tile.right; ++h)
          for (int32_t c = 0; c < channels; ++c) {
            const uint16_t x = uint16_t(d.Old(size_t(c), v, h) ^ (random() % top));
            static_cast<Sample*>(lock.Lock().data)[(v - tile.top) * lock.Lock().rowStep +
                                                   (h - tile.left) * lock.Lock().columnStep + c] = Sample(x);
            diff[size_t(c)][size_t(v) * kWidth + size_t(h)] = x;
          }
    } else if (t % 3 == 1) {
      Sample value[4] = {};
      for (int32_t c = 0; c < channels; ++c) value[c] = Sample(c % 2 == channels % 2 ? 0 : 0x55 + c);
      if (channels == 1) value[0] = Sample(depth == 16 ? 0x1234 : 0x5A);
      b.UnmapTile(corner, value);
      for (int32_t v = tile.top; v < tile.bottom; ++v)
        for (int32_t h = tile.left; h < tile.right; ++h)
          for (int32_t c = 0; c < channels; ++c) diff[size_t(c)][size_t(v) * kWidth + size_t(h)] = value[c];
    }
  }
  return diff;
}

// With rows per read, the host serves each read in strips of that many rows
// and the action must ask again for the rest of every piece.
template <class Action, class... A>
void RoundTrip(const std::string& name, int32_t rowsPerRead, int32_t depth, bool colour, A... args) {
  TDocumentUnderTest d(depth, colour);
  d.host.rowsPerRead = rowsPerRead;
  TImpatientUser user;
  SetProgressPlatform(&user);
  auto* action = new Action(VRect{-5, -5, kHeight + 20, kWidth + 20}, args...);
  ASSERT_EQ(static_cast<const VRect&>(*action->buffer), kWhole) << name;
  ASSERT_EQ(action->buffer->channelCount, int32_t(d.planes.size())) << name;
  const auto diff = FillDifference(*action, d, depth);
  THostDoc& doc = THostDoc::Instance();
  const int32_t writesBefore = d.host.Calls(ECallback::kPortWrite);
  const int32_t readsBefore = d.host.Calls(ECallback::kPortRead);
  doc.DoAction(action);
  ASSERT_EQ(doc.HistoryLength(), 1u) << name;
  if (rowsPerRead == 0) {
    // A plane write per channel of each random tile; a uniform tile writes only
    // its channels whose constant is not 0; unchanged tiles write nothing.
    EXPECT_EQ(d.host.Calls(ECallback::kPortWrite) - writesBefore, colour ? 2 * 4 + 2 * 2 : 4) << name;
  } else {
    // Each changed tile's plane in strips: 64 rows in 10 of 7 rows, 36 in 6.
    const int32_t strips = 2 * (64 + rowsPerRead - 1) / rowsPerRead + 2 * (36 + rowsPerRead - 1) / rowsPerRead;
    EXPECT_GE(d.host.Calls(ECallback::kPortRead) - readsBefore, strips) << name;
  }
  auto expect = [&](bool changed, const char* when) {
    for (size_t p = 0; p < d.planes.size(); ++p)
      for (int32_t v = 0; v < kHeight; ++v)
        for (int32_t h = 0; h < kWidth; ++h) {
          uint16_t want = d.Old(p, v, h);
          if (changed) want = uint16_t(want ^ diff[p][size_t(v) * kWidth + size_t(h)]);
          ASSERT_EQ(d.planes[p]->Sample(v, h), want) << name << " " << when << " plane " << p << " at " << v << "," << h;
        }
  };
  expect(true, "applied");
  // Tiles 0 and 3 random, 1 and 4 uniform, 2 and 5 unchanged.
  const std::vector<VRect> changedTiles{{0, 0, 64, 64}, {0, 64, 64, 128}, {64, 0, 100, 64}, {64, 64, 100, 128}};
  EXPECT_EQ(d.view.rects, changedTiles) << name;
  doc.Undo();
  expect(false, "undone");
  doc.Redo();
  expect(true, "redone");
  EXPECT_GT(user.escapeChecks, 0) << name << ": the polls ran past the silent second";
  EXPECT_EQ(user.destroyed, 3) << name << ": each apply closes its bar";
  SetProgressPlatform(nullptr);
}

TEST(HostActions, ApplyUndoRedoRestoreEverySampleAndHearNoEsc) {
  RoundTrip<THostOpacityAction>("8-bit opacity", 0, 8, false, true);
  RoundTrip<THostSOpacityAction>("16-bit opacity", 0, 16, false, true);
  RoundTrip<THostAction>("8-bit colour", 0, 8, true, kColoursLeave, true);
  RoundTrip<THostSAction>("16-bit colour", 0, 16, true, kColoursLeave, true);
}

// 7 rows a read: no strip ends at a tile's edge, so every piece is finished
// by asking again for what is below the rows served.
TEST(HostActions, AHostServingAFewRowsPerReadIsAskedForTheRestOfEveryPiece) {
  RoundTrip<THostOpacityAction>("8-bit opacity in strips", 7, 8, false, true);
  RoundTrip<THostSOpacityAction>("16-bit opacity in strips", 7, 16, false, true);
  RoundTrip<THostAction>("8-bit colour in strips", 7, 8, true, kColoursLeave, true);
  RoundTrip<THostSAction>("16-bit colour in strips", 7, 16, true, kColoursLeave, true);
}

TEST(HostActions, ColourStateExchangesWithTheDocumentsFlag) {
  struct Case {
    uint32_t state;
    bool before;
    bool applied, undone, redone;
  } cases[] = {
      {kColoursChanged, false, true, false, true}, {kColoursOwn, true, false, true, false},
      {kColoursLeave, false, false, false, false}, {kColoursLeave, true, true, true, true},
      {kColoursChanged, true, true, true, true},   {kColoursOwn, false, false, false, false},
  };
  for (int32_t depth : {8, 16})
    for (const Case& c : cases) {
      const std::string name = std::to_string(depth) + "-bit, state " + std::to_string(c.state) + ", flag " +
                               std::to_string(c.before);
      TDocumentUnderTest d(depth, true);
      THostDoc& doc = THostDoc::Instance();
      doc.colourChanged = c.before;
      if (depth == 8) doc.DoAction(new THostAction(kWhole, c.state, true));
      else doc.DoAction(new THostSAction(kWhole, c.state, true));
      EXPECT_EQ(doc.colourChanged, c.applied) << name;
      doc.Undo();
      EXPECT_EQ(doc.colourChanged, c.undone) << name;
      doc.Redo();
      EXPECT_EQ(doc.colourChanged, c.redone) << name;
    }
}

TEST(HostActions, DiscardIfUnchangedDropsOnlyBuffersThatChangeNothing) {
  TDocumentUnderTest d(8, true);
  struct Case {
    const char* name;
    VRect rect;
    int32_t mappedTile;     // -1 none; a mapped tile left all zero
    int32_t uniformChannel; // -1 none; a non-zero fill in this channel of tile 1
    bool discarded;
  } cases[] = {
      {"untouched", kWhole, -1, -1, true},
      {"outside the document", {200, 300, 250, 350}, -1, -1, true},
      {"a mapped tile of zeros", kWhole, 2, -1, false},
      {"uniform non-zero in the first channel", kWhole, -1, 0, false},
      {"uniform non-zero in the mask only", kWhole, -1, 3, false},
  };
  for (const Case& c : cases) {
    THostAction action(c.rect, kColoursLeave, true);
    if (c.mappedTile >= 0) {
      const VPoint corner = action.buffer->Grid().TileCorner(c.mappedTile);
      TPixelLock lock(*action.buffer, VRect{corner.v, corner.h, corner.v + 1, corner.h + 1}, true);
    }
    if (c.uniformChannel >= 0) {
      uint8_t value[4] = {};
      value[c.uniformChannel] = 1;
      action.buffer->UnmapTile(action.buffer->Grid().TileCorner(1), value);
    }
    const uint32_t size = action.buffer->MemorySize() + TBufferAction::kFixedSize;
    EXPECT_EQ(action.MemorySize(), size) << c.name;
    EXPECT_EQ(TBufferAction::DiscardIfUnchanged(action), c.discarded) << c.name;
    EXPECT_EQ(action.buffer == nullptr, c.discarded) << c.name;
    if (c.discarded) {
      EXPECT_EQ(action.MemorySize(), TBufferAction::kFixedSize) << c.name << ": the fixed part without a buffer";
      EXPECT_TRUE(TBufferAction::DiscardIfUnchanged(action)) << c.name << ": no buffer";
    }
  }
  THostSOpacityAction deep(kWhole, true);
  uint16_t value = 0x100;
  deep.buffer->UnmapTile({64, 128}, &value);
  EXPECT_FALSE(TSBufferAction::DiscardIfUnchanged(deep));
  THostSOpacityAction empty(kWhole, true);
  EXPECT_TRUE(TSBufferAction::DiscardIfUnchanged(empty));
}

TEST(HostActions, ActionOutsideTheDocumentWritesNothing) {
  for (bool colour : {false, true}) {
    TDocumentUnderTest d(8, colour);
    const int32_t writes = d.host.Calls(ECallback::kPortWrite);
    std::unique_ptr<TBufferAction> action;
    if (colour) action = std::make_unique<THostAction>(VRect{200, 300, 250, 350}, kColoursLeave, true);
    else action = std::make_unique<THostOpacityAction>(VRect{-50, -50, -10, -10}, true);
    EXPECT_TRUE(IsEmptyRect(*action->buffer));
    EXPECT_EQ(action->Apply(THostDoc::Instance()), action.get());
    EXPECT_EQ(d.host.Calls(ECallback::kPortWrite), writes) << colour;
    EXPECT_TRUE(d.view.rects.empty()) << colour;
  }
}

TEST(HostActions, CancelledReadsAreReadAgainButNotWithoutEnd) {
  const host::SPErr stop = host::FourCC("STOP");
  {
    TDocumentUnderTest d(16, false);
    THostSOpacityAction action(kWhole, true);
    const auto diff = FillDifference(action, d, 16);
    d.host.FailCalls(ECallback::kPortRead, stop, kApplyReadAttempts - 1);
    action.Apply(THostDoc::Instance());
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h)
        ASSERT_EQ(d.planes[0]->Sample(v, h), d.Old(0, v, h) ^ diff[0][size_t(v) * kWidth + size_t(h)]) << v << "," << h;
  }
  TDocumentUnderTest d(8, false);
  THostOpacityAction action(kWhole, true);
  FillDifference(action, d, 8);
  d.host.FailCalls(ECallback::kPortRead, stop, 1000000);
  try {
    action.Apply(THostDoc::Instance());
    ADD_FAILURE() << "a host that always cancels cannot take the change";
  } catch (const XCancel&) {
    ADD_FAILURE() << "a partial apply is no silent cancel";
  } catch (const XOSError& e) {
    EXPECT_EQ(e.Code(), 170);
  }
  EXPECT_EQ(d.host.Calls(ECallback::kPortRead), kApplyReadAttempts);
}

// Every sample of every plane is the old one, or the old one XOR the
// difference.
void ExpectPlanes(const TDocumentUnderTest& d, const std::vector<std::vector<uint16_t>>& diff, bool changed,
                  const std::string& what) {
  for (size_t p = 0; p < d.planes.size(); ++p)
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h) {
        uint16_t want = d.Old(p, v, h);
        if (changed) want = uint16_t(want ^ diff[p][size_t(v) * kWidth + size_t(h)]);
        ASSERT_EQ(d.planes[p]->Sample(v, h), want) << what << " plane " << p << " at " << v << "," << h;
      }
}

// The host refuses the k-th plane write of an apply, and every repeat of it
// from the same pixels: the pieces already written are XORed back, so the
// document is as before the apply, whether in DoAction, Undo or Redo.
template <class Action, class... A>
void RefusedWrites(const std::string& name, int32_t depth, bool colour, int32_t writesAnApply, A... args) {
  const host::SPErr stop = host::FourCC("STOP");
  for (int32_t k = 1; k <= writesAnApply; k += (k < 4 ? 1 : 3)) {
    const std::string what = name + ", write " + std::to_string(k) + " refused";
    TDocumentUnderTest d(depth, colour);
    THostDoc& doc = THostDoc::Instance();
    auto refuse = [&] { d.host.FailCalls(ECallback::kPortWrite, stop, kWriteBackAttempts, k - 1); };
    auto apply = [&](auto step, const char* when) {
      refuse();
      try {
        step();
        ADD_FAILURE() << what << ", " << when << ": the refused write went unreported";
      } catch (const XCancel&) {
        ADD_FAILURE() << what << ", " << when << ": a refused write is no silent cancel";
      } catch (const XOSError& e) {
        EXPECT_EQ(e.Code(), 170) << what << ", " << when;
      }
      d.host.FailCalls(ECallback::kPortWrite, 0, 0);
    };
    auto* action = new Action(kWhole, args...);
    const auto diff = FillDifference(*action, d, depth);
    apply([&] { doc.DoAction(action); }, "done");
    EXPECT_EQ(doc.HistoryLength(), 0u) << what;
    ExpectPlanes(d, diff, false, what + ", done");

    auto* again = new Action(kWhole, args...);
    ASSERT_EQ(FillDifference(*again, d, depth), diff);
    doc.DoAction(again);
    ExpectPlanes(d, diff, true, what + ", done again");
    apply([&] { doc.Undo(); }, "undone");
    EXPECT_TRUE(doc.CanUndo()) << what;
    ExpectPlanes(d, diff, true, what + ", undo refused");
    doc.Undo();
    ExpectPlanes(d, diff, false, what + ", undone");
    apply([&] { doc.Redo(); }, "redone");
    EXPECT_TRUE(doc.CanRedo()) << what;
    ExpectPlanes(d, diff, false, what + ", redo refused");
    doc.Redo();
    ExpectPlanes(d, diff, true, what + ", redone");
  }
}

TEST(HostActions, ARefusedWriteLeavesEverySampleAsItWasAndIsReported) {
  RefusedWrites<THostOpacityAction>("8-bit opacity", 8, false, 4, true);
  RefusedWrites<THostSOpacityAction>("16-bit opacity", 16, false, 4, true);
  RefusedWrites<THostAction>("8-bit colour", 8, true, 12, kColoursLeave, true);
  RefusedWrites<THostSAction>("16-bit colour", 16, true, 12, kColoursLeave, true);
}

// A host that refuses a plane now and then gets it again from the same
// pixels, at both depths, and takes the whole change.
TEST(HostActions, AWriteRefusedFewerTimesThanTheAttemptsIsWrittenAgain) {
  for (int32_t depth : {8, 16}) {
    TDocumentUnderTest d(depth, true);
    std::vector<std::vector<uint16_t>> diff;
    if (depth == 8) {
      auto a = std::make_unique<THostAction>(kWhole, kColoursLeave, true);
      diff = FillDifference(*a, d, 8);
      d.host.FailCalls(ECallback::kPortWrite, host::FourCC("STOP"), kWriteBackAttempts - 1, 2);
      a->Apply(THostDoc::Instance());
    } else {
      auto a = std::make_unique<THostSAction>(kWhole, kColoursLeave, true);
      diff = FillDifference(*a, d, 16);
      d.host.FailCalls(ECallback::kPortWrite, host::FourCC("STOP"), kWriteBackAttempts - 1, 2);
      a->Apply(THostDoc::Instance());
    }
    ExpectPlanes(d, diff, true, std::to_string(depth) + "-bit");
  }
}

}  // namespace
