#include "paths/ContourTracer.h"

#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

double TraceThreshold(double tolerance) {
  const double f = tolerance * (1024.0 / 3.0);
  return f * f;
}

TCrossingList::TCrossingList(int32_t left, int32_t width, int32_t level, double tolerance)
    : fLeft(left), fWidth(width), fLevel(level), fThreshold(TraceThreshold(tolerance)) {}

TCrossingList::~TCrossingList() {
  while (!fEnds.empty()) Remove(fEnds.begin());
}

TCrossingList::TEnds::iterator TCrossingList::Remove(TEnds::iterator end) {
  if (end->partner)
    end->partner->partner = nullptr;
  else
    delete end->chain;
  return fEnds.erase(end);
}

namespace {

using TEndIterator = TCrossingList::TEnds::iterator;

// Keeps the pending point only where leaving it out would let the outline
// stray from the traced crossings by more than the tolerance.
void AddPoint(TChainEnd& end, const TContourPoint& n, bool atBack, double threshold) {
  const TContourPoint& p = end.pending;
  const TContourPoint& q = end.anchor;
  end.area += double(n.h - p.h) * double(n.v - q.v) - double(n.v - p.v) * double(n.h - q.h);
  const double dh = double(n.h - q.h);
  const double dv = double(n.v - q.v);
  if (end.area * end.area > (dh * dh + dv * dv) * threshold) {
    if (atBack)
      end.chain->points.push_back(p);
    else
      end.chain->points.push_front(p);
    end.anchor = p;
    end.area = 0;
  }
  end.pending = n;
}

// The level crossing between two samples a and b, x the position of b; the
// crossing lies between x - 256 and x. Both divisions truncate toward zero.
inline int32_t Crossing(int32_t x, int32_t a, int32_t b, int32_t level) {
  return x - ((b - level) * kContourScale + (b - a) / 2) / (b - a);
}

class TBand {
 public:
  TBand(const uint8_t* upper, const uint8_t* lower, int32_t y, TCrossingList& list,
        TContourSet& result)
      : fUpper(upper), fLower(lower), fY(y), fList(list), fResult(result),
        fLevel(list.Level()), fThreshold(list.Threshold()) {}

  void Run();

 private:
  int32_t ColumnX(int32_t column) const {
    return (fList.Left() + column) * kContourScale + kContourScale / 2;
  }
  TContourPoint Vertical(int32_t column) const {
    const int32_t p = fUpper[column];
    const int32_t q = fLower[column];
    return {Crossing(fY, p, q, fLevel), ColumnX(column)};
  }
  // The vertical crossings of columns first..last-1, upward in column.
  void WalkForward(TChainEnd& end, int32_t first, int32_t last, bool atBack) {
    for (int32_t c = first; c < last; ++c) AddPoint(end, Vertical(c), atBack, fThreshold);
  }
  // The vertical crossings of columns last-1 down to first.
  void WalkBackward(TChainEnd& end, int32_t first, int32_t last, bool atBack) {
    for (int32_t c = last - 1; c >= first; --c) AddPoint(end, Vertical(c), atBack, fThreshold);
  }
  void Join(int32_t column, int32_t lowerLeft);
  void Close(TChainEnd& e1, TChainEnd& e2);

  const uint8_t* fUpper;
  const uint8_t* fLower;
  int32_t fY;
  TCrossingList& fList;
  TContourSet& fResult;
  int32_t fLevel;
  double fThreshold;
  TEndIterator fCursor;
  int32_t fPendingColumn = 0;  // the cell of the waiting crossing
  int32_t fPendingH = 0;       // its position, for a waiting lower crossing
};

void TBand::Close(TChainEnd& e1, TChainEnd& e2) {
  // Chainless before the copy: the chain is ours alone from here.
  std::unique_ptr<TContourChain> chain(e1.chain);
  e1.chain = nullptr;
  e2.chain = nullptr;
  const size_t count = chain->points.size();
  if (count <= 2) return;
  const int32_t first = int32_t(fResult.points.size());
  fResult.points.insert(fResult.points.end(), chain->points.begin(), chain->points.end());
  fResult.ranges.push_back({first, first + int32_t(count)});
}

// Two upper crossings met: the bottom of a piece. column is the cell's right
// column; the walk covers the columns from the pending cell on.
void TBand::Join(int32_t column, int32_t lowerLeft) {
  TEndIterator next = std::next(fCursor);
  TChainEnd& e1 = *fCursor;
  TChainEnd& e2 = *next;
  const bool atBack = lowerLeft <= fLevel;
  WalkForward(e1, fPendingColumn, column, atBack);
  AddPoint(e1, e2.pending, atBack, fThreshold);
  AddPoint(e1, e2.anchor, atBack, fThreshold);
  if (e1.chain == e2.chain) {
    Close(e1, e2);
  } else {
    TContourChain* receiving = atBack ? e1.chain : e2.chain;
    TContourChain* emptied = atBack ? e2.chain : e1.chain;
    receiving->points.insert(receiving->points.end(), emptied->points.begin(),
                             emptied->points.end());
    emptied->points.clear();
    TChainEnd* outer1 = e1.partner;
    TChainEnd* outer2 = e2.partner;
    outer1->partner = outer2;
    outer2->partner = outer1;
    outer1->chain = receiving;
    outer2->chain = receiving;
    // The emptied chain stays with the two inner ends, so removing them frees
    // it and leaves the outer ends alone.
    e1.partner = &e2;
    e2.partner = &e1;
    e1.chain = emptied;
    e2.chain = emptied;
  }
  fList.Remove(fCursor);
  fCursor = fList.Remove(next);
}

// The first column from `column` on where either row's side differs from
// the given sides; width when there is none.
int32_t NextChange(const uint8_t* upper, const uint8_t* lower, int32_t column, int32_t width,
                   int32_t level, bool upperInside, bool lowerInside) {
#if defined(__SSE2__)
  const __m128i flip = _mm_set1_epi8(char(0x80));
  const __m128i threshold = _mm_set1_epi8(char(level ^ 0x80));
  const int upperWanted = upperInside ? 0xFFFF : 0;
  const int lowerWanted = lowerInside ? 0xFFFF : 0;
  for (; column + 16 <= width; column += 16) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + column));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + column));
    const int differ =
        (_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_xor_si128(u, flip), threshold)) ^ upperWanted) |
        (_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_xor_si128(l, flip), threshold)) ^ lowerWanted);
    if (differ) return column + __builtin_ctz(unsigned(differ));
  }
#endif
  for (; column < width; ++column)
    if ((upper[column] > level) != upperInside || (lower[column] > level) != lowerInside) return column;
  return width;
}

void TBand::Run() {
  enum { kIdle, kPendingUpper, kPendingLower } state = kIdle;
  fCursor = fList.Ends().begin();
  const int32_t width = fList.Width();
  // The sides of the column left of the current cell; outside to begin with.
  bool upperInside = false, lowerInside = false;
  for (int32_t column = 0; column <= width; ++column) {
    // Cells where neither row crosses change nothing: jump to the next one
    // that does (the column right of the image holds 0 in both rows).
    column = NextChange(fUpper, fLower, column, width, fLevel, upperInside, lowerInside);
    if (column == width && !upperInside && !lowerInside) break;
    const int32_t x = ColumnX(column);
    const int32_t upperLeft = column > 0 ? fUpper[column - 1] : 0;
    const int32_t lowerLeft = column > 0 ? fLower[column - 1] : 0;
    const int32_t upperRight = column < width ? fUpper[column] : 0;
    const int32_t lowerRight = column < width ? fLower[column] : 0;
    if ((upperLeft > fLevel) != (upperRight > fLevel)) {
      switch (state) {
        case kIdle:
          state = kPendingUpper;
          fPendingColumn = column;
          break;
        case kPendingUpper:
          Join(column, lowerLeft);
          state = kIdle;
          break;
        case kPendingLower: {
          TChainEnd& end = *fCursor;
          const bool atBack = upperLeft <= fLevel;
          WalkBackward(end, fPendingColumn, column, atBack);
          AddPoint(end, {fY, fPendingH}, atBack, fThreshold);
          ++fCursor;
          state = kIdle;
          break;
        }
      }
    }
    if ((lowerLeft > fLevel) != (lowerRight > fLevel)) {
      const int32_t h = Crossing(x, lowerLeft, lowerRight, fLevel);
      switch (state) {
        case kIdle:
          state = kPendingLower;
          fPendingColumn = column;
          fPendingH = h;
          break;
        case kPendingUpper: {
          TChainEnd& end = *fCursor;
          const bool atBack = lowerLeft <= fLevel;
          WalkForward(end, fPendingColumn, column, atBack);
          AddPoint(end, {fY, h}, atBack, fThreshold);
          ++fCursor;
          state = kIdle;
          break;
        }
        case kPendingLower: {
          // The top of a new piece.
          auto chain = std::make_unique<TContourChain>();
          const TContourPoint start{fY, h};
          chain->points.push_back(start);
          TCrossingList::TEnds& ends = fList.Ends();
          TEndIterator left = ends.insert(fCursor, TChainEnd{nullptr, nullptr, start, start, 0});
          TEndIterator right;
          try {
            right = ends.insert(fCursor, TChainEnd{nullptr, nullptr, start, start, 0});
          } catch (...) {
            ends.erase(left);
            throw;
          }
          left->chain = right->chain = chain.release();
          left->partner = &*right;
          right->partner = &*left;
          const bool atBack = upperLeft <= fLevel;
          WalkBackward(*left, fPendingColumn, column, atBack);
          AddPoint(*left, {fY, fPendingH}, atBack, fThreshold);
          state = kIdle;
          break;
        }
      }
    }
    upperInside = upperRight > fLevel;
    lowerInside = lowerRight > fLevel;
  }
}

}  // namespace

void TraceBand(const uint8_t* upper, const uint8_t* lower, int32_t y, TCrossingList& list,
               TContourSet& result) {
  TBand(upper, lower, y, list, result).Run();
}

TContourSet TracePlainRows(const uint8_t* pixels, ptrdiff_t rowStep, int32_t top, int32_t left,
                           int32_t height, int32_t width, int32_t level, double tolerance) {
  TContourSet result;
  if (height <= 0 || width <= 0) return result;
  TCrossingList list(left, width, level, tolerance);
  const std::vector<uint8_t> zeros(size_t(width), 0);
  const uint8_t* previous = zeros.data();
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* row = pixels + ptrdiff_t(r) * rowStep;
    TraceBand(previous, row, (top + r) * kContourScale + kContourScale / 2, list, result);
    previous = row;
  }
  TraceBand(previous, zeros.data(), (top + height) * kContourScale + kContourScale / 2, list,
            result);
  return result;
}
