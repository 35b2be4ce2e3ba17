#include "keepdrop/LocalColour.h"

#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

TNearestSeedGrid::TNearestSeedGrid(const VRect& r) : bounds(r) {
  if (!bounds.IsEmpty())
    cells.assign(size_t(bounds.Width()) * size_t(bounds.Height()),
                 TNearestSeedCell{0, 0, kNoSeed, {0, 0, 0, 0}});
}

namespace {

// Rounds toward minus infinity; the divisor is positive.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t Squared(int64_t x) { return x * x; }

void TakeSeed(TNearestSeedCell& cell, const TKeepDropSeed& s, int32_t v, int32_t h) {
  cell.dv = s.v - v;
  cell.dh = s.h - h;
  cell.d2 = Squared(cell.dv) + Squared(cell.dh);
  std::memcpy(cell.colour, s.colour, sizeof cell.colour);
}

// Of the seeds that share a row (for a column line; a column for a row line)
// only the one nearest the line can be nearest for any position of it, the
// later one among equals, as the envelope itself would keep it. The envelope
// is built over these few instead of every seed of the area.
void NearestPerLine(const std::vector<TKeepDropSeed>& seeds, bool column, int32_t line,
                    std::vector<TKeepDropSeed>& out) {
  out.clear();
  int64_t bestAcross = 0;
  for (const TKeepDropSeed& s : seeds) {
    const int64_t a = Squared(int64_t(column ? s.h : s.v) - line);
    if (!out.empty() && (column ? out.back().v == s.v : out.back().h == s.h)) {
      if (a <= bestAcross) {
        out.back() = s;
        bestAcross = a;
      }
      continue;
    }
    out.push_back(s);
    bestAcross = a;
  }
}

// The four border lines: the columns first, then the rows over the corners.
void FillBorders(const TKeepDropSeeds& seeds, TNearestSeedGrid& grid) {
  const XRect& g = grid.bounds;
  std::vector<TKeepDropSeed> candidates;
  std::vector<TEnvelopeEntry> envelope;
  std::vector<const TKeepDropSeed*> nearest;
  for (int32_t x : {g.left, g.right - 1}) {
    NearestPerLine(seeds.byRow, true, x, candidates);
    BuildEnvelope(candidates, true, x, envelope);
    LookUpEnvelope(envelope, g.top, g.bottom, nearest);
    for (int32_t v = g.top; v < g.bottom; ++v)
      if (const TKeepDropSeed* s = nearest[size_t(v - g.top)]) TakeSeed(grid.At(v, x), *s, v, x);
  }
  for (int32_t y : {g.top, g.bottom - 1}) {
    NearestPerLine(seeds.byColumn, false, y, candidates);
    BuildEnvelope(candidates, false, y, envelope);
    LookUpEnvelope(envelope, g.left, g.right, nearest);
    for (int32_t h = g.left; h < g.right; ++h)
      if (const TKeepDropSeed* s = nearest[size_t(h - g.left)]) TakeSeed(grid.At(y, h), *s, y, h);
  }
}

void PlaceSeedsInside(const TKeepDropSeeds& seeds, TNearestSeedGrid& grid) {
  const XRect& g = grid.bounds;
  const std::vector<TKeepDropSeed>& byColumn = seeds.byColumn;
  auto first = std::lower_bound(byColumn.begin(), byColumn.end(), g.left,
                                [](const TKeepDropSeed& s, int32_t h) { return s.h < h; });
  for (auto s = first; s != byColumn.end() && s->h < g.right; ++s)
    if (g.top <= s->v && s->v < g.bottom) TakeSeed(grid.At(s->v, s->h), *s, s->v, s->h);
}

// A sweep step: a neighbour's seed, its vector moved by one pixel, replaces
// the cell's only when strictly nearer. The moved squared distance is the
// neighbour's plus 2 d + 1, and the running cell of a run stays in
// registers. Every neighbour a step reads already has a seed (the border
// lines all have one once the area has any), so the test for none falls away.
struct TRunCell {
  int64_t d2;
  int32_t dv, dh;
  uint64_t colour;
};

inline TRunCell Load(const TNearestSeedCell& c) {
  TRunCell r{c.d2, c.dv, c.dh, 0};
  std::memcpy(&r.colour, c.colour, sizeof r.colour);
  return r;
}

inline void Store(TNearestSeedCell& c, const TRunCell& r) {
  c.dv = r.dv;
  c.dh = r.dh;
  c.d2 = r.d2;
  std::memcpy(c.colour, &r.colour, sizeof r.colour);
}

// Left to right with the row above or below (`other` cells away, its vector
// moved by ddv): the left neighbour is considered first, then the other row.
// Its pick against the cell's own seed does not depend on the run, and the
// left one wins only when strictly nearer than the cell's own and not
// farther than the other row's.
void LeftToRight(TNearestSeedCell* r, int32_t inner, intptr_t other, int32_t ddv) {
  TRunCell prev = Load(r[0]);
  for (int32_t i = 1; i <= inner; ++i) {
    TNearestSeedCell& c = r[i];
    const TNearestSeedCell& o = r[i + other];
    const int64_t own = c.d2;
    const int64_t d2O = o.d2 + 2 * int64_t(ddv) * o.dv + 1;
    const bool fromOther = d2O < own;
    uint64_t ownColour, otherColour;
    std::memcpy(&ownColour, c.colour, sizeof ownColour);
    std::memcpy(&otherColour, o.colour, sizeof otherColour);
    const int64_t most = std::min(own - 1, d2O);
    const int64_t d2L = prev.d2 - 2 * int64_t(prev.dh) + 1;
    const bool fromLeft = d2L <= most;
    prev.d2 = fromLeft ? d2L : fromOther ? d2O : own;
    prev.dh = fromLeft ? prev.dh - 1 : fromOther ? o.dh : c.dh;
    prev.dv = fromLeft ? prev.dv : fromOther ? o.dv + ddv : c.dv;
    prev.colour = fromLeft ? prev.colour : fromOther ? otherColour : ownColour;
    Store(c, prev);
  }
}

void RightToLeft(TNearestSeedCell* r, int32_t inner) {
  TRunCell prev = Load(r[inner + 1]);
  for (int32_t i = inner; i >= 1; --i) {
    TNearestSeedCell& c = r[i];
    const int64_t d2R = prev.d2 + 2 * int64_t(prev.dh) + 1;
    const bool fromRight = d2R < c.d2;
    uint64_t ownColour;
    std::memcpy(&ownColour, c.colour, sizeof ownColour);
    prev.d2 = fromRight ? d2R : c.d2;
    prev.dh = fromRight ? prev.dh + 1 : c.dh;
    prev.dv = fromRight ? prev.dv : c.dv;
    prev.colour = fromRight ? prev.colour : ownColour;
    Store(c, prev);
  }
}

void Sweep(TNearestSeedGrid& grid) {
  const XRect& g = grid.bounds;
  if (g.Width() < 3 || g.Height() < 3) return;
  // Without a seed on the border lines the area has none: nothing to spread.
  if (grid.cells.front().d2 == kNoSeed) return;
  const intptr_t w = g.Width();
  const int32_t inner = g.Width() - 2;
  auto row = [&](int32_t v) { return grid.cells.data() + intptr_t(v - g.top) * w; };
  for (int32_t v = g.top + 1; v <= g.bottom - 2; ++v) {
    LeftToRight(row(v), inner, -w, -1);
    RightToLeft(row(v), inner);
  }
  for (int32_t v = g.bottom - 2; v >= g.top + 1; --v) {
    LeftToRight(row(v), inner, w, 1);
    RightToLeft(row(v), inner);
  }
}

}  // namespace

void BuildEnvelope(const std::vector<TKeepDropSeed>& seeds, bool column, int32_t line,
                   std::vector<TEnvelopeEntry>& envelope) {
  envelope.clear();
  envelope.reserve(seeds.size() + 1);
  // a: the seed's distance across the line; q: its position along it.
  auto across = [&](const TKeepDropSeed& s) { return int64_t(column ? s.h : s.v) - line; };
  auto along = [&](const TKeepDropSeed& s) { return int64_t(column ? s.v : s.h); };
  for (const TKeepDropSeed& s : seeds) {
    const int64_t a = across(s), q = along(s);
    int64_t start = INT64_MIN;
    while (!envelope.empty()) {
      const TEnvelopeEntry& last = envelope.back();
      const int64_t at = across(*last.seed), p = along(*last.seed);
      if (q != p) {
        // The first position from which s is not farther than the last
        // entry's seed: the ceiling of (q² - p² + a² - at²) / 2(q - p).
        start = FloorDiv(Squared(q) - Squared(p) + Squared(a) - Squared(at) + 2 * (q - p) - 1,
                         2 * (q - p));
      } else if (Squared(a) > Squared(at)) {
        start = INT64_MAX;
      }
      if (start > last.start) break;
      envelope.pop_back();
    }
    envelope.push_back({&s, start});
  }
  envelope.push_back({nullptr, INT64_MAX});
}

void LookUpEnvelope(const std::vector<TEnvelopeEntry>& envelope, int32_t first, int32_t last,
                    std::vector<const TKeepDropSeed*>& nearest) {
  nearest.assign(size_t(std::max(last - first, 0)), nullptr);
  if (envelope.size() < 2) return;
  size_t current = 0;
  for (int32_t x = first; x < last; ++x) {
    while (envelope[current + 1].start <= x) ++current;
    nearest[size_t(x - first)] = envelope[current].seed;
  }
}

std::unique_ptr<TNearestSeedGrid> ComputeNearestSeeds(const TKeepDropSeeds& seeds, const VRect& g) {
  auto grid = std::make_unique<TNearestSeedGrid>(g);
  if (grid->bounds.IsEmpty()) return grid;
  FillBorders(seeds, *grid);
  PlaceSeedsInside(seeds, *grid);
  Sweep(*grid);
  return grid;
}

std::unique_ptr<TNearestSeedGrid> ComputeNearestSeeds(const TKeepDropArea& area, const VRect& g) {
  return ComputeNearestSeeds(area.Seeds(), g);
}

// ---------------------------------------------------------------------------
// Box averages

namespace {

// The largest r <= 64 with 4r² <= d2.
int32_t TargetRadius(int64_t d2) {
  if (d2 >= 4 * int64_t(kMaxBoxRadius) * kMaxBoxRadius) return kMaxBoxRadius;
  int32_t r = 0;
  while (4 * Squared(r + 1) <= d2) ++r;
  return r;
}

template <class Sample>
using TSum = std::conditional_t<sizeof(Sample) == 1, int32_t, int64_t>;

// The running window over cells one `step` apart, for kC channels (0: the
// count given); `emit` gets each output position, its sums and radius.
template <class Sample, int32_t kC, class Emit>
void RunWindow(const TNearestSeedCell* first, int32_t n, intptr_t step, int32_t count, Emit emit) {
  using Sum = TSum<Sample>;
  if (n <= 0) return;
  const int32_t channels = kC ? kC : count;
  auto cell = [&](intptr_t i) -> const TNearestSeedCell& { return first[i * step]; };
  Sum sums[4] = {0, 0, 0, 0};
  auto add = [&](intptr_t i) {
    for (int32_t c = 0; c < channels; ++c) sums[c] += cell(i).colour[c];
  };
  auto remove = [&](intptr_t i) {
    for (int32_t c = 0; c < channels; ++c) sums[c] -= cell(i).colour[c];
  };
  int32_t r = TargetRadius(cell(0).d2);
  for (intptr_t k = -r; k <= r; ++k) add(k);
  emit(0, sums, r);
  for (intptr_t i = 1; i < n; ++i) {
    const int64_t d2 = cell(i).d2;
    if (4 * Squared(r) > d2) {
      remove(i - 1 - r);
      remove(i - r);
      --r;
    } else if (r != kMaxBoxRadius && 4 * Squared(r + 1) <= d2) {
      add(i + r);
      add(i + r + 1);
      ++r;
    } else {
      add(i + r);
      remove(i - 1 - r);
    }
    emit(i, sums, r);
  }
}

// floor(x / (2r + 1)) as (x m_r) >> 32 with m_r = floor(2^32 / (2r + 1)) + 1:
// the error stays below x / 2^32, so under 1 / (2r + 1) while x < 2^32 / 129,
// far above any window sum plus r (at most 129 samples of 32768, plus 64).
struct TWindowDivisors {
  uint64_t m[kMaxBoxRadius + 1];
  constexpr TWindowDivisors() : m() {
    for (int32_t r = 0; r <= kMaxBoxRadius; ++r) m[r] = (uint64_t(1) << 32) / uint64_t(2 * r + 1) + 1;
  }
};
constexpr TWindowDivisors kWindowDivisors;

// (sum + r) / (2r + 1): the window's mean, rounded to nearest.
template <class Sum>
Sum WindowMean(Sum sum, int32_t r) {
  return Sum((uint64_t(sum + r) * kWindowDivisors.m[r]) >> 32);
}

// f with the channel count as a constant for the common counts.
template <class F>
void WithWindowChannels(int32_t channels, F&& f) {
  switch (channels) {
    case 1: f(std::integral_constant<int32_t, 1>()); return;
    case 3: f(std::integral_constant<int32_t, 3>()); return;
    case 4: f(std::integral_constant<int32_t, 4>()); return;
    default: f(std::integral_constant<int32_t, 0>()); return;
  }
}

}  // namespace

template <class Sample>
void BoxAverageRows(TNearestSeedCell* first, int32_t n, int32_t channels) {
  if (n <= 0) return;
  channels = std::clamp(channels, 0, 4);
  // Every window reads the colours as they were: outputs go in afterwards.
  // Rows of tiles fit the buffer on the stack.
  constexpr int32_t kOnStack = 512;
  uint64_t onStack[kOnStack];
  std::vector<uint64_t> onHeap(n > kOnStack ? size_t(n) : 0);
  uint64_t* out = n > kOnStack ? onHeap.data() : onStack;
  WithWindowChannels(channels, [&](auto c) {
    constexpr int32_t kC = decltype(c)::value;
    RunWindow<Sample, kC>(first, n, 1, channels, [&](intptr_t i, const TSum<Sample>* sums, int32_t r) {
      uint16_t mean[4];
      std::memcpy(mean, first[i].colour, sizeof mean);
      for (int32_t k = 0; k < (kC ? kC : channels); ++k) mean[k] = uint16_t(WindowMean(sums[k], r));
      std::memcpy(&out[i], mean, sizeof mean);
    });
  });
  for (int32_t i = 0; i < n; ++i) std::memcpy(first[i].colour, &out[i], sizeof first[i].colour);
}

template <class Sample>
void BoxAverageColumns(const TNearestSeedCell* first, int32_t n, intptr_t step, Sample* out,
                       intptr_t outStep, int32_t channels) {
  channels = std::clamp(channels, 0, 4);
  WithWindowChannels(channels, [&](auto c) {
    constexpr int32_t kC = decltype(c)::value;
    RunWindow<Sample, kC>(first, n, step, channels, [&](intptr_t i, const TSum<Sample>* sums, int32_t r) {
      for (int32_t k = 0; k < (kC ? kC : channels); ++k) out[i * outStep + k] = Sample(WindowMean(sums[k], r));
    });
  });
}

template void BoxAverageRows<uint8_t>(TNearestSeedCell*, int32_t, int32_t);
template void BoxAverageRows<uint16_t>(TNearestSeedCell*, int32_t, int32_t);
template void BoxAverageColumns<uint8_t>(const TNearestSeedCell*, int32_t, intptr_t, uint8_t*, intptr_t,
                                         int32_t);
template void BoxAverageColumns<uint16_t>(const TNearestSeedCell*, int32_t, intptr_t, uint16_t*,
                                          intptr_t, int32_t);

// ---------------------------------------------------------------------------
// Maps

namespace {

// The planar form of the grid: the same steps as ComputeNearestSeeds, its
// cells split into planes, D holding the squared distances (32 bits when
// every distance between the grid and the area's seeds fits, as on any
// document of usual size; 64 bits otherwise). A sweep row goes through three
// stages: each cell's pick between its own seed and the other row's (no
// chain between cells, so it vectorises), the run from the left into a row
// aside, and the run from the right back into the grid. Rows, once the
// sweeps are done with them, are averaged at once, while in the cache.
template <class D>
struct TPlaneRow {
  D* d2;
  int32_t* dv;
  int32_t* dh;
  uint64_t* colour;
  TSeedPick<D> Get(intptr_t i) const { return {d2[i], dv[i], dh[i], colour[i]}; }
  void Put(intptr_t i, const TSeedPick<D>& c) const {
    d2[i] = c.d2;
    dv[i] = c.dv;
    dh[i] = c.dh;
    colour[i] = c.colour;
  }
};

template <class D>
inline void Choose(TSeedPick<D>& p, bool fromP, D d2, int32_t dh, const TSeedPick<D>& o) {
  p.d2 = fromP ? d2 : o.d2;
  p.dh = fromP ? dh : o.dh;
  p.dv = fromP ? p.dv : o.dv;
  p.colour = fromP ? p.colour : o.colour;
}

// The left neighbour wins when strictly nearer than the cell's own seed and
// not farther than the other row's.
template <class D>
inline void LeftStep(TSeedPick<D>& p, const TOwnPick<D>* own, intptr_t i) {
  const D d2L = p.d2 - 2 * D(p.dh) + 1;
  Choose(p, d2L <= own[i].bound, d2L, p.dh - 1, own[i].pick);
}

template <class D>
inline void RightStep(TSeedPick<D>& p, const TSeedPick<D>* own, intptr_t i) {
  const D d2R = p.d2 + 2 * D(p.dh) + 1;
  Choose(p, d2R < own[i].d2, d2R, p.dh + 1, own[i]);
}

// Runs shorter than this go as one chain.
constexpr int32_t kSplitRun = 32;

// A run is a chain from cell to cell, bound by the latency of each step. It
// goes as two chains at once: the second half starts from a guess (the own
// pick of the cell before it) while the first half runs from the border.
// Where the first chain, arriving, disagrees with the guess, it goes on over
// the second half until its state meets what the second chain wrote there:
// from that cell on both are the same chain. The outcome is the single run's.
template <class D>
void LeftRun(const TSeedPick<D>& border, const TOwnPick<D>* own, TSeedPick<D>* run, int32_t inner) {
  TSeedPick<D> a = border;
  if (inner < kSplitRun) {
    for (int32_t i = 1; i <= inner; ++i) {
      LeftStep(a, own, i);
      run[i] = a;
    }
    return;
  }
  const int32_t mid = 1 + inner / 2;  // the second chain's first cell
  const TSeedPick<D> guess = own[mid - 1].pick;
  TSeedPick<D> b = guess;
  const int32_t n1 = mid - 1, n2 = inner - mid + 1;  // n2 >= n1
  for (int32_t k = 0; k < n1; ++k) {
    LeftStep(a, own, 1 + k);
    LeftStep(b, own, mid + k);
    run[1 + k] = a;
    run[mid + k] = b;
  }
  for (int32_t k = n1; k < n2; ++k) {
    LeftStep(b, own, mid + k);
    run[mid + k] = b;
  }
  if (a == guess) return;
  for (int32_t i = mid; i <= inner; ++i) {
    LeftStep(a, own, i);
    if (a == run[i]) return;
    run[i] = a;
  }
}

template <class D>
void RightRun(const TPlaneRow<D>& row, const TSeedPick<D>* own, int32_t inner) {
  TSeedPick<D> a = row.Get(inner + 1);
  if (inner < kSplitRun) {
    for (int32_t i = inner; i >= 1; --i) {
      RightStep(a, own, i);
      row.Put(i, a);
    }
    return;
  }
  const int32_t mid = inner / 2 + 1;  // the first chain's last cell
  const TSeedPick<D> guess = own[mid];
  TSeedPick<D> b = guess;
  const int32_t n1 = inner - mid + 1, n2 = mid - 1;  // n1 >= n2
  for (int32_t k = 0; k < n2; ++k) {
    RightStep(a, own, inner - k);
    RightStep(b, own, mid - 1 - k);
    row.Put(inner - k, a);
    row.Put(mid - 1 - k, b);
  }
  for (int32_t k = n2; k < n1; ++k) {
    RightStep(a, own, inner - k);
    row.Put(inner - k, a);
  }
  if (a == guess) return;
  for (int32_t i = mid - 1; i >= 1; --i) {
    RightStep(a, own, i);
    if (a == row.Get(i)) return;
    row.Put(i, a);
  }
}

template <class D>
class TPlanarGrid {
 public:
  TPlanarGrid(TLocalColourScratch& s, TLocalColourPlanes<D>& p, const XRect& g)
      : fS(s), fP(p), fG(g), fWidth(g.Width()) {
    const size_t n = size_t(g.Width()) * size_t(g.Height());
    // Cells without a seed are taken over by the first sweep before their
    // vector or colour is read; only their distance must say none.
    p.d2.assign(n, std::numeric_limits<D>::max());
    p.dv.resize(n);
    p.dh.resize(n);
    p.colour.resize(n);
    p.own.resize(size_t(fWidth));
    p.run.resize(size_t(fWidth));
  }

  intptr_t Index(int32_t v, int32_t h) const { return intptr_t(v - fG.top) * fWidth + intptr_t(h - fG.left); }

  void Take(const TKeepDropSeed& seed, int32_t v, int32_t h) {
    const size_t i = size_t(Index(v, h));
    fP.dv[i] = seed.v - v;
    fP.dh[i] = seed.h - h;
    fP.d2[i] = D(Squared(int64_t(seed.v) - v) + Squared(int64_t(seed.h) - h));
    std::memcpy(&fP.colour[i], seed.colour, sizeof(uint64_t));
    fPlaced |= fP.colour[i];
  }

  void FillBorders(const TKeepDropSeeds& seeds) {
    const XRect& g = fG;
    for (int32_t x : {g.left, g.right - 1}) {
      NearestPerLine(seeds.byRow, true, x, fS.candidates);
      BuildEnvelope(fS.candidates, true, x, fS.envelope);
      LookUpEnvelope(fS.envelope, g.top, g.bottom, fS.nearest);
      for (int32_t v = g.top; v < g.bottom; ++v)
        if (const TKeepDropSeed* s = fS.nearest[size_t(v - g.top)]) Take(*s, v, x);
    }
    for (int32_t y : {g.top, g.bottom - 1}) {
      NearestPerLine(seeds.byColumn, false, y, fS.candidates);
      BuildEnvelope(fS.candidates, false, y, fS.envelope);
      LookUpEnvelope(fS.envelope, g.left, g.right, fS.nearest);
      for (int32_t h = g.left; h < g.right; ++h)
        if (const TKeepDropSeed* s = fS.nearest[size_t(h - g.left)]) Take(*s, y, h);
    }
  }

  void PlaceSeedsInside(const TKeepDropSeeds& seeds) {
    const XRect& g = fG;
    const std::vector<TKeepDropSeed>& byColumn = seeds.byColumn;
    auto first = std::lower_bound(byColumn.begin(), byColumn.end(), g.left,
                                  [](const TKeepDropSeed& s, int32_t h) { return s.h < h; });
    for (auto s = first; s != byColumn.end() && s->h < g.right; ++s)
      if (g.top <= s->v && s->v < g.bottom) Take(*s, s->v, s->h);
  }

  // The bits of every colour placed so far, or'ed.
  uint64_t ColoursPlaced() const { return fPlaced; }

  // `done` gets each row once the sweeps no longer read it: the backward
  // pass reads the row below the one it sweeps, and nothing after it.
  template <class Done>
  void Sweep(Done done) {
    const XRect& g = fG;
    if (g.Width() < 3 || g.Height() < 3 || fP.d2.front() == std::numeric_limits<D>::max()) {
      for (int32_t v = g.bottom - 1; v >= g.top; --v) done(v);
      return;
    }
    const int32_t inner = g.Width() - 2;
    for (int32_t v = g.top + 1; v <= g.bottom - 2; ++v) SweepRow(Index(v, g.left), -fWidth, -1, inner);
    for (int32_t v = g.bottom - 2; v >= g.top + 1; --v) {
      SweepRow(Index(v, g.left), fWidth, 1, inner);
      done(v + 1);
    }
    done(g.top + 1);
    done(g.top);
  }

 private:
  // One row of a sweep: the other row (`other` cells away, its vector moved
  // by ddv) against each cell's own seed into the own row, then the run from
  // the left into the run row, then the run from the right into the grid.
  void SweepRow(intptr_t at, intptr_t other, int32_t ddv, int32_t inner) {
    const TPlaneRow<D> row{fP.d2.data() + at, fP.dv.data() + at, fP.dh.data() + at, fP.colour.data() + at};
    PickOther(row, fP.own.data(), other, ddv, inner);
    LeftRun(row.Get(0), fP.own.data(), fP.run.data(), inner);
    RightRun(row, fP.run.data(), inner);
  }

  static void PickOther(const TPlaneRow<D>& row, TOwnPick<D>* __restrict own, intptr_t other, int32_t ddv,
                        int32_t inner) {
    const D* __restrict d2 = row.d2;
    const int32_t* __restrict dv = row.dv;
    const int32_t* __restrict dh = row.dh;
    const uint64_t* __restrict colour = row.colour;
    const D twice = 2 * D(ddv);
    for (int32_t i = 1; i <= inner; ++i) {
      const D mine = d2[i];
      // The other row is complete, so every one of its cells has a seed.
      const D d2O = d2[i + other] + twice * D(dv[i + other]) + 1;
      const bool fromOther = d2O < mine;
      const int32_t dvO = dv[i + other] + ddv, dvMine = dv[i];
      const int32_t dhO = dh[i + other], dhMine = dh[i];
      const uint64_t colourO = colour[i + other], colourMine = colour[i];
      TOwnPick<D>& o = own[i];
      o.bound = fromOther ? d2O : mine - 1;
      o.pick.d2 = fromOther ? d2O : mine;
      o.pick.dv = fromOther ? dvO : dvMine;
      o.pick.dh = fromOther ? dhO : dhMine;
      o.pick.colour = fromOther ? colourO : colourMine;
    }
  }

  TLocalColourScratch& fS;
  TLocalColourPlanes<D>& fP;
  XRect fG;
  intptr_t fWidth;
  uint64_t fPlaced = 0;
};

// Whether every squared distance the grid's sweeps meet, between a cell of
// the grid (or one beside it) and a seed, fits 32 bits with room to spare.
bool DistancesFitNarrow(const TKeepDropSeeds& seeds, const XRect& g) {
  const int64_t top = std::min<int64_t>(g.top, seeds.byRow.front().v);
  const int64_t bottom = std::max<int64_t>(g.bottom, int64_t(seeds.byRow.back().v) + 1);
  const int64_t left = std::min<int64_t>(g.left, seeds.byColumn.front().h);
  const int64_t right = std::max<int64_t>(g.right, int64_t(seeds.byColumn.back().h) + 1);
  const int64_t spanV = bottom - top + 2, spanH = right - left + 2;
  return Squared(spanV) + Squared(spanH) < int64_t(INT32_MAX) / 2;
}

// A packed colour's samples into or out of a window's sums.
template <int32_t kC, class Sum>
inline void AddPacked(Sum* sums, uint64_t c, int32_t channels) {
  for (int32_t k = 0; k < (kC ? kC : channels); ++k) sums[k] += Sum((c >> (16 * k)) & 0xFFFF);
}
template <int32_t kC, class Sum>
inline void RemovePacked(Sum* sums, uint64_t c, int32_t channels) {
  for (int32_t k = 0; k < (kC ? kC : channels); ++k) sums[k] -= Sum((c >> (16 * k)) & 0xFFFF);
}

// RunWindow's steps over the planes: the window opened at a first position,
// then moved to the next, its radius one step toward the position's target.
template <int32_t kC, class Sum, class D>
inline void OpenWindow(Sum* sums, int32_t& r, D d2, const uint64_t* at, intptr_t step, int32_t channels) {
  for (int32_t k = 0; k < 4; ++k) sums[k] = 0;
  r = TargetRadius(d2);
  for (intptr_t k = -r; k <= r; ++k) AddPacked<kC>(sums, at[k * step], channels);
}
template <int32_t kC, class Sum, class D>
inline void MoveWindow(Sum* sums, int32_t& r, D d2, const uint64_t* at, intptr_t step, int32_t channels) {
  if (4 * D(r) * D(r) > d2) {
    RemovePacked<kC>(sums, at[(-1 - intptr_t(r)) * step], channels);
    RemovePacked<kC>(sums, at[-intptr_t(r) * step], channels);
    --r;
  } else if (r != kMaxBoxRadius && 4 * D(r + 1) * D(r + 1) <= d2) {
    AddPacked<kC>(sums, at[intptr_t(r) * step], channels);
    AddPacked<kC>(sums, at[(intptr_t(r) + 1) * step], channels);
    ++r;
  } else {
    AddPacked<kC>(sums, at[intptr_t(r) * step], channels);
    RemovePacked<kC>(sums, at[(-1 - intptr_t(r)) * step], channels);
  }
}

// One grid row averaged over the tile's columns, its means packed back in
// place of the colours (the unused channels kept).
template <class Sample, int32_t kC, class D>
void AverageRow(TLocalColourScratch& s, TLocalColourPlanes<D>& p, const XRect& g, const XRect& t, int32_t v,
                int32_t channels) {
  using Sum = TSum<Sample>;
  const int32_t n = t.Width();
  const int32_t used = kC ? kC : channels;
  const uint64_t keptBits = used >= 4 ? 0 : ~uint64_t(0) << (16 * used);
  uint64_t* means = s.rowMeans.data();
  const intptr_t row = intptr_t(v - g.top) * g.Width() + intptr_t(t.left - g.left);
  const D* d2 = p.d2.data() + row;
  uint64_t* colour = p.colour.data() + row;
  Sum sums[4];
  int32_t r = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i == 0) OpenWindow<kC>(sums, r, d2[0], colour, 1, channels);
    else MoveWindow<kC>(sums, r, d2[i], colour + i, 1, channels);
    uint64_t packed = colour[i] & keptBits;
    for (int32_t k = 0; k < used; ++k) packed |= (uint64_t(uint16_t(WindowMean(sums[k], r))) << (16 * k));
    means[i] = packed;
  }
  std::memcpy(colour, means, size_t(n) * sizeof(uint64_t));
}

// Every tile column at once, a row at a time, into the map.
template <class Sample, int32_t kC, class D>
void AverageColumns(TLocalColourScratch& s, TLocalColourPlanes<D>& p, const XRect& g, const XRect& t, Sample* out,
                    intptr_t rowStep, intptr_t columnStep, int32_t channels) {
  const intptr_t width = g.Width();
  const int32_t n = t.Width();
  const int32_t used = kC ? kC : channels;
  const int32_t m = t.Height();
  // The columns' sums as 64 bits at both depths: the same values, as no
  // window sum comes near 32 bits.
  std::vector<int64_t>& columnSums = s.columnSums;
  std::vector<int32_t>& radii = s.radii;
  columnSums.resize(size_t(n) * 4);
  radii.resize(size_t(n));
  const intptr_t first = intptr_t(t.top - g.top) * width + intptr_t(t.left - g.left);
  for (int32_t i = 0; i < m; ++i) {
    const intptr_t row = first + intptr_t(i) * width;
    Sample* o = out + intptr_t(i) * rowStep;
    for (int32_t j = 0; j < n; ++j) {
      int64_t* sums = &columnSums[size_t(j) * 4];
      const uint64_t* at = p.colour.data() + row + j;
      if (i == 0) OpenWindow<kC>(sums, radii[size_t(j)], p.d2[size_t(row + j)], at, width, channels);
      else MoveWindow<kC>(sums, radii[size_t(j)], p.d2[size_t(row + j)], at, width, channels);
      for (int32_t k = 0; k < used; ++k) o[intptr_t(j) * columnStep + k] = Sample(WindowMean(sums[k], radii[size_t(j)]));
    }
  }
}

// The window's radius moved one step toward the position's target, its sums
// changed by the cells that join and leave (`at` the position's cell).
template <class Sum, class D>
inline void MovePacked(Sum& sums, int32_t& r, D d2, const uint64_t* at, intptr_t step) {
  if (4 * D(r) * D(r) > d2) {
    sums -= at[(-1 - intptr_t(r)) * step] + at[-intptr_t(r) * step];
    --r;
  } else if (r != kMaxBoxRadius && 4 * D(r + 1) * D(r + 1) <= d2) {
    sums += at[intptr_t(r) * step] + at[(intptr_t(r) + 1) * step];
    ++r;
  } else {
    sums += at[intptr_t(r) * step];
    sums -= at[(-1 - intptr_t(r)) * step];
  }
}

// Whether the used channels of all colours (`any`: their bits or'ed) lie
// below 256: then a window's sums (at most 129 cells) fit 16 bits, and the
// four channels are summed at once in one 64-bit word. A carry or borrow
// only moves up, into channels no output reads.
bool ColoursFitPackedSums(uint64_t any, int32_t used) {
  const uint64_t high = used >= 4 ? 0xFF00FF00FF00FF00u : ((uint64_t(1) << (16 * used)) - 1) & 0xFF00FF00FF00FF00u;
  return (any & high) == 0;
}

inline uint64_t PackedMean(uint64_t sums, int32_t k, int32_t r) {
  return uint64_t(WindowMean(int64_t((sums >> (16 * k)) & 0xFFFF), r));
}

// AverageRow with the packed sums.
template <int32_t kC, class D>
void AverageRowPacked(TLocalColourScratch& s, TLocalColourPlanes<D>& p, const XRect& g, const XRect& t, int32_t v,
                      int32_t channels) {
  const int32_t n = t.Width();
  const int32_t used = kC ? kC : channels;
  uint64_t* means = s.rowMeans.data();
  const intptr_t row = intptr_t(v - g.top) * g.Width() + intptr_t(t.left - g.left);
  const D* d2 = p.d2.data() + row;
  uint64_t* colour = p.colour.data() + row;
  uint64_t sums = 0;
  int32_t r = TargetRadius(d2[0]);
  for (intptr_t k = -r; k <= r; ++k) sums += colour[k];
  for (int32_t i = 0; i < n; ++i) {
    if (i != 0) MovePacked(sums, r, d2[i], colour + i, 1);
    uint64_t packed = 0;
    for (int32_t k = 0; k < used; ++k) packed |= PackedMean(sums, k, r) << (16 * k);
    means[i] = packed;
  }
  std::memcpy(colour, means, size_t(n) * sizeof(uint64_t));
}

// AverageColumns with the packed sums.
template <class Sample, int32_t kC, class D>
void AverageColumnsPacked(TLocalColourScratch& s, TLocalColourPlanes<D>& p, const XRect& g, const XRect& t,
                          Sample* out, intptr_t rowStep, intptr_t columnStep, int32_t channels) {
  const intptr_t width = g.Width();
  const int32_t n = t.Width();
  const int32_t used = kC ? kC : channels;
  const int32_t m = t.Height();
  std::vector<int64_t>& columnSums = s.columnSums;
  std::vector<int32_t>& radii = s.radii;
  columnSums.resize(size_t(n));
  radii.resize(size_t(n));
  uint64_t* sums = reinterpret_cast<uint64_t*>(columnSums.data());
  const intptr_t first = intptr_t(t.top - g.top) * width + intptr_t(t.left - g.left);
  for (int32_t j = 0; j < n; ++j) {
    const uint64_t* at = p.colour.data() + first + j;
    int32_t& r = radii[size_t(j)];
    r = TargetRadius(p.d2[size_t(first + j)]);
    sums[j] = 0;
    for (intptr_t k = -r; k <= r; ++k) sums[j] += at[k * width];
  }
  for (int32_t i = 0; i < m; ++i) {
    const intptr_t row = first + intptr_t(i) * width;
    const D* d2 = p.d2.data() + row;
    const uint64_t* colour = p.colour.data() + row;
    Sample* o = out + intptr_t(i) * rowStep;
    for (int32_t j = 0; j < n; ++j) {
      int32_t& r = radii[size_t(j)];
      if (i != 0) MovePacked(sums[j], r, d2[j], colour + j, width);
      for (int32_t k = 0; k < used; ++k) o[intptr_t(j) * columnStep + k] = Sample(PackedMean(sums[j], k, r));
    }
  }
}

// The grid swept, each row averaged as soon as the sweeps are done with it
// (while it is still in the cache), then the columns.
template <class D, class Sample>
void SpreadTile(const TKeepDropSeeds& seeds, const XRect& g, const XRect& t, TLocalColourScratch& scratch,
                TLocalColourPlanes<D>& planes, Sample* data, const VPixelLock& lock, int32_t used) {
  TPlanarGrid<D> grid(scratch, planes, g);
  grid.FillBorders(seeds);
  grid.PlaceSeedsInside(seeds);
  scratch.rowMeans.resize(size_t(t.Width()));
  // The sweeps only copy colours, so those placed are all the grid will hold.
  const bool packed = ColoursFitPackedSums(grid.ColoursPlaced(), used);
  WithWindowChannels(used, [&](auto c) {
    constexpr int32_t kC = decltype(c)::value;
    if (packed) {
      grid.Sweep([&](int32_t v) { AverageRowPacked<kC>(scratch, planes, g, t, v, used); });
      AverageColumnsPacked<Sample, kC>(scratch, planes, g, t, data, lock.rowStep, lock.columnStep, used);
    } else {
      grid.Sweep([&](int32_t v) { AverageRow<Sample, kC>(scratch, planes, g, t, v, used); });
      AverageColumns<Sample, kC>(scratch, planes, g, t, data, lock.rowStep, lock.columnStep, used);
    }
  });
}

template <class Buffer>
std::unique_ptr<Buffer> TileMap(const TKeepDropSeeds& seeds, const VRect& tile, int32_t channels,
                                TLocalColourScratch& scratch) {
  using Sample = typename Buffer::Sample;
  const XRect t = tile;
  const int32_t m = kLocalColourMargin;
  const XRect g{t.top - m, t.left - m, t.bottom + m, t.right + m};
  auto map = std::make_unique<Buffer>(t, channels);
  if (t.IsEmpty()) return map;
  const int32_t used = std::clamp(channels, 0, 4);
  const VPixelLock& lock = map->Lock();
  Sample* data = map->Data();
  if (seeds.byColumn.empty() || used == 0) {
    // No seed: every window averages zeros. No channel: nothing to write.
    if (used != 0)
      for (int32_t v = 0; v < t.Height(); ++v)
        for (int32_t h = 0; h < t.Width(); ++h)
          for (int32_t c = 0; c < used; ++c) data[intptr_t(v) * lock.rowStep + intptr_t(h) * lock.columnStep + c] = 0;
    return map;
  }
  if (DistancesFitNarrow(seeds, g)) SpreadTile(seeds, g, t, scratch, scratch.narrow, data, lock, used);
  else SpreadTile(seeds, g, t, scratch, scratch.wide, data, lock, used);
  return map;
}

bool Contains(const VRect& outer, const VRect& inner) {
  return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
         outer.bottom >= inner.bottom;
}

// The tile size is asked only when the cache misses.
template <class Buffer, class TileSizeOf>
std::unique_ptr<Buffer> LocalMap(const VRect& rect, TKeepDropArea& area, TileSizeOf tileSizeOf,
                                 int32_t channels, std::deque<std::unique_ptr<Buffer>>& cache) {
  if (!area.HasSeeds() || IsEmptyRect(rect)) return nullptr;
  const Buffer* found = nullptr;
  for (const std::unique_ptr<Buffer>& map : cache)
    if (Contains(map->Bounds(), rect)) {
      found = map.get();
      break;
    }
  if (!found) {
    const VPoint tileSize = tileSizeOf();
    if (tileSize.v <= 0 || tileSize.h <= 0) throw std::invalid_argument("tile size not positive");
    const int32_t top = rect.top - rect.top % tileSize.v;
    const int32_t left = rect.left - rect.left % tileSize.h;
    const VRect tile{top, left, top + tileSize.v, left + tileSize.h};
    // A rectangle across tiles would be copied from past the map's rows.
    if (!Contains(tile, rect)) throw std::invalid_argument("a local colour map is asked across tiles");
    cache.push_front(TileMap<Buffer>(area.Seeds(), tile, channels, area.MapScratch()));
    if (cache.size() > kMapCacheSize) cache.pop_back();
    found = cache.front().get();
  }
  const XRect r = rect;
  auto result = std::make_unique<Buffer>(r, channels);
  const VPixelLock& from = found->Lock();
  const size_t rowSamples = size_t(r.Width()) * size_t(channels);
  for (int32_t v = r.top; v < r.bottom; ++v)
    std::memcpy(result->Data() + intptr_t(v - r.top) * result->Lock().rowStep,
                found->Data() + intptr_t(v - found->Bounds().top) * from.rowStep +
                    intptr_t(r.left - found->Bounds().left) * from.columnStep,
                rowSamples * sizeof(typename Buffer::Sample));
  return result;
}

VPoint MaskTileSize() { return TReadOutOpacityHostImage().TileSize(); }

}  // namespace

std::unique_ptr<TRasterBuffer> MakeTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                 int32_t channels, TLocalColourScratch& scratch) {
  return TileMap<TRasterBuffer>(seeds, tile, channels, scratch);
}

std::unique_ptr<TSRasterBuffer> MakeSTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                   int32_t channels, TLocalColourScratch& scratch) {
  return TileMap<TSRasterBuffer>(seeds, tile, channels, scratch);
}

std::unique_ptr<TRasterBuffer> MakeTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                 int32_t channels) {
  TLocalColourScratch scratch;
  return TileMap<TRasterBuffer>(seeds, tile, channels, scratch);
}

std::unique_ptr<TSRasterBuffer> MakeSTileColourMap(const TKeepDropSeeds& seeds, const VRect& tile,
                                                   int32_t channels) {
  TLocalColourScratch scratch;
  return TileMap<TSRasterBuffer>(seeds, tile, channels, scratch);
}

std::unique_ptr<TRasterBuffer> MakeLocalColourMap(const VRect& rect, TKeepDropArea& area,
                                                  const VPoint& tileSize, int32_t channels) {
  return LocalMap(rect, area, [&] { return tileSize; }, channels, area.MapCache8());
}

std::unique_ptr<TSRasterBuffer> MakeSLocalColourMap(const VRect& rect, TKeepDropArea& area,
                                                    const VPoint& tileSize, int32_t channels) {
  return LocalMap(rect, area, [&] { return tileSize; }, channels, area.MapCache16());
}

std::unique_ptr<TRasterBuffer> MakeLocalColourMap(const VRect& rect, TKeepDropArea& area) {
  return LocalMap(rect, area, &MaskTileSize, DocumentChannelCount, area.MapCache8());
}

std::unique_ptr<TSRasterBuffer> MakeSLocalColourMap(const VRect& rect, TKeepDropArea& area) {
  if (!Is16Bit()) return nullptr;
  return LocalMap(rect, area, &MaskTileSize, DocumentChannelCount, area.MapCache16());
}
