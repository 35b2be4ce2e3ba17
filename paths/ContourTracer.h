// The core of the mask-to-path tracer over plain rows of bytes: one band (two
// consecutive rows) at a time, it extends, starts, joins and closes the open
// contour pieces that cross the band's upper row, thinning each piece as it
// goes. It knows nothing of images, so build tools can trace with it too.
//
// Positions are in 1/256 pixel; the sample of pixel (row r, column c) stands
// at v = r x 256 + 128, h = c x 256 + 128. Inside means value > level, and
// everything outside the rows counts as 0. Contours run with the inside on
// their left when v grows downward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <vector>

constexpr int32_t kContourScale = 256;

struct TContourPoint {
  int32_t v;
  int32_t h;
  friend bool operator==(const TContourPoint&, const TContourPoint&) = default;
};

struct TContourRange {
  int32_t first;
  int32_t end;  // exclusive
  friend bool operator==(const TContourRange&, const TContourRange&) = default;
};

// The result: one range of points per closed contour, in the order in which
// the contours closed.
struct TContourSet {
  std::vector<TContourRange> ranges;
  std::vector<TContourPoint> points;
};

// One open piece of contour: the points kept so far, front to back in the
// contour's direction.
struct TContourChain {
  std::deque<TContourPoint> points;
};

// One crossing of the band's upper row with the piece that runs through it.
struct TChainEnd {
  TContourChain* chain = nullptr;   // null once the chain closed
  TChainEnd* partner = nullptr;     // the chain's other end; null once removed
  TContourPoint pending{};          // the last point visited, not yet kept
  TContourPoint anchor{};           // the last point kept at this end
  double area = 0;                  // running sum of the tolerance test
};

// (tolerance x 1024/3)^2: 4/3 pixel in 1/256 pixel, squared for the test.
double TraceThreshold(double tolerance);

// The open ends in left-to-right order and the settings of one run. Chains
// are owned jointly by their ends: removing an end whose partner is gone
// frees the chain, so the list's destruction frees every chain once.
class TCrossingList {
 public:
  using TEnds = std::list<TChainEnd>;

  // left: the rows' first column in document coordinates; width > 0.
  TCrossingList(int32_t left, int32_t width, int32_t level, double tolerance);
  ~TCrossingList();
  TCrossingList(const TCrossingList&) = delete;
  TCrossingList& operator=(const TCrossingList&) = delete;

  TEnds::iterator Remove(TEnds::iterator end);
  bool Empty() const { return fEnds.empty(); }
  size_t Size() const { return fEnds.size(); }

  int32_t Left() const { return fLeft; }
  int32_t Width() const { return fWidth; }
  int32_t Level() const { return fLevel; }
  double Threshold() const { return fThreshold; }
  TEnds& Ends() { return fEnds; }

 private:
  TEnds fEnds;
  int32_t fLeft;
  int32_t fWidth;
  int32_t fLevel;
  double fThreshold;
};

// One band: upper and lower are the list's width bytes each, at its left
// column; y is the v of the lower row's samples. Closed contours of more
// than 2 kept points are appended to result.
void TraceBand(const uint8_t* upper, const uint8_t* lower, int32_t y, TCrossingList& list,
               TContourSet& result);

// Traces height rows of width bytes, rowStep bytes apart, whose first pixel
// stands at (top, left): every band from the zeros above to the zeros below.
TContourSet TracePlainRows(const uint8_t* pixels, ptrdiff_t rowStep, int32_t top, int32_t left,
                           int32_t height, int32_t width, int32_t level, double tolerance);
