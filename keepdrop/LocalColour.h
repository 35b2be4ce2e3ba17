// The local colour spread: the boundary seeds of an area turned into a map
// that gives every pixel the colour of its nearest seeds, smoothed by a box
// average whose radius is half the distance to the nearest seed (at most 64).
// Maps are made a host tile at a time over the tile grown by 64 pixels on each
// side, so that the averages near the tile's edges see their whole window.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/RasterBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropSeeds.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kLocalColourMargin = 64;  // the grid around a tile
constexpr int32_t kMaxBoxRadius = 64;

// The nearest seed found so far lies at (v + dv, h + dh). Squared distances
// are 64-bit: on large documents dv² + dh² leaves 32 bits.
struct TNearestSeedCell {
  int32_t dv;
  int32_t dh;
  int64_t d2;  // kNoSeed: none found yet
  uint16_t colour[4];  // the seed's; after the row pass, the row average
};
constexpr int64_t kNoSeed = INT64_MAX;

struct TNearestSeedGrid {
  explicit TNearestSeedGrid(const VRect& bounds);

  XRect bounds;
  std::vector<TNearestSeedCell> cells;  // row by row

  TNearestSeedCell& At(int32_t v, int32_t h) {
    return cells[size_t(v - bounds.top) * size_t(bounds.Width()) + size_t(h - bounds.left)];
  }
  const TNearestSeedCell& At(int32_t v, int32_t h) const {
    return cells[size_t(v - bounds.top) * size_t(bounds.Width()) + size_t(h - bounds.left)];
  }
};

// The border columns and rows exactly from the one-dimensional lower envelopes
// of all seeds, the seeds inside, then two raster sweeps (forward, backward,
// each with a left-to-right and a right-to-left run). The sweeps are no exact
// distance transform: a few cells keep a seed farther than the nearest, and
// the opacities depend on exactly these values.
std::unique_ptr<TNearestSeedGrid> ComputeNearestSeeds(const TKeepDropSeeds& seeds, const VRect& grid);
std::unique_ptr<TNearestSeedGrid> ComputeNearestSeeds(const TKeepDropArea& area, const VRect& grid);

// One line of the grid: its nearest seed for each position from first to
// last, given the seeds in the line's order (seeds by row for a column at
// h = x, seeds by column for a row at v = y). Exposed for the tests.
struct TEnvelopeEntry {
  const TKeepDropSeed* seed;  // null: the closing sentinel
  int64_t start;
};
// column true: a column at `line` (h = line), positions are rows.
void BuildEnvelope(const std::vector<TKeepDropSeed>& seeds, bool column, int32_t line,
                   std::vector<TEnvelopeEntry>& envelope);
// The nearest seed of each position in [first, last), in increasing order.
void LookUpEnvelope(const std::vector<TEnvelopeEntry>& envelope, int32_t first, int32_t last,
                    std::vector<const TKeepDropSeed*>& nearest);

// Box averages over n cells one `step` apart, the radius following each
// cell's target radius (largest r <= 64 with 4r² <= d2) a step at a time.
// The row form writes its outputs back into the cells' colours, all at once
// after the last window; the column form writes them into map samples
// `outStep` apart. Sample is uint8_t (32-bit sums) or uint16_t (64-bit sums).
template <class Sample>
void BoxAverageRows(TNearestSeedCell* first, int32_t n, int32_t channels);
template <class Sample>
void BoxAverageColumns(const TNearestSeedCell* first, int32_t n, intptr_t step, Sample* out,
                       intptr_t outStep, int32_t channels);

// A new map over the rectangle (which lies inside one tile of the mask
// channel's grid), with DocumentChannelCount channels; none when the area has
// no seed or the rectangle is empty. The tile's map is taken from the area's
// cache of its depth or made and put at its front. The 16-bit form gives
// none for 8-bit documents.
std::unique_ptr<TRasterBuffer> MakeLocalColourMap(const VRect& rect, TKeepDropArea& area);
std::unique_ptr<TSRasterBuffer> MakeSLocalColourMap(const VRect& rect, TKeepDropArea& area);

// The same with the tile size and channel count given, for callers and tests
// that have them at hand.
std::unique_ptr<TRasterBuffer> MakeLocalColourMap(const VRect& rect, TKeepDropArea& area,
                                                  const VPoint& tileSize, int32_t channels);
std::unique_ptr<TSRasterBuffer> MakeSLocalColourMap(const VRect& rect, TKeepDropArea& area,
                                                    const VPoint& tileSize, int32_t channels);

// The planes of a nearest-seed grid (squared distance, vector, colour packed
// as four 16-bit samples) with D for the distances, and the two rows a sweep
// works through aside: each cell's pick against the other row (with the
// limit the left neighbour must meet) and the run from the left.
template <class D>
struct TSeedPick {
  D d2;
  int32_t dv, dh;
  uint64_t colour;
  bool operator==(const TSeedPick&) const = default;
};
template <class D>
struct TOwnPick {
  TSeedPick<D> pick;
  D bound;
};
template <class D>
struct TLocalColourPlanes {
  std::vector<D> d2;
  std::vector<int32_t> dv, dh;
  std::vector<uint64_t> colour;
  std::vector<TOwnPick<D>> own;
  std::vector<TSeedPick<D>> run;
};

// The working memory of tile maps, reused from map to map so that a pass over
// many tiles allocates once. It holds no result: any map may be made with any
// scratch, and what a map leaves in it is overwritten by the next. Not shared
// between threads: each thread that makes maps needs a scratch of its own.
struct TLocalColourScratch {
  TLocalColourPlanes<int32_t> narrow;  // distances within 32 bits
  TLocalColourPlanes<int64_t> wide;    // the rest
  std::vector<uint64_t> rowMeans;
  std::vector<int64_t> columnSums;
  std::vector<int32_t> radii;
  std::vector<TKeepDropSeed> candidates;
  std::vector<TEnvelopeEntry> envelope;
  std::vector<const TKeepDropSeed*> nearest;
};

// The tile map itself, for the seeds over tile T: no cache. The same values
// as the grid of ComputeNearestSeeds over the tile grown by the margin, each
// of its rows box-averaged over the tile's columns, then each tile column.
std::unique_ptr<TRasterBuffer> MakeTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                 int32_t channels);
std::unique_ptr<TSRasterBuffer> MakeSTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                   int32_t channels);
std::unique_ptr<TRasterBuffer> MakeTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                 int32_t channels, TLocalColourScratch& scratch);
std::unique_ptr<TSRasterBuffer> MakeSTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                   int32_t channels, TLocalColourScratch& scratch);
