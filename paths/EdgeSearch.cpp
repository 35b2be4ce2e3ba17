/*
 * Finds the cheapest lattice path between two points with a bucketed shortest-path search and
 * refines it to sub-pixel positions. SetUpEdgeSearch must run first: it sizes the box, copies the
 * colours and queues the start. FindEdgePath then pops nodes in order of cost and relaxes their
 * eight neighbours until the end is settled, and walks back along the direction codes. The state
 * map links these steps: a point's byte says that it is unreached, which bucket queues it, or
 * which way its predecessor lies.
 */
#include "paths/EdgeSearch.h"

#include "core/image/AreaTransfer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// SetUpEdgeSearch copies these into the search, so a later change leaves a search already set up
// as it was.
TEdgeCostCeilings gCeilings{10000, 14142};

constexpr size_t kNodeChunk = 4096;

// The order the neighbours are relaxed in, with the cost rule of each.
constexpr uint8_t kRelaxOrder[8] = {248, 254, 250, 252, 247, 255, 249, 253};

int32_t Clamp(int32_t x, int32_t lo, int32_t hi) { return x < lo ? lo : x > hi ? hi : x; }

// A box side that the grown colour copy can still address in 32 bits.
bool FitsBox(int64_t x) { return x > int64_t(INT32_MIN) + 2 && x < int64_t(INT32_MAX) - 2; }

// Pixel (v - 1, h - 1) of a point relative to the box: the copy starts one
// pixel before the box.
const uint8_t* PixelsAt(const TEdgeSearch& s, int32_t v, int32_t h) {
  // Row v of the copy is box row v - 1, so the four pixels around the point sit at offsets 0,
  // columnStep, rowStep and their sum.
  return s.colour.Bytes() + ptrdiff_t(v) * s.colour.rowStep + ptrdiff_t(h) * s.colour.columnStep;
}

VPoint Minus(VPoint a, VPoint b) { return VPoint{a.v - b.v, a.h - b.h}; }

TTracePoint LatticeTracePoint(VPoint doc, double ov, double oh) {
  return TTracePoint{doc.v, doc.h, double(doc.h) + oh, double(doc.v) + ov};
}

// The mend for a queue that runs dry before the end is settled: the
// straight 8-connected run from e to the start, both ends left out.
void AppendStraightRun(const TEdgeSearch& s, std::vector<TTracePoint>& list, VPoint e) {
  const VPoint startDoc{s.start.v + s.box.top, s.start.h + s.box.left};
  VPoint p = e;
  // From (0, 0) to a start at (2, 5) this adds (1, 1), (2, 2), (2, 3) and (2, 4). If e is the
  // start, it returns at once and adds nothing.
  for (;;) {
    const int32_t sv = (startDoc.v > p.v) - (startDoc.v < p.v);
    const int32_t sh = (startDoc.h > p.h) - (startDoc.h < p.h);
    p.v += sv;
    p.h += sh;
    if (p == startDoc) return;
    list.push_back(LatticeTracePoint(p, 0, 0));
  }
}

// The strengths of a new node with the channel count known at compile
// time and the point's own two measures read in one pass: the same sums as
// StraightStrength and DiagonalStrength, made for every point the search
// reaches.
template <int32_t N>
void Measures(const TEdgeSearch& s, int32_t v, int32_t h, int32_t& e1, int32_t& e2) {
  const uint8_t* a = PixelsAt(s, v, h);
  const int32_t col = s.colour.columnStep, row = s.colour.rowStep;
  e1 = 0;
  e2 = 0;
  for (int32_t c = 0; c < N; ++c) {
    const int32_t pa = a[c], pb = a[col + c], pc = a[row + c], pe = a[row + col + c];
    // One channel with 0 in the left column and 100 in the right gives e1 = 100 x 100 = 10000 and
    // e2 = 10000 - 10000 = 0.
    e1 += (pe - pa) * (pb - pc);
    e2 += (pc - pb) * (pc - pb) - (pe - pa) * (pe - pa);
  }
}

// Must give the same sum as EdgeMeasure1: the search ranks points with this one, while ClassOffset
// refines the path with the other.
template <int32_t N>
int32_t Measure1(const TEdgeSearch& s, int32_t v, int32_t h) {
  const uint8_t* a = PixelsAt(s, v, h);
  const int32_t col = s.colour.columnStep, row = s.colour.rowStep;
  int32_t sum = 0;
  for (int32_t c = 0; c < N; ++c) sum += (a[row + col + c] - a[c]) * (a[col + c] - a[row + c]);
  return sum;
}

template <int32_t N>
int32_t Measure2(const TEdgeSearch& s, int32_t v, int32_t h) {
  const uint8_t* a = PixelsAt(s, v, h);
  const int32_t col = s.colour.columnStep, row = s.colour.rowStep;
  int32_t sum = 0;
  for (int32_t c = 0; c < N; ++c) {
    const int32_t cb = a[row + c] - a[col + c], ea = a[row + col + c] - a[c];
    sum += cb * cb - ea * ea;
  }
  return sum;
}

template <int32_t N>
void MakeStrengthsOf(const TEdgeSearch& s, TLiveWireNode& node) {
  const int32_t v = node.v, h = node.h;
  int32_t e1, e2;
  Measures<N>(s, v, h, e1, e2);
  // One comparison allows equality and the other does not, so of two equal neighbouring peaks only
  // the right one keeps its strength, or the lower one for a horizontal edge.
  if (e1 >= 0)
    node.straight = Measure1<N>(s, v, h - 1) <= e1 && Measure1<N>(s, v, h + 1) < e1 ? e1 : 0;
  else
    node.straight = Measure1<N>(s, v - 1, h) >= e1 && Measure1<N>(s, v + 1, h) > e1 ? e1 : 0;
  int32_t d0 = 0;
  // The comparison runs across the edge: a falling edge is compared with its up-right and
  // down-left neighbours, a rising one with up-left and down-right.
  if (e2 >= 0) {
    if (Measure2<N>(s, v - 1, h + 1) <= e2 && Measure2<N>(s, v + 1, h - 1) < e2) d0 = e2;
  } else if (Measure2<N>(s, v - 1, h - 1) >= e2 && Measure2<N>(s, v + 1, h + 1) > e2) {
    d0 = e2;
  }
  node.diagonal = ScaleDiagonalStrength(d0);
}

void MakeStrengths(const TEdgeSearch& s, TLiveWireNode& node) {
  // SetUpEdgeSearch clamps channels to 1..4, so the searches it prepares take one of the
  // fixed-count versions.
  switch (s.channels) {
    case 1:
      return MakeStrengthsOf<1>(s, node);
    case 2:
      return MakeStrengthsOf<2>(s, node);
    case 3:
      return MakeStrengthsOf<3>(s, node);
    case 4:
      return MakeStrengthsOf<4>(s, node);
    default:
      node.straight = StraightStrength(s, node.v, node.h);
      node.diagonal = DiagonalStrength(s, node.v, node.h);
  }
}

constexpr uint32_t kNoHead = UINT32_MAX;

// The node must be in this bucket, as the loop does not test for the list's end. State keeps the
// old bucket until InsertEdgeNode writes the new one.
void Unlink(TEdgeSearch& s, int32_t bucket, TLiveWireNode* node) {
  TLiveWireNode** link = &s.buckets[bucket];
  while (*link != node) link = &(*link)->next;
  *link = node->next;
  node->next = nullptr;
  s.headCost[bucket] = s.buckets[bucket] ? s.buckets[bucket]->cost : kNoHead;
}

// Clears only the links; the nodes themselves stay owned by the pool's chunks.
void EmptyBuckets(TEdgeSearch& s) {
  std::fill(std::begin(s.buckets), std::end(s.buckets), nullptr);
  std::fill(std::begin(s.headCost), std::end(s.headCost), kNoHead);
}

TLiveWireNode* FindQueued(const TEdgeSearch& s, int32_t bucket, VPoint p) {
  for (TLiveWireNode* n = s.buckets[bucket]; n; n = n->next)
    if (n->v == p.v && n->h == p.h) return n;
  return nullptr;
}

void Relax(TEdgeSearch& s, const TLiveWireNode& node, uint8_t code) {
  const VPoint step = EdgeDirectionStep(code);
  // The code describes the step from q back to node, so q lies the opposite way: 248 is the step
  // (-1, 0), which puts q one row below node.
  const VPoint q{node.v - step.v, node.h - step.h};
  if (!s.Searchable(q)) return;
  uint8_t& state = s.State(q);
  // A settled point is final: nodes are popped in order of cost, so no later route to it can be
  // cheaper.
  if (state > kEdgeUnreached) return;
  // A point queued once passed the band test: only a new one takes it.
  if (state == kEdgeUnreached && !IsInSearchBand(q, s)) return;
  const TEdgeStepClass kind = EdgeStepClass(code);
  if (state == kEdgeUnreached) {
    TLiveWireNode* n = s.NewNode();
    n->v = q.v;
    n->h = q.h;
    // The strengths must be ready before the cost, which uses those of both nodes. They stay in
    // the node, so a later improvement need not measure again.
    MakeStrengths(s, *n);
    n->cost = node.cost + uint32_t(EdgeStepCost(kind, s.ceilings, node.straight, node.diagonal, n->straight, n->diagonal));
    n->code = code;
    InsertEdgeNode(s, n);
    return;
  }
  // For a queued point the state value is its bucket number, so only that one list has to be
  // searched.
  TLiveWireNode* n = FindQueued(s, state, q);
  if (!n) return;
  const uint32_t cost =
      node.cost + uint32_t(EdgeStepCost(kind, s.ceilings, node.straight, node.diagonal, n->straight, n->diagonal));
  if (cost >= n->cost) return;
  // Unlink before changing the cost: the bucket follows from the old cost, and each list is sorted
  // by cost.
  Unlink(s, state, n);
  n->cost = cost;
  n->code = code;
  InsertEdgeNode(s, n);
}

}  // namespace

// A step and its reverse share a class, since the edge they follow is the same: 248 is (-1, 0) and
// 254 is (1, 0).
TEdgeStepClass EdgeStepClass(uint8_t code) {
  switch (code) {
    case 248:
    case 254:
      return TEdgeStepClass::kVertical;
    case 250:
    case 252:
      return TEdgeStepClass::kHorizontal;
    case 247:
    case 255:
      return TEdgeStepClass::kFalling;
    case 249:
    case 253:
      return TEdgeStepClass::kRising;
    default:
      return TEdgeStepClass::kNone;
  }
}

TEdgeCostCeilings EdgeCostCeilingsFor(int32_t t, int32_t n) {
  const double q = double(Clamp(t, 0, 255)) / 255;
  const double base = double(Clamp(n, 1, 4)) * 65025 * q * q * q * q;
  // The ceilings always stay above the base costs of 12 and 17: t = 0 gives 13 and 18. With t = 51
  // and n = 3, q is 0.2 and base 312.12, giving 325 and 459.
  return TEdgeCostCeilings{int32_t(base + 13), int32_t(std::sqrt(2.0) * base + 18)};
}

void SetEdgeCostCeilings(int32_t t, int32_t n) { gCeilings = EdgeCostCeilingsFor(t, n); }
TEdgeCostCeilings EdgeCostCeilings() { return gCeilings; }

TEdgeSearch::TEdgeSearch() { EmptyBuckets(*this); }

TEdgeSearch::~TEdgeSearch() = default;  // the nodes live in the pool's chunks

// A recycled node keeps its old values except next, so the caller must fill in every other field.
TLiveWireNode* TEdgeSearch::NewNode() {
  if (!fFree) {
    fChunks.push_back(std::make_unique<TLiveWireNode[]>(kNodeChunk));
    TLiveWireNode* chunk = fChunks.back().get();
    for (size_t k = 0; k < kNodeChunk; ++k) chunk[k].next = k + 1 < kNodeChunk ? &chunk[k + 1] : nullptr;
    fFree = chunk;
  }
  TLiveWireNode* n = fFree;
  fFree = n->next;
  n->next = nullptr;
  return n;
}

// The pool counts by whole chunks, whether their nodes are in use or free.
size_t TEdgeSearch::MemoryBytes() const {
  return state.capacity() + colourStorage.capacity() + fChunks.size() * kNodeChunk * sizeof(TLiveWireNode);
}

// The node must already be out of its bucket, because next now links the free list.
void TEdgeSearch::FreeNode(TLiveWireNode* node) {
  node->next = fFree;
  fFree = node;
}

int32_t EdgeMeasure1(const TEdgeSearch& s, int32_t v, int32_t h) {
  const uint8_t* a = PixelsAt(s, v, h);
  const int32_t col = s.colour.columnStep, row = s.colour.rowStep;
  int32_t sum = 0;
  for (int32_t c = 0; c < s.channels; ++c) {
    const int32_t pa = a[c], pb = a[col + c], pc = a[row + c], pe = a[row + col + c];
    sum += (pe - pa) * (pb - pc);
  }
  return sum;
}

int32_t EdgeMeasure2(const TEdgeSearch& s, int32_t v, int32_t h) {
  const uint8_t* a = PixelsAt(s, v, h);
  const int32_t col = s.colour.columnStep, row = s.colour.rowStep;
  int32_t sum = 0;
  for (int32_t c = 0; c < s.channels; ++c) {
    const int32_t pa = a[c], pb = a[col + c], pc = a[row + c], pe = a[row + col + c];
    sum += (pc - pb) * (pc - pb) - (pe - pa) * (pe - pa);
  }
  return sum;
}

// Reads the measures one lattice point away on each side, so v and h must be at least 1 to stay
// inside the colour copy.
int32_t StraightStrength(const TEdgeSearch& s, int32_t v, int32_t h) {
  const int32_t e = EdgeMeasure1(s, v, h);
  if (e >= 0) return EdgeMeasure1(s, v, h - 1) <= e && EdgeMeasure1(s, v, h + 1) < e ? e : 0;
  return EdgeMeasure1(s, v - 1, h) >= e && EdgeMeasure1(s, v + 1, h) > e ? e : 0;
}

int32_t DiagonalStrength(const TEdgeSearch& s, int32_t v, int32_t h) {
  const int32_t e = EdgeMeasure2(s, v, h);
  int32_t d0 = 0;
  if (e >= 0) {
    if (EdgeMeasure2(s, v - 1, h + 1) <= e && EdgeMeasure2(s, v + 1, h - 1) < e) d0 = e;
  } else if (EdgeMeasure2(s, v - 1, h - 1) >= e && EdgeMeasure2(s, v + 1, h + 1) > e) {
    d0 = e;
  }
  // Four channels give at most 4 x 65025 = 260100 in size, so the product with 181 fits in 32
  // bits. For example, 10000 becomes 7070.
  return ScaleDiagonalStrength(d0);
}

int32_t EdgeStepCost(TEdgeStepClass kind, const TEdgeCostCeilings& c, int32_t sp, int32_t dp, int32_t sq,
                     int32_t dq) {
  int32_t ceiling, base, strength;
  switch (kind) {
    case TEdgeStepClass::kVertical:
      ceiling = c.straight, base = kStraightBaseCost, strength = std::min(sp, sq);
      break;
    case TEdgeStepClass::kHorizontal:
      // Horizontal edges have negative strengths, so the sign is turned to make a strong one
      // cheap; a vertical edge then earns no discount here.
      ceiling = c.straight, base = kStraightBaseCost, strength = std::min(-sp, -sq);
      break;
    case TEdgeStepClass::kFalling:
      ceiling = c.diagonal, base = kDiagonalBaseCost, strength = std::min(dp, dq);
      break;
    case TEdgeStepClass::kRising:
      ceiling = c.diagonal, base = kDiagonalBaseCost, strength = std::min(-dp, -dq);
      break;
    default:
      return 0;
  }
  // With ceiling 10000 and base 12, strength 4000 costs 6000 and strength 9995 costs 12 rather
  // than 5. A strength of -3000 would cost 13000 and is cut back to 10000.
  return std::min(ceiling, std::max(base, ceiling - strength));
}

bool IsInSearchBand(VPoint p, const TEdgeSearch& s) {
  const int64_t pv = int64_t(p.v) - s.start.v, ph = int64_t(p.h) - s.start.h;
  if (pv * pv + ph * ph < s.ceilW2) return true;
  // As d is start minus end, adding it turns the offset from the start into the offset from the
  // end.
  const int64_t qv = pv + s.d.v, qh = ph + s.d.h;
  if (qv * qv + qh * qh < s.ceilW2) return true;
  // The projection onto the line, scaled by |d|: 0 at the start and d2 at the end.
  const int64_t dot = -(int64_t(s.d.v) * pv + int64_t(s.d.h) * ph);
  if (dot < 0 || dot >= s.d2) return false;
  const int64_t cross = int64_t(s.d.v) * ph - int64_t(s.d.h) * pv;
  // The cross product is |d| times the distance from the line, which avoids a division. With d =
  // (0, -10) and w = 3 the limit is 30: a point 2 rows off the line gives 20 and is inside, one 3
  // rows off gives 30 and is outside.
  return (cross < 0 ? -cross : cross) < s.ceilDW;
}

void SetUpEdgeSearch(VPoint a, TEdgeSearch& s, IOfflineImage& image, VPoint b, double w) {
  // Written as a negation so that a NaN also becomes 0.
  if (!(w >= 0)) w = 0;
  // A band wider than any document would only exhaust memory.
  if (w > 1e6) throw std::bad_alloc();
  // The margin beyond w keeps band points off the box's outer ring, where neighbouring measures
  // would read outside the copy.
  const int64_t k = int64_t(std::ceil(w + 1));
  const int64_t top = int64_t(std::min(a.v, b.v)) - k, left = int64_t(std::min(a.h, b.h)) - k;
  const int64_t bottom = int64_t(std::max(a.v, b.v)) + k, right = int64_t(std::max(a.h, b.h)) + k;
  if (!FitsBox(top) || !FitsBox(left) || !FitsBox(bottom) || !FitsBox(right)) throw std::bad_alloc();
  const int64_t height = bottom - top, width = right - left;
  const int64_t n = std::clamp(image.channelCount, 1, 4);
  const int64_t copyRow = (width + 2) * n;
  const int64_t points = height * width, copyBytes = (height + 2) * copyRow;
  const int64_t limit = int64_t(std::min<size_t>(s.state.max_size(), size_t(INT32_MAX)));
  // Checked in 64 bits before anything is narrowed or allocated, so the casts below cannot lose
  // digits.
  if (points > limit || copyBytes > limit || copyRow > INT32_MAX) throw std::bad_alloc();

  s.box = XRect(int32_t(top), int32_t(left), int32_t(bottom), int32_t(right));
  s.stride = int32_t(width);
  s.state.assign(size_t(points), kEdgeUnreached);
  s.channels = int32_t(n);
  s.colourStorage.assign(size_t(copyBytes), uint8_t(kEdgeOutsideValue));
  s.colourRect = XRect(s.box.top - 1, s.box.left - 1, s.box.bottom + 1, s.box.right + 1);
  s.colour = VPixelLock{s.colourStorage.data(), int32_t(n), int32_t(copyRow)};
  // With a channel count outside 1..4 the copy stays uniformly at the fill value; the measures are
  // then 0 and each step costs its ceiling.
  if (image.channelCount == n) ReadPaddedArea8(s.colourRect, image, s.colour, kEdgeOutsideValue);

  EmptyBuckets(s);
  s.currentBucket = 0;
  s.currentCost = 0;
  s.start = VPoint{int32_t(a.v - top), int32_t(a.h - left)};
  s.d = VPoint{a.v - b.v, a.h - b.h};
  s.ceilW2 = int64_t(std::ceil(w * w));
  s.d2 = int64_t(s.d.v) * s.d.v + int64_t(s.d.h) * s.d.h;
  s.ceilDW = int64_t(std::ceil(std::sqrt(double(s.d2)) * w));
  s.ceilings = gCeilings;

  // The start is queued last because its strengths need the colour copy and the insertion needs
  // empty buckets and a filled state map. Its code ends the walk back.
  TLiveWireNode* first = s.NewNode();
  first->v = s.start.v;
  first->h = s.start.h;
  first->cost = 0;
  MakeStrengths(s, *first);
  first->code = kEdgeStartCode;
  InsertEdgeNode(s, first);
}

void InsertEdgeNode(TEdgeSearch& s, TLiveWireNode* node) {
  // Costs 246 apart share a bucket: 8, 254 and 500 all go to bucket 8, in that order.
  const int32_t bucket = int32_t(node->cost % uint32_t(kEdgeBucketCount));
  TLiveWireNode** link = &s.buckets[bucket];
  while (*link && (*link)->cost < node->cost) link = &(*link)->next;
  node->next = *link;
  *link = node;
  s.headCost[bucket] = s.buckets[bucket]->cost;
  // Relax finds a queued node through this value, so it must change with each insertion.
  s.State(VPoint{node->v, node->h}) = uint8_t(bucket);
}

TLiveWireNode* PopEdgeNode(TEdgeSearch& s) {
  // Steps add positive costs, so nothing queued is below currentCost. At cost 300 the scan starts
  // at bucket 54, meets costs 300 to 491, then wraps to 492 to 545; the first head below the
  // horizon of 546 is therefore the cheapest.
  const uint32_t horizon = s.currentCost + uint32_t(kEdgeBucketCount);
  // An empty bucket's head cost is the largest value: below neither the
  // horizon nor the lowest head found, so it is never chosen.
  int32_t chosen = -1;
  uint32_t lowest = kNoHead;
  auto visit = [&](int32_t b) {
    const uint32_t cost = s.headCost[b];
    if (cost < horizon) {
      chosen = b;
      return true;
    }
    // Used when no head lies within the horizon: the scan then covers all buckets and keeps the
    // lowest head.
    if (cost < lowest) {
      lowest = cost;
      chosen = b;
    }
    return false;
  };
  bool found = false;
  for (int32_t b = s.currentBucket; b < kEdgeBucketCount && !found; ++b) found = visit(b);
  for (int32_t b = 0; b < s.currentBucket && !found; ++b) found = visit(b);
  if (chosen < 0) return nullptr;
  TLiveWireNode* node = s.buckets[chosen];
  s.buckets[chosen] = node->next;
  s.headCost[chosen] = node->next ? node->next->cost : kNoHead;
  node->next = nullptr;
  s.currentBucket = chosen;
  s.currentCost = node->cost;
  // Replacing the bucket number with the direction code marks the point as settled.
  s.State(VPoint{node->v, node->h}) = node->code;
  return node;
}

// For 10 with neighbours 8 and 4 the result is 0.5 - 2 / 12 = 0.33, toward the 8; swapping the
// neighbours gives -0.33. ClassOffset calls this only with b < a and c <= a, so neither divisor is
// 0.
double EdgePeakOffset(double a, double b, double c) {
  if (a - c > a - b) return 0.5 - (a - b) / (2 * (a - c));
  return (a - c) / (2 * (a - b)) - 0.5;
}

namespace {

// The offset one step class suggests, with the peak's height m so that two classes can be
// compared; applies is false where the point is no peak.
struct TClassOffset {
  bool applies;
  int32_t m;
  TEdgeOffset offset;
};

TClassOffset ClassOffset(const TEdgeSearch& s, VPoint p, TEdgeStepClass kind) {
  const int32_t v = p.v, h = p.h;
  // m is the measure at p, f and g those on either side across the edge. Signs are turned so that
  // an edge of the class is a positive peak, and positive offsets point toward f.
  int32_t m, f, g;
  switch (kind) {
    case TEdgeStepClass::kVertical:
      m = EdgeMeasure1(s, v, h), f = EdgeMeasure1(s, v, h + 1), g = EdgeMeasure1(s, v, h - 1);
      break;
    case TEdgeStepClass::kHorizontal:
      m = -EdgeMeasure1(s, v, h), f = -EdgeMeasure1(s, v + 1, h), g = -EdgeMeasure1(s, v - 1, h);
      break;
    case TEdgeStepClass::kFalling:
      m = EdgeMeasure2(s, v, h), f = EdgeMeasure2(s, v + 1, h - 1), g = EdgeMeasure2(s, v - 1, h + 1);
      break;
    case TEdgeStepClass::kRising:
      m = -EdgeMeasure2(s, v, h), f = -EdgeMeasure2(s, v + 1, h + 1), g = -EdgeMeasure2(s, v - 1, h - 1);
      break;
    default:
      return TClassOffset{false, 0, {0, 0}};
  }
  // The same tie rule as for the strengths: g may equal m, f may not.
  if (!(f < m && g <= m)) return TClassOffset{false, m, {0, 0}};
  TEdgeOffset o{0, 0};
  switch (kind) {
    case TEdgeStepClass::kVertical:
      o.oh = EdgePeakOffset(m, f, g);
      break;
    case TEdgeStepClass::kHorizontal:
      o.ov = EdgePeakOffset(m, f, g);
      break;
    case TEdgeStepClass::kFalling:
      // A tie puts the peak halfway toward g, where the general formula would give (-0.5, 0.5);
      // this keeps oh just under half a pixel.
      if (g == m) {
        o = TEdgeOffset{-0.5, 0.49999};
      } else {
        const double x = EdgePeakOffset(m, f, g);
        o = TEdgeOffset{x, -x};
      }
      break;
    default: {
      const double x = EdgePeakOffset(m, f, g);
      o = TEdgeOffset{x, x};
    }
  }
  return TClassOffset{true, m, o};
}

}  // namespace

TEdgeOffset EdgeSubPixelOffset(const TEdgeSearch& s, VPoint p, uint8_t incomingCode, uint8_t ownCode) {
  const TClassOffset in = ClassOffset(s, p, EdgeStepClass(incomingCode));
  TEdgeOffset result = in.applies ? in.offset : TEdgeOffset{0, 0};
  // The lowest value lets the point's own class win whenever the incoming one does not apply; on
  // equal peaks the incoming class stays.
  const int32_t m1 = in.applies ? in.m : INT32_MIN;
  if (ownCode != incomingCode) {
    const TClassOffset out = ClassOffset(s, p, EdgeStepClass(ownCode));
    if (out.applies && out.m > m1) result = out.offset;
  }
  return result;
}

void FindEdgePath(TEdgeSearch& s, std::vector<TTracePoint>& list, VPoint e) {
  const VPoint origin{s.box.top, s.box.left};
  const VPoint er = Minus(e, origin);
  if (!s.Searchable(er)) {
    AppendStraightRun(s, list, e);
    return;
  }
  // Values up to 246 mean queued or unreached, so the loop ends once the end point has its
  // direction code.
  while (s.State(er) <= kEdgeUnreached) {
    TLiveWireNode* node = PopEdgeNode(s);
    if (!node) {
      AppendStraightRun(s, list, e);
      return;
    }
    for (uint8_t code : kRelaxOrder) Relax(s, *node, code);
    // Freed only after all eight relaxations, which still read its cost and strengths.
    s.FreeNode(node);
  }
  // Walk back along the codes. Each settled point's code leads one step
  // nearer the start, so the walk ends within the box's point count.
  VPoint p = er;
  uint8_t code = s.State(p);
  for (size_t guard = s.state.size(); guard > 0 && code != kEdgeStartCode && !(p == s.start); --guard) {
    const VPoint step = EdgeDirectionStep(code);
    const VPoint q{p.v + step.v, p.h + step.h};
    if (q == s.start || !s.Searchable(q)) break;
    const uint8_t own = s.State(q);
    if (own <= kEdgeUnreached) break;
    // code is the step that led to q from the end's side and own is the step q takes next, so a
    // bend is refined by the stronger of its two edges.
    const TEdgeOffset o = EdgeSubPixelOffset(s, q, code, own);
    list.push_back(LatticeTracePoint(VPoint{q.v + origin.v, q.h + origin.h}, o.ov, o.oh));
    p = q;
    code = own;
  }
}
