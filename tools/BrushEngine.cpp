/*
 * Turns the pointer samples waiting in the stroke ring into a mask image of round, soft-edged dabs
 * along the pointer's path. A build takes a snapshot of the ring, prepares the dab cache for the
 * size and edge, measures the area, then alternates between finding the next dab centre and
 * screening a dab there. Dabs are made on first use for each sub-pixel offset, in one cache per
 * sample depth; the dither position, coverage scale and stroke walk are shared by both depths. The
 * walk's state carries over from one build to the next.
 */
#include "tools/BrushEngine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "base/RunTime.h"
#include "core/image/RasterRows.h"

const uint8_t kDabDither[256] = {
    131, 44,  79,  136, 242, 43,  179, 57,  126, 31,  21,  99,  70,  94,  251, 137,  //
    196, 165, 196, 199, 210, 38,  160, 80,  88,  234, 133, 102, 155, 201, 238, 222,  //
    221, 172, 194, 148, 99,  91,  51,  211, 106, 118, 250, 32,  54,  245, 188, 104,  //
    199, 194, 244, 7,   81,  193, 62,  150, 11,  244, 81,  15,  113, 234, 146, 30,   //
    145, 64,  126, 60,  122, 103, 223, 109, 91,  97,  11,  41,  133, 178, 24,  102,  //
    197, 62,  87,  58,  76,  77,  227, 9,   166, 102, 173, 187, 240, 59,  214, 247,  //
    199, 110, 172, 207, 40,  71,  34,  221, 192, 53,  35,  75,  205, 56,  144, 183,  //
    50,  253, 64,  110, 193, 220, 229, 250, 101, 110, 32,  117, 60,  252, 167, 154,  //
    61,  116, 202, 20,  121, 39,  62,  241, 157, 252, 122, 204, 190, 97,  122, 134,  //
    25,  152, 88,  36,  199, 182, 114, 180, 24,  246, 141, 189, 148, 163, 200, 48,   //
    77,  72,  175, 74,  144, 107, 78,  113, 144, 124, 155, 106, 33,  65,  9,   250,  //
    29,  96,  165, 89,  141, 91,  144, 121, 41,  157, 44,  142, 74,  223, 213, 216,  //
    229, 152, 138, 43,  167, 176, 67,  27,  208, 48,  108, 90,  214, 35,  67,  45,   //
    122, 97,  129, 128, 90,  134, 30,  133, 155, 187, 142, 88,  205, 151, 68,  171,  //
    141, 201, 227, 227, 17,  204, 232, 164, 42,  77,  42,  73,  215, 137, 9,   53,   //
    5,   91,  159, 133, 139, 39,  210, 8,   6,   96,  157, 5,   160, 234, 95,  186,  //
};

namespace {

// (s + 10)^2 - 100 runs 0..70125 over 0..255; the radius and the spread are
// fractions of that.
double ShapeTerm(int32_t v) { return double((v + 10) * (v + 10) - 100); }
// The added 0.4 keeps the spread above zero at edge 0, where ShapeTerm is 0, so dividing by its
// square stays defined; edge 255 gives 64.4.
double SpreadBase(int32_t e) { return ShapeTerm(e) * 64.0 / 70125.0 + 0.4; }

// Runs from the table's end down to 0 and round again. Dabs of both depths draw from it, so the
// order in which dabs are made decides which bytes each gets.
int32_t gDitherPosition = 255;
int32_t gCoverageScale = kFullCoverageScale;
int32_t gDabsMade = 0;

uint8_t NextDitherByte() {
  uint8_t t = kDabDither[gDitherPosition];
  gDitherPosition = gDitherPosition == 0 ? 255 : gDitherPosition - 1;
  return t;
}

// The shape a cache was prepared for, and its dabs by sub-pixel pair.
template <class Sample>
struct TDabCache {
  // Prepare sets this last, so a resize that throws leaves the cache marked unprepared.
  bool exists = false;
  int32_t size = -1, edge = -1, scale = 0;
  // Positions per pixel along each axis; dabs has the square of this many slots, empty until Stamp
  // needs them.
  int32_t subPixels = 1;
  double radius = 0, reach = 0, gauss = 0;
  std::vector<std::unique_ptr<TDabOf<Sample>>> dabs;

  // The shape fields keep their old values, but with exists false Prepare rebuilds even for the
  // same shape.
  void Free() {
    dabs.clear();
    dabs.shrink_to_fit();
    exists = false;
  }
};

TDabCache<uint8_t> gCache8;
TDabCache<uint16_t> gCache16;

template <class Sample>
TDabCache<Sample>& CacheOf();
template <>
TDabCache<uint8_t>& CacheOf<uint8_t>() {
  return gCache8;
}
template <>
TDabCache<uint16_t>& CacheOf<uint16_t>() {
  return gCache16;
}

template <class Sample>
void Prepare(int32_t size, int32_t edge) {
  TDabCache<Sample>& c = CacheOf<Sample>();
  // The scale belongs to the key because finished dabs hold samples already multiplied by it.
  if (c.exists && c.size == size && c.edge == edge && c.scale == gCoverageScale) return;
  c.Free();
  c.scale = gCoverageScale;
  c.size = size;
  c.edge = edge;
  c.radius = BrushRadius(size);
  double spread = BrushSpread(edge);
  c.gauss = -0.5 / (spread * spread);
  c.reach = BrushReach(edge, size);
  c.subPixels = DabSubPixels(c.reach);
  c.dabs.resize(size_t(c.subPixels) * size_t(c.subPixels));
  c.exists = true;
}

// Coverage of a pixel centre at squared distance d2: full inside the radius,
// none beyond the reach, a Gaussian of the distance past the radius between.
// The stored sample is trunc(coverage x A + t) >> 8 with t the dither byte.
template <class Sample>
void Row(const TDabCache<Sample>& c, Sample* out, int32_t count, double dy, double dx0) {
  const double r2 = c.radius * c.radius, reach2 = c.reach * c.reach;
  const double scale = double(c.scale);
  for (int32_t i = 0; i < count; ++i) {
    const double dx = dx0 + double(i);
    const double d2 = dy * dy + dx * dx;
    double coverage;
    // Comparing squares spares the root inside the radius and beyond the reach. The Gaussian
    // starts at 1 on the radius, so the two join without a step.
    if (d2 <= r2) {
      coverage = 1.0;
    } else if (d2 >= reach2) {
      coverage = 0.0;
    } else {
      const double past = std::sqrt(d2) - c.radius;
      coverage = std::exp(c.gauss * past * past);
    }
    // The dither byte rounds up or down in proportion to the fraction: a product of 640 is 2.5 x
    // 256, so bytes under 128 give 2 and the others 3. Zero coverage stays 0, as the byte is below
    // 256. A byte is drawn whatever the coverage, so a row uses up exactly count of them.
    const int32_t byte = int32_t(coverage * scale + double(NextDitherByte())) >> 8;
    // 16-bit dabs hold 128 x the byte, so they reach 32640 at most.
    out[i] = sizeof(Sample) == 1 ? Sample(byte) : Sample(byte << 7);
  }
}

// Samples are taken at pixel centres, hence the 0.5, around a dab centre lying fv and fh sub-pixel
// steps into pixel 0. The bounds are relative to that pixel, the spans to the bounds' left edge;
// Stamp adds the whole-pixel part.
template <class Sample>
TDabOf<Sample> Make(const TDabCache<Sample>& c, int32_t fv, int32_t fh) {
  TDabOf<Sample> dab;
  dab.bounds = DabBounds(fv, fh, c.subPixels, c.reach);
  const double cv = double(fv) / double(c.subPixels), ch = double(fh) / double(c.subPixels);
  const int32_t width = dab.bounds.Width(), height = dab.bounds.Height();
  dab.rowStep = width;
  dab.samples.resize(size_t(width) * size_t(height));
  dab.spans.resize(size_t(height));
  dab.inked = XRect(0, 0, 0, 0);
  bool anyInk = false;
  for (int32_t r = 0; r < height; ++r) {
    Sample* row = dab.samples.data() + size_t(r) * size_t(width);
    Row(c, row, width, double(dab.bounds.top + r) + 0.5 - cv, double(dab.bounds.left) + 0.5 - ch);
    int32_t begin = 0, end = width;
    while (begin < width && row[begin] == 0) ++begin;
    while (end > begin && row[end - 1] == 0) --end;
    // A row of zeros leaves both at width; it is stored as the empty span 0, 0 and does not
    // stretch inked.
    if (begin == end) begin = end = 0;
    dab.spans[size_t(r)] = {begin, end};
    if (begin == end) continue;
    const XRect ink(dab.bounds.top + r, dab.bounds.left + begin, dab.bounds.top + r + 1, dab.bounds.left + end);
    if (anyInk)
      UnionRect(dab.inked, ink);
    else
      dab.inked = ink;
    anyInk = true;
  }
  // A second copy with zeros before and after each row, so its row step differs from rowStep.
  const size_t paddedStep = size_t(width) + 2 * kDabMargin;
  dab.padded.assign(paddedStep * size_t(height), Sample(0));
  for (int32_t r = 0; r < height; ++r)
    std::copy_n(dab.samples.data() + size_t(r) * size_t(width), width,
                dab.padded.data() + size_t(r) * paddedStep + kDabMargin);
  ++gDabsMade;
  return dab;
}

// Screens the dab's rows over the columns `columns` of one tile, the
// piece's rows of them locked as area. Those columns reach up to kDabMargin
// past the dab on either side, where its padded rows hold zeros.
template <class Sample>
void ScreenPiece(const VPixelLock& area, int32_t top, int32_t rows, const XRect& columns, const TDabOf<Sample>& dab,
                 const XRect& placed) {
  // The offset is negative when the columns start left of the dab: dab at 100, columns from 99,
  // offset -1. As it is no less than -kDabMargin, the start stays inside the padded row.
  const int32_t step = dab.rowStep + 2 * kDabMargin, offset = columns.left - placed.left;
  const size_t r = size_t(top - placed.top);
  Sample* from = const_cast<Sample*>(dab.padded.data()) + r * size_t(step) + size_t(kDabMargin + offset);
  if constexpr (sizeof(Sample) == 1)
    ScreenSpans8(RowsOf(area), rows, columns.Width(), VRasterRows{from, step}, dab.spans.data() + r, offset);
  else
    ScreenSpans16(RowsOf(area), rows, columns.Width(), VRasterRows{from, step}, dab.spans.data() + r, offset);
}

// Splits the centre into a whole pixel and a sub-pixel pair, then screens that pair's dab onto
// each tile its inked part meets. The cache of this sample depth must have been prepared.
template <class Image>
void Stamp(Image& mask, double x, double y) {
  using Sample = typename Image::Sample;
  TDabCache<Sample>& c = CacheOf<Sample>();
  if (!c.exists) throw std::logic_error("stamp without a prepared dab cache");
  const TDabPosition at = SplitDabPosition(x, y, c.subPixels);
  std::unique_ptr<TDabOf<Sample>>& slot = c.dabs[size_t(at.fv) * size_t(c.subPixels) + size_t(at.fh)];
  // The dab keeps the dither bytes it was made with, so later stamps at this pair repeat it
  // exactly.
  if (!slot) slot = std::make_unique<TDabOf<Sample>>(Make(c, at.fv, at.fh));
  const TDabOf<Sample>& dab = *slot;
  const XRect placed(dab.bounds.top + at.v, dab.bounds.left + at.h, dab.bounds.bottom + at.v,
                     dab.bounds.right + at.h);
  if (dab.inked.IsEmpty()) return;
  // Clipping by the inked part rather than the bounds avoids locking tiles that only the empty
  // border touches.
  const XRect clipped = IntersectRects(
      XRect(dab.inked.top + at.v, dab.inked.left + at.h, dab.inked.bottom + at.v, dab.inked.right + at.h), mask);
  if (clipped.IsEmpty()) return;
  // Each piece is worked over its tile's columns as far as the padded dab
  // reaches, so a piece a few columns wide still fills whole vector blocks.
  // The tiles are found by their grid numbers once per dab, and locked
  // whole: the image's own lookups cost a stamp a good share of its time. A
  // tile that cannot be allocated ends the stamp (a piece inside one tile
  // has nothing smaller to retry), the tiles before it stamped whole.
  const int32_t reachLeft = placed.left - kDabMargin, reachRight = placed.right + kDabMargin;
  const VPoint size = mask.TileSize();
  const TTileGrid& grid = mask.Grid();
  const XRect bounds(mask);
  // Bottom and right are exclusive, hence the - 1: with tiles of 128, a clip ending at 256 ends in
  // tile 1, not 2.
  const int32_t firstRow = clipped.top / size.v, lastRow = (clipped.bottom - 1) / size.v;
  const int32_t firstColumn = clipped.left / size.h, lastColumn = (clipped.right - 1) / size.h;
  for (int32_t tv = firstRow; tv <= lastRow; ++tv) {
    for (int32_t th = firstColumn; th <= lastColumn; ++th) {
      const XRect tile = IntersectRects(
          XRect(tv * size.v, th * size.h, tv * size.v + size.v, th * size.h + size.h), bounds);
      const XRect piece = IntersectRects(tile, clipped);
      const XRect columns(piece.top, std::max(tile.left, reachLeft), piece.bottom, std::min(tile.right, reachRight));
      // Numbers run row by row, less the grid's origin: 10 tiles across and origin 23 give row 2,
      // column 5 the index 2.
      const int32_t index = tv * grid.Across() + th - grid.OriginIndex();
      const VPixelLock whole = mask.LockTileAt(index, tile, true);
      // Unlocks after each piece, also when screening throws. It is built after the lock succeeds,
      // so a failed lock is not undone.
      struct TUnlock {
        Image& mask;
        int32_t index;
        ~TUnlock() { mask.UnlockTileAt(index); }
      } unlock{mask, index};
      // The area must start at the same top row and left column that ScreenPiece derives its
      // source pointer from.
      const VPixelLock area = sizeof(Sample) == 1 ? PixelAt8(whole, piece.top - tile.top, columns.left - tile.left)
                                                  : PixelAt16(whole, piece.top - tile.top, columns.left - tile.left);
      ScreenPiece(area, piece.top, piece.Height(), columns, dab, placed);
    }
  }
}

// The walk along the stroke: the previous path point, the distance from it
// to the next dab, and the document the stroke started on. These outlive
// runs, as the read position does.
TDocPoint gPathPoint{0, 0};
// Measured from gPathPoint, not from the last dab: it grows by a spacing for each dab on a segment
// and loses the segment's length at its end.
double gCarry = 0;
// Serves as an identity: it is compared, not dereferenced.
const void* gStrokeDocument = nullptr;

TStrokePoint Entry(int32_t slot) { return StrokeRing().entries[slot]; }
int32_t ReadPosition() { return StrokeRing().read.load(std::memory_order_relaxed); }
// Moving the read position frees the slot for the writer.
void Consume(int32_t slot) { StrokeRing().read.store(slot, std::memory_order_release); }

// Returns null when there is nothing to paint: no new points, a lone marker, empty bounds, an area
// outside the document, or no dab due yet.
template <class Image>
std::unique_ptr<Image> Build(const IStrokeView& view, int32_t size, int32_t edge) {
  using Sample = typename Image::Sample;
  const int32_t snapshot = TakeStrokeSnapshot();
  if (ReadPosition() == snapshot) return nullptr;
  const int32_t next = NextStrokeSlot(ReadPosition());
  // IsNewStroke looks at the entry under the read position, so a marker must be consumed before
  // the bounds below ask whether a stroke begins.
  if (IsStrokeMarker(Entry(next))) {
    Consume(next);
    if (next == snapshot) return nullptr;
  }
  Prepare<Sample>(size, edge);
  const TDabCache<Sample>& c = CacheOf<Sample>();

  VShortRect screen;
  GetStrokeBounds(screen);
  // Strictly greater, as a single point has top equal to bottom and still gets its dab.
  if (screen.top > screen.bottom) return nullptr;
  TDocPoint low = ScreenPointInDocument(view, TStrokePoint{screen.top, screen.left});
  TDocPoint high = ScreenPointInDocument(view, TStrokePoint{screen.bottom, screen.right});
  // A continued stroke's next dabs lie on the segment from the previous path point, which the new
  // points' bounds may leave out.
  if (!IsNewStroke(view)) {
    low = TDocPoint{std::fmin(low.x, gPathPoint.x), std::fmin(low.y, gPathPoint.y)};
    high = TDocPoint{std::fmax(high.x, gPathPoint.x), std::fmax(high.y, gPathPoint.y)};
  }
  // The dabs at the two extreme corners give the mask its outer edges, so dabs centred between
  // them fit as well.
  const TDabPosition a = SplitDabPosition(low.x, low.y, c.subPixels);
  const TDabPosition b = SplitDabPosition(high.x, high.y, c.subPixels);
  const XRect first = DabBounds(a.fv, a.fh, c.subPixels, c.reach);
  const XRect last = DabBounds(b.fv, b.fh, c.subPixels, c.reach);
  XRect bounds(first.top + a.v, first.left + a.h, last.bottom + b.v, last.right + b.h);
  bounds.Intersect(view.DocumentBounds());
  const double spacing = DabSpacing(BrushExtent(size, edge), 0.25, c.subPixels);
  double x, y;
  if (bounds.IsEmpty()) {
    // Points wholly outside the document are still walked and consumed:
    // left in the ring they would fill it while the pointer stays outside,
    // and the walk's state follows the path as if they had been painted.
    while (NextDabPoint(view, x, y, spacing)) {
    }
    return nullptr;
  }
  // A short move may not reach the next dab. Its points are consumed and its length taken off
  // gCarry, without a mask being allocated.
  if (!NextDabPoint(view, x, y, spacing)) return nullptr;
  const VPoint tile = view.MaskTileSize();
  auto mask = std::make_unique<Image>(1, 1, bounds, tile.v, tile.h);
  do {
    Stamp(*mask, x, y);
  } while (NextDabPoint(view, x, y, spacing));
  return mask;
}

}  // namespace

// Size 0 gives 0, 100 about 21.9 and 255 gives 128.
double BrushRadius(int32_t s) { return ShapeTerm(s) * 128.0 / 70125.0; }
double BrushSpread(int32_t e) { return SpreadBase(e) * 1.3; }
// Takes the spread without BrushSpread's factor of 1.3; this extent sets the spacing, while
// BrushReach sets the pixels covered.
double BrushExtent(int32_t s, int32_t e) { return BrushRadius(s) + 2.5 * SpreadBase(e); }

// Solves Row's Gaussian for the distance where it has fallen to 1/2550, about 3.96 spreads, and
// adds the radius. Size 0 with edge 0 gives about 2.06.
double BrushReach(int32_t e, int32_t s) {
  const double spread = BrushSpread(e);
  return std::sqrt(std::log(1.0 / 2550.0) / (-0.5 / (spread * spread))) + BrushRadius(s);
}

// The cache may hold the square of this number, so large dabs get fewer positions: reach 30 gives
// 3, thus up to 9 dabs, and a reach over 100 gives 1.
int32_t DabSubPixels(double reach) {
  const double n = std::floor(100.0 / reach);
  return n < 1 ? 1 : n > 10 ? 10 : int32_t(n);
}

// Discs of radius extent set one chord apart leave notches exactly depth deep between them: extent
// 10 and depth 0.25 give 4.44. The spacing is at least one sub-pixel step, the finest move the
// cache can show.
double DabSpacing(double extent, double depth, int32_t subPixels) {
  const double chord = 2.0 * std::sqrt(2.0 * extent * depth - depth * depth);
  const double step = 1.0 / double(subPixels);
  return chord > step ? chord : step;
}

int32_t CoverageScale() { return gCoverageScale; }
// Reaches the dabs at the next Prepare, which drops those made at another scale.
void SetCoverageScale(int32_t scale) { gCoverageScale = scale; }

int32_t DitherPosition() { return gDitherPosition; }
// Wraps the index into 0..255; dabs already cached keep their bytes.
void SetDitherPosition(int32_t index) { gDitherPosition = index & 255; }

// Rounds to the nearest 1/n and keeps the remainder in 0..n-1 below zero too, since it indexes the
// slots. With n 4, y -0.3 gives q -1, so v is -1 and fv 3, which means -0.25.
TDabPosition SplitDabPosition(double x, double y, int32_t n) {
  const int64_t qy = int64_t(std::floor(double(n) * y + 0.5));
  const int64_t qx = int64_t(std::floor(double(n) * x + 0.5));
  // Division rounding toward minus infinity, remainder 0..n-1.
  auto floorDiv = [n](int64_t q) { return q >= 0 ? q / n : -((-q + n - 1) / n); };
  const int64_t v = floorDiv(qy), h = floorDiv(qx);
  return TDabPosition{int32_t(v), int32_t(h), int32_t(qy - v * n), int32_t(qx - h * n)};
}

// Takes the pixels whose centres lie within reach, bottom and right exclusive: centre 0 and reach
// 2.3 give -2 to 2, whose pixel centres run from -1.5 to 1.5.
XRect DabBounds(int32_t fv, int32_t fh, int32_t subPixels, double reach) {
  const double cv = double(fv) / double(subPixels), ch = double(fh) / double(subPixels);
  return XRect(int32_t(std::floor(cv - reach + 0.5)), int32_t(std::floor(ch - reach + 0.5)),
               int32_t(std::floor(cv + reach + 0.5)), int32_t(std::floor(ch + reach + 0.5)));
}

// The zoom must not be 0. With h 110, clientLeft 10, scrollH 100 and zoom 2, x is 100.
TDocPoint ScreenPointInDocument(const IStrokeView& view, TStrokePoint p) {
  const TStrokeViewOrigin o = view.ViewOrigin();
  return TDocPoint{(double(p.h) - double(o.clientLeft) + double(o.scrollH)) / o.zoom,
                   (double(p.v) - double(o.clientTop) + double(o.scrollV)) / o.zoom};
}

// A marker with another v on the same document continues the stroke: gPathPoint and gCarry stay,
// and the next point is joined to the old path.
bool IsNewStroke(const IStrokeView& view) {
  const TStrokePoint current = Entry(ReadPosition());
  return IsStrokeMarker(current) && (current.v == 0 || view.StrokeDocument() != gStrokeDocument);
}

// Gives one dab centre per call, and false once the snapshot is reached. With spacing 4, a first
// segment of 10 gets dabs at 0, 4 and 8; gCarry, then 12, drops to 2, so the next segment's first
// dab lies 2 along it.
bool NextDabPoint(const IStrokeView& view, double& x, double& y, double spacing) {
  const int32_t snapshot = StrokeRing().snapshot.load(std::memory_order_relaxed);
  while (ReadPosition() != snapshot) {
    const int32_t next = NextStrokeSlot(ReadPosition());
    const TStrokePoint current = Entry(ReadPosition()), coming = Entry(next);
    if (IsStrokeMarker(coming)) {
      Consume(next);
      continue;
    }
    if (IsNewStroke(view)) {
      gStrokeDocument = view.StrokeDocument();
      Consume(next);
      gPathPoint = ScreenPointInDocument(view, coming);
      gCarry = spacing;
      x = gPathPoint.x;
      y = gPathPoint.y;
      return true;
    }
    if (coming == current) {
      Consume(next);
      continue;
    }
    const TDocPoint q = ScreenPointInDocument(view, coming);
    const double dx = q.x - gPathPoint.x, dy = q.y - gPathPoint.y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    // Strict, so a segment of length 0 is not divided by, and a dab due exactly at the end falls
    // on the next segment's start. The coming point stays unconsumed, so the next call looks
    // further along the same segment.
    if (gCarry < dist) {
      const double t = gCarry / dist;
      x = gPathPoint.x + t * dx;
      y = gPathPoint.y + t * dy;
      gCarry += spacing;
      return true;
    }
    gPathPoint = q;
    gCarry -= dist;
    Consume(next);
  }
  return false;
}

std::unique_ptr<TBufferImage> BuildStrokeMask(const IStrokeView& view, int32_t size, int32_t edge) {
  return Build<TBufferImage>(view, size, edge);
}
std::unique_ptr<TSBufferImage> BuildStrokeSMask(const IStrokeView& view, int32_t size, int32_t edge) {
  return Build<TSBufferImage>(view, size, edge);
}

void PrepareDabCache(int32_t size, int32_t edge) { Prepare<uint8_t>(size, edge); }
void PrepareSDabCache(int32_t size, int32_t edge) { Prepare<uint16_t>(size, edge); }
void StampDab(TBufferImage& mask, double x, double y) { Stamp(mask, x, y); }
void StampSDab(TSBufferImage& mask, double x, double y) { Stamp(mask, x, y); }

// Makes a dab from the prepared shape without storing it in a slot, yet it draws dither bytes and
// counts in DabsMade.
TDab MakeDab(int32_t fv, int32_t fh) { return Make(gCache8, fv, fh); }
TSDab MakeSDab(int32_t fv, int32_t fh) { return Make(gCache16, fv, fh); }
void DabRow(uint8_t* out, int32_t count, double dy, double dx0) { Row(gCache8, out, count, dy, dx0); }
void SDabRow(uint16_t* out, int32_t count, double dy, double dx0) { Row(gCache16, out, count, dy, dx0); }

void FreeDabCache() { gCache8.Free(); }
void FreeSDabCache() { gCache16.Free(); }
void FreeDabCaches() {
  FreeDabCache();
  FreeSDabCache();
}
int32_t DabsMade() { return gDabsMade; }

// Leaves the dither position, the dab count and the stroke walk as they are.
void ResetBrushEngine() {
  gCoverageScale = kFullCoverageScale;
  FreeDabCaches();
}

// The caches are globals that outlast a run, so their dabs are freed explicitly when it stops.
void StartBrushEngineRun() {
  TRunTime::AtStop(FreeDabCaches);
  ResetBrushEngine();
}
