// The keep/drop areas over the mini host's one-bit ports: bit addressing and
// clipping, the boundary seeds and their two orders, listeners, the retries
// on user-cancel, the scaled read, clearing and the undoable reset.
#include "core/framework/Document.h"
#include "base/Exceptions.h"
#include "base/HostErrors.h"
#include "base/RunTime.h"
#include "core/host/HostSuites.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/ResetKeepDropAreaAction.h"
#include "tests/keepdrop/AreaHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using keepdroptest::PaintRect;
using keepdroptest::ScanSeeds;
using keepdroptest::TAreaHost;
using minihost::ECallback;

namespace {

constexpr int32_t kCancel = 'stop';

struct TRecordingListener : TKeepDropAreaUI {
  std::vector<VRect> changes;
  TKeepDropArea* removeOnCall = nullptr;
  TKeepDropAreaUI* toRemove = nullptr;
  void AreaChanged(TKeepDropArea& area, const VRect& rect) override {
    changes.push_back(rect);
    if (removeOnCall) removeOnCall->RemoveListener(toRemove);
  }
};

std::vector<TKeepDropSeed> SortedBy(std::vector<TKeepDropSeed> s, bool byColumn) {
  std::sort(s.begin(), s.end(), byColumn ? &SeedBeforeByColumn : &SeedBeforeByRow);
  return s;
}

std::string Show(const VRect& r) {
  return "{" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " +
         std::to_string(r.bottom) + ", " + std::to_string(r.right) + "}";
}

}  // namespace

TEST(KeepDropArea, NewAreaIsClearWithoutSeedsAndDisposesItsPort) {
  TAreaHost b;
  const int32_t portsBefore = b.host.LivePlugInPorts();
  {
    TKeepDropArea area({0, 0, 40, 70});
    EXPECT_EQ(b.host.LivePlugInPorts(), portsBefore + 1);
    minihost::TChannel& ch = b.Bits(area);
    EXPECT_EQ(ch.Depth(), 1);
    // The mini host's channels start cleared; the area must clear a port of
    // a host that does not, so the bits set here are wiped by a new area.
    bool allClear = true;
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t h = 0; h < 70; ++h) allClear = allClear && ch.Sample(v, h) == 0;
    EXPECT_TRUE(allClear);
    EXPECT_FALSE(area.HasSeeds());
    EXPECT_TRUE(area.SeedsByRow().empty());
  }
  EXPECT_EQ(b.host.LivePlugInPorts(), portsBefore);
}

TEST(KeepDropArea, ClearingWritesOneZeroTilePerGridCell) {
  TAreaHost b;
  TKeepDropArea area({0, 0, 40, 70});
  minihost::TChannel& ch = b.Bits(area);
  ch.Fill(1);
  const int32_t writes = b.host.Calls(ECallback::kPortWrite);
  ClearBitPort(area.Port());
  // 16 x 32 tiles over 40 x 70: 3 rows of 3 cells.
  EXPECT_EQ(b.host.Calls(ECallback::kPortWrite) - writes, 9);
  for (int32_t v = 0; v < 40; ++v)
    for (int32_t h = 0; h < 70; ++h) ASSERT_EQ(ch.Sample(v, h), 0) << v << ", " << h;
}

// A host may report a tile size of 0 or less for an untiled port: one piece
// over the bounds, from a zero buffer as large as that piece.
TEST(KeepDropArea, ClearingCoversExactlyTheBoundsWhateverTheReportedTileSize) {
  struct Case {
    host::HVPoint tile;
    int32_t writes;
  } cases[] = {{{0, 0}, 1}, {{-1, -1}, 1}, {{0, 32}, 3}, {{-1, 16}, 5}, {{1, 1}, 40 * 70}};
  for (const Case& c : cases) {
    TAreaHost b;
    TKeepDropArea area({0, 0, 40, 70});
    minihost::TChannel& ch = b.Bits(area);
    ch.ReportTileSize(c.tile);
    ch.Fill(1);
    const int32_t writes = b.host.Calls(ECallback::kPortWrite);
    ClearBitPort(area.Port());
    EXPECT_EQ(b.host.Calls(ECallback::kPortWrite) - writes, c.writes) << c.tile.v << " x " << c.tile.h;
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t h = 0; h < 70; ++h) ASSERT_EQ(ch.Sample(v, h), 0) << c.tile.v << " x " << c.tile.h << " at " << v << ", " << h;
  }
}

// Every case reads from and writes to an area over {0, 0, 40, 70} through a
// buffer of 6 words a row whose position names the requested rectangle's
// top-left pixel at a word and bit of the case's choosing. The expected
// buffer is worked out bit by bit from the layout: pixel (v, h) of the
// request lies at bit offset + (h - left) of the row (v - top).
TEST(KeepDropArea, BitTransfersClipToTheDataBoundsAndAddressTheBufferByBit) {
  struct Case {
    const char* what;
    VRect requested;
    int32_t word;  // the position's word in the buffer
    int32_t bit;
    VRect clipped;
  } cases[] = {
      {"inside", {3, 5, 9, 40}, 7, 3, {3, 5, 9, 40}},
      {"out at the top", {-4, 5, 3, 30}, 7, 0, {0, 5, 3, 30}},
      {"out at the left", {2, -9, 6, 20}, 7, 5, {2, 0, 6, 20}},
      {"out at the bottom", {36, 10, 45, 20}, 7, 31, {36, 10, 40, 20}},
      {"out at the right", {10, 50, 14, 90}, 7, 12, {10, 50, 14, 70}},
      {"out on every side", {-1, -2, 41, 72}, 7, 30, {0, 0, 40, 70}},
      {"a negative bit moves the word back", {4, 20, 8, 50}, 8, -7, {4, 20, 8, 50}},
      {"left clip carries into the next word", {5, -5, 8, 30}, 7, 29, {5, 0, 8, 30}},
      {"wholly outside", {45, 0, 50, 10}, 7, 0, {45, 0, 40, 10}},
  };
  constexpr int32_t kWordsPerRow = 6, kRows = 50;
  auto position = [&](std::vector<uint32_t>& buffer, const Case& c) {
    return VBitCursor{buffer.data() + c.word, c.bit, kWordsPerRow};
  };
  // The buffer bit of request pixel (v, h): word and index in the word.
  auto bufferBit = [&](const Case& c, int32_t v, int32_t h) {
    const int64_t bit = int64_t(c.word) * 32 + int64_t(v - c.requested.top) * kWordsPerRow * 32 +
                        c.bit + (h - c.requested.left);
    return std::pair<size_t, int32_t>(size_t(bit / 32), int32_t(bit % 32));
  };
  auto pixelBit = [](int32_t v, int32_t h) { return ((v * 5 + h * 3) % 7) < 3; };

  for (const Case& c : cases) {
    TAreaHost b;
    TKeepDropArea area({0, 0, 40, 70});
    minihost::TChannel& ch = b.Bits(area);
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t h = 0; h < 70; ++h) ch.SetSample(v, h, pixelBit(v, h));

    std::vector<uint32_t> buffer(size_t(kWordsPerRow * kRows), 0xA5C3965Au), expected = buffer;
    for (int32_t v = c.clipped.top; v < c.clipped.bottom; ++v)
      for (int32_t h = c.clipped.left; h < c.clipped.right; ++h) {
        auto [w, i] = bufferBit(c, v, h);
        expected[w] = pixelBit(v, h) ? expected[w] | BitMask(i) : expected[w] & ~BitMask(i);
      }
    const VRect read = area.ReadBits(c.requested, position(buffer, c));
    if (IsEmptyRect(c.clipped)) {
      EXPECT_TRUE(IsEmptyRect(read)) << c.what;
    } else {
      EXPECT_EQ(read, c.clipped) << c.what << ": " << Show(read);
    }
    EXPECT_EQ(buffer, expected) << c.what << ": read";

    // Writing back the inverted buffer flips exactly the clipped pixels.
    for (uint32_t& w : buffer) w = ~w;
    const VRect wrote = area.WriteBits(c.requested, position(buffer, c));
    if (!IsEmptyRect(c.clipped)) {
      EXPECT_EQ(wrote, c.clipped) << c.what;
    }
    bool flipped = true;
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t h = 0; h < 70; ++h) {
        const bool inside = c.clipped.top <= v && v < c.clipped.bottom && c.clipped.left <= h &&
                            h < c.clipped.right;
        flipped = flipped && (ch.Sample(v, h) != 0) == (inside ? !pixelBit(v, h) : pixelBit(v, h));
      }
    EXPECT_TRUE(flipped) << c.what << ": write";
  }
}

TEST(KeepDropArea, ReadIntoBufferFillsTheBuffersBoundsAndLeavesTheRestOutside) {
  TAreaHost b;
  TKeepDropArea area({0, 0, 40, 70});
  PaintRect(area, {0, 0, 40, 70}, true);
  TBitBuffer buffer({30, 60, 45, 100}, false);  // sticks out at the bottom and right
  EXPECT_EQ(area.ReadIntoBuffer(buffer), (VRect{30, 60, 40, 70}));
  for (int32_t v = 30; v < 45; ++v)
    for (int32_t h = 60; h < 100; ++h)
      ASSERT_EQ(buffer.BitAddress({v, h}).Get(), v < 40 && h < 70) << v << ", " << h;
}

TEST(KeepDropArea, SeedsAreHighlightedPixelsWithAnUnhighlightedNeighbourInsideTheBounds) {
  std::vector<VPoint> band;  // the lower row of a band along the top edge
  for (int32_t h = 0; h < 70; ++h) band.push_back({1, h});
  struct Case {
    const char* what;
    std::vector<VRect> painted;
    std::vector<VPoint> seeds;  // by row
  } cases[] = {
      {"a 3 x 3 square: its border, not its centre",
       {{10, 20, 13, 23}},
       {{10, 20}, {10, 21}, {10, 22}, {11, 20}, {11, 22}, {12, 20}, {12, 21}, {12, 22}}},
      {"a square in the corner: the document's edge makes none",
       {{0, 0, 3, 3}},
       {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
      {"the whole area", {{0, 0, 40, 70}}, {}},
      {"a full band along the top edge", {{0, 0, 2, 70}}, band},
      {"one pixel", {{39, 69, 40, 70}}, {{39, 69}}},
  };
  for (const Case& c : cases) {
    TAreaHost b;
    TKeepDropArea area({0, 0, 40, 70});
    for (const VRect& r : c.painted) PaintRect(area, r, true);
    std::vector<TKeepDropSeed> expected;
    for (const VPoint& p : c.seeds) {
      TKeepDropSeed s{{0, 0, 0, 0}, p.v, p.h};
      for (int32_t ch = 0; ch < 3; ++ch) s.colour[ch] = keepdroptest::DocumentColour(ch, p.v, p.h, 8);
      expected.push_back(s);
    }
    EXPECT_EQ(area.SeedsByRow(), expected) << c.what;
    EXPECT_EQ(area.SeedsByColumn(), SortedBy(expected, true)) << c.what;
  }
}

// Random paint and erase strokes in both depths: after every write the seeds
// are exactly what a scan of the whole port finds, in both total orders,
// whatever the order of the writes that made them.
TEST(KeepDropArea, SeedsAfterRandomWritesEqualAFullScanInBothOrders) {
  for (int32_t depth : {8, 16}) {
    TAreaHost b(40, 70, depth);
    TKeepDropArea area({0, 0, 40, 70});
    std::mt19937 random(depth);
    auto coordinate = [&](int32_t lo, int32_t hi) {
      return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    for (int32_t step = 0; step < 60; ++step) {
      const int32_t top = coordinate(-5, 42), left = coordinate(-5, 72);
      const VRect r{top, left, top + coordinate(1, 14), left + coordinate(1, 40)};
      TBitBuffer bits(r, false);
      // Stripes, blocks and noise, so writes make holes as well as shapes.
      const int32_t kind = coordinate(0, 2);
      for (int32_t v = r.top; v < r.bottom; ++v)
        for (int32_t h = r.left; h < r.right; ++h) {
          const bool on = kind == 0 ? true : kind == 1 ? (v + h) % 5 != 0 : coordinate(0, 3) != 0;
          bits.BitAddress({v, h}).Set(on);
        }
      area.WriteBits(r, {bits.Words(), 0, WordsPerRow(XRect(r).Width())});
      const std::vector<TKeepDropSeed> scanned = ScanSeeds(b, area);
      ASSERT_EQ(area.SeedsByRow(), scanned) << "depth " << depth << ", step " << step;
      ASSERT_EQ(area.SeedsByColumn(), SortedBy(scanned, true)) << "depth " << depth << ", step " << step;
    }
    EXPECT_TRUE(area.HasSeeds());
  }
}

TEST(KeepDropArea, ListenersHearTheGrownRectangleInOrderUntilTheyLeave) {
  TAreaHost b;
  TKeepDropArea area({0, 0, 40, 70});
  TRecordingListener first, second;
  area.AddListener(&first);
  EXPECT_EQ(first.changes, (std::vector<VRect>{{0, 0, 40, 70}}));
  area.AddListener(&second);
  EXPECT_EQ(first.changes.size(), 1u);  // the new one alone is told
  EXPECT_THROW(area.AddListener(nullptr), std::invalid_argument);

  PaintRect(area, {0, 5, 3, 9}, true);  // grown by one, clipped at the top
  const VRect grown{0, 4, 4, 10};
  EXPECT_EQ(first.changes.back(), grown);
  EXPECT_EQ(second.changes.back(), grown);

  // A listener that removes another while being told: the other is not
  // called again, neither now nor later.
  first.removeOnCall = &area;
  first.toRemove = &second;
  const size_t heard = second.changes.size();
  PaintRect(area, {20, 20, 21, 21}, true);
  EXPECT_EQ(second.changes.size(), heard);
  area.RemoveListener(&first);
  const size_t firstHeard = first.changes.size();
  PaintRect(area, {20, 20, 21, 21}, false);
  EXPECT_EQ(first.changes.size(), firstHeard);

  // An empty write tells nobody.
  TRecordingListener third;
  area.AddListener(&third);
  PaintRect(area, {50, 50, 60, 60}, true);
  EXPECT_EQ(third.changes.size(), 1u);
}

TEST(KeepDropArea, TransfersRetryUserCancelAFewTimesAndGiveUpOnAHostThatKeepsCancelling) {
  enum class EOp { kRead, kWrite, kClear };
  struct Case {
    const char* what;
    EOp op;
    ECallback callback;
    int32_t code;
    int32_t times;
    bool completes;
    bool cancels;  // else another failure leaves as the suite exception
  } cases[] = {
      {"read cancelled three times", EOp::kRead, ECallback::kPortRead, kCancel, 3, true, false},
      {"write cancelled three times", EOp::kWrite, ECallback::kPortWrite, kCancel, 3, true, false},
      {"clear cancelled three times", EOp::kClear, ECallback::kPortWrite, kCancel, 3, true, false},
      {"read cancelled without end", EOp::kRead, ECallback::kPortRead, kCancel, 1000, false, true},
      {"write cancelled without end", EOp::kWrite, ECallback::kPortWrite, kCancel, 1000, false, true},
      {"read failing", EOp::kRead, ECallback::kPortRead, 'Parm', 1, false, false},
  };
  for (const Case& c : cases) {
    TAreaHost b;
    TKeepDropArea area({0, 0, 40, 70});
    b.Bits(area).SetSample(2, 3, 1);
    TBitBuffer bits({0, 0, 8, 8}, false);
    const VBitCursor at{bits.Words(), 0, 1};
    auto run = [&] {
      switch (c.op) {
        case EOp::kRead: area.ReadBits({0, 0, 8, 8}, at); break;
        case EOp::kWrite: area.WriteBits({0, 0, 8, 8}, at); break;
        case EOp::kClear: ClearBitPort(area.Port()); break;
      }
    };
    const int32_t before = b.host.Calls(c.callback);
    b.host.FailCalls(c.callback, c.code, c.times);
    if (c.completes) {
      EXPECT_NO_THROW(run()) << c.what;
      EXPECT_EQ(b.host.Calls(c.callback) - before, c.op == EOp::kClear ? 3 + 9 : 4) << c.what;
      if (c.op == EOp::kRead) {
        EXPECT_TRUE(bits.BitAddress({2, 3}).Get()) << c.what;
      } else {
        EXPECT_EQ(b.Bits(area).Sample(2, 3), 0) << c.what;
      }
    } else if (c.cancels) {
      EXPECT_THROW(run(), XCancel) << c.what;
      EXPECT_EQ(b.host.Calls(c.callback) - before, kBitTransferAttempts) << c.what;
    } else {
      EXPECT_THROW(run(), suites::generic_exception) << c.what;
      EXPECT_EQ(b.host.Calls(c.callback) - before, 1) << c.what;
    }
    b.host.FailCalls(c.callback, 0, 0);
  }
}

TEST(KeepDropArea, SeedsBeyondTheDocumentsPixelsGetColourZero) {
  TAreaHost b;  // a 40 x 70 document under an area of 50 x 80
  TKeepDropArea area({0, 0, 50, 80});
  PaintRect(area, {38, 68, 39, 69}, true);
  PaintRect(area, {45, 75, 46, 76}, true);
  ASSERT_EQ(area.SeedsByRow().size(), 2u);
  const TKeepDropSeed& inside = area.SeedsByRow()[0];
  const TKeepDropSeed& outside = area.SeedsByRow()[1];
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(inside.colour[c], keepdroptest::DocumentColour(c, 38, 68, 8)) << c;
    EXPECT_EQ(outside.colour[c], 0) << c;
  }
  EXPECT_EQ(inside.colour[3], 0);
}

TEST(KeepDropArea, SeedUpdateThatFailsKeepsTheSeedsAndCachesItHad) {
  TAreaHost b;
  TKeepDropArea area({0, 0, 40, 70});
  PaintRect(area, {5, 5, 9, 9}, true);
  const TKeepDropSeeds before = area.Seeds();
  area.MapCache8().push_back(std::make_unique<TRasterBuffer>(VRect{0, 0, 16, 32}, 3));
  // The bits are written; reading them back for the seeds fails.
  b.host.FailCalls(ECallback::kPortRead, 'Parm', 1);
  EXPECT_THROW(PaintRect(area, {20, 20, 30, 30}, true), suites::generic_exception);
  EXPECT_EQ(area.SeedsByColumn(), before.byColumn);
  EXPECT_EQ(area.SeedsByRow(), before.byRow);
  EXPECT_EQ(area.MapCache8().size(), 1u);
  // The colour read failing leaves them too.
  b.host.FailCalls(ECallback::kPortRead, 'Parm', 1, 1);
  EXPECT_THROW(PaintRect(area, {20, 20, 30, 30}, true), suites::generic_exception);
  EXPECT_EQ(area.SeedsByRow(), before.byRow);
  EXPECT_EQ(area.MapCache8().size(), 1u);
}

TEST(KeepDropArea, ScaledReadGivesEightBitOverlaySamplesAndCancelBecomesXCancel) {
  TAreaHost b;
  TKeepDropArea area({0, 0, 40, 70});
  PaintRect(area, {0, 0, 20, 30}, true);
  // Half size: the painted quarter of the source is the top-left quarter.
  const host::PSScaling half{{0, 0, 40, 70}, {0, 0, 20, 35}};
  TRasterBuffer overlay({5, 10, 15, 20}, 1);
  EXPECT_EQ(area.ReadScaled(overlay, half), (VRect{5, 10, 15, 20}));
  for (int32_t v = 5; v < 15; ++v)
    for (int32_t h = 10; h < 20; ++h)
      ASSERT_EQ(overlay.Data()[(v - 5) * 10 + (h - 10)], (v < 10 && h < 15) ? 255 : 0)
          << v << ", " << h;
  b.host.FailCalls(ECallback::kPortReadScaled, kCancel, 1);
  EXPECT_THROW(area.ReadScaled(overlay, half), XCancel);
}

TEST(KeepDropArea, AreasAreBuiltOncePerRunOverTheFilterRectAndGoWithTheRunTime) {
  TAreaHost b;
  EXPECT_THROW(GetKeepArea(), std::logic_error);
  const int32_t portsBefore = b.host.LivePlugInPorts();
  TRunTime::Start();
  TKeepDropArea& keep = GetKeepArea();
  EXPECT_EQ(&GetKeepArea(), &keep);
  EXPECT_EQ(&GetArea(true), &keep);
  EXPECT_EQ(&GetArea(false), &GetDropArea());
  EXPECT_NE(&GetDropArea(), &keep);
  EXPECT_EQ(keep.Bounds(), FilterRect);
  EXPECT_EQ(GetPortDataBounds(keep.Port()), FilterRect);
  EXPECT_EQ(b.host.LivePlugInPorts(), portsBefore + 2);
  TRunTime::Stop();
  EXPECT_EQ(b.host.LivePlugInPorts(), portsBefore);
  EXPECT_THROW(GetDropArea(), std::logic_error);
}

namespace {

class TTestDoc : public FDocument {
 public:
  VPoint GetSize() const override { return {40, 70}; }
};

struct TRecordingView : IDocumentView {
  std::vector<VRect> invalidated;
  void DocToViewRect(VRect&) const override {}
  void InvalidateViewRect(VRect r) override { invalidated.push_back(r); }
};

std::vector<uint16_t> AllBits(minihost::TChannel& ch) {
  std::vector<uint16_t> bits;
  for (int32_t v = 0; v < 40; ++v)
    for (int32_t h = 0; h < 70; ++h) bits.push_back(ch.Sample(v, h));
  return bits;
}

}  // namespace

TEST(ResetKeepDropAreaAction, ApplyEmptiesTheAreaAndApplyingAgainRestoresBitsAndSeedsExactly) {
  TAreaHost b;
  TKeepDropArea area(FilterRect);
  PaintRect(area, {5, 5, 20, 30}, true);
  PaintRect(area, {8, 8, 12, 12}, false);
  const std::vector<uint16_t> painted = AllBits(b.Bits(area));
  const TKeepDropSeeds seeds = area.Seeds();
  ASSERT_TRUE(area.HasSeeds());

  TTestDoc doc;
  TRecordingView view;
  doc.AttachView(&view);
  TRecordingListener listener;
  area.AddListener(&listener);
  listener.changes.clear();

  auto* reset = new TResetKeepDropAreaAction(area);
  EXPECT_TRUE(reset->newStep);
  EXPECT_EQ(reset->modifiedState, uint32_t(kLeaveModified));
  doc.DoAction(reset);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(AllBits(b.Bits(area)), std::vector<uint16_t>(40 * 70, 0));
  EXPECT_FALSE(area.HasSeeds());
  EXPECT_TRUE(area.SeedsByRow().empty());
  EXPECT_EQ(listener.changes, (std::vector<VRect>{FilterRect}));
  EXPECT_EQ(view.invalidated, (std::vector<VRect>{FilterRect}));

  doc.Undo();
  EXPECT_EQ(AllBits(b.Bits(area)), painted);
  EXPECT_EQ(area.SeedsByColumn(), seeds.byColumn);
  EXPECT_EQ(area.SeedsByRow(), seeds.byRow);
  EXPECT_EQ(listener.changes.size(), 2u);

  doc.Redo();
  EXPECT_FALSE(area.HasSeeds());
  doc.DetachView(&view);
}

TEST(ResetKeepDropAreaAction, MemorySizeCountsABitAPixelInSixtyFourBits) {
  TAreaHost b;
  TKeepDropArea area(FilterRect);
  TResetKeepDropAreaAction reset(area);
  const VRect saved = FilterRect;
  struct Case {
    VRect filterRect;
    uint32_t size;
  } cases[] = {
      {{0, 0, 40, 70}, 40 * 70 / 8 + 4},
      {{0, 0, 3, 3}, 1 + 4},  // 9 / 8 truncated
      {{0, 0, 0, 0}, 4},
      {{0, 0, 50000, 50000}, 312500004u},  // 2.5e9 pixels: past 32 signed bits
  };
  for (const Case& c : cases) {
    FilterRect = c.filterRect;
    EXPECT_EQ(reset.MemorySize(), c.size) << Show(c.filterRect);
  }
  FilterRect = saved;
}
