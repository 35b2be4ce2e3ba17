// The live-wire search of the magic pen: the cheapest 8-connected path over
// the lattice of pixel corners between two points, inside a band around the
// straight line between them. A step is cheap where it runs along a strong
// colour edge and costs its ceiling elsewhere; the path found is refined to a
// fraction of a pixel across the edge on the way back.
//
// A lattice point (v, h) is the corner shared by the pixels (v-1, h-1),
// (v-1, h), (v, h-1) and (v, h); in document coordinates it lies at x = h,
// y = v.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"
#include "paths/Path.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kEdgeBucketCount = 246;
// State map values: 0..245 queued (the bucket), 246 unreached, 247..255
// settled (the direction code toward the predecessor).
constexpr uint8_t kEdgeUnreached = 246;
constexpr uint8_t kEdgeStartCode = 251;
constexpr int32_t kStraightBaseCost = 12;
constexpr int32_t kDiagonalBaseCost = 17;
// What the colour copy holds outside the document, in every channel.
constexpr int32_t kEdgeOutsideValue = 128;

// The direction code of the step (dv, dh) from a node to its predecessor:
// 247 + 3 (dv + 1) + (dh + 1).
constexpr uint8_t EdgeDirectionCode(int32_t dv, int32_t dh) {
  return static_cast<uint8_t>(247 + 3 * (dv + 1) + (dh + 1));
}
// The step of a code 247..255, {dv, dh}.
constexpr VPoint EdgeDirectionStep(uint8_t code) {
  return VPoint{(code - 247) / 3 - 1, (code - 247) % 3 - 1};
}

enum class TEdgeStepClass : uint8_t {
  kVertical,    // 248, 254
  kHorizontal,  // 250, 252
  kFalling,     // 247, 255: down-right or up-left
  kRising,      // 249, 253: down-left or up-right
  kNone         // 251, the start
};
TEdgeStepClass EdgeStepClass(uint8_t code);

// The two module-wide step-cost ceilings, straight and diagonal: 10000 and
// 14142 until first set.
struct TEdgeCostCeilings {
  int32_t straight, diagonal;
  friend bool operator==(const TEdgeCostCeilings&, const TEdgeCostCeilings&) = default;
};
// For the edge contrast threshold t (0..144) and the channel count n, with
// q = t / 255: straight = trunc(n 65025 q^4 + 13), diagonal =
// trunc(sqrt(2) n 65025 q^4 + 18). Arguments outside 0..255 and 1..4 are
// taken at the nearer end.
TEdgeCostCeilings EdgeCostCeilingsFor(int32_t t, int32_t n);
void SetEdgeCostCeilings(int32_t t, int32_t n);
TEdgeCostCeilings EdgeCostCeilings();

// A point reached but not yet settled. v and h are relative to the work box.
struct TLiveWireNode {
  int32_t v, h;
  uint32_t cost;
  int32_t straight;  // S: the vertical-edge measure where it peaks across the edge
  int32_t diagonal;  // D: the falling-edge measure where it peaks, times 181/256
  uint8_t code;
  TLiveWireNode* next;
};

// One search: set up, run to one end point, walked back, released.
class TEdgeSearch {
 public:
  TEdgeSearch();
  // Frees the queued nodes, the colour copy and the state map.
  ~TEdgeSearch();
  TEdgeSearch(const TEdgeSearch&) = delete;
  TEdgeSearch& operator=(const TEdgeSearch&) = delete;

  // In document coordinates.
  XRect box;
  // One byte per lattice point of the box, row by row; the stride is the
  // box width.
  std::vector<uint8_t> state;
  int32_t stride = 0;
  // An 8-bit copy of the colour over the box grown by one pixel on every
  // side, so that every measure of a band point reads inside it.
  std::vector<uint8_t> colourStorage;
  XRect colourRect;
  VPixelLock colour{nullptr, 0, 0};
  int32_t channels = 0;
  TLiveWireNode* buckets[kEdgeBucketCount];
  // The cost of each bucket's head (none: the largest value), side by side
  // so that a pop scans one small array rather than 246 scattered nodes.
  uint32_t headCost[kEdgeBucketCount];
  int32_t currentBucket = 0;
  uint32_t currentCost = 0;
  // Relative to the box.
  VPoint start{0, 0};
  // Start minus end.
  VPoint d{0, 0};
  int64_t ceilW2 = 0;   // ceil(w^2)
  int64_t d2 = 0;       // |d|^2
  int64_t ceilDW = 0;   // ceil(|d| w)
  TEdgeCostCeilings ceilings{0, 0};

  uint8_t& State(VPoint p) { return state[size_t(p.v) * size_t(stride) + size_t(p.h)]; }
  uint8_t State(VPoint p) const { return state[size_t(p.v) * size_t(stride) + size_t(p.h)]; }
  // Lattice points whose measures and neighbours' measures read inside the
  // colour copy: the box less its outer ring. Every band point is one.
  bool Searchable(VPoint p) const {
    return p.v >= 1 && p.h >= 1 && p.v < box.Height() - 1 && p.h < box.Width() - 1;
  }

  TLiveWireNode* NewNode();
  void FreeNode(TLiveWireNode* node);
  // The bytes the search holds: the state map, the colour copy and the
  // node pool.
  size_t MemoryBytes() const;

 private:
  std::vector<std::unique_ptr<TLiveWireNode[]>> fChunks;
  TLiveWireNode* fFree = nullptr;
};

// The edge measures of a lattice point relative to the box, summed over the
// channels, with a, b, c, e the pixels up-left, up-right, down-left and
// down-right of it. E1 = sum (e - a)(b - c), positive where the edge runs
// vertically, negative where it runs horizontally; E2 = sum ((c - b)^2 -
// (e - a)^2), positive where it runs down-right, negative where down-left.
int32_t EdgeMeasure1(const TEdgeSearch& search, int32_t v, int32_t h);
int32_t EdgeMeasure2(const TEdgeSearch& search, int32_t v, int32_t h);
// The measures kept only where the point is an extremum across the edge:
// S from E1 (>= the left and above neighbour, > the right and below one),
// D0 from E2 along the other diagonal, D = (D0 x 181) >> 8.
int32_t StraightStrength(const TEdgeSearch& search, int32_t v, int32_t h);
int32_t DiagonalStrength(const TEdgeSearch& search, int32_t v, int32_t h);
// (d0 x 181) >> 8, arithmetic.
constexpr int32_t ScaleDiagonalStrength(int32_t d0) { return (d0 * 181) >> 8; }

// The cost of one step between nodes of strengths (sp, dp) and (sq, dq):
// the ceiling less the weaker of the two strengths of the step's kind,
// never below the base nor above the ceiling.
int32_t EdgeStepCost(TEdgeStepClass kind, const TEdgeCostCeilings& ceilings, int32_t sp, int32_t dp, int32_t sq,
                     int32_t dq);

// Inside the band around the line from the start to the end: within
// sqrt(ceil(w^2)) of either, or between them (a dot product compared
// unsigned) within ceil(|d| w) / |d| of the line. p is relative to the box.
bool IsInSearchBand(VPoint p, const TEdgeSearch& search);

// Fills the search for the start a and the end b (lattice points in
// document coordinates) over the colour image, with band half-width w, and
// queues the start. std::bad_alloc when the box cannot be held.
void SetUpEdgeSearch(VPoint a, TEdgeSearch& search, IOfflineImage& image, VPoint b, double w);
inline void SetUpEdgeSearch(const TTracePoint& a, TEdgeSearch& search, IOfflineImage& image, const TTracePoint& b,
                            double w) {
  SetUpEdgeSearch(VPoint{a.v, a.h}, search, image, VPoint{b.v, b.h}, w);
}

// Runs the search until e (document coordinates) is settled and appends a
// trace point for every lattice point of the cheapest path strictly between
// e and the start, from e's side to the start's. When the queue runs dry
// first (e outside the band), the path is the straight 8-connected run from
// e to the start, diagonal steps first.
void FindEdgePath(TEdgeSearch& search, std::vector<TTracePoint>& list, VPoint e);
inline void FindEdgePath(TEdgeSearch& search, std::vector<TTracePoint>& list, const TTracePoint& e) {
  FindEdgePath(search, list, VPoint{e.v, e.h});
}

// The queue: a node of cost c goes into bucket c mod 246 before the first
// node costing at least c; the pop takes the first head within 246 of the
// current cost scanning from the current bucket, else the lowest head. The
// pop gives null on an empty queue.
void InsertEdgeNode(TEdgeSearch& search, TLiveWireNode* node);
TLiveWireNode* PopEdgeNode(TEdgeSearch& search);

// The refined position of a peak m between neighbours b (toward which the
// result is positive) and c: in -0.5..0.5.
double EdgePeakOffset(double a, double b, double c);

// The sub-pixel offset {ov, oh} at path point p (relative to the box), from
// the class of the step that entered it from e's side and, when the codes
// differ, the class of its own step; none applies gives (0, 0).
struct TEdgeOffset {
  double ov, oh;
};
TEdgeOffset EdgeSubPixelOffset(const TEdgeSearch& search, VPoint p, uint8_t incomingCode, uint8_t ownCode);
