// The tiled flood fill against a plain breadth-first fill: random masks and
// hard shapes over many tile sizes, every pixel written at most once and the
// written set exactly the 4-connected region of the seeds; the shared
// routines on their own; and Esc or a failure in the middle of a fill leaving
// no tile locked.
#include "fill/FloodFill.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/image/TiledBitmap.h"
#include "tests/support/FourConnected.h"

namespace {

// A context over plain arrays: fillable where `open` is 1, counting writes.
// It checks that every test lies inside the tile the engine locked.
struct TCountingContext {
  // Every pixel index here is row * width + column. Points and rectangles name the row first,
  // while the constructor takes the width first.
  int32_t width, height;
  // Held by reference, so the vector has to outlive the context, and a later change to it is seen
  // by this context too.
  const std::vector<uint8_t>& open;
  std::vector<int32_t> writes;
  // One bit per tested pixel. A barrier gets its bit as well, so a set bit means tested, not
  // written.
  ITiledBitmap visited;
  TFillBitCursor bits;
  int32_t pos = -1;  // index of the cursors' pixel; -1 while no tile is locked
  XRect locked;
  int32_t openLocks = 0, visits = 0, outside = 0;
  // Negative means no failure. Otherwise that many tests pass and the next one throws: with 5000,
  // test 5001 does. The counter then stands at -1, so it throws once.
  int64_t failAfterTests = -1;  // throws std::bad_alloc at that test

  TCountingContext(int32_t w, int32_t h, const std::vector<uint8_t>& o, VPoint tileSize)
      : width(w), height(h), open(o), writes(size_t(w) * size_t(h)), visited(VRect{0, 0, h, w}, tileSize, false) {}

  XRect GetBounds() const { return visited; }
  VPoint TileSize() const { return visited.TileSize(); }
  // The engine has to call this before it takes a cursor, since TileCursor copies the pos and bits
  // set here.
  void BeginTile(const VRect& tile) {
    EXPECT_EQ(openLocks, 0) << "a tile locked while another is";
    // LockBits writes the clipped rectangle back into its argument, so it gets a copy.
    VRect r = tile;
    VBitCursor c;
    visited.LockBits(c, r, true);
    bits = TFillBitCursor::At(c);
    pos = tile.top * width + tile.left;
    locked = tile;
    ++openLocks;
    ++visits;
  }
  void EndTile(const VRect& tile) {
    // Unlocking gives the tile's storage back when all its bits are equal, which is how a fully
    // tested tile shrinks again.
    visited.UnlockBits(tile);
    bits.Clear();
    pos = -1;
    --openLocks;
  }
  // The way out when a scan throws. It undoes the same state as EndTile, so openLocks returns to
  // 0. It is noexcept, so an XLock from UnlockBits would terminate the program: the tile passed
  // has to be one that can be unlocked.
  void AbortTile(const VRect& tile) noexcept {
    visited.UnlockBits(tile);
    bits.Clear();
    pos = -1;
    --openLocks;
  }
  // An independent position in the locked tile. Copies move without disturbing each other, while
  // counts and visited bits are shared through the context and the bitmap. pos and bits must move
  // together, or a write is counted for another pixel than the one marked.
  struct Cursor {
    TCountingContext* context;
    int32_t pos;
    TFillBitCursor bits;

    // True just once per fillable pixel. The order matters: the position is checked before the bit
    // is touched, because a bit outside the locked tile is not this cursor's to read or set.
    bool Test() {
      TCountingContext& c = *context;
      const int32_t v = pos / c.width, h = pos % c.width;
      // With no tile locked the context's own pos is -1, so any test then counts as outside.
      if (c.pos < 0 || v < c.locked.top || v >= c.locked.bottom || h < c.locked.left || h >= c.locked.right) {
        ++c.outside;
        return false;
      }
      if (c.failAfterTests >= 0 && c.failAfterTests-- == 0) throw std::bad_alloc();
      // Marks the pixel before looking at `open`, so a barrier is remembered too and a second test
      // of any pixel ends here.
      if (bits.TestAndSet()) return false;
      if (!c.open[size_t(pos)]) return false;
      ++c.writes[size_t(pos)];
      return true;
    }
    void Next() {
      ++pos;
      bits.Next();
    }
    void Previous() {
      --pos;
      bits.Previous();
    }
    void Step(int32_t dv, int32_t dh) {
      // One row down is `width` further in the index. Example: width 129, Step(1, -2) adds 127.
      pos += dv * context->width + dh;
      bits.Step(dv, dh);
    }
  };
  Cursor TileCursor() { return {this, pos, bits}; }
};

// Never cancels; a clock that runs 10 ms a poll so that the key checks happen.
class TQuietProgress final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override { return now += 10; }
  bool EscapePending() override {
    ++checks;
    // With escapeAfter 3 the first three checks answer no and the fourth cancels.
    return escapeAfter >= 0 && checks > escapeAfter;
  }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override { ++destroyed; }
  uint32_t now = 0;
  int32_t checks = 0, destroyed = 0;
  int32_t escapeAfter = -1;
};

// The platform is installed globally for one test. Each test gets a fresh fixture, so its counters
// start at zero, and TearDown removes the pointer before the object it refers to is gone.
struct FloodFill : testing::Test {
  void SetUp() override { SetProgressPlatform(&progress); }
  void TearDown() override { SetProgressPlatform(nullptr); }
  TQuietProgress progress;
};

std::vector<uint8_t> Reference(int32_t w, int32_t h, const std::vector<uint8_t>& open,
                               const std::vector<VPoint>& seeds) {
  // The result is indexed like `open` and compared directly with the write counts: 1 inside the
  // region, 0 elsewhere.
  return FourConnectedRegion(w, h, seeds, [&](size_t i) { return open[i] != 0; });
}

// The written set equals the reference and no pixel is written twice.
void ExpectFillMatches(const std::string& name, int32_t w, int32_t h, const std::vector<uint8_t>& open,
                       const std::vector<VPoint>& seeds, VPoint tileSize) {
  TCountingContext context(w, h, open, tileSize);
  TiledFloodFill(seeds.data(), seeds.data() + seeds.size(), context, 2);
  const std::vector<uint8_t> want = Reference(w, h, open, seeds);
  const std::string where = name + " tiles " + std::to_string(tileSize.v) + "x" + std::to_string(tileSize.h);
  EXPECT_EQ(context.outside, 0) << where << ": tests outside the locked tile";
  EXPECT_EQ(context.openLocks, 0) << where;
  int32_t wrong = 0;
  for (int32_t v = 0; v < h; ++v)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = size_t(v) * size_t(w) + size_t(x);
      // The counter rises only on a mismatch. The first five are reported one by one, the total by
      // the check after the loop.
      if (context.writes[i] != want[i] && wrong++ < 5)
        ADD_FAILURE() << where << ": pixel " << v << "," << x << " written " << context.writes[i]
                      << " times, reference " << int(want[i]);
    }
  EXPECT_EQ(wrong, 0) << where;
}

// Rows by columns. At 1x1 every step leaves the tile; 1x9 and 11x1 give tiles whose opposite edges
// are the same row or column.
const VPoint kTileSizes[] = {{1, 1}, {3, 5}, {64, 64}, {7, 13}, {1, 9}, {11, 1}, {2, 2}, {16, 32}};

TEST_F(FloodFill, RandomMasksFillExactlyTheConnectedRegionOnceOverEveryTileSize) {
  // One generator serves all the cases in turn, so adding or reordering a case changes the masks
  // of those after it.
  std::mt19937 random(27);
  // Widths 129 and 61 leave one-column tiles at the right edge for 64 and 5.
  const VPoint sizes[] = {{67, 129}, {40, 61}, {1, 50}, {50, 1}, {5, 5}};
  for (const VPoint size : sizes)
    for (const double density : {0.45, 0.6, 0.75})
      for (const VPoint tileSize : kTileSizes) {
        const int32_t h = size.v, w = size.h;
        std::vector<uint8_t> open(size_t(w) * size_t(h));
        std::bernoulli_distribution fillable(density);
        for (uint8_t& o : open) o = fillable(random) ? 1 : 0;
        std::vector<VPoint> seeds;
        std::uniform_int_distribution<int32_t> row(0, h - 1), column(0, w - 1);
        // Braces evaluate left to right, so the row is always drawn before the column.
        for (int i = 0; i < 6; ++i) seeds.push_back({row(random), column(random)});
        seeds.push_back(seeds[2]);  // a duplicate, also of a seed that may be a barrier
        seeds.push_back(seeds[0]);
        ExpectFillMatches("random " + std::to_string(h) + "x" + std::to_string(w) + " density " +
                              std::to_string(density),
                          w, h, open, seeds, tileSize);
      }
}

// Shapes drawn with '#' fillable, each filled from the seeds marked 's'.
struct TShape {
  const char* name;
  std::vector<std::string> rows;
};

// A path one pixel wide, wound inwards with one-pixel gaps, so the fill has to follow it through
// many tiles from the outer end.
std::vector<std::string> Spiral(int32_t n) {
  std::vector<std::string> rows(size_t(n), std::string(size_t(n), '.'));
  int32_t top = 0, left = 0, bottom = n - 1, right = n - 1;
  while (top <= bottom && left <= right) {
    for (int32_t x = left; x <= right; ++x) rows[size_t(top)][size_t(x)] = '#';
    for (int32_t v = top; v <= bottom; ++v) rows[size_t(v)][size_t(right)] = '#';
    for (int32_t x = left; x <= right; ++x) rows[size_t(bottom)][size_t(x)] = '#';
    // Starting two rows down leaves (top + 1, left) a barrier, so the ring does not close on
    // itself.
    for (int32_t v = top + 2; v <= bottom; ++v) rows[size_t(v)][size_t(left)] = '#';
    // The link to the next ring: in the outermost one, column 0 climbs to row 2 and (2, 1) joins
    // it to (2, 2), the next corner. The condition keeps a last ring of one or two rows from
    // writing past it.
    if (top + 2 <= bottom) rows[size_t(top + 2)][size_t(left + 1)] = '#';
    top += 2;
    left += 2;
    bottom -= 2;
    right -= 2;
  }
  rows[0][0] = 's';
  return rows;
}

// Teeth stand in the even columns, with the spine as the bottom row. Comb(40, 70) is 71 rows by 80
// columns, and its seed in column 79 has no tooth above it.
std::vector<std::string> Comb(int32_t teeth, int32_t length) {
  std::vector<std::string> rows(size_t(length + 1), std::string(size_t(2 * teeth), '.'));
  for (int32_t v = 0; v < length; ++v)
    for (int32_t t = 0; t < teeth; ++t) rows[size_t(v)][size_t(2 * t)] = '#';
  rows[size_t(length)] = std::string(size_t(2 * teeth), '#');
  rows[size_t(length)][size_t(2 * teeth - 1)] = 's';  // from the spine's far end
  return rows;
}

// Fillable pixels touch only at corners, so each seed fills just itself; a fill that leaked
// diagonally would spread. The second seed needs n of at least 8, and 5 + 7 is even, so it is
// fillable.
std::vector<std::string> Checkerboard(int32_t n) {
  std::vector<std::string> rows(size_t(n), std::string(size_t(n), '.'));
  for (int32_t v = 0; v < n; ++v)
    for (int32_t x = 0; x < n; ++x)
      if ((v + x) % 2 == 0) rows[size_t(v)][size_t(x)] = '#';
  rows[0][0] = 's';
  rows[5][7] = 's';
  return rows;
}

std::vector<std::string> U(int32_t height, int32_t width, int32_t arm) {
  std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
  for (int32_t v = 0; v < height; ++v)
    for (int32_t x = 0; x < width; ++x)
      if (x < arm || x >= width - arm || v >= height - arm) rows[size_t(v)][size_t(x)] = '#';
  // The left arm can be reached only from below, so the fill has to return to rows of tiles it has
  // already passed.
  rows[0][size_t(width - 1)] = 's';  // down the right arm, round the base, up the left
  return rows;
}

std::vector<std::string> Full(int32_t height, int32_t width) {
  std::vector<std::string> rows(size_t(height), std::string(size_t(width), '#'));
  rows[size_t(height / 2)][size_t(width / 3)] = 's';
  return rows;
}

TEST_F(FloodFill, HardShapesFillCompletelyOverEveryTileSize) {
  const TShape shapes[] = {
      {"U across tiles", U(150, 140, 3)},
      {"U one pixel thick", U(70, 90, 1)},
      {"spiral", Spiral(83)},
      {"comb", Comb(40, 70)},
      {"checkerboard", Checkerboard(30)},
      {"full image", Full(100, 129)},
  };
  for (const TShape& shape : shapes) {
    const int32_t h = int32_t(shape.rows.size()), w = int32_t(shape.rows[0].size());
    std::vector<uint8_t> open(size_t(w) * size_t(h));
    std::vector<VPoint> seeds;
    for (int32_t v = 0; v < h; ++v)
      for (int32_t x = 0; x < w; ++x) {
        const char c = shape.rows[size_t(v)][size_t(x)];
        // A seed mark counts as fillable.
        open[size_t(v) * size_t(w) + size_t(x)] = c != '.';
        if (c == 's') seeds.push_back({v, x});
      }
    for (const VPoint tileSize : kTileSizes) ExpectFillMatches(shape.name, w, h, open, seeds, tileSize);
  }
}

TEST_F(FloodFill, FullImageVisitsEveryTileAndSeedOnBarrierOnlyMarksItVisited) {
  std::vector<uint8_t> open(size_t(100) * 129, 1);
  const VPoint seed{50, 60};
  TCountingContext full(129, 100, open, {64, 64});
  TiledFloodFill(&seed, &seed + 1, full, 2);
  // 100 rows make 2 bands and 129 columns make 3, so 6 tiles. A tile may be locked again when
  // spans come back to it, hence at least.
  EXPECT_GE(full.visits, 6);
  bool bit = false;
  EXPECT_TRUE(full.visited.IsUniform(bit));
  EXPECT_TRUE(bit) << "every pixel tested, and its tile's storage given back";

  // The same vector serves both contexts; the first fill is already checked by now.
  open[size_t(50) * 129 + 60] = 0;
  TCountingContext barrier(129, 100, open, {64, 64});
  TiledFloodFill(&seed, &seed + 1, barrier, 2);
  EXPECT_EQ(barrier.visits, 1);
  for (int32_t n : barrier.writes) ASSERT_EQ(n, 0);
  VRect tile{0, 0, 64, 64};
  VBitCursor c;
  // Locking without allocation throws XUnmapped for a tile that has no storage, so this also shows
  // that the single differing bit kept the buffer.
  barrier.visited.LockBits(c, tile, false);
  TFillBitCursor bits = TFillBitCursor::At(c);
  int32_t set = 0;
  for (int32_t v = 0; v < 64; ++v)
    for (int32_t x = 0; x < 64; ++x) {
      // Each pixel is reached by a fresh copy stepped from the tile's corner.
      TFillBitCursor b = bits;
      b.Step(v, x);
      if (b.Get()) {
        ++set;
        EXPECT_EQ(v, 50);
        EXPECT_EQ(x, 60);
      }
    }
  EXPECT_EQ(set, 1);
  barrier.visited.UnlockBits(tile);

  // No seeds: nothing locked and no progress record, so no bar to close.
  TCountingContext none(129, 100, open, {64, 64});
  TiledFloodFill(&seed, &seed, none, 2);
  EXPECT_EQ(none.visits, 0);
  // One for each of the two fills that had a seed.
  EXPECT_EQ(progress.destroyed, 2);
}

TEST_F(FloodFill, EscOrFailureBetweenTilesLeavesNoTileLockedAndClosesTheBar) {
  std::vector<uint8_t> open(size_t(400) * 400, 1);
  const VPoint seed{0, 0};
  {
    // Cancels at the fourth key check, long before the 25 x 25 tiles are done.
    progress.escapeAfter = 3;
    TCountingContext context(400, 400, open, {16, 16});
    EXPECT_THROW(TiledFloodFill(&seed, &seed + 1, context, 2), XCancel);
    EXPECT_EQ(context.openLocks, 0);
    EXPECT_GT(context.visits, 1);
    // The tile in hand was finished before the poll: whatever was written, was written once.
    int32_t written = 0;
    for (int32_t n : context.writes) {
      ASSERT_LE(n, 1);
      written += n;
    }
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 400 * 400) << "cancelled before the whole image was done";
    EXPECT_EQ(progress.destroyed, 1);
  }
  {
    // Turns Esc off, so the only way this fill can stop early is the failing test.
    progress.escapeAfter = -1;
    TCountingContext context(400, 400, open, {16, 16});
    context.failAfterTests = 5000;  // inside some tile's scan
    EXPECT_THROW(TiledFloodFill(&seed, &seed + 1, context, 2), std::bad_alloc);
    EXPECT_EQ(context.openLocks, 0) << "the tile in hand was given back";
    // The count carries on from the cancelled fill: one bar for each.
    EXPECT_EQ(progress.destroyed, 2);
  }
}

// Rows count only by band, columns exactly. With 64, rows 10 and 60 share band 0, so in one column
// neither goes before the other, while row 63 precedes row 64 whatever the columns.
TEST(FloodFillRoutines, TileOrderRanksByRowBandThenColumn) {
  const TTileOrder order{64};
  struct Case {
    VPoint a, b;
    bool before;
  } cases[] = {
      {{0, 5}, {63, 6}, true},   {{63, 6}, {0, 5}, false}, {{10, 5}, {60, 5}, false},
      {{60, 5}, {10, 5}, false}, {{63, 900}, {64, 0}, true}, {{64, 0}, {63, 900}, false},
      {{7, 3}, {7, 4}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(order(c.a, c.b), c.before) << c.a.v << "," << c.a.h << " vs " << c.b.v << "," << c.b.h;

  TPendingSpans pending(order);
  InsertPendingSpan(pending, {70, 10, 1, 20});
  InsertPendingSpan(pending, {64, 10, -1, 30});  // equivalent: kept, after the first
  InsertPendingSpan(pending, {100, 3, 1, 9});
  InsertPendingSpan(pending, {127, 64, 1, 70});  // next tile to the right
  InsertPendingSpan(pending, {5, 10, 1, 20});    // band above
  ASSERT_EQ(pending.size(), 5u);
  // Both keys lie in band 1, at columns 0 and 63, so the range is what belongs to the tile of rows
  // 64 to 127 and columns 0 to 63. The spans at column 64 and at row 5 fall outside it.
  std::vector<TFillSpan> tile(LowerBoundPendingSpan(pending, {64, 0, 0, 0}),
                              UpperBoundPendingSpan(pending, {64, 63, 0, 0}));
  // Column 3 comes first although its row is the lowest; the two at column 10 keep the order of
  // insertion.
  EXPECT_EQ(tile, (std::vector<TFillSpan>{{100, 3, 1, 9}, {70, 10, 1, 20}, {64, 10, -1, 30}}));
}

TEST(FloodFillRoutines, RoutingDilationAndMasking) {
  const VRect tile{64, 0, 128, 64}, bounds{0, 0, 150, 100};
  TPendingSpans pending(TTileOrder{64});
  TSpanStack stack;
  // Rows 64 and 127 are in the tile and go on the stack. Rows 63, 128 and 149 are in the image
  // only and become pending. Rows -1 and 150 are outside both and are dropped.
  for (int32_t row : {64, 127, 63, 128, 149, -1, 150})
    RouteFillSpan({row, 3, 1, 9}, tile, pending, bounds, stack);
  EXPECT_EQ(stack.size(), 2u);
  EXPECT_EQ(pending.size(), 3u);

  struct Case {
    TEdgeMask mask, dilated;
  } cases[] = {
      {{0, 0, 1, 0, 0, 0}, {0, 1, 1, 1, 0, 0}},
      {{1, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 1, 1}},
      {{0, 1, 0, 1, 0, 0}, {1, 1, 1, 1, 1, 0}},
      {{1}, {1}},
  };
  for (Case& c : cases) {
    // Works in place but must spread from the old values: a flag just set may not spread again, or
    // the first mask would fill up to its end.
    DilateEdgeMask(c.mask);
    EXPECT_EQ(c.mask, c.dilated);
  }
  TEdgeMask out{1, 1, 0, 1}, in{1, 1, 0, 0};
  // Clears in `out` what is set in `in` and tells whether anything is left: entry 3 here, nothing
  // after the second call, which works on the result of the first.
  EXPECT_TRUE(MaskOutEdgeMask(out, in));
  EXPECT_EQ(out, (TEdgeMask{0, 0, 0, 1}));
  in = {0, 0, 0, 1};
  EXPECT_FALSE(MaskOutEdgeMask(out, in));
  EXPECT_EQ(out, (TEdgeMask{0, 0, 0, 0}));
}

}  // namespace

namespace {

// One scan of the kernel over the middle row of a three-row image whose tile
// is that row alone: what it sends to the rows above and below lands in the
// pending spans, where it can be read.
TEST(FloodFillKernel, RunsFlagsAndSpansOfOneRow) {
  // A span is row, first column, direction and end column, the end not included. Onward spans
  // cover the whole run; back towards the parent goes only what reaches more than one pixel past
  // it. Parent columns 2 to 3 and a run over 0 to 4 send back column 0 alone, and a run over 2 to
  // 7 sends back 5 to 7. A seed has direction 0 and sends its run both ways.
  struct Case {
    const char* name;
    const char* row;     // '#' fillable
    const char* filled;  // '#' written
    TFillSpan span;
    bool left, right;
    std::vector<TFillSpan> sent;
  } cases[] = {
      {"seed filling the whole row", "########", "########", {1, 3, 0, kSinglePointSeed}, true, true,
       {{0, 0, -1, 8}, {2, 0, 1, 8}}},
      {"seed on a barrier", "###.####", "........", {1, 3, 0, kSinglePointSeed}, false, false, {}},
      {"first pixel a barrier, runs further right", "...#.##.", "...#.##.", {1, 2, 1, 7}, false, false,
       {{2, 3, 1, 4}, {2, 5, 1, 7}}},
      {"one pixel past the parent on the left: no leak", ".####...", ".####...", {1, 2, 1, 4}, false, false,
       {{2, 1, 1, 5}}},
      {"two pixels past on the left: a one-pixel leak", "#####...", "#####...", {1, 2, 1, 4}, true, false,
       {{0, 0, -1, 1}, {2, 0, 1, 5}}},
      {"upwards, past the parent on the right", "..######", "..######", {1, 2, -1, 4}, false, true,
       {{0, 2, -1, 8}, {2, 5, 1, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> open(24, 0);
    // The middle row starts at index 8. The rows above and below stay barriers, and testing them
    // would count as outside.
    for (int32_t h = 0; h < 8; ++h) open[size_t(8 + h)] = c.row[h] == '#';
    TCountingContext context(8, 3, open, {1, 8});
    const VRect tile{1, 0, 2, 8};
    TSpanStack stack{c.span};
    // With a band height of 1 each row is its own band, so the expected spans are listed upper row
    // first, then by column.
    TPendingSpans pending(TTileOrder{1});
    // One entry per tile row, so a single one here.
    TEdgeMask leftOut(1, 0), rightOut(1, 0);
    // The kernel is run without the engine, so the test itself must lock the tile first; otherwise
    // every pixel test would count as outside.
    context.BeginTile(tile);
    FillTileSpans(context, stack, tile, pending, leftOut, rightOut);
    context.EndTile(tile);
    EXPECT_EQ(context.outside, 0) << c.name;
    // Set when the run reaches the tile's first column, and the right flag when it reaches the
    // last.
    EXPECT_EQ(bool(leftOut[0]), c.left) << c.name;
    EXPECT_EQ(bool(rightOut[0]), c.right) << c.name;
    EXPECT_EQ(std::vector<TFillSpan>(pending.begin(), pending.end()), c.sent) << c.name;
    for (int32_t h = 0; h < 8; ++h)
      EXPECT_EQ(context.writes[size_t(8 + h)], c.filled[h] == '#' ? 1 : 0)
          << c.name << " column " << h;
  }
}

}  // namespace
