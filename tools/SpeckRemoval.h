// Speck removal: the 4-connected areas of a mask rectangle whose samples are
// below full (holes) or above 0 (islands), found as one-row runs grouped into
// regions; the rules that keep the regions a pass removes (wholly inside the
// click square, or no larger than the speck size over the whole image); and
// the fills that write them into an action's difference buffer tile by tile,
// the mask alone or the host's colour with full opacity.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"
#include "core/image/RectRegion.h"
#include "tools/OpacityFillRecord.h"
#include "tools/RestoreFillContext.h"

#include <cstdint>
#include <vector>

// The progress texts (strings 1219 and 1220).
constexpr int32_t kFindingSpecksProgressKind = 9;
constexpr int32_t kRemovingSpecksProgressKind = 10;

// One row of consecutive qualifying samples {v, left, v + 1, right} and the
// index of its region in the region list.
struct TSpeckRun {
  VRect rect;
  int32_t region;
};

using TSpeckRegions = std::vector<TRectRegion>;

enum class TSpeckKind { kHoles, kIslands };

// Fills the list with the regions of the rectangle (clipped to the image's
// bounds) whose samples at the sample index qualify: below full (255, or
// 32768 in the 16-bit form) for holes, above 0 for islands; in the order in
// which their first runs are met, row by row, left to right. Strips half a
// tile high; a strip whose lock runs out of memory is halved and tried
// again. XCancel when Esc is pressed during the progress display (kind 9).
void FindSpecks(TSpeckRegions& regions, IOfflineImage& image, int32_t sample, const VRect& rect, TSpeckKind kind);
void FindSSpecks(TSpeckRegions& regions, IOfflineImage& image, int32_t sample, const VRect& rect, TSpeckKind kind);

// Keeps the regions whose bounds lie within the rectangle.
void KeepEnclosedSpecks(TSpeckRegions& regions, const VRect& rect);
// Keeps the regions whose bounds are at most s wide and s tall.
void KeepSmallSpecks(TSpeckRegions& regions, int32_t s);

// Writes the fill of every run inside the rectangle into the record's
// destination (fill value at the destination sample, then the pixel XOR the
// source), one tile of the grid at a time; tiles without a run are neither
// locked nor polled. XCancel on Esc (progress kind 10).
void FillSpecks(TOpacityFillRecord& record, const TSpeckRegions& regions, const VRect& rect, const VPoint& tileSize);
void FillSpecks(TSOpacityFillRecord& record, const TSpeckRegions& regions, const VRect& rect,
                const VPoint& tileSize);
// The colour form: the host's colour samples and the full mask value, then
// the pixel XOR the current one, so that applying gives back the document's
// own colour with full opacity.
void RestoreSpecks(TRestoreFillContext& record, const TSpeckRegions& regions, const VRect& rect,
                   const VPoint& tileSize);
void RestoreSpecks(TSRestoreFillContext& record, const TSpeckRegions& regions, const VRect& rect,
                   const VPoint& tileSize);
