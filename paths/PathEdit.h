// The operations that change the document's path in place: appending,
// moving, inserting and deleting anchors, pulling handles out or back,
// bending a segment, closing and opening, and converting segments between
// Beziers and traces. The path tools call them while the button is down; the
// undo actions call the exchange operations among them.
//
// Each keeps the view up to date by itself: it draws (XOR) the elements it is
// about to change, changes the path, and draws them again, indices taken in
// the changed path. The same element listed twice is drawn once, since a
// double drawing would cancel. Without a view nothing is drawn and the path
// still changes; the operations that place a view point do nothing without
// one, as there is no point to place. A drawing the system refuses costs the
// picture only: the path changes all the same. The operations record no undo
// data; the caller records an action first.
#pragma once

#include "core/image/Geometry.h"
#include "paths/Path.h"
#include "paths/PathGeometry.h"
#include "paths/PathView.h"

#include <cstddef>

// What an insertion or a deletion exchanges with the path: the out-handle of
// the anchor before the place, the anchor itself, and the traced segment and
// in-handle of the anchor after it (held in `next`, whose other fields are
// not exchanged). The record owns what it holds.
struct TPathExchange {
  TPathHandle outHandle;
  TPathAnchor anchor;
  TPathAnchor next;
};

// The handles of one segment as they were when a bend began: the start
// anchor's out-handle and the end anchor's in-handle.
struct TSegmentHandleMemory {
  TDoublePoint out, in;
};

// Appending and removing.
// A new anchor at the view point.
void AppendAnchorAt(IPathView* view, TPath& path, VShortPoint p);
// A new anchor on the last one, its trace two points at that position; the
// path must not be empty.
void AppendTracedAnchor(IPathView* view, TPath& path);
// The record's anchor (with its trace) goes last; the record gets a new anchor.
void AppendAnchor(IPathView* view, TPath& path, TPathAnchor& record);
// The last anchor goes into the record; what the record held is destroyed.
void RemoveLastAnchor(IPathView* view, TPath& path, TPathAnchor& record);

// Moving and handles.
void MoveAnchor(IPathView* view, TPath& path, size_t i, VShortPoint p);
// Side 0 the in-handle, 1 the out-handle, becomes (0, 0).
void RetractHandle(IPathView* view, TPath& path, size_t i, int side);
// The out-handle to the point; with link the in-handle its exact mirror.
void DragHandlePair(IPathView* view, TPath& path, size_t i, VShortPoint p, bool link);
// The side's handle to the point; with link the other keeps its length and
// turns away from the point (and stays as it is with the point on the anchor).
void DragHandle(IPathView* view, TPath& path, size_t i, VShortPoint p, int side, bool link);
// On anchor 0: the in-handle points away from the point; with link the
// out-handle keeps its length and turns toward it.
void DragClosingHandles(IPathView* view, TPath& path, VShortPoint p, bool link);

// Bending a segment: each drag starts again from the remembered handles, so
// the result depends only on the total displacement (view pixels).
void SaveSegmentHandles(const TPath& path, size_t i, TSegmentHandleMemory& memory);
void DragSegment(IPathView* view, TPath& path, size_t i, VShortPoint displacement,
                 const TSegmentHandleMemory& memory);

// Converting segments.
// The cubic fitted through segment i's trace; both anchors unlinked. A trace
// without points becomes a straight segment. Nothing for a Bezier segment.
void ConvertTraceToBezier(IPathView* view, TPath& path, size_t i);
void ConvertAdjacentTraces(IPathView* view, TPath& path, size_t i);
void ConvertNextTrace(IPathView* view, TPath& path, size_t i);
// Segment i flattened into a trace, the handles kept; t, a Bezier parameter,
// becomes the index of the trace point nearest to the curve's point at t.
// Nothing for a traced segment, or segment 0 of an open path.
void ConvertBezierToTrace(IPathView* view, TPath& path, size_t i, double& t);
void ConvertMagicNeighbours(IPathView* view, TPath& path, size_t i);

// Inserting and deleting.
// A traced segment i becomes a Bezier and t, a trace point index, the
// parameter of that point on it (0.5 when none is found).
void PrepareInsertOnTrace(IPathView* view, TPath& path, size_t i, double& t);
// A new anchor at t on Bezier segment i, keeping the curve's shape; it
// becomes anchor i. Nothing on a traced segment.
void InsertAnchorAtParameter(IPathView* view, TPath& path, size_t i, double t);
// Anchor i goes; the segment left passes through where it was at t = 1/2.
void DeleteAnchorSmoothly(IPathView* view, TPath& path, size_t i);
// The exchange pair: each undoes the other with the same record. Deleting
// the only anchor empties and opens the path; inserting into an empty path
// puts the record's anchor back and closes it. i may equal the anchor count
// for an insertion at the end.
void DeleteAnchorSwap(IPathView* view, TPath& path, size_t i, TPathExchange& record);
void InsertAnchorSwap(IPathView* view, TPath& path, size_t i, TPathExchange& record);

// Closing and opening.
void SetPathClosed(IPathView* view, TPath& path, bool flag);
// An open path whose last anchor lies on the first and ends a trace: the
// last anchor goes and its trace becomes segment 0. Nothing otherwise.
void MagicClosePath(IPathView* view, TPath& path);
// The inverse: a new last anchor on anchor 0 takes segment 0's trace.
void MagicOpenPath(IPathView* view, TPath& path);

// Traced segments of the magic pen.
// A new anchor i on trace point t (truncated) of traced segment i.
void SplitTracedSegment(IPathView* view, TPath& path, size_t i, double t);
// Anchor i goes and its two traced segments become one; gives the index in
// the joined trace of the point where the anchor was. The only anchor of a
// path goes with the path left empty and open, giving 0. Nothing (0) unless
// both segments are traced.
double JoinTracedSegments(IPathView* view, TPath& path, size_t i);
