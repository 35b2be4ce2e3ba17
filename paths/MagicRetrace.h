// Re-routing one end of a traced segment after a point moved: the end side
// (the segment now ends at the new point, followed by its last `keep`
// points) or the start side (it now runs from its first points to the new
// point and on). Only the part of the old polyline inside the new search's
// band is traced anew; the changed part is redrawn with the XOR pen.
//
// The caller has set the cost ceilings. Without a view nothing is drawn and
// the segment changes all the same; a drawing the system refuses costs the
// picture only.
#pragma once

#include "core/image/OfflineImage.h"
#include "paths/Path.h"
#include "paths/PathView.h"

#include <cstddef>

// Over the colour image given.
void RetraceMagicSegment(IOfflineImage& colour, size_t keep, TTracedSegment& segment, IPathView* view,
                         const TTracePoint& q, double w);
void RetraceMagicSegmentStart(IOfflineImage& colour, TTracedSegment& segment, size_t first, const TTracePoint& q,
                              IPathView* view, double w);

// Bends the trace through q at trace index `position` (truncated): the part
// before it re-routed to q, followed by the points after it, then the part
// after it re-routed from q. Gives the index at which q now stands.
double BendTracedSegment(IOfflineImage& colour, TTracedSegment& segment, double position, const TTracePoint& q,
                         IPathView* view, double w);

// Over the document's colour channels, opened for the call.
void RetraceMagicSegment(size_t keep, TTracedSegment& segment, IPathView* view, const TTracePoint& q, double w);
void RetraceMagicSegmentStart(TTracedSegment& segment, size_t first, const TTracePoint& q, IPathView* view,
                              double w);

// Draws the polyline through points first .. last of the trace into the
// open drawing (the XOR pen selected), as the whole trace draws them.
void DrawTracePoints(IPathView& view, const TTracedSegment& trace, size_t first, size_t last);
