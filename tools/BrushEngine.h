// The brush engine: turns the points the mouse sampler records while a
// brush-like tool paints into a stroke mask, a sparse tiled image of how much
// the brush covered each pixel near the new part of the stroke (0 none, 255
// or 32768 full). A stroke is stamped with round soft dabs, a disc of full
// coverage with a Gaussian fall-off, at equal distances along the path;
// dabs are precomputed per sub-pixel position and rounded with a fixed
// dither table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/framework/MouseSampler.h"
#include "core/image/BufferImage.h"
#include "core/image/Geometry.h"
#include "core/image/RasterRows.h"

// Brush geometry from the tool's size s and edge e (both 0..255), in pixels.
double BrushRadius(int32_t s);
double BrushSpread(int32_t e);
double BrushExtent(int32_t s, int32_t e);
// Note the order: edge first. The distance where the fall-off drops to 1/2550.
double BrushReach(int32_t e, int32_t s);
// Sub-pixel positions per pixel for a reach: 100 / reach, clamped to 1..10.
int32_t DabSubPixels(double reach);
// The chord of a circle of radius `extent` at `depth` from its edge, and at
// least one sub-pixel step.
double DabSpacing(double extent, double depth, int32_t subPixels);

// The coverage scale A: 65280 (full coverage 255) except while the airbrush
// paints, when it is 256 x its intensity. Back to 65280 at every run start.
int32_t CoverageScale();
void SetCoverageScale(int32_t scale);
constexpr int32_t kFullCoverageScale = 65280;

// The dither table is read backwards, one byte per dab pixel computed; the
// position persists across dabs, strokes and runs. The first byte read after
// the module loads is the last one, index 255.
extern const uint8_t kDabDither[256];
int32_t DitherPosition();                 // the index read next
void SetDitherPosition(int32_t index);    // tests only

// One precomputed dab: coverage samples over bounds relative to the whole
// pixel the dab is placed at.
template <class Sample>
struct TDabOf {
  XRect bounds;
  std::vector<Sample> samples;  // bounds.Width() per row
  int32_t rowStep = 0;
  // Screen with 0 changes nothing, so stamps pass over only the non-zero
  // samples: per row the columns (from bounds.left) of its first one and past
  // its last (equal in a row of zeros), and the box of them all, in the
  // coordinates of bounds (empty when the dab is all zero).
  std::vector<VSampleSpan> spans;
  XRect inked;
  // The samples again with kDabMargin zeros before and after each row
  // (rowStep + 2 x kDabMargin apart): a stamp may widen a short span into
  // them, so a dab's narrow piece of a tile still takes whole vector blocks.
  std::vector<Sample> padded;
};
constexpr int32_t kDabMargin = 32;
using TDab = TDabOf<uint8_t>;
using TSDab = TDabOf<uint16_t>;

// Where a document point lands: its whole pixel and sub-pixel pair.
struct TDabPosition {
  int32_t v, h;    // whole pixel
  int32_t fv, fh;  // 0..N-1
};
TDabPosition SplitDabPosition(double x, double y, int32_t subPixels);
// Bounds of the dab for a sub-pixel pair, relative to its whole pixel.
XRect DabBounds(int32_t fv, int32_t fh, int32_t subPixels, double reach);

// The view a stroke is painted in, as the engine needs it: screen points to
// document points, and the document the stroke belongs to.
struct TStrokeViewOrigin {
  int32_t clientLeft, clientTop;  // the view window's client origin on the screen
  int32_t scrollH, scrollV;       // the view's scroll position in view pixels
  double zoom;
};
class IStrokeView {
 public:
  virtual TStrokeViewOrigin ViewOrigin() const = 0;
  // Identifies the document; a stroke continued on another one starts anew.
  virtual const void* StrokeDocument() const = 0;
  // {0, 0, document height, document width}.
  virtual VRect DocumentBounds() const = 0;
  // The host mask channel's tile size {height, width}, used by stroke masks.
  virtual VPoint MaskTileSize() const = 0;

 protected:
  ~IStrokeView() = default;
};

struct TDocPoint {
  double x, y;
};
TDocPoint ScreenPointInDocument(const IStrokeView& view, TStrokePoint p);

// Whether the ring's current entry starts a new stroke in this view: a plain
// marker, or a Shift marker on another document than the previous stroke's.
bool IsNewStroke(const IStrokeView& view);

// The next dab along the unread points up to the snapshot, consuming the
// points passed; false when no dab is left before the snapshot.
bool NextDabPoint(const IStrokeView& view, double& x, double& y, double spacing);

// One drag step's stroke mask over the bounding box of its new points, or
// null when no dab lies in the new part of the stroke (no action then).
std::unique_ptr<TBufferImage> BuildStrokeMask(const IStrokeView& view, int32_t size, int32_t edge);
std::unique_ptr<TSBufferImage> BuildStrokeSMask(const IStrokeView& view, int32_t size, int32_t edge);

// Stamping one dab into a mask, prepared for the size and edge.
void PrepareDabCache(int32_t size, int32_t edge);
void PrepareSDabCache(int32_t size, int32_t edge);
void StampDab(TBufferImage& mask, double x, double y);
void StampSDab(TSBufferImage& mask, double x, double y);
// A dab made fresh (taking dither bytes), for the prepared shape.
TDab MakeDab(int32_t fv, int32_t fh);
TSDab MakeSDab(int32_t fv, int32_t fh);
// One row's dithered coverage samples, for pixel centres at dy from the dab
// centre and columns starting dx0 from it.
void DabRow(uint8_t* out, int32_t count, double dy, double dx0);
void SDabRow(uint16_t* out, int32_t count, double dy, double dx0);

void FreeDabCache();
void FreeSDabCache();
void FreeDabCaches();
// Dabs made since the module loaded, per form: tests see cache reuse.
int32_t DabsMade();

// At every run start: the coverage scale back to full, the caches freed.
void ResetBrushEngine();
// Ties the engine to the run time: reset now, at the run's start, and the
// dab caches freed when the run stops.
void StartBrushEngineRun();
